// The short-kernel colour blur in one sweep.
//
// A tap of the passes adds w x alpha to the weight sum and c x (w x alpha) to each channel, so
// both passes together are sums of premultiplied pixels: a row is premultiplied once (in
// doubles, exactly), each row tap adds w x (r a, g a, b a, a) with one multiply-add on the
// four channels at once, and the column taps do the same over the rows so blurred. The
// kept weight of a clipped row is the same for every row of a column, so it cancels from the
// colour and is applied once to the alpha when a pixel is finished.
//
// Output rows are cut into strips. A strip rewrites its rows in place: a row is read (blurred
// along itself into the strip's ring) before any row within reach of its taps is written.
// The rows within reach of a strip edge are read by the strip on the other side too, so they
// are blurred along themselves first, for every edge, before any strip writes. A blurred row
// is a function of its own pixels only, which is why the cut (and the thread count) does not
// change a bit.
#include "picture/FxBlurSmall.h"
#include "picture/QvlPool.h"
#include "picture/QvlWrap.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Every helper that takes or returns a vector (lambdas too) is always inlined into the build
// that runs it: a call between builds would pass wide vectors in two different ways.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef double D8 __attribute__((vector_size(64))); // two pixels: R, G, B, A, R, G, B, A
typedef double D4 __attribute__((vector_size(32)));
typedef int64_t L8 __attribute__((vector_size(64)));
typedef int64_t L4 __attribute__((vector_size(32)));
typedef float F8 __attribute__((vector_size(32)));

constexpr int32_t kRowBlock = 8;    // pixels a row tap step adds at once: four vectors
constexpr int32_t kFinish = 4;      // pixels a column tap step adds and finishes at once
constexpr int32_t kOutRows = 4;     // output rows a column tap step adds at once
constexpr int32_t kFetchAhead = 32; // pixels ahead of the output that are fetched for writing
constexpr size_t kAlign = 64;
constexpr int64_t kMaxStrips = 64;
// Bytes of work buffer beyond which a sweep cuts fewer strips than the pool has threads.
constexpr size_t kWorkBudget = size_t(64) << 20;

