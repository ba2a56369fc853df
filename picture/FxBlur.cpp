// Separable convolution passes and the Gaussian blurs built on them.
//
// A pass works on a block of lines (rows or columns) at once: the lines are gathered into a
// work buffer where each one is a lane of a double vector, so that one tap step adds the tap
// of every line together, and a few neighbouring positions run side by side to keep the
// additions in flight. Each lane still sums its own taps in tap order with the operations of
// the one-pixel rule, so a result does not depend on which lines share a block, on the
// vector width picked for the processor, or on the thread that ran it.
#include "picture/FxBlur.h"
#include "picture/FxBlurSmall.h"
#include "picture/QvlMath.h"
#include "picture/QvlPool.h"
#include "picture/QvlWrap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace {

// A block sums Rule::kSide neighbouring positions side by side, so it pads each gathered
// line by one position fewer on both sides; no rule pads more than this.
constexpr int32_t kMaxPad = 7;
// The widest lane count any build uses (eight doubles, 64 bytes).
constexpr int32_t kMaxLanes = 8;
constexpr size_t kAlign = 64;

// The taps of one pass: weights[k] applies to line position p - half + k. Weights are
// finite: a tap that adds nothing adds +0.0, which leaves every sum as it was (a sum that
// starts at +0.0 is never -0.0).
struct Taps {
    const double* w;
    int32_t n;
    int32_t half;
    double sum; // all weights in tap order: what an interior position of a clipped line keeps
};

// Colour: a tap with alpha above 0 adds w x alpha to S and c x (w x alpha) to each channel.
// In the work buffer a position holds R, G, B, A for every lane, all 0 where the alpha is not
// above 0, so that such a tap adds +0.0.
struct RgbaRule {
    using Pixel = QvlRgbaPixel;
    static constexpr int32_t kChannels = 4;
    static constexpr int32_t kSide = 2; // four sums each
    template <typename D> static void Gather(D* at, int32_t lane, const Pixel& p) {
        const bool on = p.a > 0.0f;
        at[0][lane] = on ? double(p.r) : 0.0;
        at[1][lane] = on ? double(p.g) : 0.0;
        at[2][lane] = on ? double(p.b) : 0.0;
        at[3][lane] = on ? double(p.a) : 0.0;
    }
    template <typename D> static void Add(D* sum, const D* at, double w) {
        const D wa = at[3] * w;
        sum[0] += at[0] * wa;
        sum[1] += at[1] * wa;
        sum[2] += at[2] * wa;
        sum[3] += wa;
    }
    // kept: the weights that remained on a clipped line.
    template <typename D>
    static void Finish(const D* sum, bool clipped, double kept, Pixel* const* out, int32_t lanes) {
        const D s = sum[3];
        const D r = sum[0] / s, g = sum[1] / s, b = sum[2] / s, a = clipped ? s / kept : s;
        for (int32_t l = 0; l < lanes; ++l)
            *out[l] = s[l] > 0 ? Pixel{float(r[l]), float(g[l]), float(b[l]), float(a[l])}
                               : Pixel{0, 0, 0, 0};
    }
};

// Mono: the sum of w x v over the taps with v above 0.
struct MonoRule {
    using Pixel = float;
    static constexpr int32_t kChannels = 1;
    static constexpr int32_t kSide = 8;
    template <typename D> static void Gather(D* at, int32_t lane, Pixel v) {
        at[0][lane] = v > 0.0f ? double(v) : 0.0;
    }
    template <typename D> static void Add(D* sum, const D* at, double w) { sum[0] += at[0] * w; }
    template <typename D>
    static void Finish(const D* sum, bool clipped, double kept, Pixel* const* out, int32_t lanes) {
        const D t = sum[0], q = t / kept;
        for (int32_t l = 0; l < lanes; ++l)
            *out[l] = clipped ? (t[l] > 0 ? float(q[l]) : 0.0f) : float(t[l]);
    }
};

