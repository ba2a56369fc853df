// Separable convolution passes and the Gaussian blurs built on them.
#include "picture/FxBlur.h"
#include "picture/QvlMath.h"
#include "picture/QvlPool.h"
#include "picture/QvlWrap.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// The taps of one pass: weights[k] applies to line position p - half + k.
struct Taps {
    const double* w;
    int32_t n;
    int32_t half;
    double sum; // all weights, summed in tap order, for interior positions of a clipped line
};

// Colour: alpha-weighted sums; only taps with alpha above 0 contribute.
struct RgbaRule {
    using Pixel = QvlRgbaPixel;
    static constexpr int32_t kLanes = 4;
    // One four-lane double per pixel, (R, G, B, S): each lane is the same scalar product and
    // sum, so the bits are those of four separate sums. A tap with alpha not above 0 adds
    // +0.0 instead of being skipped, which leaves every sum as it was (a sum that starts at
    // +0.0 and only ever adds values is never -0.0), and lets several pixels run without
    // branches.
    using D4 = double __attribute__((vector_size(32)));
    using M4 = int64_t __attribute__((vector_size(32)));
    struct Sum {
        D4 rgbs = {0, 0, 0, 0};
    };
    static void AddOne(Sum& a, const Pixel& p, double w) {
        const double wa = w * double(p.a);
        const D4 t = D4{double(p.r), double(p.g), double(p.b), 1.0} * wa;
        const M4 on = p.a > 0.0f ? M4{-1, -1, -1, -1} : M4{0, 0, 0, 0};
        a.rgbs += D4((M4)t & on);
    }
    // kept: the sum of the weights that remained on a clipped line (not used on a ring).
    static Pixel Finish(const Sum& a, bool clipped, double kept) {
        const double s = a.rgbs[3];
        if (!(s > 0)) return Pixel{0, 0, 0, 0};
        return Pixel{float(a.rgbs[0] / s), float(a.rgbs[1] / s), float(a.rgbs[2] / s),
                     float(clipped ? s / kept : s)};
    }
};

// Mono: sums of the values above 0.
struct MonoRule {
    using Pixel = float;
    static constexpr int32_t kLanes = 4;
    struct Sum {
        double t = 0;
    };
    static void AddOne(Sum& a, Pixel v, double w) { a.t += v > 0.0f ? w * double(v) : 0.0; }
    static Pixel Finish(const Sum& a, bool clipped, double kept) {
        if (!clipped) return float(a.t);
        return a.t > 0 ? float(a.t / kept) : 0.0f;
    }
};

// The taps of one contiguous run, in tap order.
template <typename Rule>
inline void AddRun(typename Rule::Sum& a, const typename Rule::Pixel* p, const double* w,
                   int32_t n) {
    for (int32_t k = 0; k < n; ++k) Rule::AddOne(a, p[k], w[k]);
}

// Several neighbouring outputs at once: each keeps its own sums in tap order, and the
// independent chains hide the latency of the double additions.
template <typename Rule>
inline void ConvolveLanes(const typename Rule::Pixel* line, int32_t p, bool clipped,
                          typename Rule::Pixel* out, ptrdiff_t stride, const Taps& t) {
    constexpr int32_t kLanes = Rule::kLanes;
    typename Rule::Sum a[kLanes];
    const typename Rule::Pixel* base = line + (p - t.half);
    for (int32_t k = 0; k < t.n; ++k) {
        const double w = t.w[k];
        for (int32_t l = 0; l < kLanes; ++l) Rule::AddOne(a[l], base[k + l], w);
    }
    for (int32_t l = 0; l < kLanes; ++l) out[(p + l) * stride] = Rule::Finish(a[l], clipped, t.sum);
}

