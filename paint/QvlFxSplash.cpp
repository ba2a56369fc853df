// The splashes: sparse random dots blurred into blobs whose edges alpha contrast sharpens,
// brightened or saturated, and optionally shaded for a raised look.
#include "paint/QvlFxSplash.h"

#include "paint/QvlFxPasses.h"

#include "picture/FxBlur.h"
#include "picture/FxRow.h"
#include "picture/QvlMath.h"

#include <algorithm>

using qvlfx::Canvas;
using qvlfx::SplashColour;
using qvlfx::SplashKind;
using qvlfx::SplashPlan;

namespace {

// The constants of a splash's row.
struct SplashRow {
    float firstDiv, firstAdd;   // first width = size / firstDiv + firstAdd
    float secondK;              // second = secondK x first
    float thirdK, thirdAdd;     // third = thirdK x first + thirdAdd
    float t3K;                  // t3 = t3K x min(sizes) + 0.5
    float densityK, densityAdd; // densityK x (c - 0.5) / (sx sy r + 8) + densityAdd + 0.0001
    float opaque;
    float a1, fK, fAdd;   // first mid; F = fK x r + fAdd
    float a2Mid, a2RootK; // a2 = a2Mid - (a2RootK x sqrt r + 0.1) x (c - 0.5)
    // These three go into the plan as they stand, whatever the sizes.
    float h, low, high;
};

// PlanSplash indexes this table with int(kind), so the rows must stay in the order of SplashKind.
// The values are matched to the fields of SplashRow by position alone.
constexpr SplashRow kRows[] = {
    // Mother Of Pearl
    {12, 0.1f, 1.5f, 2.5f, 0.75f, 0.11f, 0.2f, 0.05f, 1.0f, 0.05f, 3.5f, 4, 0.21f, 0.025f, 1.65f,
     -0.2f, 1.25f},
    // Funky
    {5, 0, 0.5f, 1.5f, 2, 0.2f, 2, 0.5f, 0.5f, 0.375f, 2.1f, 2, 0.4f, 0.03f, 1.5f, -0.1f, 1.2f},
    // Tropical
    {5, 0, 0.5f, 1.5f, 2, 0.11f, 2, 0.5f, 0.5f, 0.375f, 2.1f, 2, 0.4f, 0.03f, 1.65f, -0.2f, 1.5f},
    // Neon
    {5, 0, 0.5f, 1.5f, 2, 0.11f, 2, 0.5f, 0.5f, 0.375f, 2.1f, 2, 0.4f, 0.03f, 1.65f, 0, 2.5f},
};

// A saturation has no mid; Colour does not read it for this kind.
SplashColour Saturation(double k) {
    return SplashColour{SplashColour::kSaturation, 0.0f, float(k)};
}
SplashColour Contrast(double mid, double k) {
    return SplashColour{SplashColour::kContrast, float(mid), float(k)};
}

// Derives the colour passes from the first widths. The plan must come in value-initialised: kinds
// that set no b2 leave it at kNone, which Colour passes over.
void ColourPasses(SplashKind kind, double sx, double sy, SplashPlan& p) {
    const double lo = std::min(sx, sy), hi = std::max(sx, sy);
    p.aBeforeAlpha = kind == SplashKind::kMotherOfPearl;
    switch (kind) {
    case SplashKind::kMotherOfPearl: {
        // With first widths 1 and 4, k = 0.12 x (1 + 2) + 0.75 = 1.11. b1 gets half of that,
        // 0.555, and b2 a contrast factor of (1 + 1) x 0.005 + 1.1 = 1.11.
        const double k = 0.12 * (lo + MathSqrt(hi)) + 0.75;
        p.a = Saturation(k);
        p.b1 = Saturation(k / 2);
        p.b2 = Contrast(0.2, (0.25 * hi + lo) * 0.005 + 1.1);
        break;
    }
    case SplashKind::kFunky:
        // First widths 6 and 8 give 1.5 x 14 + 4 = 25 for both passes, where Tropical and Neon get
        // 9.6 and then half of it, 4.8.
        p.a = p.b1 = Contrast(0.5, 1.5 * (sx + sy) + 4);
        break;
    case SplashKind::kTropical: {
        const double g = 0.4 * (sx + sy) + 4;
        p.a = Contrast(0.5, g);
        p.b1 = Contrast(0.5, g / 2);
        break;
    }
    case SplashKind::kNeon: {
        const double g = 0.4 * (sx + sy) + 4;
        p.a = Saturation(g);
        p.b1 = Saturation(g / 2);
        break;
    }
    }
}

// Runs in place on pixels; kNone matches neither branch and leaves them as they are.
void Colour(const SplashColour& k, const QvlFxRegion& r, QvlRgbaPixel* pixels) {
    if (k.kind == SplashColour::kSaturation) {
        FxFactorParams f{k.factor};
        qvlfx::Span(FxRow_Saturation, &f, r, nullptr, pixels);
    } else if (k.kind == SplashColour::kContrast) {
        FxContrastRgbParams f{k.mid, k.mid, k.mid, k.factor, k.factor, k.factor};
        qvlfx::Span(FxRow_ContrastRgb, &f, r, nullptr, pixels);
    }
}

void AlphaContrast(float mid, float factor, const QvlFxRegion& r, QvlRgbaPixel* pixels) {
    FxMidFactorParams k{mid, factor};
    qvlfx::Span(FxRow_AlphaContrast, &k, r, nullptr, pixels);
}

} // namespace

