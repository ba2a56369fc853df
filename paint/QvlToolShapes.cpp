// The box two anchors span on the canvas, its coverage and kernel pieces, and the paint
// shapes' tool records.
#include "paint/QvlToolShapes.h"

#include "picture/QvlLayer.h"
#include "picture/QvlServices.h"
#include "picture/QvlWrap.h"

#include <algorithm>
#include <cmath>

namespace {

// Anchors beyond this are no picture position; clamping keeps the pixel numbers in range.
constexpr float kFarOut = 16777216.0f;

// One plain run of an axis: canvas pixels [at, at + length) hold the box's pixels from
// offset on.
struct Run {
    // The offset counts from the box's first pixel, so a run that begins after a clipped or
    // wrapped edge still samples the right part of the shape. Kernel runs leave it 0, as
    // QvlShape_Apply does not read it.
    int32_t at, length, offset;
};

// The box's lowest and highest anchor coordinate on one axis into ax; false when it lies
// wholly outside an axis without wrap (or the coordinates are no numbers).
bool MakeAxis(float a0, float a1, int32_t canvas, uint8_t wrap, QvlShapeAxis* ax, float* span) {
    if (!(a0 == a0) || !(a1 == a1) || canvas <= 0) return false;
    const float lo = std::clamp(std::min(a0, a1), -kFarOut, kFarOut);
    const float hi = std::clamp(std::max(a0, a1), -kFarOut, kFarOut);
    ax->canvas = canvas;
    ax->wrap = wrap;
    ax->first = int32_t(std::floor(lo));
    // The 1 added to the higher anchor takes in that anchor's own pixel. Anchors at 2.3 and 5.6
    // give first 2, size 7 - 2 = 5, span 4.3 and centre 4.45; a click with both anchors at 3 still
    // spans one pixel.
    ax->size = int32_t(std::ceil(hi + 1.0f)) - ax->first;
    *span = hi + 1.0f - lo;
    ax->centre = lo + *span / 2.0f;
    if (wrap) {
        // On a canvas of 100, a box with first -5 and size 20 starts at 95 and overflows by 15.
        ax->start = QvlWrap_Mod(ax->first, canvas);
        ax->length = ax->size;
        ax->overflow = std::max(0, ax->start + ax->size - canvas);
        return true;
    }
    const int32_t end = ax->first + ax->size;
    if (end <= 0 || ax->first >= canvas) return false;
    // Only start and length are clipped. With first -5, size 20 and canvas 100 they become 0 and
    // 15, while first, size and centre keep the whole box, so a shape partly off the canvas is
    // cut, not squeezed.
    const int32_t clipLeft = std::max(0, -ax->first), clipRight = std::max(0, end - canvas);
    ax->start = ax->first + clipLeft;
    ax->length = ax->size - clipLeft - clipRight;
    ax->overflow = 0;
    return true;
}

// The coverage runs: the clipped box, or on a wrapping axis the box cut at every canvas edge.
template <typename F> void ForEachCoverageRun(const QvlShapeAxis& a, F&& f) {
    if (!a.wrap) {
        f(Run{a.start, a.length, a.start - a.first});
        return;
    }
    // Only the first run begins at start; later ones begin at 0. Start 95, size 220 and canvas 100
    // give lengths 5, 100, 100 and 15 at offsets 0, 5, 105 and 205, so a box larger than the
    // canvas visits pixels more than once.
    for (int32_t offset = 0, at = a.start; offset < a.size; at = 0) {
        const int32_t n = std::min(a.size - offset, a.canvas - at);
        f(Run{at, n, offset});
        offset += n;
    }
}

// The kernel runs: each canvas pixel once.
int32_t KernelRuns(const QvlShapeAxis& a, Run runs[2]) {
    // Must come before the split below: start 95 and size 220 on a canvas of 100 overflow by 215,
    // and a second run of that length would leave the canvas.
    if (a.wrap && a.size >= a.canvas) {
        runs[0] = {0, a.canvas, 0};
        return 1;
    }
    if (!a.wrap) {
        runs[0] = {a.start, a.length, 0};
        return 1;
    }
    // Here the box is shorter than the canvas, so it crosses the edge at most once and two runs
    // are enough.
    runs[0] = {a.start, std::min(a.size, a.canvas - a.start), 0};
    if (a.overflow <= 0) return 1;
    runs[1] = {0, a.overflow, 0};
    return 2;
}

// Distance from the box's centre to the middle of a pixel, scaled by the axis step. With first 2,
// centre 4 and step 1, offsets 0 and 3 give -1.5 and 1.5.
float SampleAt(const QvlShapeAxis& a, int32_t offset) {
    return (float(a.first + offset) + 0.5f - a.centre) * a.step;
}

} // namespace

