// Layered PSD files ("8BPS", version 1), RGB with 8 or 16 bits per channel, all numbers
// big-endian. Samples are the picture's linear floats scaled to the integer range, with no
// transfer curve, and are read back the same way.
//
// Written: the header, empty colour mode data and resources, the layer and mask section (8-bit
// files: the layer information, then the global layer mask length 0; 16-bit files: empty layer
// information and global mask, then an "8BIM" "Lr16" block holding the layers), then the
// composite as the raw merged image. Each layer's channels are PackBits rows, byte-wise over the
// big-endian samples, or raw where that is not larger.
//
// Read: the colour layers of the layer information or of an "Lr16" block, with names, blend
// keys and opacities; a uniform opaque bottom layer covering the canvas is the paper colour.
// A file without usable layers gives its merged image.
#pragma once

#include "foundation/KivHandle.h"
#include "picture/QvlLayer.h"
#include "picture/QvlRasterFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class c_QvlPic;

// PSD stops at this many pixels a side; the row byte counts are 16 bits.
constexpr int32_t kQvlPsdMaxSide = 30000;

// The four-character key of a blend mode ("norm" for a mode the table does not hold), and the
// mode of a key (0, Normal, for a key it does not hold).
const char* QvlPsd_BlendKey(int32_t mode);
int32_t QvlPsd_BlendMode(const uint8_t key[4]);

// One row of bytes as PackBits: a run of 2..128 equal bytes as 1 - n (signed) and the byte, a
// literal of 1..128 bytes up to the first that equals its successor as n - 1 and the bytes.
void QvlPsd_PackBitsRow(const uint8_t* row, uint64_t n, QvlByteSink& sink);

struct QvlPsdPicture {
    int32_t width = 0, height = 0;
    int32_t sourceDepth = 8; // 16 for 16-bit files
    uint8_t paperFound = 0;  // the bottom layer gave the paper colour
    bool tooLarge = false;   // refused by the side cap or the memory budget
    float paperR = 1.0f, paperG = 1.0f, paperB = 1.0f;
    // The colour layers, bottom first, each packed over the picture's size.
    std::vector<std::unique_ptr<c_QvlLayer>> layers;
    // Without usable layers: the merged image, width x height QvlRgbaPixel, owned.
    KivHandle merged = nullptr;
    QvlPsdPicture() = default;
    QvlPsdPicture(const QvlPsdPicture&) = delete;
    QvlPsdPicture& operator=(const QvlPsdPicture&) = delete;
    ~QvlPsdPicture() { KivHandle_Free(&merged); }
};

// False for another signature, version, colour mode or depth, a colour mode data block, a size
// the cap or the memory budget refuses, a merged image of another compression, or data that
// end early (inside the layer section that only falls back to the merged image).
bool QvlPsd_Read(const uint8_t* data, size_t size, QvlPsdPicture* out);

// The colour layers of pic, bottom first, visible or hidden, each packed first, and its
// composite with every layer and no paper. bits is 8 or 16. Null for a side above
// kQvlPsdMaxSide, a failed merge or when memory runs out.
KivHandle QvlPsd_Write(c_QvlPic* pic, int32_t bits);
