// The picture view without GL: the layout tables, the mouse mapping (a held press that leaves
// the view included), the dirty rectangles, the display colours, and the frame's composite,
// outline and failure paths (the textures are none without a context).
#include "paint/tests/QvlPicEditorTestUtil.h"

#include "foundation/KivHandle.h"
#include "host/testing/KivTestHome.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlMath.h"
#include "ui/tests/KivUiTest.h"

#include <cmath>
#include <vector>

namespace {
using namespace qvlviewtest;

// ---- The layout ------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    int32_t mode, amount; // the picture's mode byte and its factor or divisor
    int32_t picW, picH, areaW, areaH;
    int32_t cx, cy;
    uint8_t wrap, integerFit;
    // Expected: mode, factor (Magnified) or divisor, visible, drawn, left/top, origin.
    int32_t wantMode, wantAmount, visW, visH, drawnW, drawnH, left, top, originX, originY;
};

QvlLayoutResult Lay(const LayoutCase& c) {
    QvlLayoutInput in{};
    in.mode = c.mode;
    in.factor = c.mode == kQvlZoomMagnified ? c.amount : 4;
    in.divisor = c.mode == kQvlZoomReduced ? c.amount : 4;
    in.picW = c.picW, in.picH = c.picH;
    in.wrapX = in.wrapY = c.wrap;
    in.centreX = c.cx, in.centreY = c.cy;
    in.viewX = 10, in.viewY = 20, in.viewW = c.areaW, in.viewH = c.areaH;
    in.screenW = 1280, in.screenH = 1024;
    in.integerFit = c.integerFit;
    return QvlPicEditor_ComputeLayout(in);
}

TEST(PicViewLayout, ModesSizesAndOrigins) {
    // clang-format off
    const LayoutCase cases[] = {
        // name, mode, factor or divisor, picture, area, centre, wrap, integer fit;
        //   then mode, factor or divisor, visible, drawn, left/top, origin (view at 10, 20).
        // Magnified: the partial pixels at the edges, by the parity of the whole ones.
        {"x4 in 601",          1, 4, 1000, 1000, 601, 400, 500, 500, 0, 0,  1,  4,  151, 100,  604, 400, 425, 450,   9,  20},
        {"x3 in 601",          1, 3, 1000, 1000, 601, 400, 500, 500, 0, 0,  1,  3,  201, 134,  603, 402, 400, 433,   9,  19},
        {"x3 in 602",          1, 3, 1000, 1000, 602, 400, 500, 500, 0, 0,  1,  3,  201, 134,  603, 402, 400, 433,  10,  19},
        {"x3 in 604",          1, 3, 1000, 1000, 604, 400, 500, 500, 0, 0,  1,  3,  202, 134,  606, 402, 399, 433,   9,  19},
        // Integer fit zoom: whole steps of the fitting side, 88 % at most.
        {"fit 1000 in 800",    3, 0, 1000,  500, 800, 600, 500, 250, 0, 1,  2,  2, 1000, 500,  500, 250,   0,   0, 160, 195},
        {"fit 300 in 800",     3, 0,  300,  200, 800, 600, 150, 100, 0, 1,  1,  2,  300, 200,  600, 400,   0,   0, 110, 120},
        {"fit 300 in 500",     3, 0,  300,  200, 500, 400, 150, 100, 0, 1,  0,  4,  300, 200,  300, 200,   0,   0, 110, 120},
        // Fit Whole shows all of a picture a little larger than the area: reduced, not cropped.
        {"fit 1000 in 950",    3, 0, 1000,  500, 950, 600, 500, 250, 0, 1,  2,  2, 1000, 500,  500, 250,   0,   0, 235, 195},
        {"fit 1000 in 450",    3, 0, 1000,  500, 450, 600, 500, 250, 0, 1,  2,  3, 1000, 500,  334, 167,   0,   0,  68, 236},
        // Exact fit: by height for Fit Whole, by width for Fit Side of the same picture.
        {"fit whole exact",    3, 0,  400,  300, 600, 400, 200, 150, 0, 0,  3, -2,  400, 300,  534, 400,   0,   0,  43,  20},
        {"fit side exact",     4, 0,  400,  300, 600, 400, 200, 150, 0, 0,  4, -1,  400, 267,  600, 401,   0,  17,  10,  20},
        {"reduced 2",          2, 2, 2000, 1000, 600, 400, 1000, 500, 0, 0, 2,  2, 1200, 800,  600, 400, 400, 100,  10,  20},
        // A picture smaller than the area is centred; invalid modes count as Actual Size.
        {"actual small",       5, 0,  200,  100, 600, 400, 100,  50, 0, 0,  0,  4,  200, 100,  200, 100,   0,   0, 210, 170},
        {"mode 7",             7, 0,  200,  100, 600, 400, 100,  50, 0, 0,  0,  4,  200, 100,  200, 100,   0,   0, 210, 170},
        {"x1",                 1, 1,  200,  100, 600, 400, 100,  50, 0, 0,  0,  4,  200, 100,  200, 100,   0,   0, 210, 170},
        // Panned beyond the right edge: clamped with the last column at the area's edge; a
        // wrapping canvas keeps scrolling (and a negative centre wraps).
        {"clamped far",        1, 4, 1000, 1000, 601, 400, 990, 500, 0, 0,  1,  4,  151, 100,  604, 400, 849, 450,   7,  20},
        {"wrapping far",       1, 4, 1000, 1000, 601, 400, 990, 500, 1, 0,  1,  4,  151, 100,  604, 400, 915, 450,   9,  20},
        {"wrapping negative",  1, 4, 1000, 1000, 601, 400, -10, 500, 1, 0,  1,  4,  151, 100,  604, 400, 915, 450,   9,  20},
    };
    // clang-format on
    for (const LayoutCase& c : cases) {
        const QvlLayoutResult r = Lay(c);
        EXPECT_EQ(r.valid, 1) << c.name;
        EXPECT_EQ(r.mode, c.wantMode) << c.name;
        EXPECT_EQ(r.mode == kQvlZoomMagnified ? r.factor : r.divisor, c.wantAmount) << c.name;
        EXPECT_EQ(r.visibleW, c.visW) << c.name;
        EXPECT_EQ(r.visibleH, c.visH) << c.name;
        EXPECT_EQ(r.drawnW, c.drawnW) << c.name;
        EXPECT_EQ(r.drawnH, c.drawnH) << c.name;
        EXPECT_EQ(r.left, c.left) << c.name;
        EXPECT_EQ(r.top, c.top) << c.name;
        EXPECT_EQ(r.originX, c.originX) << c.name;
        EXPECT_EQ(r.originY, c.originY) << c.name;
    }
}

