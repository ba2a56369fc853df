// Portable Float Map: "PF", the width, the height and the scale as text, then rows of three
// floats per pixel from the bottom row up; a negative scale means little-endian floats.
// Grey maps ("Pf") are refused. Written with the scale -1.000000 (little-endian).
#pragma once

#include "foundation/KivHandle.h"
#include "picture/QvlLayer.h"
#include "picture/QvlRasterFile.h"

#include <cstddef>
#include <cstdint>

// The pixels in file order (bottom row first, so flipY is set), alpha 1.0, linear. False for
// another signature, a header of another shape, a size the budget refuses or short data.
bool QvlPfm_Read(const uint8_t* data, size_t size, QvlRasterImage* out);

// R, G and B of w x h pixels (rows top to bottom) as a float map; null when the output
// cannot be had.
KivHandle QvlPfm_Write(const QvlRgbaPixel* pixels, int32_t w, int32_t h);
