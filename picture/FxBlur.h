// Kernels that read a neighbourhood: separable convolution passes, the Gaussian blurs built
// on them, and the 3x3 neighbourhood kernels. All honour the canvas's repeat flags: on a
// repeating axis a neighbour beyond the edge comes from the opposite side; on any other
// axis it does not exist and the weights are renormalised over the neighbours that do.
#pragma once

#include "foundation/KivHandle.h"
#include "picture/QvlSpan.h"

#include <cstdint>

// One-dimensional passes over a rectangle of the canvas, in place: each row (or column) is
// first copied whole into the scratch, a handle of at least one row (column) of pixels, and
// the taps read only the scratch. Colour taps weigh by alpha. taps is odd and weights are
// centred. Returns false, changing nothing, when the scratch is too small.
bool FxConvolveRgbaHorizontal(QvlRgbaPixel* pixels, int32_t canvasWidth, int32_t canvasHeight,
                              int32_t x, int32_t y, int32_t width, int32_t height, uint8_t wrapX,
                              uint8_t wrapY, int32_t taps, const double* weights,
                              KivHandle scratch);
bool FxConvolveRgbaVertical(QvlRgbaPixel* pixels, int32_t canvasWidth, int32_t canvasHeight,
                            int32_t x, int32_t y, int32_t width, int32_t height, uint8_t wrapX,
                            uint8_t wrapY, int32_t taps, const double* weights, KivHandle scratch);
bool FxConvolveMonoHorizontal(float* pixels, int32_t canvasWidth, int32_t canvasHeight, int32_t x,
                              int32_t y, int32_t width, int32_t height, uint8_t wrapX,
                              uint8_t wrapY, int32_t taps, const double* weights,
                              KivHandle scratch);
bool FxConvolveMonoVertical(float* pixels, int32_t canvasWidth, int32_t canvasHeight, int32_t x,
                            int32_t y, int32_t width, int32_t height, uint8_t wrapX, uint8_t wrapY,
                            int32_t taps, const double* weights, KivHandle scratch);

// Gaussian blur in place of rect.pixels (colour or mono), radii in pixels, weights from
// MakeGaussianKernel with the given extent (the program passes 3.5). The horizontal pass
// covers the rectangle grown vertically by half the vertical kernel, so the rows just
// above and below a rectangle smaller than the canvas are left blurred horizontally.
// Returns false, with the pixels untouched, when weights or scratch cannot be allocated.
// Colour kernels of up to kFxSmallBlurTaps taps run as the one sweep of FxBlurSmall.h, whose
// results are the passes' within a few units of a float's last place.
bool FxGaussianBlurRgba(const QvlWrapRect& rect, float radiusX, float radiusY, float extent);
bool FxGaussianBlurMono(const QvlWrapRect& rect, float radiusX, float radiusY, float extent);

// The passes gather lines into lane buffers that are kept from one blur to the next (a
// fresh block costs a page fault on each page); this frees them (between strokes).
void FxFreeBlurLanes();

// 3x3 piece kernels for FxForEachWrappedPiece. Input and output are different buffers.
// A diagonal neighbour weighs 1/sqrt(2) of an orthogonal one.
struct FxSharpenParams {
    float intensity;
};
void FxRow_Sharpen3x3(QvlWrapPiece* piece, void* params);                 // source -> destination
void FxRow_Laplace3x3(QvlWrapPiece* piece, void* params);                 // source -> destination
void FxRow_EdgeStrengthToMono(QvlWrapPiece* piece, void* params);         // source -> aux
void FxRow_Max3x3Mono(QvlWrapPiece* piece, void* params);                 // mask -> aux
void FxRow_Min3x3Mono(QvlWrapPiece* piece, void* params);                 // mask -> aux
void FxRow_MeanOfHigherNeighboursMono(QvlWrapPiece* piece, void* params); // mask -> aux
void FxRow_Blur3x3Mono(QvlWrapPiece* piece, void* params);                // mask -> aux
