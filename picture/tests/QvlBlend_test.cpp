/*
 * Checks the blend modes in their three forms: a kernel for one pixel, one for a row, and one that
 * blends a row and mixes it into the target. The pixel form is compared with results worked out by
 * hand and then serves as the reference for the other two, which must match it bit for bit. The
 * selectors are tested for which numbers give a kernel and which give null. The last two tests
 * cover the smaller set of mask operations and the table of mode names, which has to agree with
 * the blend selector.
 */
#include "picture/QvlBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct Rgb {
    float r, g, b;
};

// One hand-worked example: background B, blend colour L and the expected colour. A mode may have
// several rows when one does not reach all its branches. The formula text is only printed on
// failure and is not evaluated, so it has to be kept in step by hand.
struct BlendCase {
    int mode;
    Rgb B, L, want;
    const char* formula;
};

// Background B, blend L, result worked out by hand from each mode's formula. The three
// channels of a row are chosen to hit different branches: inside 0..1, above 1, below 0,
// ties and divisors at the 1/16 floor.
const BlendCase kCases[] = {
    {1, {0.8f, 1.5f, -0.25f}, {0.7f, 0.5f, -0.5f}, {1.5f, 2.0f, -0.75f}, "B + L"},
    {2, {0.2f, 2.0f, -0.5f}, {0.5f, 0.5f, 0.25f}, {-0.3f, 1.5f, -0.75f}, "B - L"},
    {3, {0.5f, 2.0f, -0.5f}, {0.5f, 3.0f, 0.5f}, {0.25f, 6.0f, -0.25f}, "B * L"},
    {4, {0.5f, 1.0f, 2.0f}, {0.0f, 0.5f, -1.0f}, {8.0f, 2.0f, 32.0f}, "B / fl(L): 0.5/(1/16)"},
    {5, {0.2f, 1.5f, -0.5f}, {0.7f, 0.5f, 0.5f}, {0.5f, 1.0f, 1.0f}, "|L - B|"},
    {6, {0.2f, 0.8f, 2.0f}, {0.3f, 0.7f, 1.0f}, {0.5f, 0.5f, -1.0f}, "1 - |1 - B - L|"},
    {7, {0.5f, 1.0f, 2.0f}, {0.5f, 0.25f, -1.0f}, {0.5f, 0.75f, 5.0f}, "B + L - 2BL: 2-1+4"},
    {8, {0.6f, 0.5f, 2.0f}, {0.4f, 0.5f, 3.0f}, {0.6f, 0.5f, 3.0f}, "B if B > L else L"},
    {9, {0.6f, 0.5f, -2.0f}, {0.4f, 0.5f, -1.0f}, {0.4f, 0.5f, -2.0f}, "B if B < L else L"},
    // |S-3c|: B (0.6, 0, 0.6), L (1.5, 1.5, 0): B where L's is larger
    {10, {0.2f, 0.4f, 0.6f}, {1.0f, 0.0f, 0.5f}, {0.2f, 0.4f, 0.5f}, "B if |SL-3L| > |SB-3B|"},
    {11, {0.2f, 0.4f, 0.6f}, {1.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.6f}, "B if |SB-3B| > |SL-3L|"},
    // m = (1.2 + 1.5) / 6 = 0.45; |m-L| (0.55, 0.45, 0.05), |m-B| (0.25, 0.05, 0.15)
    {12, {0.2f, 0.4f, 0.6f}, {1.0f, 0.0f, 0.5f}, {0.2f, 0.4f, 0.5f}, "B if |m-L| > |m-B|"},
    {13, {0.2f, 0.4f, 0.6f}, {1.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.6f}, "B if |m-B| > |m-L|"},
    // mean(L) = 1, mean(B) = 0.4
    {14, {0.2f, 0.4f, 0.6f}, {0.5f, 0.5f, 2.0f}, {-0.3f, -0.1f, 1.6f}, "B + L - mean(L)"},
    {15, {0.2f, 0.4f, 0.6f}, {0.5f, 0.5f, 2.0f}, {0.7f, 0.9f, -0.4f}, "B - L + mean(L)"},
    {16, {0.2f, 0.4f, 0.6f}, {0.5f, 0.5f, 2.0f}, {0.5f, 0.4f, 0.6f}, "(B-mB)(L-mL) + mB"},
    {17, {0.2f, 0.4f, 0.6f}, {0.5f, 0.5f, 0.5f}, {0.3f, 0.5f, 0.7f}, "L + B - mean(B)"},
    {18, {0.2f, 0.4f, 0.6f}, {0.5f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.3f}, "L - B + mean(B)"},
    {19, {0.2f, 0.4f, 0.6f}, {0.5f, 0.5f, 2.0f}, {1.1f, 1.0f, 1.2f}, "(B-mB)(L-mL) + mL"},
    {20, {0.5f, 2.0f, -1.0f}, {0.5f, 0.5f, 0.5f}, {0.75f, 1.5f, 0.0f}, "1 - (1-B)(1-L)"},
    // S = (0.75, 1.5, 0.85): B*S + (1-B)*B*L
    {21, {0.5f, 2.0f, 0.25f}, {0.5f, 0.5f, 0.8f}, {0.5f, 2.0f, 0.3625f}, "0.25*0.85+0.75*0.2"},
    {22, {0.5f, 0.5f, 0.25f}, {0.5f, 1.0f, 2.0f}, {1.0f, 8.0f, 4.0f}, "B / fl(1 - L)"},
    {23, {0.5f, 1.0f, 0.75f}, {0.5f, 0.5f, 0.5f}, {1.0f, 8.0f, 2.0f}, "L / fl(1 - B)"},
    // B + L: 0.75 (< 1), exactly 1 with B under the floor (second case: 1 - 0.5/32/(1/16),
    // the first would give 0.25), 2
    {24,
     {0.25f, 0.03125f, 0.8f},
     {0.5f, 0.96875f, 1.2f},
     {0.25f, 0.75f, 1.125f},
     "1 - 0.5(-0.2)/0.8"},
    {25, {0.5f, 0.5f, 2.0f}, {0.5f, 0.0f, 0.25f}, {0.0f, -7.0f, 5.0f}, "1 - (1-B)/fl(L)"},
    {26, {0.5f, 0.0f, 0.25f}, {0.5f, 0.5f, 2.0f}, {0.0f, -7.0f, 5.0f}, "1 - (1-L)/fl(B)"},
    // the same sums; the tie has L under the floor: 1 - 0.5/32/(1/16) (the first case: 0.25)
    {27,
     {0.5f, 0.96875f, 1.2f},
     {0.25f, 0.03125f, 0.8f},
     {0.25f, 0.75f, 1.125f},
     "0.5L/fl(1-B) | ..."},
    {28, {0.2f, 1.0f, -0.5f}, {0.3f, 1.0f, 0.5f}, {-0.5f, 1.0f, -1.0f}, "B + L - 1"},
    {29, {0.5f, 0.5f, 0.8f}, {0.5f, 2.0f, 0.25f}, {0.5f, 2.0f, 0.3625f}, "L*S + (1-L)*B*L"},
    // r: 0.125 + 0.5*(0.0625+0.5); g: 0.25 + 0.5*1; b: 0 + 1*(-4+2)
    {30, {0.5f, 1.0f, 2.0f}, {0.5f, 0.5f, 1.0f}, {0.40625f, 0.75f, -2.0f}, "(1-L)BL+L((1-B)BBL+B)"},
    // k = 1.5, fl(0), fl(-1.5): 1/6 + 0.125; 1.25*8 - 0.96875/4; 2*8 - 0.96875
    {31,
     {0.5f, 0.5f, 0.5f},
     {0.5f, 1.25f, 2.0f},
     {0.2916667f, 9.7578125f, 15.03125f},
     "L(B/k) + (1-(1-B)k)(1-L)"},
    {32, {0.2f, 1.0f, -1.0f}, {0.5f, 1.0f, 0.25f}, {0.2f, 2.0f, -1.5f}, "B + 2L - 1"},
    // 0.8 > 0.5 -> 2L; 0.6 > 0.1 -> 2L-1; else B
    {33, {0.8f, 0.1f, 0.3f}, {0.25f, 0.8f, 0.4f}, {0.5f, 0.6f, 0.3f}, "2L | 2L-1 | B"},
    {34, {0.5f, 0.5f, 2.0f}, {0.5f, 1.0f, 0.75f}, {0.5f, 4.0f, 16.0f}, "B*B / fl(1 - L)"},
    {35, {0.5f, 1.0f, 0.75f}, {0.5f, 0.5f, 2.0f}, {0.5f, 4.0f, 16.0f}, "L*L / fl(1 - B)"},
    {36, {0.5f, 2.0f, 0.5f}, {0.5f, 0.5f, 0.0f}, {1.5f, 0.0f, 12.0f}, "(1-(1-B)^2) / fl(L)"},
    {37, {0.5f, 0.5f, 0.0f}, {0.5f, 2.0f, 0.5f}, {1.5f, 0.0f, 12.0f}, "(1-(1-L)^2) / fl(B)"},
    {38, {0.2f, 1.0f, -1.0f}, {0.5f, 1.0f, 0.25f}, {0.2f, 2.0f, -1.5f}, "2L + B - 1"},
    // B (0.2, 0.4, 0.6): hue 7/12, sat 0.5, light 0.4. L red: hue 0, sat 1, light 0.5.
    {39, {0.2f, 0.4f, 0.6f}, {1.0f, 0.0f, 0.0f}, {0.8f, 0.0f, 0.0f}, "top 2*0.4, bottom 0"},
    // B (-0.5, 0.5, 0.5): offset -0.5, light 0.5, sat 1 -> red shifted down by 0.5
    {39, {-0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, {0.5f, -0.5f, -0.5f}, "(1, 0, 0) - 0.5"},
    {40, {0.2f, 0.4f, 0.6f}, {1.0f, 0.0f, 0.0f}, {0.6f, 0.2f, 0.2f}, "top 1.5*0.4, h6 0"},
    {40, {0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "grey B: sat 0"},
    {41, {0.2f, 0.4f, 0.6f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.4f, 0.8f}, "h6 3.5: 0, 0.8*0.5, 0.8"},
    {42, {0.2f, 0.4f, 0.6f}, {1.0f, 0.0f, 0.0f}, {0.25f, 0.5f, 0.75f}, "light 0.5: top 0.75"},
    // L (2, 1, 0.5): scale 2, light 0.625: top 0.8125, bottom 0.4375, then x2
    {42, {0.2f, 0.4f, 0.6f}, {2.0f, 1.0f, 0.5f}, {0.875f, 1.25f, 1.625f}, "blend scale kept"},
    // B hue 0.1 (1, 0.6, 0), L hue 0.3 (0.2, 1, 0): 0.1 + 2*0.2 = 0.5 -> cyan
    {43, {1.0f, 0.6f, 0.0f}, {0.2f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, "hB + 2(hL-hB)"},
    // B hue 0.5, L hue 0.75: exactly 1 stays 1, the same colour as 0 (red)
    {43, {0.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, "hue 1 -> h6 6"},
    // 0.1 - 0.2 = -0.1 -> 0.9: h6 5.4
    {44, {1.0f, 0.6f, 0.0f}, {0.2f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.6f}, "hB - (hL-hB), wrapped"},
    {49, {0.1f, 0.2f, 0.3f}, {0.7f, 0.8f, 0.9f}, {0.7f, 0.2f, 0.3f}, "(Lr, Bg, Bb)"},
    {50, {0.1f, 0.2f, 0.3f}, {0.7f, 0.8f, 0.9f}, {0.1f, 0.8f, 0.3f}, "(Br, Lg, Bb)"},
    {51, {0.1f, 0.2f, 0.3f}, {0.7f, 0.8f, 0.9f}, {0.1f, 0.2f, 0.9f}, "(Br, Bg, Lb)"},
    {52, {0.1f, 0.2f, 0.3f}, {0.7f, 0.8f, 0.9f}, {0.1f, 0.8f, 0.9f}, "(Br, Lg, Lb)"},
    {53, {0.1f, 0.2f, 0.3f}, {0.7f, 0.8f, 0.9f}, {0.7f, 0.2f, 0.9f}, "(Lr, Bg, Lb)"},
    {54, {0.1f, 0.2f, 0.3f}, {0.7f, 0.8f, 0.9f}, {0.7f, 0.8f, 0.3f}, "(Lr, Lg, Bb)"},
    {55, {0.5f, 0.2f, 2.0f}, {0.5f, 0.3f, -0.5f}, {1.0f, 0.0f, 1.0f}, "1 if B + L >= 1"},
    // black blend: shifted sum 0 -> 0.333, 0.333, 0.334 of the background's 1.2
    {56, {0.2f, 0.4f, 0.6f}, {0.0f, 0.0f, 0.0f}, {0.3996f, 0.3996f, 0.4008f}, "gB + p*1.2"},
    // gB = -0.5, shifted sum 1 + 1.5 = 2.5; L proportions (0.25, 0.5, 0.25)
    {56, {-0.5f, 1.0f, 0.5f}, {1.0f, 2.0f, 1.0f}, {0.125f, 0.75f, 0.125f}, "-0.5 + p*2.5"},
    // gL = -1, shifted sum 3: proportions (0, 1/3, 2/3) of the background's 1.5
    {56, {0.5f, 0.5f, 0.5f}, {-1.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 1.0f}, "0 + p*1.5"},
    {57, {1.0f, 2.0f, 1.0f}, {-0.5f, 1.0f, 0.5f}, {0.125f, 0.75f, 0.125f}, "gL + pB*2.5"},
    {57, {0.0f, 0.0f, 0.0f}, {0.2f, 0.4f, 0.6f}, {0.3996f, 0.3996f, 0.4008f}, "black B"},
    {58, {0.2f, 1.0f, -1.0f}, {0.5f, 0.5f, 0.5f}, {0.3f, -0.5f, 1.5f}, "L - B"},
};

// Takes the mode and formula as text, so a failure names the row as well as the channel.
void ExpectNearRgb(Rgb got, Rgb want, const std::string& what) {
    // The tolerance grows with the expected value but never falls below 2e-6. An expected 0 still
    // allows for rounding, and 32 allows about 6.6e-5.
    auto tol = [](float v) { return 2e-6f + 2e-6f * std::fabs(v); };
    EXPECT_NEAR(got.r, want.r, tol(want.r)) << what << " red";
    EXPECT_NEAR(got.g, want.g, tol(want.g)) << what << " green";
    EXPECT_NEAR(got.b, want.b, tol(want.b)) << what << " blue";
}

TEST(BlendKernels, EveryModeMatchesItsFormula) {
    std::set<int> covered;
    for (const BlendCase& c : kCases) {
        std::string what = "mode " + std::to_string(c.mode) + ": " + c.formula;
        QvlBlendKernel k = GetBlendKernel(c.mode);
        // The assertion stops the test here, since the next step calls through the pointer.
        ASSERT_NE(k, nullptr) << what;
        // The kernel writes its result over the blend colour, so it works on a copy and the table
        // entry stays usable for the row form below.
        Rgb l = c.L;
        k(c.B.r, c.B.g, c.B.b, l.r, l.g, l.b);
        ExpectNearRgb(l, c.want, what);

        // The row form gives the same colour and leaves both alphas alone.
        QvlBlendRowKernel row = GetBlendRowKernel(c.mode);
        ASSERT_NE(row, nullptr) << what;
        // The same colour pair is laid out twice with opposite alphas, 0 over 1 and 1 over 0.
        // Equal colours in both pixels show that alpha does not enter the blend.
        float bg[8] = {c.B.r, c.B.g, c.B.b, 0.0f, c.B.r, c.B.g, c.B.b, 1.0f};
        float bl[8] = {c.L.r, c.L.g, c.L.b, 1.0f, c.L.r, c.L.g, c.L.b, 0.0f};
        // The row form also overwrites the blend buffer and only reads the background; the last
        // argument counts pixels, not floats.
        row(bg, bl, 2);
        ExpectNearRgb({bl[0], bl[1], bl[2]}, c.want, what + " (row)");
        ExpectNearRgb({bl[4], bl[5], bl[6]}, c.want, what + " (row)");
        EXPECT_EQ(bl[3], 1.0f);
        EXPECT_EQ(bl[7], 0.0f);
        EXPECT_EQ(bg[3], 0.0f);
        covered.insert(c.mode);
    }
    // The numbers 1 to 58 without the gap 45 to 48 make 54. The set counts a mode once however
    // many rows it has, so a new mode without an example fails here.
    EXPECT_EQ(covered.size(), 54u); // every mode that has a kernel
}

// A tie must keep the blend value: with B = +0 and L = -0 only the sign tells them apart.
TEST(BlendKernels, TiesKeepTheBlendValue) {
    // These modes choose between B and L by a comparison. The two zeros compare equal, so a kernel
    // that took B on a tie would return +0 and lose the sign bit.
    for (int mode : {8, 9, 10, 11, 12, 13}) {
        float r = -0.0f, g = -0.0f, b = -0.0f;
        GetBlendKernel(mode)(0.0f, 0.0f, 0.0f, r, g, b);
        EXPECT_TRUE(std::signbit(r) && std::signbit(g) && std::signbit(b)) << "mode " << mode;
    }
}

TEST(BlendKernels, SelectorGivesNoneOutsideTheAssignedNumbers) {
    // A null return is the normal answer for Normal (0), the gap 45 to 48 and any number out of
    // range, so callers must test the pointer before use. The two extreme integers check that the
    // range test itself holds at the limits.
    for (int mode : {-1, 0, 45, 46, 47, 48, 59, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(GetBlendKernel(mode), nullptr) << mode;
        EXPECT_EQ(GetBlendRowKernel(mode), nullptr) << mode;
    }
    // The pixel and row selectors must know the same set of modes.
    for (int mode = 1; mode <= 58; ++mode) {
        if (mode >= 45 && mode <= 48) continue;
        EXPECT_NE(GetBlendKernel(mode), nullptr) << mode;
        EXPECT_NE(GetBlendRowKernel(mode), nullptr) << mode;
    }
}

// The vectorised row loops must give exactly what the per-pixel kernel gives, over colours
// inside and outside 0..1 and rows whose length is not a multiple of the vector width.
TEST(BlendKernels, RowFormIsBitIdenticalToPixelForm) {
    // The values include both ends of 0..1, numbers outside it and the divisor floor 0.0625, so
    // that different branches meet within one row.
    const float values[] = {-1.5f, -0.25f, 0.0f, 0.0625f, 0.3f, 0.5f, 0.9375f, 1.0f, 1.75f, 4.0f};
    std::vector<float> bg, bl;
    const int nv = int(std::size(values));
    // This makes 10 * 10 * 3 + 1 = 301 pixels, an odd number, so a loop working on 2, 4 or 8
    // pixels at a time has a remainder to handle.
    for (int i = 0; i < nv * nv * 3 + 1; ++i) {
        // Each channel steps through the values at its own pace, which gives many different mixes
        // of channels without listing them.
        bg.insert(bg.end(), {values[i % nv], values[(i / 3) % nv], values[(i / 7) % nv], 0.5f});
        bl.insert(bl.end(), {values[(i / nv) % nv], values[(i / 5) % nv], values[(i / 2) % nv],
                             float(i % 2)});
    }
    const int n = int(bg.size() / 4);
    for (int mode = 1; mode <= 58; ++mode) {
        QvlBlendKernel k = GetBlendKernel(mode);
        if (!k) continue;
        // The output starts as a copy of the blend row because the kernel works in place; the
        // original is still needed below as input for the pixel form.
        std::vector<float> out = bl;
        GetBlendRowKernel(mode)(bg.data(), out.data(), n);
        for (int i = 0; i < n; ++i) {
            const float* b = &bg[4 * i];
            // The fourth float is the blend alpha, which the pixel kernel never sees, so the
            // comparison also checks that the row form leaves it alone.
            float want[4] = {bl[4 * i], bl[4 * i + 1], bl[4 * i + 2], bl[4 * i + 3]};
            k(b[0], b[1], b[2], want[0], want[1], want[2]);
            // Comparing bytes tells -0 from +0 and accepts identical NaNs, neither of which a
            // float comparison would do.
            ASSERT_EQ(std::memcmp(want, &out[4 * i], sizeof want), 0)
                << "mode " << mode << " pixel " << i;
        }
    }
}

// The merge form is the per-pixel kernel and the caller's mix in one loop (the HSL modes a
// block at a time): the same bits,
// with pixels where the weight or the target's alpha is not above 0 left exactly alone.
TEST(BlendKernels, MergeFormIsBitIdenticalToKernelAndMix) {
    const float values[] = {-1.5f, -0.25f, 0.0f, 0.0625f, 0.3f, 0.5f, 0.9375f, 1.0f, 1.75f, 4.0f};
    const float alphas[] = {0.0f, 0.25f, 1.0f, -0.5f, 0.75f};
    std::vector<float> target, layer;
    const int nv = int(std::size(values));
    for (int i = 0; i < nv * nv * 3 + 1; ++i) {
        // Target alpha changes with every pixel and layer alpha with every second one, so the rows
        // hold mixed pixels as well as ones skipped because of either alpha.
        target.insert(target.end(),
                      {values[i % nv], values[(i / 3) % nv], values[(i / 7) % nv], alphas[i % 5]});
        layer.insert(layer.end(), {values[(i / nv) % nv], values[(i / 5) % nv],
                                   values[(i / 2) % nv], alphas[(i / 2) % 5]});
    }
    const int n = int(target.size() / 4);
    const float opacity = 0.7f;
    // The range runs past both ends of the assigned numbers, so the merge selector must return
    // null exactly where the pixel selector does, including 0, 45 to 48, 59 and 60.
    for (int mode = 0; mode <= 60; ++mode) {
        const QvlBlendMergeRowKernel merge = GetBlendMergeRowKernel(mode);
        EXPECT_EQ(merge != nullptr, GetBlendKernel(mode) != nullptr) << mode;
        if (!merge) continue;
        std::vector<float> out = target;
        // Here the target is the background and also receives the result, while the layer is only
        // read. This is the reverse of the row form, which overwrites the blend colours.
        merge(out.data(), layer.data(), n, opacity);
        for (int i = 0; i < n; ++i) {
            const float* d = &target[4 * i];
            const float* s = &layer[4 * i];
            // The expected pixel starts as the target, so a skipped pixel and the alpha of every
            // pixel must come back unchanged.
            float want[4] = {d[0], d[1], d[2], d[3]};
            float r = s[0], g = s[1], b = s[2];
            GetBlendKernel(mode)(d[0], d[1], d[2], r, g, b);
            // The weight is opacity times layer alpha: 0.25 gives 0.175, and a pixel becomes 0.175
            // of the blended colour plus 0.825 of the target. An alpha of -0.5 gives -0.35 and the
            // pixel is skipped.
            const float e = opacity * s[3];
            if (e > 0.0f && d[3] > 0.0f) {
                // Target alpha only decides whether the pixel is mixed and does not scale the
                // weight. Since the bytes are compared, regrouping this expression, for example as
                // d + e * (r - d), could fail through rounding alone.
                want[0] = e * r + (1.0f - e) * d[0];
                want[1] = e * g + (1.0f - e) * d[1];
                want[2] = e * b + (1.0f - e) * d[2];
            }
            ASSERT_EQ(std::memcmp(want, &out[4 * i], sizeof want), 0)
                << "mode " << mode << " pixel " << i;
        }
    }
}

// Here x is the old mask value and v the new one. Division uses the same 1/16 floor as the blend
// modes: 0.5 by 0 gives 8, while 0.25 is above the floor and gives 2. Op 11 inverts v before
// taking the larger value, so 0.2 and 0.3 give 0.7.
TEST(MaskCombine, KernelsAndGaps) {
    struct {
        int op;
        float x, v, want;
        const char* formula;
    } cases[] = {
        {2, 0.2f, 0.3f, 0.5f, "x + v"},
        {3, 0.2f, 0.3f, -0.1f, "x - v"},
        {4, 0.2f, 0.3f, 0.06f, "x * v"},
        {4, 2.0f, -0.5f, -1.0f, "x * v"},
        {5, 0.5f, 0.0f, 8.0f, "x / fl(v)"},
        {5, 0.5f, 0.25f, 2.0f, "x / v"},
        {6, 0.2f, 0.3f, 0.1f, "|v - x|"},
        {9, 0.2f, 0.3f, 0.3f, "x if x > v else v"},
        {9, 0.4f, 0.3f, 0.4f, "x if x > v else v"},
        {10, 0.2f, 0.3f, 0.2f, "x if x < v else v"},
        {10, 0.4f, 0.3f, 0.3f, "x if x < v else v"},
        {11, 0.2f, 0.3f, 0.7f, "x if x > 1 - v else 1 - v"},
        {11, 0.9f, 0.3f, 0.9f, "x if x > 1 - v else 1 - v"},
    };
    for (auto& c : cases) {
        QvlMaskCombineKernel k = GetMaskCombineKernel(c.op);
        ASSERT_NE(k, nullptr) << c.op;
        // The kernel returns its result through the second argument, so that needs a copy of its
        // own. Results are not clamped, as 0.2 - 0.3 = -0.1 shows.
        float v = c.v;
        k(c.x, v);
        EXPECT_NEAR(v, c.want, 1e-6f) << c.op << ": " << c.formula;
    }
    // The gaps 0, 1, 7 and 8 have no kernel, so a caller must handle null here too.
    for (int op : {-1, 0, 1, 7, 8, 12, INT32_MIN}) EXPECT_EQ(GetMaskCombineKernel(op), nullptr);
}

TEST(BlendModeNames, TableCoversEveryModeOnceInMenuOrder) {
    // Rows are in menu order, which differs from the mode numbers: row 3 is mode 58 and row 54 is
    // mode 55. Code must look a mode up by its mode field and not use the number as an index.
    const QvlBlendModeName* t = QvlBlendModeNameTable;
    EXPECT_EQ(t[0].mode, 0);
    EXPECT_STREQ(t[0].name, "Normal");
    EXPECT_STREQ(t[0].tip, "This is the default blend mode, which doesn't do anything special at "
                           "all.\rSelecting this has the same effect as unchecking the box\rnext "
                           "to the blend mode button in the Layer Controls panel.");
    EXPECT_EQ(t[54].mode, 55);
    EXPECT_STREQ(t[54].name, "Binarize Average");
    EXPECT_STREQ(t[54].tip, "Also known as 'Hard Mix'.");
    EXPECT_EQ(t[3].mode, 58);
    EXPECT_STREQ(t[3].name, "Inverse Subtract");
    EXPECT_STREQ(t[20].name, "Green & Blue");
    EXPECT_STREQ(t[43].name, "Linear Burn (Subtractive)");

    std::set<int> modes;
    int tips = 0;
    for (int i = 0; i < kQvlBlendModeNameCount; ++i) {
        // Inserting into the set reports false for a number already present, which catches a mode
        // listed twice.
        EXPECT_TRUE(modes.insert(t[i].mode).second) << "row " << i << " repeats " << t[i].mode;
        // This holds in both directions: mode 0 has a name but no kernel, and every other named
        // mode must have one.
        EXPECT_EQ(GetBlendKernel(t[i].mode) != nullptr, t[i].mode != 0) << t[i].mode;
        // The assertion ends the test on a null name, because measuring its length on the next
        // line would read through the pointer.
        ASSERT_NE(t[i].name, nullptr);
        EXPECT_GT(std::strlen(t[i].name), 0u);
        // A tip is optional and may be null, so code that shows tips has to check. The total below
        // must change whenever a tip is added or removed.
        tips += t[i].tip != nullptr;
    }
    EXPECT_EQ(tips, 20);
    for (int m = 45; m <= 48; ++m) EXPECT_EQ(modes.count(m), 0u);
    // The set is ordered, so its first and last elements are the lowest and highest modes named.
    EXPECT_EQ(*modes.begin(), 0);
    EXPECT_EQ(*modes.rbegin(), 58);
}

} // namespace