// Convolves positions [p0, p1) of a line of n pixels (held in line) into out[p * stride].
template <typename Rule>
void ConvolveRun(const typename Rule::Pixel* line, int32_t n, bool wrap, int32_t p0, int32_t p1,
                 typename Rule::Pixel* out, ptrdiff_t stride, const Taps& t) {
    // Positions whose taps all lie on the line need no edge handling.
    const int32_t in0 = std::max(p0, t.half);
    const int32_t in1 = std::max(in0, std::min(p1, n - (t.n - 1 - t.half)));
    auto edge = [&](int32_t p) {
        typename Rule::Sum a;
        const int64_t j = int64_t(p) - t.half;
        if (wrap) {
            // The taps walk the ring in contiguous segments, in tap order.
            int64_t idx = QvlWrap_Mod(j, n);
            for (int32_t k = 0; k < t.n;) {
                int32_t len = int32_t(std::min<int64_t>(t.n - k, n - idx));
                AddRun<Rule>(a, line + idx, t.w + k, len);
                k += len;
                idx = 0;
            }
            out[p * stride] = Rule::Finish(a, false, 0);
        } else {
            int32_t k0 = int32_t(std::max<int64_t>(0, -j));
            int32_t k1 = int32_t(std::min<int64_t>(t.n, n - j));
            double kept = 0;
            for (int32_t k = k0; k < k1; ++k) kept += t.w[k];
            if (k1 > k0) AddRun<Rule>(a, line + j + k0, t.w + k0, k1 - k0);
            out[p * stride] = Rule::Finish(a, true, kept);
        }
    };
    for (int32_t p = p0; p < std::min(in0, p1); ++p) edge(p);
    int32_t p = in0;
    for (; p + Rule::kLanes <= in1; p += Rule::kLanes)
        ConvolveLanes<Rule>(line, p, !wrap, out, stride, t);
    for (; p < in1; ++p) {
        typename Rule::Sum a;
        AddRun<Rule>(a, line + (p - t.half), t.w, t.n);
        out[p * stride] = Rule::Finish(a, !wrap, t.sum);
    }
    for (int32_t q = std::max(in1, p0); q < p1; ++q) edge(q);
}

// One line: positions start .. start + count - 1, continuing at 0 on a repeating line.
template <typename Rule>
void ConvolveLine(const typename Rule::Pixel* line, int32_t n, bool wrap, int32_t start,
                  int32_t count, typename Rule::Pixel* out, ptrdiff_t stride, const Taps& t) {
    const int32_t end = int32_t(std::min<int64_t>(int64_t(start) + count, n));
    ConvolveRun<Rule>(line, n, wrap, start, end, out, stride, t);
    const int32_t over = int32_t(int64_t(start) + count - n);
    if (over > 0) ConvolveRun<Rule>(line, n, wrap, 0, over, out, stride, t);
}

bool MakeTaps(int32_t taps, const double* weights, Taps& t) {
    if (taps <= 0 || !weights) return false;
    t.w = weights;
    t.n = taps;
    t.half = taps / 2;
    t.sum = 0;
    for (int32_t k = 0; k < taps; ++k) t.sum += weights[k];
    return true;
}

// f(begin, end, band) over [0, count) on the pool, each item weighing `work` pixel taps.
template <typename F> void RunBands(int64_t count, int64_t work, int64_t maxBands, F&& f) {
    const int64_t least = std::max<int64_t>(1, kQvlPoolBandPixels / std::max<int64_t>(work, 1));
    using Fn = std::remove_reference_t<F>;
    QvlPool_ForBands(
        count, least, maxBands,
        [](int64_t b, int64_t e, int64_t band, void* c) { (*static_cast<Fn*>(c))(b, e, band); },
        &f);
}

bool ScratchHolds(KivHandle scratch, int64_t bytes) {
    return scratch && scratch->data && int64_t(KivHandle_GetSize(scratch)) >= bytes;
}

// Bands of a pass that a scratch of `lines` lines allows: each band needs `perBand` of them.
int64_t BandsFor(int64_t lines, int64_t perBand) {
    return std::max<int64_t>(1, std::min<int64_t>(QvlPool_Threads(), lines / perBand));
}

// The rows (columns) [i0, i1) of a pass, one band of it, with its own scratch lines.
template <typename Rule> struct Pass {
    using Pixel = typename Rule::Pixel;
    Pixel* pixels;
    QvlWrapRect r;
    Taps t;
    Pixel* lines; // the band's own
    int32_t group;

    void Rows(int64_t i0, int64_t i1) const {
        const int32_t cw = r.canvasWidth;
        for (int64_t i = i0; i < i1; ++i) {
            int64_t row = r.y + i;
            if (row >= r.canvasHeight) row -= r.canvasHeight;
            Pixel* base = pixels + size_t(row) * size_t(cw);
            std::memcpy(lines, base, size_t(cw) * sizeof(Pixel));
            ConvolveLine<Rule>(lines, cw, r.wrapX, r.x, r.width, base, 1, t);
        }
    }

    void Columns(int64_t i0, int64_t i1) const {
        const int32_t cw = r.canvasWidth, ch = r.canvasHeight;
        for (int64_t i = i0; i < i1;) {
            int64_t col = r.x + i;
            if (col >= cw) col -= cw;
            const int32_t g = int32_t(std::min<int64_t>({group, i1 - i, cw - col}));
            const Pixel* from = pixels + col;
            for (int32_t k = 0; k < ch; ++k, from += cw)
                for (int32_t j = 0; j < g; ++j) lines[size_t(j) * size_t(ch) + size_t(k)] = from[j];
            for (int32_t j = 0; j < g; ++j)
                ConvolveLine<Rule>(lines + size_t(j) * size_t(ch), ch, r.wrapY, r.y, r.height,
                                   pixels + col + j, cw, t);
            i += g;
        }
    }
};

