// The colour, opacity and noise effects: each one pass of a row kernel over the rectangle,
// at full strength; the road merges the result by the record's mode and strength.
#include "paint/QvlFxPasses.h"
#include "paint/QvlToolBox.h"

#include "picture/FxRow.h"
#include "picture/QvlLayer.h"

#include <algorithm>

using qvlfx::As;
using qvlfx::Canvas;
using qvlfx::Percent;

namespace {

// One kernel over the layer's pixels in the rectangle.
bool Pass(const QvlFxApplyRecord& rec, QvlSpanKernel kernel, void* params) {
    const Canvas c(rec);
    qvlfx::Span(kernel, params, c.Grown(0), nullptr, c.pixels);
    return true;
}

// The alpha-weighted mean colour of the whole layer, not only of the rectangle.
QvlRgbaPixel LayerMean(const QvlFxApplyRecord& rec) {
    const Canvas c(rec);
    QvlRgbaPixel mean{};
    FxMeanColour(c.pixels, c.W, c.H, &mean);
    return mean;
}

// Fewer than 2 levels would divide by zero; the fixed menu items bypass the dialog's check.
float Step(int32_t levels) {
    return 1.0f / float(std::max(levels, 2) - 1);
}

// One row of the mixer: the weights as fractions, then either an offset to the level
// (Add Difference) or the weights scaled to sum to it (Multiply).
void MixerRow(const int32_t in[4], int32_t level, int32_t method, float out[4], float* offset) {
    const float l = Percent(level);
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) sum += out[i] = Percent(in[i]);
    *offset = 0.0f;
    if (method == 0) {
        *offset = l - sum;
    } else if (sum != 0.0f) {
        for (int i = 0; i < 4; ++i) out[i] *= l / sum;
    } else {
        for (int i = 0; i < 3; ++i) out[i] = l / 3.0f;
    }
}

} // namespace

namespace ns_GfxLayFx_BrightnessRgb {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const s_Pars& p = As<s_Pars>(base);
    FxContrastRgbParams k{0, 0, 0, Percent(p.r), Percent(p.g), Percent(p.b)};
    return Pass(rec, FxRow_ContrastRgb, &k);
}
} // namespace ns_GfxLayFx_BrightnessRgb

namespace ns_GfxLayFx_Contrast {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const s_Pars& p = As<s_Pars>(base);
    const QvlRgbaPixel m = LayerMean(rec);
    const float mid = (m.r + m.g + m.b) / 3.0f, f = Percent(p.contrast);
    FxContrastRgbParams k{mid, mid, mid, f, f, f};
    return Pass(rec, FxRow_ContrastRgb, &k);
}
} // namespace ns_GfxLayFx_Contrast

namespace ns_GfxLayFx_ContrastRgb {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const s_Pars& p = As<s_Pars>(base);
    const QvlRgbaPixel m = LayerMean(rec);
    FxContrastRgbParams k{m.r, m.g, m.b, Percent(p.r), Percent(p.g), Percent(p.b)};
    return Pass(rec, FxRow_ContrastRgb, &k);
}
} // namespace ns_GfxLayFx_ContrastRgb

namespace ns_GfxLayFx_SaturationRgb {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const s_Pars& p = As<s_Pars>(base);
    FxRgbParams k{Percent(p.r), Percent(p.g), Percent(p.b)};
    return Pass(rec, FxRow_SaturationRgb, &k);
}
} // namespace ns_GfxLayFx_SaturationRgb

namespace ns_GfxLayFx_PosterizeRgb {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const s_Pars& p = As<s_Pars>(base);
    FxPosterizeParams k{Step(p.r), Step(p.g), Step(p.b), 0, 0, 0};
    return Pass(rec, p.curved ? FxRow_PosterizeCurved : FxRow_PosterizeLinear, &k);
}
} // namespace ns_GfxLayFx_PosterizeRgb

namespace ns_GfxLayFx_ChannelMixer {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const s_Pars& p = As<s_Pars>(base);
    FxChannelMixerParams k{};
    MixerRow(p.red, p.levelR, p.method, k.red, &k.offsetR);
    MixerRow(p.green, p.levelG, p.method, k.green, &k.offsetG);
    MixerRow(p.blue, p.levelB, p.method, k.blue, &k.offsetB);
    return Pass(rec, FxRow_ChannelMixer, &k);
}
} // namespace ns_GfxLayFx_ChannelMixer

namespace ns_GfxLayFx_Erase {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    FxAmountParams k{-Percent(As<s_Pars>(base).amount)};
    return Pass(rec, FxRow_AlphaAdd, &k);
}
} // namespace ns_GfxLayFx_Erase

namespace ns_GfxLayFx_Cover {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const s_Pars& p = As<s_Pars>(base);
    float rgb[3] = {0, 0, 0};
    if (cKiv_ToolBox* t = cKiv_ToolBox::GetGlobal())
        std::copy_n(p.source == 1 ? t->paint.secondary : t->paint.primary, 3, rgb);
    FxColourParams k{rgb[0], rgb[1], rgb[2], Percent(p.opacity)};
    return Pass(rec, FxRow_FillColour, &k);
}
} // namespace ns_GfxLayFx_Cover

namespace ns_GfxLayFx_Gen_Noise {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const s_Pars& p = As<s_Pars>(base);
    FxNoiseParams k{Percent(p.density), Percent(p.opaque)};
    return Pass(rec, FxRow_RandomColourNoise, &k);
}
} // namespace ns_GfxLayFx_Gen_Noise

namespace ns_GfxLayFx_Roughen {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const s_Pars& p = As<s_Pars>(base);
    FxRoughenParams k{Percent(p.density), Percent(p.opaque), p.rangeX, p.rangeY};
    const Canvas c(rec);
    qvlfx::Piece(FxRow_RoughenRgba, &k, c.Grown(0), c.backup, c.pixels);
    return true;
}
} // namespace ns_GfxLayFx_Roughen
