// The View, Navigation and Zoomer panels: the Zoomer's pixel counts and region, the measures
// of a box or line, the View panel's rows and fields, and moving the viewer to an edge.
#include "studio/QvlLayerControls.h"
#include "studio/QvlPictureInfoPanels.h"
#include "studio/QvlViewPanels.h"

#include "paint/QvlPicEditor.h"
#include "paint/QvlTool.h"
#include "studio/tests/QvlPanelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using qvlpaneltest::PanelTest;

// The span holds c = pixels / e whole magnified pixels with r left over. With c even, a remainder
// makes one partial pixel: 602 / 3 is 200 rest 2, so 201. With c odd, a remainder of 2 is shared
// between both edges and makes two: 605 / 3 is 201 rest 2, so 203.
TEST(QvlZoomer, ShownPixelsCountThePartialOnesAtTheEdges) {
    struct Case {
        int32_t pixels, e, shown;
    } cases[] = {
        {100, 16, 7},  // c = 6 (even), r = 4: one partial pixel
        {601, 4, 151}, // c = 150, r = 1
        {602, 3, 201}, // c = 200, r = 2: still one
        {604, 3, 202}, // c = 201 (odd), r = 1
        {605, 3, 203}, // c = 201, r = 2: two
        {96, 16, 6},   // no remainder
        {10, 16, 1},   // less than one pixel: c = 0 (even), the partial one
        {100, 0, 0},   // never divides by zero
    };
    for (const Case& c : cases) EXPECT_EQ(QvlZoomerShownCount(c.pixels, c.e), c.shown) << c.pixels;
}

// The region starts half its count before the pointer: 80 - 7 / 2 = 77. Without repeat the start
// is held between 0 and size - shown, so pointer 158 asks for 155 and gets 153. With repeat it may
// be negative, as -2 for pointer 1.
TEST(QvlZoomer, TheRegionStartsAroundThePointerAndSticksAtTheEdges) {
    struct Case {
        int32_t size, pointer, shown;
        bool repeats;
        // stuck is -1 when the start was held at the low edge, 1 at the high edge, otherwise 0.
        // Size 7 with 7 shown still gives 1 for pointer 6, since 6 - 3 = 3 lies past the highest
        // start, 0.
        QvlZoomerSpan span;
    } cases[] = {
        {160, 80, 7, false, {77, 7, 0}},   {160, 1, 7, false, {0, 7, -1}},
        {160, 158, 7, false, {153, 7, 1}}, {160, 1, 7, true, {-2, 7, 0}},
        {5, 3, 7, false, {0, 5, 0}}, // smaller than the region: whole, from column 0
        {5, 3, 7, true, {0, 5, 0}},        {7, 6, 7, false, {0, 7, 1}},
    };
    for (const Case& c : cases) {
        const QvlZoomerSpan s = QvlZoomerAxis(c.size, c.pointer, c.shown, c.repeats);
        EXPECT_EQ(s.start, c.span.start) << c.size << " " << c.pointer;
        EXPECT_EQ(s.count, c.span.count) << c.size << " " << c.pointer;
        EXPECT_EQ(s.stuck, c.span.stuck) << c.size << " " << c.pointer;
    }
}

class ViewPanels : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        view = std::make_unique<cQvl_PicEditor>();
        pic = portfolio_->NewPic("View", 160, 120, 0);
        ASSERT_NE(pic, nullptr);
        ASSERT_NE(pic->NewGfxLayer(), nullptr);
    }
    void TearDown() override {
        view.reset();
        cQvl_PicEditor::ResetForTests();
        PanelTest::TearDown();
    }
    // Presses and releases at the zone's centre, with a frame after each report. The position is
    // read before the first frame and z is not touched afterwards, so a redraw may replace the
    // zones meanwhile. A null z ends this helper, not the calling test.
    void Click(cKiv_Window* w, const KivMouseZone* z, int32_t button) {
        ASSERT_NE(z, nullptr);
        float x = z->x, y = z->y;
        w->GetMouseSurface()->LocalToPlane(&x, &y);
        for (uint8_t happening : {kKivMouseDown, kKivMouseUp}) {
            KivStructMouseReport r = At(happening, x, y, t += 0.5);
            r.button = uint8_t(button);
            r.mods = button == 2 ? kKivModButtonRight : kKivModButtonLeft;
            Send(r);
            Frames(1);
        }
    }
    std::unique_ptr<cQvl_PicEditor> view;
    c_QvlPic* pic = nullptr;
    double t = 1;
};

