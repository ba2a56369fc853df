// The colour fetchers: the pixel nearest the stroke point, wrapped on an axis that wraps
// and nothing outside the layer on one that does not; a pixel of alpha 0 or less (or not a
// number) picks nothing. The colour goes straight into the context's paint colour, so a
// right-button pick never switches split mode on.
#include "paint/QvlColorFetch.h"

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlWrap.h"

#include <cmath>
#include <memory>

namespace {

// The nearest pixel on one axis, or -1 when there is none.
int32_t NearestPixel(float v, int32_t size, bool wrap) {
    const double c = std::floor(double(v) + 0.5);
    if (!std::isfinite(c) || size <= 0 || std::fabs(c) > 2e9) return -1;
    if (wrap) return QvlWrap_Mod(int64_t(c), size);
    return c < 0 || c >= size ? -1 : int32_t(c);
}

bool PickPixel(const QvlToolEvent* event, int32_t* x, int32_t* y) {
    const QvlStrokeContext* ctx = event ? event->context : nullptr;
    if (!ctx || !ctx->colors[kQvlColorPaint]) return false;
    *x = NearestPixel(event->point.x, ctx->width, ctx->wrapX);
    *y = NearestPixel(event->point.y, ctx->height, ctx->wrapY);
    return *x >= 0 && *y >= 0;
}

void TakeColor(QvlStrokeContext* ctx, const float* rgba) {
    if (!(rgba[3] > 0.0f)) return;
    float* paint = ctx->colors[kQvlColorPaint];
    paint[0] = rgba[0], paint[1] = rgba[1], paint[2] = rgba[2];
}

// The catalogue's freehand defaults: only the paint colour offered, one point per event.
void FetcherRecord(cQvl_ToolFreehand* tool, QvlToolId id, const char* name, QvlToolId complement) {
    tool->id = id;
    tool->name = name;
    tool->usesStrength = tool->usesSize = tool->usesSoftness = tool->usesDrawMode = 0;
    tool->interpolated = 0;
    tool->releaseAddsAnchor = 0;
    tool->previewKind = 0;
    tool->complementId = complement;
}

} // namespace

cQvl_Tool_ColorFetcher::cQvl_Tool_ColorFetcher() {
    FetcherRecord(this, 51, "Pick Up Layer Color", 52);
}

void cQvl_Tool_ColorFetcher::OnStrokePoint(QvlToolEvent* event) {
    int32_t x = 0, y = 0;
    if (!PickPixel(event, &x, &y) || !event->context->backup) return;
    QvlStrokeContext* ctx = event->context;
    TakeColor(ctx, ctx->backup + (int64_t(y) * ctx->width + x) * 4);
}

cQvl_Tool_PicColorFetcher::cQvl_Tool_PicColorFetcher() {
    FetcherRecord(this, 52, "Pick Up Pic Color", 51);
}

void cQvl_Tool_PicColorFetcher::OnStrokePoint(QvlToolEvent* event) {
    int32_t x = 0, y = 0;
    if (!PickPixel(event, &x, &y) || !event->context->pic) return;
    std::unique_ptr<c_QvlLayer_Gfx> merged(
        event->context->pic->MergeToLayer(x, y, 1, 1, false, -1));
    const float* px = merged ? static_cast<const float*>(merged->GetPixels()) : nullptr;
    if (px && merged->bytesPerComponent == 4 && merged->HoldsBuffer(merged->pixels))
        TakeColor(event->context, px);
}
