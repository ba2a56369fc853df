// HSV and HSL colour for linear-light floats that may leave 0..1.
//
// A negative smallest channel is carried as an offset and a largest channel above 1 as a
// scale (in HSV the value itself exceeds 1), so a colour comes back through the inverse
// conversion within float precision. Hue is a fraction of a turn: 0 red, 1/3 green, 2/3 blue.
//
// The blend kernels and the HSV filters call these for every pixel, so they are inline and
// written with selects instead of branches: the pixel loops that inline them stay
// vectorisable. Every result is the one the step-by-step rules give; a select only picks
// among values already computed, and a value not picked may be inf or NaN harmlessly.
#pragma once

#include <algorithm>

// (r, g, b) -> hue 0..1, saturation 0..1, value (may exceed 1), offset (<= 0).
inline void RgbToHsv(float r, float g, float b, float& hue, float& saturation, float& value,
                     float& offset);
// Hue is wrapped once into 0..1; a saturation above 1 pushes the channels beyond 0..value.
inline void HsvToRgb(float hue, float saturation, float value, float offset, float& r, float& g,
                     float& b);
// (r, g, b) -> hue 0..1, saturation 0..1, lightness 0..1, scale (>= 1), offset (<= 0).
inline void RgbToHsl(float r, float g, float b, float& hue, float& saturation, float& lightness,
                     float& scale, float& offset);
// Hue is not wrapped: 6 x hue picks the sector as it stands.
inline void HslToRgb(float hue, float saturation, float lightness, float scale, float offset,
                     float& r, float& g, float& b);

// ---------------------------------------------------------------------------------------

namespace qvl_hsv_detail {

// Moves a negative smallest channel into the offset, then divides by the largest channel
// when that exceeds 1. largest is the largest channel after the shift, before the division;
// mn and mx are the smallest and largest after both.
inline void Normalise(float& r, float& g, float& b, float& offset, float& largest, float& mn,
                      float& mx) {
    float low = std::min(std::min(r, g), b);
    offset = low < 0.0f ? low : 0.0f;
    r -= offset;
    g -= offset;
    b -= offset;
    largest = std::max(std::max(r, g), b);
    float scale = largest > 1.0f ? largest : 1.0f; // dividing by 1 changes nothing
    r /= scale;
    g /= scale;
    b /= scale;
    // The smallest before the division was one of the channels (a negative one shifted to
    // +0) and a positive divisor keeps the order, so this is exactly it divided by the scale.
    mn = std::min(std::min(r, g), b);
    mx = largest > 1.0f ? 1.0f : largest;
}

// Hue of shifted, scaled channels with maximum mx and d = mx - mn > 0. Red is tested first,
// then green. With d = 0 the result is not used (callers select 0).
inline float HueOf(float r, float g, float b, float mx, float d) {
    float onRed = g - b;
    float onGreen = 2.0f * d + b - r;
    float onBlue = 4.0f * d + r - g;
    float h = r == mx ? onRed : (g == mx ? onGreen : onBlue);
    float safeD = d > 0.0f ? d : 1.0f;
    h = h / (6.0f * safeD);
    float up = h + 1.0f;
    float down = h - 1.0f;
    return h < 0.0f ? up : (h >= 1.0f ? down : h);
}

// The six-sector fill shared by both conversions back, tested in order.
inline void FillSectors(float h6, float top, float bottom, float& r, float& g, float& b) {
    float range = top - bottom;
    float rise0 = bottom + range * h6;          // h6 < 1: green rises
    float fall1 = bottom + range * (2.0f - h6); // h6 < 2: red falls
    float rise2 = bottom + range * (h6 - 2.0f); // h6 < 3: blue rises
    float fall3 = bottom + range * (4.0f - h6); // h6 < 4: green falls
    float rise4 = bottom + range * (h6 - 4.0f); // h6 < 5: red rises
    float fall5 = bottom + range * (6.0f - h6); // otherwise: blue falls
    // From the last sector back to the first, so that the first test that holds wins; one
    // two-way select per step keeps the loops that inline this vectorisable.
    r = top, g = bottom, b = fall5;
    bool s = h6 < 5.0f;
    r = s ? rise4 : r, g = s ? bottom : g, b = s ? top : b;
    s = h6 < 4.0f;
    r = s ? bottom : r, g = s ? fall3 : g, b = s ? top : b;
    s = h6 < 3.0f;
    r = s ? bottom : r, g = s ? top : g, b = s ? rise2 : b;
    s = h6 < 2.0f;
    r = s ? fall1 : r, g = s ? top : g, b = s ? bottom : b;
    s = h6 < 1.0f;
    r = s ? top : r, g = s ? rise0 : g, b = s ? bottom : b;
}

} // namespace qvl_hsv_detail