// A box counts both end pixels: 10 to 20 is 11 wide, 10 to 15 is 6 high, and its length stays 0.
// For a line the larger distance alone gets the extra 1: 3 and 4 become 3 and 5, and the length is
// sqrt(9 + 25).
TEST_F(ViewPanels, TheMeasureOfABoxAndOfALine) {
    auto* a = KivHandle_Ptr<QvlAnchorPoint>(tools_->anchorList);
    ASSERT_NE(a, nullptr);
    struct Case {
        int32_t kind;
        float x0, y0, x1, y1, first, second, length;
    } cases[] = {
        {1, 10, 10, 20, 15, 11, 6, 0},
        {2, 0, 0, 3, 4, 3, 5, std::sqrt(34.0f)}, // the larger distance + 1
        {2, 5, 5, 1, 5, 5, 0, 5},
    };
    for (const Case& c : cases) {
        a[0] = {c.x0, c.y0, 1};
        a[1] = {c.x1, c.y1, 1};
        a[2].w = -1;
        view->previewKind = uint8_t(c.kind);
        QvlTwoPointMeasure m{};
        ASSERT_TRUE(QvlMeasureTwoPoint(c.x1, c.y1, &m));
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_FLOAT_EQ(m.a, c.first);
        EXPECT_FLOAT_EQ(m.b, c.second);
        EXPECT_NEAR(m.length, c.length, 1e-5f);
    }
    EXPECT_NEAR(std::sqrt(34.0f), 5.83f, 0.01f);
    // With previewKind 0 the call returns false, although the anchors still hold the last case's
    // points.
    view->previewKind = 0;
    QvlTwoPointMeasure m{};
    EXPECT_FALSE(QvlMeasureTwoPoint(1, 1, &m));
}

// The mode is set directly and the panel drawn again before its button is looked up. Zone y grows
// upward, so y[0] - y[1] is positive when mode 0 puts the button higher.
TEST_F(ViewPanels, ModeZeroStartsTheButtonsOneRowHigherThanModeFive) {
    cKiv_Window_Panel* w = Panel(QvlDrawViewPanel);
    float y[2] = {0, 0};
    const uint8_t modes[2] = {0, kQvlViewActualSize};
    for (int32_t i = 0; i < 2; ++i) {
        pic->viewMode = modes[i];
        Frames(2);
        const KivMouseZone* reduce = FindByCallback(w, QvlSetViewMode, kQvlViewReduced);
        ASSERT_NE(reduce, nullptr);
        y[i] = reduce->y;
    }
    EXPECT_NEAR(y[0] - y[1], gadget_->GetRowHeight() + gadget_->GetGap(), 1e-4f);

    // A mode button stores its mode and marks the header.
    pic->dirty = 0;
    Click(w, FindByCallback(w, QvlSetViewMode, kQvlViewFitWhole), 1);
    EXPECT_EQ(pic->viewMode, kQvlViewFitWhole);
    EXPECT_EQ(pic->dirty, 1);
}

TEST_F(ViewPanels, WithoutAPictureTheFieldsPointAtNoPicture) {
    cKiv_Window_Panel* viewPanel = Panel(QvlDrawViewPanel);
    cKiv_Window_Panel* layers = Panel(QvlDrawLayerControlsPanel);
    pic->viewMode = kQvlViewMagnified;
    Frames(2);
    EXPECT_EQ(viewPanel->FindField(500)->value, &pic->magnifyFactor);
    EXPECT_EQ(viewPanel->FindField(550)->value, &pic->reduceFactor);
    // The opacity and magnification addresses are saved while the picture exists, because pic
    // dangles once the portfolio is emptied and can't be used to form them.
    const void* opacity = &pic->GetCurrentLayer()->opacity;
    EXPECT_EQ(layers->FindField(500)->value, opacity);
    const void* magnify = &pic->magnifyFactor;
    portfolio_->DestroyAllForTests(); // the picture is gone
    Frames(2);
    EXPECT_NE(viewPanel->FindField(500)->value, magnify);
    EXPECT_NE(viewPanel->FindField(500)->value, nullptr);
    EXPECT_NE(layers->FindField(500)->value, opacity);
    // These commits run with the picture gone, to exercise whatever the fields now point at; no
    // result is expected of them.
    viewPanel->CommitField(500, kKivCommitTyped);
    layers->CommitField(500, kKivCommitTyped);
}

