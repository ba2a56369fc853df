// Colour and mono row kernels without randomness.
#include "picture/FxRow.h"
#include "picture/FxRowWalk.h"

#include <algorithm>
#include <cstring>

void FxRow_Copy(QvlSpan* s, void*) {
    const QvlRgbaPixel* src = s->source;
    QvlRgbaPixel* d = s->destination;
    // One step serves both pointers, so source and destination must share the same stride; the
    // pixels in the gap are never written.
    const int32_t step = s->width + s->gap;
    for (int32_t row = 0; row < s->rows; ++row, src += step, d += step)
        std::memmove(d, src, size_t(s->width) * sizeof(QvlRgbaPixel));
}

void FxRow_FillColour(QvlSpan* s, void* params) {
    const FxColourParams p = *static_cast<const FxColourParams*>(params);
    const QvlRgbaPixel c{p.r, p.g, p.b, p.a};
    FxWalkDestination(s, [c](QvlRgbaPixel& d) { d = c; });
}

void FxRow_MixTowardSource(QvlSpan* s, void* params) {
    // A missing record means a full mix. The shares are weighted by alpha, so a faint pixel pulls
    // the colour less: with t 0.25, destination alpha 1 and source alpha 0.5, they are 0.75 and
    // 0.125.
    const float t = params ? static_cast<const FxAmountParams*>(params)->amount : 1.0f;
    FxWalkSourceDestination(s, [t](const QvlRgbaPixel& src, QvlRgbaPixel& d) {
        d = FxMixShares(d, (1.0f - t) * d.a, src, t * src.a);
    });
}

void FxRow_MixResultMasked(QvlSpan* s, void* params) {
    const float t = params ? static_cast<const FxAmountParams*>(params)->amount : 1.0f;
    FxWalkSourceDestinationMask(s, [t](const QvlRgbaPixel& src, QvlRgbaPixel& d, float m) {
        // The share here belongs to the destination, the reverse of FxRow_MixTowardSource, and the
        // mask takes away from it: m 0.25 and t 0.5 give 0.375.
        const float w = (1.0f - m) * t;
        const QvlRgbaPixel mixed = FxMixShares(d, w * d.a, src, (1.0f - w) * src.a);
        // A fully masked pixel takes the source as it stands, not a mix that could differ by
        // rounding.
        d = m >= 1.0f ? src : mixed;
    });
}

void FxRow_ContrastRgb(QvlSpan* s, void* params) {
    const FxContrastRgbParams p = *static_cast<const FxContrastRgbParams*>(params);
    // Alpha rides along as lane 3 and is put back unchanged.
    const FxV4 mid{p.midR, p.midG, p.midB, 0.0f};
    const FxV4 factor{p.factorR, p.factorG, p.factorB, 1.0f};
    const FxV4 lo = FxV4{} + gQvlColourLow, hi = FxV4{} + gQvlColourHigh;
    // The zero lane makes the final select take alpha from v, so the clamp to the colour limits
    // can't reach it.
    const FxM4 rgb{-1, -1, -1, 0};
    FxWalkDestination(s, [=](QvlRgbaPixel& d) {
        const FxV4 v = FxLoad(d);
        FxV4 c = (v - mid) * factor + mid;
        c = c > hi ? hi : (c < lo ? lo : c);
        // The test is spread over the lanes as all ones or all zeros. A NaN alpha compares false
        // and leaves the pixel untouched.
        const FxM4 on = (FxM4{} + (d.a > 0.0f ? -1 : 0)) & rgb;
        FxStore(d, on ? c : v);
    });
}

