// Merge row kernels: an effect's result back into the layer, one layer over another, a
// colour over a layer and a new selection into the old one. The blend or combine kernel is
// fetched once per call, never per pixel.
#include "picture/FxRow.h"
#include "picture/FxRowWalk.h"
#include "picture/QvlBlend.h"

#include <algorithm>
#include <cstring>

namespace {

// m = 0 where there is no mask: one rule serves the masked and the plain merge.
template <bool kMasked, typename F> void WalkMerge(const QvlSpan* s, F f) {
    if constexpr (kMasked) {
        FxWalkSourceDestinationMask(s, f);
    } else {
        FxWalkSourceDestination(
            s, [&f](const QvlRgbaPixel& src, QvlRgbaPixel& d) { f(src, d, 0.0f); });
    }
}

// Each rule computes its mix for every pixel and then selects, so that the row loops carry
// no branches; the values selected are exactly those the rule gives.
inline QvlRgbaPixel Select(bool keep, const QvlRgbaPixel& a, const QvlRgbaPixel& b) {
    return QvlRgbaPixel{keep ? a.r : b.r, keep ? a.g : b.g, keep ? a.b : b.b, keep ? a.a : b.a};
}

// The old pixel mixed toward the blended colour by c; used by the blend-mode merge.
constexpr int32_t kBlendChunk = 256;

template <bool kMasked> void MergeBlended(QvlSpan* s, float strength, QvlBlendRowKernel blend) {
    // The blended colours of a chunk of pixels, on the stack: no allocation per row.
    QvlRgbaPixel blended[kBlendChunk];
    const QvlRgbaPixel* src = s->source;
    QvlRgbaPixel* d = s->destination;
    const float* mask = s->mask;
    const int32_t step = s->width + s->gap;
    for (int32_t row = 0; row < s->rows; ++row, src += step, d += step) {
        for (int32_t i0 = 0; i0 < s->width; i0 += kBlendChunk) {
            const int32_t n = std::min(kBlendChunk, s->width - i0);
            std::memcpy(blended, d + i0, size_t(n) * sizeof(QvlRgbaPixel));
            blend(&src[i0].r, &blended[0].r, n);
            for (int32_t i = 0; i < n; ++i) {
                // The row kernel leaves alpha alone: blended[i].a is the result's alpha.
                const QvlRgbaPixel old = src[i0 + i], b = blended[i];
                const float m = kMasked ? mask[i0 + i] : 0.0f;
                const float c = (1.0f - m) * strength * b.a;
                const bool keep = m >= 1.0f || !(c > 0.0f && old.a > 0.0f);
                const QvlRgbaPixel mixed{c * b.r + (1.0f - c) * old.r, c * b.g + (1.0f - c) * old.g,
                                         c * b.b + (1.0f - c) * old.b, b.a};
                d[i0 + i] = Select(keep, old, mixed);
            }
        }
        if (kMasked) mask += step;
    }
}

template <bool kMasked> void MergeResult(QvlSpan* s, void* params) {
    const FxMergeParams p =
        params ? *static_cast<const FxMergeParams*>(params) : FxMergeParams{1.0f, 0};
    const float strength = p.strength;
    if (p.mode == kFxMergeApplyOver) {
        WalkMerge<kMasked>(s, [=](const QvlRgbaPixel& old, QvlRgbaPixel& d, float m) {
            const float c = (1.0f - m) * strength * d.a;
            d = Select(m >= 1.0f || !(c > 0.0f), old, FxLayOver(d, old, c));
        });
    } else if (p.mode == kFxMergeReplace) {
        WalkMerge<kMasked>(s, [=](const QvlRgbaPixel& old, QvlRgbaPixel& d, float m) {
            const float w = (1.0f - m) * strength;
            d = Select(m >= 1.0f, old, FxMixShares(d, w * d.a, old, (1.0f - w) * old.a));
        });
    } else if (p.mode == kFxMergeApplyUnder) {
        WalkMerge<kMasked>(s, [=](const QvlRgbaPixel& old, QvlRgbaPixel& d, float m) {
            const float w = (1.0f - m) * strength;
            const float a = w * d.a * (1.0f - old.a) + old.a, k = old.a / a;
            const bool on = old.a > 0.0f;
            const QvlRgbaPixel mixed{on ? k * old.r + (1.0f - k) * d.r : d.r,
                                     on ? k * old.g + (1.0f - k) * d.g : d.g,
                                     on ? k * old.b + (1.0f - k) * d.b : d.b, on ? a : w * d.a};
            d = Select(m >= 1.0f, old, mixed);
        });
    } else if (p.mode > 0) {
        QvlBlendRowKernel blend = GetBlendRowKernel(p.mode);
        if (!blend) return; // the destination keeps the result
        MergeBlended<kMasked>(s, strength, blend);
    }
}

template <bool kMasked> void BlendLayer(QvlSpan* s, void* params) {
    const FxBlendParams p =
        params ? *static_cast<const FxBlendParams*>(params) : FxBlendParams{1.0f, 0};
    const float opacity = p.opacity;
    if (p.mode == 0) {
        WalkMerge<kMasked>(s, [=](const QvlRgbaPixel& src, QvlRgbaPixel& d, float m) {
            const float c = (1.0f - m) * opacity * src.a;
            d = Select(m >= 1.0f || !(c > 0.0f), d, FxLayOver(src, d, c));
        });
        return;
    }
    QvlBlendKernel blend = GetBlendKernel(p.mode);
    if (!blend) return;
    WalkMerge<kMasked>(s, [=](const QvlRgbaPixel& src, QvlRgbaPixel& d, float m) {
        if (m >= 1.0f) return;
        float c = (1.0f - m) * opacity * src.a;
        if (!(c > 0.0f && d.a > 0.0f)) return;
        float r = src.r, g = src.g, b = src.b;
        blend(d.r, d.g, d.b, r, g, b);
        d.r = c * r + (1.0f - c) * d.r;
        d.g = c * g + (1.0f - c) * d.g;
        d.b = c * b + (1.0f - c) * d.b;
    });
}

} // namespace

