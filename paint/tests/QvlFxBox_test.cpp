// The apply road: the estimate and its message, the merge by mode, strength and mask, the
// restore of what a driver leaves outside, the undo step, and the cases where nothing may
// happen (wrong layer kind, nothing selected, a driver that cannot run).
#include "paint/tests/QvlFxTestUtil.h"

#include "ui/KivDialog.h"
#include "ui/KivMouseZone.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using qvlfxtest::FxPicTest;
using qvlfxtest::SameBits;

// The expected seconds fit megapixels * (0.5 + 0.3 * cost), a megapixel being 2^20 pixels: 8192 x
// 8192 is 64 of them, and at cost 2 that gives 64 * 1.1 = 70.4. Frost's cost comes from its
// default record, so its row moves with that default.
TEST(FxEstimate, PicksTheMessageByTheEstimatedSeconds) {
    struct Case {
        int32_t w, h;
        float cost, seconds;
        const char* tail; // the end of the message, "" for the first
    } cases[] = {
        {1024, 1024, 1.0f, 0.8f, ""},
        {2048, 2048, ns_GfxLayFx_Frost::s_Pars().Cost(), 29.6f, "about 5-30 seconds."},
        {4096, 4096, 23.0f, 118.4f, "several minutes, so please be patient."},
        {4096, 4096, 1.0f, 12.8f, "about 5-30 seconds."},
        {8192, 8192, 2.0f, 70.4f, "a minute or two, so please be patient."},
        {32768, 32768, 23.0f, 7577.6f, "several hours, so please be incredibly patient."},
        {16384, 16384, 23.0f, 1894.4f, "an hour or two, so please be really patient."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " cost " << c.cost);
        const float e = QvlFx_EstimateSeconds(c.cost, c.w, c.h);
        EXPECT_FLOAT_EQ(e, c.seconds);
        const std::string m = QvlFx_WaitMessage(e);
        // rfind with position 0 can match only at the very start, so this checks a prefix.
        EXPECT_EQ(m.rfind("\xA4\xA4HLApplying effect...\rPlease wait.", 0), 0u);
        if (*c.tail)
            EXPECT_EQ(m.substr(m.size() - std::strlen(c.tail)), c.tail);
        else
            EXPECT_EQ(m, "\xA4\xA4HLApplying effect...\rPlease wait.");
    }
}

// The records are default ones, so a changed default shows up here as well as a changed formula.
TEST(FxEstimate, CostsFollowTheirSettings) {
    ns_GfxLayFx_GaussianBlur::s_Pars gauss;
    ns_GfxLayFx_MotionBlur::s_Pars motion;
    ns_GfxLayFx_MotherOfPearlSplash::s_Pars pearl;
    ns_GfxLayFx_FantasyLook::s_Pars fantasy;
    EXPECT_FLOAT_EQ(gauss.Cost(), 5.625f);
    EXPECT_FLOAT_EQ(motion.Cost(), 35.0f);
    EXPECT_FLOAT_EQ(pearl.Cost(), 259.0f);
    EXPECT_FLOAT_EQ(fantasy.Cost(), 23.0f);
    EXPECT_FLOAT_EQ(ns_GfxLayFx_Roughen::s_Pars().Cost(), 2.0f);
    EXPECT_FLOAT_EQ(ns_GfxLayFx_Erase::s_Pars().Cost(), 1.0f);
}

// The result a test driver writes over the rectangle.
QvlRgbaPixel gResult;
// Counted by WriteResult and CannotRun, and through WriteResult by the drivers built on it. SetUp
// puts it back to 0, while gResult keeps its last value, so a test sets that before it runs
// WriteResult.
int32_t gDriverCalls = 0;