// What one pass does, shared read-only by its bands.
template <typename Rule> struct Pass {
    using Pixel = typename Rule::Pixel;
    Pixel* pixels;
    int32_t lineCount;    // lines the pass rewrites
    int32_t length;       // positions on a line
    bool wrap;            // along the line
    int64_t step;         // pixels from one position of a line to the next
    int64_t firstLine;    // the first line's index: a row (horizontal) or a column
    int64_t lines;        // rows or columns on the canvas: line indices wrap there
    int64_t lineStep;     // pixels from one line to the next
    int32_t start, count; // positions written, continuing at 0 past the end of a ring
    Taps t;
    const double* kept; // per position of a clipped line
    size_t bandDoubles; // the work buffer each band gets
    uint8_t* work;      // aligned

    Pixel* Line(int64_t i) const {
        int64_t line = firstLine + i;
        if (line >= lines) line -= lines;
        return pixels + line * lineStep;
    }
};

// N doubles in one vector (the attribute needs a size that does not depend on a template).
template <int N> struct Doubles;
template <> struct Doubles<2> { typedef double type __attribute__((vector_size(16))); };
template <> struct Doubles<4> { typedef double type __attribute__((vector_size(32))); };
template <> struct Doubles<8> { typedef double type __attribute__((vector_size(64))); };

// A vertical pass gathers lines a group of blocks at a time, so that each row it reads (and
// later writes) is at least this many bytes of neighbouring pixels: fewer would use part of
// every cache line of a column, whose rows all fall into the same few cache sets.
constexpr int32_t kGroupBytes = 128;
template <typename Rule>
constexpr int32_t
    kGroupLines = std::max<int32_t>(kMaxLanes, kGroupBytes / int32_t(sizeof(typename Rule::Pixel)));

// One block of up to N lines, the lanes of one vector: gathered, summed, written back.
template <typename Rule, int N> struct Block {
    using D = typename Doubles<N>::type;
    using Pixel = typename Rule::Pixel;
    static constexpr int32_t C = Rule::kChannels;
    static constexpr int32_t kSide = Rule::kSide;
    static constexpr int32_t kPad = kSide - 1;

    const Pass<Rule>* p;
    D* line; // position 0 of the gathered lines; kPad positions before and after
    Pixel* base[N];
    int32_t lanes;

    D* At(int64_t pos) const { return line + pos * C; }

    void Clear() const {
        std::memset(static_cast<void*>(At(-kPad)), 0, size_t(p->length + 2 * kPad) * C * sizeof(D));
    }
    void GatherAt(int32_t q) const {
        D* at = At(q);
        for (int32_t l = 0; l < lanes; ++l) Rule::Gather(at, l, base[l][q * p->step]);
    }
    // A ring continues past its end; a clipped line keeps the zeros there.
    void Pads() const {
        const int32_t n = p->length;
        if (p->wrap)
            for (int32_t q = 0; q < kPad; ++q)
                std::memcpy(static_cast<void*>(At(n + q)), At(q % n), C * sizeof(D));
    }

    // Taps [k0, k0 + len) of the kSide positions from pos: lane positions pos + j.
    [[gnu::always_inline]] static void AddRun(D (&sum)[kSide][C], const D* at, const double* w,
                                              int32_t len) {
        for (int32_t k = 0; k < len; ++k, at += C)
            for (int32_t j = 0; j < kSide; ++j) Rule::Add(sum[j], at + j * C, w[k]);
    }

    // Positions pos .. pos + kSide - 1, each lane in tap order. On a clipped line the taps
    // any of them keeps are run; a position that drops one of them reads a zero of the pad
    // there, which adds +0.0.
    void Sums(int32_t pos, D (&sum)[kSide][C]) const {
        for (auto& s : sum)
            for (D& c : s) c = D{};
        const int32_t n = p->length, T = p->t.n, half = p->t.half;
        if (p->wrap) {
            int64_t idx = QvlWrap_Mod(int64_t(pos) - half, n);
            for (int32_t k = 0; k < T;) {
                const int32_t len = int32_t(std::min<int64_t>(T - k, n - idx));
                AddRun(sum, At(idx), p->t.w + k, len);
                k += len;
                idx = 0;
            }
            return;
        }
        const int64_t k0 = std::max<int64_t>(0, int64_t(half) - pos - (kSide - 1));
        const int64_t k1 = std::min<int64_t>(T, int64_t(half) - pos + n);
        if (k1 > k0) AddRun(sum, At(pos - half + k0), p->t.w + k0, int32_t(k1 - k0));
    }

    // Positions pos .. min(pos + kSide, end) - 1 of every lane.
    void Step(int32_t pos, int32_t end) const {
        D sum[kSide][C];
        Pixel* out[N];
        Sums(pos, sum);
        for (int32_t j = 0; j < kSide && pos + j < end; ++j) {
            for (int32_t l = 0; l < lanes; ++l) out[l] = base[l] + (pos + j) * p->step;
            Rule::Finish(sum[j], !p->wrap, p->wrap ? 0.0 : p->kept[pos + j], out, lanes);
        }
    }
};

