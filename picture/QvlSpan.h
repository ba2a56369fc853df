// The span engine: a rectangle on a canvas that may repeat in x and y is normalised and cut
// into at most four pieces that each lie inside the canvas; every piece goes to a kernel,
// either as ready-made row pointers (span kernels) or as coordinates over the whole-canvas
// buffers (piece kernels, which read neighbours across edges). Allocates nothing, keeps no
// state.
#pragma once

#include "picture/QvlLayer.h" // the pixel formats

#include <cfloat>
#include <cstddef>
#include <cstdint>

// The rectangle an operation is asked for. x and y may lie anywhere; on a repeating axis
// the rectangle may run past the far edge and comes back in on the near one.
struct QvlWrapRect {
    int32_t canvasWidth;
    int32_t canvasHeight;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint8_t wrapX;
    uint8_t wrapY;
    void* pixels; // the buffer a blur works on; the splitters do not read it
};
using QvlFxRegion = QvlWrapRect;

// What a span kernel receives: the first pixel of the piece in each buffer (null where the
// buffer is absent), and after each row every pointer advances by width + gap pixels.
struct QvlSpan {
    QvlRgbaPixel* source;
    QvlRgbaPixel* destination;
    float* mask;
    float* aux;
    int32_t width;
    int32_t rows;
    int32_t gap;
};

// What a piece kernel receives: the piece in canvas coordinates and whole-canvas bases.
struct QvlWrapPiece {
    int32_t canvasWidth;
    int32_t canvasHeight;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint8_t wrapX;
    uint8_t wrapY;
    QvlRgbaPixel* source;
    QvlRgbaPixel* destination;
    float* mask;
    float* aux;
};

using QvlSpanKernel = void (*)(QvlSpan* span, void* params);
using QvlPieceKernel = void (*)(QvlWrapPiece* piece, void* params);

void FxForEachRgbaSpan(QvlSpanKernel kernel, void* params, const QvlWrapRect& rect,
                       QvlRgbaPixel* source, QvlRgbaPixel* destination, float* mask, float* aux);
void FxForEachWrappedPiece(QvlPieceKernel kernel, void* params, const QvlWrapRect& rect,
                           QvlRgbaPixel* source, QvlRgbaPixel* destination, float* mask,
                           float* aux);

// Both splitters cut each piece into horizontal bands run on the worker pool (QvlPool.h) when
// the kernel allows it: every kernel does, except those whose result depends on the order
// the pixels are visited in (a statistic folded into the record, the random kernels). A
// banded kernel only reads what other bands may touch, and writes its own rows.
bool FxKernelRunsInBands(QvlSpanKernel kernel);
bool FxKernelRunsInBands(QvlPieceKernel kernel);

// Normalises the rectangle in place as the splitters do (per axis: modulo and at most the
// canvas when it repeats, clipped when it does not); false when nothing of it remains.
bool FxNormaliseWrapRect(QvlWrapRect& rect);

// The cut both splitters make: fills up to four pieces (coordinates, canvas size and wrap
// flags; no buffers) in calling order and returns how many. A canvas of size 0 or less
// yields none.
int FxCutWrapRect(const QvlWrapRect& rect, QvlWrapPiece pieces[4]);

// Colour limits the colour kernels clamp into. Process-wide, set once at start-up; they
// start at -FLT_MAX and +FLT_MAX.
extern float gQvlColourLow;
extern float gQvlColourHigh;

// Above high becomes high, anything else at least low (a NaN passes unchanged).
inline float QvlClampToLimits(float v, float low, float high) {
    return v > high ? high : (v < low ? low : v);
}
