// One dab of a brush: what cQvl_ToolFreehandTip::DrawPoints and RenderDab hand a brush's
// kernel (QvlDab.cpp), and the colour blocks the paint-carrying brushes pick up and lay
// down (QvlPixelBlock.cpp).
//
// RenderDab cuts a dab at the seams of a wrapping canvas into up to four rectangular pieces
// and calls PixelKernel once per piece, with every pointer at the piece's first pixel and
// the skip from the end of one row of the piece to the start of the next.
#pragma once

#include "foundation/KivHandle.h"
#include "paint/QvlTipGeometry.h"
#include "paint/QvlTool.h"
#include "picture/QvlLayer.h"

#include <cstdint>

struct QvlDabRecord {
    QvlStrokeContext* context = nullptr;
    QvlStrokePoint* point = nullptr; // the current stroke point
    QvlTipGeometry* tip = nullptr;
    // ---- One piece ----
    const QvlRgbaPixel* backup = nullptr; // the layer as it was before the stroke
    QvlRgbaPixel* pixels = nullptr;       // the layer
    QvlRgbaPixel* pickUp = nullptr;       // the shifted pick-up block (paint-carrying tools)
    const float* coverage = nullptr;      // times strength and 1 - mask
    const float* shade = nullptr;         // when the tool uses a shade map
    float* workMap = nullptr;
    float* colors[kQvlColorSlots] = {}; // a brush's ConfigureTip may point one elsewhere
    int32_t pieceWidth = 0, pieceHeight = 0;
    int32_t pieceX = 0, pieceY = 0; // in layer pixels
    int32_t layerSkip = 0;          // also the work map's
    int32_t coverageSkip = 0;       // also the shade map's
    int32_t pickUpSkip = 0;
    float strength = 0, flow = 0, tolerance = 0;
    float spacing = 0; // 0: every stroke point gets a dab; set by ConfigureTip
    int32_t blendMode = 0, selectionMode = 0;
    uint8_t newPickUp = 0; // this dab allocated the pick-up buffer
    // ---- Scratch of one batch, so that no dab allocates ----
    uint8_t coverageReady = 0;
    KivHandle maskedCoverage = nullptr; // the tip's layout; the mask's product for one dab
    KivHandle block = nullptr;          // the pick-up block
};

// Calls row(layer, backup, coverage, shade, workMap, pickUp, n) for each row of the piece;
// the pointers a piece lacks stay null.
template <typename Row> inline void QvlDab_ForEachRow(const QvlDabRecord* d, Row row) {
    QvlRgbaPixel* l = d->pixels;
    const QvlRgbaPixel* o = d->backup;
    const float* c = d->coverage;
    const float* s = d->shade;
    float* m = d->workMap;
    QvlRgbaPixel* p = d->pickUp;
    const int32_t n = d->pieceWidth;
    const int32_t ls = n + d->layerSkip, cs = n + d->coverageSkip, ps = n + d->pickUpSkip;
    for (int32_t r = 0; r < d->pieceHeight; ++r) {
        row(l, o, c, s, m, p, n);
        l += ls, o += ls, m += ls, c += cs;
        if (s) s += cs;
        if (p) p += ps;
    }
}

// Calls pixel(layer, backup, c) for each pixel of the piece whose coverage c is above the
// work map's value, after storing c there: the gate of the kernels that never build up over
// their own stroke.
template <typename Pixel> inline void QvlDab_ForEachGatedPixel(const QvlDabRecord* d, Pixel pixel) {
    QvlDab_ForEachRow(d, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov, const float*,
                             float* map, QvlRgbaPixel*, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            if (!(c > map[i])) continue;
            map[i] = c;
            pixel(l[i], o[i], c);
        }
    });
}

// Copies the block x .. x + w - 1, y .. y + h - 1 of an image into `block` (w x h). On a
// wrapping axis the start is taken into the image and the part past its end comes from its
// start, once; what lies beyond that, and on an axis without wrap everything outside the
// image, is transparent black.
void CopyPixelBlockWrapped(QvlRgbaPixel* block, int32_t w, int32_t h, const QvlRgbaPixel* image,
                           int32_t imageW, int32_t imageH, int32_t x, int32_t y, bool wrapX,
                           bool wrapY);

// Moves the block's content by the fractions dx (rows) then dy (columns) in place: each
// pixel becomes its blend with the neighbour the content comes from, weighted by alpha; a
// neighbour beyond the edge is transparent black. An axis below 1/1024 is left alone.
void ShiftPixelBlock(QvlRgbaPixel* block, int32_t w, int32_t h, float dx, float dy);

// The dab spacing of the stroke in progress is one set in the whole system.
void QvlDab_ResetForTests();