// Lines [b0, b1) of the pass, a group of blocks at a time, in the band's own work buffer.
// The blocks of a group are gathered and written position by position together.
template <typename Rule, int N>
[[gnu::always_inline]] inline void RunLines(const Pass<Rule>& p, int64_t b0, int64_t b1,
                                            int64_t band) {
    using B = Block<Rule, N>;
    constexpr int32_t kMaxBlocks = std::max(1, kGroupLines<Rule> / N);
    const int32_t blocksPerGroup = p.step == 1 ? 1 : kMaxBlocks;
    const size_t vectorsPerBlock = size_t(p.length + 2 * B::kPad) * B::C;
    typename B::D* buffer =
        reinterpret_cast<typename B::D*>(p.work + size_t(band) * p.bandDoubles * sizeof(double));
    B blocks[kMaxBlocks];
    for (int64_t i = b0; i < b1; i += int64_t(N) * blocksPerGroup) {
        int32_t m = 0;
        for (; m < blocksPerGroup && i + int64_t(m) * N < b1; ++m) {
            const int64_t first = i + int64_t(m) * N;
            B& b = blocks[m];
            b.p = &p;
            b.line = buffer + size_t(m) * vectorsPerBlock + B::kPad * B::C;
            b.lanes = int32_t(std::min<int64_t>(N, b1 - first));
            for (int32_t l = 0; l < b.lanes; ++l) b.base[l] = p.Line(first + l);
            b.Clear();
        }
        for (int32_t q = 0; q < p.length; ++q)
            for (int32_t k = 0; k < m; ++k) blocks[k].GatherAt(q);
        for (int32_t k = 0; k < m; ++k) blocks[k].Pads();
        auto run = [&](int32_t p0, int32_t p1) {
            for (int32_t pos = p0; pos < p1; pos += B::kSide)
                for (int32_t k = 0; k < m; ++k) blocks[k].Step(pos, p1);
        };
        run(p.start, int32_t(std::min<int64_t>(int64_t(p.start) + p.count, p.length)));
        const int64_t over = int64_t(p.start) + p.count - p.length;
        if (over > 0) run(0, int32_t(over));
    }
}

// The lane count and build of the pass: eight lanes with AVX-512, four with AVX2, else two.
// None of them uses FMA (the file is built with contraction off), so every operation rounds
// as in the baseline build.
template <typename Rule> using LinesFn = void (*)(const Pass<Rule>&, int64_t, int64_t, int64_t);

template <typename Rule>
[[gnu::flatten]] void Lines2(const Pass<Rule>& p, int64_t b0, int64_t b1, int64_t band) {
    RunLines<Rule, 2>(p, b0, b1, band);
}
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FX_BLUR_WIDE 1
template <typename Rule>
[[gnu::flatten, gnu::target("avx2")]] void Lines4(const Pass<Rule>& p, int64_t b0, int64_t b1,
                                                  int64_t band) {
    RunLines<Rule, 4>(p, b0, b1, band);
}
template <typename Rule>
[[gnu::flatten, gnu::target("avx512f")]] void Lines8(const Pass<Rule>& p, int64_t b0, int64_t b1,
                                                     int64_t band) {
    RunLines<Rule, 8>(p, b0, b1, band);
}
#endif

int32_t LaneCount() {
#ifdef FX_BLUR_WIDE
    static const int32_t lanes = __builtin_cpu_supports("avx512f") ? 8
                                 : __builtin_cpu_supports("avx2")  ? 4
                                                                   : 2;
    return lanes;
#else
    return 2;
#endif
}

template <typename Rule> LinesFn<Rule> LinesFor(int32_t lanes) {
#ifdef FX_BLUR_WIDE
    if (lanes == 8) return &Lines8<Rule>;
    if (lanes == 4) return &Lines4<Rule>;
#endif
    return &Lines2<Rule>;
}

