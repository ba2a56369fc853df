// Sliding minimum and maximum by blocks (van Herk / Gil-Werman): with windows of k values,
// a running extreme from each block's start and one from each block's end give every
// window's extreme from two lookups, whatever k is.
#include "picture/QvlSelectionExtreme.h"

#include "foundation/KivHandle.h"
#include "picture/QvlPool.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Min {
    static float Pick(float a, float b) { return b < a ? b : a; }
    static constexpr float kPad = std::numeric_limits<float>::infinity();
};
struct Max {
    static float Pick(float a, float b) { return b > a ? b : a; }
    static constexpr float kPad = -std::numeric_limits<float>::infinity();
};

// The line buffers of one band: the line extended by r on each side, and the two runs.
struct LineBuffers {
    float* ext;
    float* fromStart;
    float* fromEnd;
};

// One line of `length` values in place. Past an edge that does not repeat lies padding
// that never wins (the window always holds its own centre); past one that repeats, the
// other end of the line.
template <typename P>
void SlideLine(float* line, int32_t length, int32_t n, bool wrap, const LineBuffers& b) {
    int32_t r = n;
    if (wrap) {
        if (int64_t(2) * r + 1 >= length) {
            float m = line[0];
            for (int32_t i = 1; i < length; ++i) m = P::Pick(m, line[i]);
            std::fill(line, line + length, m);
            return;
        }
    } else {
        r = std::min(r, length - 1);
    }
    if (r <= 0) return;
    const int32_t k = 2 * r + 1, m = length + 2 * r;
    for (int32_t i = 0; i < m; ++i) {
        const int32_t s = i - r;
        if (s >= 0 && s < length)
            b.ext[i] = line[s];
        else if (wrap)
            b.ext[i] = line[s < 0 ? s + length : s - length];
        else
            b.ext[i] = P::kPad;
    }
    for (int32_t i = 0; i < m; ++i)
        b.fromStart[i] = i % k == 0 ? b.ext[i] : P::Pick(b.fromStart[i - 1], b.ext[i]);
    for (int32_t i = m - 1; i >= 0; --i)
        b.fromEnd[i] =
            (i % k == k - 1 || i == m - 1) ? b.ext[i] : P::Pick(b.fromEnd[i + 1], b.ext[i]);
    for (int32_t i = 0; i < length; ++i) line[i] = P::Pick(b.fromEnd[i], b.fromStart[i + k - 1]);
}

struct LinesJob {
    float* lines;
    int32_t length, n;
    bool wrap, minimum;
    float* buffers; // per band: three lines of length + 2n
    int64_t bufferFloats;
};

void SlideBand(int64_t begin, int64_t end, int64_t band, void* context) {
    const LinesJob& j = *static_cast<const LinesJob*>(context);
    float* base = j.buffers + band * j.bufferFloats * 3;
    const LineBuffers b{base, base + j.bufferFloats, base + 2 * j.bufferFloats};
    for (int64_t l = begin; l < end; ++l) {
        float* line = j.lines + l * j.length;
        if (j.minimum)
            SlideLine<Min>(line, j.length, j.n, j.wrap, b);
        else
            SlideLine<Max>(line, j.length, j.n, j.wrap, b);
    }
}

// The columns of a w x h block as the rows of an h-wide block, in tiles that stay in cache.
void Transpose(const float* in, float* out, int32_t w, int32_t h) {
    constexpr int32_t kTile = 32;
    QvlPool_ForEachBand((h + kTile - 1) / kTile, int64_t(w) * kTile, [&](int64_t t0, int64_t t1) {
        for (int32_t y0 = int32_t(t0) * kTile; y0 < std::min<int64_t>(h, t1 * kTile); y0 += kTile)
            for (int32_t x0 = 0; x0 < w; x0 += kTile)
                for (int32_t y = y0; y < std::min(h, y0 + kTile); ++y)
                    for (int32_t x = x0; x < std::min(w, x0 + kTile); ++x)
                        out[int64_t(x) * h + y] = in[int64_t(y) * w + x];
    });
}

} // namespace

bool QvlExtreme_CanShortcut(const float* pixels, int32_t w, int32_t h) {
    if (!pixels || w <= 0 || h <= 0 || (w == 1 && h == 1)) return false;
    const int64_t count = int64_t(w) * h;
    bool clean = true;
    for (int64_t i = 0; i < count; ++i) {
        const float v = pixels[i];
        // NaN fails v == v; -0.0 is the one value that equals 0 with its sign bit set.
        clean &= v == v && !(v == 0.0f && std::signbit(v));
    }
    return clean;
}

bool QvlExtreme_Square(float* pixels, float* scratch, int32_t w, int32_t h, bool wrapX, bool wrapY,
                       int32_t n, bool minimum) {
    if (!pixels || !scratch || w <= 0 || h <= 0) return false;
    if (n <= 0) return true;
    // A radius beyond a side reaches the whole line either way.
    const int32_t longest = std::max(w, h);
    const int32_t r = std::min(n, longest);
    const int64_t lineFloats = int64_t(longest) + 2 * int64_t(r);
    const int64_t bands = std::max(1, QvlPool_Threads());
    const uint64_t bytes = uint64_t(bands) * 3 * uint64_t(lineFloats) * sizeof(float);
    if (bytes > kKivHandleMaxSize) return false;
    KivHandle buffers = KivHandle_Alloc(uint32_t(bytes));
    if (!buffers) return false;
    LinesJob rows{pixels, w, r, wrapX, minimum, KivHandle_Ptr<float>(buffers), lineFloats};
    QvlPool_ForBands(h, std::max<int64_t>(1, kQvlPoolBandPixels / w), bands, SlideBand, &rows);
    Transpose(pixels, scratch, w, h);
    LinesJob cols{scratch, h, r, wrapY, minimum, KivHandle_Ptr<float>(buffers), lineFloats};
    QvlPool_ForBands(w, std::max<int64_t>(1, kQvlPoolBandPixels / h), bands, SlideBand, &cols);
    Transpose(scratch, pixels, h, w);
    KivHandle_Free(&buffers);
    return true;
}
