// The brush tip: a round soft dab's geometry from size, hardness and profile, the two
// distance tables of the tool box (even and odd base widths), and the coverage map of one
// dab built from them and shifted by the dab's sub-pixel offset (QvlTipGeometry.cpp,
// QvlTipCoverage.cpp). Rendering a dab into a layer is QvlDab.h.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>

class cKiv_ToolBox;

// One per batch of stroke points.
struct QvlTipGeometry {
    KivHandle coverage = nullptr;   // width x height floats, 0..1 times strength
    KivHandle shadeMap = nullptr;   // same size: 1 at the centre to 0 at the extent
    float size = 1;                 // diameter in pixels
    float offsetX = 0, offsetY = 0; // fractional position; 0 without sub-pixel placement
    float hardness = 0;
    float profile = 0.5f; // 0.5 is the plain linear fall-off
    float strength = 1;
    float extent = 0;              // diameter the fall-off reaches
    float edgeFactor = 0;          // steepness of the fall-off
    int32_t width = 0, height = 0; // base width, plus 1 on an axis with an offset
    int32_t baseWidth = 0;         // the extent rounded up, of the size's parity
    int32_t centreX = 0, centreY = 0;
    uint8_t usesShadeMap = 0;
    // Scratch of the coverage build: the profiled quarter and one mirrored row.
    KivHandle quarter = nullptr;
};

// Fills the derived fields. With allocate, makes the coverage (and the shade map when used)
// hold at least width x height floats, keeping a handle that is large enough; false when
// that fails or the size gives no extent.
bool ComputeTipGeometry(QvlTipGeometry* tip, bool allocate);

// ComputeTipGeometry with allocation, then the coverage (and shade map) of the tip. False,
// with nothing painted by the dab, when a table or a handle cannot be had.
bool BuildTipCoverage(cKiv_ToolBox* toolBox, QvlTipGeometry* tip);

// Frees the tip's handles.
void QvlTip_Free(QvlTipGeometry* tip);

// (Re)builds one distance table for a tip of base width `width`: the quarter from the outer
// corner to the centre, (width + 1) / 2 rows of as many floats, each the mean distance of
// four sub-samples from the centre divided by width / 2, capped at 1; the innermost is 0.
bool BuildTipDistanceTable(KivHandle* table, int32_t width);

// The tool box's two tables for its largest tip (hardness 0, profile 0: the widest extent):
// the even one for that base width rounded down to even, the odd one for one less, odd.
void QvlTip_BuildToolBoxTables(cKiv_ToolBox* toolBox);