// What a pass gathers into: for each band a group of lines with its pads, every part
// aligned.
size_t AlignUp(size_t n) {
    return (n + kAlign - 1) / kAlign * kAlign;
}
size_t BandDoubles(int32_t length, int32_t channels, int32_t lines) {
    return AlignUp(size_t(length + 2 * kMaxPad) * size_t(channels) * size_t(lines) * 8) / 8;
}
template <typename Rule> size_t LaneBytes(int32_t length, int64_t bands) {
    return size_t(bands) * BandDoubles(length, Rule::kChannels, kGroupLines<Rule>) * 8;
}

// The lane buffers are kept from one blur to the next: a fresh block of megabytes costs a
// page fault on every page, which can take longer than a small blur. A pass that finds the
// kept block in use on another thread gets one of its own.
struct KeptLanes {
    std::mutex lock;
    void* block = nullptr;
    size_t bytes = 0;
    bool busy = false;
};
KeptLanes& TheKeptLanes() {
    static KeptLanes kept;
    return kept;
}

class Lanes {
public:
    explicit Lanes(size_t bytes) {
        KeptLanes& k = TheKeptLanes();
        std::lock_guard<std::mutex> guard(k.lock);
        if (k.busy) {
            block_ = std::malloc(bytes + kAlign);
            return;
        }
        if (k.bytes < bytes) {
            std::free(k.block);
            k.block = std::malloc(bytes + kAlign);
            k.bytes = k.block ? bytes : 0;
        }
        block_ = k.block;
        kept_ = k.block != nullptr;
        k.busy = kept_;
    }
    ~Lanes() {
        if (!kept_) {
            std::free(block_);
            return;
        }
        KeptLanes& k = TheKeptLanes();
        std::lock_guard<std::mutex> guard(k.lock);
        k.busy = false;
    }
    Lanes(const Lanes&) = delete;
    Lanes& operator=(const Lanes&) = delete;
    uint8_t* Aligned() const {
        const uintptr_t a = reinterpret_cast<uintptr_t>(block_);
        return static_cast<uint8_t*>(block_) + (AlignUp(a) - a);
    }
    bool Ok() const { return block_ != nullptr; }

private:
    void* block_ = nullptr;
    bool kept_ = false;
};

// The work of the passes over lines of up to `length` positions: lanes for as many bands as
// the pool may run, and the kept weights of a line in the scratch.
template <typename Rule> struct Work {
    int64_t bands;
    Lanes lanes;
    double* kept;
    Work(int32_t length, KivHandle scratch)
        : bands(QvlPool_Threads()), lanes(LaneBytes<Rule>(length, bands)),
          kept(KivHandle_Ptr<double>(scratch)) {}
    bool Ok() const { return lanes.Ok() && kept; }
};

