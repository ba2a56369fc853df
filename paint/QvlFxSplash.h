// The four splash effects share one skeleton; what differs is a row of constants and the
// two colour passes. The constants of a run are exposed for the tests.
#pragma once

#include "paint/QvlFxPasses.h"

namespace qvlfx {

enum class SplashKind { kMotherOfPearl, kFunky, kTropical, kNeon };

// A colour pass: none, a saturation, or a contrast around mid.
struct SplashColour {
    enum Kind { kNone, kSaturation, kContrast } kind = kNone;
    float mid = 0.0f, factor = 1.0f;
};

// What one run of a splash computes from its record.
struct SplashPlan {
    float sx, sy;   // first widths
    float s2x, s2y; // second widths
    float s3x, s3y; // third widths
    float t3;       // the 3D shading's width
    float density, opaque;
    float a1, F, a2;     // the alpha contrasts' mids and factor
    float lastFactor;    // the last alpha contrast's factor, (F - 1) x (1 - softness) + 1
    SplashColour a;      // colour pass A
    bool aBeforeAlpha;   // pass A runs before the first alpha contrast
    SplashColour b1, b2; // colour pass B, one or two passes
    float h;             // the shading's contrast
    float low, high;     // the final colour clamp
};

SplashPlan PlanSplash(SplashKind kind, const QvlFxSplashPars& pars);

// The 3D look over the rectangle: the colours darkened towards the shapes' transparent
// edges through a map of their alpha. Colour and map are whole-layer scratch. False when
// the map's blur cannot get its memory.
bool ShadeSplash(const Canvas& c, const SplashPlan& plan, QvlRgbaPixel* colour, float* map);

} // namespace qvlfx
