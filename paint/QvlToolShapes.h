// The boxed shapes: a rectangle or an ellipse inscribed in the box two anchors span, painted
// in one step into the current layer (QvlToolShapes.cpp). Also what the selection shapes and
// the fills share with them: the box geometry with its per-axis clip or wrap, the coverage
// functions, the edge factor and the apply kernels (QvlShapeKernels.cpp).
//
// A shape writes its coverage into the picture's work map by maximum, then an apply kernel
// turns coverage into paint, reading the backup and writing the layer, so nothing builds up
// within one operation. Coverage and apply passes run in row bands on the worker pool; each
// pixel is computed by one band in the same order, so any thread count gives the same bits.
#pragma once

#include "paint/QvlTool.h"

#include <cstdint>

// ---- Records -------------------------------------------------------------------------------

// One rectangular piece of the box for a coverage function.
struct QvlShapeCoverageRecord {
    QvlStrokeContext* context;
    float* out;         // work-map word of the piece's first pixel
    float x0, y0;       // normalised sample point of that pixel, relative to the box centre
    float xStep, yStep; // normalised distance between neighbouring pixels
    float radius;       // R, the half side of the normalised square
    int32_t count, rows;
    int32_t rowGap; // pixels from the end of one row to the next row's start
};

// One rectangular piece of the layer for an apply kernel; every pointer at its first pixel.
struct QvlCoverageKernelRecord {
    QvlStrokeContext* context;
    float edgeFactor; // k: multiplies the coverage
    float strength;
    const float* backup; // RGBA: the layer as it was before the operation
    float* pixels;       // RGBA, or the selection's mono pixels for selection tools
    const float* coverage;
    const float* mask; // null: no mask
    int32_t count, rows;
    int32_t rowGap;
};

using QvlShapeCoverageFn = void (*)(const QvlShapeCoverageRecord* record);
using QvlCoverageKernelFn = void (*)(const QvlCoverageKernelRecord* record);

// ---- Coverage and kernels (QvlShapeKernels.cpp) ---------------------------------------------

// Four sub-samples per pixel of a pyramid (rectangle) or cone (ellipse), 1 at the centre and
// 0 at distance R; each map word keeps the larger of its value and this one.
void QvlShape_RectCoverage(const QvlShapeCoverageRecord* record);
void QvlShape_EllipseCoverage(const QvlShapeCoverageRecord* record);
void QvlShape_NoCoverage(const QvlShapeCoverageRecord* record);

// The weight min(1, k c) x strength x (1 - mask) lays a colour over the backup; a pixel of
// coverage 0 (or -0.0) is left alone. One colour: the paint colour. Two: paint at the
// centre to the outer edge colour at the rim, by the raw coverage. Three: outer edge at the
// rim, inner edge half way, paint at the centre.
void QvlShape_PaintOneColor(const QvlCoverageKernelRecord* record);
void QvlShape_PaintTwoColors(const QvlCoverageKernelRecord* record);
void QvlShape_PaintThreeColors(const QvlCoverageKernelRecord* record);

// ---- The box -------------------------------------------------------------------------------

// One axis of a box on the canvas.
struct QvlShapeAxis {
    int32_t first = 0;    // the box's first pixel, in picture pixels
    int32_t size = 0;     // pixels the box spans
    int32_t canvas = 0;   // the canvas's size on this axis
    int32_t start = 0;    // clipped start, or the start taken into the canvas on a wrapping axis
    int32_t length = 0;   // clipped length; the full size on a wrapping axis
    int32_t overflow = 0; // on a wrapping axis: the pixels continuing at 0
    uint8_t wrap = 0;
    float centre = 0, step = 1;
    // The changed span: the clipped one, or the wrapped start with the size (the whole axis
    // once the box is at least as large as the canvas).
    int32_t MarkStart() const { return wrap && size >= canvas ? 0 : start; }
    int32_t MarkLength() const { return wrap && size >= canvas ? canvas : length; }
};

// The box two anchors span, with its edge factor and strength.
struct QvlShapeBox {
    QvlShapeAxis x, y;
    // The changed rectangle (onto the canvas, at most its size on each axis).
    void MarkedRect(int32_t* rx, int32_t* ry, int32_t* rw, int32_t* rh) const {
        *rx = x.MarkStart(), *ry = y.MarkStart(), *rw = x.MarkLength(), *rh = y.MarkLength();
    }
    float radius = 0.5f;
    float edgeFactor = 1;
    float strength = 0;
};

// Reads the first two anchors (and empties the list, whatever follows) and builds the box;
// false when it lies wholly outside an axis that does not wrap. halfPixelEdge: the tool's
// byte (1 for ellipses: the edge ends half a pixel in).
bool QvlShape_MakeBox(const QvlAnchorRequest* request, uint8_t halfPixelEdge, QvlShapeBox* box);
// Writes the box's coverage into the work map, one call per piece that does not cross a
// canvas edge; on a wrapping axis the parts of a box larger than the canvas overlap.
void QvlShape_WriteCoverage(QvlStrokeContext* context, const QvlShapeBox& box,
                            QvlShapeCoverageFn coverage);
// Runs the kernel over the up to four pieces of the box on the canvas; pixels and backup are
// the layer's (RGBA) or the selection's (mono), mask may be null.
void QvlShape_Apply(QvlStrokeContext* context, const QvlShapeBox& box, QvlCoverageKernelFn kernel,
                    float* pixels, const float* backup, int32_t components, const float* mask);

// ---- The tools -----------------------------------------------------------------------------

// Marks the tools that paint graphics.
class cQvl_GfxToolShapeCommon : public cQvl_Tools_CommonBase {};

class cQvl_ToolBoxedShape : public cQvl_Tool, public cQvl_GfxToolShapeCommon {
public:
    QvlShapeCoverageFn coverageFunc = QvlShape_NoCoverage;
    QvlCoverageKernelFn applyKernel = QvlShape_PaintOneColor;

    cQvl_ToolBoxedShape();
    // A tool without softness draws hard: hardness 1.
    void Prepare(QvlStrokeContext* context) override;
    // Paints the shape, marks the box changed and empties the anchor list.
    void ApplyAnchors(QvlAnchorRequest* request) override;
};

// Each constructor leaves its catalogue row: soft (the softness setting) or its hard twin.
class cQvl_Tool_Rectangle : public cQvl_ToolBoxedShape {
public:
    explicit cQvl_Tool_Rectangle(bool soft = true);
};
class cQvl_Tool_DuoColorRectangle : public cQvl_Tool_Rectangle {
public:
    explicit cQvl_Tool_DuoColorRectangle(bool soft = true);
};
class cQvl_Tool_TriColorRectangle : public cQvl_Tool_Rectangle {
public:
    explicit cQvl_Tool_TriColorRectangle(bool soft = true);
};
class cQvl_Tool_Ellipse : public cQvl_ToolBoxedShape {
public:
    explicit cQvl_Tool_Ellipse(bool soft = true);
};
class cQvl_Tool_DuoColorEllipse : public cQvl_Tool_Ellipse {
public:
    explicit cQvl_Tool_DuoColorEllipse(bool soft = true);
};
class cQvl_Tool_TriColorEllipse : public cQvl_Tool_Ellipse {
public:
    explicit cQvl_Tool_TriColorEllipse(bool soft = true);
};
