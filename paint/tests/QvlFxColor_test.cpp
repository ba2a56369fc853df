// The colour, opacity and noise effects through the apply road, on small known layers.
#include "paint/QvlToolBox.h"
#include "paint/tests/QvlFxTestUtil.h"

#include "foundation/KivRandom.h"

#include <cmath>

namespace {

using qvlfxtest::FxPicTest;
using qvlfxtest::SameBits;

struct FxColor : FxPicTest {
    // A few visible pixels of different colours and alphas, and some transparent ones.
    static QvlRgbaPixel Start(int x, int y) {
        // Transparent pixels are all zeros; the others have alpha from 0.2 in row 0 to 0.86 in row
        // 11, so alpha > 0 tells the two kinds apart on the 16 x 12 layer.
        if ((x + y) % 5 == 0) return {0, 0, 0, 0};
        return {0.1f + 0.05f * x, 0.9f - 0.06f * y, 0.3f + 0.02f * (x ^ y), 0.2f + 0.06f * y};
    }
    void SetUp() override {
        FxPicTest::SetUp();
        Fill(Start);
    }
};

// Each case: a driver, its record, and what every pixel must become from its start.
struct PixelCase {
    const char* name;
    cQvl_FxBox::Driver driver;
    const QvlFxBase* pars;
    std::function<QvlRgbaPixel(const QvlRgbaPixel& old, float meanGrey)> want;
};

// Colours count by their alpha, and transparent pixels not at all: grey 0.2 at alpha 1 and grey
// 0.8 at alpha 0.5 give 0.6 / 1.5 = 0.4. The 16 x 12 bounds are written out and must follow the
// size of the layer the tests fill.
float MeanGrey() {
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const QvlRgbaPixel p = FxColor::Start(x, y);
            if (p.a <= 0) continue;
            r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
        }
    return float((r + g + b) / a / 3);
}

TEST_F(FxColor, EachDriverGivesItsPixels) {
    ns_GfxLayFx_BrightnessRgb::s_Pars bright100, bright0;
    bright100.r = bright100.g = bright100.b = 100;
    bright0.r = bright0.g = bright0.b = 0;
    ns_GfxLayFx_Contrast::s_Pars contrast100, contrast0;
    contrast100.contrast = 100;
    contrast0.contrast = 0;
    ns_GfxLayFx_PosterizeRgb::s_Pars post2, post1;
    post2.r = post2.g = post2.b = 2;
    post1.r = post1.g = post1.b = 1; // the menu items' records are not checked by a dialog
    ns_GfxLayFx_ChannelMixer::s_Pars mixDefault, mixAdd;
    mixAdd.method = 0;
    mixAdd.red[1] = 50;
    ns_GfxLayFx_Erase::s_Pars erase30;
    erase30.amount = 30;
    ns_GfxLayFx_SaturationRgb::s_Pars sat0;
    sat0.r = sat0.g = sat0.b = 0;
    const PixelCase cases[] = {
        {"brightness 100 keeps", ns_GfxLayFx_BrightnessRgb::Apply, &bright100,
         [](const QvlRgbaPixel& o, float) { return o; }},
        {"brightness 0 blackens, alpha kept", ns_GfxLayFx_BrightnessRgb::Apply, &bright0,
         [](const QvlRgbaPixel& o, float) {
             return o.a > 0 ? QvlRgbaPixel{0, 0, 0, o.a} : o;
         }},
        {"auto contrast 100 keeps", ns_GfxLayFx_Contrast::Apply, &contrast100,
         [](const QvlRgbaPixel& o, float) { return o; }},
        {"auto contrast 0 gives the mean grey", ns_GfxLayFx_Contrast::Apply, &contrast0,
         [](const QvlRgbaPixel& o, float m) {
             return o.a > 0 ? QvlRgbaPixel{m, m, m, o.a} : o;
         }},
        {"saturation 0 gives the pixel's grey", ns_GfxLayFx_SaturationRgb::Apply, &sat0,
         [](const QvlRgbaPixel& o, float) {
             // Unlike the mean of the auto contrast case, this is the plain average of the pixel's
             // own channels, with no alpha weight.
             const float g = (o.r + o.g + o.b) / 3;
             return o.a > 0 ? QvlRgbaPixel{g, g, g, o.a} : o;
         }},
        {"posterize 2 sends each channel to 0 or 1", ns_GfxLayFx_PosterizeRgb::Apply, &post2,
         [](const QvlRgbaPixel& o, float) {
             auto q = [](float v) { return v >= 0.5f ? 1.0f : 0.0f; };
             return o.a > 0 ? QvlRgbaPixel{q(o.r), q(o.g), q(o.b), o.a} : o;
         }},
        {"posterize 1 counts as 2", ns_GfxLayFx_PosterizeRgb::Apply, &post1,
         [](const QvlRgbaPixel& o, float) {
             // Levels lie 1 / (levels - 1) apart, so a count of 1 would divide by 0; taken as 2,
             // it splits at 0.5 like the case above.
             auto q = [](float v) { return v >= 0.5f ? 1.0f : 0.0f; };
             return o.a > 0 ? QvlRgbaPixel{q(o.r), q(o.g), q(o.b), o.a} : o;
         }},
        {"channel mixer defaults keep", ns_GfxLayFx_ChannelMixer::Apply, &mixDefault,
         [](const QvlRgbaPixel& o, float) { return o; }},
        {"add difference, G to red 50", ns_GfxLayFx_ChannelMixer::Apply, &mixAdd,
         [](const QvlRgbaPixel& o, float) {
             // The expected red may be negative and is not capped at 0: red 0.15 with green 0.24
             // gives 0.15 + 0.12 - 0.5 = -0.23.
             return o.a > 0 ? QvlRgbaPixel{o.r + 0.5f * o.g - 0.5f, o.g, o.b, o.a} : o;
         }},
        {"erase 30", ns_GfxLayFx_Erase::Apply, &erase30,
         [](const QvlRgbaPixel& o, float) {
             // Alpha drops by a flat 0.3, not by a share of itself: 0.32 becomes 0.02, and 0.2
             // ends at 0 instead of below it. The colour stays even where the pixel disappears.
             const float a = o.a - 0.3f;
             return QvlRgbaPixel{o.r, o.g, o.b, o.a > 0 && a >= 0 ? a : 0.0f};
         }},
    };
    const float mean = MeanGrey();
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No refill follows although the expected values come from Start, so the loop relies on
        // Fresh to leave those pixels in the layer.
        Fresh();
        ASSERT_EQ(QvlFx_RunEffectOn(pic, c.driver, *c.pars), kQvlFxApplied);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QvlRgbaPixel o = Start(x, y), want = c.want(o, mean), got = At(x, y);
                ASSERT_NEAR(got.r, want.r, 2e-6f) << x << "," << y;
                ASSERT_NEAR(got.g, want.g, 2e-6f) << x << "," << y;
                ASSERT_NEAR(got.b, want.b, 2e-6f) << x << "," << y;
                ASSERT_NEAR(got.a, want.a, 2e-6f) << x << "," << y;
            }
    }
}