// The layer's alpha must be finished out to Reach(t3) around the rectangle, because the blur of
// the map reads that far; RunSplash leaves just that margin. When the blur fails, only the map has
// been written here, not the layer.
bool qvlfx::ShadeSplash(const Canvas& c, const SplashPlan& p, QvlRgbaPixel* colour, float* map) {
    const QvlFxRegion r = c.Grown(0);
    qvlfx::Span(FxRow_AlphaToMono, nullptr, c.Grown(qvlfx::Reach(p.t3)), c.pixels, nullptr, nullptr,
                map);
    FxMidFactorParams twice{0, 2}, steep{1, p.h};
    qvlfx::Span(FxRow_MonoContrast, &twice, c.Grown(qvlfx::Reach(p.t3)), nullptr, nullptr, nullptr,
                map);
    if (!qvlfx::BlurMono(c.Grown(0, map), p.t3, p.t3)) return false;
    qvlfx::Span(FxRow_MonoContrast, &steep, r, nullptr, nullptr, nullptr, map);
    FxMonoMergeParams square{1.0f, 4};
    qvlfx::Span(FxRow_MonoMergeBySelMode, &square, r, nullptr, nullptr, map, map);
    FxRangeParams clamp{p.low, p.high};
    qvlfx::Span(FxRow_ClampRgb, &clamp, r, nullptr, c.pixels);
    // The clamped colours are set aside first, because the next pass takes the layer's colour to 0
    // (mid 0, factor 0). The mix then combines the two by the map.
    qvlfx::Span(FxRow_Copy, nullptr, r, c.pixels, colour);
    FxContrastRgbParams black{0, 0, 0, 0, 0, 0};
    qvlfx::Span(FxRow_ContrastRgb, &black, r, nullptr, c.pixels);
    qvlfx::Span(FxRow_MixResultMasked, nullptr, r, colour, c.pixels, map);
    return true;
}

namespace {

bool RunSplash(SplashKind kind, const QvlFxApplyRecord& rec, const QvlFxSplashPars& pars) {
    const Canvas c(rec);
    const SplashPlan p = qvlfx::PlanSplash(kind, pars);
    const bool look3d = pars.look3d != 0;
    qvlfx::Scratch scratch(c, 1, look3d ? 1 : 0);
    // No pass has run yet, so a refusal leaves the layer's pixels as they were.
    if (!scratch.Ok()) return false;
    using qvlfx::Reach;
    const int32_t shade = look3d ? Reach(p.t3) : 0;
    // The margin starts as the sum of the reaches still to come and shrinks as the passes use it
    // up, so each blur finds finished pixels around its region. The 1 is for the sharpening. Funky
    // with a first width of 6 has reaches 22, 11 and 39: 73 at the start, then 51, 40, 39 and 0,
    // or shade with the 3D look.
    int32_t mx = Reach(p.s2x) + Reach(p.sx) + 1 + Reach(p.s3x) + shade;
    int32_t my = Reach(p.s2y) + Reach(p.sy) + 1 + Reach(p.s3y) + shade;

    FxNoiseParams dots{p.density, p.opaque};
    qvlfx::Span(FxRow_RandomColourNoise, &dots, c.Grown(mx, my), nullptr, c.pixels);
    mx -= Reach(p.sx), my -= Reach(p.sy);
    if (!qvlfx::BlurRgba(c.Grown(mx, my, c.pixels), p.sx, p.sy)) return false;
    // Pass A runs once, on one side or the other of the first alpha contrast.
    if (p.aBeforeAlpha) Colour(p.a, c.Grown(mx, my), c.pixels);
    AlphaContrast(p.a1, p.F, c.Grown(mx, my), c.pixels);
    if (!p.aBeforeAlpha) Colour(p.a, c.Grown(mx, my), c.pixels);
    mx -= Reach(p.s2x), my -= Reach(p.s2y);
    if (!qvlfx::BlurRgba(c.Grown(mx, my, c.pixels), p.s2x, p.s2y)) return false;
    AlphaContrast(p.a2, p.F, c.Grown(mx, my), c.pixels);
    mx -= 1, my -= 1;
    FxSharpenParams sharpen{4.0f};
    // A 3 x 3 kernel run in place would read neighbours it had already overwritten, so the result
    // goes to scratch and is copied back.
    qvlfx::Piece(FxRow_Sharpen3x3, &sharpen, c.Grown(mx, my), c.pixels, scratch.Colour(0));
    qvlfx::Span(FxRow_Copy, nullptr, c.Grown(mx, my), scratch.Colour(0), c.pixels);
    Colour(p.b1, c.Grown(mx, my), c.pixels);
    Colour(p.b2, c.Grown(mx, my), c.pixels);
    mx -= Reach(p.s3x), my -= Reach(p.s3y);
    if (!qvlfx::BlurRgba(c.Grown(mx, my, c.pixels), p.s3x, p.s3y)) return false;
    // Same mid as after the second blur, but softness lowers the factor here.
    AlphaContrast(p.a2, p.lastFactor, c.Grown(mx, my), c.pixels);
    // ShadeSplash applies the same clamp itself, before it darkens, so this path leaves before the
    // one below.
    if (look3d) return qvlfx::ShadeSplash(c, p, scratch.Colour(0), scratch.Mono(0));
    FxRangeParams clamp{p.low, p.high};
    qvlfx::Span(FxRow_ClampRgb, &clamp, c.Grown(0), nullptr, c.pixels);
    return true;
}

} // namespace