bool WriteResult(const QvlFxApplyRecord& rec, const QvlFxBase&) {
    ++gDriverCalls;
    auto* p = KivHandle_Ptr<QvlRgbaPixel>(rec.layer->pixels);
    int32_t W = 0, H = 0;
    rec.layer->GetSize(&W, &H);
    // The rectangle may run past the edge of a repeating layer, so the coordinates wrap: in a
    // layer 16 wide, x 17 lands in column 1.
    for (int y = rec.y; y < rec.y + rec.height; ++y)
        for (int x = rec.x; x < rec.x + rec.width; ++x) p[(y % H) * W + x % W] = gResult;
    return true;
}

// The result inside, scratch everywhere else.
bool WriteResultAndGarbage(const QvlFxApplyRecord& rec, const QvlFxBase& pars) {
    auto* p = KivHandle_Ptr<QvlRgbaPixel>(rec.layer->pixels);
    int32_t W = 0, H = 0;
    rec.layer->GetSize(&W, &H);
    for (int i = 0; i < W * H; ++i) p[i] = QvlRgbaPixel{NAN, -7, 1e30f, 3};
    return WriteResult(rec, pars);
}

bool CannotRun(const QvlFxApplyRecord& rec, const QvlFxBase&) {
    ++gDriverCalls;
    // Spoils the first pixel before giving up, so that the test can see whether the road puts the
    // layer back after false.
    KivHandle_Ptr<QvlRgbaPixel>(rec.layer->pixels)[0] = QvlRgbaPixel{9, 9, 9, 9};
    return false;
}

// The merge rules of the road, per pixel, for the expectations.
QvlRgbaPixel Expected(int32_t mode, float t, const QvlRgbaPixel& o, const QvlRgbaPixel& r) {
    // Result over old: a is the alpha the result brings, k its share of the colour. Old alpha 1,
    // result alpha 0.5 and t 1 give alpha 1 and k 0.5, so red 1 over 0.2 becomes 0.6. With a at 0
    // the old pixel stays as it is.
    if (mode == 0) {
        const float a = t * r.a;
        if (!(a > 0)) return o;
        const float alpha = (1 - a) * o.a + a, k = a / alpha;
        return {k * r.r + (1 - k) * o.r, k * r.g + (1 - k) * o.g, k * r.b + (1 - k) * o.b, alpha};
    }
    // A cross-fade weighted by alpha. At t 0.4, old alpha 1 and result alpha 0.5, p is 0.2 and q
    // 0.6, so alpha becomes 0.8 and red 1 against 0.2 becomes 0.32 / 0.8 = 0.4. With both weights
    // 0 there is nothing to divide by, and the result's colour is taken.
    if (mode == -1) {
        const float p = t * r.a, q = (1 - t) * o.a, a = p + q;
        if (!(a > 0)) return {r.r, r.g, r.b, a};
        return {(p * r.r + q * o.r) / a, (p * r.g + q * o.g) / a, (p * r.b + q * o.b) / a, a};
    }
    // The remaining mode, -2, puts the result under the old pixel, where it fills only what the
    // old alpha leaves open. Old alpha 0.5, result alpha 0.75 and t 0.7 give 0.525 * 0.5 + 0.5 =
    // 0.7625; an opaque old pixel has s 1 and does not change.
    if (o.a > 0) {
        const float a = t * r.a * (1 - o.a) + o.a, s = o.a / a;
        return {s * o.r + (1 - s) * r.r, s * o.g + (1 - s) * r.g, s * o.b + (1 - s) * r.b, a};
    }
    return {r.r, r.g, r.b, t * r.a};
}

struct FxRoad : FxPicTest {
    void SetUp() override {
        FxPicTest::SetUp();
        gDriverCalls = 0;
        Fill([](int x, int y) {
            return QvlRgbaPixel{0.2f, 0.4f, 0.6f, x < 8 ? 1.0f : 0.5f + y * 0.01f};
        });
    }
    // A reach of -1 has the road restore everything outside the rectangle; 0 or more promises that
    // the driver writes at most that many pixels beyond it.
    static QvlFxBase Pars(int32_t mode, int32_t strength, int32_t reach = -1) {
        QvlFxBase p;
        p.mode = mode;
        p.strength = strength;
        p.offersStrength = 1;
        p.reach = reach;
        return p;
    }
};