TEST(PicViewLayout, AnAreaBelowOnePixelIsNotLaidOut) {
    for (auto [w, h] : {std::pair{0, 400}, {600, 0}, {-5, -5}}) {
        LayoutCase c{};
        c.mode = 3, c.picW = 400, c.picH = 300, c.areaW = w, c.areaH = h, c.integerFit = 1;
        EXPECT_EQ(Lay(c).valid, 0) << w << " x " << h;
    }
}

TEST(PicViewLayout, WholeDesktopKeepsThePictureWhereTheScreenWouldShowIt) {
    QvlLayoutInput in{};
    in.mode = 5, in.picW = in.picH = 2000, in.centreX = in.centreY = 1000;
    in.viewX = 300, in.viewY = 0, in.viewW = 980, in.viewH = 1024;
    in.screenW = 1280, in.screenH = 1024, in.wholeDesktop = 1;
    const QvlLayoutResult r = QvlPicEditor_ComputeLayout(in);
    // Laid out over the screen, cut to the view rect: the centre stays at the screen's.
    EXPECT_EQ(r.left, 660);
    EXPECT_EQ(r.visibleW, 980);
    EXPECT_EQ(r.drawnW, 980);
    EXPECT_EQ(r.originX, 300);
    EXPECT_EQ(r.originX + (1000 - r.left), 640);
    EXPECT_EQ(r.top, 488);
    EXPECT_EQ(r.originY, 0);
}

// ---- A view over a picture, with a desktop for the pointer ------------------------------

class PicView : public KivUiTest {
protected:
    ViewScene s;
    void SetUp() override {
        KivUiTest::SetUp();
        KivHandle_InitTable();
        QvlServices_ResetForTests();
    }
    void TearDown() override {
        s.Destroy();
        QvlServices_ResetForTests();
        KivUiTest::TearDown();
        KivHandle_FreeAll();
    }
    void MakeGradient(int32_t w, int32_t h) {
        s.Make(w, h, {[](int32_t x, int32_t y) { return Opaque(x / 64.0f, y / 64.0f, 0.25f); }});
    }
    // The pointer at a pixel of the view.
    void PointAt(int32_t x, int32_t y, uint8_t happening = kKivMouseMove) {
        KivStructMouseReport r{};
        r.x = x, r.y = y, r.happening = happening;
        Send(r);
    }
};