// Posterize rounds v * (levels - 1) and divides again: 0.5 at 8 levels is 3.5, rounded up to 4, so
// 4/7; 0.07 is 0.49 and goes to 0; 0.2 at 4 levels is 0.6 and goes to 1/3. A row with levels 0
// uses in and out as alpha for Erase instead.
TEST_F(FxColor, EraseAndPosterizeOnSingleValues) {
    struct Case {
        const char* name;
        float in, out;
        int32_t levels; // 0: erase 30 on alpha
    } cases[] = {
        {"erase 0.2", 0.2f, 0.0f, 0},        {"erase 0.9", 0.9f, 0.6f, 0},
        {"8 levels 0.5", 0.5f, 4 / 7.0f, 8}, {"8 levels 0.07", 0.07f, 0.0f, 8},
        {"4 levels 0.2", 0.2f, 1 / 3.0f, 4}, {"2 levels 0.5", 0.5f, 1.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Fill([&](int, int) {
            return c.levels ? QvlRgbaPixel{c.in, c.in, c.in, 1}
                            : QvlRgbaPixel{0.5f, 0.5f, 0.5f, c.in};
        });
        if (c.levels) {
            ns_GfxLayFx_PosterizeRgb::s_Pars p;
            p.r = p.g = p.b = c.levels;
            ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_PosterizeRgb::Apply, p), kQvlFxApplied);
            EXPECT_NEAR(At(1, 1).r, c.out, 1e-6f);
        } else {
            ns_GfxLayFx_Erase::s_Pars p;
            p.amount = 30;
            ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_Erase::Apply, p), kQvlFxApplied);
            EXPECT_NEAR(At(1, 1).a, c.out, 1e-6f);
        }
    }
    // The default levels 8, 8, 4 give steps of 1/7, 1/7 and 1/3.
    Fresh();
    // 0.2 * 7 = 1.4 and 0.2 * 3 = 0.6 both round to step 1, so one grey input shows the different
    // step sizes directly.
    Fill([](int, int) { return QvlRgbaPixel{0.2f, 0.2f, 0.2f, 1}; });
    ASSERT_EQ(
        QvlFx_RunEffectOn(pic, ns_GfxLayFx_PosterizeRgb::Apply, ns_GfxLayFx_PosterizeRgb::gPars),
        kQvlFxApplied);
    EXPECT_NEAR(At(0, 0).r, 1 / 7.0f, 1e-6f);
    EXPECT_NEAR(At(0, 0).g, 1 / 7.0f, 1e-6f);
    EXPECT_NEAR(At(0, 0).b, 1 / 3.0f, 1e-6f);
}