void FxRow_MergeResultMasked(QvlSpan* s, void* params) {
    MergeResult<true>(s, params);
}
void FxRow_MergeResult(QvlSpan* s, void* params) {
    MergeResult<false>(s, params);
}
void FxRow_BlendThroughMask(QvlSpan* s, void* params) {
    BlendLayer<true>(s, params);
}
void FxRow_BlendByMode(QvlSpan* s, void* params) {
    BlendLayer<false>(s, params);
}

void FxRow_ColourOver(QvlSpan* s, void* params) {
    if (!params) return;
    const FxColourOverParams p = *static_cast<const FxColourOverParams*>(params);
    const float o = p.opacity;
    if (!(o > 0.0f)) return;
    if (p.mode == 0) {
        const QvlRgbaPixel colour{p.r, p.g, p.b, 1.0f};
        FxWalkDestination(s, [=](QvlRgbaPixel& d) { d = FxLayOver(colour, d, o); });
        return;
    }
    QvlBlendKernel blend = GetBlendKernel(p.mode);
    if (!blend) return;
    FxWalkDestination(s, [=](QvlRgbaPixel& d) {
        if (!(d.a > 0.0f)) return;
        float r = p.r, g = p.g, b = p.b;
        blend(d.r, d.g, d.b, r, g, b);
        d.r = o * r + (1.0f - o) * d.r;
        d.g = o * g + (1.0f - o) * d.g;
        d.b = o * b + (1.0f - o) * d.b;
    });
}

void FxRow_MonoMergeBySelMode(QvlSpan* s, void* params) {
    const FxMonoMergeParams p =
        params ? *static_cast<const FxMonoMergeParams*>(params) : FxMonoMergeParams{1.0f, 0};
    const float st = p.strength, keep = 1.0f - p.strength;
    if (p.op == 0) {
        FxWalkMaskAux(s, [=](float m, float& t) { t = FxClamp01(st * t + keep * m); });
        return;
    }
    QvlMaskCombineKernel combine = GetMaskCombineKernel(p.op);
    if (!combine) return;
    FxWalkMaskAux(s, [=](float m, float& t) {
        float v = t;
        combine(m, v);
        t = FxClamp01(st * v + keep * m);
    });
}
