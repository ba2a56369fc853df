// Fills and magic wands on tiny layers (two flat colours, a ramp, a transparent hole, NaN
// pixels), wrap on and off: the region's coverage, the line seeds, the mask that limits
// painting and not growth, the wand's modes, a queue that cannot be had; the same bits on 1
// thread and 8; a fill and a wand through the tool box with their whole-layer undo steps.
#include "paint/tests/QvlShapeTestUtil.h"

#include "paint/QvlToolFill.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {
using namespace qvlshapetest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class FillFixture : public ShapeFixture {
protected:
    // Runs a click (one anchor) or a line fill with the given tolerance and hardness.
    void Click(cQvl_Tool* tool, Canvas& c, float x, float y, float tolerance = 0,
               float hardness = 1) {
        c.ctx.tolerance = tolerance, c.ctx.hardness = hardness;
        Run(tool, c, Anchors(x, y, x, y));
    }
    // Which pixels the region took in (coverage above 0).
    static std::string Region(const Canvas& c) {
        std::string s;
        for (int32_t y = 0; y < c.ctx.height; ++y) {
            for (int32_t x = 0; x < c.ctx.width; ++x) s += c.Map(x, y) > 0 ? '#' : '.';
            s += '/';
        }
        return s;
    }
};

// Columns 0 and 5 red, the rest blue, one pixel green in the middle of the blue.
QvlRgbaPixel TwoColours(int32_t x, int32_t y) {
    if (x == 0 || x == 5) return {1, 0, 0, 1};
    if (x == 2 && y == 1) return {0, 1, 0, 1};
    return {0, 0, 1, 1};
}

TEST_F(FillFixture, ClickOnOpaqueTakesTheFourConnectedExactColour) {
    struct Case {
        uint8_t wrapX;
        float x, y;
        const char* want;
    } cases[] = {
        {0, 0.5f, 1.2f, "#...../#...../#...../#...../"},
        {1, 0.5f, 1.2f, "#....#/#....#/#....#/#....#/"},
        {0, 3.9f, 0.0f, ".####./.#.##./.####./.####./"},
        {1, -2.5f, 0.0f, ".####./.#.##./.####./.####./"}, // -3 wraps to column 3
        {0, 6.5f, 1.0f, "....../....../....../....../"},  // beyond a plain edge
    };
    for (const Case& t : cases) {
        Canvas c(6, 4, t.wrapX, false, box);
        FillLayer(c, TwoColours);
        cQvl_Tool_FillFromPoint fill;
        Click(&fill, c, t.x, t.y);
        EXPECT_EQ(Region(c), t.want) << t.x;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                const bool in = c.Map(x, y) > 0;
                const QvlRgbaPixel want =
                    in ? QvlRgbaPixel{c.paint[0], c.paint[1], c.paint[2], 1} : TwoColours(x, y);
                EXPECT_EQ(c.Px(x, y).r, want.r) << x << "," << y;
                EXPECT_EQ(c.Px(x, y).b, want.b) << x << "," << y;
            }
        const QvlChangedRect& r = c.layer->dirtyRect; // the whole layer
        EXPECT_TRUE(r.set && r.x == 0 && r.y == 0 && r.w == 6 && r.h == 4);
    }
}

// An opaque grey with a transparent hole (two pixels at alpha 0, one at 0.05) and a pixel of
// alpha 0.5 beside it.
QvlRgbaPixel Hole(int32_t x, int32_t y) {
    if (y == 1 && (x == 1 || x == 2)) return {0.9f, 0.1f, 0.3f, 0.0f};
    if (y == 2 && x == 2) return {0.2f, 0.2f, 0.2f, 0.05f};
    if (y == 2 && x == 3) return {0.5f, 0.5f, 0.5f, 0.5f};
    return {0.5f, 0.5f, 0.5f, 1.0f};
}

