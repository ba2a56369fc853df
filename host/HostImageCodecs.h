// The codecs behind HostImage: one probe, decode and (where written) encode per format.
// Decoders get the whole file in memory and the size their probe returned.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

namespace kivhost {

// Output of a decoder: float RGBA rows, top to bottom.
struct FloatImage {
    int32_t width, height;
    float* rgba;
    float* Row(int32_t y) const { return rgba + size_t(y) * width * 4; }
};

// Rows of an encoder's input asked for a block of `block` rows at a time (the block holding
// the row wanted), so that the whole image never needs to be in memory.
struct ArgbRows {
    int32_t height, block;
    const uint8_t* (*rows)(int32_t y, int32_t count, void* context);
    void* context;
    size_t rowBytes;
    const uint8_t* current = nullptr;
    int32_t first = -1; // the current block's first row
    const uint8_t* Row(int32_t y) {
        const int32_t start = y / block * block;
        if (start != first) {
            current = rows(start, std::min(block, height - start), context);
            first = start;
        }
        return current + size_t(y - start) * rowBytes;
    }
};

// 8-bit input of an encoder: A, R, G, B bytes per pixel, in argb or made by rows.
struct ArgbImage {
    int32_t width, height;
    const uint8_t* argb;
    bool alpha;
    ArgbRows* rows = nullptr;
    const uint8_t* Row(int32_t y) const {
        return rows ? rows->Row(y) : argb + size_t(y) * width * 4;
    }
};

bool PngProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h);
bool PngDecode(const uint8_t* data, size_t size, const FloatImage& out);
bool PngEncode(FILE* f, const ArgbImage& in);

bool JpegProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h);
bool JpegDecode(const uint8_t* data, size_t size, const FloatImage& out);
bool JpegEncode(FILE* f, const ArgbImage& in, float quality);

bool TiffProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h);
bool TiffDecode(const uint8_t* data, size_t size, const FloatImage& out);
bool TiffEncode(std::vector<uint8_t>* file, const ArgbImage& in);

bool GifProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h);
bool GifDecode(const uint8_t* data, size_t size, const FloatImage& out);

bool BmpProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h);
bool BmpDecode(const uint8_t* data, size_t size, const FloatImage& out);
bool BmpEncode(FILE* f, const ArgbImage& in);

bool IcoProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h);
bool IcoDecode(const uint8_t* data, size_t size, const FloatImage& out);

// The probe and decode steps shared by the library-backed readers: Reader wraps the
// library's state over the bytes; ReadHeader and ReadPixels (found next to Reader) do the work.
template <typename Reader>
bool ProbeWith(const uint8_t* data, size_t size, int32_t* w, int32_t* h) {
    Reader r(data, size);
    return ReadHeader(r, w, h);
}

template <typename Reader>
bool DecodeWith(const uint8_t* data, size_t size, const FloatImage& out) {
    try {
        Reader r(data, size);
        int32_t w = 0, h = 0;
        if (!ReadHeader(r, &w, &h) || w != out.width || h != out.height) return false;
        return ReadPixels(r, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

constexpr float kByteScale = 1.0f / 255.0f;
constexpr float kWordScale = 1.0f / 65535.0f;

} // namespace kivhost
