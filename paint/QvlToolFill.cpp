// The fill drivers (the seeds, the queue, the whole-layer apply) and the six tool records.
#include "paint/QvlToolFill.h"

#include "picture/QvlLayer.h"
#include "picture/QvlServices.h"
#include "picture/QvlWrap.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

namespace {

// Anchors beyond this are no picture position.
constexpr float kFarOut = 16777216.0f;
// The queue's nominal size at most (it bounds a line's seeds).
constexpr int64_t kMostEntries = int64_t(1) << 22;
// The ring's first size at most: it grows when a region needs more, and a small one costs
// no fresh pages (a region's front is far smaller than the layer).
constexpr int32_t kFirstRing = 1 << 16;

// A seed's coordinate on one axis: taken into the canvas on a wrapping axis; otherwise as it
// is (the region test passes over a seed outside), held just outside the canvas when far.
int32_t SeedCoord(float v, int32_t canvas, uint8_t wrap) {
    if (!(v == v)) return -1;
    const int64_t c = int64_t(std::floor(std::clamp(v, -kFarOut, kFarOut)));
    if (wrap) return QvlWrap_Mod(c, canvas);
    return int32_t(std::clamp<int64_t>(c, -1, canvas));
}

[[maybe_unused]] bool WorkMapIsClear(const float* map, int64_t words) {
    for (int64_t i = 0; i < words; ++i)
        if (std::bit_cast<uint32_t>(map[i]) != 0) return false;
    return true;
}

// The current layer's colours as they were before the operation (the wands' context holds
// the selection's backup instead).
const float* LayerColors(const QvlStrokeContext* ctx) {
    c_QvlLayer* layer = ctx->layer;
    const uint64_t need = uint64_t(ctx->width) * uint64_t(ctx->height) * 16u;
    if (!layer || !layer->backup || KivHandle_GetSize(layer->backup) < need) return nullptr;
    return KivHandle_Ptr<float>(layer->backup);
}

// The queue with room for the seeds; false when it cannot be had.
bool OpenQueue(QvlAnchorRequest* request, QvlFillQueueRecord* q, int64_t seeds) {
    *q = {};
    QvlStrokeContext* ctx = request ? request->context : nullptr;
    if (!ctx || !request->anchors || !ctx->workMap || ctx->width <= 0 || ctx->height <= 0)
        return false;
    assert(WorkMapIsClear(ctx->workMap, int64_t(ctx->width) * ctx->height));
    q->context = ctx;
    q->colors = LayerColors(ctx);
    q->capacity = int32_t(std::max<int64_t>(
        std::min(QvlFill_QueueCapacity(ctx->width, ctx->height), kFirstRing), seeds + 1));
    q->handle = KivHandle_Alloc(uint32_t(q->capacity * sizeof(QvlFillEntry)));
    q->queue = KivHandle_Ptr<QvlFillEntry>(q->handle);
    return q->colors && q->queue;
}

// The region, then the kernel over the whole layer.
void GrowAndApply(QvlAnchorRequest* request, cQvl_ToolBaseFill* tool, QvlFillQueueRecord* q) {
    QvlStrokeContext* ctx = request->context;
    const float strength = request->anchors[0].w;
    if (tool->regionTest) tool->regionTest(q);
    KivHandle_Free(&q->handle);
    const int32_t w = ctx->width, h = ctx->height;
    if (request->target) request->target->AddChangedRect(0, 0, w, h);
    if (tool->targetsSelection)
        QvlPicView_InvalidateOutlineRect(0, 0, w, h);
    else
        QvlPicView_InvalidatePicRect(0, 0, w, h);
    const float hard = ctx->hardness < 1.0f ? ctx->hardness : 0.999f;
    QvlCoverageKernelRecord rec = {ctx,
                                   1.0f / (1.0f - hard),
                                   strength,
                                   ctx->backup,
                                   ctx->pixels,
                                   ctx->workMap,
                                   tool->targetsSelection ? nullptr : ctx->mask,
                                   w,
                                   h,
                                   0};
    if (tool->applyKernel && ctx->pixels && (ctx->backup || tool->targetsSelection))
        tool->applyKernel(&rec);
}

} // namespace

int32_t QvlFill_QueueCapacity(int32_t w, int32_t h) {
    const int64_t quarter = int64_t(std::max(w, 0)) * int64_t(std::max(h, 0)) / 4;
    return int32_t(std::clamp<int64_t>(quarter, 16, kMostEntries));
}

void QvlFill_FromPoint(QvlAnchorRequest* request, cQvl_ToolBaseFill* tool) {
    QvlFillQueueRecord q;
    if (!OpenQueue(request, &q, 1)) {
        KivHandle_Free(&q.handle);
        return;
    }
    const QvlStrokeContext* ctx = request->context;
    const QvlAnchorPoint& a = request->anchors[0];
    q.queue[0] = {SeedCoord(a.x, ctx->width, ctx->wrapX), SeedCoord(a.y, ctx->height, ctx->wrapY)};
    q.writeIndex = 1;
    GrowAndApply(request, tool, &q);
}

