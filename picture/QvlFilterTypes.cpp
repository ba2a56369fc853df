// The formulas of the twelve filter types and the frame that applies them to a block of
// composite pixels. Per-pass quantities are worked out at the start of each ApplyRows call,
// outside the pixel loop, and kept nowhere.
//
// "k = a / q truncated toward zero, less 1 when a is negative" is followed literally (in
// floating point, so no value can overflow an integer): at an exact negative multiple it is
// one step below the floor.
#include "picture/QvlFilterTypes.h"

#include "picture/QvlBlend.h"
#include "picture/QvlHsv.h"
#include "picture/QvlLayer.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgb {
    float r, g, b;
};

// One step below the truncation for negative a: the whole part the wave and step filters use.
inline float StepIndex(float a, float q) {
    const float t = a / q;
    // Truncation without a library call; from 2^23 up every float is a whole number.
    const float k = std::fabs(t) < 8388608.0f ? float(int32_t(t)) : t;
    return a < 0.0f ? k - 1.0f : k;
}

// The same whole part through trunc, which has a vector form where a conversion to int32
// (undefined outside its range, so never speculated) keeps a loop scalar. Adding +0.0 turns
// the -0.0 trunc gives for (-1, 0) into the +0.0 of the conversion.
inline float StepIndexVector(float a, float q) {
    const float t = a / q;
    const float k = std::trunc(t) + 0.0f;
    return a < 0.0f ? k - 1.0f : k;
}

constexpr int32_t kChunk = 64;

// A formula too large for one vectorised loop body gives the colours of a whole run at once,
// in passes of its own over plain arrays (as the HSL blend rows do): the same operations on
// each pixel in the same order, so the results are those of the per-pixel form.
template <class Formula>
constexpr bool kBlockFormula = requires(const Formula& f, const QvlRgbaPixel* p, Rgb* out) {
    f.Block(p, int32_t(0), out);
};

// One colour conversion pass of a block formula.
struct HsvPlanes {
    float h[kChunk], s[kChunk], v[kChunk], offset[kChunk];
    void From(const QvlRgbaPixel* p, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            RgbToHsv(p[i].r, p[i].g, p[i].b, h[i], s[i], v[i], offset[i]);
    }
    void To(int32_t n, Rgb* out) const {
        for (int32_t i = 0; i < n; ++i)
            HsvToRgb(h[i], s[i], v[i], offset[i], out[i].r, out[i].g, out[i].b);
    }
};

// One run of up to kChunk pixels of a row, in three loops the compiler can vectorise: the
// filtered colours, the blend kernel's row form over them, the mix. A pixel the frame skips
// is still computed but written back unchanged.
template <bool kEveryPixel, bool kCoverage, class Formula>
void RunChunk(QvlRgbaPixel* p, const float* coverage, int32_t n, float opacity, float blockWeight,
              QvlBlendRowKernel kernel, const Formula& formula) {
    QvlRgbaPixel F[kChunk];
    // Parameters from a file may still give NaN or inf: such a pixel keeps its colour.
    auto keepFinite = [](const Rgb& c, const QvlRgbaPixel& q) {
        const bool finite = std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b);
        return QvlRgbaPixel{finite ? c.r : q.r, finite ? c.g : q.g, finite ? c.b : q.b, 0.0f};
    };
    if constexpr (kBlockFormula<Formula>) {
        Rgb C[kChunk];
        formula.Block(p, n, C);
        for (int32_t i = 0; i < n; ++i) F[i] = keepFinite(C[i], p[i]);
    } else {
        for (int32_t i = 0; i < n; ++i) F[i] = keepFinite(formula(p[i]), p[i]);
    }
    if (kernel) kernel(&p[0].r, &F[0].r, n);
    for (int32_t i = 0; i < n; ++i) {
        const float w = kCoverage ? (1.0f - coverage[i]) * opacity : blockWeight;
        const bool skip = kCoverage && ((!kEveryPixel && !(w > 0.0f)) || !std::isfinite(w));
        const float r = (1.0f - w) * p[i].r + w * F[i].r;
        const float g = (1.0f - w) * p[i].g + w * F[i].g;
        const float b = (1.0f - w) * p[i].b + w * F[i].b;
        p[i].r = skip ? p[i].r : r;
        p[i].g = skip ? p[i].g : g;
        p[i].b = skip ? p[i].b : b;
    }
}

