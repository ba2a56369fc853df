// The blend kernels, their selectors and the blend menu's names.
//
// Each mode is written once, as an inline operation; the per-pixel kernel and the row
// kernel are both made from it, so the two forms cannot drift apart. Where a formula has two
// cases both sides are computed and one is selected, so the row loops have no branch and
// vectorise; a side not picked may divide by a small number or give inf, harmlessly.
#include "picture/QvlBlend.h"

#include "picture/QvlHsv.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Every divisor of the kernel formulas goes through this floor. A NaN gives 0.0625.
inline float Fl(float x) {
    return std::max(0.0625f, x);
}

// ---- modes that treat each channel on its own: C(B, L) -> result ----

struct Add {
    static float C(float B, float L) { return B + L; }
};
struct Subtract {
    static float C(float B, float L) { return B - L; }
};
struct Multiply {
    static float C(float B, float L) { return B * L; }
};
struct Divide {
    static float C(float B, float L) { return B / Fl(L); }
};
struct Difference {
    static float C(float B, float L) { return std::fabs(L - B); }
};
struct Negation {
    static float C(float B, float L) { return 1.0f - std::fabs(1.0f - B - L); }
};
struct Exclusion {
    static float C(float B, float L) { return B + L - 2.0f * B * L; }
};
struct PickLight { // a tie keeps L
    static float C(float B, float L) { return B > L ? B : L; }
};
struct PickDark {
    static float C(float B, float L) { return B < L ? B : L; }
};
struct Screen {
    static float C(float B, float L) { return 1.0f - (1.0f - B) * (1.0f - L); }
};
struct Overlay { // weighted by the background
    static float C(float B, float L) { return B * Screen::C(B, L) + (1.0f - B) * (B * L); }
};
struct Dodge {
    static float C(float B, float L) { return B / Fl(1.0f - L); }
};
struct InverseDodge {
    static float C(float B, float L) { return L / Fl(1.0f - B); }
};
struct SoftDodge { // B + L == 1 takes the second case
    static float C(float B, float L) {
        float low = 0.5f * B / Fl(1.0f - L);
        float high = 1.0f - 0.5f * (1.0f - L) / Fl(B);
        return B + L < 1.0f ? low : high;
    }
};
struct Burn {
    static float C(float B, float L) { return 1.0f - (1.0f - B) / Fl(L); }
};
struct InverseBurn {
    static float C(float B, float L) { return 1.0f - (1.0f - L) / Fl(B); }
};
struct SoftBurn {
    static float C(float B, float L) {
        float low = 0.5f * L / Fl(1.0f - B);
        float high = 1.0f - 0.5f * (1.0f - B) / Fl(L);
        return B + L < 1.0f ? low : high;
    }
};
struct LinearBurn {
    static float C(float B, float L) { return B + L - 1.0f; }
};
struct HardLight { // weighted by the blend
    static float C(float B, float L) { return L * Screen::C(B, L) + (1.0f - L) * (B * L); }
};
struct SoftLight {
    static float C(float B, float L) {
        return (1.0f - L) * B * L + L * ((1.0f - B) * B * B * L + B);
    }
};
struct VividLight {
    static float C(float B, float L) {
        float k = Fl(2.0f * (1.25f - L));
        return L * (B / k) + (1.0f - (1.0f - B) * k) * (1.0f - L);
    }
};
struct LinearLight {
    static float C(float B, float L) { return B + 2.0f * L - 1.0f; }
};
struct PinLight {
    static float C(float B, float L) {
        float l2 = 2.0f * L;
        float l2m1 = l2 - 1.0f;
        return B > l2 ? l2 : (l2m1 > B ? l2m1 : B);
    }
};
struct Reflect {
    static float C(float B, float L) { return B * B / Fl(1.0f - L); }
};
struct Glow {
    static float C(float B, float L) { return L * L / Fl(1.0f - B); }
};
struct Freeze {
    static float C(float B, float L) { return (1.0f - (1.0f - B) * (1.0f - B)) / Fl(L); }
};
struct Heat {
    static float C(float B, float L) { return (1.0f - (1.0f - L) * (1.0f - L)) / Fl(B); }
};
struct Stamp {
    static float C(float B, float L) { return 2.0f * L + B - 1.0f; }
};
struct BinarizeAverage {
    static float C(float B, float L) { return B + L >= 1.0f ? 1.0f : 0.0f; }
};
struct InverseSubtract {
    static float C(float B, float L) { return L - B; }
};