namespace qvlfx {

SplashPlan PlanSplash(SplashKind kind, const QvlFxSplashPars& pars) {
    const SplashRow& row = kRows[int(kind)];
    const double xs = pars.sizeX, ys = pars.sizeY;
    const double cov = pars.coverage / 100.0, f = pars.softness / 100.0;
    SplashPlan p{};
    // Funky with sizes 30 and 40: first widths 6 and 8, so r = 10, second widths 3 and 4, third
    // widths 11 and 14, t3 = 0.2 x 30 + 0.5 = 6.5 and F = 23.
    const double sx = xs / row.firstDiv + row.firstAdd, sy = ys / row.firstDiv + row.firstAdd;
    const double r = MathSqrt(sx * sx + sy * sy), rootR = MathSqrt(r);
    p.sx = float(sx), p.sy = float(sy);
    p.s2x = float(row.secondK * sx), p.s2y = float(row.secondK * sy);
    p.s3x = float(row.thirdK * sx + row.thirdAdd), p.s3y = float(row.thirdK * sy + row.thirdAdd);
    p.t3 = float(row.t3K * std::min(xs, ys) + 0.5);
    // At coverage 50 the first term is 0. The 8 keeps the divisor above 0 when both widths are 0.
    p.density = float(row.densityK * (cov - 0.5) / (sx * sy * r + 8.0) + row.densityAdd + 0.0001);
    p.opaque = row.opaque;
    const double F = row.fK * r + row.fAdd;
    p.a1 = row.a1, p.F = float(F);
    // For r = 10 Funky's mid is 0.4 at coverage 50 and about 0.497 at 0. Full coverage does not
    // follow the formula, which would give about 0.303, but drops the mid to 0.
    p.a2 =
        pars.coverage >= 100 ? 0.0f : float(row.a2Mid - (row.a2RootK * rootR + 0.1) * (cov - 0.5));
    // With F = 23, softness 0 keeps 23, 50 gives 12 and 100 gives 1.
    p.lastFactor = float((F - 1.0) * (1.0 - f) + 1.0);
    ColourPasses(kind, sx, sy, p);
    p.h = row.h, p.low = row.low, p.high = row.high;
    return p;
}

} // namespace qvlfx

// The downcast is unchecked: the base handed to Apply must really be a QvlFxSplashPars.
#define QVL_FX_SPLASH_DRIVER(Word, Kind)                                                           \
    namespace ns_GfxLayFx_##Word {                                                                 \
        bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& base) {                           \
            return RunSplash(Kind, rec, static_cast<const QvlFxSplashPars&>(base));                \
        }                                                                                          \
    }
QVL_FX_SPLASH_DRIVER(MotherOfPearlSplash, SplashKind::kMotherOfPearl)
QVL_FX_SPLASH_DRIVER(FunkySplash, SplashKind::kFunky)
QVL_FX_SPLASH_DRIVER(TropicalSplash, SplashKind::kTropical)
QVL_FX_SPLASH_DRIVER(NeonSplash, SplashKind::kNeon)
#undef QVL_FX_SPLASH_DRIVER
