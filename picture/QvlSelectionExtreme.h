// The exact shortcut behind Grow and Shrink Selection: n passes of the 3x3 minimum (or
// maximum) reach every pixel of the (2n + 1) x (2n + 1) square around a pixel, cut at a
// canvas edge that does not repeat and wrapped at one that does, so the result is the
// extreme over that square. It is taken as two one-dimensional sliding extremes (rows, then
// columns) at a cost that does not grow with n.
#pragma once

#include <cstdint>

// Whether the shortcut gives the passes' bits: with no NaN and no -0.0 among the values,
// values that compare equal are the same bits, so the order of comparisons cannot show.
// The passes treat a 1 x 1 canvas specially, so it never takes the shortcut.
bool QvlExtreme_CanShortcut(const float* pixels, int32_t w, int32_t h);

// The extreme over the square of radius n around every pixel, in place: rows first, then
// the columns in strips. False, with the pixels untouched, when the line buffers cannot be
// had.
bool QvlExtreme_Square(float* pixels, int32_t w, int32_t h, bool wrapX, bool wrapY, int32_t n,
                       bool minimum);