// The frame every type shares: weight, formula, blend mode, mix; alpha is never changed.
// With a coverage map, pixels whose weight is not above 0 are left alone unless
// kEveryPixel. A NaN or inf weight (a damaged coverage or background) leaves the pixel.
template <bool kEveryPixel, class Formula>
void RunFrame(const cQvl_LayAux_Filter& f, QvlRgbaPixel* pixels, int32_t pixelGap,
              const float* coverage, int32_t coverageGap, int32_t width, int32_t rows,
              float opacity, const Formula& formula) {
    if (!pixels || width <= 0 || rows <= 0) return;
    const int32_t mode = f.owner ? f.owner->blendMode : 0;
    const QvlBlendRowKernel kernel = mode ? GetBlendRowKernel(mode) : nullptr;
    if (mode && !kernel) return; // a mode number without a kernel changes no pixel
    const float blockWeight = (1.0f - (f.owner ? f.owner->background : 0.0f)) * opacity;
    if (!coverage && !std::isfinite(blockWeight)) return;
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < width; x += kChunk) {
            const int32_t n = std::min(kChunk, width - x);
            if (coverage)
                RunChunk<kEveryPixel, true>(pixels + x, coverage + x, n, opacity, blockWeight,
                                            kernel, formula);
            else
                RunChunk<kEveryPixel, false>(pixels + x, nullptr, n, opacity, blockWeight, kernel,
                                             formula);
        }
        pixels += int64_t(width) + pixelGap;
        if (coverage) coverage += int64_t(width) + coverageGap;
    }
}

// ---- Posterize ----------------------------------------------------------------------------

struct Steps {
    float q, qqp; // step, and the phase in units of step x step
    bool smooth;
};

// A step of 0 keeps the channel: the limit of ever finer steps is the value itself.
// Written with selects so that the pixel loop vectorises; a value not picked may be NaN.
inline float Posterize(float x, const Steps& s) {
    const float q = s.q == 0.0f ? 1.0f : s.q;
    const float a = x + s.qqp;
    const float base = StepIndex(a, q) * q;
    const float d = (x - base) / q;
    const float F = s.smooth ? base + d * d * q : base;
    return s.q == 0.0f ? x : F;
}

// ---- RGB Level Bounce -----------------------------------------------------------------------

struct Wave {
    float period, shift, rise, hold, fall, high, low, climb;
    bool keep; // the wave has no length: the channel stays as it is
};

Wave MakeWave(const float* v, int c) {
    Wave w;
    w.period = v[c];
    w.shift = v[c] * v[3 + c];
    const float R = v[6 + c], H = v[9 + c], D = v[12 + c], T = v[15 + c];
    const float W = R + H + D + T;
    // A period of 0 or weights summing to 0 leave no wave to run through; nor do lengths that
    // are not numbers, which the wave's comparisons would silently send to the rest level.
    const bool empty = w.period == 0.0f || W == 0.0f;
    w.rise = empty ? 0.0f : R * w.period / W;
    w.hold = empty ? 0.0f : H * w.period / W;
    w.fall = empty ? 0.0f : D * w.period / W;
    w.keep = empty || !std::isfinite(w.period) || !std::isfinite(w.shift) ||
             !std::isfinite(w.rise) || !std::isfinite(w.hold) || !std::isfinite(w.fall);
    w.high = v[18 + c];
    w.low = v[21 + c];
    w.climb = v[24 + c];
    return w;
}

// Selects in place of the chain of tests, as in Posterize.
inline float Bounce(float x, const Wave& w) {
    const float period = w.keep ? 1.0f : w.period;
    const float a = x + w.shift;
    const float u = x - StepIndex(a, period) * period;
    const float u1 = u - w.rise, u2 = u1 - w.hold;
    const float range = w.high - w.low;
    const float onRise = w.low + (u / (w.rise == 0.0f ? 1.0f : w.rise)) * range;
    const float onFall = w.high - (u2 / (w.fall == 0.0f ? 1.0f : w.fall)) * range;
    float e = u2 < w.fall ? onFall : w.low;
    e = u1 < w.hold ? w.high : e;
    e = u < w.rise ? onRise : e;
    // Below a rise of no length (only a phase puts u there) the line is vertical: keep.
    const bool keep = w.keep || (u < w.rise && w.rise == 0.0f);
    return keep ? x : e + x * w.climb;
}

// ---- Closed linear contrast ---------------------------------------------------------------

struct Knees {
    float pivot, k;
    float lowerIn, upperIn, lowerOut, upperOut;
    float lowerSlope, upperSlope;
    bool lowerKeeps, upperKeeps; // that outer segment has no extent: keep the channel
};