// On x86-64 the passes are also built for AVX2, picked when the processor has it: a colour
// pixel's four sums in one register. AVX2 without FMA: every operation rounds as in the
// baseline build, so the results stay bit for bit the same.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FX_BLUR_AVX2 1
template <typename Rule>
[[gnu::flatten, gnu::target("avx2")]] void RowsAvx2(const Pass<Rule>& p, int64_t i0, int64_t i1) {
    p.Rows(i0, i1);
}
template <typename Rule>
[[gnu::flatten, gnu::target("avx2")]] void ColumnsAvx2(const Pass<Rule>& p, int64_t i0,
                                                       int64_t i1) {
    p.Columns(i0, i1);
}
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

template <typename Rule>
bool Horizontal(typename Rule::Pixel* pixels, QvlWrapRect r, int32_t taps, const double* weights,
                KivHandle scratch) {
    using Pixel = typename Rule::Pixel;
    Taps t;
    if (!pixels || !MakeTaps(taps, weights, t)) return false;
    if (!FxNormaliseWrapRect(r)) return true;
    const int32_t cw = r.canvasWidth;
    const int64_t lineBytes = int64_t(cw) * int64_t(sizeof(Pixel));
    if (!ScratchHolds(scratch, lineBytes)) return false;
    // Rows are independent: each band copies its rows into a line of its own.
    Pixel* lines = KivHandle_Ptr<Pixel>(scratch);
    auto band = [&](int64_t i0, int64_t i1, int64_t b) {
        const Pass<Rule> p{pixels, r, t, lines + size_t(b) * size_t(cw), 1};
#ifdef FX_BLUR_AVX2
        if (HasAvx2()) return RowsAvx2<Rule>(p, i0, i1);
#endif
        p.Rows(i0, i1);
    };
    RunBands(r.height, int64_t(cw) * t.n, BandsFor(KivHandle_GetSize(scratch) / lineBytes, 1),
             band);
    return true;
}

// Columns a vertical pass gathers at once when its scratch holds them: reading a few
// neighbouring pixels per row instead of one keeps the gather from missing the cache on
// every pixel. Each column is still convolved from its own copy, so results do not change.
constexpr int32_t kColumnGroup = 16;

template <typename Rule>
bool Vertical(typename Rule::Pixel* pixels, QvlWrapRect r, int32_t taps, const double* weights,
              KivHandle scratch) {
    using Pixel = typename Rule::Pixel;
    Taps t;
    if (!pixels || !MakeTaps(taps, weights, t)) return false;
    if (!FxNormaliseWrapRect(r)) return true;
    const int32_t ch = r.canvasHeight;
    const int64_t lineBytes = int64_t(ch) * int64_t(sizeof(Pixel));
    if (!ScratchHolds(scratch, lineBytes)) return false;
    // Columns are independent: each band gathers its columns into lines of its own.
    const int64_t lineCount = KivHandle_GetSize(scratch) / lineBytes;
    const int64_t bands = BandsFor(lineCount, 1);
    const int32_t group = int32_t(std::min<int64_t>(kColumnGroup, lineCount / bands));
    Pixel* lines = KivHandle_Ptr<Pixel>(scratch);
    auto band = [&](int64_t i0, int64_t i1, int64_t b) {
        const Pass<Rule> p{pixels, r, t, lines + size_t(b) * size_t(group) * size_t(ch), group};
#ifdef FX_BLUR_AVX2
        if (HasAvx2()) return ColumnsAvx2<Rule>(p, i0, i1);
#endif
        p.Columns(i0, i1);
    };
    RunBands(r.width, int64_t(ch) * t.n, bands, band);
    return true;
}

QvlWrapRect RectOf(int32_t cw, int32_t ch, int32_t x, int32_t y, int32_t w, int32_t h,
                   uint8_t wrapX, uint8_t wrapY) {
    return QvlWrapRect{cw, ch, x, y, w, h, wrapX, wrapY, nullptr};
}