void FxRow_AlphaContrast(QvlSpan* s, void* params) {
    const FxMidFactorParams p = *static_cast<const FxMidFactorParams*>(params);
    const float mid = p.mid < 0.0f ? 0.0f : p.mid, factor = p.factor;
    // A factor below 1 pulls values toward the midpoint from both sides. With mid 0.5 and factor
    // 0.5, alpha 0 would rise to 0.25 and clear pixels would show, so this case changes just the
    // alphas above mid: 0.9 becomes 0.7.
    if (factor < 1.0f && mid > 0.0f) {
        // Softening keeps everything at or below the midpoint.
        FxWalkDestination(s, [=](QvlRgbaPixel& d) {
            float a = FxClamp01((d.a - mid) * factor + mid);
            d.a = d.a > mid ? a : d.a;
        });
    } else {
        FxWalkDestination(s, [=](QvlRgbaPixel& d) {
            float a = FxClamp01((d.a - mid) * factor + mid);
            // Alpha 0 stays 0 whatever the formula gives, negative alpha becomes 0 and NaN is
            // kept. With mid 0.5 and factor 2, 0.4 becomes 0.3, while 0.2 gives -0.1 and is
            // clamped to 0.
            d.a = d.a > 0.0f ? a : (d.a <= 0.0f ? 0.0f : d.a);
        });
    }
}

void FxRow_AlphaAdd(QvlSpan* s, void* params) {
    const float amount = static_cast<const FxAmountParams*>(params)->amount;
    FxWalkDestination(s, [=](QvlRgbaPixel& d) {
        float sum = d.a + amount;
        // A clear pixel stays clear even when the amount is positive. Otherwise 0.75 + 0.5 is
        // capped at 1, and 0.25 - 0.5 falls below 0 and gives 0.
        d.a = (d.a > 0.0f && sum >= 0.0f) ? std::min(1.0f, sum) : 0.0f;
    });
}

void FxRow_ClampRgb(QvlSpan* s, void* params) {
    const FxRangeParams p = *static_cast<const FxRangeParams*>(params);
    auto clamp = [p](float c) { return c < p.low ? p.low : (c > p.high ? p.high : c); };
    FxWalkDestination(s, [=](QvlRgbaPixel& d) {
        bool on = d.a > 0.0f;
        d.r = on ? clamp(d.r) : d.r;
        d.g = on ? clamp(d.g) : d.g;
        d.b = on ? clamp(d.b) : d.b;
    });
}

void FxRow_CapRgb(QvlSpan* s, void* params) {
    const FxRgbParams cap = *static_cast<const FxRgbParams*>(params);
    FxWalkDestination(s, [=](QvlRgbaPixel& d) {
        bool on = d.a > 0.0f;
        d.r = on ? std::min(d.r, cap.r) : d.r;
        d.g = on ? std::min(d.g, cap.g) : d.g;
        d.b = on ? std::min(d.b, cap.b) : d.b;
    });
}

void FxRow_SubtractThreshold(QvlSpan* s, void* params) {
    const FxRgbParams t = *static_cast<const FxRgbParams*>(params);
    // The destination's old content is not read: clear source pixels write black, the rest keep
    // just the excess over the threshold. With threshold 1, 1.5 leaves 0.5 and 0.75 leaves 0.
    FxWalkSourceDestination(s, [=](const QvlRgbaPixel& src, QvlRgbaPixel& d) {
        bool on = src.a > 0.0f;
        d.r = on ? std::max(0.0f, src.r - t.r) : 0.0f;
        d.g = on ? std::max(0.0f, src.g - t.g) : 0.0f;
        d.b = on ? std::max(0.0f, src.b - t.b) : 0.0f;
        d.a = src.a;
    });
}

namespace {

// Scales each channel's distance from the plain mean of the three: factor 0 gives grey, 1 leaves
// the colour as it is, apart from rounding and the clamp. With factors of 0.5, (0.9, 0.6, 0.3) has
// mean 0.6 and becomes (0.75, 0.6, 0.45). Unequal factors can shift the mean itself.
void SaturateBy(QvlSpan* s, float kr, float kg, float kb) {
    const float lo = gQvlColourLow, hi = gQvlColourHigh;
    FxWalkDestination(s, [=](QvlRgbaPixel& d) {
        float l = (d.r + d.g + d.b) / 3.0f;
        float r = QvlClampToLimits((d.r - l) * kr + l, lo, hi);
        float g = QvlClampToLimits((d.g - l) * kg + l, lo, hi);
        float b = QvlClampToLimits((d.b - l) * kb + l, lo, hi);
        bool on = d.a > 0.0f;
        d = QvlRgbaPixel{on ? r : d.r, on ? g : d.g, on ? b : d.b, d.a};
    });
}

} // namespace