TEST_F(FillFixture, TransparentPixelsStopAnOpaqueFillAndMakeATransparentOne) {
    Canvas c(6, 4, false, false, box);
    FillLayer(c, Hole);
    cQvl_Tool_FillFromPoint fill;
    Click(&fill, c, 0, 0, 0.1f, 0.0f);
    // T = 0.101; alpha 0 is never entered; alpha 0.5 grey is inside the colour box.
    EXPECT_EQ(Region(c), "######/#..###/##.###/######/");

    Canvas t(6, 4, false, false, box);
    FillLayer(t, Hole);
    Click(&fill, t, 1, 1, 0.1f, 0.0f);
    EXPECT_EQ(Region(t), "....../.##.../..#.../....../");
    EXPECT_EQ(t.Map(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(t.Map(2, 2), (0.101f - 0.05f) / 0.101f);
}

TEST_F(FillFixture, NaNPixelsLieOutsideEveryBoxAndTheFillEnds) {
    // Two NaN pixels side by side once made a fill push them back and forth for ever.
    auto nanLayer = [](int32_t x, int32_t y) {
        if (y == 1 && x == 2) return QvlRgbaPixel{kNaN, 0.5f, 0.5f, 1.0f};
        if (y == 1 && x == 3) return QvlRgbaPixel{0.5f, 0.5f, 0.5f, kNaN};
        if (y == 2 && x == 1) return QvlRgbaPixel{kNaN, kNaN, kNaN, kNaN};
        return QvlRgbaPixel{0.5f, 0.5f, 0.5f, 1.0f};
    };
    struct Case {
        cQvl_ToolBaseFill* tool;
        float x0, y0, x1, y1;
    };
    cQvl_Tool_FillFromPoint click;
    cQvl_Tool_FillFromLine_OpenTolerance open;
    for (const Case& t :
         {Case{&click, 0, 0, 0, 0}, Case{&open, 0, 3, 5, 3}, Case{&click, 2, 1, 2, 1}}) {
        Canvas c(6, 4, true, true, box);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x) c.Px(x, y) = nanLayer(x, y);
        std::memcpy(c.ctx.backup, c.ctx.pixels, 6 * 4 * 16);
        c.ctx.tolerance = 0.2f, c.ctx.hardness = 0.5f;
        Run(t.tool, c, Anchors(t.x0, t.y0, t.x1, t.y1));
        const bool onNaN = t.x0 == 2;
        EXPECT_EQ(Region(c),
                  onNaN ? "....../....../....../....../" : "######/##..##/#.####/######/");
    }
}

// A grey ramp 0, 0.2, .. 1.0 across the columns.
QvlRgbaPixel Ramp(int32_t x, int32_t) {
    const float v = float(x) / 5.0f;
    return {v, v, v, 1};
}

TEST_F(FillFixture, LineFillsSpanTheirSeedsAndOpenTheToleranceAlongTheLine) {
    cQvl_Tool_FillFromLine line;
    cQvl_Tool_FillFromLine_OpenTolerance open;
    struct Case {
        cQvl_Tool* tool;
        float x0, x1;
        const char* want;
    } cases[] = {
        {&line, 1, 3, ".###../.###../.###../.###../"}, // seeds at columns 1..3
        {&open, 1, 3, ".#####/.#####/.#####/.#####/"}, // dark to light: all from 0.2 up
        {&open, 3, 1, "#####./#####./#####./#####./"}, // light to dark: seeds 4, 3, 2
        {&line, 5, 5, "....../....../....../....../"}, // one seed at (6, 2): off the canvas
    };
    for (const Case& t : cases) {
        Canvas c(6, 4, false, false, box);
        FillLayer(c, Ramp);
        c.ctx.hardness = 1;
        Run(t.tool, c, Anchors(t.x0, 1, t.x1, 1));
        EXPECT_EQ(Region(c), t.want) << t.x0 << " to " << t.x1;
    }
}

TEST_F(FillFixture, LineAcrossTwoFlatColoursTakesBothAndTheSeedsFollowTheLineRule) {
    Canvas c(6, 4, false, false, box);
    FillLayer(c, TwoColours);
    cQvl_Tool_FillFromLine line;
    c.ctx.tolerance = 0;
    // Seeds (0, 2), (1, 2), (2, 3), (3, 3): red and blue, so both and every colour between
    // them in red and blue; green is outside the box.
    Run(&line, c, Anchors(0, 2, 3, 3));
    EXPECT_EQ(Region(c), "######/##.###/######/######/");
    EXPECT_FLOAT_EQ(c.Map(0, 0), c.Map(2, 3)); // both ends of the box weigh the same
    // Equal anchors seed one pixel down and to the right.
    Canvas e(6, 4, false, false, box);
    FillLayer(e, TwoColours);
    Run(&line, e, Anchors(1, 0, 1, 0));
    EXPECT_EQ(Region(e), "....../..#.../....../....../");
}

TEST_F(FillFixture, AFourByFourFillReachesEveryPixel) {
    Canvas c(4, 4, false, false, box);
    FillLayer(c, [](int32_t, int32_t) { return QvlRgbaPixel{0.3f, 0.3f, 0.3f, 1}; });
    EXPECT_EQ(QvlFill_QueueCapacity(4, 4), 16);
    cQvl_Tool_FillFromPoint fill;
    Click(&fill, c, 1, 2);
    EXPECT_EQ(Region(c), "####/####/####/####/");
    // On a 12 x 12 torus the waiting front outgrows the first 36 entries: the queue grows.
    Canvas big(12, 12, true, true, box);
    FillLayer(big, [](int32_t, int32_t) { return QvlRgbaPixel{0.3f, 0.3f, 0.3f, 1}; });
    Click(&fill, big, 5, 5);
    for (int32_t i = 0; i < 12 * 12; ++i) ASSERT_EQ(big.ctx.workMap[i], 1.0f) << i;
}

TEST_F(FillFixture, TheMaskLimitsPaintingNotGrowth) {
    Canvas c(6, 4, false, false, box);
    FillLayer(c, [](int32_t, int32_t) { return QvlRgbaPixel{1, 0, 0, 1}; });
    std::vector<float> mask(24, 0.0f);
    for (int32_t y = 0; y < 4; ++y) mask[y * 6 + 2] = 1.0f;
    c.ctx.mask = mask.data();
    cQvl_Tool_FillFromPoint fill;
    Click(&fill, c, 0, 0);
    EXPECT_EQ(Region(c), "######/######/######/######/");
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(c.Px(x, 1).r, x == 2 ? 1.0f : c.paint[0]) << x;
}

TEST_F(FillFixture, MagicWandReplaceAndAnd) {
    struct Case {
        int32_t mode;
        float start;
    } cases[] = {{0, 1.0f}, {3, 0.0f}};
    for (const Case& t : cases) {
        Canvas c(6, 4, false, false, box);
        FillLayer(c, Ramp);
        std::vector<float> sel(24, t.start);
        c.ctx.pixels = sel.data(); // as the selection road gives them
        c.ctx.selectionMode = t.mode;
        c.ctx.tolerance = 0.3f;
        cQvl_SelectionTool_FillFromPoint wand;
        Click(&wand, c, 2, 1, 0.3f, 0.5f); // k = 2
        for (int32_t x = 0; x < 6; ++x) {
            const float cv = c.Map(x, 1) > 0 ? c.Map(x, 1) : 0.0f;
            const float g = std::min(1.0f, 2.0f * cv);
            const float want = t.mode == 0 ? 1.0f - g : std::max(0.0f, 1.0f - g);
            EXPECT_EQ(sel[6 + x], want) << "mode " << t.mode << " column " << x;
        }
        EXPECT_EQ(sel[6 + 5], 1.0f); // outside the region: not selected (And: deselected)
        EXPECT_EQ(sel[6 + 2], 0.0f);
    }
}

TEST_F(FillFixture, AQueueThatCannotBeHadOnlyEmptiesTheAnchors) {
    Canvas c(6, 4, false, false, box);
    FillLayer(c, TwoColours);
    const std::vector<float> before = Pixels(c);
    std::vector<KivHandle> taken;
    while (KivHandle h = KivHandle_Alloc(1)) taken.push_back(h);
    cQvl_Tool_FillFromPoint fill;
    Click(&fill, c, 1, 1);
    for (KivHandle& h : taken) KivHandle_Free(&h);
    EXPECT_EQ(Pixels(c), before);
    EXPECT_FALSE(c.layer->dirtyRect.set);
    EXPECT_EQ(Region(c), "....../....../....../....../");
}

TEST_F(FillFixture, TheRegionAndTheApplyGiveTheSameBitsOnOneThreadAndEight) {
    QvlPool_SetBandPixels(64);
    std::vector<float> runs[2];
    for (int32_t i = 0; i < 2; ++i) {
        QvlPool_SetThreads(i == 0 ? 1 : 8);
        Canvas c(240, 160, true, false, box);
        FillLayer(c, [](int32_t x, int32_t y) {
            const float v = float((x * 7 + y * 3) % 40) / 40;
            return QvlRgbaPixel{v, v * 0.5f, 0.25f, x % 50 == 0 ? 0.0f : 1.0f};
        });
        cQvl_Tool_FillFromLine_OpenTolerance open;
        c.ctx.tolerance = 0.05f, c.ctx.hardness = 0.2f;
        Run(&open, c, Anchors(3, 5, 200, 150));
        runs[i] = Pixels(c);
        runs[i].insert(runs[i].end(), c.ctx.workMap, c.ctx.workMap + 240 * 160);
    }
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * 4), 0);
}

