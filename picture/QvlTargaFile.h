// Targa files: 24- and 32-bit true colour, raw (type 2) or run-length (type 10), little-endian.
//
// Read: an 18-byte header, the ID field, the pixels (B, G, R[, A]) in file order; the
// descriptor's bit 4 asks for a left-right flip, a clear bit 5 for a top-bottom one (the
// importer flips); the footer's extension area may carry a gamma. Written: 32 bits, descriptor
// 40 (8 alpha bits, top to bottom), no footer; run-length packets never cross a row and a
// picture they would not make smaller is written raw.
#pragma once

#include "foundation/KivHandle.h"
#include "picture/QvlLayer.h"
#include "picture/QvlRasterFile.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t kQvlTargaHeadBytes = 18;

// False for another colour map, image type or bit count, a size the budget refuses, or data
// that end early.
bool QvlTarga_Read(const uint8_t* data, size_t size, QvlRasterImage* out);

// w x h pixels, already display-encoded, as a Targa file; run-length with rle. Null when the
// output cannot be had.
KivHandle QvlTarga_Write(const QvlRgbaPixel* pixels, int32_t w, int32_t h, bool rle);