// Bytes the scratch of a blur holds: the kept weights of the longer side.
int64_t ScratchBytes(int32_t length) {
    return int64_t(length) * int64_t(sizeof(double));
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

// The weights a clipped line keeps at each position: those of the taps on the line, summed
// in tap order.
void KeptWeights(const Taps& t, int32_t n, double* kept) {
    for (int32_t p = 0; p < n; ++p) {
        const bool whole = p >= t.half && int64_t(p) - t.half + t.n <= n;
        kept[p] = whole ? t.sum : FxKeptWeight(t.w, t.n, n, p);
    }
}

// Runs the pass over its lines in bands; every line is gathered whole before it is
// rewritten, so the pass works in place.
template <typename Rule> void RunPass(Pass<Rule>& p, const Work<Rule>& work) {
    if (!p.wrap) KeptWeights(p.t, p.length, work.kept);
    p.kept = work.kept;
    p.work = work.lanes.Aligned();
    const int32_t lanes = LaneCount();
    p.bandDoubles = BandDoubles(p.length, Rule::kChannels, kGroupLines<Rule>);
    const LinesFn<Rule> fn = LinesFor<Rule>(lanes);
    // Bands of whole groups, each weighing its taps.
    const int32_t group = p.step == 1 ? lanes : std::max(lanes, kGroupLines<Rule> / lanes * lanes);
    const int64_t blocks = (int64_t(p.lineCount) + group - 1) / group;
    const int64_t work1 = int64_t(group) * p.count * p.t.n;
    const int64_t least = std::max<int64_t>(1, QvlPool_BandPixels() / std::max<int64_t>(work1, 1));
    struct Job {
        const Pass<Rule>* p;
        LinesFn<Rule> fn;
        int64_t lanes, lineCount;
    } job{&p, fn, group, p.lineCount};
    QvlPool_ForBands(
        blocks, least, work.bands,
        [](int64_t b0, int64_t b1, int64_t band, void* c) {
            const Job& j = *static_cast<const Job*>(c);
            j.fn(*j.p, b0 * j.lanes, std::min(b1 * j.lanes, j.lineCount), band);
        },
        &job);
}

bool ScratchHolds(KivHandle scratch, int64_t bytes) {
    return scratch && scratch->data && int64_t(KivHandle_GetSize(scratch)) >= bytes;
}

// The rows of r (horizontal) or its columns, each convolved along itself.
template <typename Rule>
void RunAlong(bool horizontal, typename Rule::Pixel* pixels, const QvlWrapRect& r, const Taps& t,
              const Work<Rule>& work) {
    const int32_t cw = r.canvasWidth, ch = r.canvasHeight;
    Pass<Rule> p{};
    p.pixels = pixels;
    p.lineCount = horizontal ? r.height : r.width;
    p.length = horizontal ? cw : ch;
    p.wrap = horizontal ? r.wrapX : r.wrapY;
    p.step = horizontal ? 1 : cw;
    p.firstLine = horizontal ? r.y : r.x;
    p.lines = horizontal ? ch : cw;
    p.lineStep = horizontal ? cw : 1;
    p.start = horizontal ? r.x : r.y;
    p.count = horizontal ? r.width : r.height;
    p.t = t;
    RunPass(p, work);
}

// One public pass: the caller's scratch must hold a line, as the rule asks; it takes the
// kept weights when it holds a line of doubles (else a handle of their own does), and the
// pass gathers into its lanes.
template <typename Rule, bool kHorizontal>
bool OnePass(typename Rule::Pixel* pixels, QvlWrapRect r, int32_t taps, const double* weights,
             KivHandle scratch) {
    Taps t;
    if (!pixels || !MakeTaps(taps, weights, t)) return false;
    if (!FxNormaliseWrapRect(r)) return true;
    const int32_t length = kHorizontal ? r.canvasWidth : r.canvasHeight;
    if (!ScratchHolds(scratch, int64_t(length) * int64_t(sizeof(typename Rule::Pixel))))
        return false;
    KivHandle own = ScratchHolds(scratch, ScratchBytes(length))
                        ? nullptr
                        : KivHandle_Alloc(uint32_t(ScratchBytes(length)));
    Work<Rule> work(length, own ? own : scratch);
    const bool ok = work.Ok() && ScratchHolds(own ? own : scratch, ScratchBytes(length));
    if (ok) RunAlong<Rule>(kHorizontal, pixels, r, t, work);
    KivHandle_Free(&own);
    return ok;
}

QvlWrapRect RectOf(int32_t cw, int32_t ch, int32_t x, int32_t y, int32_t w, int32_t h,
                   uint8_t wrapX, uint8_t wrapY) {
    return QvlWrapRect{cw, ch, x, y, w, h, wrapX, wrapY, nullptr};
}

// Colour kernels of a few taps each (symmetric, as Gaussians are) take the one sweep of
// FxBlurSmall.h; two kernels of a single tap leave the pixels as they are, which only the
// passes give bit for bit.
bool Symmetric(const double* w, int32_t n) {
    for (int32_t k = 0; k < n / 2; ++k)
        if (w[k] != w[n - 1 - k]) return false;
    return true;
}
bool TakesSmallSweep(const QvlWrapRect& r, const double* wx, int32_t nx, const double* wy,
                     int32_t ny) {
    return nx <= kFxSmallBlurTaps && ny <= kFxSmallBlurTaps && nx * ny > 1 && Symmetric(wx, nx) &&
           Symmetric(wy, ny) && (int64_t(r.width) + r.height) * 8 < int64_t(kKivHandleMaxSize) / 2;
}

// The sweep's kept weights go in a handle (as the passes' do), its lines in the kept lanes.
bool SmallSweep(const QvlWrapRect& r, const double* wx, int32_t nx, const double* wy, int32_t ny) {
    const FxSmallBlurSize size = FxSmallBlurSizeOf(r, nx, ny);
    KivHandle kept = KivHandle_Alloc(uint32_t(size.keptDoubles * int64_t(sizeof(double))));
    Lanes lanes(size.workBytes);
    const bool ok = kept && lanes.Ok();
    if (ok) FxSmallBlurRgba(r, wx, nx, wy, ny, size, lanes.Aligned(), KivHandle_Ptr<double>(kept));
    KivHandle_Free(&kept);
    return ok;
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
    Taps tx, ty;
    bool ok = hx && wx && (ry == rx || (hy && wy)) && MakeTaps(nx, wx, tx) && MakeTaps(ny, wy, ty);
    if (ok && std::is_same_v<Rule, RgbaRule> && TakesSmallSweep(r, wx, nx, wy, ny)) {
        ok = SmallSweep(r, wx, nx, wy, ny);
    } else if (ok) {
        // The scratch (the kept weights of a line) and the lanes serve both passes, and are
        // had before either runs.
        const int32_t length = std::max(r.canvasWidth, r.canvasHeight);
        KivHandle scratch = ScratchBytes(length) <= int64_t(kKivHandleMaxSize)
                                ? KivHandle_Alloc(uint32_t(ScratchBytes(length)))
                                : nullptr;
        Work<Rule> work(length, scratch);
        ok = work.Ok();
        if (ok) {
            // The horizontal pass also covers the rows the vertical taps will read.
            const int64_t half = ny / 2;
            const int64_t top = int64_t(r.y) - half, rows = int64_t(r.height) + 2 * half;
            QvlWrapRect grown = r;
            grown.y = int32_t(std::max<int64_t>(top, INT32_MIN));
            grown.height = int32_t(std::min<int64_t>(rows, INT32_MAX));
            if (FxNormaliseWrapRect(grown)) RunAlong<Rule>(true, pixels, grown, tx, work);
            RunAlong<Rule>(false, pixels, r, ty, work);
        }
        KivHandle_Free(&scratch);
    }
    KivHandle_Free(&hy);
    KivHandle_Free(&hx);
    return ok;
}

} // namespace