TEST_F(PicView, MouseMapsWithFloorDivisionAndReportsOverThePicture) {
    MakeGradient(100, 80);
    struct Case {
        const char* name;
        int32_t mode, amount, wrap, px, py;
        int32_t over, x, y;
    } cases[] = {
        // x3 in 400 x 300 at (10, 20): the whole picture, 300 x 240 drawn at (60, 50).
        {"magnified inside", 1, 3, 0, 67, 54, 1, 2, 1},
        {"magnified seam", 1, 3, 1, 59, 50, 1, -1, 0},
        {"magnified seam 4 left", 1, 3, 1, 56, 50, 1, -2, 0},
        {"magnified off the drawn", 1, 3, 0, 59, 50, 0, -1, 0},
        // /2: 50 x 40 drawn at (185, 150); actual size: 100 x 80 at (160, 130).
        {"reduced", 2, 2, 0, 205, 160, 1, 40, 20},
        {"actual outside the view", 5, 0, 0, 500, 130, 0, 340, 0},
        // Fit Whole by height: 375 x 300 drawn at (22, 20), 80 picture rows in 300.
        {"fit whole", 3, 0, 0, 172, 95, 1, 40, 20},
    };
    for (const Case& c : cases) {
        s.pic->repeatX = s.pic->repeatY = c.wrap;
        s.Zoom(c.mode, c.amount, 50, 40);
        s.ViewRect(10, 20, 400, 300);
        s.view->UpdateLayout(50, 40);
        PointAt(c.px, c.py);
        int32_t x = -99, y = -99;
        EXPECT_EQ(s.view->MouseToPic(&x, &y), c.over) << c.name;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

TEST_F(PicView, SubPixelCoordsMapInFloats) {
    MakeGradient(100, 80);
    s.Zoom(kQvlZoomMagnified, 4, 50, 40);
    s.ViewRect(0, 0, 400, 300);
    s.view->UpdateLayout(50, 40);
    PointAt(s.view->originX + 6, s.view->originY + 2);
    float x = 0, y = 0;
    EXPECT_EQ(s.view->MouseToPicF(&x, &y), 1);
    EXPECT_FLOAT_EQ(x, float(s.view->left + 1));
    s.view->SetSubPixelCoords(1);
    s.view->MouseToPicF(&x, &y);
    EXPECT_FLOAT_EQ(x, float(s.view->left) + 1.5f);
    EXPECT_FLOAT_EQ(y, float(s.view->top) + 0.5f);
}

TEST_F(PicView, AMinimisedViewSkipsTheLayoutAndThePointerIsOutside) {
    MakeGradient(100, 80);
    s.ViewRect(0, 0, 400, 300);
    s.view->UpdateLayout(50, 40);
    const int32_t drawn = s.view->drawnW;
    s.ViewRect(0, 0, 0, 0);
    EXPECT_FALSE(s.view->UpdateLayout(50, 40));
    EXPECT_EQ(s.view->drawnW, drawn);
    PointAt(5, 5);
    int32_t x, y;
    EXPECT_EQ(s.view->MouseToPic(&x, &y), 0);
}

void DrawView(cKiv_Window* w) {
    cQvl_PicEditor::GetGlobal()->Draw(w);
}

TEST_F(PicView, APressOnThePictureThenADragOffTheViewStillMaps) {
    MakeGradient(100, 80);
    // The view's window: the left half of the screen (200 x 300 pixels).
    cKiv_Window* win = desk_->CreateWindow();
    const float halfW = KivGL_ViewPlane.width / 4;
    win->SetRect(-halfW, 0, 2 * halfW, 1);
    win->SetAnimationTime(0);
    win->SwitchContent(DrawView);
    s.view->SetHostWindow(win);
    Frames(3);
    ASSERT_NE(win->GetMouseSurface()->FindPreviousZone(kQvlPicViewZoneId), nullptr);
    EXPECT_EQ(s.view->viewW, 200);
    EXPECT_EQ(s.view->viewH, 300);
    PointAt(100, 150, kKivMouseDown);
    int32_t x, y;
    EXPECT_EQ(s.view->MouseToPic(&x, &y), 1);
    const int32_t x0 = x;
    KivStructMouseReport drag{};
    drag.x = 390, drag.y = 10, drag.happening = kKivMouseMove, drag.mods = kKivModButtonLeft;
    Send(drag);
    EXPECT_EQ(s.view->MouseToPic(&x, &y), 1);
    EXPECT_EQ(x, x0 + 290);
    PointAt(390, 10, kKivMouseUp);
    PointAt(390, 10);
    EXPECT_EQ(s.view->MouseToPic(&x, &y), 0);
}

TEST_F(PicView, TheViewRectSnapsToScreenEdgesWithinThreePixels) {
    MakeGradient(40, 30);
    cKiv_Window* win = desk_->CreateWindow();
    // Every edge 2 pixels inside the screen's.
    const float px = 1.0f / kViewH;
    win->SetRect(0, 0, KivGL_ViewPlane.width - 4 * px, 1 - 4 * px);
    s.view->Draw(win);
    EXPECT_EQ(s.view->viewX, 0);
    EXPECT_EQ(s.view->viewY, 0);
    EXPECT_EQ(s.view->viewW, kViewW);
    EXPECT_EQ(s.view->viewH, kViewH);
    // 5 pixels inside: kept.
    win->SetRect(0, 0, KivGL_ViewPlane.width - 10 * px, 1);
    s.view->Draw(win);
    EXPECT_NEAR(s.view->viewX, 5, 1);
    EXPECT_NEAR(s.view->viewW, kViewW - 10, 1);
}

// ---- Dirty rectangles ------------------------------------------------------------------

TEST_F(PicView, InvalidatedRectanglesAreNormalisedAndUnitedOnTheWrappingCanvas) {
    MakeGradient(100, 80);
    s.pic->repeatX = 1;
    struct Case {
        const char* name;
        std::vector<std::array<int32_t, 4>> rects;
        QvlDirtyRect want;
    } cases[] = {
        {"first across the left edge", {{-5, 10, 10, 4}}, {1, 95, 10, 10, 4}},
        {"first wider than the canvas", {{30, 0, 250, 4}}, {1, 30, 0, 100, 4}},
        {"non-wrapping y clipped", {{0, 70, 4, 20}}, {1, 0, 70, 4, 10}},
        {"united across the seam", {{97, 5, 3, 3}, {0, 6, 4, 3}}, {1, 97, 5, 7, 4}},
        {"empty ignored", {{10, 10, 0, 5}, {10, 10, 5, -1}}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        s.view->picDirty = {};
        for (const auto& r : c.rects) QvlPicView_InvalidatePicRect(r[0], r[1], r[2], r[3]);
        const QvlDirtyRect& d = s.view->picDirty;
        EXPECT_EQ(d.set, c.want.set) << c.name;
        if (!d.set) continue;
        EXPECT_EQ(d.x, c.want.x) << c.name;
        EXPECT_EQ(d.y, c.want.y) << c.name;
        EXPECT_EQ(d.w, c.want.w) << c.name;
        EXPECT_EQ(d.h, c.want.h) << c.name;
    }
    QvlPicView_InvalidateOutlineRect(-1, -1, 3, 3);
    EXPECT_EQ(s.view->outlineDirty.x, 99);
    EXPECT_EQ(s.view->outlineDirty.w, 3);
    EXPECT_EQ(s.view->outlineDirty.h, 2);
    // Without a current picture nothing is kept.
    s.view->picDirty = {};
    s.portfolio->firstPic = s.portfolio->currentPic = nullptr;
    QvlPicView_InvalidatePicRect(1, 1, 2, 2);
    EXPECT_EQ(s.view->picDirty.set, 0);
    s.portfolio->firstPic = s.portfolio->currentPic = s.pic;
}

// ---- Display colours -------------------------------------------------------------------

TEST_F(PicView, ColorToDisplayRgbThroughTheCurve) {
    MakeGradient(4, 4);
    const float mixed[3] = {0.0f, 0.5f, 2.0f};
    const uint32_t rgb = s.view->ColorToDisplayRgb(mixed);
    EXPECT_EQ(rgb >> 16, 0u);
    EXPECT_EQ(rgb & 0xFF, 0xFFu);
    EXPECT_NEAR(double(rgb >> 8 & 0xFF), LinearToSrgb(0.5f) * 255, 1.0);
    struct Case {
        float rgb[3];
        uint32_t want;
    } cases[] = {
        {{1.0f, -1.0f, 1.0f}, 0xFF00FF},
        {{NAN, 0.0f, INFINITY}, 0x0000FF},
        {{1e-6f, 0.999999f, 0.0f}, 0x00FF00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.view->ColorToDisplayRgb(c.rgb), c.want) << c.rgb[0] << " " << c.rgb[1];
    // Without a curve: the linear value in bytes, truncated.
    s.view->curveCount = 0;
    s.view->curveData = nullptr;
    const float plain[3] = {0.5f, 1.0f, 0.002f};
    EXPECT_EQ(s.view->ColorToDisplayRgb(plain), 0x7FFF00u);
}

// ---- The frame -------------------------------------------------------------------------

TEST_F(PicView, TheFrameRunsTheStartUpStep) {
    KivTestHome home;
    s.Make(8, 8, {});
    s.portfolio->startupCounter = -1;
    s.view->Draw(nullptr);
    EXPECT_EQ(s.portfolio->startupCounter, 0);
}

TEST_F(PicView, TheFirstFrameMakesTheCompositeThroughTheCurveInEightBits) {
    s.Make(16, 8,
           {[](int32_t, int32_t) { return Opaque(0.5f, 0.0f, 1.0f); },
            [](int32_t x, int32_t) {
                return QvlRgbaPixel{0, 1, 0, x < 8 ? 0.0f : 0.5f};
            }});
    s.ViewRect(0, 0, 400, 300);
    s.view->Draw(nullptr);
    ASSERT_NE(s.view->composite, nullptr);
    EXPECT_EQ(s.view->rebuild, 0);
    EXPECT_EQ(s.view->picDirty.set, 0);
    EXPECT_EQ(s.view->composite->bytesPerComponent, 1);
    const uint32_t r = QvlFloatToByte(LinearToSrgb(0.5f));
    EXPECT_NEAR(double(CompositeAt(*s.view, 2, 2) >> 24), r, 1);
    EXPECT_EQ(CompositeAt(*s.view, 2, 2) & 0xFFFF, 0xFFFFu);
    EXPECT_NE(CompositeAt(*s.view, 12, 2) >> 16 & 0xFF, 0u); // green over it
    EXPECT_EQ(s.portfolio->viewed, 1);
    EXPECT_EQ(s.view->outline, nullptr); // no selection: no outline
}

TEST_F(PicView, ADirtyRectAcrossTheRightEdgeIsMergedInBothPieces) {
    s.Make(100, 40, {[](int32_t, int32_t) { return Opaque(0, 0, 0); }});
    s.pic->repeatX = 1;
    s.ViewRect(0, 0, 400, 300);
    s.view->Draw(nullptr);
    c_QvlLayer* layer = s.pic->GetCurrentLayer();
    for (int32_t x : {98, 99, 0, 1}) SetPixel(layer, x, 10, Opaque(1, 1, 1));
    SetPixel(layer, 50, 10, Opaque(1, 1, 1)); // changed but not reported
    QvlPicView_InvalidatePicRect(98, 9, 4, 3);
    s.view->Draw(nullptr);
    for (int32_t x : {98, 99, 0, 1}) EXPECT_EQ(CompositeAt(*s.view, x, 10), 0xFFFFFFFFu) << x;
    EXPECT_EQ(CompositeAt(*s.view, 50, 10), 0x000000FFu);
    // The rebuild flag re-composites everything.
    QvlPicView_SetRebuild();
    s.view->Draw(nullptr);
    EXPECT_EQ(CompositeAt(*s.view, 50, 10), 0xFFFFFFFFu);
}

TEST_F(PicView, NoDisplayCurveIsSkippedNotIndexed) {
    s.Make(4, 4, {[](int32_t, int32_t) { return Opaque(0.5f, 0.25f, 1.0f); }});
    s.view->curveCount = 0;
    s.view->curveData = nullptr;
    s.view->Draw(nullptr);
    ASSERT_NE(s.view->composite, nullptr);
    EXPECT_EQ(CompositeAt(*s.view, 1, 1), QvlRgba8(0.5f, 0.25f, 1.0f, 1.0f));
}

// Takes every free handle slot, so that the next allocation fails.
struct HandleFamine {
    std::vector<KivHandle> held;
    HandleFamine() {
        while (KivHandle h = KivHandle_Alloc(1)) held.push_back(h);
    }
    ~HandleFamine() {
        for (KivHandle& h : held) KivHandle_Free(&h);
    }
};

TEST_F(PicView, ACompositeThatCannotBeHadKeepsTheDirtyStateAndTheZone) {
    MakeGradient(32, 16);
    cKiv_Window* win = desk_->CreateWindow();
    gKiv_MouseSurface = win->GetMouseSurface();
    {
        HandleFamine famine;
        s.view->Draw(win);
        EXPECT_EQ(s.view->composite, nullptr);
        EXPECT_EQ(s.view->picDirty.set, 1);
        EXPECT_EQ(s.view->picDirty.w, 32);
        EXPECT_EQ(s.portfolio->viewed, 0);
        EXPECT_NE(win->GetMouseSurface()->FindZone(kQvlPicViewZoneId), nullptr);
    }
    s.view->Draw(win);
    EXPECT_NE(s.view->composite, nullptr);
    EXPECT_EQ(s.view->picDirty.set, 0);
    // A failed piece of an incremental merge keeps its rectangle too.
    QvlPicView_InvalidatePicRect(4, 4, 2, 2);
    {
        HandleFamine famine;
        s.view->Draw(win);
        EXPECT_EQ(s.view->picDirty.set, 1);
        EXPECT_EQ(s.view->picDirty.x, 4);
    }
    s.view->Draw(win);
    EXPECT_EQ(s.view->picDirty.set, 0);
    gKiv_MouseSurface = nullptr;
}

TEST_F(PicView, TheOutlineFollowsAVisibleSelectionOnly) {
    MakeGradient(20, 20);
    s.view->Draw(nullptr);
    EXPECT_EQ(s.view->outline, nullptr);
    cQvl_Layer_Selection* sel = s.pic->GetOrCreateSelectionLayer();
    ASSERT_NE(sel, nullptr);
    sel->Pack(false);
    float* m = KivHandle_Ptr<float>(sel->pixels);
    for (int32_t y = 5; y < 10; ++y)
        for (int32_t x = 5; x < 10; ++x) m[y * 20 + x] = 0.0f;
    s.view->Draw(nullptr);
    ASSERT_NE(s.view->outline, nullptr);
    const uint8_t* codes = KivHandle_Ptr<uint8_t>(s.view->outline->pixels);
    EXPECT_EQ(codes[5 * 20 + 7], kQvlOutlineInner);
    EXPECT_EQ(codes[7 * 20 + 7], kQvlOutlineNone);
    // A change reported at the edge of the selected area rewrites the ring around it.
    for (int32_t y = 5; y < 10; ++y) m[y * 20 + 10] = 0.0f;
    QvlPicView_InvalidateOutlineRect(10, 5, 1, 5);
    s.view->Draw(nullptr);
    EXPECT_EQ(codes[7 * 20 + 9], kQvlOutlineNone);
    EXPECT_NE(codes[7 * 20 + 10], kQvlOutlineNone);
    sel->Hide();
    s.view->Draw(nullptr);
    EXPECT_EQ(s.view->outline, nullptr);
    EXPECT_EQ(s.view->outlineDirty.w, 20);
    // An outline that cannot be had is tried again on the next frame.
    sel->Show();
    s.portfolio->viewed = 0;
    {
        HandleFamine famine;
        s.view->Draw(nullptr);
        EXPECT_EQ(s.view->outline, nullptr);
        EXPECT_EQ(s.view->outlineDirty.set, 1);
        EXPECT_EQ(s.portfolio->viewed, 0);
    }
    s.view->Draw(nullptr);
    EXPECT_NE(s.view->outline, nullptr);
}

TEST_F(PicView, ReleaseTexturesDropsTheCompositeAndAsksForARebuild) {
    MakeGradient(8, 8);
    s.view->Draw(nullptr);
    ASSERT_NE(s.view->composite, nullptr);
    s.view->ReleaseTextures();
    EXPECT_EQ(s.view->composite, nullptr);
    EXPECT_EQ(s.view->rebuild, 1);
    s.view->Draw(nullptr);
    EXPECT_NE(s.view->composite, nullptr);
}

} // namespace