TEST_F(FxRoad, MergesByModeStrengthAndMask) {
    struct Case {
        const char* name;
        int32_t mode, strength;
        float mask; // -1 no selection
        QvlRgbaPixel result;
    } cases[] = {
        {"replace at 100", -1, 100, -1, {1, 0, 0, 0.5f}},
        {"mix at 40", -1, 40, -1, {1, 0, 0, 0.5f}},
        {"over at 100", 0, 100, -1, {1, 0, 0.25f, 0.5f}},
        {"under at 70", -2, 70, -1, {0, 1, 0, 0.75f}},
        {"over, mask 0.5", 0, 100, 0.5f, {1, 0, 0.25f, 0.5f}},
        {"mix, mask 0.5", -1, 80, 0.5f, {1, 0, 0, 1}},
        {"under, mask 0.5", -2, 100, 0.5f, {0, 1, 0, 1}},
        {"replace, mask 0", -1, 100, 0, {0.3f, 0.3f, 0.3f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // In a mask 0 is selected and 1 is not. Column 15 stays unselected in every masked case,
        // so there is always an outside that must keep its exact bits.
        if (c.mask >= 0) Select([&](int x, int) { return x == 15 ? 1.0f : c.mask; });
        const std::vector<QvlRgbaPixel> old = Snapshot();
        gResult = c.result;
        ASSERT_EQ(QvlFx_RunEffectOn(pic, WriteResult, Pars(c.mode, c.strength)), kQvlFxApplied);
        // Strength and mask multiply: strength 80 with mask 0.5 gives t = 0.8 * 0.5 = 0.4.
        const float t = float(c.strength) / 100.0f * (c.mask >= 0 ? 1 - c.mask : 1.0f);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QvlRgbaPixel& got = At(x, y);
                const QvlRgbaPixel want = c.mask >= 0 && x == 15
                                              ? old[y * W + x]
                                              : Expected(c.mode, t, old[y * W + x], c.result);
                ASSERT_NEAR(got.r, want.r, 1e-6f) << x << "," << y;
                ASSERT_NEAR(got.g, want.g, 1e-6f);
                ASSERT_NEAR(got.b, want.b, 1e-6f);
                ASSERT_NEAR(got.a, want.a, 1e-6f);
            }
        if (c.mask >= 0) {
            for (int y = 0; y < H; ++y) EXPECT_TRUE(SameBits(At(15, y), old[y * W + 15]));
        }
    }
}

TEST_F(FxRoad, ReplaceAtFullStrengthGivesTheResultAndOverOfNothingKeepsTheOld) {
    const std::vector<QvlRgbaPixel> old = Snapshot();
    gResult = QvlRgbaPixel{0.9f, 0.8f, 0.7f, 0.6f};
    ASSERT_EQ(QvlFx_RunEffectOn(pic, WriteResult, Pars(-1, 100)), kQvlFxApplied);
    for (int i = 0; i < W * H; ++i) EXPECT_TRUE(SameBits(Pixels()[i], gResult));
    // Alpha 0 adds nothing in mode 0, and a colour of 5 would show at once if it leaked through.
    // The old pixels are written back first because the run above replaced them.
    gResult = QvlRgbaPixel{5, 5, 5, 0};
    Fill([&](int x, int y) { return old[y * W + x]; });
    ASSERT_EQ(QvlFx_RunEffectOn(pic, WriteResult, Pars(0, 100)), kQvlFxApplied);
    for (int i = 0; i < W * H; ++i) EXPECT_TRUE(SameBits(Pixels()[i], old[i]));
}

// Scratch a driver leaves outside goes, whether the road restores all of the outside or
// only the driver's reach; one undo brings the rectangle back.
TEST_F(FxRoad, RestoresTheOutsideAndOneUndoRestoresTheInside) {
    for (int32_t reach : {-1, 0}) {
        SCOPED_TRACE(reach);
        Fresh();
        // The selected columns 13 to 15 and 0 to 1 meet across the right edge, which a layer
        // repeating in x can treat as one piece.
        pic->repeatX = 1;
        Select([](int x, int y) { return (x >= 13 || x < 2) && y >= 3 && y < 7 ? 0.0f : 1.0f; });
        const std::vector<QvlRgbaPixel> old = Snapshot();
        gResult = QvlRgbaPixel{1, 1, 1, 1};
        const int32_t undos = UndoCount();
        // Only the run with reach -1 may use the driver that scribbles everywhere; reach 0 goes
        // with one that keeps to its rectangle.
        auto driver = reach < 0 ? WriteResultAndGarbage : WriteResult;
        ASSERT_EQ(QvlFx_RunEffectOn(pic, driver, Pars(-1, 100, reach)), kQvlFxApplied);
        EXPECT_EQ(UndoCount(), undos + 1);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool inside = (x >= 13 || x < 2) && y >= 3 && y < 7;
                EXPECT_TRUE(SameBits(At(x, y), inside ? gResult : old[y * W + x])) << x << "," << y;
            }
        pic->undo->UndoRedo(0);
        // The layer is looked up again after the undo and packed before its pixels are read, so no
        // pointer from before the undo is used.
        c_QvlLayer* l = pic->GetCurrentLayer();
        l->Pack(false);
        const auto* now = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
        for (int i = 0; i < W * H; ++i) EXPECT_TRUE(SameBits(now[i], old[i])) << i;
    }
}

