// The brush-tip base: a batch of stroke points becomes dabs spaced along the path
// (DrawPoints), and one dab is clipped or wrapped onto the canvas, cut into pieces and
// handed to the brush's kernel (RenderDab). The release point ends the stroke with its
// undo step and commit.
#include "paint/QvlDab.h"

#include "paint/QvlToolBox.h"
#include "picture/QvlServices.h"
#include "picture/QvlWrap.h"

#include <algorithm>
#include <cmath>

namespace {

// The path walked since the last dab, and where the walk stands.
struct DabSpacing {
    float lastX = 0, lastY = 0;
    float walked = 0;
} gSpacing;

// Makes a handle hold at least `bytes`, keeping one that is large enough.
bool EnsureBytes(KivHandle* h, uint64_t bytes) {
    if (bytes > kKivHandleMaxSize) return false;
    if (*h && KivHandle_GetSize(*h) >= bytes) return true;
    KivHandle_Free(h);
    *h = KivHandle_Alloc(uint32_t(bytes ? bytes : 1));
    return *h != nullptr;
}

// A pick-up buffer kept from an earlier batch must be of this tip's size (g + 2 square) and
// hold it: a stroke that lost its release, or a tip that changed, starts with none.
void CheckPickUpBuffer(cKiv_ToolBox* box, int32_t need, bool strokeStarts) {
    if (!box->pickUpBuffer) return;
    const uint64_t bytes = uint64_t(need) * uint64_t(need) * sizeof(QvlRgbaPixel);
    if (strokeStarts || box->pickUpWidth != need || box->pickUpHeight != need ||
        KivHandle_GetSize(box->pickUpBuffer) < bytes)
        box->FreePickUpBuffer();
}

// One rectangular piece of a dab: where it starts in the tip and on the canvas.
struct Piece {
    int32_t tipX, tipY, x, y, w, h;
};

} // namespace

void QvlDab_ResetForTests() {
    gSpacing = DabSpacing{};
}

void cQvl_ToolFreehandTip::DrawPoints(QvlStrokePoint* points, QvlStrokeContext* ctx) {
    if (!points || !ctx) return;
    cKiv_ToolBox* box = ctx->toolBox;
    if (box && !carriesPaint) box->FreePickUpBuffer();
    if (ctx->layer) ctx->width = ctx->layer->width, ctx->height = ctx->layer->height;

    QvlTipGeometry tip;
    tip.size = ctx->size, tip.hardness = ctx->hardness, tip.profile = ctx->profile;
    tip.strength = ctx->strength;
    tip.usesShadeMap = usesShadeMap;
    QvlDabRecord dab;
    dab.context = ctx;
    dab.tip = &tip;
    for (int32_t i = 0; i < kQvlColorSlots; ++i) dab.colors[i] = ctx->colors[i];
    dab.strength = ctx->strength, dab.flow = ctx->flow, dab.tolerance = ctx->tolerance;
    dab.blendMode = ctx->blendMode, dab.selectionMode = ctx->selectionMode;
    ConfigureTip(&dab);
    const bool tipOk = ComputeTipGeometry(&tip, true);
    if (tipOk && !ctx->subPixel) dab.coverageReady = BuildTipCoverage(box, &tip) ? 1 : 0;

    const bool strokeStarts = points[0].time >= 0 && points[0].number == 1;
    if (box && carriesPaint && tipOk) {
        const int32_t need = tip.baseWidth + 2;
        CheckPickUpBuffer(box, need, strokeStarts);
        if (!box->pickUpBuffer) box->pickUpWidth = box->pickUpHeight = need;
    }
    const bool spaced = dab.spacing > 0;
    const float step = dab.spacing * tip.size + 1.0f;
    if (strokeStarts) {
        gSpacing = {points[0].x, points[0].y, 0.0f};
        pickUpNumber = depositNumber = spaced ? 1 : 0;
    }
    int32_t anchorCount = 0;
    QvlAnchorPoint* anchors = box ? box->GetAnchorPoints(&anchorCount) : nullptr;

    for (QvlStrokePoint* p = points; p->time >= 0; ++p) {
        const int32_t n = p->number;
        bool dabHere = true, depositHere = true;
        if (spaced) {
            const float dx = p->x - gSpacing.lastX, dy = p->y - gSpacing.lastY;
            gSpacing.walked += std::sqrt(dx * dx + dy * dy);
            if (gSpacing.walked >= step) {
                gSpacing.walked -= step;
                pickUpNumber = n;
                if (depositNumber != n) depositNumber = carriesPaint ? n + 1 : n;
            }
            dabHere = pickUpNumber == n;
            depositHere = depositNumber == n;
        }
        dab.point = p;
        OnPoint(&dab);
        if (tipOk && (dabHere || depositHere)) {
            QvlToolEvent event = {ctx, *p, ctx->layer, anchors, anchorCount};
            RenderDab(&event, &dab);
        }
        if (p->last) {
            if (!ctx->stop) {
                QvlTool_FinishStroke(ctx);
            } else if (box) {
                box->FreePickUpBuffer();
                box->ClearMarkers();
            }
        }
        gSpacing.lastX = p->x, gSpacing.lastY = p->y;
    }
    QvlTip_Free(&tip);
    KivHandle_Free(&dab.maskedCoverage);
    KivHandle_Free(&dab.block);
    if (!ctx->stop && ctx->layer) ctx->layer->ApplyAlphaLock();
}

