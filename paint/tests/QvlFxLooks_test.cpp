// Fantasy Look and Frost: the passes they run, and what a flat layer or a selection gives.
#include "paint/QvlFxPasses.h"
#include "paint/tests/QvlFxTestUtil.h"

#include "foundation/KivRandom.h"
#include "picture/FxBlur.h"
#include "picture/FxRow.h"

#include <cmath>

namespace {

using qvlfxtest::FxPicTest;
using qvlfxtest::SameBits;

// The passes of one run, by kernel, with the margin of each (how far the region reaches
// left of the rectangle, which starts at 0).
struct Seen {
    std::vector<std::pair<QvlPieceKernel, int32_t>> pieces;
    std::vector<std::pair<QvlSpanKernel, FxMidFactorParams>> contrasts;
    int Count(QvlPieceKernel k) const {
        int n = 0;
        for (auto& p : pieces) n += p.first == k;
        return n;
    }
    std::vector<int32_t> Margins(QvlPieceKernel k) const {
        std::vector<int32_t> m;
        for (auto& p : pieces)
            if (p.first == k) m.push_back(p.second);
        return m;
    }
};
Seen* gSeen = nullptr;

struct FxLooks : FxPicTest {
    Seen seen;
    FxLooks() { W = H = 24; }
    void SetUp() override {
        FxPicTest::SetUp();
        seen = Seen{};
        gSeen = &seen;
        qvlfx::gPieceObserver = [](QvlPieceKernel k, const QvlFxRegion& r, const void*) {
            gSeen->pieces.push_back({k, -r.x});
        };
        qvlfx::gSpanObserver = [](QvlSpanKernel k, const QvlFxRegion&, const void* p) {
            if (k == FxRow_MonoContrast)
                gSeen->contrasts.push_back({k, *static_cast<const FxMidFactorParams*>(p)});
        };
    }
    void TearDown() override {
        qvlfx::gPieceObserver = nullptr;
        qvlfx::gSpanObserver = nullptr;
        FxPicTest::TearDown();
    }
    static QvlRgbaPixel Flat(int, int) { return {0.2f, 0.5f, 0.7f, 1}; }
    static QvlRgbaPixel Checks(int x, int y) {
        return ((x / 4) ^ (y / 4)) & 1 ? QvlRgbaPixel{0.9f, 0.2f, 0.1f, 1}
                                       : QvlRgbaPixel{0.1f, 0.3f, 0.8f, 1};
    }
};

// Line size L: L - L / 2 growing passes before the roughening, L / 2 after; line spread 1
// roughens nothing.
TEST_F(FxLooks, FantasyLookRunsItsPassesByLineSizeAndSpread) {
    struct Case {
        int32_t size, spread;
        std::vector<int32_t> grow; // margins of the growing passes
        int roughen;
    } cases[] = {
        {1, 1, {0}, 0},          // M = 3: one pass at M - 3, none after the roughening
        {1, 3, {4}, 2},          // M = 7
        {4, 1, {3, 2, 1, 0}, 0}, // M = 6: two before (3, 2), two after (1, 0)
        {5, 2, {6, 5, 4, 1, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " spread " << c.spread);
        Fresh();
        Fill(Checks);
        ns_GfxLayFx_FantasyLook::s_Pars p;
        p.lineSize = c.size, p.lineSpread = c.spread;
        ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_FantasyLook::Apply, p), kQvlFxApplied);
        EXPECT_EQ(seen.Margins(FxRow_MeanOfHigherNeighboursMono), c.grow);
        EXPECT_EQ(seen.Count(FxRow_RoughenMono), c.roughen);
        EXPECT_EQ(seen.Count(FxRow_Min3x3Mono), 2);
        const int32_t M = c.size + 2 * (c.spread - 1) + 2;
        EXPECT_EQ(seen.Margins(FxRow_EdgeStrengthToMono), std::vector<int32_t>{M});
    }
}