bool FxConvolveRgbaHorizontal(QvlRgbaPixel* pixels, int32_t cw, int32_t ch, int32_t x, int32_t y,
                              int32_t w, int32_t h, uint8_t wrapX, uint8_t wrapY, int32_t taps,
                              const double* weights, KivHandle scratch) {
    return OnePass<RgbaRule, true>(pixels, RectOf(cw, ch, x, y, w, h, wrapX, wrapY), taps, weights,
                                   scratch);
}

bool FxConvolveRgbaVertical(QvlRgbaPixel* pixels, int32_t cw, int32_t ch, int32_t x, int32_t y,
                            int32_t w, int32_t h, uint8_t wrapX, uint8_t wrapY, int32_t taps,
                            const double* weights, KivHandle scratch) {
    return OnePass<RgbaRule, false>(pixels, RectOf(cw, ch, x, y, w, h, wrapX, wrapY), taps, weights,
                                    scratch);
}

bool FxConvolveMonoHorizontal(float* pixels, int32_t cw, int32_t ch, int32_t x, int32_t y,
                              int32_t w, int32_t h, uint8_t wrapX, uint8_t wrapY, int32_t taps,
                              const double* weights, KivHandle scratch) {
    return OnePass<MonoRule, true>(pixels, RectOf(cw, ch, x, y, w, h, wrapX, wrapY), taps, weights,
                                   scratch);
}

bool FxConvolveMonoVertical(float* pixels, int32_t cw, int32_t ch, int32_t x, int32_t y, int32_t w,
                            int32_t h, uint8_t wrapX, uint8_t wrapY, int32_t taps,
                            const double* weights, KivHandle scratch) {
    return OnePass<MonoRule, false>(pixels, RectOf(cw, ch, x, y, w, h, wrapX, wrapY), taps, weights,
                                    scratch);
}

void FxFreeBlurLanes() {
    KeptLanes& k = TheKeptLanes();
    std::lock_guard<std::mutex> guard(k.lock);
    if (k.busy) return;
    std::free(k.block);
    k.block = nullptr;
    k.bytes = 0;
}

bool FxGaussianBlurRgba(const QvlWrapRect& rect, float radiusX, float radiusY, float extent) {
    return GaussianBlur<RgbaRule>(rect, radiusX, radiusY, extent);
}

bool FxGaussianBlurMono(const QvlWrapRect& rect, float radiusX, float radiusY, float extent) {
    return GaussianBlur<MonoRule>(rect, radiusX, radiusY, extent);
}
