// The blur, sharpen, edge and bloom effects through the apply road, on small known layers.
#include "paint/QvlFxPasses.h"
#include "paint/tests/QvlFxTestUtil.h"

#include "picture/QvlMath.h"

#include <cmath>

namespace {

using qvlfxtest::FxPicTest;
using qvlfxtest::SameBits;

// A 41 x 41 layer, so that a kernel around the centre never meets an edge.
struct FxBlur : FxPicTest {
    FxBlur() { W = H = 41; }
    static constexpr int kC = 20;
    // Opaque black with one white pixel in the middle.
    void Delta() {
        // Alpha is 1 throughout and r, g and b are equal, so alpha has to stay at 1 under the blur
        // and one colour channel is enough to show the kernel.
        Fill([](int x, int y) {
            const float v = x == kC && y == kC ? 1.0f : 0.0f;
            return QvlRgbaPixel{v, v, v, 1};
        });
    }
    // A pure function of x and y, so a test can ask for the old pixel again after an effect has
    // overwritten it. Green goes above 1: x 3, y 40 gives 0.3 + 0.4 * 3 = 1.5, so a driver that
    // capped its colours would be noticed.
    static QvlRgbaPixel Pattern(int x, int y) {
        return {0.5f + 0.4f * std::sin(x * 0.9f), 0.3f + 0.01f * y * (x & 3),
                (x ^ y) & 1 ? 0.8f : 0.2f, (x + y) % 7 ? 1.0f : 0.0f};
    }
    void ExpectNoNaN() {
        for (int i = 0; i < W * H; ++i) {
            const QvlRgbaPixel p = Pixels()[i];
            ASSERT_FALSE(std::isnan(p.r) || std::isnan(p.g) || std::isnan(p.b) || std::isnan(p.a))
                << i;
        }
    }
};

// The weights are copied out before the handle is freed, and w is not used after that.
std::vector<double> Kernel(float width) {
    int n = 0;
    double* w = nullptr;
    KivHandle h = MakeGaussianKernel(width, 3.5f, &n, &w);
    std::vector<double> v(w, w + n);
    KivHandle_Free(&h);
    return v;
}

// The blur of a delta is the outer product of the two kernels; a radius of 0 leaves its
// axis alone (no NaN from a kernel of width 0).
TEST_F(FxBlur, ADeltaBlursToTheOuterProductOfTheKernels) {
    struct Case {
        float rx, ry;
    } cases[] = {{5.0f, 2.5f}, {0.0f, 4.0f}, {3.0f, 0.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << " x " << c.ry);
        Fresh();
        Delta();
        ns_GfxLayFx_GaussianBlur_xy::s_Pars p;
        p.radiusX = c.rx, p.radiusY = c.ry;
        ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_GaussianBlur_xy::Apply, p), kQvlFxApplied);
        // The kernel's width is radius / 2.5, so radius 5 gives width 2. An axis of radius 0 gets
        // the single weight 1 with half size 0, which reduces the product to the other axis alone.
        const std::vector<double> kx = c.rx > 0 ? Kernel(c.rx / 2.5f) : std::vector<double>{1};
        const std::vector<double> ky = c.ry > 0 ? Kernel(c.ry / 2.5f) : std::vector<double>{1};
        const int hx = int(kx.size() / 2), hy = int(ky.size() / 2);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Turns the distance from the centre into an index into the weights. With 15
                // weights hx is 7: x 20 reads element 7, x 27 the last one, and x 12 gives -1,
                // where the expected value is 0.
                const int dx = x - kC + hx, dy = y - kC + hy;
                const bool in = dx >= 0 && dx < int(kx.size()) && dy >= 0 && dy < int(ky.size());
                const double want = in ? kx[size_t(dx)] * ky[size_t(dy)] : 0.0;
                ASSERT_NEAR(At(x, y).g, want, 1e-6) << x << "," << y;
                ASSERT_EQ(At(x, y).a, 1.0f);
            }
    }
}

// Each row lists 2 * range + 1 weights that add up to 1, the middle one falling on the white
// pixel. At range 2 the two ends count half as much as the others.
TEST_F(FxBlur, MotionBlurWeightsFallAwayFromTheCentre) {
    struct Case {
        int32_t range, direction;
        std::vector<double> weights;
    } cases[] = {
        {1, 0, {1 / 3.0, 1 / 3.0, 1 / 3.0}},
        {2, 0, {0.125, 0.25, 0.25, 0.25, 0.125}},
        {2, 1, {0.125, 0.25, 0.25, 0.25, 0.125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " dir " << c.direction);
        Fresh();
        Delta();
        ns_GfxLayFx_MotionBlur::s_Pars p;
        p.range = c.range, p.direction = c.direction;
        ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_MotionBlur::Apply, p), kQvlFxApplied);
        const int n = int(c.weights.size() / 2);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Direction 0 blurs along x, 1 along y. At range 2 and direction 0 the pixel (22,
                // 20) has along 2 and reads element 4, 0.125; (22, 21) has across 1 and must stay
                // black.
                const int along = c.direction ? y - kC : x - kC;
                const int across = c.direction ? x - kC : y - kC;
                const double want =
                    across == 0 && std::abs(along) <= n ? c.weights[size_t(along + n)] : 0.0;
                ASSERT_NEAR(At(x, y).r, want, 1e-7) << x << "," << y;
            }
    }
}