// Coating 0 puts the old pixels back and desaturates them by 5 b + 0.25; a flat layer has
// no lines to lay over them.
TEST_F(FxLooks, FantasyLookWithoutCoatingGivesTheOldPixelsSaturated) {
    for (int32_t boost : {0, 100}) {
        SCOPED_TRACE(boost);
        Fresh();
        Fill(Flat);
        ns_GfxLayFx_FantasyLook::s_Pars p;
        p.coating = 0, p.colourBoost = boost;
        ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_FantasyLook::Apply, p), kQvlFxApplied);
        const float k = boost ? 5.25f : 0.25f;
        const QvlRgbaPixel o = Flat(0, 0);
        const float l = (o.r + o.g + o.b) / 3;
        for (int i = 0; i < W * H; ++i) {
            ASSERT_NEAR(Pixels()[i].r, (o.r - l) * k + l, 1e-5f) << i;
            ASSERT_NEAR(Pixels()[i].b, (o.b - l) * k + l, 1e-5f) << i;
            ASSERT_NEAR(Pixels()[i].a, 1.0f, 1e-6f) << i;
        }
    }
}

TEST_F(FxLooks, FrostOnAFlatOpaqueLayerChangesNothing) {
    Fill(Flat);
    const std::vector<QvlRgbaPixel> before = Snapshot();
    ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_Frost::Apply, ns_GfxLayFx_Frost::gPars),
              kQvlFxApplied);
    for (int i = 0; i < W * H; ++i) ASSERT_TRUE(SameBits(Pixels()[i], before[size_t(i)])) << i;
}

// The map's threshold: mid 0.9 (1 - c), factor 3 c^2 + 2.
TEST_F(FxLooks, FrostCoverageSetsTheMapsThreshold) {
    struct Case {
        int32_t coverage;
        float mid, factor;
    } cases[] = {{100, 0.0f, 5.0f}, {50, 0.45f, 2.75f}, {0, 0.9f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coverage);
        Fresh();
        Fill(Checks);
        ns_GfxLayFx_Frost::s_Pars p;
        p.coverage = c.coverage;
        ASSERT_EQ(QvlFx_RunEffectOn(pic, ns_GfxLayFx_Frost::Apply, p), kQvlFxApplied);
        ASSERT_EQ(seen.contrasts.size(), 1u);
        EXPECT_NEAR(seen.contrasts[0].second.mid, c.mid, 1e-6f);
        EXPECT_NEAR(seen.contrasts[0].second.factor, c.factor, 1e-6f);
        // The patches grow by the patch size.
        EXPECT_EQ(seen.Count(FxRow_MeanOfHigherNeighboursMono), p.patchSize);
        EXPECT_EQ(seen.Count(FxRow_RoughenMono), 6);
    }
}

// A 32 x 32 selection on 512 x 512: the outside stays as it was, the inside frosts.
TEST_F(FxLooks, ASelectionKeepsTheOutsideAsTheBackup) {
    W = H = 512;
    Fresh();
    qvlfx::gPieceObserver = nullptr;
    qvlfx::gSpanObserver = nullptr;
    KivRandom_SetState(3);
    Fill(Checks);
    const std::vector<QvlRgbaPixel> before = Snapshot();
    auto in = [](int x, int y) { return x >= 200 && x < 232 && y >= 100 && y < 132; };
    Select([&](int x, int y) { return in(x, y) ? 0.0f : 1.0f; });
    const std::pair<cQvl_FxBox::Driver, const QvlFxBase*> runs[] = {
        {ns_GfxLayFx_Frost::Apply, &ns_GfxLayFx_Frost::gPars},
        {ns_GfxLayFx_FantasyLook::Apply, &ns_GfxLayFx_FantasyLook::gPars},
    };
    for (auto [driver, pars] : runs) {
        ASSERT_EQ(QvlFx_RunEffectOn(pic, driver, *pars), kQvlFxApplied);
        int changed = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool same = SameBits(At(x, y), before[size_t(y * W + x)]);
                if (!in(x, y)) {
                    ASSERT_TRUE(same) << x << "," << y;
                }
                changed += !same;
            }
        EXPECT_GT(changed, 0);
        std::copy(before.begin(), before.end(), Pixels());
        layer->AddChangedRect(0, 0, W, H);
        layer->CommitChanges();
    }
}

} // namespace
