// The tonal kernel of the dodge and burn tools, their colour changes and their bands.
#include "paint/QvlToolTonal.h"

#include "paint/QvlDab.h"

#include <algorithm>
#include <cmath>

// Lightens or darkens colours by how near their R + G + B lies to a tone band. The shared kernel
// weighs the backup pixel, lets the tool's AdjustColor change a copy of its colour, and writes a
// blend of the two over the layer with the backup's alpha. The weight falls linearly from the
// centre, and a NaN sum gives 0. Constructors set only the catalogue row and band, so the
// highlight and shadow tools inherit the midtones' colour change.
float QvlTool_RgbSumBandWeight(float r, float g, float b, float centre, float halfWidth) {
    const float d = std::fabs(r + g + b - centre);
    return halfWidth > d ? (halfWidth - d) / halfWidth : 0.0f;
}

void cQvl_ToolRgbSumSelectiveAdjuster::SetRow(QvlToolId toolId, const char* toolName,
                                              QvlTonalBand band, QvlToolId complement) {
    id = toolId;
    name = toolName;
    bandCentre = band.centre;
    bandHalfWidth = band.halfWidth;
    complementId = complement;
}

void cQvl_ToolRgbSumSelectiveAdjuster::AdjustColor(float&, float&, float&) {}

void cQvl_ToolRgbSumSelectiveAdjuster::PixelKernel(QvlDabRecord* dab) {
    if (!weightFn) return;
    QvlDab_ForEachGatedPixel(dab, [&](QvlRgbaPixel& l, const QvlRgbaPixel& o, float c) {
        if (!(c > 0.0f) || !(o.a > 0.0f)) return;
        const float q = weightFn(o.r, o.g, o.b, bandCentre, bandHalfWidth);
        if (!(q > 0.0f)) return;
        // Doubling the weight before the cap gives the inner half of the band the full effect: sum
        // 3.75 in the highlights has q 0.75, so t is c.
        const float t = std::min(1.0f, 2.0f * q) * c, k = 1.0f - t;
        float r = o.r, g = o.g, b = o.b;
        AdjustColor(r, g, b);
        l = {k * o.r + t * r, k * o.g + t * g, k * o.b + t * b, o.a};
    });
}

// ---- Dodge ----

cQvl_Tool_DodgeMidtones::cQvl_Tool_DodgeMidtones() {
    SetRow(23, "Dodge Midtones", kQvlBandMidtones, 26);
}
cQvl_Tool_DodgeHighlights::cQvl_Tool_DodgeHighlights() {
    SetRow(24, "Dodge Highlights", kQvlBandHighlights, 27);
}
cQvl_Tool_DodgeShadows::cQvl_Tool_DodgeShadows() {
    SetRow(25, "Dodge Shadows", kQvlBandShadows, 28);
}

// Each channel lifted by how far it stands above the mean, and by a little more. The bracket
// is rounded to a float before it is compared.
void cQvl_Tool_DodgeMidtones::AdjustColor(float& r, float& g, float& b) {
    // Taken before the loop, because the channels are overwritten in place and a later one would
    // otherwise see a changed mean.
    const double m = (double(r) + double(g) + double(b)) / 3.0;
    for (float* x : {&r, &g, &b}) {
        const float bracket = float(1.65 * double(*x) - m + 0.125);
        *x = float(double(*x) + double(std::max(0.0f, bracket)) + 0.1);
    }
}

// ---- Burn ----

cQvl_Tool_BurnMidtones::cQvl_Tool_BurnMidtones() {
    SetRow(26, "Burn Midtones", kQvlBandMidtones, 23);
}
cQvl_Tool_BurnHighlights::cQvl_Tool_BurnHighlights() {
    SetRow(27, "Burn Highlights", kQvlBandHighlights, 24);
}
cQvl_Tool_BurnShadows::cQvl_Tool_BurnShadows() {
    SetRow(28, "Burn Shadows", kQvlBandShadows, 25);
}

void cQvl_Tool_BurnMidtones::AdjustColor(float& r, float& g, float& b) {
    for (float* x : {&r, &g, &b}) {
        // A positive value is halved and lowered by 0.05, so 1.25 becomes 0.575; a negative one
        // only loses the 0.05.
        const double v = double(*x);
        *x = float(v - (std::max(0.0, 0.5 * v) + 0.05));
    }
}