// The outer slope of one side, (span - knee out) / (span - knee in). When low or high sits
// on the pivot (span 0) it is the value the slope tends to as the span shrinks, which does
// not depend on the span; when the knee lands on the end itself there is no segment.
float OuterSlope(float span, float kneeIn, float kneeOut, float k, float n, bool* keeps) {
    *keeps = false;
    const float d = span - kneeIn;
    if (d != 0.0f) return (span - kneeOut) / d;
    const float limitDivisor = k >= 1.0f ? k - 1.0f + n : n;
    if (span == 0.0f && limitDivisor != 0.0f)
        return k >= 1.0f ? n * k / limitDivisor : (1.0f - k * (1.0f - n)) / limitDivisor;
    *keeps = true;
    return 0.0f;
}

Knees MakeKnees(int32_t percent, int32_t kneePercent, float low, float pivot, float high) {
    Knees q;
    q.pivot = pivot;
    q.k = float(percent) / 100.0f;
    const float n = float(kneePercent) / 100.0f;
    const float below = low - pivot, above = high - pivot;
    const float m = below * (1.0f - n), o = above * (1.0f - n);
    if (q.k >= 1.0f) {
        q.lowerIn = m / q.k, q.upperIn = o / q.k;
        q.lowerOut = m, q.upperOut = o;
    } else {
        q.lowerIn = m, q.upperIn = o;
        q.lowerOut = q.k * m, q.upperOut = q.k * o;
    }
    q.lowerSlope = OuterSlope(below, q.lowerIn, q.lowerOut, q.k, n, &q.lowerKeeps);
    q.upperSlope = OuterSlope(above, q.upperIn, q.upperOut, q.k, n, &q.upperKeeps);
    return q;
}

inline float ClosedContrast(float x, const Knees& q) {
    const float t = x - q.pivot;
    const float inner = q.pivot + q.k * t;
    const float lower = q.pivot + q.lowerOut + (t - q.lowerIn) * q.lowerSlope;
    const float upper = q.pivot + q.upperOut + (t - q.upperIn) * q.upperSlope;
    const bool lowSide = t < 0.0f;
    const bool inside = lowSide ? t >= q.lowerIn : t < q.upperIn;
    const float outer = lowSide ? (q.lowerKeeps ? x : lower) : (q.upperKeeps ? x : upper);
    return inside ? inner : outer;
}

inline float OpenContrast(float x, float k, float pivot) {
    return (x - pivot) * k + pivot;
}

} // namespace

// ---- The twelve types -----------------------------------------------------------------------

void cQvl_LayAux_Filter_JustBlend::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                             const float* coverage, int32_t coverageGap,
                                             int32_t width, int32_t rows, float opacity) {
    // Without a blend mode F is the pixel itself: nothing changes, and the rounding of the
    // mix (1 - w) x + w x must not make it change either.
    if (!owner || owner->blendMode == 0) return;
    RunFrame<true>(*this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
                   [](const QvlRgbaPixel& p) {
                       return Rgb{p.r, p.g, p.b};
                   });
}

void cQvl_LayAux_Filter_Invert::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                          const float* coverage, int32_t coverageGap, int32_t width,
                                          int32_t rows, float opacity) {
    RunFrame<true>(*this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
                   [](const QvlRgbaPixel& p) {
                       return Rgb{1.0f - p.r, 1.0f - p.g, 1.0f - p.b};
                   });
}

void cQvl_LayAux_Filter_ChannelMix::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                              const float* coverage, int32_t coverageGap,
                                              int32_t width, int32_t rows, float opacity) {
    const float* m = values; // rows of red, green, blue from r, g, b, a; the rest unused
    RunFrame<false>(*this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
                    [m](const QvlRgbaPixel& p) {
                        return Rgb{m[0] * p.r + m[1] * p.g + m[2] * p.b + m[3] * p.a,
                                   m[4] * p.r + m[5] * p.g + m[6] * p.b + m[7] * p.a,
                                   m[8] * p.r + m[9] * p.g + m[10] * p.b + m[11] * p.a};
                    });
}

