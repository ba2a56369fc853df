/*
 * Checks the conversions from RGB to HSV and HSL and back for colours inside and outside 0..1. A
 * negative channel is carried by an offset, and a channel above 1 by the value in HSV or by a
 * separate scale in HSL. Listed colours go forward, are compared with components worked out by
 * hand, and return through the inverse. The inverses are then fed components directly, including
 * hues and saturations out of range, where the two models differ. A grid of colours finally takes
 * the round trip through both.
 */
#include "picture/QvlHsv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An absolute bound, fit for the listed cases, whose channels stay within 3 in size; the grid test
// scales its own bound with the colour.
constexpr float kTol = 1e-6f;

struct HsvCase {
    // The input, and also what the way back must return.
    float r, g, b;
    // Hue is a fraction of the full circle, not degrees. The offset is the smallest channel when
    // that is negative and otherwise 0; the value is the largest channel after the offset is taken
    // off.
    float hue, sat, value, offset;
    const char* why;
};

TEST(Hsv, ListedColoursGiveTheirComponentsAndComeBack) {
    const HsvCase cases[] = {
        {1, 0, 0, 0, 1, 1, 0, "pure red"},
        // shifted by 0.5: (0, 1, 1), cyan
        {-0.5f, 0.5f, 0.5f, 0.5f, 1, 1, -0.5f, "negative channel as offset"},
        {2, 2, 2, 0, 0, 2, 0, "grey above 1: value 2"},
        // divided by 2: (1, 0.5, 0.25): sat 0.75, hue 0.25 / (6 x 0.75)
        {2, 1, 0.5f, 1.0f / 18, 0.75f, 2, 0, "value above 1"},
        // green largest, d 0.5: (2d + b - r) / 6d = (1 + 0.25 - 0) / 3
        {0, 0.5f, 0.25f, 5.0f / 12, 1, 0.5f, 0, "green sector"},
        // blue largest, shifted by -1: (0, 1, 2) -> /2 (0, 0.5, 1): (4 + 0 - 0.5) / 6
        {-1, 0, 1, 3.5f / 6, 1, 2, -1, "offset and value together"},
        // red largest with b > g: (g - b) / 6d = -0.5 / 6 -> wraps to 1 - 1/12
        {1, 0, 0.5f, 1 - 1.0f / 12, 1, 1, 0, "hue below 0 wraps"},
    };
    for (const HsvCase& c : cases) {
        float h, s, v, o;
        RgbToHsv(c.r, c.g, c.b, h, s, v, o);
        EXPECT_NEAR(h, c.hue, kTol) << c.why;
        EXPECT_NEAR(s, c.sat, kTol) << c.why;
        EXPECT_NEAR(v, c.value, kTol) << c.why;
        EXPECT_NEAR(o, c.offset, kTol) << c.why;
        float r, g, b;
        // Takes the components just computed and not the listed ones, so the rounding of both
        // directions counts against the tolerance.
        HsvToRgb(h, s, v, o, r, g, b);
        EXPECT_NEAR(r, c.r, kTol) << c.why;
        EXPECT_NEAR(g, c.g, kTol) << c.why;
        EXPECT_NEAR(b, c.b, kTol) << c.why;
    }
}

struct HslCase {
    float r, g, b;
    // Lightness is taken after dividing by the scale, which stays 1 unless a channel exceeds 1:
    // (2, 1, 0.5) has scale 2 and lightness (1 + 0.25) / 2 = 0.625.
    float hue, sat, light, scale, offset;
    const char* why;
};

