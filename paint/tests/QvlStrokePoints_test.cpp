// Synthetic press, drag and release reports to stroke points; the Line draw mode; the end
// of a stroke from outside and a release queued behind a full list.
#include "paint/tests/QvlToolTestUtil.h"

#include <cmath>
#include <iterator>

namespace {
using qvltooltest::ToolBoxTest;

struct Golden {
    float x, y, time;
    int32_t number;
    uint8_t last;
};

void ExpectPoints(const std::vector<QvlStrokePoint>& got, const std::vector<Golden>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << i;
        EXPECT_NEAR(got[i].time, want[i].time, 1e-5) << i;
        EXPECT_EQ(got[i].number, want[i].number) << i;
        EXPECT_EQ(got[i].last, want[i].last) << i;
    }
}

TEST_F(ToolBoxTest, ClickWithoutMovement) {
    struct Case {
        float x, y;
        uint8_t clearSubPixel;
        std::vector<Golden> want;
    } cases[] = {
        {10, 20, 0, {{10, 20, 0, 1, 0}, {10, 20, 0, 2, 1}}},
        {10, 20, 1, {{10, 20, 0, 1, 1}}},
        // Fractional: the release first adds the point snapped on the major axis (y).
        {10.5f, 20.5f, 0, {{10.5f, 20.5f, 0, 1, 0}, {10.5f, 20, 0, 2, 0}, {10.5f, 20.5f, 0, 3, 1}}},
    };
    for (const Case& c : cases) {
        tip->batches.clear();
        tip->clearSubPixel = c.clearSubPixel;
        Press(c.x, c.y, 1.0);
        Release(c.x, c.y, 1.2);
        ExpectPoints(tip->All(), c.want);
    }
    EXPECT_EQ(pic->undo->UndoCount(), 3); // one step per click
    EXPECT_TRUE(WorkMapClear());
    EXPECT_EQ(box->IsInputPending(), 0);
}

TEST_F(ToolBoxTest, ShortStepMakesNoPointsUntilThePointerMovesOn) {
    Press(10, 10, 0);
    tip->batches.clear();
    Drag(11, 10.5f, 0.01); // squared step 1.25
    ASSERT_EQ(tip->batches.size(), 1u);
    EXPECT_TRUE(tip->batches[0].empty());
    EXPECT_EQ(box->IsInputPending(), 1);
}

TEST_F(ToolBoxTest, FarJumpIsNotPulledBackByTheWindow) {
    Press(0, 0, 0);
    Drag(0.5f, 0, 0.01);
    tip->batches.clear();
    Drag(20, 0, 0.02); // squared distance 400 from every window event
    const std::vector<QvlStrokePoint> pts = tip->All();
    ASSERT_EQ(pts.size(), 20u); // straight to the queued position, one point a pixel
    EXPECT_FLOAT_EQ(pts.front().x, 0.0f);
    EXPECT_FLOAT_EQ(pts.back().x, 19.0f);
    EXPECT_EQ(pts.back().number, 21);
}

TEST_F(ToolBoxTest, LongSmoothedSegmentIsCurvedInParts) {
    // Resting events hold the window at the press; a drag close to the last one but about
    // 12 pixels from the previous point makes a smoothed segment cut into 3 parts.
    Press(0, 0, 0);
    for (int i = 1; i <= 5; ++i) Drag(0, 0, 0.01 * i);
    Drag(8.9f, 0, 0.06); // pulled back to 1.1: too short, no points yet
    tip->batches.clear();
    Drag(17.8f, 0, 0.09);
    const std::vector<QvlStrokePoint> pts = tip->All();
    // Each part starts on the pixel its predecessor ended on: three parts, 2.6, 4.0 and 5.3
    // pixels long, each with its own time per pixel.
    const float xs[] = {0, 1, 2, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11};
    ASSERT_EQ(pts.size(), std::size(xs));
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_FLOAT_EQ(pts[i].x, xs[i]) << i;
        EXPECT_EQ(pts[i].number, int32_t(i) + 2);
    }
    EXPECT_NEAR(pts[2].time - pts[1].time, -0.0869f, 1e-3);
    EXPECT_NEAR(pts[5].time - pts[4].time, -0.0384f, 1e-3);
    EXPECT_NEAR(pts[11].time - pts[10].time, -0.0239f, 1e-3);
}

