// The colour blocks a paint-carrying brush picks up from the layer and lays down again:
// the wrapped copy and the move by a fraction of a pixel.
#include "paint/QvlDab.h"
#include "picture/QvlWrap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr QvlRgbaPixel kClear = {0, 0, 0, 0};

// Where block index j of an axis reads in the image, or -1 for transparent black.
int64_t SourceIndex(int64_t start, int32_t j, int32_t size, bool wrap) {
    int64_t v = start + j;
    if (!wrap) return v >= 0 && v < size ? v : -1;
    if (v >= size) v -= size; // the part past the end comes from the start, once
    return v < size ? v : -1;
}

// p becomes the blend of itself at 1 - f and its neighbour n at f, weighted by alpha.
inline void Blend(QvlRgbaPixel& p, const QvlRgbaPixel& n, float f) {
    const float keep = 1.0f - f;
    const float a = keep * p.a + f * n.a;
    if (a > 0.0f) {
        p.r = (p.r * keep * p.a + n.r * f * n.a) / a;
        p.g = (p.g * keep * p.a + n.g * f * n.a) / a;
        p.b = (p.b * keep * p.a + n.b * f * n.a) / a;
    }
    p.a = a;
}

bool Moves(float f) {
    return std::fabs(f) >= 1.0f / 1024.0f;
}

} // namespace

void CopyPixelBlockWrapped(QvlRgbaPixel* block, int32_t w, int32_t h, const QvlRgbaPixel* image,
                           int32_t imageW, int32_t imageH, int32_t x, int32_t y, bool wrapX,
                           bool wrapY) {
    if (!block || w <= 0 || h <= 0) return;
    const bool empty = !image || imageW <= 0 || imageH <= 0;
    const int64_t sx = wrapX && !empty ? QvlWrap_Mod(x, imageW) : x;
    const int64_t sy = wrapY && !empty ? QvlWrap_Mod(y, imageH) : y;
    for (int32_t r = 0; r < h; ++r) {
        QvlRgbaPixel* out = block + int64_t(r) * w;
        const int64_t row = empty ? -1 : SourceIndex(sy, r, imageH, wrapY);
        if (row < 0) {
            for (int32_t j = 0; j < w; ++j) out[j] = kClear;
            continue;
        }
        const QvlRgbaPixel* in = image + row * imageW;
        // Runs of columns that read one contiguous stretch of the row.
        for (int32_t j = 0; j < w;) {
            const int64_t col = SourceIndex(sx, j, imageW, wrapX);
            if (col < 0) {
                out[j++] = kClear;
                continue;
            }
            int32_t run = int32_t(std::min<int64_t>(w - j, imageW - col));
            std::memcpy(out + j, in + col, size_t(run) * sizeof(QvlRgbaPixel));
            j += run;
        }
    }
}

void ShiftPixelBlock(QvlRgbaPixel* block, int32_t w, int32_t h, float dx, float dy) {
    if (!block || w <= 0 || h <= 0) return;
    if (Moves(dx)) {
        const float f = std::fabs(dx);
        for (int32_t r = 0; r < h; ++r) {
            QvlRgbaPixel* p = block + int64_t(r) * w;
            if (dx > 0) { // the content moves right: walk leftwards so every blend reads old values
                for (int32_t i = w - 1; i >= 0; --i) Blend(p[i], i > 0 ? p[i - 1] : kClear, f);
            } else {
                for (int32_t i = 0; i < w; ++i) Blend(p[i], i + 1 < w ? p[i + 1] : kClear, f);
            }
        }
    }
    if (Moves(dy)) {
        const float f = std::fabs(dy);
        if (dy > 0) {
            for (int32_t r = h - 1; r >= 0; --r) {
                QvlRgbaPixel* p = block + int64_t(r) * w;
                for (int32_t i = 0; i < w; ++i) Blend(p[i], r > 0 ? p[i - w] : kClear, f);
            }
        } else {
            for (int32_t r = 0; r < h; ++r) {
                QvlRgbaPixel* p = block + int64_t(r) * w;
                for (int32_t i = 0; i < w; ++i) Blend(p[i], r + 1 < h ? p[i + w] : kClear, f);
            }
        }
    }
}