namespace {

struct HsvShift {
    float shift, satFactor, valueFactor;
    void Block(const QvlRgbaPixel* p, int32_t n, Rgb* out) const {
        HsvPlanes c;
        c.From(p, n);
        for (int32_t i = 0; i < n; ++i) {
            c.h[i] += shift;
            c.s[i] *= satFactor;
            c.v[i] *= valueFactor;
        }
        c.To(n, out);
    }
};

struct HsvMix {
    const float* c; // c[1] .. c[16]
    float hueOffset, satOffset, valueOffset;
    void Block(const QvlRgbaPixel* p, int32_t n, Rgb* out) const {
        HsvPlanes q;
        q.From(p, n);
        for (int32_t i = 0; i < n; ++i) {
            const float h = q.h[i], s = q.s[i], v = q.v[i], A = p[i].a;
            float H = c[1] * p[i].r + c[2] * p[i].g + c[3] * p[i].b + c[4] * A + c[5] * h +
                      c[6] * s + hueOffset;
            H -= StepIndexVector(H, 1.0f);
            float d = std::fabs(2.0f * (h - kQvlMixHsvReferenceHue));
            d = d > 1.0f ? 2.0f - d : d;
            const float S = std::fabs(c[7] * A + c[8] * d + c[9] * s + satOffset);
            const float V = c[10] * A + c[11] * d + c[12] * s + c[13] * A * v + c[14] * d * v +
                            c[15] * s * v + c[16] * v + valueOffset;
            const bool below = V < 0.0f;
            q.offset[i] = below ? q.offset[i] + V : q.offset[i];
            q.h[i] = H;
            q.s[i] = S;
            q.v[i] = below ? 0.0f : V;
        }
        q.To(n, out);
    }
};

// The two HSV filters are also built for AVX2 and picked when the processor has it; AVX2
// without FMA rounds every operation as the baseline build does.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QVL_FILTER_AVX2 1
template <class Formula>
[[gnu::flatten, gnu::target("avx2")]] void
RunFrameAvx2(const cQvl_LayAux_Filter& f, QvlRgbaPixel* pixels, int32_t pixelGap,
             const float* coverage, int32_t coverageGap, int32_t width, int32_t rows, float opacity,
             const Formula& formula) {
    RunFrame<false>(f, pixels, pixelGap, coverage, coverageGap, width, rows, opacity, formula);
}
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

template <class Formula>
void RunHsvFrame(const cQvl_LayAux_Filter& f, QvlRgbaPixel* pixels, int32_t pixelGap,
                 const float* coverage, int32_t coverageGap, int32_t width, int32_t rows,
                 float opacity, const Formula& formula) {
#ifdef QVL_FILTER_AVX2
    if (HasAvx2()) {
        RunFrameAvx2(f, pixels, pixelGap, coverage, coverageGap, width, rows, opacity, formula);
        return;
    }
#endif
    RunFrame<false>(f, pixels, pixelGap, coverage, coverageGap, width, rows, opacity, formula);
}

} // namespace

void cQvl_LayAux_Filter_HSV::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                       const float* coverage, int32_t coverageGap, int32_t width,
                                       int32_t rows, float opacity) {
    // The conversion back wraps the hue only once, so a shift outside (-1, 1] is first
    // wrapped into 0..1 here.
    float shift = values[0];
    if (!(shift > -1.0f && shift <= 1.0f)) shift -= std::floor(shift);
    RunHsvFrame(*this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
                HsvShift{shift, values[1], values[2]});
}

void cQvl_LayAux_Filter_MixHSV::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                          const float* coverage, int32_t coverageGap, int32_t width,
                                          int32_t rows, float opacity) {
    float c[17]; // c[1] .. c[16] in stored order
    for (int i = 0; i < 16; ++i) c[i + 1] = values[i];
    float hueOffset = values[16], satOffset = values[17];
    const float valueOffset = values[18];
    if (flag) { // centre the inputs on 0.5
        hueOffset -= 0.5f * (c[1] + c[2] + c[3] + c[4] + c[5] + c[6]);
        satOffset -= 0.5f * (c[7] + c[8] + c[9]);
        c[16] -= 0.5f * (c[13] + c[14] + c[15]);
    }
    RunHsvFrame(*this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
                HsvMix{c, hueOffset, satOffset, valueOffset});
}