template <class Op> struct PerChannel {
    static void Apply(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb) {
        Lr = Op::C(Br, Lr);
        Lg = Op::C(Bg, Lg);
        Lb = Op::C(Bb, Lb);
    }
};

// ---- modes that look at the whole pixel; all inputs are read before any output ----

// The channel sums of both input colours, taken before any channel is written.
struct Sums {
    float B, L;
    float MeanB() const { return B / 3.0f; }
    float MeanL() const { return L / 3.0f; }
    float Combo() const { return (B + L) / 6.0f; } // the mean of all six inputs
};
template <class Op> struct WithSums {
    static void Apply(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb) {
        Sums s{Br + Bg + Bb, Lr + Lg + Lb};
        Lr = Op::C(Br, Lr, s);
        Lg = Op::C(Bg, Lg, s);
        Lb = Op::C(Bb, Lb, s);
    }
};

// Each channel against its own pixel's sum; the blend channel stays unless B's test holds.
struct PickNearBrightness {
    static float C(float B, float L, Sums s) {
        return std::fabs(s.L - 3.0f * L) > std::fabs(s.B - 3.0f * B) ? B : L;
    }
};
struct PickFarFromBrightness {
    static float C(float B, float L, Sums s) {
        return std::fabs(s.B - 3.0f * B) > std::fabs(s.L - 3.0f * L) ? B : L;
    }
};
struct PickNearComboBrightness {
    static float C(float B, float L, Sums s) {
        float m = s.Combo();
        return std::fabs(m - L) > std::fabs(m - B) ? B : L;
    }
};
struct PickFarFromComboBrightness {
    static float C(float B, float L, Sums s) {
        float m = s.Combo();
        return std::fabs(m - B) > std::fabs(m - L) ? B : L;
    }
};
struct AddBrightnessDifference {
    static float C(float B, float L, Sums s) { return B + L - s.MeanL(); }
};
struct SubtractBrightnessDifference {
    static float C(float B, float L, Sums s) { return B - L + s.MeanL(); }
};
struct MultiplyBrightnessDifferences {
    static float C(float B, float L, Sums s) {
        return (B - s.MeanB()) * (L - s.MeanL()) + s.MeanB();
    }
};
// The inverse modes swap the roles: all three channels move by the background's mean.
struct InverseAddBrightnessDifference {
    static float C(float B, float L, Sums s) { return L + B - s.MeanB(); }
};
struct InverseSubtractBrightnessDifference {
    static float C(float B, float L, Sums s) { return L - B + s.MeanB(); }
};
struct InverseMultiplyBrightnessDifferences {
    static float C(float B, float L, Sums s) {
        return (B - s.MeanB()) * (L - s.MeanL()) + s.MeanL();
    }
};

// Channel picks: each flag says the channel comes from the blend colour.
template <bool R, bool G, bool B> struct Channels {
    static void Apply(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb) {
        Lr = R ? Lr : Br;
        Lg = G ? Lg : Bg;
        Lb = B ? Lb : Bb;
    }
};

// A colour's smallest channel or 0, its shifted sum and its channel proportions; a shifted
// sum not above 0 has the fixed proportions 0.333, 0.333, 0.334.
struct SumSplit {
    float g, shiftedSum, pr, pg, pb;
    SumSplit(float r, float gr, float b) {
        g = std::min(std::min(std::min(r, gr), b), 0.0f);
        shiftedSum = (r + gr + b) - 3.0f * g;
        bool ok = shiftedSum > 0.0f;
        float div = ok ? shiftedSum : 1.0f;
        float qr = (r - g) / div, qg = (gr - g) / div, qb = (b - g) / div;
        pr = ok ? qr : 0.333f;
        pg = ok ? qg : 0.333f;
        pb = ok ? qb : 0.334f;
    }
};
// One colour's proportions spread over the other's shifted sum: mode 56 keeps the
// background's sum (the blend gives the proportions), mode 57 the other way round.
template <bool BlendProportions> struct RgbSum {
    static void Apply(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb) {
        SumSplit b(Br, Bg, Bb), l(Lr, Lg, Lb);
        const SumSplit& shape = BlendProportions ? l : b;
        const SumSplit& sum = BlendProportions ? b : l;
        Lr = sum.g + shape.pr * sum.shiftedSum;
        Lg = sum.g + shape.pg * sum.shiftedSum;
        Lb = sum.g + shape.pb * sum.shiftedSum;
    }
};
using ColorWithKeptRgbSum = RgbSum<true>;
using BrightnessUsingRgbSum = RgbSum<false>;

