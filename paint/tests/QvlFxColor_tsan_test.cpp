// The banded effects give the same bits on one thread and on eight, wrapped and with a
// selection (the random ones from the same seed); run again under ThreadSanitizer.
#include "paint/tests/QvlFxTestUtil.h"

#include "foundation/KivRandom.h"

#include "picture/QvlPool.h"

namespace {

// Runs each listed effect twice from the same starting pixels, first with the pool set to one
// thread and then to eight, and compares the two snapshots byte for byte. The fixture sets the
// picture size before the base SetUp and a band size of 64 pixels, less than one 150-pixel row.
// TearDown sets both pool values to 0, because they live in the pool and would outlast the
// fixture.
struct FxBands : qvlfxtest::FxPicTest {
    void SetUp() override {
        W = 150, H = 90;
        FxPicTest::SetUp();
        QvlPool_SetBandPixels(64);
    }
    void TearDown() override {
        QvlPool_SetThreads(0);
        QvlPool_SetBandPixels(0);
        FxPicTest::TearDown();
    }
    // Alpha is 0 where x + y divides by 4, but the colour there stays: (1, 3) holds 1/13, 3/7, 0.3
    // with alpha 0.
    void Seed() {
        Fill([](int x, int y) {
            return QvlRgbaPixel{float(x % 13) / 13.0f, float(y % 7) / 7.0f, 0.3f,
                                (x + y) % 4 ? 0.7f : 0.0f};
        });
    }
};

TEST_F(FxBands, OneThreadAndEightGiveTheSameBits) {
    struct Case {
        const char* name;
        cQvl_FxBox::Driver driver;
        // Held only as the base type, so the record must come from the same effect as the driver
        // beside it.
        const QvlFxBase* pars;
    } cases[] = {
        {"brightness", ns_GfxLayFx_BrightnessRgb::Apply, &ns_GfxLayFx_BrightnessRgb::gPars},
        {"contrast", ns_GfxLayFx_Contrast::Apply, &ns_GfxLayFx_Contrast::gPars},
        {"contrast rgb", ns_GfxLayFx_ContrastRgb::Apply, &ns_GfxLayFx_ContrastRgb::gPars},
        {"saturation", ns_GfxLayFx_SaturationRgb::Apply, &ns_GfxLayFx_SaturationRgb::gPars},
        {"posterize", ns_GfxLayFx_PosterizeRgb::Apply, &ns_GfxLayFx_PosterizeRgb::gPars},
        {"mixer", ns_GfxLayFx_ChannelMixer::Apply, &ns_GfxLayFx_ChannelMixer::gPars},
        {"erase", ns_GfxLayFx_Erase::Apply, &ns_GfxLayFx_Erase::gPars},
        {"cover", ns_GfxLayFx_Cover::Apply, &ns_GfxLayFx_Cover::gPars},
#define FX_CASE(Word) {#Word, ns_GfxLayFx_##Word::Apply, &ns_GfxLayFx_##Word::gPars}
        FX_CASE(GaussianBlur),
        FX_CASE(GaussianBlur_xy),
        FX_CASE(MotionBlur),
        FX_CASE(Sharpen),
        FX_CASE(UnsharpMask),
        FX_CASE(UnsharpMask_xy),
        FX_CASE(Laplace),
        FX_CASE(BloomRgb_xy),
        FX_CASE(FantasyLook),
        FX_CASE(Frost),
        FX_CASE(NeonSplash),
        FX_CASE(TropicalSplash),
        FX_CASE(FunkySplash),
        FX_CASE(MotherOfPearlSplash),
#undef FX_CASE
    };
    for (const Case& c : cases)
        for (int wrapped = 0; wrapped < 2; ++wrapped) {
            SCOPED_TRACE(testing::Message() << c.name << " wrapped " << wrapped);
            std::vector<QvlRgbaPixel> result[2];
            for (int run = 0; run < 2; ++run) {
                Fresh();
                pic->repeatX = pic->repeatY = wrapped;
                Seed();
                if (wrapped)
                    Select(
                        [](int x, int y) { return (x < 30 || x > 120) && y > 10 ? 0.25f : 1.0f; });
                QvlPool_SetThreads(run ? 8 : 1);
                // Without this the second run would carry on the random sequence where the first
                // left it.
                KivRandom_SetState(99);
                ASSERT_EQ(QvlFx_RunEffectOn(pic, c.driver, *c.pars), kQvlFxApplied);
                result[run] = Snapshot();
            }
            // Comparing bytes is stricter than comparing floats: 0 and -0 count as different.
            EXPECT_EQ(std::memcmp(result[0].data(), result[1].data(),
                                  result[0].size() * sizeof(QvlRgbaPixel)),
                      0);
        }
}

} // namespace