void FxRow_Saturation(QvlSpan* s, void* params) {
    const float k = static_cast<const FxFactorParams*>(params)->factor;
    SaturateBy(s, k, k, k);
}

void FxRow_SaturationRgb(QvlSpan* s, void* params) {
    const FxRgbParams k = *static_cast<const FxRgbParams*>(params);
    SaturateBy(s, k.r, k.g, k.b);
}

void FxRow_ChannelMixer(QvlSpan* s, void* params) {
    const FxChannelMixerParams p = *static_cast<const FxChannelMixerParams*>(params);
    FxWalkDestination(s, [=](QvlRgbaPixel& d) {
        // The new channels wait in locals until all three are formed, because each reads the old
        // red, green and blue. Alpha is an input to the mix but is not changed.
        float r = p.red[0] * d.r + p.red[1] * d.g + p.red[2] * d.b + p.red[3] * d.a + p.offsetR;
        float g =
            p.green[0] * d.r + p.green[1] * d.g + p.green[2] * d.b + p.green[3] * d.a + p.offsetG;
        float b = p.blue[0] * d.r + p.blue[1] * d.g + p.blue[2] * d.b + p.blue[3] * d.a + p.offsetB;
        bool on = d.a > 0.0f;
        d = QvlRgbaPixel{on ? r : d.r, on ? g : d.g, on ? b : d.b, d.a};
    });
}

namespace {

float PosterizeLinear(float c, float step, float k) {
    float x = c + k;
    // The result is a whole multiple of step, which must not be 0 because it divides.
    return FxIntegerPartLessOne(x / step, x) * step;
}

float PosterizeCurved(float c, float step, float k) {
    float x = c + k;
    float base = FxIntegerPartLessOne(x / step, x) * step;
    // The shift k can carry base past c; stepping back keeps the fraction below from going
    // negative in that case.
    if (base > c) base -= step;
    float f = (c - base) / step;
    // Cubing keeps 0 and 1 in place and flattens the start of each step. With step 0.25, base 0.25
    // and c 0.375, f is 0.5, its cube 0.125, and the result 0.28125.
    return base + f * f * f * step;
}

// The rule is a template argument, so it is fixed at compile time and the pixel loop needs no
// function pointer.
template <float (*Rule)(float, float, float)>
void Posterize(QvlSpan* s, float sr, float sg, float sb, float kr, float kg, float kb) {
    FxWalkDestination(s, [=](QvlRgbaPixel& d) {
        if (!(d.a > 0.0f)) return;
        d.r = Rule(d.r, sr, kr);
        d.g = Rule(d.g, sg, kg);
        d.b = Rule(d.b, sb, kb);
    });
}

} // namespace

void FxRow_PosterizeLinear(QvlSpan* s, void* params) {
    const FxPosterizeParams p = *static_cast<const FxPosterizeParams*>(params);
    // The shift to the middle of a step is formed in double and stored as a float.
    auto k = [](float step, float offset) {
        // The added half step centres the levels on their inputs: step 0.25 and offset 0.5 give
        // 0.125 + 0.125 = 0.25.
        return float(double(step) * double(offset) + double(step) * 0.5);
    };
    Posterize<PosterizeLinear>(s, p.stepR, p.stepG, p.stepB, k(p.stepR, p.offsetR),
                               k(p.stepG, p.offsetG), k(p.stepB, p.offsetB));
}

