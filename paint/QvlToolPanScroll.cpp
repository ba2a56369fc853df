// The pan and scroll tools.
#include "paint/QvlToolPanScroll.h"

#include "paint/QvlPicEditor.h"
#include "paint/QvlToolBox.h"
#include "picture/FxRow.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlServices.h"
#include "picture/QvlPool.h"
#include "picture/QvlSpan.h"
#include "picture/QvlWrap.h"

#include <cmath>
#include <cstring>

namespace {

// What the two share: a press and a release, driven point by point without smoothing.
void TwoPointRecord(cQvl_Tool* tool, QvlToolId id, const char* name, uint8_t preview) {
    tool->id = id;
    tool->name = name;
    tool->anchorsNeeded = 2;
    tool->usesPaint = tool->usesStrength = tool->usesSize = tool->usesSoftness = 0;
    tool->usesDrawMode = 0;
    tool->continuesFreehand = 1;
    tool->interpolated = 0;
    tool->releaseAddsAnchor = 1;
    tool->previewKind = preview;
    tool->complementId = 51;
}

// The layer's pixels set to its backup moved by (dx, dy) with wrap-around, in bands on the
// worker pool: the scroll without a new buffer, for a backup that still holds the pixels.
void ScrollFromBackup(c_QvlLayer* layer, int32_t dx, int32_t dy) {
    const int64_t w = layer->width, h = layer->height;
    const uint64_t px = uint64_t(layer->PixelBytes()), rowBytes = uint64_t(w) * px;
    const int64_t sx = QvlWrap_Mod(dx, int32_t(w)), sy = QvlWrap_Mod(dy, int32_t(h));
    const uint8_t* src = KivHandle_Ptr<uint8_t>(layer->backup);
    uint8_t* dst = KivHandle_Ptr<uint8_t>(layer->pixels);
    QvlPool_ForEachBand(h, w, [&](int64_t y0, int64_t y1) {
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* s = src + uint64_t(y) * rowBytes;
            uint8_t* d = dst + uint64_t((y + sy) % h) * rowBytes;
            const uint64_t head = uint64_t(w - sx) * px;
            std::memcpy(d + uint64_t(sx) * px, s, head);
            std::memcpy(d, s + head, uint64_t(sx) * px);
        }
    });
    layer->SetChanged(true);
}

// The whole pixels of a drag, or 0 when they do not fit the canvas's coordinates.
int32_t WholePixels(double d) {
    const double f = std::floor(d);
    return f > -2147483648.0 && f < 2147483647.0 ? int32_t(f) : 0;
}

} // namespace

// ---- Pan ----

cQvl_Tool_Pan::cQvl_Tool_Pan() {
    TwoPointRecord(this, 53, "Pan Pic In Viewer", 0);
}

void cQvl_Tool_Pan::OnStrokePoint(QvlToolEvent* event) {
    if (!event || !event->context || !event->anchors || event->anchorCount < 1) return;
    QvlAnchorPoint& grab = event->anchors[0];
    const float x = event->point.x, y = event->point.y;
    const int32_t dx = WholePixels(double(grab.x) - x), dy = WholePixels(double(grab.y) - y);
    if (dx != 0) grab.x = x + float(dx);
    if (dy != 0) grab.y = y + float(dy);
    c_QvlPic* pic = event->context->pic;
    cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
    if (!pic || !view) return;
    int32_t cx = 0, cy = 0;
    pic->GetViewPos(&cx, &cy);
    view->UpdateLayout(int32_t(int64_t(cx) + dx), int32_t(int64_t(cy) + dy));
}

// ---- Scroll Layer ----

cQvl_Tool_Scroll::cQvl_Tool_Scroll() {
    TwoPointRecord(this, 54, "Scroll Layer", 2);
    usesStrength = 1;
}

void cQvl_Tool_Scroll::ApplyAnchors(QvlAnchorRequest* request) {
    if (!request || !request->context || !request->anchors) return;
    QvlStrokeContext* ctx = request->context;
    QvlAnchorPoint* a = request->anchors;
    const int32_t dx = WholePixels(double(a[1].x) - a[0].x);
    const int32_t dy = WholePixels(double(a[1].y) - a[0].y);
    a[0].w = -1;
    c_QvlLayer* layer = request->target;
    if (!layer || !ctx->pic || !ctx->backup) return;
    const int32_t W = layer->width, H = layer->height;
    c_QvlLayer* maskLayer = ctx->pic->GetMaskLayer();
    const float* mask = maskLayer && maskLayer->GetPixels() ? ctx->mask : nullptr;
    if (maskLayer && maskLayer->GetPixels() && !mask) return; // a mask that does not fit
    int32_t rx = 0, ry = 0, rw = W, rh = H;
    if (mask) maskLayer->GetMaskBounds(&rx, &ry, &rw, &rh);
    if (rw <= 0 || rh <= 0) return;

    // With nothing pending the backup is the layer as it was: the scroll reads it instead of
    // making a new buffer (a fresh one of a large layer costs far more than the copy).
    const bool backupCurrent = !layer->dirtyRect.set && !layer->packed &&
                               layer->HoldsBuffer(layer->backup) &&
                               layer->HoldsBuffer(layer->pixels);
    layer->AddChangedRect(rx, ry, rw, rh);
    QvlPicView_InvalidatePicRect(rx, ry, rw, rh);
    if (backupCurrent)
        ScrollFromBackup(layer, dx, dy);
    else
        layer->Scroll(dx, dy);
    // The scroll gives the layer a new buffer: what the dispatcher commits is that one.
    ctx->pixels = static_cast<float*>(layer->GetPixels());
    if (!mask || !ctx->pixels) return;

    // Through the selection the old pixels come back where it does not select.
    FxMergeParams merge = {ctx->strength, kFxMergeReplace};
    const QvlWrapRect region = {W,
                                H,
                                rx,
                                ry,
                                rw,
                                rh,
                                uint8_t(ctx->pic->repeatX ? 1 : 0),
                                uint8_t(ctx->pic->repeatY ? 1 : 0),
                                nullptr};
    FxForEachRgbaSpan(
        FxRow_MergeResultMasked, &merge, region, reinterpret_cast<QvlRgbaPixel*>(ctx->backup),
        reinterpret_cast<QvlRgbaPixel*>(ctx->pixels), const_cast<float*>(mask), nullptr);
    // Outside R everything comes back: the rows below it (on round past the last row to the
    // rows above), then the columns right of it within its rows.
    layer->SyncBackupRect(0, ry + rh, W, H - rh);
    layer->SyncBackupRect(rx + rw, ry, W - rw, rh);
}