void cQvl_ToolFreehandTip::RenderDab(QvlToolEvent* event, QvlDabRecord* dab) {
    if (!event || !dab || !dab->context || !dab->tip) return;
    OnEvent(event);
    QvlStrokeContext* ctx = dab->context;
    QvlTipGeometry* tip = dab->tip;
    cKiv_ToolBox* box = ctx->toolBox;
    const int32_t W = ctx->width, H = ctx->height;
    if (ctx->stop || !ctx->pixels || !ctx->backup || !ctx->workMap || W <= 0 || H <= 0) return;
    const float px = event->point.x, py = event->point.y;
    if (!(std::fabs(px) < 1e9f) || !(std::fabs(py) < 1e9f)) return; // far off, or not a number
    const int32_t ix = int32_t(px), iy = int32_t(py);
    float fx = px - float(ix), fy = py - float(iy);
    if (ctx->subPixel) {
        tip->offsetX = fx, tip->offsetY = fy;
        dab->coverageReady = BuildTipCoverage(box, tip) ? 1 : 0;
    }
    if (!dab->coverageReady) return;

    // Where the tip's first pixel lands, taken into the canvas on a wrapping axis.
    const int32_t tw = tip->width, th = tip->height;
    int64_t x0 = int64_t(ix) - tip->centreX, y0 = int64_t(iy) - tip->centreY;
    if (fx < 0.0f) fx += 1.0f, --x0;
    if (fy < 0.0f) fy += 1.0f, --y0;
    if (ctx->wrapX)
        x0 = QvlWrap_Mod(x0, W);
    else if (x0 + tw <= 0 || x0 >= W)
        return;
    if (ctx->wrapY)
        y0 = QvlWrap_Mod(y0, H);
    else if (y0 + th <= 0 || y0 >= H)
        return;
    const int32_t clipL = int32_t(std::max<int64_t>(0, -x0));
    const int32_t clipT = int32_t(std::max<int64_t>(0, -y0));
    const int32_t overR = int32_t(std::max<int64_t>(0, x0 + tw - W));
    const int32_t overB = int32_t(std::max<int64_t>(0, y0 + th - H));

    // Paint carried from dab to dab: picked up from the layer, laid down shifted back.
    const int32_t n = event->point.number;
    const bool deposit = depositNumber == 0 || depositNumber == n;
    dab->newPickUp = 0;
    if (carriesPaint && box && !box->pickUpBuffer) {
        const uint64_t bytes =
            uint64_t(box->pickUpWidth) * uint64_t(box->pickUpHeight) * sizeof(QvlRgbaPixel);
        if (bytes && bytes <= kKivHandleMaxSize)
            box->pickUpBuffer = KivHandle_AllocZeroed(uint32_t(bytes));
        dab->newPickUp = box->pickUpBuffer ? 1 : 0;
    }
    QvlRgbaPixel* block = nullptr;
    int32_t blockW = 0;
    if (box && box->pickUpBuffer) {
        const int32_t pw = box->pickUpWidth, ph = box->pickUpHeight;
        blockW = pw + 1;
        const uint64_t bytes = uint64_t(blockW) * uint64_t(ph + 1) * sizeof(QvlRgbaPixel);
        // The kernel reads the block at (1, 1) + the tip's pixel: it must be that large.
        if (pw < tw + 1 || ph < th + 1 || !EnsureBytes(&dab->block, bytes)) return;
        block = KivHandle_Ptr<QvlRgbaPixel>(dab->block);
        QvlRgbaPixel* buffer = KivHandle_Ptr<QvlRgbaPixel>(box->pickUpBuffer);
        const auto* layer = reinterpret_cast<const QvlRgbaPixel*>(ctx->pixels);
        if (pickUpNumber == 0 || pickUpNumber == n) {
            CopyPixelBlockWrapped(block, blockW, ph + 1, layer, W, H, int32_t(x0 - 1),
                                  int32_t(y0 - 1), ctx->wrapX, ctx->wrapY);
            ShiftPixelBlock(block, blockW, ph + 1, -fx, -fy);
            dab->pixels = buffer, dab->backup = nullptr, dab->workMap = nullptr;
            dab->pickUp = block, dab->pickUpSkip = 1;
            dab->coverage = KivHandle_Ptr<float>(tip->coverage), dab->coverageSkip = 0;
            dab->shade = nullptr;
            dab->pieceWidth = pw, dab->pieceHeight = ph, dab->layerSkip = 0;
            dab->pieceX = int32_t(x0 - 1), dab->pieceY = int32_t(y0 - 1);
            PickUp(dab);
        }
        if (!deposit) return;
        CopyPixelBlockWrapped(block, blockW, ph + 1, buffer, pw, ph, 0, 0, false, false);
        ShiftPixelBlock(block, blockW, ph + 1, fx, fy);
    }
    if (carriesPaint && !block) return; // no buffer could be had: its kernel has nothing to lay

    // The changed rectangle; on a wrapping axis never wider than the canvas.
    int32_t rx = int32_t(x0) + clipL, rw = tw - clipL - overR;
    int32_t ry = int32_t(y0) + clipT, rh = th - clipT - overB;
    if (ctx->wrapX) rx = int32_t(x0), rw = tw >= W ? W : tw;
    if (ctx->wrapY) ry = int32_t(y0), rh = th >= H ? H : th;
    if (ctx->wrapX && tw >= W) rx = 0;
    if (ctx->wrapY && th >= H) ry = 0;
    if (ctx->layer) ctx->layer->AddChangedRect(rx, ry, rw, rh);
    QvlPicView_InvalidatePicRect(rx, ry, rw, rh);

    // The main piece, and on a wrapping canvas the parts past the right and bottom edges.
    const int32_t mw = tw - clipL - overR, mh = th - clipT - overB;
    const int32_t mx = int32_t(x0) + clipL, my = int32_t(y0) + clipT;
    const int32_t rightW = ctx->wrapX ? std::min(W, overR) : 0;
    const int32_t bottomH = ctx->wrapY ? std::min(H, overB) : 0;
    const Piece pieces[4] = {{clipL, clipT, mx, my, mw, mh},
                             {tw - overR, clipT, 0, my, rightW, mh},
                             {clipL, th - overB, mx, 0, mw, bottomH},
                             {tw - overR, th - overB, 0, 0, rightW, bottomH}};

    const float* coverage = KivHandle_Ptr<float>(tip->coverage);
    const float* shade = tip->usesShadeMap ? KivHandle_Ptr<float>(tip->shadeMap) : nullptr;
    float* masked = nullptr;
    if (ctx->mask) {
        // The batch's shared coverage stays as it is for the next dabs.
        if (!EnsureBytes(&dab->maskedCoverage, uint64_t(tw) * uint64_t(th) * sizeof(float))) return;
        masked = KivHandle_Ptr<float>(dab->maskedCoverage);
    }
    auto* pixels = reinterpret_cast<QvlRgbaPixel*>(ctx->pixels);
    const auto* backup = reinterpret_cast<const QvlRgbaPixel*>(ctx->backup);
    for (const Piece& pc : pieces) {
        if (pc.w <= 0 || pc.h <= 0) continue;
        const int64_t tipAt = int64_t(pc.tipY) * tw + pc.tipX;
        const int64_t at = int64_t(pc.y) * W + pc.x;
        const float* cov = coverage + tipAt;
        if (masked) {
            for (int32_t r = 0; r < pc.h; ++r) {
                const float* c = cov + int64_t(r) * tw;
                const float* m = ctx->mask + at + int64_t(r) * W;
                float* out = masked + tipAt + int64_t(r) * tw;
                for (int32_t i = 0; i < pc.w; ++i) out[i] = c[i] * (1.0f - m[i]);
            }
            cov = masked + tipAt;
        }
        dab->backup = backup + at, dab->pixels = pixels + at, dab->workMap = ctx->workMap + at;
        dab->coverage = cov, dab->shade = shade ? shade + tipAt : nullptr;
        dab->pickUp = block ? block + int64_t(pc.tipY + 1) * blockW + pc.tipX + 1 : nullptr;
        dab->pieceX = pc.x, dab->pieceY = pc.y, dab->pieceWidth = pc.w, dab->pieceHeight = pc.h;
        dab->layerSkip = W - pc.w, dab->coverageSkip = tw - pc.w;
        dab->pickUpSkip = block ? blockW - pc.w : 0;
        PixelKernel(dab);
    }
    if (depositNumber > 0 && box) box->FreePickUpBuffer();
}
