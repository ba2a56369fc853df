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

// A pixel as one 4-lane vector (R, G, B, A); g++ and clang lower it to plain SSE.
using V4 = float __attribute__((vector_size(16)));
using M4 = int32_t __attribute__((vector_size(16)));

inline V4 Load(const QvlRgbaPixel& p) {
    V4 v;
    std::memcpy(&v, &p, sizeof v);
    return v;
}

// p becomes the blend of itself at 1 - f and its neighbour n at f, weighted by alpha: the
// colour (C_p (1 - f) A_p + C_n f A_n) / alpha where alpha is above 0, else as it was. Lane
// by lane this is the scalar arithmetic; the select keeps it free of branches, which the
// soft edges of carried paint would mispredict.
inline void Blend(QvlRgbaPixel& p, const QvlRgbaPixel& n, float keep, float f) {
    const V4 vp = Load(p), vn = Load(n);
    const float a = keep * p.a + f * n.a;
    const V4 mixed = (vp * keep * p.a + vn * f * n.a) / a;
    const V4 av = {a, a, a, a};
    const M4 on = av > V4{};
    V4 out = V4(((M4)mixed & on) | ((M4)vp & ~on));
    out[3] = a;
    std::memcpy(&p, &out, sizeof out);
}

bool Moves(float f) {
    return std::fabs(f) >= 1.0f / 1024.0f;
}

// One row moved by dx: towards the right the walk goes leftwards, so that every blend reads
// the old value of its neighbour.
void ShiftRow(QvlRgbaPixel* p, int32_t w, float dx) {
    const float f = std::fabs(dx), keep = 1.0f - f;
    if (dx > 0) {
        for (int32_t i = w - 1; i > 0; --i) Blend(p[i], p[i - 1], keep, f);
        Blend(p[0], kClear, keep, f);
    } else {
        for (int32_t i = 0; i + 1 < w; ++i) Blend(p[i], p[i + 1], keep, f);
        Blend(p[w - 1], kClear, keep, f);
    }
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
    const bool alongRows = Moves(dx);
    if (!Moves(dy)) {
        if (alongRows)
            for (int32_t r = 0; r < h; ++r) ShiftRow(block + int64_t(r) * w, w, dx);
        return;
    }
    // One sweep: each row is moved along x just before the row after it in the walk blends
    // with it, so every column blend still reads two rows moved along x and not yet along y.
    const float f = std::fabs(dy), keep = 1.0f - f;
    const int32_t step = dy > 0 ? -1 : 1; // the content moves down: walk upwards
    int32_t r = dy > 0 ? h - 1 : 0;
    if (alongRows) ShiftRow(block + int64_t(r) * w, w, dx);
    for (int32_t k = 0; k < h; ++k, r += step) {
        QvlRgbaPixel* p = block + int64_t(r) * w;
        const int32_t from = r + step;
        if (from < 0 || from >= h) {
            for (int32_t i = 0; i < w; ++i) Blend(p[i], kClear, keep, f);
            continue;
        }
        QvlRgbaPixel* n = block + int64_t(from) * w;
        if (alongRows) ShiftRow(n, w, dx);
        for (int32_t i = 0; i < w; ++i) Blend(p[i], n[i], keep, f);
    }
}