// A driver whose reach is a ring around the rectangle: only the ring is restored, and that is
// enough.
bool WriteRing(const QvlFxApplyRecord& rec, const QvlFxBase& pars) {
    auto* p = KivHandle_Ptr<QvlRgbaPixel>(rec.layer->pixels);
    int32_t W = 0, H = 0;
    rec.layer->GetSize(&W, &H);
    // Two pixels more on each side, matching the reach of 2 that the test declares. Adding H or W
    // before the modulo keeps an index from going negative: with H 12, row -1 becomes 11.
    for (int y = rec.y - 2; y < rec.y + rec.height + 2; ++y)
        for (int x = rec.x - 2; x < rec.x + rec.width + 2; ++x)
            p[((y + H) % H) * W + (x + W) % W] = QvlRgbaPixel{NAN, 0, 0, 2};
    return WriteResult(rec, pars);
}

TEST_F(FxRoad, RestoresTheDriversReachAroundTheRectangle) {
    Select([](int x, int y) { return x >= 5 && x < 9 && y >= 4 && y < 7 ? 0.0f : 1.0f; });
    const std::vector<QvlRgbaPixel> old = Snapshot();
    gResult = QvlRgbaPixel{1, 0, 1, 1};
    ASSERT_EQ(QvlFx_RunEffectOn(pic, WriteRing, Pars(-1, 100, 2)), kQvlFxApplied);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 4 && y < 7;
            EXPECT_TRUE(SameBits(At(x, y), inside ? gResult : old[y * W + x])) << x << "," << y;
        }
}

