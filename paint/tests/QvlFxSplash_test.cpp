// The splashes: the constants of a run, the colour range without the 3D look, and the
// shading that keeps opaque interiors.
#include "paint/QvlFxSplash.h"
#include "paint/tests/QvlFxTestUtil.h"

#include "foundation/KivRandom.h"

#include <cmath>

namespace {

using qvlfx::SplashKind;
using qvlfxtest::FxPicTest;

// Tests the splash effects at three depths: the constants PlanSplash derives from the parameters,
// the shading step on its own, and whole runs of the four drivers. Some runs call a driver
// directly with a hand-made apply record, others go through QvlFx_RunEffectOn. The random state is
// set before each driver run, so the dots fall the same way each time the tests run.
constexpr SplashKind kKinds[] = {SplashKind::kMotherOfPearl, SplashKind::kFunky,
                                 SplashKind::kTropical, SplashKind::kNeon};

struct Sizes {
    int32_t x, y;
};

TEST(FxSplashPlan, CoverageAndSoftnessSetDensityMidsAndTheLastFactor) {
    const Sizes sizes[] = {{3, 3}, {70, 70}, {90, 45}, {500, 7}};
    for (SplashKind kind : kKinds) {
        for (Sizes s : sizes) {
            SCOPED_TRACE(testing::Message() << int(kind) << ": " << s.x << " x " << s.y);
            QvlFxSplashPars p(s.x, s.y, 25);
            p.coverage = 50;
            qvlfx::SplashPlan plan = qvlfx::PlanSplash(kind, p);
            // Half coverage gives 0.5001 for three of the kinds, but only about a tenth of that
            // for mother of pearl.
            EXPECT_NEAR(plan.density, kind == SplashKind::kMotherOfPearl ? 0.0501f : 0.5001f,
                        1e-7f);
            EXPECT_GT(plan.a2, 0.0f);
            EXPECT_GT(plan.lastFactor, 1.0f);
            p.coverage = 100;
            p.softness = 100;
            // A plan is worked out from the parameters at the time of the call, so it has to be
            // made again after they change.
            plan = qvlfx::PlanSplash(kind, p);
            EXPECT_EQ(plan.a2, 0.0f);
            EXPECT_EQ(plan.lastFactor, 1.0f);
            p.coverage = 1; // the density stays positive
            EXPECT_GT(qvlfx::PlanSplash(kind, p).density, 0.0f);
        }
    }
    // Softness 0 keeps the full factor F.
    QvlFxSplashPars p(70, 70, 0);
    p.coverage = 50;
    const qvlfx::SplashPlan plan = qvlfx::PlanSplash(SplashKind::kNeon, p);
    EXPECT_EQ(plan.lastFactor, plan.F);
    EXPECT_NEAR(plan.sx, 14.0f, 1e-6f);
    // The factor grows with sx, here 70 / 5 = 14: 2.1 * 1.4142 * 14 + 2 is about 43.58.
    EXPECT_NEAR(plan.F, 2.1f * std::sqrt(2.0f) * 14.0f + 2.0f, 1e-4f);
}

struct FxSplash : FxPicTest {
    FxSplash() { W = H = 96; }
    // Covers the whole layer. It is built on each call, so it takes the layer pointer as it stands
    // after Fresh.
    QvlFxApplyRecord Record() const { return QvlFxApplyRecord{layer, 0, 0, W, H, 0, 0}; }
};

// Without the 3D look every visible colour ends inside the splash's range (Neon keeps
// values up to 2.5).
TEST_F(FxSplash, WithoutThe3DLookColoursLieInTheSplashesRange) {
    const struct {
        SplashKind kind;
        cQvl_FxBox::Driver driver;
        float low, high;
    } cases[] = {
        {SplashKind::kMotherOfPearl, ns_GfxLayFx_MotherOfPearlSplash::Apply, -0.2f, 1.25f},
        {SplashKind::kFunky, ns_GfxLayFx_FunkySplash::Apply, -0.1f, 1.2f},
        {SplashKind::kTropical, ns_GfxLayFx_TropicalSplash::Apply, -0.2f, 1.5f},
        {SplashKind::kNeon, ns_GfxLayFx_NeonSplash::Apply, 0.0f, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        Fresh();
        KivRandom_SetState(11);
        QvlFxSplashPars p(12, 9, 25);
        p.coverage = 60;
        p.look3d = 0;
        // Called directly, and one plain QvlFxSplashPars serves all four drivers.
        ASSERT_TRUE(c.driver(Record(), p));
        int visible = 0;
        for (int i = 0; i < W * H; ++i) {
            const QvlRgbaPixel q = Pixels()[i];
            // This has to come before the alpha test below, which would skip a NaN alpha as if the
            // pixel were transparent.
            ASSERT_FALSE(std::isnan(q.a));
            if (!(q.a > 0)) continue;
            ++visible;
            for (float v : {q.r, q.g, q.b}) {
                ASSERT_GE(v, c.low) << i;
                ASSERT_LE(v, c.high) << i;
            }
        }
        // Without this, a run that drew nothing would pass, as the range checks would never be
        // reached.
        EXPECT_GT(visible, 0);
    }
}

// The shading keeps the colours of an opaque interior and darkens towards the transparent
// edge; nothing outside the rectangle is touched.
TEST_F(FxSplash, TheShadingKeepsOpaqueInteriors) {
    const QvlRgbaPixel colour{0.8f, 0.6f, 0.4f, 1};
    // An opaque square of 64 x 64 with a transparent border of 16 pixels, so the shading has both
    // an edge and a deep interior to work on.
    Fill([&](int x, int y) {
        return x >= 16 && x < 80 && y >= 16 && y < 80 ? colour : QvlRgbaPixel{0, 0, 0, 0};
    });
    QvlFxSplashPars p(20, 20, 25);
    const qvlfx::SplashPlan plan = qvlfx::PlanSplash(SplashKind::kNeon, p);
    const qvlfx::Canvas c(Record());
    // Asks for one colour and one mono buffer, the two handed to ShadeSplash below. Ok must be
    // checked before they are used.
    qvlfx::Scratch scratch(c, 1, 1);
    ASSERT_TRUE(scratch.Ok());
    ASSERT_TRUE(qvlfx::ShadeSplash(c, plan, scratch.Colour(0), scratch.Mono(0)));
    // This pixel lies 32 columns in from the left edge of the square, and must keep its exact
    // bits.
    EXPECT_TRUE(qvlfxtest::SameBits(At(48, 48), colour));
    const QvlRgbaPixel edge = At(16, 48);
    // The first opaque column must lose more than a tenth of its red, so it ends below 0.72.
    EXPECT_LT(edge.r, colour.r * 0.9f);
    EXPECT_EQ(edge.a, 1.0f);
    // Green to red stays at 0.6 / 0.8 = 0.75 when both are scaled by the same factor.
    EXPECT_NEAR(edge.g / edge.r, colour.g / colour.r, 1e-5f); // darkened, not recoloured
    // From the edge to the centre, no pixel may be brighter than its right neighbour, so the
    // darkening fades without bands.
    for (int x = 16; x < 48; ++x) EXPECT_LE(At(x, 48).r, At(x + 1, 48).r) << x;
}

// A run draws its dots, so the layer changes, and the defaults with the 3D look run too.
TEST_F(FxSplash, EachSplashRunsAtItsDefaultsThroughTheRoad) {
    const std::pair<cQvl_FxBox::Driver, const QvlFxBase*> runs[] = {
        {ns_GfxLayFx_NeonSplash::Apply, &ns_GfxLayFx_NeonSplash::gPars},
        {ns_GfxLayFx_TropicalSplash::Apply, &ns_GfxLayFx_TropicalSplash::gPars},
        {ns_GfxLayFx_FunkySplash::Apply, &ns_GfxLayFx_FunkySplash::gPars},
        {ns_GfxLayFx_MotherOfPearlSplash::Apply, &ns_GfxLayFx_MotherOfPearlSplash::gPars},
    };
    int i = 0;
    for (auto [driver, pars] : runs) {
        SCOPED_TRACE(i++);
        Fresh();
        KivRandom_SetState(5);
        ASSERT_EQ(QvlFx_RunEffectOn(pic, driver, *pars), kQvlFxApplied);
        int visible = 0;
        for (int k = 0; k < W * H; ++k) {
            // Checked on transparent pixels as well, unlike the range test above.
            ASSERT_FALSE(std::isnan(Pixels()[k].r));
            visible += Pixels()[k].a > 0;
        }
        EXPECT_GT(visible, 0);
    }
}

} // namespace
