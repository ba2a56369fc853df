/*
 * Runs the colour, alpha, mono and mixing span kernels over tiny rows of pixels and compares the
 * results with values worked out by hand. Kernels that rewrite their destination go through a
 * table of input and expected pixels, while those that also need a source, mask or aux buffer fill
 * a Row themselves. Each kernel is fed ordinary values as well as edge cases such as alpha at or
 * below 0, NaN, infinity or null parameters. The maximum and mean tests at the end reduce several
 * pixels to one colour instead of rewriting them.
 */
#include "picture/FxRow.h"
#include "FxTestPixels.h"

#include <cfloat>

namespace {

// NaN can stand as an expected value because SameFloat counts two NaNs as equal; a plain
// comparison would fail even when the kernel passed it through correctly.
const float kNaN = NAN;
const float kInf = INFINITY;

struct DestCase {
    Px in, want;
};

// Each case gets a fresh one-pixel row, so nothing carries over from one to the next. The trace
// number is the position in this list, counted from 0 again on every call, so a test with several
// tables needs the failing call as well.
void RunTable(QvlSpanKernel kernel, void* params, std::initializer_list<DestCase> cases) {
    int i = 0;
    for (const DestCase& c : cases) {
        SCOPED_TRACE(i++);
        ExpectPixel(OnDestination(kernel, params, c.in), c.want);
    }
}

// The first three parameters are the midpoints and the last three the factors. Results may leave
// 0..1, as 3.0 gives 5.5, but not the finite range: FLT_MAX doubled overflows and comes back as
// FLT_MAX. Only a pixel whose alpha is above 0 changes, and a NaN alpha counts as not above.
TEST(RowKernels, ContrastRgb) {
    FxContrastRgbParams p{0.5f, 0.5f, 0.5f, 2.0f, 2.0f, 2.0f};
    RunTable(FxRow_ContrastRgb, &p,
             {
                 {{0.75f, 0.25f, 1.0f, 1}, {1.0f, 0.0f, 1.5f, 1}}, // (c - 0.5) * 2 + 0.5
                 {{3.0f, -1.0f, 0.5f, 0.2f}, {5.5f, -2.5f, 0.5f, 0.2f}},
                 {{0.75f, 0.25f, 1.0f, 0}, {0.75f, 0.25f, 1.0f, 0}},   // alpha 0: untouched
                 {{0.75f, 0.25f, 1.0f, -1}, {0.75f, 0.25f, 1.0f, -1}}, // alpha below 0
                 {{0.75f, 0.25f, 1.0f, kNaN}, {0.75f, 0.25f, 1.0f, kNaN}},
                 {{kInf, -kInf, kNaN, 1}, {FLT_MAX, -FLT_MAX, kNaN, 1}}, // colour limits
                 {{FLT_MAX, 0, 0, 1}, {FLT_MAX, -0.5f, -0.5f, 1}},       // overflow clamped
             });
}

// With a factor below 1, alphas at or below the midpoint are skipped altogether, so -1 stays -1
// instead of being clamped. Above it the result is capped at 1: 3.0 gives 2.6 * 0.5 + 0.4 = 1.7,
// then 1.
TEST(RowKernels, AlphaContrast) {
    FxMidFactorParams soften{0.4f, 0.5f}, harden{0.4f, 2.0f}, negativeMid{-0.2f, 2.0f};
    RunTable(FxRow_AlphaContrast, &soften,
             {
                 {{1, 2, 3, 0.3f}, {1, 2, 3, 0.3f}}, // at or below mid: kept
                 {{1, 2, 3, 0.8f}, {1, 2, 3, 0.6f}}, // (0.8 - 0.4) * 0.5 + 0.4
                 {{1, 2, 3, 3.0f}, {1, 2, 3, 1.0f}},
                 {{1, 2, 3, -1.0f}, {1, 2, 3, -1.0f}},
             });
    // With a factor above 1 the values below the midpoint move too, and both ends are clamped: 0.3
    // gives -0.1 * 2 + 0.4 = 0.2, while 0.9 gives 1.4, then 1.
    RunTable(FxRow_AlphaContrast, &harden,
             {
                 {{1, 2, 3, 0.3f}, {1, 2, 3, 0.2f}},
                 {{1, 2, 3, 0.0f}, {1, 2, 3, 0.0f}},
                 {{1, 2, 3, 0.1f}, {1, 2, 3, 0.0f}}, // -0.2 clamped
                 {{1, 2, 3, -0.5f}, {1, 2, 3, 0.0f}},
                 {{1, 2, 3, 0.9f}, {1, 2, 3, 1.0f}},
             });
    // With the midpoint left at -0.2, an alpha of 0.3 would give 0.5 * 2 - 0.2 = 0.8, so the
    // expected 0.6 proves that it was raised.
    RunTable(FxRow_AlphaContrast, &negativeMid, // mid raised to 0
             {
                 {{1, 2, 3, 0.3f}, {1, 2, 3, 0.6f}},
                 {{1, 2, 3, -0.3f}, {1, 2, 3, 0.0f}},
             });
}

// The sum is clamped to 0..1 and a NaN alpha becomes 0. A fully transparent pixel stays
// transparent even when the amount is positive, so adding 0.5 cannot bring its hidden colour into
// view.
TEST(RowKernels, AlphaAdd) {
    FxAmountParams minus{-0.5f}, plus{0.5f};
    RunTable(FxRow_AlphaAdd, &minus,
             {
                 {{1, 2, 3, 0.3f}, {1, 2, 3, 0.0f}},
                 {{1, 2, 3, 0.8f}, {1, 2, 3, 0.3f}},
                 {{1, 2, 3, kNaN}, {1, 2, 3, 0.0f}},
             });
    RunTable(FxRow_AlphaAdd, &plus,
             {
                 {{1, 2, 3, 0.0f}, {1, 2, 3, 0.0f}},
                 {{1, 2, 3, 0.7f}, {1, 2, 3, 1.0f}},
                 {{1, 2, 3, 0.25f}, {1, 2, 3, 0.75f}},
             });
}

// Both kernels leave pixels with alpha 0 alone. The clamp brings infinities to the ends of the
// range but lets NaN through. The cap has one upper limit for each channel and no lower one, so -4
// stays.
TEST(RowKernels, ClampAndCap) {
    FxRangeParams range{0.0f, 1.0f};
    RunTable(FxRow_ClampRgb, &range,
             {
                 {{-0.5f, 2.0f, 0.5f, 1}, {0.0f, 1.0f, 0.5f, 1}},
                 {{-0.5f, 2.0f, 0.5f, 0}, {-0.5f, 2.0f, 0.5f, 0}},
                 {{kNaN, kInf, -kInf, 1}, {kNaN, 1.0f, 0.0f, 1}},
             });
    FxRgbParams cap{0.5f, 1.0f, 2.0f};
    RunTable(FxRow_CapRgb, &cap,
             {
                 {{0.7f, 0.7f, 3.0f, 1}, {0.5f, 0.7f, 2.0f, 1}},
                 {{-4.0f, 7.0f, kInf, 0.5f}, {-4.0f, 1.0f, 2.0f, 0.5f}},
                 {{0.7f, 0.7f, 3.0f, 0}, {0.7f, 0.7f, 3.0f, 0}},
             });
}

// This kernel reads the source and writes the destination; the 9s there must all be replaced. Each
// channel loses its own threshold and stops at 0, so 0.1 - 0.2 gives 0. Alpha is copied even when
// it is -1, but the colour is then cleared.
TEST(RowKernels, SubtractThreshold) {
    FxRgbParams t{0.1f, 0.2f, 0.3f};
    struct Case {
        Px source, want;
    } cases[] = {
        {{0.5f, 0.1f, 0.6f, 0.8f}, {0.4f, 0.0f, 0.3f, 0.8f}},
        {{5.0f, -1.0f, 0.3f, 1.0f}, {4.9f, 0.0f, 0.0f, 1.0f}},
        {{0.5f, 0.5f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}, // source alpha 0 clears
        {{0.5f, 0.5f, 0.5f, -1.0f}, {0.0f, 0.0f, 0.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        Row row;
        row.source = {c.source};
        row.destination = {{9, 9, 9, 9}};
        row.Run(FxRow_SubtractThreshold, &t);
        ExpectPixel(row.destination[0], c.want);
    }
}

// Each channel moves away from the plain mean of the three, and the factor scales the distance.
// Factor 0 gives the mean itself, and results outside 0..1 are kept.
TEST(RowKernels, Saturation) {
    FxFactorParams grey{0.0f}, double_{2.0f};
    RunTable(FxRow_Saturation, &grey,
             {
                 {{0.2f, 0.5f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 1}},
                 {{0.2f, 0.5f, 0.8f, 0}, {0.2f, 0.5f, 0.8f, 0}},
             });
    RunTable(FxRow_Saturation, &double_,
             {
                 {{0.2f, 0.5f, 0.8f, 1}, {-0.1f, 0.5f, 1.1f, 1}}, // (c - 0.5) * 2 + 0.5
                 {{kInf, 0.0f, 0.0f, 1}, {kNaN, kNaN, kNaN, 1}},  // inf - inf in the mean
             });
    // The pixel (3, 0, 0) has mean 1. Factor 0 makes red 1, factor 1 keeps green at 0, and factor
    // 2 takes blue to (0 - 1) * 2 + 1 = -1.
    FxRgbParams perChannel{0.0f, 1.0f, 2.0f};
    RunTable(FxRow_SaturationRgb, &perChannel,
             {
                 {{0.2f, 0.5f, 0.8f, 1}, {0.5f, 0.5f, 1.1f, 1}},
                 {{3.0f, 0.0f, 0.0f, 1}, {1.0f, 0.0f, -1.0f, 1}},
                 {{0.2f, 0.5f, 0.8f, -1}, {0.2f, 0.5f, 0.8f, -1}},
             });
}

// Each output has four weights, for R, G, B and A, and the three offsets follow. If red were
// stored before blue was worked out, the first row would give blue 0.6 + 0.5 - 1 = 0.1 instead of
// -0.3.
TEST(RowKernels, ChannelMixer) {
    FxChannelMixerParams p{{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0.5f}, 0.1f, 0.0f, -1.0f};
    RunTable(FxRow_ChannelMixer, &p,
             {
                 // R = G + 0.1, G = B, B = R + 0.5 A - 1, all from the old values
                 {{0.2f, 0.5f, 0.8f, 1}, {0.6f, 0.8f, -0.3f, 1}},
                 {{2.0f, 3.0f, 4.0f, 0.5f}, {3.1f, 4.0f, 1.25f, 0.5f}},
                 {{0.2f, 0.5f, 0.8f, 0}, {0.2f, 0.5f, 0.8f, 0}},
             });
}

// Rounds each channel to a multiple of its step: 0.13 + 0.125 = 0.255 holds one whole step, giving
// 0.25. NaN, infinities and 1e30 must come back unchanged, since their quotients do not fit an
// integer.
TEST(RowKernels, PosterizeLinear) {
    FxPosterizeParams plain{0.25f, 0.25f, 0.25f, 0, 0, 0};
    RunTable(FxRow_PosterizeLinear, &plain,
             {
                 // k = 0.125; q = integer part of (c + k) / 0.25, less 1 when c + k < 0
                 {{0.1f, 0.13f, 1.2f, 1}, {0.0f, 0.25f, 1.25f, 1}},
                 {{-0.1f, -0.2f, 1e30f, 1}, {0.0f, -0.25f, 1e30f, 1}},
                 {{kNaN, kInf, -kInf, 1}, {kNaN, kInf, -kInf, 1}},
                 {{0.1f, 0.13f, 1.2f, 0}, {0.1f, 0.13f, 1.2f, 0}},
             });
    // offset -0.5 makes k = 0: -0.5 / 0.25 = -2 exactly, less 1 = -3
    FxPosterizeParams shifted{0.25f, 0.25f, 0.5f, -0.5f, -0.5f, 0};
    // The expected values follow from k = (offset + 0.5) * step. Blue has offset 0 and step 0.5,
    // so k = 0.25 and (0.3 + 0.25) / 0.5 = 1.1 gives one step, 0.5. The red case pins the rule for
    // negatives: a true floor would give -0.5, not -0.75.
    RunTable(FxRow_PosterizeLinear, &shifted,
             {
                 {{-0.5f, 0.3f, 0.3f, 1}, {-0.75f, 0.25f, 0.5f, 1}},
             });
}

// Inside a step the value follows a cube instead of jumping: 0.3 has base 0.25, is 0.2 of the way
// up, and gives 0.25 + 0.008 * 0.25 = 0.252. The base of -0.1 is -0.25, so the share stays
// positive.
TEST(RowKernels, PosterizeCurved) {
    FxPosterizeParams plain{0.25f, 0.25f, 0.25f, 0, 0, 0};
    RunTable(FxRow_PosterizeCurved, &plain,
             {
                 // base + ((c - base) / step)^3 * step
                 {{0.1f, 0.3f, -0.1f, 1}, {0.016f, 0.252f, -0.196f, 1}},
                 {{0.1f, 0.3f, -0.1f, 0}, {0.1f, 0.3f, -0.1f, 0}},
             });
    FxPosterizeParams half{0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f};
    // After the step down, 0.2 is 0.8 of the way from 0 to 0.25, and 0.512 * 0.25 = 0.128. Without
    // it the share would be negative and the result 0.248.
    RunTable(FxRow_PosterizeCurved, &half,
             {
                 // k = 0.125: 0.2 + k lands on 0.25, above 0.2, so base steps down to 0
                 {{0.2f, 0.25f, 1.0f, 1}, {0.128f, 0.25f, 1.0f, 1}},
             });
}

// The order matters, because the fill overwrites the destination that the copy is checked in. Copy
// and AlphaToMono take null parameters, and the copy is not gated by alpha: the pixel with alpha 0
// keeps its NaN and infinity.
TEST(RowKernels, CopyFillAndAlphaToMono) {
    Row row;
    row.source = {{1, 2, 3, 4}, {-1, kNaN, kInf, 0}};
    row.destination = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    row.aux = {9, 9};
    row.Run(FxRow_Copy, nullptr);
    ExpectSameBits(row.destination[1], row.source[1]);
    row.Run(FxRow_AlphaToMono, nullptr);
    EXPECT_EQ(row.aux[0], 4.0f);
    EXPECT_EQ(row.aux[1], 0.0f);
    FxColourParams c{0.1f, 0.2f, 0.3f, 0.4f};
    row.Run(FxRow_FillColour, &c);
    ExpectSameBits(row.destination[0], {0.1f, 0.2f, 0.3f, 0.4f});
    ExpectSameBits(row.destination[1], {0.1f, 0.2f, 0.3f, 0.4f});
}

// Contrast is clamped to 0..1, so 0.9 gives 1.3, then 1. Invert is a bare 1 - v, so 2 gives -1.
// NaN passes through both.
TEST(RowKernels, MonoContrastAndInvert) {
    FxMidFactorParams p{0.5f, 2.0f};
    struct Case {
        float in, contrast, invert;
    } cases[] = {
        {0.6f, 0.7f, 0.4f},  {0.9f, 1.0f, 0.1f},  {0.1f, 0.0f, 0.9f},
        {2.0f, 1.0f, -1.0f}, {-1.0f, 0.0f, 2.0f}, {kNaN, kNaN, kNaN},
    };
    for (const Case& c : cases) {
        Row row;
        row.aux = {c.in, c.in};
        // Both floats start with the same input, and each hand-made span covers just one of them,
        // so the contrast result never feeds the inversion.
        QvlSpan one{nullptr, nullptr, nullptr, row.aux.data(), 1, 1, 0};
        FxRow_MonoContrast(&one, &p);
        QvlSpan two{nullptr, nullptr, nullptr, row.aux.data() + 1, 1, 1, 0};
        FxRow_MonoInvert(&two, nullptr);
        EXPECT_TRUE(SameFloat(row.aux[0], c.contrast, 1e-6f)) << c.in;
        EXPECT_TRUE(SameFloat(row.aux[1], c.invert, 1e-6f)) << c.in;
    }
}

// The weights are f = (1 - t) * destination alpha and g = t * source alpha. Their sum is the new
// alpha, and the colour is the weighted mean. When the sum is 0 the destination stays as it was,
// which avoids dividing by 0.
TEST(RowKernels, MixTowardSource) {
    struct Case {
        float t;
        bool useParams;
        Px source, destination, want;
    } cases[] = {
        // f = 0.75, g = 0.25: weighted by alpha
        {0.25f, true, {0, 1, 0, 1}, {1, 0, 0, 1}, {0.75f, 0.25f, 0, 1}},
        {0.5f, true, {0, 1, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0.5f}},
        {0.0f, false, {0, 1, 0, 0.5f}, {1, 0, 0, 1}, {0, 1, 0, 0.5f}}, // null: t = 1
        {0.5f, true, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}},        // both clear
    };
    for (const Case& c : cases) {
        Row row;
        row.source = {c.source};
        row.destination = {c.destination};
        FxAmountParams p{c.t};
        // In the null case p holds 0, which would keep the destination, so getting the source
        // proves that null stands for a full mix.
        row.Run(FxRow_MixTowardSource, c.useParams ? &p : nullptr);
        ExpectPixel(row.destination[0], c.want);
    }
}

// The source holds the pixel from before an effect and the destination its result, which the
// kernel overwrites with the mix. The result's weight is w = (1 - mask) * t, so a mask of 1 or
// more protects the old pixel and 0 selects fully.
TEST(RowKernels, MixResultMasked) {
    const Px old{0.1f, 0.2f, 0.3f, 0.7f}, result{0.9f, 0.8f, 0.7f, 0.6f};
    struct Case {
        float mask, t;
        Px want;
    } cases[] = {
        {1.0f, 1.0f, old}, // untouched: the old pixel exactly
        {2.0f, 0.5f, old},
        {0.0f, 1.0f, result}, // fully selected at full amount: the result exactly
        // w = 0.5: e = 0.3, f = 0.35, A = 0.65
        {0.5f,
         1.0f,
         {(0.3f * 0.9f + 0.35f * 0.1f) / 0.65f, (0.3f * 0.8f + 0.35f * 0.2f) / 0.65f,
          (0.3f * 0.7f + 0.35f * 0.3f) / 0.65f, 0.65f}},
    };
    for (const Case& c : cases) {
        Row row;
        row.source = {old};
        row.destination = {result};
        row.mask = {c.mask};
        FxAmountParams p{c.t};
        row.Run(FxRow_MixResultMasked, &p);
        // At both ends the pixel must come through exactly; weighting by alpha and dividing again
        // could change the last bits. Only the partial mask gets a tolerance.
        if (c.mask >= 1.0f || c.mask == 0.0f)
            ExpectSameBits(row.destination[0], c.want);
        else
            ExpectPixel(row.destination[0], c.want);
    }
}

TEST(RowKernels, MaxRgbOverWrappedRectangle) {
    // 4 x 2 canvas; a rectangle from (3, 1) wrapping both ways touches all four corners.
    std::vector<Px> px(8, Px{-5, -5, -5, 1});
    px[7] = {1, 2, 3, 1};    // main piece (3, 1)
    px[4] = {0, 7, 0, 1};    // left strip (0, 1)
    px[3] = {0, 0, 9, 1};    // top strip (3, 0)
    px[0] = {4, 0, 0, 0.5f}; // corner (0, 0)
    px[1] = {99, 99, 99, 0}; // transparent, outside the rectangle anyway
    FxRgbParams out;
    // The kernel only raises what the record already holds, so the record must be started once
    // before the first span and kept through all the wrapped pieces.
    FxMaxRgb_Start(&out);
    QvlWrapRect rect{4, 2, 3, 1, 2, 2, 1, 1, nullptr};
    FxForEachRgbaSpan(FxRow_MaxRgb, &out, rect, px.data(), nullptr, nullptr, nullptr);
    // Each maximum comes from a different wrapped piece: red from the corner, green from the left
    // strip and blue from the top strip. Losing one of these pieces makes a line here fail.
    EXPECT_EQ(out.r, 4.0f);
    EXPECT_EQ(out.g, 7.0f);
    EXPECT_EQ(out.b, 9.0f);
}

// Alpha only decides whether a pixel counts and does not scale its colour, so the green 4 at alpha
// 0.5 enters in full. Alphas of 0 and -1 are skipped.
TEST(RowKernels, MaxRgbIgnoresTransparentPixels) {
    Row row;
    row.source = {{1, 2, 3, 1}, {50, 50, 50, 0}, {0, 4, -2, 0.5f}, {60, 60, 60, -1}};
    FxRgbParams out;
    FxMaxRgb_Start(&out);
    row.Run(FxRow_MaxRgb, &out);
    EXPECT_EQ(out.r, 1.0f);
    EXPECT_EQ(out.g, 4.0f);
    EXPECT_EQ(out.b, 3.0f);
    Row clear;
    clear.source = {{1, 2, 3, 0}};
    // Without a new start the record would still hold 1, 4, 3. When no pixel counts, the starting
    // value -FLT_MAX remains, and a caller has to expect it.
    FxMaxRgb_Start(&out);
    clear.Run(FxRow_MaxRgb, &out);
    EXPECT_EQ(out.r, -FLT_MAX);
}

// Colour is weighted by alpha, and negative alpha counts as 0, so the weights sum to 1.5. The mean
// alpha divides that sum by all four pixels, giving 0.375.
TEST(RowKernels, MeanColour) {
    const Px block[] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {9, 9, 9, 0}, {9, 9, 9, -2}};
    Px mean;
    FxMeanColour(block, 2, 2, &mean);
    ExpectPixel(mean, {1.0f / 1.5f, 0.5f / 1.5f, 0.0f, 1.5f / 4.0f});
    // With no positive alpha, or with no pixels at all as in the next call, the mean is a zero
    // pixel and not the NaN of 0 / 0.
    FxMeanColour(block + 2, 2, 1, &mean);
    ExpectPixel(mean, {0, 0, 0, 0});
    FxMeanColour(block, 0, 5, &mean);
    ExpectPixel(mean, {0, 0, 0, 0});
}

} // namespace