bool QvlShape_MakeBox(const QvlAnchorRequest* request, uint8_t halfPixelEdge, QvlShapeBox* box) {
    if (!request || !request->anchors) return false;
    QvlAnchorPoint* a = request->anchors;
    // Copied before the list is ended, since p0.w, the strength stored with the first anchor, is
    // needed for the box below. The anchors are used up even when the box turns out to lie off the
    // canvas.
    const QvlAnchorPoint p0 = a[0], p1 = a[1];
    a[0].w = -1; // the next press starts a new shape
    const QvlStrokeContext* ctx = request->context;
    if (!ctx) return false;
    float fw = 0, fh = 0;
    if (!MakeAxis(p0.x, p1.x, ctx->width, ctx->wrapX, &box->x, &fw) ||
        !MakeAxis(p0.y, p1.y, ctx->height, ctx->wrapY, &box->y, &fh))
        return false;
    const float longer = std::max(fw, fh);
    // Stretches the shorter side to the longer one, so one radius serves both axes. A box 40 wide
    // and 10 high has radius 20 and a y step of 4: its half height 5 becomes 20.
    box->x.step = fw < fh ? fh / fw : 1.0f;
    box->y.step = fh < fw ? fw / fh : 1.0f;
    box->radius = longer / 2.0f;
    // The half pixel keeps the factor finite at hardness 1: radius 20 gives 1 / (1 - 19.5 / 20) =
    // 40. With no edge, hardness 0.5 gives 2.
    const float edge = halfPixelEdge ? 0.5f : 0.0f, r = box->radius;
    // A hard rectangle divides by zero here: an infinite k, so every covered pixel is full.
    box->edgeFactor = 1.0f / (1.0f - ctx->hardness * (r - edge) / r);
    box->strength = p0.w;
    return true;
}

void QvlShape_WriteCoverage(QvlStrokeContext* ctx, const QvlShapeBox& box,
                            QvlShapeCoverageFn coverage) {
    if (!ctx || !ctx->workMap || !coverage) return;
    const int32_t w = ctx->width;
    ForEachCoverageRun(box.y, [&](const Run& ry) {
        ForEachCoverageRun(box.x, [&](const Run& rx) {
            // Each record describes one rectangle of the work map: its first pixel, the sample
            // position there, the step per pixel, and how many pixels to skip from the end of one
            // row to the next.
            QvlShapeCoverageRecord rec = {ctx,
                                          ctx->workMap + int64_t(ry.at) * w + rx.at,
                                          SampleAt(box.x, rx.offset),
                                          SampleAt(box.y, ry.offset),
                                          box.x.step,
                                          box.y.step,
                                          box.radius,
                                          rx.length,
                                          ry.length,
                                          w - rx.length};
            coverage(&rec);
        });
    });
}

void QvlShape_Apply(QvlStrokeContext* ctx, const QvlShapeBox& box, QvlCoverageKernelFn kernel,
                    float* pixels, const float* backup, int32_t components, const float* mask) {
    if (!ctx || !kernel || !pixels || !ctx->workMap) return;
    Run xs[2], ys[2];
    const int32_t nx = KernelRuns(box.x, xs), ny = KernelRuns(box.y, ys);
    const int32_t w = ctx->width;
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
            // Counted in pixels and in 64 bits. Pixels and backup multiply it by their components,
            // while the work map and the mask hold one float per pixel and use it as it is.
            const int64_t at = int64_t(ys[j].at) * w + xs[i].at;
            QvlCoverageKernelRecord rec = {ctx,
                                           box.edgeFactor,
                                           box.strength,
                                           backup ? backup + at * components : nullptr,
                                           pixels + at * components,
                                           ctx->workMap + at,
                                           mask ? mask + at : nullptr,
                                           xs[i].length,
                                           ys[j].length,
                                           w - xs[i].length};
            kernel(&rec);
        }
}

// ---- The paint shapes ---------------------------------------------------------------------