// ---- modes on hue, saturation and lightness ----

struct Hsl {
    float h, s, l, scale, offset;
};
// Both colours are converted; Op::Mix picks the components of the result.
template <class Op> struct OnHsl {
    static void Apply(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb) {
        Hsl b, l;
        RgbToHsl(Br, Bg, Bb, b.h, b.s, b.l, b.scale, b.offset);
        RgbToHsl(Lr, Lg, Lb, l.h, l.s, l.l, l.scale, l.offset);
        Hsl c = Op::Mix(b, l);
        HslToRgb(c.h, c.s, c.l, c.scale, c.offset, Lr, Lg, Lb);
    }
};
// A hue moved by a difference is wrapped once; exactly 1 stays 1 (the same colour as 0).
inline float WrapOnce(float h) {
    float up = h + 1.0f, down = h - 1.0f;
    return h < 0.0f ? up : (h > 1.0f ? down : h);
}
struct Color {
    static Hsl Mix(Hsl b, Hsl l) { return {l.h, l.s, b.l, b.scale, b.offset}; }
};
struct Hue {
    static Hsl Mix(Hsl b, Hsl l) { return {l.h, b.s, b.l, b.scale, b.offset}; }
};
struct Saturation {
    static Hsl Mix(Hsl b, Hsl l) { return {b.h, l.s, b.l, b.scale, b.offset}; }
};
struct Luminance {
    static Hsl Mix(Hsl b, Hsl l) { return {b.h, b.s, l.l, l.scale, l.offset}; }
};
struct AddHueDifference {
    static Hsl Mix(Hsl b, Hsl l) {
        return {WrapOnce(b.h + 2.0f * (l.h - b.h)), b.s, b.l, b.scale, b.offset};
    }
};
struct SubtractHueDifference {
    static Hsl Mix(Hsl b, Hsl l) {
        return {WrapOnce(b.h - (l.h - b.h)), b.s, b.l, b.scale, b.offset};
    }
};

// ---- the two forms of every kernel ----

// Flattened: g++ would otherwise keep the larger operations (two colour conversions and one
// back) as calls, and a loop with a call stays scalar.
template <class Op>
[[gnu::flatten]] void PixelKernel(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb) {
    Op::Apply(Br, Bg, Bb, Lr, Lg, Lb);
}

template <class Op>
[[gnu::flatten]] void RowKernel(const float* background, float* blend, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const float* b = background + 4 * i;
        float* l = blend + 4 * i;
        float r = l[0], g = l[1], bl = l[2];
        Op::Apply(b[0], b[1], b[2], r, g, bl);
        l[0] = r;
        l[1] = g;
        l[2] = bl;
    }
}

// The kernel and the mix of a layer merge in one loop: each pixel's blend colour is copied
// into registers, blended against the target's colour and mixed into it with weight
// opacity x layer alpha where that weight and the target's alpha are above 0.
template <class Op>
[[gnu::flatten]] void MergeRowKernel(float* target, const float* layer, int32_t n, float opacity) {
    for (int32_t i = 0; i < n; ++i) {
        float* d = target + 4 * i;
        const float* s = layer + 4 * i;
        float r = s[0], g = s[1], bl = s[2];
        Op::Apply(d[0], d[1], d[2], r, g, bl);
        const float e = opacity * s[3];
        const bool on = (e > 0.0f) & (d[3] > 0.0f);
        d[0] = on ? e * r + (1.0f - e) * d[0] : d[0];
        d[1] = on ? e * g + (1.0f - e) * d[1] : d[1];
        d[2] = on ? e * bl + (1.0f - e) * d[2] : d[2];
    }
}

