// Radiance RGBE files: text header lines up to an empty line (one of them
// "FORMAT=32-bit_rle_rgbe"), the resolution line "-Y h +X w", then one scanline per row, top to
// bottom. A pixel is three mantissa bytes and a shared exponent byte.
//
// Scanlines of widths 8..32767 are written run-length (2, 2, the width, then four byte streams
// of runs and literals); other widths are written flat (four bytes per pixel), as other
// readers expect. Both kinds are read; the older run-length scheme (1, 1, 1 pixels) is refused.
#pragma once

#include "foundation/KivHandle.h"
#include "picture/QvlLayer.h"
#include "picture/QvlRasterFile.h"

#include <cstddef>
#include <cstdint>

// One pixel as R, G, B mantissas and the exponent byte, computed in double: components below
// 0 (and NaN) count as 0; a pixel too dark for the exponent is 0, 0, 0, 0, one too bright for
// it 255, 255, 255, 255.
void QvlRgbe_Encode(float r, float g, float b, uint8_t out[4]);
// m / 255 x 2^(E - 128) per component, its binary exponent kept to normal floats; a zero
// mantissa stays 0.
float QvlRgbe_Decode(uint8_t mantissa, uint8_t exponent);

// The pixels top to bottom, alpha 1.0, linear. False for another signature or format line,
// a header without its empty line, a size the budget refuses, a scanline of another width,
// a packet of count 0 or one running past its row, or data that end early.
bool QvlRadiance_Read(const uint8_t* data, size_t size, QvlRasterImage* out);

// R, G and B of w x h pixels (rows top to bottom); null when the output cannot be had.
KivHandle QvlRadiance_Write(const QvlRgbaPixel* pixels, int32_t w, int32_t h);
