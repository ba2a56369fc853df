// The effects' global records and the cost of those whose running time follows a setting.
// Costs are computed in double from the fields (ints through float first) and returned as
// float.
#include "paint/QvlFxPars.h"

namespace {

// The record as its own type, for the cost functions.
template <class P> const P& As(const QvlFxBase& p) {
    // The cast is unchecked, so a cost function must be handed a record of its own effect. That
    // holds because each constructor stores its lambda in the record it is building.
    return static_cast<const P&>(p);
}

// Rounds to float before widening, so an int beyond 24 bits loses its low bits: 16777217 counts as
// 16777216.
double F(int32_t v) {
    return double(float(v));
}

} // namespace

namespace ns_GfxLayFx_MotionBlur {
s_Pars::s_Pars() {
    offersStrength = 1;
    // The lambda captures nothing and reads the record it is given, so a copied record is costed
    // by its own fields. The default range of 50 gives 0.7 * 50 = 35.
    cost = [](const QvlFxBase& p) { return float(0.7 * F(As<s_Pars>(p).range)); };
}
} // namespace ns_GfxLayFx_MotionBlur

namespace ns_GfxLayFx_GaussianBlur {
s_Pars::s_Pars() {
    offersStrength = 1;
    // The default radius of 4.5 gives 5.625.
    cost = [](const QvlFxBase& p) { return float(1.25 * double(As<s_Pars>(p).radius)); };
}
} // namespace ns_GfxLayFx_GaussianBlur

namespace ns_GfxLayFx_GaussianBlur_xy {
s_Pars::s_Pars() {
    offersStrength = 1;
    cost = [](const QvlFxBase& p) {
        const s_Pars& s = As<s_Pars>(p);
        // The radii are summed, not multiplied, so one long axis costs as much as two shorter ones
        // with the same sum: (12.5 + 3.25) * 0.65 is about 10.24.
        return float((double(s.radiusX) + double(s.radiusY)) * 0.65);
    };
}
} // namespace ns_GfxLayFx_GaussianBlur_xy

namespace ns_GfxLayFx_UnsharpMask {
s_Pars::s_Pars() {
    // The 1.5 is a fixed share that stays even at radius 0; the default radius of 1.75 gives
    // 3.6875.
    cost = [](const QvlFxBase& p) { return float(double(As<s_Pars>(p).radius) * 1.25 + 1.5); };
}
} // namespace ns_GfxLayFx_UnsharpMask

namespace ns_GfxLayFx_UnsharpMask_xy {
s_Pars::s_Pars() {
    // The shared base struct gives these radii, amounts and thresholds no initial values, so every
    // one must be set here; only `link` has a default there.
    radiusX = 5.0f, radiusY = 1.25f;
    amount[0] = 150.0f, amount[1] = 210.0f, amount[2] = 180.0f;
    threshold[0] = 0.02f, threshold[1] = 0.03f, threshold[2] = 0.01f;
    cost = [](const QvlFxBase& p) {
        const s_Pars& s = As<s_Pars>(p);
        // With the defaults: 6.25 * 0.65 + 1.5 = 5.5625.
        return float((double(s.radiusX) + double(s.radiusY)) * 0.65 + 1.5);
    };
}
} // namespace ns_GfxLayFx_UnsharpMask_xy

namespace ns_GfxLayFx_BloomRgb_xy {
s_Pars::s_Pars() {
    offersStrength = 1;
    // As for Unsharp Mask RGB, the base leaves these fields unset, so none of them may be dropped
    // here.
    radiusX = 15.0f, radiusY = 12.5f;
    amount[0] = 150.0f, amount[1] = 210.0f, amount[2] = 300.0f;
    threshold[0] = 0.75f, threshold[1] = 0.7f, threshold[2] = 0.8f;
    cost = [](const QvlFxBase& p) {
        const s_Pars& s = As<s_Pars>(p);
        // With the defaults: 27.5 * 0.65 + 6 = 23.875.
        return float((double(s.radiusX) + double(s.radiusY)) * 0.65 + 6.0);
    };
}
} // namespace ns_GfxLayFx_BloomRgb_xy

// Sizes and softness differ per splash, while coverage starts at 50 for all four; `look3d` keeps
// its default from the header.
QvlFxSplashPars::QvlFxSplashPars(int32_t x, int32_t y, int32_t soft)
    : sizeX(x), sizeY(y), softness(soft), coverage(50) {
    mode = 0, offersModeChoice = 1, offersStrength = 1;
}

// Defines the constructor and the global record together, which is why the splashes are missing
// from the list of records below. `factor` and `offset` are pasted into the lambda as literals, so
// it needs no captures.
#define QVL_FX_SPLASH_PARS(Word, x, y, soft, factor, offset)                                       \
    namespace ns_GfxLayFx_##Word {                                                                 \
        s_Pars::s_Pars() : QvlFxSplashPars(x, y, soft) {                                           \
            cost = [](const QvlFxBase& p) {                                                        \
                const s_Pars& s = As<s_Pars>(p);                                                   \
                return float((F(s.sizeX) + F(s.sizeY)) * factor + offset);                         \
            };                                                                                     \
        }                                                                                          \
        s_Pars gPars;                                                                              \
    }