// The HSL modes do three colour conversions a pixel, too much for one loop body to keep in
// registers. Their row form takes a block of pixels at a time and gives each conversion a
// pass of its own over plain arrays: the same operations in the same order, so the results
// are those of the per-pixel form.
template <class Op> struct HslRows {
    static constexpr int32_t kBlock = 64;
    struct Planes {
        float h[kBlock], s[kBlock], l[kBlock], scale[kBlock], offset[kBlock];
        Hsl At(int32_t i) const { return {h[i], s[i], l[i], scale[i], offset[i]}; }
    };
    static void ToHsl(const float* rgba, int32_t m, Planes& out) {
        for (int32_t i = 0; i < m; ++i)
            RgbToHsl(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], out.h[i], out.s[i], out.l[i],
                     out.scale[i], out.offset[i]);
    }
    static void Run(const float* background, float* blend, int32_t n) {
        Planes b, l;
        for (int32_t start = 0; start < n; start += kBlock) {
            const int32_t m = std::min(kBlock, n - start);
            float* out = blend + 4 * start;
            ToHsl(background + 4 * start, m, b);
            ToHsl(out, m, l);
            for (int32_t i = 0; i < m; ++i) {
                const Hsl c = Op::Mix(b.At(i), l.At(i));
                HslToRgb(c.h, c.s, c.l, c.scale, c.offset, out[4 * i], out[4 * i + 1],
                         out[4 * i + 2]);
            }
        }
    }
    // The merge form: the blended colour of each pixel goes straight into the mix with the
    // target, so each block of a row is read and written once.
    static void Merge(float* target, const float* layer, int32_t n, float opacity) {
        Planes b, l;
        float r[kBlock], g[kBlock], bl[kBlock];
        for (int32_t start = 0; start < n; start += kBlock) {
            const int32_t m = std::min(kBlock, n - start);
            float* d = target + 4 * start;
            const float* s = layer + 4 * start;
            ToHsl(d, m, b);
            ToHsl(s, m, l);
            // The blended colours into planes, then the mix.
            for (int32_t i = 0; i < m; ++i) {
                const Hsl c = Op::Mix(b.At(i), l.At(i));
                HslToRgb(c.h, c.s, c.l, c.scale, c.offset, r[i], g[i], bl[i]);
            }
            for (int32_t i = 0; i < m; ++i) {
                float* D = d + 4 * i;
                const float e = opacity * s[4 * i + 3];
                const bool on = (e > 0.0f) & (D[3] > 0.0f);
                D[0] = on ? e * r[i] + (1.0f - e) * D[0] : D[0];
                D[1] = on ? e * g[i] + (1.0f - e) * D[1] : D[1];
                D[2] = on ? e * bl[i] + (1.0f - e) * D[2] : D[2];
            }
        }
    }
};
template <class Op> [[gnu::flatten]] void HslRowKernel(const float* b, float* l, int32_t n) {
    HslRows<Op>::Run(b, l, n);
}
template <class Op>
[[gnu::flatten]] void HslMergeRowKernel(float* target, const float* layer, int32_t n,
                                        float opacity) {
    HslRows<Op>::Merge(target, layer, n, opacity);
}

// On x86-64 the HSL rows are also built for AVX2 (eight lanes and a one-instruction select)
// and picked when the processor has it. AVX2 without FMA: every operation rounds as it does
// in the baseline build, so the results stay bit for bit the same.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QVL_BLEND_AVX2 1
template <class Op>
[[gnu::flatten, gnu::target("avx2")]] void HslRowKernelAvx2(const float* b, float* l, int32_t n) {
    HslRows<Op>::Run(b, l, n);
}
template <class Op>
[[gnu::flatten, gnu::target("avx2")]] void HslMergeRowKernelAvx2(float* target, const float* layer,
                                                                 int32_t n, float opacity) {
    HslRows<Op>::Merge(target, layer, n, opacity);
}
// The other merge forms too: twice the lanes of the baseline build for the same memory.
template <class Op>
[[gnu::flatten, gnu::target("avx2")]] void MergeRowKernelAvx2(float* target, const float* layer,
                                                              int32_t n, float opacity) {
    MergeRowKernel<Op>(target, layer, n, opacity);
}
#endif

struct KernelPair {
    QvlBlendKernel pixel;
    QvlBlendRowKernel row;
    QvlBlendMergeRowKernel merge = nullptr;
    QvlBlendMergeRowKernel mergeAvx2 = nullptr;
};
#ifdef QVL_BLEND_AVX2
template <class Op> constexpr QvlBlendMergeRowKernel kMergeAvx2 = &MergeRowKernelAvx2<Op>;
template <class Op> constexpr QvlBlendMergeRowKernel kHslMergeAvx2 = &HslMergeRowKernelAvx2<Op>;
#else
template <class Op> constexpr QvlBlendMergeRowKernel kMergeAvx2 = nullptr;
template <class Op> constexpr QvlBlendMergeRowKernel kHslMergeAvx2 = nullptr;
#endif
template <class Op> constexpr KernelPair Pair() {
    return {&PixelKernel<Op>, &RowKernel<Op>, &MergeRowKernel<Op>, kMergeAvx2<Op>};
}
template <class Op> constexpr KernelPair Each() {
    return Pair<PerChannel<Op>>();
}
template <class Op> constexpr KernelPair HslPair() {
    return {&PixelKernel<OnHsl<Op>>, &HslRowKernel<Op>, &HslMergeRowKernel<Op>, kHslMergeAvx2<Op>};
}