[[gnu::always_inline]] inline D8 Load(const double* p) {
    D8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void Store(double* p, D8 v) {
    std::memcpy(p, &v, sizeof v);
}

int64_t RoundUp(int64_t n, int64_t m) {
    return (n + m - 1) / m * m;
}

struct Sweep;
// The row taps over a premultiplied line, and the column taps of n (at most kOutRows) output
// rows from Y, built for one tap count each.
using LineFn = void (*)(const Sweep& s, const double* line, double* out);
using ColumnFn = void (*)(const Sweep& s, const double* const* rows, int64_t Y, int32_t n);

// The sweep of one rectangle. Rows are numbered unwrapped: u runs from y - hy to
// y + h + hy, and on a repeating axis row u is canvas row u mod ch.
struct Sweep {
    QvlRgbaPixel* pixels;
    int32_t cw, ch, x, y, w, h;
    bool wrapX, wrapY;
    const double* wx;
    int32_t nx, hx;
    const double* wy;
    int32_t ny, hy;
    int32_t np;           // w rounded up to whole row blocks
    size_t rowDoubles;    // one blurred row: np pixels of premultiplied sums
    size_t lineDoubles;   // one premultiplied line: np + 2 hx pixels
    const double* alphaX; // per column (np): 1 / its kept weight, 1 on a repeating row
    const double* alphaY; // per output row (h): the same for the column taps
    int32_t strips;
    int64_t edge[kMaxStrips + 1]; // strip boundaries, unwrapped output rows, strips + 1 of them
    double* store; // for each boundary, the 2 hy rows around it, blurred along themselves
    double* zeros; // one row of zeros, for the taps off a clipped canvas
    double* bands; // for each band: a premultiplied line, then a ring of rows
    size_t bandDoubles;
    LineFn blurLine;
    ColumnFn columnTaps;

    bool OnCanvas(int64_t u) const { return wrapY || (u >= 0 && u < ch); }
    int64_t CanvasRow(int64_t u) const { return wrapY ? QvlWrap_Mod(u, ch) : u; }
    QvlRgbaPixel* Row(int64_t u) const { return pixels + CanvasRow(u) * int64_t(cw); }
    double* StoreRow(int32_t j, int64_t u) const {
        return store + (size_t(j) * size_t(2 * hy) + size_t(u - edge[j] + hy)) * rowDoubles;
    }
    bool NearEdge(int32_t j, int64_t u) const { return u >= edge[j] - hy && u < edge[j] + hy; }
};

// Pixels [0, n) of src into the line from e, premultiplied (a float times a float is exact
// in a double); a pixel whose alpha is not above 0 adds nothing, so it becomes zeros.
[[gnu::always_inline]] inline D8 PremultiplyTwo(F8 f) {
    const D8 d = __builtin_convertvector(f, D8);
    const D8 ones = D8{} + 1.0;
    const D8 by = __builtin_shufflevector(d, ones, 3, 3, 3, 8, 7, 7, 7, 8);
    const L8 on = __builtin_shufflevector(d, d, 3, 3, 3, 3, 7, 7, 7, 7) > 0.0;
    return (D8)((L8)(d * by) & on);
}
// ahead (pixels from src, 0 for none) is where the next row's pixels lie: they are fetched
// meanwhile, so that the next row is in the cache when its turn comes.
[[gnu::always_inline]] inline void Premultiply(const QvlRgbaPixel* src, int64_t n, double* e,
                                               int64_t ahead) {
    int64_t i = 0;
    for (; i + 2 <= n; i += 2, e += 8) {
        if (ahead && i % 4 == 0) __builtin_prefetch(src + i + ahead);
        F8 f;
        std::memcpy(&f, src + i, sizeof f);
        Store(e, PremultiplyTwo(f));
    }
    if (i < n) {
        F8 f{};
        std::memcpy(&f, src + i, sizeof(QvlRgbaPixel));
        const D8 d = PremultiplyTwo(f);
        std::memcpy(e, &d, 4 * sizeof(double));
    }
}

// Line position t holds canvas column x - hx + t: from the opposite side on a repeating row,
// zeros off a clipped one, and zeros past the positions the taps of the rectangle reach.
[[gnu::always_inline]] inline void FillLine(const Sweep& s, const QvlRgbaPixel* row, double* line,
                                            int64_t ahead) {
    const int64_t need = int64_t(s.w) + 2 * s.hx;
    int64_t t = 0;
    if (s.wrapX) {
        int64_t c = QvlWrap_Mod(int64_t(s.x) - s.hx, s.cw);
        while (t < need) {
            const int64_t run = std::min<int64_t>(need - t, s.cw - c);
            Premultiply(row + c, run, line + t * 4, ahead);
            t += run;
            c = 0;
        }
    } else {
        const int64_t c0 = int64_t(s.x) - s.hx;
        const int64_t lead = std::clamp<int64_t>(-c0, 0, need);
        const int64_t end = std::clamp<int64_t>(s.cw - c0, lead, need);
        std::memset(line, 0, size_t(lead) * 4 * sizeof(double));
        Premultiply(row + c0 + lead, end - lead, line + lead * 4, ahead);
        t = end;
    }
    std::memset(line + t * 4, 0, (s.lineDoubles - size_t(t) * 4) * sizeof(double));
}

// The taps of a kernel of N weights, symmetric as a Gaussian's are: weight k serves taps k and
// N - 1 - k, so a pair of taps costs one addition and one multiply-add. V holds one or two
// pixels.
template <int N, typename V> struct Weights {
    static constexpr int kHalf = N / 2;
    V w[kHalf + 1];
    [[gnu::always_inline]] explicit Weights(const double* weights) {
        for (int k = 0; k <= kHalf; ++k) w[k] = V{} + weights[k];
    }
    // The sum over the N positions at(k), the centre first, then the pairs outside in.
    template <typename At> [[gnu::always_inline]] V Sum(At at) const {
        V sum = w[kHalf] * at(kHalf);
#pragma GCC unroll 12
        for (int k = 0; k < kHalf; ++k) sum += w[k] * (at(k) + at(N - 1 - k));
        return sum;
    }
};

// The row taps over a premultiplied line: out pixel t sums line pixels t .. t + N - 1. A
// block loads the pixels its taps reach once, a pixel a vector, aligned.
template <int N>
[[gnu::always_inline]] inline void BlurLineN(const Sweep& s, const double* line, double* out) {
    const Weights<N, D4> w(s.wx);
    constexpr int kReach = kRowBlock + N - 1;
    for (int32_t t = 0; t < s.np; t += kRowBlock) {
        D4 v[kReach];
#pragma GCC unroll 32
        for (int j = 0; j < kReach; ++j) std::memcpy(&v[j], line + size_t(t + j) * 4, sizeof(D4));
#pragma GCC unroll 8
        for (int i = 0; i < kRowBlock; ++i) {
            const D4 sum = w.Sum([&](int k) __attribute__((always_inline)) { return v[i + k]; });
            std::memcpy(out + size_t(t + i) * 4, &sum, sizeof sum);
        }
    }
}

[[gnu::always_inline]] inline void BlurRow(const Sweep& s, int64_t u, double* line, double* out) {
    const QvlRgbaPixel* row = s.Row(u);
    FillLine(s, row, line, s.OnCanvas(u + 1) ? s.Row(u + 1) - row : 0);
    s.blurLine(s, line, out);
}

// Four premultiplied sums to pixels: colour over the weight sum, alpha the weight sum times
// its kept factors; clear where the weight sum is not above 0.
struct Four {
    F8 lo, hi; // pixels 0, 1 and 2, 3
};
[[gnu::always_inline]] inline Four Finish(D8 a0, D8 a1, const double* alphaX, double alphaY) {
    const D4 sum = __builtin_shufflevector(a0, a1, 3, 7, 11, 15);
    const D4 inverse = 1.0 / sum;
    D4 alpha;
    std::memcpy(&alpha, alphaX, sizeof alpha);
    alpha *= alphaY;
    const D8 m0 = __builtin_shufflevector(inverse, alpha, 0, 0, 0, 4, 1, 1, 1, 5);
    const D8 m1 = __builtin_shufflevector(inverse, alpha, 2, 2, 2, 6, 3, 3, 3, 7);
    const L4 on = sum > 0.0;
    const L8 on0 = __builtin_shufflevector(on, on, 0, 0, 0, 0, 1, 1, 1, 1);
    const L8 on1 = __builtin_shufflevector(on, on, 2, 2, 2, 2, 3, 3, 3, 3);
    return {__builtin_convertvector((D8)((L8)(a0 * m0) & on0), F8),
            __builtin_convertvector((D8)((L8)(a1 * m1) & on1), F8)};
}

// Pixels [t, t + kFinish) of a finished row into the canvas row, those within the rectangle.
[[gnu::always_inline]] inline void Put(const Sweep& s, const Four& f, int32_t t,
                                       QvlRgbaPixel* row) {
    const int32_t n = std::min(kFinish, s.w - t);
    int64_t c = int64_t(s.x) + t;
    if (c >= s.cw) c -= s.cw;
    if (n == kFinish && c + kFinish <= s.cw) {
        std::memcpy(static_cast<void*>(row + c), &f.lo, sizeof f.lo);
        std::memcpy(static_cast<void*>(row + c + 2), &f.hi, sizeof f.hi);
        return;
    }
    alignas(32) float px[kFinish * 4];
    std::memcpy(px, &f.lo, sizeof f.lo);
    std::memcpy(px + 8, &f.hi, sizeof f.hi);
    for (int32_t i = 0; i < n; ++i, ++c) {
        if (c == s.cw) c = 0;
        std::memcpy(static_cast<void*>(row + c), px + 4 * i, sizeof(QvlRgbaPixel));
    }
}

// Output rows Y .. Y + R - 1 from the rows their column taps read (rows[k] for row
// Y - hy + k). The R outputs of a block share the rows they load, and keep R x 2 sums in
// flight.
template <int N, int R>
[[gnu::always_inline]] inline void ColumnTapsN(const Sweep& s, const double* const* rows,
                                               int64_t Y) {
    const Weights<N, D8> w(s.wy);
    QvlRgbaPixel* out[R];
    double alphaY[R];
    for (int r = 0; r < R; ++r) {
        out[r] = s.Row(Y + r);
        alphaY[r] = s.alphaY[Y + r - s.y];
    }
    // The pixels a few blocks on are fetched for writing meanwhile.
    const int64_t fetchEnd = int64_t(s.cw) - kFetchAhead;
    for (int32_t t = 0; t < s.w; t += kFinish) {
        const int64_t c = int64_t(s.x) + t;
        if (c < fetchEnd)
            for (int r = 0; r < R; ++r) __builtin_prefetch(out[r] + c + kFetchAhead, 1);
        const size_t at = size_t(t) * 4;
        D8 a[R][2];
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r) {
            a[r][0] =
                w.Sum([&](int k) __attribute__((always_inline)) { return Load(rows[r + k] + at); });
            a[r][1] = w.Sum([&](int k) __attribute__((always_inline)) {
                return Load(rows[r + k] + at + 8);
            });
        }
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r) {
            Put(s, Finish(a[r][0], a[r][1], s.alphaX + t, alphaY[r]), t, out[r]);
        }
    }
}