TEST_F(ViewPanels, ATypedZoomerMagnificationZeroBecomesOne) {
    cKiv_Window_Panel* w = Panel(QvlDrawZoomerPanel);
    Frames(2);
    EXPECT_EQ(w->FindField(500)->value, &view->zoomerMagnification);
    struct Case {
        int32_t typed, kept, result;
    } cases[] = {{0, 1, 1}, {-4, 1, 1}, {150, 100, 1}, {16, 16, 0}, {1, 1, 0}};
    // The check holds the value in 1 to 100 and returns 1 when it had to change it, 0 when it
    // stood: 150 becomes 100 with 1, 16 stays with 0. Field 501 below is not its own and gives -1.
    for (const Case& c : cases) {
        view->zoomerMagnification = c.typed;
        EXPECT_EQ(QvlCommitZoomerField(w, 500, kKivCommitTyped), c.result) << c.typed;
        EXPECT_EQ(view->zoomerMagnification, c.kept) << c.typed;
    }
    view->zoomerMagnification = 0;
    w->CommitField(500, kKivCommitTyped); // through the window's check
    EXPECT_EQ(view->zoomerMagnification, 1);
    EXPECT_EQ(QvlCommitZoomerField(w, 501, kKivCommitTyped), -1);
}

TEST_F(ViewPanels, ARightClickOnRightGoesToTheEdgeAndKeepsRepeatOn) {
    pic->viewMode = kQvlViewActualSize;
    pic->repeatX = 1;
    view->viewX = view->viewY = 0, view->viewW = 100, view->viewH = 80;
    // Centred on column 80, a viewer 100 wide starts at 80 - 50 = 30. One step of 20 leads to 50;
    // the right edge of the 160 wide picture is at 60, so a second plain step would not land
    // there.
    view->UpdateLayout(80, 60);
    ASSERT_EQ(view->left, 30);
    cKiv_Window_Panel* w = Panel(QvlDrawNavigationPanel);
    Frames(2);
    // Looked up anew for each click, so no zone pointer is carried across the frames Click runs.
    auto right = [&] {
        return FindZoneIf(w, [](const KivMouseZone& z) {
            return z.callback == QvlMoveViewer && z.intArg == 20 && z.ptrArg == nullptr;
        });
    };
    Click(w, right(), 1);
    EXPECT_EQ(view->left, 50) << "20 pixels on";
    Click(w, right(), 2);
    EXPECT_EQ(view->left + view->visibleW, pic->width) << "the right edge";
    EXPECT_EQ(pic->repeatX, 1);

    // "C" centres the picture.
    Click(w,
          FindZoneIf(w,
                     [](const KivMouseZone& z) {
                         return z.callback == QvlMoveViewer && z.intArg == 0 && z.ptrArg == nullptr;
                     }),
          1);
    int32_t x = 0, y = 0;
    view->GetViewCenter(&x, &y);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 60);
}

TEST_F(ViewPanels, RepeatBoxesFlipTheirAxisAndMarkTheHeader) {
    cKiv_Window_Panel* w = Panel(QvlDrawViewPanel);
    Frames(2);
    pic->dirty = 0;
    KivMouseZone* y = FindZoneIf(w, [&](const KivMouseZone& z) {
        return z.callback == QvlToggleRepeat && z.ptrArg == &pic->repeatY;
    });
    ASSERT_NE(y, nullptr);
    QvlToggleRepeat(w, y);
    EXPECT_EQ(pic->repeatY, 1);
    EXPECT_EQ(pic->repeatX, 0);
    EXPECT_EQ(pic->dirty, 1);
}

} // namespace