QVL_FX_SPLASH_PARS(NeonSplash, 70, 70, 25, 1.1, 15.0)
QVL_FX_SPLASH_PARS(TropicalSplash, 90, 45, 25, 1.1, 17.0)
QVL_FX_SPLASH_PARS(FunkySplash, 50, 50, 25, 1.1, 18.0)
QVL_FX_SPLASH_PARS(MotherOfPearlSplash, 100, 100, 1, 1.2, 19.0)
#undef QVL_FX_SPLASH_PARS

namespace ns_GfxLayFx_FantasyLook {
s_Pars::s_Pars() {
    offersStrength = 1;
    // Only softness moves this cost; line size, spread, coating and colour boost do not. The
    // default of 25 gives 25 * 0.2 + 18 = 23.
    cost = [](const QvlFxBase& p) { return float(F(As<s_Pars>(p).softness) * 0.2 + 18.0); };
}
} // namespace ns_GfxLayFx_FantasyLook

// The global records, set to their defaults when the program starts.
namespace ns_GfxLayFx_BrightnessRgb {
// These define the `extern` records of the header. Static initialisers in other files may take
// their addresses but should not read their fields, since the order of initialisation between
// files is not fixed.
s_Pars gPars;
}
namespace ns_GfxLayFx_Contrast {
s_Pars gPars;
}
namespace ns_GfxLayFx_ContrastRgb {
s_Pars gPars;
}
namespace ns_GfxLayFx_SaturationRgb {
s_Pars gPars;
}
namespace ns_GfxLayFx_ChannelMixer {
s_Pars gPars;
}
namespace ns_GfxLayFx_PosterizeRgb {
s_Pars gPars;
}
namespace ns_GfxLayFx_Cover {
s_Pars gPars;
}
namespace ns_GfxLayFx_Erase {
s_Pars gPars;
}
namespace ns_GfxLayFx_Gen_Noise {
s_Pars gPars;
}
namespace ns_GfxLayFx_Roughen {
s_Pars gPars;
}
namespace ns_GfxLayFx_MotionBlur {
s_Pars gPars;
}
namespace ns_GfxLayFx_GaussianBlur {
s_Pars gPars;
}
namespace ns_GfxLayFx_GaussianBlur_xy {
s_Pars gPars;
}
namespace ns_GfxLayFx_UnsharpMask {
s_Pars gPars;
}
namespace ns_GfxLayFx_UnsharpMask_xy {
s_Pars gPars;
}
namespace ns_GfxLayFx_Sharpen {
// The constructor is inline in the header and sets a fixed `costFactor` instead of a cost
// function; Laplace and Frost do the same.
s_Pars gPars;
}
namespace ns_GfxLayFx_Laplace {
s_Pars gPars;
}
namespace ns_GfxLayFx_BloomRgb_xy {
s_Pars gPars;
}
namespace ns_GfxLayFx_Frost {
s_Pars gPars;
}
namespace ns_GfxLayFx_FantasyLook {
s_Pars gPars;
}

// Assigns a fresh record over each global, which also restores the base fields such as `mode` and
// `cost`. The objects stay where they are, so pointers to them remain valid. A new effect needs
// its own line here, or its edits leak from one test into the next.
void QvlFxPars_ResetForTests() {
#define QVL_FX_RESET(Word) ns_GfxLayFx_##Word::gPars = ns_GfxLayFx_##Word::s_Pars();
    QVL_FX_RESET(BrightnessRgb)
    QVL_FX_RESET(Contrast)
    QVL_FX_RESET(ContrastRgb)
    QVL_FX_RESET(SaturationRgb)
    QVL_FX_RESET(ChannelMixer)
    QVL_FX_RESET(PosterizeRgb)
    QVL_FX_RESET(Cover)
    QVL_FX_RESET(Erase)
    QVL_FX_RESET(Gen_Noise)
    QVL_FX_RESET(Roughen)
    QVL_FX_RESET(MotionBlur)
    QVL_FX_RESET(GaussianBlur)
    QVL_FX_RESET(GaussianBlur_xy)
    QVL_FX_RESET(UnsharpMask)
    QVL_FX_RESET(UnsharpMask_xy)
    QVL_FX_RESET(Sharpen)
    QVL_FX_RESET(Laplace)
    QVL_FX_RESET(BloomRgb_xy)
    QVL_FX_RESET(NeonSplash)
    QVL_FX_RESET(TropicalSplash)
    QVL_FX_RESET(FunkySplash)
    QVL_FX_RESET(MotherOfPearlSplash)
    QVL_FX_RESET(Frost)
    QVL_FX_RESET(FantasyLook)
#undef QVL_FX_RESET
}
