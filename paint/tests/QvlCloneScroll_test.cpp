// The clone, airbrush, scroll and pan tools end to end: mouse events through the tool box's
// queue and dispatch into a picture, with the undo steps they leave.
#include "paint/tests/QvlToolTestUtil.h"

#include "paint/QvlDab.h"
#include "paint/QvlPicEditor.h"
#include "paint/QvlToolAirbrush.h"
#include "paint/QvlToolClone.h"
#include "paint/QvlToolPanScroll.h"
#include "picture/QvlPool.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
using qvltooltest::ToolBoxTest;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Fixture for the tools below. The tests take the picture to be 64 by 48 pixels: expected
// positions wrap at those sizes, so a different canvas would invalidate their worked numbers.
class MovingToolTest : public ToolBoxTest {
protected:
    QvlRgbaPixel* Px() { return KivHandle_Ptr<QvlRgbaPixel>(Layer()->pixels); }
    std::vector<QvlRgbaPixel> Pixels() {
        return std::vector<QvlRgbaPixel>(Px(), Px() + size_t(pic->width) * pic->height);
    }
    // An opaque picture whose every pixel differs; the backup made again from it.
    void Pattern() {
        // Red is x/64 and green y/64, both exact in float, so a pixel's value tells where it came
        // from and copies can be compared bit for bit.
        QvlRgbaPixel* p = Px();
        for (int32_t y = 0; y < pic->height; ++y)
            for (int32_t x = 0; x < pic->width; ++x)
                p[y * pic->width + x] = {float(x) / 64, float(y) / 64, 0.5f + float(x % 3) / 8, 1};
        // The loop writes straight into the pixels, so an earlier backup would still hold the old
        // picture. The clone tests expect copies of backup pixels, hence the drop after the
        // writing.
        Layer()->DropBackup();
    }
    // Compares bits, not values: a copy that went through blending and picked up a rounding error
    // counts as different.
    static bool Same(const QvlRgbaPixel& a, const QvlRgbaPixel& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    void SetUp() override {
        ToolBoxTest::SetUp();
        QvlDab_ResetForTests();
    }
    // A whole gesture: the fourth argument is 1 for the press, 4 for a drag and 2 for the release,
    // the third is the time. The release repeats the last drag's position, so it adds no path.
    void Stroke(float x0, float y0, float x1, float y1, uint8_t mods = 0) {
        box->OnPictureInput(1, mods, 0, 1, x0, y0);
        box->OnPictureInput(1, mods, 0.02, 4, (x0 + x1) / 2, (y0 + y1) / 2);
        box->OnPictureInput(1, mods, 0.04, 4, x1, y1);
        box->OnPictureInput(1, mods, 0.06, 2, x1, y1);
    }
};

// ---- Clone ----

TEST_F(MovingToolTest, OptionClickSetsTheSourceAndPaintsRecordsAndCommitsNothing) {
    Use<cQvl_Tool_Clone>();
    Pattern();
    const std::vector<QvlRgbaPixel> before = Pixels();
    // Modifier 1 is the Option key of the test's name. The split mode is checked while the button
    // is down and again after the release.
    box->OnPictureInput(1, 1, 0, 1, 20.5f, 10.25f);
    EXPECT_EQ(box->splitMode, 0);
    box->OnPictureInput(1, 1, 0.1, 2, 20.5f, 10.25f);
    float sx = 0, sy = 0;
    pic->GetCloneSource(&sx, &sy);
    EXPECT_EQ(sx, 20.5f);
    EXPECT_EQ(sy, 10.25f);
    EXPECT_EQ(Pixels().size(), before.size());
    EXPECT_EQ(std::memcmp(Pixels().data(), before.data(), before.size() * sizeof before[0]), 0);
    EXPECT_EQ(pic->undo->UndoCount(), 0);
    EXPECT_EQ(box->splitMode, 0);
    // A negative third element means that no clone line is shown; during a stroke it is 1.
    EXPECT_LT(box->markerLine[2], 0.0f);
}

TEST_F(MovingToolTest, AStrokeCopiesFromTheSourceAsSeenFromItsPress) {
    Use<cQvl_Tool_Clone>();
    box->size.primary = 9;
    box->softness.primary = 0;
    Pattern();
    const std::vector<QvlRgbaPixel> before = Pixels();
    // The offset is source minus press, 20 - 30 = -10 in x and 0 in y, so pixel x takes its colour
    // from x - 10.
    pic->SetCloneSource(20.0f, 20.0f);
    // Held down: the offset and the clone line live in the two markers, split mode stays off.
    box->OnPictureInput(1, 0, 0, 1, 30.0f, 20.0f);
    box->OnPictureInput(1, 0, 0.02, 4, 35.0f, 20.0f);
    // These checks have to come before the release, which clears the point marker.
    EXPECT_EQ(box->markerPoint[0], -10.0f);
    EXPECT_EQ(box->markerPoint[1], 0.0f);
    EXPECT_EQ(box->markerPoint[2], 1.0f);
    EXPECT_EQ(box->markerLine[2], 1.0f);
    // Elements 0 and 3 are the x of the line's two ends, so their difference is the offset
    // wherever the pointer is.
    EXPECT_EQ(box->markerLine[3] - box->markerLine[0], -10.0f);
    EXPECT_EQ(box->splitMode, 0);
    EXPECT_EQ(box->complementSplitOn, 1);
    box->OnPictureInput(1, 0, 0.04, 4, 40.0f, 20.0f);
    box->OnPictureInput(1, 0, 0.06, 2, 40.0f, 20.0f);
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    EXPECT_LT(box->markerPoint[2], 0.0f); // the offset lasts one stroke
    int32_t changed = 0;
    // Source and stroke overlap: pixel 40 copies pixel 30, which the press has already painted
    // over. Matching the old pixels shows that the copy doesn't read its own output.
    for (int32_t x = 30; x <= 40; ++x) // the stroke's core, at full coverage
        EXPECT_TRUE(Same(Px()[20 * pic->width + x], before[20 * pic->width + x - 10])) << x;
    for (size_t i = 0; i < before.size(); ++i) changed += !Same(Px()[i], before[i]);
    // A loose lower bound: the path is 10 pixels long and the tip 9 wide, so the changed band is
    // well above 60 pixels, while a single dab would be close to it.
    EXPECT_GT(changed, 60);
}

TEST_F(MovingToolTest, CloneSourcesAndWhereTheCopyComesFrom) {
    // With no usable source the view position stands in: 40 - 50 = -10, so pixel 50 copies pixel
    // 40. One bad coordinate discards both: with y NaN, an x of 30 would have given pixel 30, but
    // 40 is expected.
    struct Case {
        const char* what;
        float sx, sy;  // the picture's clone source
        float px, py;  // the press
        int32_t probe; // a pixel of the core on row py
        int32_t fromX; // the backup pixel it must equal, on the same row
    } cases[] = {
        // Near the left edge of a picture that does not wrap: 4 - 6 wraps to 62.
        {"wrapped near an edge", 2, 20, 8, 20, 4, 62},
        // Unset: relative to the view position (40, 20).
        {"no source", kNaN, kNaN, 50, 20, 50, 40},
        {"an infinite coordinate", kInf, 20, 50, 20, 50, 40},
        {"NaN in y only", 30, kNaN, 50, 20, 50, 40},
        // A huge source is whole and a multiple of the width: the copy comes from in place.
        {"a huge source", 1e30f, 20, 50, 20, 50, 50},
    };
    Use<cQvl_Tool_Clone>();
    // The probe at 4 lies 4 pixels left of the press at 8, so the tip must be wide enough to cover
    // it fully; softness 0 keeps the mix with the old pixel out of the comparison.
    box->size.primary = 15;
    box->softness.primary = 0;
    for (const Case& c : cases) {
        // Laid again for each case, because the stroke before it changed the pixels.
        Pattern();
        const std::vector<QvlRgbaPixel> before = Pixels();
        pic->SetViewPos(40, 20);
        pic->SetCloneSource(c.sx, c.sy);
        Stroke(c.px, c.py, c.px + 2, c.py);
        EXPECT_TRUE(Same(Px()[20 * pic->width + c.probe], before[20 * pic->width + c.fromX]))
            << c.what;
    }
}

TEST_F(MovingToolTest, CloneOffsetsFromASavedAndReloadedHeader) {
    // Fractions are gone after the round trip: 30.75 gives 30 - 50 = -20, not -19.25. At 1e20
    // neighbouring floats lie much further apart than 50, so subtracting the press changes
    // nothing, and such a value is a multiple of 64, which leaves 0.
    struct Case {
        float sx, sy;
        float dx, dy; // for a press at (50, 20); from the view position (40, 20) when unset
    } cases[] = {
        {30, 12, -20, -8},   {30.75f, 12.5f, -20, -8}, {kNaN, kNaN, -10, 0}, {kInf, 12, -10, 0},
        {30, -kInf, -10, 0}, {30, kNaN, -10, 0},       {-1e30f, 12, 0, -8},  {1e20f, 12, 0, -8},
    };
    for (const Case& c : cases) {
        pic->SetCloneSource(c.sx, c.sy);
        // Must precede WriteHeader: the loaded picture has only the header to take its view
        // position from, and the cases without a source depend on it.
        pic->SetViewPos(40, 20);
        KivHandle h = KivHandle_Alloc(0);
        ASSERT_GT(pic->WriteHeader(h, 0, true), 0u);
        std::unique_ptr<c_QvlPic> loaded = c_QvlPic::ParseHeaderHandle(h);
        // Freed before the loaded picture is used, so the offset can't depend on the header's
        // memory, and before the assertion, which would leave the function on failure.
        KivHandle_Free(&h);
        ASSERT_NE(loaded, nullptr);
        // 99 lies outside the canvas width and is not congruent to an expected offset, so an
        // output left unwritten fails the checks below.
        float dx = 99, dy = 99;
        ASSERT_TRUE(QvlClone_Offset(loaded.get(), 50, 20, &dx, &dy)) << c.sx << " " << c.sy;
        // Offsets are taken into the canvas: the copy reads them modulo its size.
        EXPECT_GT(dx, -float(pic->width));
        EXPECT_LT(dx, float(pic->width));
        // Only the remainder counts: -20 and 44 name the same column. The ten widths added keep
        // the argument of fmod from going negative without changing the remainder.
        EXPECT_EQ(std::fmod(dx - c.dx + 10 * 64, 64.0f), 0.0f) << c.sx << " " << c.sy;
        EXPECT_EQ(std::fmod(dy - c.dy + 10 * 48, 48.0f), 0.0f) << c.sx << " " << c.sy;
    }
}

// ---- Airbrush ----

TEST_F(MovingToolTest, AirbrushHeldStillKeepsSprayingAsEventsArrive) {
    Use<cQvl_Tool_Airbrush>();
    // The flow is low so that alpha still has room to grow at the fifth event; at full alpha the
    // strict comparison in the loop would fail.
    box->flow.primary = 30;
    box->size.primary = 9;
    box->OnPictureInput(1, 0, 0, 1, 20.0f, 20.0f);
    float last = 0;
    for (int32_t i = 1; i <= 5; ++i) {
        box->OnPictureInput(1, 0, 0.01 * i, 4, 20.0f, 20.0f);
        const float a = Px()[20 * pic->width + 20].a;
        EXPECT_GT(a, last) << i;
        last = a;
    }
    box->OnPictureInput(1, 0, 0.06, 2, 20.0f, 20.0f);
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    EXPECT_TRUE(WorkMapClear());
}

// ---- Scroll Layer ----

class ScrollTest : public MovingToolTest {
protected:
    void SetUp() override {
        MovingToolTest::SetUp();
        Use<cQvl_Tool_Scroll>();
        Pattern();
    }
    // The selection: 0 inside the rectangle, 1 outside.
    void Select(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        // The right and bottom edges are exclusive: (10, 5, 30, 25) selects columns 10 to 29 and
        // rows 5 to 24, and (0, 0, 0, 0) selects nothing.
        cQvl_Layer_Selection* sel = pic->GetOrCreateSelectionLayer();
        ASSERT_NE(sel, nullptr);
        sel->Pack(false);
        sel->Show();
        float* m = KivHandle_Ptr<float>(sel->pixels);
        for (int32_t y = 0; y < pic->height; ++y)
            for (int32_t x = 0; x < pic->width; ++x)
                m[y * pic->width + x] = x >= x0 && x < x1 && y >= y0 && y < y1 ? 0.0f : 1.0f;
    }
    QvlRgbaPixel Before(const std::vector<QvlRgbaPixel>& b, int32_t x, int32_t y) const {
        const int32_t w = pic->width, h = pic->height;
        // In C++ the remainder of a negative number is negative, hence the second step: for x =
        // -15 and w = 64, -15 + 64 gives column 49.
        return b[size_t((y % h + h) % h) * w + (x % w + w) % w];
    }
};

TEST_F(ScrollTest, WithoutASelectionTheWholeLayerWrapsByTheFlooredDrag) {
    // The whole drag is floored, not truncated: 16.8 - 20 = -3.2 gives -4. A drag of 0.9 gives 0
    // and still records an undo step.
    struct Case {
        float x1, y1;
        int32_t repeat;
        int32_t dx, dy;
    } cases[] = {{30.7f, 16.8f, 0, 10, -4},
                 {30.7f, 16.8f, 1, 10, -4},
                 {20.9f, 20.9f, 0, 0, 0},
                 {-40.0f, 70.5f, 0, -60, 50}};
    for (const Case& c : cases) {
        // The layer wraps whether or not the picture repeats, so the first two cases expect the
        // same result.
        pic->repeatX = pic->repeatY = c.repeat;
        const std::vector<QvlRgbaPixel> before = Pixels();
        const int32_t steps = pic->undo->UndoCount();
        box->OnPictureInput(1, 0, 0, 1, 20.0f, 20.0f);
        // An intermediate position that must leave no trace: the result depends on press and
        // release alone.
        box->OnPictureInput(1, 0, 0.02, 4, 25.0f, 18.0f);
        box->OnPictureInput(1, 0, 0.04, 2, c.x1, c.y1);
        int32_t wrong = 0;
        for (int32_t y = 0; y < pic->height; ++y)
            for (int32_t x = 0; x < pic->width; ++x)
                wrong += !Same(Px()[y * pic->width + x], Before(before, x - c.dx, y - c.dy));
        EXPECT_EQ(wrong, 0) << c.x1 << " " << c.y1;
        EXPECT_EQ(pic->undo->UndoCount(), steps + 1);
        ASSERT_NE(Layer()->backup, nullptr);
        EXPECT_EQ(std::memcmp(Px(), KivHandle_Ptr<QvlRgbaPixel>(Layer()->backup),
                              before.size() * sizeof(QvlRgbaPixel)),
                  0); // committed
        // Besides testing undo, this puts the pattern back for the next case.
        pic->undo->UndoRedo(0);
        EXPECT_EQ(std::memcmp(Px(), before.data(), before.size() * sizeof before[0]), 0);
    }
}

TEST_F(ScrollTest, ChangesNotYetCommittedAreScrolledToo) {
    // The backup no longer holds the layer: the scroll must take the pixels as they are.
    ASSERT_NE(Layer()->GetBackup(), nullptr);
    Px()[5 * pic->width + 7] = {9, 8, 7, 1};
    Layer()->AddChangedRect(7, 5, 1, 1);
    box->OnPictureInput(1, 0, 0, 1, 20.0f, 20.0f);
    box->OnPictureInput(1, 0, 0.04, 2, 23.0f, 22.0f);
    const QvlRgbaPixel want = {9, 8, 7, 1};
    EXPECT_TRUE(Same(Px()[7 * pic->width + 10], want));
}

TEST_F(ScrollTest, ASelectionThatSelectsNothingChangesNothing) {
    Select(0, 0, 0, 0);
    const std::vector<QvlRgbaPixel> before = Pixels();
    box->OnPictureInput(1, 0, 0, 1, 20.0f, 20.0f);
    box->OnPictureInput(1, 0, 0.04, 2, 33.0f, 25.0f);
    // Only the pixels are checked here, not whether an undo step was recorded.
    EXPECT_EQ(std::memcmp(Px(), before.data(), before.size() * sizeof before[0]), 0);
}

TEST_F(ScrollTest, InsideARectangleTheContentMovesAndOutsideItStays) {
    Select(10, 5, 30, 25);
    const std::vector<QvlRgbaPixel> before = Pixels();
    box->OnPictureInput(1, 0, 0, 1, 20.0f, 20.0f);
    box->OnPictureInput(1, 0, 0.04, 2, 45.5f, 7.0f); // (25, -13)
    int32_t wrong = 0;
    for (int32_t y = 0; y < pic->height; ++y)
        for (int32_t x = 0; x < pic->width; ++x) {
            const bool in = x >= 10 && x < 30 && y >= 5 && y < 25;
            // The moved content comes from the whole layer, wrapped at the picture's edges and not
            // at the rectangle's: pixel (10, 5) shows the old pixel (49, 18).
            const QvlRgbaPixel want = in ? Before(before, x - 25, y + 13) : Before(before, x, y);
            wrong += !Same(Px()[y * pic->width + x], want);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    pic->undo->UndoRedo(0);
    EXPECT_EQ(std::memcmp(Px(), before.data(), before.size() * sizeof before[0]), 0);
}

TEST_F(ScrollTest, AtHalfStrengthAFullSelectionMixesTheOldAndTheScrolledPixels) {
    Select(0, 0, 64, 48);
    box->strength.primary = 50;
    const std::vector<QvlRgbaPixel> before = Pixels();
    box->OnPictureInput(1, 0, 0, 1, 20.0f, 20.0f);
    box->OnPictureInput(1, 0, 0.04, 2, 23.0f, 21.0f);
    for (int32_t y = 0; y < pic->height; y += 7)
        for (int32_t x = 0; x < pic->width; x += 5) {
            // The drag is (3, 1), so at half strength pixel (10, 7) has a red of (10 + 7) / 2 /
            // 64.
            const QvlRgbaPixel o = Before(before, x, y), s = Before(before, x - 3, y - 1);
            const QvlRgbaPixel& p = Px()[y * pic->width + x];
            EXPECT_NEAR(p.r, 0.5f * (o.r + s.r), 1e-6f) << x << "," << y;
            EXPECT_NEAR(p.g, 0.5f * (o.g + s.g), 1e-6f) << x << "," << y;
            EXPECT_NEAR(p.a, 1.0f, 1e-6f);
        }
}

TEST_F(ScrollTest, TheMaskedMergeGivesTheSameBitsOnOneThreadAndOnEight) {
    cQvl_Layer_Selection* sel = pic->GetOrCreateSelectionLayer();
    ASSERT_NE(sel, nullptr);
    sel->Pack(false);
    sel->Show();
    float* m = KivHandle_Ptr<float>(sel->pixels);
    // The mask runs through 0, 0.1 and so on to 1. As 11 doesn't divide the width, the values
    // shift from row to row.
    for (int32_t i = 0; i < pic->width * pic->height; ++i) m[i] = float(i % 11) / 10.0f;
    box->strength.primary = 70;
    QvlPool_SetBandPixels(64); // many bands even on this small picture
    std::vector<QvlRgbaPixel> results[2];
    const int32_t threads[2] = {1, 8};
    for (int32_t k = 0; k < 2; ++k) {
        QvlPool_SetThreads(threads[k]);
        box->OnPictureInput(1, 0, 0, 1, 20.0f, 20.0f);
        box->OnPictureInput(1, 0, 0.04, 2, 27.0f, 31.0f);
        results[k] = Pixels();
        // The result is copied first; the undo then gives the second round the same starting
        // pixels.
        pic->undo->UndoRedo(0);
    }
    // The pool's settings would outlast this test, so they are reset ahead of the assertion, which
    // returns early when it fails.
    QvlPool_SetThreads(0);
    QvlPool_SetBandPixels(0);
    ASSERT_EQ(results[0].size(), results[1].size());
    EXPECT_EQ(
        std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(QvlRgbaPixel)),
        0);
}

// ---- Pan ----

TEST_F(MovingToolTest, PanMovesTheViewByWholePixelsAndKeepsTheFraction) {
    Use<cQvl_Tool_Pan>();
    portfolio->currentPic = pic.get();
    auto* view = new cQvl_PicEditor;
    view->viewX = 10, view->viewY = 20, view->viewW = 400, view->viewH = 300;
    pic->viewMode = kQvlZoomMagnified, pic->magnifyFactor = 16;
    view->UpdateLayout(32, 24);
    // Read after the layout, so that the checks measure only what the drags change.
    int32_t cx = 0, cy = 0;
    pic->GetViewPos(&cx, &cy);
    const std::vector<QvlRgbaPixel> before = Pixels();

    box->OnPictureInput(1, 0, 0, 1, 20.0f, 20.0f);
    // 20 - 25.5 = -5.5 is floored to -6. With the view moved by -6 the pointer lies over 25.5 - 6
    // = 19.5, which becomes the new grab point and carries the half pixel on.
    box->OnPictureInput(1, 0, 0.02, 4, 25.5f, 20.0f);
    int32_t x = 0, y = 0;
    pic->GetViewPos(&x, &y);
    EXPECT_EQ(x, cx - 6);
    EXPECT_EQ(y, cy);
    EXPECT_EQ(KivHandle_Ptr<QvlAnchorPoint>(box->anchorList)[0].x, 19.5f); // the grab point
    // -1.5 is floored to -2 and -2.25 to -3, on top of the earlier -6 in x.
    box->OnPictureInput(1, 0, 0.04, 4, 21.0f, 22.25f); // 19.5 - 21 and 20 - 22.25
    pic->GetViewPos(&x, &y);
    EXPECT_EQ(x, cx - 8);
    EXPECT_EQ(y, cy - 3);
    box->OnPictureInput(1, 0, 0.06, 2, 21.0f, 22.25f);
    EXPECT_EQ(pic->undo->UndoCount(), 0);
    EXPECT_EQ(std::memcmp(Px(), before.data(), before.size() * sizeof before[0]), 0);
    cQvl_PicEditor::ResetForTests();
    portfolio->currentPic = nullptr;
}

} // namespace