template <typename Rule> bool GaussianBlur(const QvlWrapRect& rect, float rx, float ry, float e) {
    using Pixel = typename Rule::Pixel;
    Pixel* pixels = static_cast<Pixel*>(rect.pixels);
    QvlWrapRect r = rect;
    if (!pixels) return false;
    if (!FxNormaliseWrapRect(r)) return true;

    int nx = 0, ny = 0;
    double *wx = nullptr, *wy = nullptr;
    KivHandle hx = MakeGaussianKernel(rx, e, &nx, &wx);
    KivHandle hy = nullptr;
    if (ry == rx) {
        ny = nx;
        wy = wx;
    } else {
        hy = MakeGaussianKernel(ry, e, &ny, &wy);
    }
    // One line of the longer side for each column the vertical pass gathers at once, for
    // each band the pool may run; fewer bands when that would not fit in one handle.
    const int64_t line = std::max(r.canvasWidth, r.canvasHeight);
    const int64_t perBand = line * kColumnGroup * int64_t(sizeof(Pixel));
    int64_t bands = QvlPool_Threads();
    while (bands > 1 && perBand * bands > int64_t(kKivHandleMaxSize)) --bands;
    const int64_t bytes = perBand * bands;
    KivHandle scratch = bytes <= kKivHandleMaxSize ? KivHandle_Alloc(uint32_t(bytes)) : nullptr;
    bool ok = hx && wx && nx > 0 && (ry == rx || (hy && wy && ny > 0)) && scratch;
    if (ok) {
        // The horizontal pass also covers the rows the vertical taps will read.
        const int64_t half = ny / 2;
        const int64_t top = int64_t(r.y) - half, rows = int64_t(r.height) + 2 * half;
        QvlWrapRect grown = r;
        grown.y = int32_t(std::max<int64_t>(top, INT32_MIN));
        grown.height = int32_t(std::min<int64_t>(rows, INT32_MAX));
        ok = Horizontal<Rule>(pixels, grown, nx, wx, scratch) &&
             Vertical<Rule>(pixels, r, ny, wy, scratch);
    }
    KivHandle_Free(&scratch);
    KivHandle_Free(&hy);
    KivHandle_Free(&hx);
    return ok;
}

} // namespace

bool FxConvolveRgbaHorizontal(QvlRgbaPixel* pixels, int32_t cw, int32_t ch, int32_t x, int32_t y,
                              int32_t w, int32_t h, uint8_t wrapX, uint8_t wrapY, int32_t taps,
                              const double* weights, KivHandle scratch) {
    return Horizontal<RgbaRule>(pixels, RectOf(cw, ch, x, y, w, h, wrapX, wrapY), taps, weights,
                                scratch);
}

bool FxConvolveRgbaVertical(QvlRgbaPixel* pixels, int32_t cw, int32_t ch, int32_t x, int32_t y,
                            int32_t w, int32_t h, uint8_t wrapX, uint8_t wrapY, int32_t taps,
                            const double* weights, KivHandle scratch) {
    return Vertical<RgbaRule>(pixels, RectOf(cw, ch, x, y, w, h, wrapX, wrapY), taps, weights,
                              scratch);
}

bool FxConvolveMonoHorizontal(float* pixels, int32_t cw, int32_t ch, int32_t x, int32_t y,
                              int32_t w, int32_t h, uint8_t wrapX, uint8_t wrapY, int32_t taps,
                              const double* weights, KivHandle scratch) {
    return Horizontal<MonoRule>(pixels, RectOf(cw, ch, x, y, w, h, wrapX, wrapY), taps, weights,
                                scratch);
}

bool FxConvolveMonoVertical(float* pixels, int32_t cw, int32_t ch, int32_t x, int32_t y, int32_t w,
                            int32_t h, uint8_t wrapX, uint8_t wrapY, int32_t taps,
                            const double* weights, KivHandle scratch) {
    return Vertical<MonoRule>(pixels, RectOf(cw, ch, x, y, w, h, wrapX, wrapY), taps, weights,
                              scratch);
}

bool FxGaussianBlurRgba(const QvlWrapRect& rect, float radiusX, float radiusY, float extent) {
    return GaussianBlur<RgbaRule>(rect, radiusX, radiusY, extent);
}

bool FxGaussianBlurMono(const QvlWrapRect& rect, float radiusX, float radiusY, float extent) {
    return GaussianBlur<MonoRule>(rect, radiusX, radiusY, extent);
}
