// Merge row kernels: an effect's result back into the layer, one layer over another, a
// colour over a layer and a new selection into the old one. The blend or combine kernel is
// fetched once per call, never per pixel.
#include "picture/FxRow.h"
#include "picture/FxRowWalk.h"

// Declared here until the blend modes land on main.
using QvlBlendKernel = void (*)(float br, float bg, float bb, float& lr, float& lg, float& lb);
using QvlMaskCombineKernel = void (*)(float x, float& v);
QvlBlendKernel GetBlendKernel(int32_t mode);
QvlMaskCombineKernel GetMaskCombineKernel(int32_t op);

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

template <bool kMasked> void MergeResult(QvlSpan* s, void* params) {
    const FxMergeParams p =
        params ? *static_cast<const FxMergeParams*>(params) : FxMergeParams{1.0f, 0};
    const float strength = p.strength;
    if (p.mode == kFxMergeApplyOver) {
        WalkMerge<kMasked>(s, [=](const QvlRgbaPixel& old, QvlRgbaPixel& d, float m) {
            float c = (1.0f - m) * strength * d.a;
            if (m >= 1.0f || !(c > 0.0f)) {
                d = old;
                return;
            }
            float a = (1.0f - c) * old.a + c, k = c / a;
            d.r = k * d.r + (1.0f - k) * old.r;
            d.g = k * d.g + (1.0f - k) * old.g;
            d.b = k * d.b + (1.0f - k) * old.b;
            d.a = a;
        });
    } else if (p.mode == kFxMergeReplace) {
        WalkMerge<kMasked>(s, [=](const QvlRgbaPixel& old, QvlRgbaPixel& d, float m) {
            if (m >= 1.0f) {
                d = old;
                return;
            }
            float w = (1.0f - m) * strength;
            float e = w * d.a, f = (1.0f - w) * old.a, a = e + f;
            if (a > 0.0f) {
                float ed = e / a, fo = f / a;
                d.r = ed * d.r + fo * old.r;
                d.g = ed * d.g + fo * old.g;
                d.b = ed * d.b + fo * old.b;
            }
            d.a = a;
        });
    } else if (p.mode == kFxMergeApplyUnder) {
        WalkMerge<kMasked>(s, [=](const QvlRgbaPixel& old, QvlRgbaPixel& d, float m) {
            if (m >= 1.0f) {
                d = old;
                return;
            }
            float w = (1.0f - m) * strength;
            if (old.a > 0.0f) {
                float a = w * d.a * (1.0f - old.a) + old.a, k = old.a / a;
                d.r = k * old.r + (1.0f - k) * d.r;
                d.g = k * old.g + (1.0f - k) * d.g;
                d.b = k * old.b + (1.0f - k) * d.b;
                d.a = a;
            } else {
                d.a = w * d.a;
            }
        });
    } else if (p.mode > 0) {
        QvlBlendKernel blend = GetBlendKernel(p.mode);
        if (!blend) return; // the destination keeps the result
        WalkMerge<kMasked>(s, [=](const QvlRgbaPixel& old, QvlRgbaPixel& d, float m) {
            float c = (1.0f - m) * strength * d.a;
            if (m >= 1.0f || !(c > 0.0f && old.a > 0.0f)) {
                d = old;
                return;
            }
            float r = d.r, g = d.g, b = d.b;
            blend(old.r, old.g, old.b, r, g, b);
            d.r = c * r + (1.0f - c) * old.r;
            d.g = c * g + (1.0f - c) * old.g;
            d.b = c * b + (1.0f - c) * old.b;
        });
    }
}

template <bool kMasked> void BlendLayer(QvlSpan* s, void* params) {
    const FxBlendParams p =
        params ? *static_cast<const FxBlendParams*>(params) : FxBlendParams{1.0f, 0};
    const float opacity = p.opacity;
    if (p.mode == 0) {
        WalkMerge<kMasked>(s, [=](const QvlRgbaPixel& src, QvlRgbaPixel& d, float m) {
            if (m >= 1.0f) return;
            float c = (1.0f - m) * opacity * src.a;
            if (!(c > 0.0f)) return;
            float a = (1.0f - c) * d.a + c, k = c / a;
            d.r = k * src.r + (1.0f - k) * d.r;
            d.g = k * src.g + (1.0f - k) * d.g;
            d.b = k * src.b + (1.0f - k) * d.b;
            d.a = a;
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
        FxWalkDestination(s, [=](QvlRgbaPixel& d) {
            float a = (1.0f - o) * d.a + o, l = o / a;
            d.r = l * p.r + (1.0f - l) * d.r;
            d.g = l * p.g + (1.0f - l) * d.g;
            d.b = l * p.b + (1.0f - l) * d.b;
            d.a = a;
        });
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
