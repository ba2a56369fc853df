// Fantasy Look and Frost: chains of passes over two alternating mono maps (and a colour
// buffer for Fantasy Look). Each pass covers the rectangle grown by the reach of the passes
// after it, so that the last ones cover the rectangle exactly.
#include "paint/QvlFxPasses.h"

#include "picture/FxBlur.h"
#include "picture/FxRow.h"

using qvlfx::As;
using qvlfx::Canvas;
using qvlfx::MapPair;
using qvlfx::MapPass;

namespace {

// The edge strength of the layer's pixels into the first map, which becomes current.
MapPair EdgeMap(const Canvas& c, const qvlfx::Scratch& scratch, int32_t margin) {
    MapPair maps{scratch.Mono(0), scratch.Mono(1)};
    qvlfx::Piece(FxRow_EdgeStrengthToMono, nullptr, c.Grown(margin), c.pixels, nullptr, nullptr,
                 maps.cur);
    return maps;
}

void Roughen(const Canvas& c, MapPair& maps, FxRoughenParams k, int32_t first, int32_t second) {
    MapPass(FxRow_RoughenMono, &k, c.Grown(first), maps);
    MapPass(FxRow_RoughenMono, &k, c.Grown(second), maps);
}

// `count` passes that grow the lines by a pixel each, from margin `from` - 1 down.
void Grow(const Canvas& c, MapPair& maps, int32_t from, int32_t count) {
    for (int32_t i = 1; i <= count; ++i)
        MapPass(FxRow_MeanOfHigherNeighboursMono, nullptr, c.Grown(from - i), maps);
}

void MonoSpan(QvlSpanKernel kernel, void* params, const QvlFxRegion& r, float* map) {
    qvlfx::Span(kernel, params, r, nullptr, nullptr, nullptr, map);
}

void Saturate(const QvlFxRegion& r, float factor, QvlRgbaPixel* pixels) {
    FxFactorParams k{factor};
    qvlfx::Span(FxRow_Saturation, &k, r, nullptr, pixels);
}

void PosterizeLinear(const QvlFxRegion& r, float step, QvlRgbaPixel* pixels) {
    FxPosterizeParams k{step, step, step, 0, 0, 0};
    qvlfx::Span(FxRow_PosterizeLinear, &k, r, nullptr, pixels);
}

} // namespace

namespace ns_GfxLayFx_FantasyLook {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const Canvas c(rec);
    const s_Pars& p = As<s_Pars>(base);
    const int32_t L = p.lineSize, d = p.lineSpread - 1;
    const double s = p.softness / 100.0, k = p.coating / 100.0;
    const double b = (p.colourBoost / 100.0) * (p.colourBoost / 100.0);
    const float s1 = float(20.0 * s + 1.0), s2 = float(s + 1.0);
    const int32_t half = L / 2, rest = L - half, M = L + 2 * d + 2;
    const int32_t e1 = qvlfx::Reach(s1), e2 = qvlfx::Reach(s2);
    qvlfx::Scratch scratch(c, 1, 2);
    if (!scratch.Ok()) return false;
    QvlRgbaPixel* colour = scratch.Colour(0);

    // The line map: edges, thinned, grown to the line size and roughened by the spread.
    MapPair maps = EdgeMap(c, scratch, M);
    MapPass(FxRow_Min3x3Mono, nullptr, c.Grown(M - 1), maps);
    MapPass(FxRow_Min3x3Mono, nullptr, c.Grown(M - 2), maps);
    Grow(c, maps, M - 2, rest);
    if (d > 0) Roughen(c, maps, FxRoughenParams{0.5f, 0.1f, d, d}, half + d, half);
    Grow(c, maps, half, half);
    FxMidFactorParams lines{0.01f, 16.0f};
    MonoSpan(FxRow_MonoContrast, &lines, c.Grown(0), maps.cur);

