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
    // The extended line: r values before the line and r after it.
    for (int32_t i = 0; i < r; ++i) {
        b.ext[i] = wrap ? line[length - r + i] : P::kPad;
        b.ext[r + length + i] = wrap ? line[i] : P::kPad;
    }
    std::copy(line, line + length, b.ext + r);
    for (int32_t b0 = 0; b0 < m; b0 += k) {
        const int32_t e = std::min(b0 + k, m);
        b.fromStart[b0] = b.ext[b0];
        for (int32_t i = b0 + 1; i < e; ++i) b.fromStart[i] = P::Pick(b.fromStart[i - 1], b.ext[i]);
        b.fromEnd[e - 1] = b.ext[e - 1];
        for (int32_t i = e - 2; i >= b0; --i) b.fromEnd[i] = P::Pick(b.fromEnd[i + 1], b.ext[i]);
    }
    for (int32_t i = 0; i < length; ++i) line[i] = P::Pick(b.fromEnd[i], b.fromStart[i + k - 1]);
}

// The columns c0 .. c0 + sw - 1 in place, all rows at once, so that every step runs along
// a row of the strip. fromStart and fromEnd hold (h + 2r) rows of sw values.
template <typename P>
void SlideColumns(float* px, int32_t w, int32_t h, int32_t c0, int32_t sw, int32_t n, bool wrap,
                  float* fromStart, float* fromEnd) {
    int32_t r = n;
    if (wrap && int64_t(2) * r + 1 >= h) {
        float* m = fromStart;
        std::copy(px + c0, px + c0 + sw, m);
        for (int32_t y = 1; y < h; ++y) {
            const float* row = px + int64_t(y) * w + c0;
            for (int32_t c = 0; c < sw; ++c) m[c] = P::Pick(m[c], row[c]);
        }
        for (int32_t y = 0; y < h; ++y) std::copy(m, m + sw, px + int64_t(y) * w + c0);
        return;
    }
    if (!wrap) r = std::min(r, h - 1);
    if (r <= 0) return;
    const int32_t k = 2 * r + 1, m = h + 2 * r;
    // Row i of the extended column: row i - r, across a repeating edge the other end,
    // across any other edge padding that never wins (null).
    auto source = [&](int32_t i) -> const float* {
        int32_t y = i - r;
        if (y < 0 || y >= h) {
            if (!wrap) return nullptr;
            y = y < 0 ? y + h : y - h;
        }
        return px + int64_t(y) * w + c0;
    };
    auto step = [&](float* out, const float* prev, const float* in) {
        if (!in)
            std::copy(prev, prev + sw, out);
        else
            for (int32_t c = 0; c < sw; ++c) out[c] = P::Pick(prev[c], in[c]);
    };
    auto first = [&](float* out, const float* in) {
        if (in)
            std::copy(in, in + sw, out);
        else
            std::fill(out, out + sw, P::kPad);
    };
    for (int32_t b0 = 0; b0 < m; b0 += k) {
        const int32_t e = std::min(b0 + k, m);
        first(fromStart + int64_t(b0) * sw, source(b0));
        for (int32_t i = b0 + 1; i < e; ++i)
            step(fromStart + int64_t(i) * sw, fromStart + int64_t(i - 1) * sw, source(i));
        first(fromEnd + int64_t(e - 1) * sw, source(e - 1));
        for (int32_t i = e - 2; i >= b0; --i)
            step(fromEnd + int64_t(i) * sw, fromEnd + int64_t(i + 1) * sw, source(i));
    }
    for (int32_t y = 0; y < h; ++y) {
        const float* a = fromEnd + int64_t(y) * sw;
        const float* b = fromStart + int64_t(y + k - 1) * sw;
        float* out = px + int64_t(y) * w + c0;
        for (int32_t c = 0; c < sw; ++c) out[c] = P::Pick(a[c], b[c]);
    }
}

constexpr int32_t kStrip = 64; // columns of one vertical strip

struct Job {
    float* pixels;
    int32_t w, h, n;
    bool wrapX, wrapY, minimum;
    float* buffers;     // per band
    int64_t bandFloats; // floats of one band's buffers
};

void RowBand(int64_t begin, int64_t end, int64_t band, void* context) {
    const Job& j = *static_cast<const Job*>(context);
    const int64_t line = int64_t(j.w) + 2 * int64_t(j.n);
    float* base = j.buffers + band * j.bandFloats;
    const LineBuffers b{base, base + line, base + 2 * line};
    for (int64_t y = begin; y < end; ++y) {
        float* row = j.pixels + y * j.w;
        if (j.minimum)
            SlideLine<Min>(row, j.w, j.n, j.wrapX, b);
        else
            SlideLine<Max>(row, j.w, j.n, j.wrapX, b);
    }
}

void StripBand(int64_t begin, int64_t end, int64_t band, void* context) {
    const Job& j = *static_cast<const Job*>(context);
    const int64_t half = j.bandFloats / 2;
    float* fromStart = j.buffers + band * j.bandFloats;
    float* fromEnd = fromStart + half;
    for (int64_t s = begin; s < end; ++s) {
        const int32_t c0 = int32_t(s) * kStrip, sw = std::min(kStrip, j.w - c0);
        if (j.minimum)
            SlideColumns<Min>(j.pixels, j.w, j.h, c0, sw, j.n, j.wrapY, fromStart, fromEnd);
        else
            SlideColumns<Max>(j.pixels, j.w, j.h, c0, sw, j.n, j.wrapY, fromStart, fromEnd);
    }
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

bool QvlExtreme_Square(float* pixels, int32_t w, int32_t h, bool wrapX, bool wrapY, int32_t n,
                       bool minimum) {
    if (!pixels || w <= 0 || h <= 0) return false;
    if (n <= 0) return true;
    // A radius beyond a side reaches the whole line either way.
    const int32_t r = std::min(n, std::max(w, h));
    const int64_t rowFloats = 3 * (int64_t(w) + 2 * r);
    const int64_t stripFloats = 2 * (int64_t(h) + 2 * r) * kStrip;
    const int64_t bandFloats = std::max(rowFloats, stripFloats);
    const int64_t bands = std::max(1, QvlPool_Threads());
    const uint64_t bytes = uint64_t(bands) * uint64_t(bandFloats) * sizeof(float);
    if (bytes > kKivHandleMaxSize) return false;
    KivHandle buffers = KivHandle_Alloc(uint32_t(bytes));
    if (!buffers) return false;
    Job j{pixels, w, h, r, wrapX, wrapY, minimum, KivHandle_Ptr<float>(buffers), bandFloats};
    QvlPool_ForBands(h, std::max<int64_t>(1, kQvlPoolBandPixels / w), bands, RowBand, &j);
    const int64_t strips = (w + kStrip - 1) / kStrip;
    QvlPool_ForBands(strips, std::max<int64_t>(1, kQvlPoolBandPixels / (int64_t(h) * kStrip)),
                     bands, StripBand, &j);
    KivHandle_Free(&buffers);
    return true;
}