// ---- Through the tool box ----

class FillStrokeTest : public qvltooltest::ToolBoxTest {
protected:
    std::vector<float> Of(KivHandle h, size_t n) {
        const float* p = KivHandle_Ptr<float>(h);
        return p ? std::vector<float>(p, p + n) : std::vector<float>();
    }
    void SetUp() override {
        ToolBoxTest::SetUp();
        c_QvlLayer* l = pic->GetCurrentLayer();
        l->Pack(false);
        auto* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                p[y * 64 + x] = x < 20 ? QvlRgbaPixel{1, 1, 0, 1} : QvlRgbaPixel{0, 0, 0, 0};
        l->DropBackup();
    }
};

TEST_F(FillStrokeTest, FillAndWandRecordOneWholeLayerStepThatUndoesBitForBit) {
    struct Case {
        cQvl_Tool* tool;
        bool selection;
    } cases[] = {{new cQvl_Tool_FillFromPoint, false},
                 {new cQvl_SelectionTool_FillFromPoint, true}};
    for (const Case& t : cases) {
        UseTool(box, t.tool);
        c_QvlLayer* target =
            t.selection ? pic->GetOrCreateSelectionLayer() : pic->GetCurrentLayer();
        target->Pack(false);
        const size_t n = size_t(64) * 48 * (t.selection ? 1 : 4);
        const std::vector<float> before = Of(target->pixels, n);
        const int32_t steps = pic->undo->UndoCount();
        Press(5, 5);
        Release(5, 5, 0.05);
        EXPECT_EQ(pic->undo->UndoCount(), steps + 1);
        EXPECT_TRUE(WorkMapClear());
        const std::vector<float> after = Of(target->pixels, n);
        const int32_t far = t.selection ? 47 * 64 + 63 : (47 * 64 + 40) * 4 + 3;
        const int32_t inside = t.selection ? 3 * 64 + 3 : (3 * 64 + 3) * 4;
        EXPECT_NE(after[inside], before[inside]);
        EXPECT_EQ(after[far], t.selection ? 1.0f : 0.0f);
        pic->undo->UndoRedo(0);
        EXPECT_EQ(Of(target->pixels, n), before);
        pic->undo->UndoRedo(1);
        EXPECT_EQ(Of(target->pixels, n), after);
    }
}

} // namespace