    // The primer: posterized, softened by a blurred copy laid over it, blurred.
    const QvlFxRegion wide = c.Grown(e1 + e2), near = c.Grown(e2), r = c.Grown(0);
    PosterizeLinear(wide, 0.125f, c.pixels);
    qvlfx::Span(FxRow_Copy, nullptr, wide, c.pixels, colour);
    if (!qvlfx::BlurRgba(c.Grown(e2, colour), s1, s1)) return false;
    FxBlendParams over{0.9175f, 0};
    qvlfx::Span(FxRow_BlendByMode, &over, near, colour, c.pixels);
    if (!qvlfx::BlurRgba(c.Grown(0, c.pixels), s2, s2)) return false;
    FxAmountParams coat{float(1.0 - k)};
    qvlfx::Span(FxRow_MixTowardSource, &coat, r, c.backup, c.pixels);
    Saturate(r, float(5.0 * b + 0.25), c.pixels);

    // The line colour from the old pixels, laid over the primer where the lines are.
    qvlfx::Span(FxRow_Copy, nullptr, near, c.backup, colour);
    PosterizeLinear(near, 0.25f, colour);
    if (!qvlfx::BlurRgba(c.Grown(0, colour), s2, s2)) return false;
    Saturate(r, float(0.5 + b), colour);
    MonoSpan(FxRow_MonoInvert, nullptr, r, maps.cur);
    qvlfx::Span(FxRow_BlendThroughMask, nullptr, r, colour, c.pixels, maps.cur);
    return true;
}
} // namespace ns_GfxLayFx_FantasyLook

namespace ns_GfxLayFx_Frost {
bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {
    const Canvas c(rec);
    const s_Pars& p = As<s_Pars>(base);
    const int32_t S = p.spread, P = p.patchSize;
    const double s = p.softness / 100.0, cov = p.coverage / 100.0;
    const float w0 = float(2.5 * s + 0.5);
    const int32_t q = P / 2 + 1, e = qvlfx::Reach(w0), M = P + 2 * S + 5 + 2 * q + e;
    qvlfx::Scratch scratch(c, 0, 2);
    if (!scratch.Ok()) return false;

    // The frost map: edges, roughened, thresholded by the coverage, grown into patches,
    // roughened, softened and frayed; inverted, so that frost is 0.
    MapPair maps = EdgeMap(c, scratch, M);
    Roughen(c, maps, FxRoughenParams{0.5f, 1.0f, S, S}, M - S, M - 2 * S);
    FxMidFactorParams threshold{float(0.9 * (1.0 - cov)), float(3.0 * cov * cov + 2.0)};
    MonoSpan(FxRow_MonoContrast, &threshold, c.Grown(M - 2 * S), maps.cur);
    Grow(c, maps, M - 2 * S, P);
    const float opaque = float(0.75 - 0.5 * s);
    Roughen(c, maps, FxRoughenParams{float(0.5 * s + 0.5), opaque, q, q}, M - 2 * S - P - q,
            M - 2 * S - P - 2 * q);
    if (!qvlfx::BlurMono(c.Grown(5, maps.cur), w0, w0)) return false;
    Roughen(c, maps, FxRoughenParams{1.0f, opaque, 2, 2}, 3, 1);
    MonoSpan(FxRow_MonoInvert, nullptr, c.Grown(1), maps.cur);

    // The frost colour: bright blurred noise over the old pixels through the map.
    FxNoiseParams noise{1.0f, 0.5f};
    qvlfx::Span(FxRow_RandomColourNoise, &noise, c.Grown(8), nullptr, c.pixels);
    FxContrastRgbParams bright{1.5f, 1.5f, 1.5f, 0.45f, 0.45f, 0.45f};
    qvlfx::Span(FxRow_ContrastRgb, &bright, c.Grown(8), nullptr, c.pixels);
    if (!qvlfx::BlurRgba(c.Grown(0, c.pixels), 2.0f, 2.0f)) return false;
    qvlfx::Span(FxRow_MergeResultMasked, nullptr, c.Grown(0), c.backup, c.pixels, maps.cur);
    return true;
}
} // namespace ns_GfxLayFx_Frost