// Sharpen 0, Unsharp Mask with a threshold above every difference and a blur of radius 0
// leave the layer as it was.
TEST_F(FxBlur, NeutralSettingsLeaveTheLayer) {
    ns_GfxLayFx_Sharpen::s_Pars sharpen0;
    sharpen0.intensity = 0;
    ns_GfxLayFx_UnsharpMask::s_Pars unsharpHuge;
    // Pattern's channels lie between 0.1 and 1.5, so no difference to a blurred value gets near
    // 9.99.
    unsharpHuge.threshold = 9.99f;
    ns_GfxLayFx_UnsharpMask::s_Pars unsharp0;
    // Here the threshold holds nothing back, but with radius 0 the blurred value equals the old
    // one, so amount 100 scales a difference of 0.
    unsharp0.radius = 0.0f, unsharp0.threshold = 0.0f, unsharp0.amount = 100.0f;
    ns_GfxLayFx_UnsharpMask_xy::s_Pars rgbHuge;
    for (float& t : rgbHuge.threshold) t = 9.99f;
    ns_GfxLayFx_GaussianBlur::s_Pars blur0;
    blur0.radius = 0.0f;
    // The records are held by their base type, so the compiler does not check that a record fits
    // its driver; each row has to pair them correctly.
    const std::pair<cQvl_FxBox::Driver, const QvlFxBase*> runs[] = {
        {ns_GfxLayFx_Sharpen::Apply, &sharpen0},     {ns_GfxLayFx_UnsharpMask::Apply, &unsharpHuge},
        {ns_GfxLayFx_UnsharpMask::Apply, &unsharp0}, {ns_GfxLayFx_UnsharpMask_xy::Apply, &rgbHuge},
        {ns_GfxLayFx_GaussianBlur::Apply, &blur0},
    };
    int i = 0;
    for (auto [driver, pars] : runs) {
        SCOPED_TRACE(i++);
        Fresh();
        Fill(Pattern);
        ASSERT_EQ(QvlFx_RunEffectOn(pic, driver, *pars), kQvlFxApplied);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QvlRgbaPixel o = Pattern(x, y), got = At(x, y);
                if (o.a > 0) {
                    ASSERT_NEAR(got.r, o.r, 1e-6f) << x << "," << y;
                    ASSERT_NEAR(got.g, o.g, 1e-6f) << x << "," << y;
                    ASSERT_NEAR(got.b, o.b, 1e-6f) << x << "," << y;
                }
                ASSERT_EQ(got.a, o.a) << x << "," << y;
            }
    }
}

// Threshold 0 and amount 100: old + (old - blurred), the blur being the Gaussian Blur's.
TEST_F(FxBlur, UnsharpAddsTheDifferenceToTheBlur) {
    Fill(Pattern);
    ns_GfxLayFx_GaussianBlur::s_Pars blur;
    blur.radius = 1.75f;
    ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_GaussianBlur::Apply, blur), kQvlFxApplied);
    const std::vector<QvlRgbaPixel> blurred = Snapshot();
    Fresh();
    Fill(Pattern);
    // The record keeps its default radius, which has to blur like the 1.75 used above. If that
    // default changes, the radius of the first run must change with it.
    ns_GfxLayFx_UnsharpMask::s_Pars p;
    p.threshold = 0.0f, p.amount = 100.0f;
    ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_UnsharpMask::Apply, p), kQvlFxApplied);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QvlRgbaPixel o = Pattern(x, y), b = blurred[size_t(y * W + x)], got = At(x, y);
            if (!(o.a > 0)) {
                ASSERT_EQ(got.a, 0.0f);
                continue;
            }
            // old + (old - blurred) is 2 * old - blurred. Old 0.8 over a blurred 0.5 gives 1.1,
            // and the expected value is not capped at 1.
            ASSERT_NEAR(got.r, 2 * o.r - b.r, 1e-5f) << x << "," << y;
            ASSERT_NEAR(got.b, 2 * o.b - b.b, 1e-5f) << x << "," << y;
            ASSERT_EQ(got.a, o.a);
        }
}