template <int N>
[[gnu::always_inline]] inline void ColumnRowsN(const Sweep& s, const double* const* rows, int64_t Y,
                                               int32_t n) {
    if (n == kOutRows) return ColumnTapsN<N, kOutRows>(s, rows, Y);
    for (int32_t r = 0; r < n; ++r) ColumnTapsN<N, 1>(s, rows + r, Y + r);
}

// Phase one: the rows around every strip edge, blurred along themselves into the store.
[[gnu::always_inline]] inline void EdgeRows(const Sweep& s, int64_t e0, int64_t e1, int64_t band) {
    double* line = s.bands + size_t(band) * s.bandDoubles;
    for (int64_t e = e0; e < e1; ++e) {
        const int32_t j = int32_t(e / (2 * s.hy));
        const int64_t u = s.edge[j] - s.hy + e % (2 * s.hy);
        if (s.OnCanvas(u)) BlurRow(s, u, line, s.StoreRow(j, u));
    }
}

// Phase two: strips [k0, k1), each down its rows kOutRows at a time, in the band's line and
// ring.
[[gnu::always_inline]] inline void Strips(const Sweep& s, int64_t k0, int64_t k1, int64_t band) {
    double* line = s.bands + size_t(band) * s.bandDoubles;
    double* ring = line + s.lineDoubles;
    const int32_t ringRows = s.ny + kOutRows - 1;
    const double* rows[kFxSmallBlurTaps + kOutRows - 1];
    for (int32_t k = int32_t(k0); k < int32_t(k1); ++k) {
        const int64_t b0 = s.edge[k], b1 = s.edge[k + 1], first = b0 - s.hy;
        const auto shared = [&](int64_t u) { return s.NearEdge(k, u) || s.NearEdge(k + 1, u); };
        const auto ringRow = [&](int64_t u) {
            return ring + size_t((u - first) % ringRows) * s.rowDoubles;
        };
        const auto rowOf = [&](int64_t u) -> const double* {
            if (!s.OnCanvas(u)) return s.zeros;
            if (s.NearEdge(k, u)) return s.StoreRow(k, u);
            if (s.NearEdge(k + 1, u)) return s.StoreRow(k + 1, u);
            return ringRow(u);
        };
        int64_t next = first; // the next row to read
        for (int64_t Y = b0; Y < b1; Y += kOutRows) {
            const int32_t n = int32_t(std::min<int64_t>(kOutRows, b1 - Y));
            for (; next <= Y + n - 1 + s.hy; ++next)
                if (s.OnCanvas(next) && !shared(next)) BlurRow(s, next, line, ringRow(next));
            for (int32_t t = 0; t < s.ny + n - 1; ++t) rows[t] = rowOf(Y - s.hy + t);
            s.columnTaps(s, rows, Y, n);
        }
    }
}