constexpr int kLastMode = 58;
constexpr std::array<KernelPair, kLastMode + 1> kKernels = {{
    {nullptr, nullptr}, // 0 Normal: the callers' straight-alpha over
    Each<Add>(),
    Each<Subtract>(),
    Each<Multiply>(),
    Each<Divide>(),
    Each<Difference>(),
    Each<Negation>(),
    Each<Exclusion>(),
    Each<PickLight>(),
    Each<PickDark>(),
    Pair<WithSums<PickNearBrightness>>(), // 10
    Pair<WithSums<PickFarFromBrightness>>(),
    Pair<WithSums<PickNearComboBrightness>>(),
    Pair<WithSums<PickFarFromComboBrightness>>(),
    Pair<WithSums<AddBrightnessDifference>>(),
    Pair<WithSums<SubtractBrightnessDifference>>(),
    Pair<WithSums<MultiplyBrightnessDifferences>>(),
    Pair<WithSums<InverseAddBrightnessDifference>>(),
    Pair<WithSums<InverseSubtractBrightnessDifference>>(),
    Pair<WithSums<InverseMultiplyBrightnessDifferences>>(),
    Each<Screen>(), // 20
    Each<Overlay>(),
    Each<Dodge>(),
    Each<InverseDodge>(),
    Each<SoftDodge>(),
    Each<Burn>(),
    Each<InverseBurn>(),
    Each<SoftBurn>(),
    Each<LinearBurn>(),
    Each<HardLight>(),
    Each<SoftLight>(), // 30
    Each<VividLight>(),
    Each<LinearLight>(),
    Each<PinLight>(),
    Each<Reflect>(),
    Each<Glow>(),
    Each<Freeze>(),
    Each<Heat>(),
    Each<Stamp>(),
    HslPair<Color>(),
    HslPair<Hue>(), // 40
    HslPair<Saturation>(),
    HslPair<Luminance>(),
    HslPair<AddHueDifference>(),
    HslPair<SubtractHueDifference>(),
    {nullptr, nullptr}, // 45..48 unassigned
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    Pair<Channels<true, false, false>>(), // 49 Red
    Pair<Channels<false, true, false>>(), // 50 Green
    Pair<Channels<false, false, true>>(), // 51 Blue
    Pair<Channels<false, true, true>>(),  // 52 Green & Blue
    Pair<Channels<true, false, true>>(),  // 53 Red & Blue
    Pair<Channels<true, true, false>>(),  // 54 Red & Green
    Each<BinarizeAverage>(),
    Pair<ColorWithKeptRgbSum>(),
    Pair<BrightnessUsingRgbSum>(),
    Each<InverseSubtract>(),
}};

// ---- single-channel combines ----

// Numbers 2..6, 9 and 10 are blend modes 1..5, 8 and 9 on one channel.
template <class Op> void Combine(float x, float& v) {
    v = Op::C(x, v);
}
void CombineLargerWithInverse(float x, float& v) {
    float inv = 1.0f - v;
    v = x > inv ? x : inv;
}

constexpr std::array<QvlMaskCombineKernel, 12> kCombines = {
    nullptr,
    nullptr,
    &Combine<Add>,
    &Combine<Subtract>,
    &Combine<Multiply>,
    &Combine<Divide>,
    &Combine<Difference>,
    nullptr,
    nullptr,
    &Combine<PickLight>,
    &Combine<PickDark>,
    &CombineLargerWithInverse,
};

constexpr uint32_t kFirstHslMode = 39;
#ifdef QVL_BLEND_AVX2
constexpr std::array<QvlBlendRowKernel, 6> kHslRowsAvx2 = {
    &HslRowKernelAvx2<Color>,
    &HslRowKernelAvx2<Hue>,
    &HslRowKernelAvx2<Saturation>,
    &HslRowKernelAvx2<Luminance>,
    &HslRowKernelAvx2<AddHueDifference>,
    &HslRowKernelAvx2<SubtractHueDifference>,
};
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

QvlBlendKernel GetBlendKernel(QvlBlendMode mode) {
    uint32_t m = uint32_t(mode); // negative numbers land far above the table
    return m <= uint32_t(kLastMode) ? kKernels[m].pixel : nullptr;
}