TEST_F(FxBlur, LaplaceOfAFlatAreaByAppearance) {
    const float want[] = {0.0f, 0.0f, 0.5f, 1.0f, 1.0f}; // Around Black .. Around White
    for (int32_t appearance = 0; appearance < 5; ++appearance) {
        SCOPED_TRACE(appearance);
        Fresh();
        // A constant colour has no second differences, so nothing of 0.3, 0.6, 0.9 may remain and
        // the pixel shows only the base value of the appearance.
        Fill([](int, int) { return QvlRgbaPixel{0.3f, 0.6f, 0.9f, 1}; });
        ns_GfxLayFx_Laplace::s_Pars p;
        p.appearance = appearance;
        ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_Laplace::Apply, p), kQvlFxApplied);
        for (int i = 0; i < W * H; ++i) {
            ASSERT_NEAR(Pixels()[i].r, want[appearance], 1e-6f) << i;
            ASSERT_NEAR(Pixels()[i].b, want[appearance], 1e-6f) << i;
            ASSERT_EQ(Pixels()[i].a, 1.0f);
        }
    }
}

// Nothing above a threshold: that channel gets no bloom (not 0 / 0) and is only capped.
TEST_F(FxBlur, BloomWithNothingAboveItsThresholdOnlyCaps) {
    for (float radius : {15.0f, 0.0f}) {
        SCOPED_TRACE(radius);
        Fresh();
        // Only red has a bright pixel; green and blue are flat. The bright pixel has to be opaque
        // to count, and it is, as (21 + 20) % 5 is 1.
        Fill([](int x, int y) {
            const float r = x == kC + 1 && y == kC ? 1.5f : 0.5f;
            return QvlRgbaPixel{r, 0.5f, 0.25f, (x + y) % 5 ? 1.0f : 0.0f};
        });
        ns_GfxLayFx_BloomRgb_xy::s_Pars p;
        p.radiusX = p.radiusY = radius;
        ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_BloomRgb_xy::Apply, p), kQvlFxApplied);
        ExpectNoNaN();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QvlRgbaPixel got = At(x, y);
                if (!((x + y) % 5)) continue;
                ASSERT_NEAR(got.g, 0.5f, 1e-6f) << x << "," << y;
                ASSERT_NEAR(got.b, 0.25f, 1e-6f) << x << "," << y;
                ASSERT_GE(got.r, 0.5f) << x << "," << y;
            }
        // The bright pixel is capped to the threshold and gets the bloom back on top.
        EXPECT_GT(At(kC + 1, kC).r, p.threshold[0]);
        // A radius of 0 cannot carry bloom two pixels away from the bright one, so the spread is
        // asked for only with a real radius.
        if (radius > 0) {
            EXPECT_GT(At(kC + 3, kC).r, 0.5f);
        }
    }
    Fresh();
    Fill([](int, int) { return QvlRgbaPixel{0.5f, 0.5f, 0.5f, 0}; });
    ASSERT_EQ(
        QvlFx_RunEffectOn(pic, ns_GfxLayFx_BloomRgb_xy::Apply, ns_GfxLayFx_BloomRgb_xy::gPars),
        kQvlFxApplied);
    ExpectNoNaN();
}

// Two limits apply: pixels * perPixel, all buffers together, against the budget, and pixels *
// largest, the biggest single buffer, against what one handle can hold. 8192 x 8192 at 24 bytes is
// 1536 MB, refused at 1024 and accepted at 1600. 16384 x 16384 at 16 bytes is 4096 MB, within the
// 8192 but too much for one handle. 2^62 * 16 would wrap to 0 in 64 bits and must still be
// refused.
TEST(FxScratch, TheBudgetAndTheHandleLimitRefuseScratch) {
    constexpr uint64_t kMB = 1u << 20;
    struct Case {
        int64_t pixels, perPixel, largest;
        uint64_t budget;
        bool fits;
    } cases[] = {
        {2048 * 2048, 16, 16, 2944 * kMB, true},
        {8192LL * 8192, 24, 16, 1024 * kMB, false}, // 1.5 GB of Fantasy Look scratch
        {8192LL * 8192, 24, 16, 1600 * kMB, true},
        {16384LL * 16384, 8, 4, 2944 * kMB, true},    // two 1 GB maps
        {16384LL * 16384, 16, 16, 8192 * kMB, false}, // one buffer beyond a handle
        {int64_t(1) << 62, 16, 16, ~uint64_t(0), false},
        {0, 16, 16, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvlfx::ScratchFits(c.pixels, c.perPixel, c.largest, c.budget), c.fits)
            << c.pixels << " x " << c.perPixel;
}

} // namespace
