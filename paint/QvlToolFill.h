// The fills and magic wands: a region of similar colour grown from seed pixels (the pixel
// under a click, or the pixels along a dragged line) through the current layer's colours,
// its coverage written into the work map, then one kernel pass over the whole layer: the
// paint colour for the fills, a merge into the selection by mode for the wands
// (QvlToolFill.cpp, the region tests in QvlFillRegion.cpp).
//
// Work-map marks while a region grows: +0.0 (all bits 0) is a pixel not reached yet, -0.0 a
// pixel waiting in the queue or passed over, a value above 0 a pixel taken in. A worked pixel
// never goes back to +0.0, so each pixel is queued at most once; the commit over the whole
// layer zeroes the map again.
#pragma once

#include "foundation/KivHandle.h"
#include "paint/QvlToolSelectionShapes.h"
#include "paint/QvlToolShapes.h"

#include <cstdint>

// One waiting pixel.
struct QvlFillEntry {
    int32_t x, y;
};

// What a region test works on: the seeds in entries 0 .. writeIndex - 1 of a ring that grows
// when it is full, so that every waiting pixel has its place.
struct QvlFillQueueRecord {
    QvlStrokeContext* context; // the work map, W, H, wrap bytes and tolerance
    const float* colors;       // RGBA: the current layer as it was before the operation
    KivHandle handle;          // the ring's memory
    QvlFillEntry* queue;       // the first entry
    int32_t capacity;
    int32_t writeIndex;
    int32_t readIndex;
    int32_t waiting;  // entries between the read and the write index
    uint8_t overflow; // the ring could not grow: the region stopped where it was
};

using QvlFillRegionFn = void (*)(QvlFillQueueRecord* record);

class cQvl_ToolBaseFill;
using QvlFillDriverFn = void (*)(QvlAnchorRequest* request, cQvl_ToolBaseFill* tool);

// Seeds from the first anchor, or along the line from the first to the second; then the
// tool's region test and its kernel over the whole layer.
void QvlFill_FromPoint(QvlAnchorRequest* request, cQvl_ToolBaseFill* tool);
void QvlFill_FromLine(QvlAnchorRequest* request, cQvl_ToolBaseFill* tool);

// A colour box around the opaque seeds, widened by the tolerance: a pixel inside it is taken
// with the weight of its place in the box (1 at the centre, 0 at the faces); with a seed of
// alpha 0 or less, pixels below the tolerance in alpha are taken too. A NaN channel or alpha
// lies outside every box.
void QvlFill_ToleranceRegion(QvlFillQueueRecord* record);
// The same, but each channel that changes along the line (from the first opaque seed to the
// last) is open on the side it changes toward.
void QvlFill_OpenToleranceRegion(QvlFillQueueRecord* record);
// Queues the pixel's unreached neighbours (left, right, up, down; across a wrapping edge),
// marking each -0.0.
void QvlFill_PushNeighbours(float* workMap, int32_t x, int32_t y, int32_t w, int32_t h,
                            QvlFillQueueRecord* record, uint8_t wrapX, uint8_t wrapY);

// The nominal queue of a fill on a w x h layer: max(16, w h / 4) entries, at most 4M. A line
// puts at most a quarter of it into the queue as seeds; the ring itself starts at no more
// than 64K entries and grows.
int32_t QvlFill_QueueCapacity(int32_t w, int32_t h);

// ---- The tools -----------------------------------------------------------------------------

// Marks the fill tools.
class cQvl_ToolFillCommon : public cQvl_Tools_CommonBase {};

class cQvl_ToolBaseFill : public cQvl_Tool, public cQvl_ToolFillCommon {
public:
    QvlFillDriverFn fillDriver = nullptr; // null: the tool does nothing
    QvlFillRegionFn regionTest = QvlFill_ToleranceRegion;
    QvlCoverageKernelFn applyKernel = nullptr;

    cQvl_ToolBaseFill();
    // Runs the fill driver, then empties the anchor list.
    void ApplyAnchors(QvlAnchorRequest* request) override;

protected:
    // The line tools' two-anchor drag with its rubber-band line.
    void TakeTwoAnchors();
};

class cQvl_ToolFill : public cQvl_ToolBaseFill, public cQvl_GfxToolShapeCommon {
public:
    cQvl_ToolFill();
};

class cQvl_SelectionToolFill : public cQvl_ToolBaseFill, public cQvl_SelectionToolCommon {
public:
    cQvl_SelectionToolFill();
};

// Each constructor leaves its catalogue row.
class cQvl_Tool_FillFromPoint : public cQvl_ToolFill {
public:
    cQvl_Tool_FillFromPoint();
};
class cQvl_Tool_FillFromLine : public cQvl_ToolFill {
public:
    cQvl_Tool_FillFromLine();
};
class cQvl_Tool_FillFromLine_OpenTolerance : public cQvl_Tool_FillFromLine {
public:
    cQvl_Tool_FillFromLine_OpenTolerance();
};
class cQvl_SelectionTool_FillFromPoint : public cQvl_SelectionToolFill {
public:
    cQvl_SelectionTool_FillFromPoint();
};
class cQvl_SelectionTool_FillFromLine : public cQvl_SelectionToolFill {
public:
    cQvl_SelectionTool_FillFromLine();
};
class cQvl_SelectionTool_FillFromLine_OpenTolerance : public cQvl_SelectionTool_FillFromLine {
public:
    cQvl_SelectionTool_FillFromLine_OpenTolerance();
};