TEST(Hsl, ListedColoursGiveTheirComponentsAndComeBack) {
    const HslCase cases[] = {
        {1, 0, 0, 0, 1, 0.5f, 1, 0, "pure red"},
        {-0.5f, 0.5f, 0.5f, 0.5f, 1, 0.5f, 1, -0.5f, "negative channel as offset"},
        {2, 2, 2, 0, 0, 1, 2, 0, "grey above 1: lightness 1, scale 2"},
        // (1, 0.5, 0.25): sum 1.25 -> sat 0.75 / (2 - 1.25)
        {2, 1, 0.5f, 1.0f / 18, 1, 0.625f, 2, 0, "scale above 1"},
        // (0.2, 0.4, 0.6): sum 0.8 < 1 -> sat 0.4 / 0.8; hue (1.6 + 0.2 - 0.4) / 2.4
        {0.2f, 0.4f, 0.6f, 7.0f / 12, 0.5f, 0.4f, 1, 0, "dark blue-ish"},
        {0.25f, 0.25f, 0.25f, 0, 0, 0.25f, 1, 0, "grey"},
    };
    for (const HslCase& c : cases) {
        float h, s, l, k, o;
        RgbToHsl(c.r, c.g, c.b, h, s, l, k, o);
        EXPECT_NEAR(h, c.hue, kTol) << c.why;
        EXPECT_NEAR(s, c.sat, kTol) << c.why;
        EXPECT_NEAR(l, c.light, kTol) << c.why;
        EXPECT_NEAR(k, c.scale, kTol) << c.why;
        EXPECT_NEAR(o, c.offset, kTol) << c.why;
        float r, g, b;
        HslToRgb(h, s, l, k, o, r, g, b);
        EXPECT_NEAR(r, c.r, kTol) << c.why;
        EXPECT_NEAR(g, c.g, kTol) << c.why;
        EXPECT_NEAR(b, c.b, kTol) << c.why;
    }
}

// Shared by both models: `level` is the value for HSV and the lightness for HSL.
struct BackCase {
    float hue, sat, level;
    float r, g, b;
    const char* why;
};

TEST(Hsv, BackConversionWrapsTheHueOnceAndSpreadsSaturationAboveOne) {
    // Saturation above 1 keeps the distance between top and bottom, 1.25 - (-0.25) = 1.5, and
    // shares the part below 0 between both ends.
    const BackCase cases[] = {
        // bottom 1 x (1 - 1.5) = -0.5 -> halved to -0.25, top 1 + 0.25
        {0, 1.5f, 1, 1.25f, -0.25f, -0.25f, "saturation above 1"},
        {0.25f, 1, 1, 0.5f, 1, 0, "h6 1.5: red falls"},
        {1.25f, 1, 1, 0.5f, 1, 0, "1.25 wraps to 0.25"},
        {-0.25f, 1, 1, 0.5f, 0, 1, "-0.25 wraps to 0.75: h6 4.5"},
        {1.0f, 1, 1, 1, 0, 0, "exactly 1 wraps to 0"},
        // value 3: scale 3, top 1, bottom 0.5; h6 3: blue rises to its end
        {0.5f, 0.5f, 3, 1.5f, 3, 3, "value above 1 scales"},
        {0.7f, 0, 1.5f, 1.5f, 1.5f, 1.5f, "saturation 0 is grey at the value"},
    };
    for (const BackCase& c : cases) {
        float r, g, b;
        HsvToRgb(c.hue, c.sat, c.level, 0, r, g, b);
        EXPECT_NEAR(r, c.r, kTol) << c.why;
        EXPECT_NEAR(g, c.g, kTol) << c.why;
        EXPECT_NEAR(b, c.b, kTol) << c.why;
    }
}