cQvl_ToolBoxedShape::cQvl_ToolBoxedShape() {
    kindChain = &kQvlToolKindBoxedShape;
    anchorsNeeded = 2;
    usesPaint = 1, usesStrength = 1, usesSoftness = 1, usesSize = 0, usesDrawMode = 0;
    // With releaseAddsAnchor the press gives the first anchor and the release the second, which
    // completes the two needed.
    continuesFreehand = 0, interpolated = 0, releaseAddsAnchor = 1, previewKind = 1;
    halfPixelEdge = 1;
    complementId = 53;
}

void cQvl_ToolBoxedShape::Prepare(QvlStrokeContext* context) {
    if (!usesSoftness && context) context->hardness = 1.0f;
}

void cQvl_ToolBoxedShape::ApplyAnchors(QvlAnchorRequest* request) {
    QvlShapeBox box;
    if (!QvlShape_MakeBox(request, halfPixelEdge, &box)) return;
    QvlStrokeContext* ctx = request->context;
    // The coverage has to be in the work map before QvlShape_Apply runs, because the kernel is
    // handed that map and not the shape.
    QvlShape_WriteCoverage(ctx, box, coverageFunc);
    int32_t x, y, w, h;
    box.MarkedRect(&x, &y, &w, &h);
    if (request->target) request->target->AddChangedRect(x, y, w, h);
    QvlPicView_InvalidatePicRect(x, y, w, h);
    if (ctx->backup) QvlShape_Apply(ctx, box, applyKernel, ctx->pixels, ctx->backup, 4, ctx->mask);
}

namespace {
void SetRow(cQvl_ToolBoxedShape* t, bool soft, QvlToolId softId, const char* softName,
            const char* hardName) {
    // The hard twin takes the id after the soft one: 32 is the soft rectangle, 33 the hard.
    t->id = soft ? softId : softId + 1;
    t->name = soft ? softName : hardName;
    t->usesSoftness = soft ? 1 : 0;
}
} // namespace

cQvl_Tool_Rectangle::cQvl_Tool_Rectangle(bool soft) {
    SetRow(this, soft, 32, "Soft Rectangle", "Rectangle");
    coverageFunc = QvlShape_RectCoverage;
    halfPixelEdge = 0;
}

cQvl_Tool_DuoColorRectangle::cQvl_Tool_DuoColorRectangle(bool soft) : cQvl_Tool_Rectangle(soft) {
    // The base constructor has already written the row for 32 or 33, so it is overwritten here;
    // the rectangle's coverage and zero edge stay.
    SetRow(this, soft, 34, "Soft 2-Color Rectangle", "2-Color Rectangle");
    applyKernel = QvlShape_PaintTwoColors;
    usesOuterEdge = 1;
}

cQvl_Tool_TriColorRectangle::cQvl_Tool_TriColorRectangle(bool soft) : cQvl_Tool_Rectangle(soft) {
    SetRow(this, soft, 36, "Soft 3-Color Rectangle", "3-Color Rectangle");
    applyKernel = QvlShape_PaintThreeColors;
    usesInnerEdge = usesOuterEdge = 1;
}

cQvl_Tool_Ellipse::cQvl_Tool_Ellipse(bool soft) {
    SetRow(this, soft, 38, "Soft Ellipse", "Ellipse");
    // Unlike the rectangle, the ellipse keeps the half-pixel edge set by the base constructor, so
    // its hard form has a finite edge factor.
    coverageFunc = QvlShape_EllipseCoverage;
}

cQvl_Tool_DuoColorEllipse::cQvl_Tool_DuoColorEllipse(bool soft) : cQvl_Tool_Ellipse(soft) {
    SetRow(this, soft, 40, "Soft 2-Color Ellipse", "2-Color Ellipse");
    applyKernel = QvlShape_PaintTwoColors;
    usesOuterEdge = 1;
}

cQvl_Tool_TriColorEllipse::cQvl_Tool_TriColorEllipse(bool soft) : cQvl_Tool_Ellipse(soft) {
    SetRow(this, soft, 42, "Soft 3-Color Ellipse", "3-Color Ellipse");
    // Only the kernel differs from the plain ellipse; geometry and coverage are inherited.
    applyKernel = QvlShape_PaintThreeColors;
    usesInnerEdge = usesOuterEdge = 1;
}