// Auto Contrast with a selection changes only the selected pixels, with the mean of the
// whole layer; a layer with no visible pixel stays as it was, with no NaN.
TEST_F(FxColor, AutoContrastTakesTheWholeLayersMean) {
    Select([](int x, int y) { return x < 4 && y < 3 ? 0.0f : 1.0f; });
    ns_GfxLayFx_Contrast::s_Pars p;
    p.contrast = 0;
    ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_Contrast::Apply, p), kQvlFxApplied);
    const float m = MeanGrey();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QvlRgbaPixel o = Start(x, y), got = At(x, y);
            // Transparent pixels inside the selected corner take the second branch too: they must
            // keep their exact bits.
            if (x < 4 && y < 3 && o.a > 0)
                EXPECT_NEAR(got.r, m, 2e-6f);
            else
                EXPECT_TRUE(SameBits(got, o)) << x << "," << y;
        }

    Fresh();
    // The alpha sum is 0 here, so a mean made by plain division would be 0 / 0. Red differs from
    // column to column although no pixel is visible.
    Fill([](int x, int) { return QvlRgbaPixel{float(x), 0.5f, 0.25f, 0}; });
    ns_GfxLayFx_ContrastRgb::s_Pars rgb;
    rgb.r = rgb.g = rgb.b = 0;
    const std::pair<cQvl_FxBox::Driver, const QvlFxBase*> runs[] = {
        {ns_GfxLayFx_Contrast::Apply, &p}, {ns_GfxLayFx_ContrastRgb::Apply, &rgb}};
    // There is no Fresh between the runs, so the second driver works on what the first one left.
    for (auto [driver, pars] : runs) {
        ASSERT_EQ(QvlFx_RunEffectOn(pic, driver, *pars), kQvlFxApplied);
        for (int i = 0; i < W * H; ++i) {
            EXPECT_FALSE(std::isnan(Pixels()[i].r));
            EXPECT_EQ(Pixels()[i].a, 0.0f);
        }
    }
}

TEST_F(FxColor, CoverFillsWithThePaintColourTransparentPixelsToo) {
    // Cover takes its colour from the global tool box, so one has to exist before the driver runs;
    // GetGlobal must find it once it is constructed.
    cKiv_ToolBox* box = new cKiv_ToolBox();
    (void)box;
    cKiv_ToolBox* t = cKiv_ToolBox::GetGlobal();
    ASSERT_NE(t, nullptr);
    const float left[3] = {0.1f, 0.2f, 0.3f}, right[3] = {0.7f, 0.8f, 0.9f};
    std::copy_n(left, 3, t->paint.primary);
    std::copy_n(right, 3, t->paint.secondary);
    // Source 0 stands for the primary colour and 1 for the secondary. The result has alpha 1 also
    // where Start is transparent.
    for (int32_t source : {0, 1}) {
        SCOPED_TRACE(source);
        Fresh();
        ns_GfxLayFx_Cover::s_Pars p;
        p.source = source;
        ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_Cover::Apply, p), kQvlFxApplied);
        const float* c = source ? right : left;
        for (int i = 0; i < W * H; ++i)
            EXPECT_TRUE(SameBits(Pixels()[i], QvlRgbaPixel{c[0], c[1], c[2], 1})) << i;
    }
    cKiv_ToolBox::ResetForTests();
}

TEST_F(FxColor, NoiseCoversByDensityAndRoughenKeepsWithZeroRanges) {
    // A fixed state makes the random draws, and with them the share counted below, the same in
    // each run.
    KivRandom_SetState(12345);
    ns_GfxLayFx_Gen_Noise::s_Pars full;
    full.density = full.opaque = 100;
    ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_Gen_Noise::Apply, full), kQvlFxApplied);
    for (int i = 0; i < W * H; ++i) EXPECT_EQ(Pixels()[i].a, 1.0f) << i;

    // Density 1 on a larger layer: about one pixel in a hundred.
    Fresh();
    // The size has to be set before Fresh, so that the picture is built again with 200 x 200
    // pixels.
    W = 200, H = 200;
    Fresh();
    Fill([](int, int) { return QvlRgbaPixel{0, 0, 0, 0}; });
    ns_GfxLayFx_Gen_Noise::s_Pars sparse;
    sparse.density = 1;
    sparse.opaque = 100;
    ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_Gen_Noise::Apply, sparse), kQvlFxApplied);
    int noisy = 0;
    for (int i = 0; i < W * H; ++i) noisy += Pixels()[i].a > 0;
    // 1 percent of 40000 pixels is 400. The tolerance allows about 320 to 480, roughly four
    // standard deviations of 20 to either side.
    EXPECT_NEAR(noisy / double(W * H), 0.01, 0.002);

    Fresh();
    // The layer is still 200 x 200, so Start goes far beyond its usual range, with alpha 0.2 +
    // 0.06 * 199 = 12.14 in the last row. Such values too must come through bit for bit.
    Fill(Start);
    const std::vector<QvlRgbaPixel> old = Snapshot();
    ns_GfxLayFx_Roughen::s_Pars still;
    still.rangeX = still.rangeY = 0;
    still.opaque = 100;
    still.density = 100;
    ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_Roughen::Apply, still), kQvlFxApplied);
    for (int i = 0; i < W * H; ++i) EXPECT_TRUE(SameBits(Pixels()[i], old[i])) << i;
    W = 16, H = 12;
}

} // namespace
