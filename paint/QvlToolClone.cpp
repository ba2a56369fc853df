// The clone tool: its source point, the stroke's offset and the copy kernel.
#include "paint/QvlToolClone.h"

#include "paint/QvlDab.h"
#include "paint/QvlPicEditor.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlPic.h"
#include "picture/QvlWrap.h"

#include <cmath>

namespace {

// A whole-number offset taken into -size < d < size; false when not finite.
bool TakeIntoCanvas(double d, int32_t size, float* out) {
    // An infinite offset or a size of 0 would make fmod return NaN, so both are refused and out
    // stays unwritten.
    if (!std::isfinite(d) || size <= 0) return false;
    *out = float(std::fmod(std::floor(d), double(size)));
    // fmod keeps the sign: with size 100, 250.7 becomes 50 and -3.2 becomes -4.
    return true;
}

} // namespace

bool QvlClone_Offset(c_QvlPic* pic, float pressX, float pressY, float* dx, float* dy) {
    if (!pic) return false;
    float sx = 0, sy = 0;
    pic->GetCloneSource(&sx, &sy);
    double x = sx, y = sy;
    // The coordinates are judged as a pair, so a finite x is never combined with the view's y.
    if (!std::isfinite(sx) || !std::isfinite(sy)) {
        int32_t vx = 0, vy = 0;
        pic->GetViewPos(&vx, &vy);
        x = vx, y = vy;
    }
    // A source x of 120 and a press at 30.5 give 89.5, stored as 89 on a canvas wider than that.
    // When x fails, dy is not written.
    return TakeIntoCanvas(x - double(pressX), pic->width, dx) &&
           TakeIntoCanvas(y - double(pressY), pic->height, dy);
}

cQvl_Tool_Clone::cQvl_Tool_Clone() {
    id = 22;
    name = "Clone";
    blendMode = -1;
    usesPaint = 0;
    complementId = 12;
}

void cQvl_Tool_Clone::OnEvent(QvlToolEvent* event) {
    if (!event || !event->context) return;
    QvlStrokeContext* ctx = event->context;
    cKiv_ToolBox* box = ctx->toolBox;
    if (!box) return;
    const float x = event->point.x, y = event->point.y;
    // The whole modifier byte is compared, so option together with another modifier clones as
    // usual.
    if (event->point.mods == 1) { // option alone: a new source, nothing painted or committed
        if (ctx->pic) ctx->pic->SetCloneSource(x, y);
        ctx->stop = 1;
        // A negative w in the first entry marks the anchor list as empty.
        if (QvlAnchorPoint* a = box->GetAnchorPoints(nullptr)) a[0].w = -1;
        if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) view->SetPreviewKind(0);
        return;
    }
    // Only the first event of a stroke finds the marker unset. Later ones keep the offset, so the
    // source moves along with the pointer.
    if (box->markerPoint[2] < 0) {
        float dx = 0, dy = 0;
        // On failure the marker point stays unset, which makes PixelKernel return without
        // painting.
        if (box->lastPress[2] < 0 ||
            !QvlClone_Offset(ctx->pic, box->lastPress[0], box->lastPress[1], &dx, &dy)) {
            box->markerLine[2] = -1;
            return;
        }
        box->markerPoint[0] = dx, box->markerPoint[1] = dy, box->markerPoint[2] = 1.0f;
    }
    const float dx = box->markerPoint[0], dy = box->markerPoint[1];
    box->markerLine[0] = x, box->markerLine[1] = y, box->markerLine[2] = 1.0f;
    box->markerLine[3] = x + dx, box->markerLine[4] = y + dy;
}

void cQvl_Tool_Clone::PixelKernel(QvlDabRecord* dab) {
    const QvlStrokeContext* ctx = dab->context;
    if (!ctx || !ctx->toolBox || !ctx->backup || ctx->width <= 0 || ctx->height <= 0) return;
    const float* marker = ctx->toolBox->markerPoint;
    if (marker[2] < 0 || !std::isfinite(marker[0]) || !std::isfinite(marker[1])) return;
    const int32_t W = ctx->width, H = ctx->height;
    // The offsets are kept within the canvas, so these sums stay far inside 64 bits.
    const int64_t dx = int64_t(std::fmod(double(marker[0]), double(W)));
    const int64_t dy = int64_t(std::fmod(double(marker[1]), double(H)));
    // Reading the backup instead of the live pixels keeps a stroke that crosses its own source
    // from copying what it has just painted.
    const auto* source = reinterpret_cast<const QvlRgbaPixel*>(ctx->backup);
    int32_t y = dab->pieceY;
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float*, float* map, QvlRgbaPixel*, int32_t n) {
        // With H = 100, y = 98 and dy = 5 the row read is 3.
        const QvlRgbaPixel* row = source + int64_t(QvlWrap_Mod(y + dy, H)) * W;
        int32_t sx = QvlWrap_Mod(int64_t(dab->pieceX) + dx, W);
        for (int32_t i = 0; i < n; ++i, sx = sx + 1 == W ? 0 : sx + 1) {
            const float c = cov[i];
            // The map holds the highest coverage a pixel has had so far. Only a higher one
            // repaints it, and always from the original, so overlapping dabs do not build up. The
            // negated test also skips a NaN coverage.
            if (!(c > map[i])) continue;
            map[i] = c;
            const QvlRgbaPixel& s = row[sx];
            if (c >= 1.0f) {
                l[i] = s;
                continue;
            }
            // Colours are weighted by alpha: half coverage of an opaque source over a fully
            // transparent original gives alpha 0.5 with the source's colour undimmed. When a is 0
            // the colour stays as it is, which avoids dividing by zero.
            const float cs = c * s.a, co = (1.0f - c) * o[i].a, a = cs + co;
            l[i].a = a;
            if (a > 0.0f) {
                l[i].r = (cs * s.r + co * o[i].r) / a;
                l[i].g = (cs * s.g + co * o[i].g) / a;
                l[i].b = (cs * s.b + co * o[i].b) / a;
            }
        }
        // Counts every row, painted or not, to keep the source row in step with the dab's.
        ++y;
    });
}
