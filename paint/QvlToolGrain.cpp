// The grain kernel of "Chalk" and "Crayon".
#include "paint/QvlToolGrain.h"

#include "foundation/KivRandom.h"
#include "paint/QvlDab.h"
#include "paint/QvlPen.h"

#include <algorithm>

// One pixel kernel serves both tools. It asks the virtual GetGrain for the share and depth of the
// grain, so Crayon replaces two numbers and inherits the blending.
cQvl_Tool_Chalk::cQvl_Tool_Chalk() {
    id = 6;
    name = "Chalk";
    complementId = 5;
}

void cQvl_Tool_Chalk::GetGrain(int32_t* rate, float* depth) {
    *rate = 500000;
    *depth = 0.5f;
}

cQvl_Tool_Crayon::cQvl_Tool_Crayon() {
    id = 7;
    name = "Crayon";
}

void cQvl_Tool_Crayon::GetGrain(int32_t* rate, float* depth) {
    *rate = 990000;
    *depth = 0.25f;
}

void cQvl_Tool_Chalk::PixelKernel(QvlDabRecord* dab) {
    const float* color = dab->colors[kQvlColorPaint];
    if (!color) return;
    int32_t rate = 0;
    float depth = 0;
    GetGrain(&rate, &depth);
    const float limit = depth * dab->strength;
    // Each pixel is blended from its backup value o, so grain rolled for an earlier dab does not
    // build up.
    QvlDab_ForEachGatedPixel(dab, [&](QvlRgbaPixel& l, const QvlRgbaPixel& o, float c) {
        float e = c;
        if (int32_t(KivRandom_Range(999999)) < rate)
            e = std::max(0.0f, c - float(KivRandom_Range(65536)) / 65536.0f * limit);
        // With o.a 0.5 and e 0.5, a is 0.75 and the paint's share e / a is 2/3.
        const float a = (1.0f - e) * o.a + e;
        if (a > 0.0f)
            l = QvlPen_MixToward(o, e / a, color, a);
        else
            l = {o.r, o.g, o.b, a};
    });
}
