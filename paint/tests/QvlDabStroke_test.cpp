// A batch of stroke points through the brush-tip base: dab spacing, paint picked up and laid
// down, the mask, a pick-up buffer left by a stroke that lost its release, and the stop byte.
#include "paint/tests/QvlDabTestUtil.h"

#include "paint/QvlPen.h"
#include "picture/QvlUndo.h"

namespace {
using qvldabtest::Canvas;
using qvldabtest::Points;

// A brush that counts what the base calls; it carries paint when asked, picking up the
// layer block into its buffer as it is.
class CountingBrush : public cQvl_Tool_Pen {
public:
    float spacing = 0;
    std::vector<int32_t> pickUps, kernels, newPickUps, onPoints;
    uint8_t stopAtEvent = 0;
    void ConfigureTip(QvlDabRecord* dab) override { dab->spacing = spacing; }
    void OnEvent(QvlToolEvent* e) override {
        if (stopAtEvent) e->context->stop = 1;
    }
    void OnPoint(QvlDabRecord* dab) override { onPoints.push_back(dab->point->number); }
    void PickUp(QvlDabRecord* dab) override {
        pickUps.push_back(dab->point->number);
        newPickUps.push_back(dab->newPickUp);
        // The buffer is the record's layer pointer, the block its pick-up pointer (skip 1).
        for (int32_t r = 0; r < dab->pieceHeight; ++r)
            for (int32_t i = 0; i < dab->pieceWidth; ++i)
                dab->pixels[r * dab->pieceWidth + i] = dab->pickUp[r * (dab->pieceWidth + 1) + i];
    }
    void PixelKernel(QvlDabRecord* dab) override {
        if (kernels.empty() || kernels.back() != dab->point->number)
            kernels.push_back(dab->point->number);
        cQvl_Tool_Pen::PixelKernel(dab);
    }
};

class DabStrokeTest : public qvldabtest::DabFixture {
protected:
    // Points one pixel apart along y = 8, numbered from `first`.
    static std::vector<QvlStrokePoint> Line(int32_t count, int32_t first = 1) {
        std::vector<QvlStrokePoint> p;
        for (int32_t i = 0; i < count; ++i)
            p.push_back({4.0f + float(i), 8.0f, 1.0f, 0.01f, first + i, 0, 0});
        p.push_back({0, 0, 1, -1, 0, 0, 0});
        return p;
    }
};

TEST_F(DabStrokeTest, SpacingPutsADabEverySpacingTimesSizePlusOnePixels) {
    Canvas c(32, 16, false, false, box);
    c.ctx.size = 3;
    CountingBrush brush;
    brush.spacing = 1.0f; // one dab every 4 pixels of path
    auto pts = Line(13);
    brush.DrawPoints(pts.data(), &c.ctx);
    EXPECT_EQ(brush.kernels, (std::vector<int32_t>{1, 5, 9, 13}));
    EXPECT_EQ(brush.onPoints.size(), 13u); // OnPoint sees every point
    brush.spacing = 0;
    brush.kernels.clear();
    auto more = Line(3, 14);
    brush.DrawPoints(more.data(), &c.ctx);
    EXPECT_EQ(brush.kernels, (std::vector<int32_t>{14, 15, 16}));
}

TEST_F(DabStrokeTest, SpacedPaintIsPickedUpAtOnePointAndLaidDownAtTheNext) {
    Canvas c(32, 16, false, false, box);
    c.ctx.size = 3;
    CountingBrush brush;
    brush.carriesPaint = 1;
    brush.spacing = 1.0f;
    auto pts = Line(11);
    brush.DrawPoints(pts.data(), &c.ctx);
    // The first point picks up and lays down; later steps lay down one point after.
    EXPECT_EQ(brush.pickUps, (std::vector<int32_t>{1, 5, 9}));
    EXPECT_EQ(brush.kernels, (std::vector<int32_t>{1, 6, 10}));
    EXPECT_EQ(brush.newPickUps, (std::vector<int32_t>{1, 1, 1})); // an empty buffer each time
    EXPECT_EQ(box->pickUpBuffer, nullptr);
}

TEST_F(DabStrokeTest, UnspacedPaintStaysInTheBufferFromDabToDab) {
    Canvas c(32, 16, false, false, box);
    c.ctx.size = 3;
    CountingBrush brush;
    brush.carriesPaint = 1;
    auto pts = Line(4);
    brush.DrawPoints(pts.data(), &c.ctx);
    EXPECT_EQ(brush.pickUps, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(brush.newPickUps, (std::vector<int32_t>{1, 0, 0, 0}));
    ASSERT_NE(box->pickUpBuffer, nullptr);
    EXPECT_EQ(box->pickUpWidth, 5 + 2); // base width 5 and a border
}

// A stroke that lost its release keeps its buffer; the next stroke, with a larger tip,
// must not read or write it at its old size.
TEST_F(DabStrokeTest, AStaleSmallPickUpBufferIsNeverUsedByTheNextStroke) {
    Canvas c(64, 64, true, true, box);
    CountingBrush brush;
    brush.carriesPaint = 1;
    c.ctx.size = 3;
    auto first = Line(3);
    brush.DrawPoints(first.data(), &c.ctx); // no release: the buffer stays
    ASSERT_NE(box->pickUpBuffer, nullptr);
    ASSERT_EQ(box->pickUpWidth, 7);
    for (int32_t firstNumber : {1, 40}) { // a new stroke, and a batch in the middle of one
        c.ctx.size = 25;
        brush.newPickUps.clear();
        auto next = Line(2, firstNumber);
        brush.DrawPoints(next.data(), &c.ctx);
        ASSERT_FALSE(brush.newPickUps.empty());
        EXPECT_EQ(brush.newPickUps[0], 1) << firstNumber;
        EXPECT_GE(box->pickUpWidth, 27);
        c.ctx.size = 3;
        brush.DrawPoints(first.data(), &c.ctx); // back to the small buffer for the next round
    }
}

TEST_F(DabStrokeTest, EveryDabOfABatchTakesTheMaskAtItsOwnPlace) {
    Canvas c(16, 8, false, false, box);
    c.ctx.subPixel = 0; // the coverage is shared by the whole batch
    std::vector<float> mask(16 * 8, 0.5f);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 8; x < 16; ++x) mask[size_t(y) * 16 + x] = 1.0f; // not selected
    c.ctx.mask = mask.data();
    cQvl_Tool_Pen pen;
    auto pts = Points({{1, 1}, {3, 1}, {10, 1}, {5, 1}, {6, 3}});
    pen.DrawPoints(pts.data(), &c.ctx);
    for (auto [x, y] : {std::pair{1, 1}, {3, 1}, {5, 1}, {6, 3}})
        EXPECT_EQ(c.Px(x, y).a, 0.5f) << x; // the mask taken once, never compounded
    EXPECT_EQ(c.Px(10, 1).a, 0.0f);
}

// Allocation failures are silent: without a coverage nothing is painted; with a coverage
// but no pick-up buffer, a brush that carries paint draws nothing.
TEST_F(DabStrokeTest, AllocationFailuresLeaveTheDabsUnpainted) {
    for (int32_t spare : {0, 2}) { // 2: the coverage and its scratch, no pick-up buffer
        Canvas c(16, 16, false, false, box);
        c.ctx.size = 5;
        std::vector<KivHandle> taken;
        while (KivHandle h = KivHandle_Alloc(1)) taken.push_back(h);
        for (int32_t i = 0; i < spare; ++i) KivHandle_Free(&taken[i]);
        CountingBrush carrying;
        carrying.carriesPaint = 1;
        auto pts = Points({{8, 8}, {8.5f, 8.25f}});
        carrying.DrawPoints(pts.data(), &c.ctx);
        EXPECT_TRUE(carrying.kernels.empty()) << spare;
        for (float a : c.Alphas()) EXPECT_EQ(a, 0.0f);
        cQvl_Tool_Pen pen;
        pen.DrawPoints(pts.data(), &c.ctx);
        EXPECT_EQ(c.Px(8, 8).a > 0.0f, spare > 0) << spare;
        for (KivHandle& h : taken) KivHandle_Free(&h);
    }
}

TEST_F(DabStrokeTest, StopByteEndsTheDabWorkAndTheCommit) {
    Canvas c(16, 16, false, false, box);
    c.EnableUndo();
    CountingBrush brush;
    brush.carriesPaint = 1;
    brush.stopAtEvent = 1;
    box->markerPoint[2] = 1.0f;
    auto pts = Points({{4, 4}, {5, 4}}, 1, true);
    brush.DrawPoints(pts.data(), &c.ctx);
    EXPECT_TRUE(brush.kernels.empty());
    EXPECT_EQ(c.pic->undo->UndoCount(), 0);
    EXPECT_EQ(box->pickUpBuffer, nullptr);
    EXPECT_EQ(box->markerPoint[2], -1.0f);
}

TEST_F(DabStrokeTest, TheReleasePointRecordsOneStepAndCommits) {
    Canvas c(16, 16, true, false, box);
    c.EnableUndo();
    c.ctx.size = 5;
    cQvl_Tool_Pen pen;
    auto pts = Points({{4, 4}, {4.5f, 4.25f}, {15.5f, 4}}, 1, true);
    pen.DrawPoints(pts.data(), &c.ctx);
    EXPECT_EQ(c.pic->undo->UndoCount(), 1);
    EXPECT_FALSE(c.layer->dirtyRect.set);
    for (int32_t i = 0; i < 16 * 16; ++i) {
        EXPECT_EQ(c.ctx.workMap[i], 0.0f) << i;
        EXPECT_EQ(c.ctx.pixels[i * 4 + 3], c.ctx.backup[i * 4 + 3]) << i;
    }
    EXPECT_GT(c.Px(0, 4).a, 0.0f); // past the right edge onto column 0
}

} // namespace