using PhaseFn = void (*)(const Sweep&, int64_t, int64_t, int64_t);
constexpr int kTapCounts = kFxSmallBlurTaps / 2 + 1; // 1, 3, .. kFxSmallBlurTaps
struct Kernels {
    PhaseFn edges, strips;
    LineFn lines[kTapCounts];
    ColumnFn columns[kTapCounts];
};

// One build of the kernels for each instruction set; each fuses its multiply-adds, the same
// way for every row, whichever thread runs it.
#define FX_SMALL_BLUR_BUILD(NAME, ...)                                                             \
    [[gnu::flatten, ##__VA_ARGS__]] void Edges##NAME(const Sweep& s, int64_t a, int64_t b,         \
                                                     int64_t band) {                               \
        EdgeRows(s, a, b, band);                                                                   \
    }                                                                                              \
    [[gnu::flatten, ##__VA_ARGS__]] void Strips##NAME(const Sweep& s, int64_t a, int64_t b,        \
                                                      int64_t band) {                              \
        Strips(s, a, b, band);                                                                     \
    }                                                                                              \
    template <int N>                                                                               \
    [[gnu::flatten, ##__VA_ARGS__]] void Line##NAME(const Sweep& s, const double* l, double* o) {  \
        BlurLineN<N>(s, l, o);                                                                     \
    }                                                                                              \
    template <int N>                                                                               \
    [[gnu::flatten, ##__VA_ARGS__]] void Column##NAME(const Sweep& s, const double* const* rows,   \
                                                      int64_t Y, int32_t n) {                      \
        ColumnRowsN<N>(s, rows, Y, n);                                                             \
    }                                                                                              \
    template <size_t... I> Kernels Kernels##NAME(std::index_sequence<I...>) {                      \
        return {&Edges##NAME,                                                                      \
                &Strips##NAME,                                                                     \
                {&Line##NAME<2 * I + 1>...},                                                       \
                {&Column##NAME<2 * I + 1>...}};                                                    \
    }

FX_SMALL_BLUR_BUILD(Base)
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FX_SMALL_BLUR_WIDE 1
FX_SMALL_BLUR_BUILD(256, gnu::target("avx2,fma"))
FX_SMALL_BLUR_BUILD(512, gnu::target("avx512f,avx512vl,avx2,fma"))
#endif

const Kernels& KernelsForProcessor() {
    static const Kernels k = [] {
        const auto taps = std::make_index_sequence<kTapCounts>();
#ifdef FX_SMALL_BLUR_WIDE
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"))
            return Kernels512(taps);
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
            return Kernels256(taps);
#endif
        return KernelsBase(taps);
    }();
    return k;
}

// After every strip: the rows the vertical taps read beyond the rectangle keep their
// horizontal blur, as the row pass over the grown rectangle leaves them.
void HaloRows(const Sweep& s) {
    auto inRect = [&](int64_t u) {
        const int64_t r = s.CanvasRow(u) - s.y;
        return (r >= 0 ? r : r + s.ch) < s.h;
    };
    for (int32_t j = 0; j <= s.strips; j += s.strips) {
        for (int64_t u = s.edge[j] - s.hy; u < s.edge[j] + s.hy; ++u) {
            if (!s.OnCanvas(u) || inRect(u)) continue;
            const double* row = s.StoreRow(j, u);
            QvlRgbaPixel* out = s.Row(u);
            for (int32_t t = 0; t < s.w; t += kFinish) {
                const size_t at = size_t(t) * 4;
                Put(s, Finish(Load(row + at), Load(row + at + 8), s.alphaX + t, 1.0), t, out);
            }
        }
    }
}

struct Layout {
    int32_t np;
    size_t rowDoubles, lineDoubles, bandDoubles, storeDoubles;
    size_t WorkDoubles(int32_t strips) const {
        return storeDoubles + rowDoubles + size_t(strips) * bandDoubles;
    }
};
Layout LayoutOf(const QvlWrapRect& r, int32_t tapsX, int32_t tapsY, int32_t strips) {
    Layout l;
    l.np = int32_t(RoundUp(r.width, kRowBlock));
    l.rowDoubles = size_t(l.np) * 4;
    l.lineDoubles = (size_t(l.np) + size_t(tapsX / 2) * 2) * 4;
    l.bandDoubles =
        size_t(RoundUp(int64_t(l.lineDoubles + size_t(tapsY + kOutRows - 1) * l.rowDoubles), 8));
    l.storeDoubles = size_t(strips + 1) * size_t(tapsY / 2) * 2 * l.rowDoubles;
    return l;
}

// As many strips as the pool has threads, of at least a band's pixels and four times the
// column taps' reach, and no more than the work buffer's budget holds.
int32_t StripsFor(const QvlWrapRect& r, int32_t tapsX, int32_t tapsY) {
    const int64_t half = tapsY / 2;
    const int64_t work = int64_t(r.width) * r.height;
    int64_t n =
        std::min<int64_t>(QvlPool_Threads(), work / std::max<int64_t>(1, QvlPool_BandPixels()));
    n = std::min<int64_t>(n, r.height / std::max<int64_t>(1, 4 * half));
    n = std::clamp<int64_t>(n, 1, kMaxStrips);
    while (n > 1 && LayoutOf(r, tapsX, tapsY, int32_t(n)).WorkDoubles(int32_t(n)) * 8 > kWorkBudget)
        --n;
    return int32_t(n);
}

} // namespace

double FxKeptWeight(const double* weights, int32_t taps, int64_t length, int64_t p) {
    const int64_t j = p - taps / 2;
    const int64_t k0 = std::max<int64_t>(0, -j), k1 = std::min<int64_t>(taps, length - j);
    double s = 0;
    for (int64_t k = k0; k < k1; ++k) s += weights[k];
    return s;
}

FxSmallBlurSize FxSmallBlurSizeOf(const QvlWrapRect& r, int32_t tapsX, int32_t tapsY) {
    FxSmallBlurSize z;
    z.strips = StripsFor(r, tapsX, tapsY);
    const Layout l = LayoutOf(r, tapsX, tapsY, z.strips);
    z.workBytes = l.WorkDoubles(z.strips) * sizeof(double) + kAlign;
    z.keptDoubles = int64_t(l.np) + r.height + 4;
    return z;
}

void FxSmallBlurRgba(const QvlWrapRect& r, const double* wx, int32_t nx, const double* wy,
                     int32_t ny, const FxSmallBlurSize& size, uint8_t* work, double* kept) {
    Sweep s{};
    s.pixels = static_cast<QvlRgbaPixel*>(r.pixels);
    s.cw = r.canvasWidth;
    s.ch = r.canvasHeight;
    s.x = r.x;
    s.y = r.y;
    s.w = r.width;
    s.h = r.height;
    s.wrapX = r.wrapX;
    s.wrapY = r.wrapY;
    s.wx = wx;
    s.nx = nx;
    s.hx = nx / 2;
    s.wy = wy;
    s.ny = ny;
    s.hy = ny / 2;
    s.strips = size.strips;
    const Layout l = LayoutOf(r, nx, ny, s.strips);
    s.np = l.np;
    s.rowDoubles = l.rowDoubles;
    s.lineDoubles = l.lineDoubles;
    s.bandDoubles = l.bandDoubles;

    double* alphaX = kept;
    double* alphaY = kept + l.np;
    for (int32_t t = 0; t < l.np; ++t)
        alphaX[t] = s.wrapX || t >= s.w ? 1.0 : 1.0 / FxKeptWeight(wx, nx, s.cw, int64_t(s.x) + t);
    for (int32_t i = 0; i < s.h; ++i)
        alphaY[i] = s.wrapY ? 1.0 : 1.0 / FxKeptWeight(wy, ny, s.ch, int64_t(s.y) + i);
    s.alphaX = alphaX;
    s.alphaY = alphaY;

    for (int32_t j = 0; j <= s.strips; ++j) s.edge[j] = s.y + int64_t(s.h) * j / s.strips;
    const uintptr_t a = reinterpret_cast<uintptr_t>(work);
    double* base = reinterpret_cast<double*>(work + (RoundUp(int64_t(a), kAlign) - int64_t(a)));
    s.store = base;
    s.zeros = s.store + l.storeDoubles;
    s.bands = s.zeros + l.rowDoubles;
    std::memset(s.zeros, 0, l.rowDoubles * sizeof(double));

    const Kernels& kernels = KernelsForProcessor();
    s.blurLine = kernels.lines[nx / 2];
    s.columnTaps = kernels.columns[ny / 2];
    struct Job {
        const Sweep* s;
        PhaseFn fn;
    };
    const auto run = [](int64_t b0, int64_t b1, int64_t band, void* c) {
        const Job& j = *static_cast<const Job*>(c);
        j.fn(*j.s, b0, b1, band);
    };
    const int64_t edgeRows = int64_t(s.strips + 1) * 2 * s.hy;
    if (edgeRows > 0) {
        Job job{&s, kernels.edges};
        const int64_t least =
            std::max<int64_t>(1, QvlPool_BandPixels() / std::max<int64_t>(1, int64_t(s.np) * s.nx));
        QvlPool_ForBands(edgeRows, least, s.strips, run, &job);
    }
    Job job{&s, kernels.strips};
    QvlPool_ForBands(s.strips, 1, s.strips, run, &job);
    if (s.hy > 0) HaloRows(s);
}