inline void RgbToHsv(float r, float g, float b, float& hue, float& saturation, float& value,
                     float& offset) {
    using namespace qvl_hsv_detail;
    float mn, mx;
    Normalise(r, g, b, offset, value, mn, mx);
    float d = mx - mn;
    bool grey = d == 0.0f;
    float safeMx = grey ? 1.0f : mx;
    float sat = d / safeMx;
    float h = HueOf(r, g, b, mx, d);
    saturation = grey ? 0.0f : sat;
    hue = grey ? 0.0f : h;
}

inline void HsvToRgb(float hue, float saturation, float value, float offset, float& r, float& g,
                     float& b) {
    using namespace qvl_hsv_detail;
    float up = hue + 1.0f;
    float down = hue - 1.0f;
    hue = hue < 0.0f ? up : (hue >= 1.0f ? down : hue);
    float h6 = 6.0f * hue;
    float scale = value > 1.0f ? value : 1.0f;
    float top = value <= 1.0f ? value : 1.0f;
    float bottom = top * (1.0f - saturation);
    // A saturation above 1 splits the excess: top goes up by as much as bottom goes down.
    float halfBottom = bottom / 2.0f;
    float splitTop = top - halfBottom;
    bool over = bottom < 0.0f;
    top = over ? splitTop : top;
    bottom = over ? halfBottom : bottom;
    float sr, sg, sb;
    FillSectors(h6, top, bottom, sr, sg, sb);
    bool grey = saturation == 0.0f;
    float greyOut = value + offset;
    float outR = sr * scale + offset, outG = sg * scale + offset, outB = sb * scale + offset;
    r = grey ? greyOut : outR;
    g = grey ? greyOut : outG;
    b = grey ? greyOut : outB;
}

inline void RgbToHsl(float r, float g, float b, float& hue, float& saturation, float& lightness,
                     float& scale, float& offset) {
    using namespace qvl_hsv_detail;
    float largest, mn, mx;
    Normalise(r, g, b, offset, largest, mn, mx);
    scale = largest > 1.0f ? largest : 1.0f;
    float d = mx - mn;
    float sum = mx + mn;
    lightness = sum / 2.0f;
    bool grey = d == 0.0f;
    // sum lies strictly inside 0..2 whenever d > 0; the grey case picks 0 anyway.
    float divisor = sum < 1.0f ? sum : 2.0f - sum;
    float sat = d / (grey ? 1.0f : divisor);
    float h = HueOf(r, g, b, mx, d);
    saturation = grey ? 0.0f : sat;
    hue = grey ? 0.0f : h;
}

inline void HslToRgb(float hue, float saturation, float lightness, float scale, float offset,
                     float& r, float& g, float& b) {
    using namespace qvl_hsv_detail;
    float h6 = 6.0f * hue;
    float darkTop = (1.0f + saturation) * lightness;
    float lightTop = lightness + saturation - saturation * lightness;
    float top = lightness < 0.5f ? darkTop : lightTop;
    float bottom = 2.0f * lightness - top;
    float sr, sg, sb;
    FillSectors(h6, top, bottom, sr, sg, sb);
    bool grey = saturation == 0.0f;
    sr = grey ? lightness : sr;
    sg = grey ? lightness : sg;
    sb = grey ? lightness : sb;
    r = scale * sr + offset;
    g = scale * sg + offset;
    b = scale * sb + offset;
}
