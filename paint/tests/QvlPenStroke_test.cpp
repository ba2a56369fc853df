// Strokes end to end: synthetic mouse reports through the tool box's queue, smoother and
// dispatch into a picture, with the undo step of the release; the colour fetchers.
#include "paint/tests/QvlToolTestUtil.h"

#include "paint/QvlColorFetch.h"
#include "paint/QvlDab.h"
#include "paint/QvlPen.h"

#include <cstring>

namespace {
using qvltooltest::ToolBoxTest;

// Drives strokes through a tool box fixture and checks the picture afterwards. A test picks a tool
// with Use, sends a press, perhaps some drags, and a release, then reads the layer's floats
// directly, with pixel (x, y) at y * width + x. Pixels takes a copy, so a state from before a
// stroke can be compared after it, while Backup points into the live buffer. SetUp resets the dab
// state once the base fixture is up, so that no test inherits another's.
class PenStrokeTest : public ToolBoxTest {
protected:
    std::vector<float> Pixels() {
        const float* p = KivHandle_Ptr<float>(Layer()->pixels);
        return std::vector<float>(p, p + size_t(pic->width) * pic->height * 4);
    }
    const float* Backup() { return KivHandle_Ptr<float>(Layer()->backup); }
    void SetUp() override {
        ToolBoxTest::SetUp();
        QvlDab_ResetForTests();
    }
};

TEST_F(PenStrokeTest, OneClickRecordsExactlyOneUndoStep) {
    Use<cQvl_Tool_Pen>();
    Press(5.0f, 6.0f);
    Release(5.0f, 6.0f, 0.1);
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    const QvlRgbaPixel* px = KivHandle_Ptr<QvlRgbaPixel>(Layer()->pixels);
    EXPECT_EQ(px[6 * pic->width + 5].a, 1.0f); // the hard-enough middle of a 35-pixel tip
    // A value left in the work map would gate out weaker dabs of the next stroke, so the release
    // has to leave it empty.
    EXPECT_TRUE(WorkMapClear());
}

TEST_F(PenStrokeTest, AStrokeThroughTheMouseReportsThenUndoAndRedoBitForBit) {
    Use<cQvl_Tool_Pen>();
    box->size.primary = 15;
    const std::vector<float> before = Pixels();
    Press(10.25f, 10.5f);
    const float path[][2] = {{12, 11}, {15, 13}, {19, 15}, {24, 18}, {30, 20}, {36, 21}};
    double t = 0;
    // The time is raised before each call: the six drags come at 0.016 to 0.096 and the release at
    // 0.112, so no two of them share a time.
    for (const auto& p : path) Drag(p[0], p[1], t += 0.016);
    Release(36.0f, 21.0f, t + 0.016);
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    EXPECT_TRUE(WorkMapClear());
    const std::vector<float> after = Pixels();
    EXPECT_EQ(std::memcmp(after.data(), Backup(), after.size() * 4), 0); // committed
    const QvlRgbaPixel* px = KivHandle_Ptr<QvlRgbaPixel>(Layer()->pixels);
    for (const auto& p : path) // every pixel under the path is painted
        EXPECT_GT(px[int32_t(p[1]) * pic->width + int32_t(p[0])].a, 0.5f) << p[0];
    EXPECT_EQ(px[40 * pic->width + 60].a, 0.0f);

    // 0 steps back and 1 steps forward. Whole copies are compared exactly, so a change to a pixel
    // far from the stroke fails too.
    pic->undo->UndoRedo(0);
    EXPECT_EQ(Pixels(), before);
    pic->undo->UndoRedo(1);
    EXPECT_EQ(Pixels(), after);
}

TEST_F(PenStrokeTest, LineModeClickPaintsOneDabWithOneStep) {
    Use<cQvl_Tool_Pen>();
    box->drawMode.primary = 1;
    box->size.primary = 3;
    Press(20.0f, 20.0f);
    Release(20.0f, 20.0f, 0.1);
    const QvlRgbaPixel* px = KivHandle_Ptr<QvlRgbaPixel>(Layer()->pixels);
    EXPECT_GT(px[20 * pic->width + 20].a, 0.0f);
    // Column 26 is six pixels from the click, beyond the reach of a 3-pixel tip.
    EXPECT_EQ(px[20 * pic->width + 26].a, 0.0f);
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    EXPECT_TRUE(WorkMapClear());
}

TEST_F(PenStrokeTest, PixelPenPaintsWholePixelsOfItsOwnSize) {
    Use<cQvl_Tool_PixelPen>();
    box->softness.primary = 0;
    Press(3.6f, 4.2f);
    Drag(8.7f, 4.2f, 0.02);
    Release(8.7f, 4.2f, 0.04);
    const QvlRgbaPixel* px = KivHandle_Ptr<QvlRgbaPixel>(Layer()->pixels);
    for (int32_t x = 0; x < pic->width; ++x) {
        // Positions are cut down to whole pixels, not rounded: 3.6 to 8.7 gives columns 3 to 8,
        // where rounding would give 4 to 9.
        const float want = x >= 3 && x <= 8 ? 1.0f : 0.0f;
        EXPECT_EQ(px[4 * pic->width + x].a, want) << x;
        EXPECT_EQ(px[5 * pic->width + x].a, 0.0f) << x;
    }
    EXPECT_EQ(pic->undo->UndoCount(), 1);
}

TEST_F(PenStrokeTest, LayerColourFetcherTakesOpaquePixelsOnlyAndWrapsWhereThePictureDoes) {
    Use<cQvl_Tool_ColorFetcher>();
    QvlRgbaPixel* px = KivHandle_Ptr<QvlRgbaPixel>(Layer()->pixels);
    px[2 * pic->width + 63] = {0.1f, 0.2f, 0.3f, 1.0f};
    px[2 * pic->width + 1] = {0.7f, 0.8f, 0.9f, 0.0f};
    Layer()->DropBackup(); // the fetcher reads the backup, made again from the pixels
    const float start[3] = {0.0f, 0.39f, 0.15f};
    struct Case {
        float x, y;
        int32_t repeatX;
        float wantR;
    } cases[] = {
        {1.2f, 2.0f, 0, start[0]},  // alpha 0: the colour stays
        {64.4f, 2.0f, 0, start[0]}, // outside a picture that does not wrap
        {62.6f, 1.7f, 0, 0.1f},     // the nearest pixel
        {-0.6f, 2.0f, 1, 0.1f},     // -1 wraps to 63
    };
    for (const Case& c : cases) {
        // Every case starts from the same colour, which matches neither test pixel. Without this
        // the 0.1 fetched by the third case would still be there, and the fourth would pass
        // without fetching.
        std::memcpy(box->paint.primary, start, sizeof start);
        pic->repeatX = c.repeatX;
        Press(c.x, c.y);
        Release(c.x, c.y, 0.1);
        EXPECT_EQ(box->paint.primary[0], c.wantR) << c.x;
    }
    EXPECT_EQ(pic->undo->UndoCount(), 0); // a fetcher changes no pixel
}

TEST_F(PenStrokeTest, RightButtonPickNeverSwitchesSplitModeOn) {
    auto* fetcher = Use<cQvl_Tool_ColorFetcher>();
    fetcher->complementId = fetcher->id; // the right button gets the same tool
    QvlRgbaPixel* px = KivHandle_Ptr<QvlRgbaPixel>(Layer()->pixels);
    px[3 * pic->width + 3] = {0.5f, 0.25f, 0.125f, 1.0f};
    Layer()->DropBackup();
    ASSERT_EQ(box->FindTool(51), fetcher);
    box->OnPictureInput(2, 0, 0, 1, 3.0f, 3.0f);
    box->OnPictureInput(2, 0, 0.1, 2, 3.0f, 3.0f);
    EXPECT_EQ(box->splitMode, 0);
    // The pick lands in the primary colour though the right button made it.
    EXPECT_EQ(box->paint.primary[0], 0.5f);
}

TEST_F(PenStrokeTest, PictureColourFetcherTakesTheCompositeOverThePaper) {
    Use<cQvl_Tool_PicColorFetcher>();
    QvlRgbaPixel* px = KivHandle_Ptr<QvlRgbaPixel>(Layer()->pixels);
    px[4 * pic->width + 4] = {0.0f, 0.0f, 1.0f, 0.5f};
    pic->paperOn = 1;
    pic->paperR = pic->paperG = pic->paperB = 1.0f;
    Press(4.0f, 4.0f);
    Release(4.0f, 4.0f, 0.1);
    // Red is 0.5 * 0 + 0.5 * 1 = 0.5, and blue is 0.5 * 1 + 0.5 * 1 = 1.
    EXPECT_FLOAT_EQ(box->paint.primary[0], 0.5f); // half blue over white paper
    EXPECT_FLOAT_EQ(box->paint.primary[2], 1.0f);
}

} // namespace
