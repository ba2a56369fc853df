// The older native picture format ("qvl", read only): a run of chunks, each a big-endian u32
// length of the whole chunk and a u32 type. Type 0 carries the magic text, type 1 the size,
// the layer count and the paper colour, then four type-2 chunks per layer hold its planes
// (alpha, red, green, blue) of bytes, raw or in header-byte packets.
#pragma once

#include "foundation/KivHandle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct QvlOldNativePicture {
    int32_t width = 0, height = 0;
    float paperR = 1.0f, paperG = 1.0f, paperB = 1.0f;
    bool tooLarge = false;         // refused by the side cap or the memory budget
    std::vector<KivHandle> layers; // whole-picture QvlRgbaPixel buffers, bottom first, owned
    QvlOldNativePicture() = default;
    QvlOldNativePicture(const QvlOldNativePicture&) = delete;
    QvlOldNativePicture& operator=(const QvlOldNativePicture&) = delete;
    ~QvlOldNativePicture();
};

// False for another magic text or chunk order, a layer count of 0, sides or layer buffers the
// cap or the memory budget refuse (checked before any buffer is allocated), or planes that end
// early.
bool QvlOldNative_Read(const uint8_t* data, size_t size, QvlOldNativePicture* out);