TEST(Hsl, BackConversionDoesNotWrapTheHue) {
    // Hues outside 0..1 run on along the first or last sector and push a channel out of range, so
    // a caller that shifts the hue has to wrap it before this call.
    const BackCase cases[] = {
        {0.25f, 1, 0.5f, 0.5f, 1, 0, "h6 1.5"},
        // h6 7.5 falls in the last sector: blue = 0 + 1 x (6 - 7.5)
        {1.25f, 1, 0.5f, 1, 0, -1.5f, "1.25 is not 0.25"},
        // h6 -1.5 is the first sector: green = 0 + 1 x -1.5
        {-0.25f, 1, 0.5f, 1, -1.5f, 0, "-0.25 is not 0.75"},
        // lightness 0.25 < 0.5: top 1.5 x 0.25, bottom 0.125
        {0.0f, 0.5f, 0.25f, 0.375f, 0.125f, 0.125f, "dark: top (1 + s) l"},
        // lightness 0.75: top 0.75 + 0.5 - 0.375, bottom 0.625
        {0.5f, 0.5f, 0.75f, 0.625f, 0.875f, 0.875f, "light: top l + s - s l"},
    };
    for (const BackCase& c : cases) {
        float r, g, b;
        // Scale 1 and offset 0 leave the result of the sector arithmetic unchanged.
        HslToRgb(c.hue, c.sat, c.level, 1, 0, r, g, b);
        EXPECT_NEAR(r, c.r, kTol) << c.why;
        EXPECT_NEAR(g, c.g, kTol) << c.why;
        EXPECT_NEAR(b, c.b, kTol) << c.why;
    }
    // Scale then offset: 2 x 0.5 - 1
    float r, g, b;
    // The order matters: the offset added before scaling would give 2 x (0.5 - 1) = -1. All these
    // numbers are exact in binary, hence the exact comparisons.
    HslToRgb(0, 0, 0.5f, 2, -1, r, g, b);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, 0.0f);
}

// Every colour of a grid reaching well outside 0..1 comes back through both models, greys
// exactly; the components stay in their ranges (within rounding: d / (2 - sum) can land one
// step above 1, and a hue just below 0 plus 1 rounds to 1).
TEST(HsvHsl, RoundTripsOverAGridBeyondTheUnitRange) {
    // Twelve values per channel, 1728 colours, with equal channels, negatives and large spreads
    // among them.
    const float v[] = {-2.0f, -0.5f, -0.125f, 0.0f,  0.1f, 0.3f,
                       0.5f,  0.7f,  1.0f,    1.25f, 3.0f, 40.0f};
    for (float r0 : v)
        for (float g0 : v)
            for (float b0 : v) {
                // Relative to the largest channel: in (40, 0.1, 0) the 0.1 is divided by 40 and
                // multiplied back, so its error follows the 40. The bound there is 1.6e-4, and
                // never less than 4e-6.
                float tol = 4e-6f * std::max({1.0f, std::fabs(r0), std::fabs(g0), std::fabs(b0)});
                float h, s, val, o, k, l, r, g, b;
                RgbToHsv(r0, g0, b0, h, s, val, o);
                // The value has no upper bound here: (40, 0, -2) is shifted by 2 and has value 42.
                EXPECT_TRUE(h >= 0 && h <= 1 && s >= 0 && s <= 1 + kTol && o <= 0);
                HsvToRgb(h, s, val, o, r, g, b);
                EXPECT_NEAR(r, r0, tol) << "hsv " << r0 << " " << g0 << " " << b0;
                EXPECT_NEAR(g, g0, tol) << "hsv " << r0 << " " << g0 << " " << b0;
                EXPECT_NEAR(b, b0, tol) << "hsv " << r0 << " " << g0 << " " << b0;

                RgbToHsl(r0, g0, b0, h, s, l, k, o);
                // Lightness, unlike the HSV value, must stay within 0..1, because the scale takes
                // up what lies above.
                EXPECT_TRUE(h >= 0 && h <= 1 && s >= 0 && s <= 1 + kTol && l >= 0 && l <= 1 &&
                            k >= 1 && o <= 0);
                HslToRgb(h, s, l, k, o, r, g, b);
                EXPECT_NEAR(r, r0, tol) << "hsl " << r0 << " " << g0 << " " << b0;
                EXPECT_NEAR(g, g0, tol) << "hsl " << r0 << " " << g0 << " " << b0;
                EXPECT_NEAR(b, b0, tol) << "hsl " << r0 << " " << g0 << " " << b0;
                // Equal channels leave no spread to round: a grey of -2 is all offset, and one of
                // 40 is lightness 1 times scale 40.
                if (r0 == g0 && g0 == b0) {
                    EXPECT_EQ(r, r0);
                    EXPECT_EQ(b, b0);
                }
            }
}

} // namespace