QvlBlendRowKernel GetBlendRowKernel(QvlBlendMode mode) {
    uint32_t m = uint32_t(mode);
#ifdef QVL_BLEND_AVX2
    if (m - kFirstHslMode < kHslRowsAvx2.size() && HasAvx2())
        return kHslRowsAvx2[m - kFirstHslMode];
#endif
    return m <= uint32_t(kLastMode) ? kKernels[m].row : nullptr;
}

QvlBlendMergeRowKernel GetBlendMergeRowKernel(QvlBlendMode mode) {
    uint32_t m = uint32_t(mode);
    if (m > uint32_t(kLastMode)) return nullptr;
#ifdef QVL_BLEND_AVX2
    if (kKernels[m].mergeAvx2 && HasAvx2()) return kKernels[m].mergeAvx2;
#endif
    return kKernels[m].merge;
}

QvlMaskCombineKernel GetMaskCombineKernel(QvlMaskCombineOp op) {
    uint32_t n = uint32_t(op);
    return n < kCombines.size() ? kCombines[n] : nullptr;
}

const QvlBlendModeName QvlBlendModeNameTable[kQvlBlendModeNameCount] = {
    {0, "Normal",
     "This is the default blend mode, which doesn't do anything special at all.\rSelecting this "
     "has the same effect as unchecking the box\rnext to the blend mode button in the Layer "
     "Controls panel."},
    {1, "Add (Linear Dodge)", nullptr},
    {2, "Subtract", nullptr},
    {58, "Inverse Subtract",
     "The background and blend layer will switch places during calculation."},
    {3, "Multiply", nullptr},
    {4, "Divide", nullptr},
    {5, "Difference", nullptr},
    {6, "Negation", nullptr},
    {7, "Exclusion", nullptr},
    {39, "Color", nullptr},
    {40, "Hue", nullptr},
    {43, "Add Hue Difference", nullptr},
    {44, "Subtract Hue Difference", nullptr},
    {41, "Saturation", nullptr},
    {42, "Luminance", nullptr},
    {56, "Color with kept RGB sum", nullptr},
    {57, "Brightness using RGB sum", nullptr},
    {49, "Red", "Only uses red channel."},
    {50, "Green", "Only uses green channel."},
    {51, "Blue", "Only uses blue channel."},
    {52, "Green & Blue", "Only uses green and blue channels."},
    {53, "Red & Blue", "Only uses red and blue channels."},
    {54, "Red & Green", "Only uses red and green channels."},
    {8, "Pick Light", "Uses the highest levels."},
    {9, "Pick Dark", "Uses the lowest levels."},
    {10, "Pick Near Brightness", "Uses the levels that are closest to their pixel mean level."},
    {11, "Pick Far From Brightness",
     "Uses the levels that differ the most from their pixel mean level."},
    {12, "Pick Near Combo Brightness",
     "Uses the levels that are closest to the combined background and blend pixel mean level."},
    {13, "Pick Far From Combo Brightness",
     "Uses the levels that differ the most from the combined background and blend pixel mean "
     "level."},
    {14, "Add Brightness Difference", nullptr},
    {17, "Inverse Add Brightness Difference",
     "The background and blend layer will switch places during calculation."},
    {15, "Subtract Brightness Difference", nullptr},
    {18, "Inverse Subtract Brightness Difference",
     "The background and blend layer will switch places during calculation."},
    {16, "Multiply Brightness Differences", nullptr},
    {19, "Inverse Multiply Brightness Differences",
     "The background and blend layer will switch places during calculation."},
    {20, "Screen", nullptr},
    {21, "Overlay", nullptr},
    {22, "Dodge", nullptr},
    {23, "Inverse Dodge", "The background and blend layer will switch places during calculation."},
    {24, "Soft Dodge", nullptr},
    {25, "Burn", nullptr},
    {26, "Inverse Burn", "The background and blend layer will switch places during calculation."},
    {27, "Soft Burn", nullptr},
    {28, "Linear Burn (Subtractive)", nullptr},
    {29, "Hard Light", nullptr},
    {30, "Soft Light", nullptr},
    {31, "Vivid Light", nullptr},
    {32, "Linear Light", nullptr},
    {33, "Pin Light", nullptr},
    {34, "Reflect", nullptr},
    {35, "Glow", nullptr},
    {36, "Freeze", nullptr},
    {37, "Heat", nullptr},
    {38, "Stamp", nullptr},
    {55, "Binarize Average", "Also known as 'Hard Mix'."},
};