void QvlFill_FromLine(QvlAnchorRequest* request, cQvl_ToolBaseFill* tool) {
    if (!request || !request->context || !request->anchors) return;
    const QvlStrokeContext* ctx = request->context;
    const QvlAnchorPoint* a = request->anchors;
    auto far = [](float v) { return std::clamp(v == v ? v : 0.0f, -kFarOut, kFarOut); };
    const float x0 = far(a[0].x), y0 = far(a[0].y), x1 = far(a[1].x), y1 = far(a[1].y);
    // The end goes one past on a rising axis, the start on any other.
    const float xs = x1 > x0 ? x0 : x0 + 1, xe = x1 > x0 ? x1 + 1 : x1;
    const float ys = y1 > y0 ? y0 : y0 + 1, ye = y1 > y0 ? y1 + 1 : y1;
    const float dx = xe - xs, dy = ye - ys;
    float stepX, stepY;
    int64_t n;
    if (std::fabs(dx) > std::fabs(dy)) {
        n = int64_t(std::fabs(dx));
        stepX = dx > 0 ? 1.0f : -1.0f;
        stepY = dy / std::fabs(dx);
    } else {
        n = int64_t(std::fabs(dy));
        stepY = dy > 0 ? 1.0f : -1.0f;
        stepX = dx / std::fabs(dy);
    }
    const int64_t most = QvlFill_QueueCapacity(ctx->width, ctx->height) / 4;
    const int64_t seeds = n < 1 ? 1 : std::min<int64_t>(n, most);
    QvlFillQueueRecord q;
    if (!OpenQueue(request, &q, seeds)) {
        KivHandle_Free(&q.handle);
        return;
    }
    float x = xs, y = ys;
    for (int64_t i = 0; i < seeds; ++i, x += stepX, y += stepY)
        q.queue[i] = {SeedCoord(x, ctx->width, ctx->wrapX), SeedCoord(y, ctx->height, ctx->wrapY)};
    q.writeIndex = int32_t(seeds);
    GrowAndApply(request, tool, &q);
}

// ---- The tool records ---------------------------------------------------------------------

cQvl_ToolBaseFill::cQvl_ToolBaseFill() {
    kindChain = &kQvlToolKindFillBase;
    anchorsNeeded = 1;
    usesPaint = 1, usesTolerance = 1, usesStrength = 1, usesSoftness = 1;
    usesSize = 0, usesDrawMode = 0;
    continuesFreehand = 0, interpolated = 0, releaseAddsAnchor = 0, previewKind = 0;
    halfPixelEdge = 1;
    complementId = 53;
}

void cQvl_ToolBaseFill::ApplyAnchors(QvlAnchorRequest* request) {
    if (!request) return;
    if (fillDriver && request->context && request->anchors) fillDriver(request, this);
    if (request->anchors) request->anchors[0].w = -1;
}

void cQvl_ToolBaseFill::TakeTwoAnchors() {
    anchorsNeeded = 2;
    releaseAddsAnchor = 1;
    previewKind = 2;
}

cQvl_ToolFill::cQvl_ToolFill() {
    kindChain = &kQvlToolKindFill;
    applyKernel = QvlShape_PaintOneColor;
}

cQvl_SelectionToolFill::cQvl_SelectionToolFill() {
    kindChain = &kQvlToolKindSelectionFill;
    usesPaint = 0, usesStrength = 0, usesSelectionMode = 1;
    targetsSelection = 1;
    applyKernel = QvlShape_MergeIntoSelection;
}

cQvl_Tool_FillFromPoint::cQvl_Tool_FillFromPoint() {
    id = 29;
    name = "Fill (Click)";
    fillDriver = QvlFill_FromPoint;
}

cQvl_Tool_FillFromLine::cQvl_Tool_FillFromLine() {
    id = 30;
    name = "Fill (Line)";
    fillDriver = QvlFill_FromLine;
    TakeTwoAnchors();
}

cQvl_Tool_FillFromLine_OpenTolerance::cQvl_Tool_FillFromLine_OpenTolerance() {
    id = 31;
    name = "Fill (Line -Open Tolerance)";
    regionTest = QvlFill_OpenToleranceRegion;
}

cQvl_SelectionTool_FillFromPoint::cQvl_SelectionTool_FillFromPoint() {
    id = 48;
    name = "Magic Wand (Click)";
    fillDriver = QvlFill_FromPoint;
}

cQvl_SelectionTool_FillFromLine::cQvl_SelectionTool_FillFromLine() {
    id = 49;
    name = "Magic Wand (Line)";
    fillDriver = QvlFill_FromLine;
    TakeTwoAnchors();
}

cQvl_SelectionTool_FillFromLine_OpenTolerance::cQvl_SelectionTool_FillFromLine_OpenTolerance() {
    id = 50;
    name = "Magic Wand (Line -Open Tolerance)";
    regionTest = QvlFill_OpenToleranceRegion;
}