void FxRow_PosterizeCurved(QvlSpan* s, void* params) {
    const FxPosterizeParams p = *static_cast<const FxPosterizeParams*>(params);
    // No half step is added here, unlike the linear form: the cubic works from the lower edge of a
    // step, not its middle.
    Posterize<PosterizeCurved>(s, p.stepR, p.stepG, p.stepB, p.stepR * p.offsetR,
                               p.stepG * p.offsetG, p.stepB * p.offsetB);
}

void FxRow_AlphaToMono(QvlSpan* s, void*) {
    const QvlRgbaPixel* src = s->source;
    float* a = s->aux;
    // The same step moves both pointers, so the mono plane needs the stride of the colour source,
    // counted in elements.
    const int32_t w = s->width, step = s->width + s->gap;
    for (int32_t row = 0; row < s->rows; ++row, src += step, a += step)
        for (int32_t i = 0; i < w; ++i) a[i] = src[i].a;
}

void FxRow_MonoContrast(QvlSpan* s, void* params) {
    const FxMidFactorParams p = *static_cast<const FxMidFactorParams*>(params);
    // Unlike FxRow_AlphaContrast, 0 gets no special treatment: with mid 0.5 and factor 0.5 it
    // rises to 0.25.
    FxWalkAux(s, [=](float& v) { v = FxClamp01((v - p.mid) * p.factor + p.mid); });
}

void FxRow_MonoInvert(QvlSpan* s, void*) {
    FxWalkAux(s, [](float& v) { v = 1.0f - v; });
}

// --- Statistics -------------------------------------------------------------------------

void FxMaxRgb_Start(FxRgbParams* record) {
    // Starting from the low colour limit lets negative colours count. The record keeps this value
    // if no pixel has alpha above 0.
    record->r = record->g = record->b = gQvlColourLow;
}

void FxRow_MaxRgb(QvlSpan* s, void* params) {
    FxRgbParams* out = static_cast<FxRgbParams*>(params);
    float mr = gQvlColourLow, mg = mr, mb = mr;
    const QvlRgbaPixel* src = s->source;
    const int32_t w = s->width, step = s->width + s->gap;
    for (int32_t row = 0; row < s->rows; ++row, src += step) {
        for (int32_t i = 0; i < w; ++i) {
            const QvlRgbaPixel& p = src[i];
            bool on = p.a > 0.0f;
            mr = on && p.r > mr ? p.r : mr;
            mg = on && p.g > mg ? p.g : mg;
            mb = on && p.b > mb ? p.b : mb;
        }
    }
    // Folded into the record, so the pieces of a wrapped rectangle give one maximum.
    out->r = mr > out->r ? mr : out->r;
    // The record is read and written back without a lock, so pieces that share one must not run at
    // the same time.
    out->g = mg > out->g ? mg : out->g;
    out->b = mb > out->b ? mb : out->b;
}

void FxMeanColour(const QvlRgbaPixel* pixels, int32_t w, int32_t h, QvlRgbaPixel* out) {
    double sr = 0, sg = 0, sb = 0, sa = 0;
    // The count is formed in 64 bits because w * h can overflow 32. An empty block gives 0, skips
    // the loop and ends with all four channels 0.
    const int64_t n = (w > 0 && h > 0) ? int64_t(w) * int64_t(h) : 0;
    for (int64_t i = 0; i < n; ++i) {
        const QvlRgbaPixel& p = pixels[i];
        if (!(p.a > 0.0f)) continue;
        // Products in single precision, sums in double.
        sr += float(p.r * p.a);
        sg += float(p.g * p.a);
        sb += float(p.b * p.a);
        sa += p.a;
    }
    if (sa > 0) {
        // Dividing by the summed alpha gives the weighted mean: red 1 at alpha 1 and red 0 at
        // alpha 0.25 give 1 / 1.25 = 0.8.
        out->r = float(sr / sa);
        out->g = float(sg / sa);
        out->b = float(sb / sa);
    } else {
        out->r = out->g = out->b = 0.0f;
    }
    // Clear pixels count here though they were skipped in the sums: alphas 1 and 0 average to 0.5.
    out->a = n > 0 ? float(sa / double(n)) : 0.0f;
}
