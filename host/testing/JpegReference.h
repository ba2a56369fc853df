// Test helpers over libjpeg-turbo: encode fixtures with a chosen layout, and decode them
// with the library as the reference for the engine's own decoder and the host's reader.
// The library itself stays inside host/testing/JpegReference.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The colour space a fixture is stored in.
enum class JpegSpace { YCbCr, RGB };

struct JpegLayout {
    int hy = 2, vy = 2; // luma sampling factors (chroma 1 x 1)
    bool grey = false;  // one component
    bool progressive = false;
    int restartRows = 0; // restart interval in MCU rows, 0 none
    int quality = 90;
    JpegSpace space = JpegSpace::YCbCr; // as stored
    bool adobe = false;                 // an Adobe segment instead of JFIF (RGB always has one)
};

// rgb: w x h x 3 bytes (for grey, the R byte of each pixel is used).
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int w, int h,
                                const JpegLayout& l = {});
// A one-block 8 x 8 grey baseline file holding the given quantised coefficients (natural
// order) and a flat quantisation table, with Huffman tables fitted to the values.
std::vector<uint8_t> EncodeGreyBlock(const int (&coef)[64], unsigned quant);
// RGB bytes, w x h x 3.
std::vector<uint8_t> DecodeJpegReference(const std::vector<uint8_t>& file, int* w, int* h);
// The 64 values of the file's first (luma) quantisation table, natural order; empty when
// the header does not read.
std::vector<int> JpegLumaTable(const std::vector<uint8_t>& file);
