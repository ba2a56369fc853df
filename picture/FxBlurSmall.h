// The Gaussian blur of a colour rectangle with short kernels, in one sweep down the rows:
// each row is premultiplied once into a line of doubles, blurred along itself into a ring of
// rows, and each output row is the vertical taps over that ring, finished as it is written.
// It gives the two passes of FxBlur.h (horizontal over the grown rectangle, then vertical)
// within a few units of the last place of a float, and the same bits for any thread count.
#pragma once

#include "picture/QvlSpan.h"

#include <cstddef>
#include <cstdint>

// The longest kernel the sweep takes on either axis: radius 3 at the program's extent 3.5.
constexpr int32_t kFxSmallBlurTaps = 23;

// What one sweep of a normalised rectangle needs besides its pixels.
struct FxSmallBlurSize {
    int32_t strips;      // bands of output rows, run side by side on the worker pool
    size_t workBytes;    // lines, rings and the rows shared at strip edges, 64-byte aligned
    int64_t keptDoubles; // the kept weights of the rectangle's columns and rows
};
FxSmallBlurSize FxSmallBlurSizeOf(const QvlWrapRect& rect, int32_t tapsX, int32_t tapsY);

// Blurs rect.pixels (colour) over the normalised rect with the given odd, centred and
// symmetric weights (at most kFxSmallBlurTaps each); work and kept hold what size, from
// FxSmallBlurSizeOf for the same rectangle and taps, asked for.
void FxSmallBlurRgba(const QvlWrapRect& rect, const double* weightsX, int32_t tapsX,
                     const double* weightsY, int32_t tapsY, const FxSmallBlurSize& size,
                     uint8_t* work, double* kept);

// The weights a clipped line of length positions keeps at position p: those of the taps
// that fall on the line, summed in tap order.
double FxKeptWeight(const double* weights, int32_t taps, int64_t length, int64_t p);