TEST_F(ToolBoxTest, LineModeCollectsTwoAnchorsAndDrawsALine) {
    box->drawMode.primary = 1;
    Press(0, 0, 0);
    int32_t anchors = 0;
    box->GetAnchorPoints(&anchors);
    EXPECT_EQ(anchors, 1);
    Drag(3, 1, 0.1);
    EXPECT_TRUE(tip->batches.empty()); // no freehand road
    Release(5, 0, 0.2);
    ASSERT_EQ(tip->batches.size(), 1u);
    ExpectPoints(tip->batches[0], {{0, 0, 0.01f, 1, 0},
                                   {1, 0, 0.01f, 2, 0},
                                   {2, 0, 0.01f, 3, 0},
                                   {3, 0, 0.01f, 4, 0},
                                   {4, 0, 0.01f, 5, 0},
                                   {5, 0, 0.01f, 6, 0}});
    box->GetAnchorPoints(&anchors);
    EXPECT_EQ(anchors, 0);
    EXPECT_EQ(pic->undo->UndoCount(), 1); // recorded by the dispatcher
    EXPECT_TRUE(WorkMapClear());
    // A tool without the draw mode paints freehand even in Line mode.
    tip->usesDrawMode = 0;
    tip->batches.clear();
    Press(9, 9, 1);
    EXPECT_EQ(tip->batches.size(), 1u);
}

TEST(BuildLinePoints, IntegerLineStepsOnTheMajorAxis) {
    KivHandle_InitTable();
    KivHandle h = BuildLinePoints(1.7f, 2.2f, 1.2f, 6.9f, 0);
    const QvlStrokePoint* p = KivHandle_Ptr<QvlStrokePoint>(h);
    ASSERT_NE(p, nullptr);
    ExpectPoints({p, p + 5}, {{1, 2, 0.01f, 1, 0},
                              {1, 3, 0.01f, 2, 0},
                              {1, 4, 0.01f, 3, 0},
                              {1, 5, 0.01f, 4, 0},
                              {1, 6, 0.01f, 5, 0}});
    EXPECT_LT(p[5].time, 0);
    KivHandle_Free(&h);
    KivHandle_FreeAll();
}

TEST_F(ToolBoxTest, UndoDuringAHeldStrokeLeavesNoStaleWorkMap) {
    Press(5, 5, 0);
    Drag(15, 5, 0.05);
    ASSERT_FALSE(WorkMapClear());
    ASSERT_EQ(box->IsInputPending(), 1);
    pic->undo->UndoRedo(0); // ends the stroke: its step, then the commit
    EXPECT_TRUE(WorkMapClear());
    EXPECT_EQ(pic->undo->UndoCount() + pic->undo->RedoCount(), 1);
    EXPECT_EQ(box->IsInputPending(), 0);
    // The held press paints no more; its release records nothing.
    tip->batches.clear();
    Drag(25, 5, 0.1);
    Release(25, 5, 0.2);
    EXPECT_TRUE(tip->batches.empty());
    EXPECT_TRUE(WorkMapClear());
    EXPECT_EQ(pic->undo->UndoCount() + pic->undo->RedoCount(), 1);
    // Inside its own dispatch the stroke is not ended from outside.
    Press(5, 5, 1);
    Release(6, 5, 1.1);
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    EXPECT_EQ(pic->undo->RedoCount(), 0);
}

TEST_F(ToolBoxTest, ReleaseQueuedBehindAFullListStillEndsTheStroke) {
    // Events queued while there is no picture, then dispatched at once: the press, a drag
    // and the release make 6002 points, more than the list's 5000.
    qvltooltest::gPic = nullptr;
    Press(0, 0, 0);
    Drag(3000, 0, 0.5);
    Release(6000, 0, 1.0);
    qvltooltest::gPic = pic.get();
    box->DispatchInput();
    const std::vector<QvlStrokePoint> pts = tip->All();
    ASSERT_EQ(pts.size(), 6002u);
    EXPECT_EQ(tip->batches.size(), 2u);
    for (size_t i = 0; i < pts.size(); ++i) ASSERT_EQ(pts[i].number, int32_t(i) + 1);
    EXPECT_EQ(pts.back().last, 1);
    EXPECT_FLOAT_EQ(pts.back().x, 6000.0f);
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    EXPECT_TRUE(WorkMapClear());
    EXPECT_EQ(box->IsInputPending(), 0);
}

TEST_F(ToolBoxTest, QueueGrowsOnceFor2000MoreEventsKeepingTheirOrder) {
    qvltooltest::gPic = nullptr; // queue only
    Press(0, 0, 0);
    for (int32_t i = 1; i < kQvlInputQueueStart + 2000; ++i) Drag(float(i), 0, 0.001 * i);
    EXPECT_EQ(box->queueResizes, 1);
    const QvlInputEvent* e = KivHandle_Ptr<QvlInputEvent>(box->inputQueue);
    for (int32_t i = 0; i < box->eventCount; ++i) ASSERT_FLOAT_EQ(e[i].x, float(i));
    EXPECT_EQ(e[box->eventCount].kind, kQvlInputEnd);
}

} // namespace