TEST_F(FxRoad, DoesNothingWithoutAColourLayerOrASelection) {
    struct Case {
        const char* name;
        std::function<void(FxRoad&)> arrange;
    } cases[] = {
        {"wax layer current", [](FxRoad& t) { t.pic->NewWaxLayer(); }},
        {"filter layer current", [](FxRoad& t) { t.pic->NewFilterLayer(); }},
        {"selection current",
         [](FxRoad& t) {
             t.Select([](int, int) { return 0.0f; });
             t.pic->SetCurrentLayer(t.pic->selectionLayer);
         }},
        {"nothing selected", [](FxRoad& t) { t.Select([](int, int) { return 1.0f; }); }},
        {"a selection without pixels",
         [](FxRoad& t) {
             t.Select([](int, int) { return 1.0f; });
             c_QvlLayer* s = t.pic->selectionLayer;
             // With the pixels gone, background alone speaks for the whole mask, and 1 means
             // nothing is selected.
             KivHandle_Free(&s->pixels);
             s->background = 1.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // The copy is taken before arrange, which may make another layer current; the undo count
        // is taken after it, so steps recorded while arranging do not count.
        const std::vector<QvlRgbaPixel> old = Snapshot();
        c.arrange(*this);
        const int32_t undos = UndoCount();
        gResult = QvlRgbaPixel{1, 1, 1, 1};
        EXPECT_EQ(QvlFx_RunEffectOn(pic, WriteResult, Pars(-1, 100)), kQvlFxNothing);
        EXPECT_EQ(gDriverCalls, 0);
        EXPECT_EQ(UndoCount(), undos);
        layer->Pack(false);
        for (int i = 0; i < W * H; ++i) EXPECT_TRUE(SameBits(Pixels()[i], old[i]));
    }
}

// A pixel-less selection whose background selects everything partly merges at that strength.
TEST_F(FxRoad, ASelectionWithoutPixelsCountsByItsBackground) {
    Select([](int, int) { return 1.0f; });
    c_QvlLayer* s = pic->selectionLayer;
    KivHandle_Free(&s->pixels);
    s->background = 0.75f;
    const std::vector<QvlRgbaPixel> old = Snapshot();
    gResult = QvlRgbaPixel{1, 0, 0, 1};
    ASSERT_EQ(QvlFx_RunEffectOn(pic, WriteResult, Pars(-1, 100)), kQvlFxApplied);
    // Background 0.75 leaves t = 0.25: red becomes 0.25 * 1 + 0.75 * 0.2 = 0.4 and alpha stays 1.
    const QvlRgbaPixel want = Expected(-1, 0.25f, old[0], gResult);
    EXPECT_NEAR(At(0, 0).r, want.r, 1e-6f);
    EXPECT_NEAR(At(0, 0).a, want.a, 1e-6f);
}

// Through the zone callback with no desktop: the work is done at once and a driver that
// cannot run leaves the layer bit for bit, records no undo step and says so once.
TEST_F(FxRoad, ADriverThatCannotRunLeavesTheLayerAndSaysSoOnce) {
    const std::vector<QvlRgbaPixel> old = Snapshot();
    const int32_t undos = UndoCount();
    QvlFxBase pars = Pars(0, 100);
    KivMouseZone zone;
    // The callback finds its driver as an integer in intArg and the record in ptrArg. The casts
    // hide both types from the compiler, and pars must live until the work is done.
    zone.intArg = reinterpret_cast<intptr_t>(&CannotRun);
    zone.ptrArg = &pars;
    cQvl_FxBox::ApplyEffect(nullptr, &zone);
    EXPECT_EQ(gDriverCalls, 1);
    EXPECT_EQ(UndoCount(), undos);
    for (int i = 0; i < W * H; ++i) EXPECT_TRUE(SameBits(Pixels()[i], old[i]));
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    EXPECT_STREQ(KivWindowInfo_LastTextForTests(), kQvlFxNoMemoryText);

    zone.intArg = reinterpret_cast<intptr_t>(&WriteResult);
    // The same zone with a driver that can run; the window count stays at 1, as success opens no
    // further one. At (3, 3) old and result are both opaque, so k is 1 and the pixel equals
    // gResult exactly.
    gResult = QvlRgbaPixel{0, 0, 1, 1};
    cQvl_FxBox::ApplyEffect(nullptr, &zone);
    EXPECT_EQ(UndoCount(), undos + 1);
    EXPECT_TRUE(SameBits(At(3, 3), gResult));
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
}

TEST(FxBox, OneInstanceInTheGlobalPointer) {
    EXPECT_EQ(cQvl_FxBox::GetGlobal(), nullptr);
    {
        // The inner block ends the box's life before the last check, which needs the destructor to
        // clear the global pointer. BuildPanel has no check of its own here; it only has to run.
        cQvl_FxBox box;
        EXPECT_EQ(cQvl_FxBox::GetGlobal(), &box);
        box.BuildPanel();
    }
    EXPECT_EQ(cQvl_FxBox::GetGlobal(), nullptr);
}

} // namespace
