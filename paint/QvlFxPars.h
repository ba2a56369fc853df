// The 24 effects: per effect its parameter record with the defaults (one global instance,
// `gPars`, for the whole run, edited in place by its dialog; the fixed menu items make
// records of their own), its driver and its dialog builder (QvlFxDialogs.cpp). The drivers
// of the colour, opacity and noise effects are QvlFxColor.cpp; the blur, Fantasy Look, Frost
// and splash drivers are QvlFxBlur.cpp, QvlFxLooks.cpp and QvlFxSplash.cpp.
#pragma once

#include "paint/QvlFxBox.h"

#include <cstdint>

class cKiv_InterfaceGadget;

using QvlFxBase = cQvl_FxBox::s_BasePars_Gfx;

// What every effect's namespace declares besides its record.
#define QVL_FX_EFFECT_FUNCTIONS                                                                    \
    extern s_Pars gPars;                                                                           \
    bool Apply(const QvlFxApplyRecord& rec, const QvlFxBase& pars);                                \
    cKiv_InterfaceGadget* BuildDialog(cKiv_Window* window);

namespace ns_GfxLayFx_BrightnessRgb {
struct s_Pars : QvlFxBase {
    int32_t r = 140, g = 110, b = 90;
    int32_t link = 0;
    s_Pars() { reach = 0; }
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
void ToggleLink(cKiv_Window* window, KivMouseZone* zone);
} // namespace ns_GfxLayFx_BrightnessRgb

namespace ns_GfxLayFx_Contrast {
struct s_Pars : QvlFxBase {
    int32_t contrast = 125;
    s_Pars() { reach = 0; }
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
} // namespace ns_GfxLayFx_Contrast

namespace ns_GfxLayFx_ContrastRgb {
struct s_Pars : QvlFxBase {
    int32_t r = 125, g = 125, b = 125;
    int32_t link = 0;
    s_Pars() { reach = 0; }
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
void ToggleLink(cKiv_Window* window, KivMouseZone* zone);
} // namespace ns_GfxLayFx_ContrastRgb

namespace ns_GfxLayFx_SaturationRgb {
struct s_Pars : QvlFxBase {
    int32_t r = 130, g = 150, b = 125;
    int32_t link = 0;
    s_Pars() { reach = 0; }
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
void ToggleLink(cKiv_Window* window, KivMouseZone* zone);
} // namespace ns_GfxLayFx_SaturationRgb

namespace ns_GfxLayFx_ChannelMixer {
struct s_Pars : QvlFxBase {
    int32_t red[4] = {100, 0, 0, 0}; // R, G, B, A to red
    int32_t green[4] = {0, 100, 0, 0};
    int32_t blue[4] = {0, 0, 100, 0};
    int32_t levelR = 100, levelG = 100, levelB = 100;
    int32_t method = 1; // 1 Multiply, 0 Add Difference
    int32_t blackAndWhite = 0;
    s_Pars() { offersStrength = 1, reach = 0; }
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
void ToggleLink(cKiv_Window* window, KivMouseZone* zone);
} // namespace ns_GfxLayFx_ChannelMixer

namespace ns_GfxLayFx_PosterizeRgb {
struct s_Pars : QvlFxBase {
    int32_t r = 8, g = 8, b = 4;
    int32_t link = 0;
    int32_t curved = 0;
    s_Pars() { offersStrength = 1, reach = 0; }
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
void ToggleLink(cKiv_Window* window, KivMouseZone* zone);
} // namespace ns_GfxLayFx_PosterizeRgb

namespace ns_GfxLayFx_Cover {
struct s_Pars : QvlFxBase {
    int32_t opacity = 100;
    int32_t source = 0; // 0 left paint colour, 1 right
    s_Pars() { offersStrength = 1, reach = 0; }
};
QVL_FX_EFFECT_FUNCTIONS
} // namespace ns_GfxLayFx_Cover

namespace ns_GfxLayFx_Erase {
struct s_Pars : QvlFxBase {
    int32_t amount = 100; // the effect's own strength field
    s_Pars() { reach = 0; }
};
QVL_FX_EFFECT_FUNCTIONS
} // namespace ns_GfxLayFx_Erase

namespace ns_GfxLayFx_Gen_Noise {
struct s_Pars : QvlFxBase {
    int32_t density = 50, opaque = 25;
    s_Pars() { mode = 0, offersModeChoice = 1, offersStrength = 1, costFactor = 1.5f, reach = 0; }
};
QVL_FX_EFFECT_FUNCTIONS
} // namespace ns_GfxLayFx_Gen_Noise

namespace ns_GfxLayFx_Roughen {
struct s_Pars : QvlFxBase {
    int32_t rangeX = 5, rangeY = 5, density = 50, opaque = 25;
    s_Pars() { offersStrength = 1, costFactor = 2.0f, reach = 0; }
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
} // namespace ns_GfxLayFx_Roughen

namespace ns_GfxLayFx_MotionBlur {
struct s_Pars : QvlFxBase {
    int32_t range = 50;
    int32_t direction = 0; // 0 horizontal, 1 vertical
    s_Pars();
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
} // namespace ns_GfxLayFx_MotionBlur

namespace ns_GfxLayFx_GaussianBlur {
struct s_Pars : QvlFxBase {
    float radius = 4.5f;
    s_Pars();
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
} // namespace ns_GfxLayFx_GaussianBlur

namespace ns_GfxLayFx_GaussianBlur_xy {
struct s_Pars : QvlFxBase {
    float radiusX = 12.5f, radiusY = 3.25f;
    s_Pars();
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
} // namespace ns_GfxLayFx_GaussianBlur_xy

namespace ns_GfxLayFx_UnsharpMask {
struct s_Pars : QvlFxBase {
    float radius = 1.75f, amount = 150.0f, threshold = 0.01f;
    s_Pars();
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
} // namespace ns_GfxLayFx_UnsharpMask

// Unsharp Mask RGB and Bloom RGB share their fields' shape.
struct QvlFxRadiiAmountsThresholds : QvlFxBase {
    float radiusX, radiusY;
    float amount[3];
    float threshold[3];
    int32_t link = 0;
};

namespace ns_GfxLayFx_UnsharpMask_xy {
struct s_Pars : QvlFxRadiiAmountsThresholds {
    s_Pars();
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
} // namespace ns_GfxLayFx_UnsharpMask_xy

namespace ns_GfxLayFx_Sharpen {
struct s_Pars : QvlFxBase {
    int32_t intensity = 25;
    s_Pars() { costFactor = 3.5f; }
};
QVL_FX_EFFECT_FUNCTIONS
} // namespace ns_GfxLayFx_Sharpen

namespace ns_GfxLayFx_Laplace {
struct s_Pars : QvlFxBase {
    int32_t contrast = 125;
    int32_t appearance = 2; // Around Black, Black Plus, Around Grey, White Minus, Around White
    s_Pars() { offersStrength = 1, costFactor = 4.0f; }
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
} // namespace ns_GfxLayFx_Laplace

namespace ns_GfxLayFx_BloomRgb_xy {
struct s_Pars : QvlFxRadiiAmountsThresholds {
    s_Pars();
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
void ToggleLink(cKiv_Window* window, KivMouseZone* zone);
} // namespace ns_GfxLayFx_BloomRgb_xy

// The four splashes share their fields.
struct QvlFxSplashPars : QvlFxBase {
    int32_t sizeX, sizeY, softness, coverage;
    int32_t look3d = 1;
    QvlFxSplashPars(int32_t x, int32_t y, int32_t soft);
};
int32_t QvlFxSplash_CheckField(cKiv_Window* window, int32_t id, int32_t how);

#define QVL_FX_SPLASH(Word)                                                                        \
    namespace ns_GfxLayFx_##Word {                                                                 \
        struct s_Pars : QvlFxSplashPars {                                                          \
            s_Pars();                                                                              \
        };                                                                                         \
        QVL_FX_EFFECT_FUNCTIONS                                                                    \
    }
QVL_FX_SPLASH(NeonSplash)
QVL_FX_SPLASH(TropicalSplash)
QVL_FX_SPLASH(FunkySplash)
QVL_FX_SPLASH(MotherOfPearlSplash)
#undef QVL_FX_SPLASH

namespace ns_GfxLayFx_Frost {
struct s_Pars : QvlFxBase {
    int32_t spread = 25, patchSize = 10, softness = 25, coverage = 50;
    s_Pars() { offersStrength = 1, costFactor = 23.0f; }
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
} // namespace ns_GfxLayFx_Frost

namespace ns_GfxLayFx_FantasyLook {
struct s_Pars : QvlFxBase {
    int32_t lineSpread = 3, lineSize = 10, softness = 25, coating = 50, colourBoost = 50;
    s_Pars();
};
QVL_FX_EFFECT_FUNCTIONS
int32_t CheckField(cKiv_Window* window, int32_t id, int32_t how);
} // namespace ns_GfxLayFx_FantasyLook

#undef QVL_FX_EFFECT_FUNCTIONS

// The unsharp masks' span kernels; parameters: the Unsharp Mask record, or the Unsharp Mask
// RGB record. Source = the sharp pixels, destination = the blurred ones and the result.
void FxRow_UnsharpAddDifference(QvlSpan* span, void* params);
void FxRow_UnsharpAddDifferenceRgb(QvlSpan* span, void* params);

// Every global record back to its defaults (tests).
void QvlFxPars_ResetForTests();