void cQvl_LayAux_Filter_ColorBalance::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                                const float* coverage, int32_t coverageGap,
                                                int32_t width, int32_t rows, float opacity) {
    const float* shadows = values;
    const float* midtones = values + 3;
    const float* highlights = values + 6;
    const float lo = 3.0f * values[9], hi = 3.0f * values[10];
    const float mid = lo + (hi - lo) * values[11];
    // Limits that are not numbers would pick a triple through NaN comparisons: keep the colours.
    if (!(std::isfinite(lo) && std::isfinite(hi) && std::isfinite(mid))) return;
    const bool keepBrightness = flag != 0;
    RunFrame<false>(*this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
                    [=](const QvlRgbaPixel& p) {
                        const float S = p.r + p.g + p.b;
                        const float* outer = S < mid ? shadows : highlights;
                        float t; // weight of the outer triple against the midtones
                        if (S < mid)
                            t = S < lo ? 1.0f : (mid - S) / (mid - lo); // S >= lo here, so mid > lo
                        else if (S > hi)
                            t = 1.0f;
                        else // mid <= S <= hi; limits that meet put S on the midpoint: midtones
                            t = hi == mid ? 0.0f : (S - mid) / (hi - mid);
                        Rgb F;
                        if (t == 1.0f)
                            F = {p.r + outer[0], p.g + outer[1], p.b + outer[2]};
                        else
                            F = {p.r + (1.0f - t) * midtones[0] + t * outer[0],
                                 p.g + (1.0f - t) * midtones[1] + t * outer[1],
                                 p.b + (1.0f - t) * midtones[2] + t * outer[2]};
                        if (keepBrightness) {
                            const float e = (S - (F.r + F.g + F.b)) / 3.0f;
                            F.r += e, F.g += e, F.b += e;
                        }
                        return F;
                    });
}

void cQvl_LayAux_Filter_Posterize::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                             const float* coverage, int32_t coverageGap,
                                             int32_t width, int32_t rows, float opacity) {
    // The fourth step and phase are stored but not used.
    Steps s[3];
    for (int c = 0; c < 3; ++c)
        s[c] = {values[c], values[c] * values[c] * values[4 + c], flag != 0};
    RunFrame<false>(
        *this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
        [&](const QvlRgbaPixel& p) {
            return Rgb{Posterize(p.r, s[0]), Posterize(p.g, s[1]), Posterize(p.b, s[2])};
        });
}

void cQvl_LayAux_Filter_LevelBounce::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                               const float* coverage, int32_t coverageGap,
                                               int32_t width, int32_t rows, float opacity) {
    const Wave w[3] = {MakeWave(values, 0), MakeWave(values, 1), MakeWave(values, 2)};
    RunFrame<false>(*this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
                    [&](const QvlRgbaPixel& p) {
                        return Rgb{Bounce(p.r, w[0]), Bounce(p.g, w[1]), Bounce(p.b, w[2])};
                    });
}

void cQvl_LayAux_Filter_Contrast_OpenLinear::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                                       const float* coverage, int32_t coverageGap,
                                                       int32_t width, int32_t rows, float opacity) {
    const float k = float(whole[0]) / 100.0f, pivot = values[0];
    RunFrame<false>(*this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
                    [=](const QvlRgbaPixel& p) {
                        return Rgb{OpenContrast(p.r, k, pivot), OpenContrast(p.g, k, pivot),
                                   OpenContrast(p.b, k, pivot)};
                    });
}

void cQvl_LayAux_Filter_Contrast_OpenLinearRGB::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                                          const float* coverage,
                                                          int32_t coverageGap, int32_t width,
                                                          int32_t rows, float opacity) {
    float k[3];
    for (int c = 0; c < 3; ++c) k[c] = float(whole[c]) / 100.0f;
    const float* pivot = values;
    RunFrame<false>(*this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
                    [&](const QvlRgbaPixel& p) {
                        return Rgb{OpenContrast(p.r, k[0], pivot[0]),
                                   OpenContrast(p.g, k[1], pivot[1]),
                                   OpenContrast(p.b, k[2], pivot[2])};
                    });
}

void cQvl_LayAux_Filter_Contrast_ClosedLinear::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                                         const float* coverage, int32_t coverageGap,
                                                         int32_t width, int32_t rows,
                                                         float opacity) {
    const Knees q = MakeKnees(whole[0], whole[1], values[0], values[1], values[2]);
    RunFrame<false>(
        *this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
        [&](const QvlRgbaPixel& p) {
            return Rgb{ClosedContrast(p.r, q), ClosedContrast(p.g, q), ClosedContrast(p.b, q)};
        });
}

void cQvl_LayAux_Filter_Contrast_ClosedLinearRGB::ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap,
                                                            const float* coverage,
                                                            int32_t coverageGap, int32_t width,
                                                            int32_t rows, float opacity) {
    Knees q[3];
    for (int c = 0; c < 3; ++c)
        q[c] = MakeKnees(whole[2 * c], whole[2 * c + 1], values[3 * c], values[3 * c + 1],
                         values[3 * c + 2]);
    RunFrame<false>(*this, pixels, pixelGap, coverage, coverageGap, width, rows, opacity,
                    [&](const QvlRgbaPixel& p) {
                        return Rgb{ClosedContrast(p.r, q[0]), ClosedContrast(p.g, q[1]),
                                   ClosedContrast(p.b, q[2])};
                    });
}
