// The drawing application's studio without a window system: the column's place by side and
// its hidden mode, the view over the whole screen, the click window passing plain left
// presses on to the window behind and flipping the panels for the others, the refit of a
// picture never changed, and the alternative layouts' tables.
#include "app/WimblecrawLayout.h"

#include "app/WimblecrawApp.h"
#include "app/WimblecrawColorSets.h"
#include "app/WimblecrawPanels.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlPic.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlUndoTestUtil.h"
#include "platform/KivGL.h"
#include "platform/KivInput.h"
#include "ui/KivDesktop.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivPanelWindow.h"
#include "ui/tests/KivTestDesktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace wimblecraw;

// The order runs down the screen: the column test pairs kColumn[i] with the i-th top edge of its
// table, so an entry moved here must be moved there too. The picture view is left out because it
// stays shown when these are hidden.
constexpr int32_t kColumn[] = {kSlotMainMenu, kSlotUndo,    kSlotTools,
                               kSlotStrength, kSlotBrushes, kSlotToolColors};

// Over the undo tests' picture of three layers, whose portfolio counts the refits.
class StudioTest : public qvltest::UndoTest {
protected:
    // The base fixture comes first, then the desktop, and the studio last. Animation is set to
    // zero and the panel globals are cleared before the studio is built, so a test starts with the
    // column on the left and shown.
    void SetUp() override {
        UndoTest::SetUp();
        KivTest_MakeDesktop()->SetAnimationTime(0);
        gPanelSide = gPanelsHidden = 0;
        studio = std::make_unique<Studio>(nullptr);
    }
    // Takes things down in the reverse order, the studio while its desktop still exists. The menu
    // colours and panel globals outlive the fixture, so they are put back for the next test.
    void TearDown() override {
        studio.reset();
        KivTest_DeleteDesktop();
        KivMenu_Colours() = KivMenuColours{};
        gPanelSide = gPanelsHidden = 0;
        UndoTest::TearDown();
    }
    // Needed after a test writes the panel globals directly: the request is followed by one studio
    // update, and the window rectangles are read after that. No desktop frame is run.
    void Relayout() {
        studio->RequestLayout();
        studio->UpdateFrame();
    }
    // One round updates the studio, wakes the desktop and runs a frame of 1/120 s, so Frames(10)
    // is a twelfth of a second of desktop time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            studio->UpdateFrame();
            gKiv_Desktop->Wake();
            gKiv_Desktop->Frame(1.0 / 120);
        }
    }
    // x and y are the window's centre, measured from the middle of the view plane with y upwards.
    // A top edge is therefore y + h / 2 and a left edge x - w / 2.
    Rect RectOf(int32_t slot) const {
        Rect r{};
        studio->GetWindow(slot)->GetRect(&r.x, &r.y, &r.w, &r.h);
        return r;
    }
    std::unique_ptr<Studio> studio;
};

// The studio's reflow fits the windows to their neighbours afterwards (the last one grows
// down into the free room), so their tops and edges are what the table fixes.
TEST_F(StudioTest, TheColumnStandsAtEitherEdgeFromTheTopDown) {
    const float W = KivGL_ViewPlane.width, H = KivGL_ViewPlane.height;
    // Top edges in kColumn's order. The steps down alternate between 0.135 and 0.075, for example
    // 0.5 to 0.365 and then 0.365 to 0.29.
    const float tops[] = {0.5f, 0.365f, 0.29f, 0.155f, 0.08f, -0.055f};
    // Left, right and left again, so that the way back is checked as well as the move.
    for (int32_t side : {0, 1, 0}) {
        gPanelSide = side;
        Relayout();
        for (size_t i = 0; i < std::size(kColumn); ++i) {
            const Rect r = RectOf(kColumn[i]);
            // In from the edge by what the perspective adds to the buttons standing out.
            const float edge = side ? W / 2 - r.x - r.w / 2 : r.x - r.w / 2 + W / 2;
            EXPECT_NEAR(edge, ColumnInset(W, KivGL_Projection.eye), 0.003f)
                << "side " << side << " slot " << kColumn[i];
            // Keeps the comparison above from passing on nothing: were ColumnInset to give zero, a
            // column flush with the edge would agree with it.
            EXPECT_GT(edge, 0.005f);
            EXPECT_NEAR(r.y + r.h / 2, tops[i], 0.003f) << kColumn[i];
            EXPECT_NEAR(r.w, 0.18f, 0.005f);
            EXPECT_EQ(studio->GetPanel(kColumn[i], 1), nullptr) << "one panel per window";
        }
        EXPECT_NEAR(RectOf(kSlotMainMenu).y + RectOf(kSlotMainMenu).h / 2, H / 2, 0.003f);
        // The colour panel's nine rows fill it down to just above the bottom edge.
        const Rect colours = RectOf(kSlotToolColors);
        // With a plane of height 1 the lower edge lies near -0.475, which makes this window about
        // 0.42 high below its top at -0.055.
        EXPECT_NEAR(colours.y - colours.h / 2, -H / 2 + 0.025f, 0.003f);
    }
    EXPECT_NE(dynamic_cast<MainMenuPanel*>(studio->GetPanel(kSlotMainMenu, 0)), nullptr);
    EXPECT_NE(dynamic_cast<ToolColorsPanel*>(studio->GetPanel(kSlotToolColors, 0)), nullptr);
    EXPECT_EQ(studio->GetMainWindow(), kSlotPictureView);
}

// The loop ends on hidden, and the rectangle checks after it rely on that: they read the view as
// the last pass left it.
TEST_F(StudioTest, HiddenPanelsLeaveTheViewOverTheWholeScreen) {
    for (int32_t hidden : {1, 0, 1}) {
        gPanelsHidden = hidden;
        Relayout();
        for (int32_t slot : kColumn) EXPECT_EQ(studio->GetWindow(slot)->IsHidden(), hidden) << slot;
        EXPECT_FALSE(studio->GetWindow(kSlotPictureView)->IsHidden());
        EXPECT_FALSE(studio->GetWindow(kSlotPictureView)->IsFramed());
    }
    const Rect v = RectOf(kSlotPictureView);
    EXPECT_NEAR(v.w, KivGL_ViewPlane.width, 1e-4f);
    EXPECT_NEAR(v.h, KivGL_ViewPlane.height, 1e-4f);
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
}

// A window behind the click window that records the presses it gets.
KivStructMouseReport gReceived{};
// Never set back to zero, so a test compares it with the count it saved before the press.
int gPresses = 0;
void RecordPress(cKiv_Window* window, KivMouseZone*) {
    gReceived = window->GetMouseSurface()->GetPressReport();
    ++gPresses;
}
// The zone is registered when the window draws, so it can be hit only after a frame has run. It
// spans the whole plane, so the place of the press does not matter, and the test looks it up by
// its id 7.
void DrawBehind(cKiv_Window* window) {
    KivMouseZone z{};
    z.callback = RecordPress;
    z.id = 7;
    z.w = KivGL_ViewPlane.width, z.h = KivGL_ViewPlane.height;
    window->SetRect(0, 0, z.w, z.h);
    window->GetMouseSurface()->RegisterZone(z);
}

TEST_F(StudioTest, PlainLeftPressesGoOnOtherPressesFlipThePanels) {
    cKiv_Window* behind = gKiv_Desktop->OpenWindow(DrawBehind);
    behind->SetLayer(kKivLayerPlain); // between the panel windows and the click window
    behind->SetAnimationTime(0);
    ASSERT_NE(studio->GetClickWindow(), nullptr);
    // The click window must stand above even popups to be the first to get a press. What reaches
    // the window behind has therefore been passed on by it.
    EXPECT_GT(studio->GetClickWindow()->GetLayer(), kKivLayerPopup);
    Frames(10);
    // Both zones must exist before a press is sent, or the cases below would fail for want of a
    // target and not for the rule they check.
    ASSERT_NE(studio->GetClickWindow()->GetMouseSurface()->FindZone(kScreenZoneId), nullptr);
    ASSERT_NE(behind->GetMouseSurface()->FindZone(7), nullptr);
    // A press either passes, reaching the window behind and leaving the panels alone, or flips
    // gPanelsHidden and goes no further. The four flipping rows take it from 0 through 1, 0 and 1
    // back to 0, and the plain press at the end shows that passing still works after them.
    struct Case {
        uint8_t button;
        uint16_t mods;
        bool passes;
    } cases[] = {
        {1, kKivModButtonLeft, true},
        {2, kKivModButtonRight, false},
        {1, kKivModButtonLeft | kKivModCommand, false},
        {1, kKivModButtonLeft | kKivModShift, false},
        {1, kKivModButtonLeft | kKivModOption, false},
        {1, kKivModButtonLeft, true},
    };
    // Time rises by 1 before a press and by 0.1 before its release, so no two reports share a
    // time. The first press is at 11 and its release at 11.1, which lets the time tell later which
    // event arrived.
    double t = 10;
    for (const Case& c : cases) {
        const int32_t hidden = gPanelsHidden, presses = gPresses;
        KivStructMouseReport r{};
        r.time = t += 1;
        r.x = 123, r.y = 77;
        r.button = c.button, r.mods = c.mods, r.happening = kKivMouseDown;
        KivInput_DispatchMouseReport(&r);
        KivStructMouseReport up = r;
        up.time = t += 0.1;
        up.happening = kKivMouseUp;
        KivInput_DispatchMouseReport(&up);
        Frames(2);
        EXPECT_EQ(gPresses, presses + (c.passes ? 1 : 0)) << int(c.button) << " " << c.mods;
        EXPECT_EQ(gPanelsHidden, c.passes ? hidden : !hidden) << int(c.button) << " " << c.mods;
        // The report must arrive unaltered, with the same point and the time of the press. The
        // time is compared exactly because it should be the very same value, not a new event made
        // at the same place.
        if (c.passes) {
            EXPECT_EQ(gReceived.x, 123);
            EXPECT_EQ(gReceived.y, 77);
            EXPECT_EQ(gReceived.time, r.time) << "the same event";
        }
    }
}

// A refit needs both the undo and the redo count at zero. After the undo the picture has no step
// left to undo, but the stroke could still be redone, so it is left as it is.
TEST_F(StudioTest, OnlyAPictureWithoutStepsIsFittedAgain) {
    // The count is taken relative to this point, as the set-up may already have caused calls.
    const int32_t before = portfolio->loadedCalls;
    Relayout();
    EXPECT_EQ(portfolio->loadedCalls, before + 1) << "never changed";
    Stroke(0, 0, 4, 4);
    Relayout();
    EXPECT_EQ(portfolio->loadedCalls, before + 1) << "one step to undo";
    Undo()->UndoRedo(0);
    ASSERT_EQ(Undo()->UndoCount(), 0);
    ASSERT_EQ(Undo()->RedoCount(), 1);
    Relayout();
    EXPECT_EQ(portfolio->loadedCalls, before + 1) << "one step to redo";
}

TEST(WimblecrawAltLayouts, TheTablesGiveThePlaces) {
    const float W = 0.75f;
    // The first and last places stand for the whole list. In the wide rows the widths are fixed;
    // in the narrow ones they are shares of 0.95 * W, and x is a share too: in the last row 0.7
    // wide at 0.15 and 0.3 wide at -0.35 meet at -0.2. Changing vertical from 1 to 0 mirrors y.
    struct Row {
        bool narrow, large;
        int32_t side, vertical;
        PanelPlace first, last;
    } rows[] = {
        {false,
         true,
         1,
         1,
         {19, 0.5f, 0.4475f, 0.36f, 0.105f, nullptr},
         {25, 0.5f, -0.3625f, 0.36f, 0.15f, nullptr}},
        {false,
         false,
         0,
         1,
         {19, -0.5f, 0.4625f, 0.2f, 0.075f, nullptr},
         {25, -0.5f, -0.097f, 0.2f, 0.06f, nullptr}},
        {true,
         true,
         0,
         1,
         {25, 0, 0.3f, 0.95f * W, 0.1f, nullptr},
         {23, 0.36f, 0.425f, 0.28f * 0.95f * W, 0.15f, nullptr}},
        {true,
         true,
         0,
         0,
         {25, 0, -0.3f, 0.95f * W, 0.1f, nullptr},
         {23, 0.36f, -0.425f, 0.28f * 0.95f * W, 0.15f, nullptr}},
        {true,
         false,
         1,
         1,
         {25, 0.15f, 0.32f, 0.7f * 0.95f * W, 0.15f, nullptr},
         {19, -0.35f, 0.465f, 0.3f * 0.95f * W, 0.07f, nullptr}},
    };
    for (const Row& r : rows) {
        const PanelPlaces p = AltPlaces(r.narrow, r.large, r.side, r.vertical, W);
        for (const auto& [got, want] :
             {std::pair{p.front(), r.first}, std::pair{p.back(), r.last}}) {
            EXPECT_EQ(got.slot, want.slot) << r.narrow << r.large;
            EXPECT_NEAR(got.x, want.x, 1e-5f) << want.slot;
            EXPECT_NEAR(got.y, want.y, 1e-5f) << want.slot;
            EXPECT_NEAR(got.w, want.w, 1e-5f) << want.slot;
            EXPECT_NEAR(got.h, want.h, 1e-5f) << want.slot;
        }
    }
    // The rows above check just the two ends, so this one layout is followed through all its
    // slots.
    const int32_t narrowSmallOrder[] = {25, 22, 21, 24, 23, 19};
    const PanelPlaces p = AltPlaces(true, false, 0, 1, W);
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].slot, narrowSmallOrder[i]);
}

TEST(WimblecrawAltLayouts, TheSwipeWindowByShapeAndState) {
    const float W = 1.6f, H = 1;
    // The rectangles are centres with sizes and touch the screen's edges: in the first row the
    // centre 0.62 and width 0.36 reach from 0.44 to 0.8, which is W / 2. Collapsed, a small square
    // stays in the corner that side and vertical name. The narrow flag decides the shape, not W
    // and H, which are the same for all rows.
    struct Row {
        bool narrow, large;
        int32_t collapsed, side, vertical;
        Rect want;
    } rows[] = {
        {false, true, 0, 1, 1, {W / 2 - 0.18f, 0, 0.36f, H}},
        {false, false, 1, 0, 0, {-W / 2 + 0.02f, -H / 2 + 0.02f, 0.04f, 0.04f}},
        {false, true, 1, 1, 1, {W / 2 - 0.054f, H / 2 - 0.054f, 0.108f, 0.108f}},
        {true, true, 0, 0, 1, {0, H / 2 - 0.125f, W, 0.25f}},
        {true, false, 0, 1, 0, {0, -H / 2 + 0.1275f, W, 0.255f}},
        {true, true, 1, 1, 0, {W / 2 - 0.035f, -H / 2 + 0.035f, 0.07f, 0.07f}},
    };
    for (const Row& r : rows) {
        const Rect got = SwipeRect(r.narrow, r.large, r.collapsed, r.side, r.vertical, W, H);
        EXPECT_NEAR(got.x, r.want.x, 1e-5f) << r.narrow << r.large << r.collapsed;
        EXPECT_NEAR(got.y, r.want.y, 1e-5f) << r.narrow << r.large << r.collapsed;
        EXPECT_NEAR(got.w, r.want.w, 1e-5f);
        EXPECT_NEAR(got.h, r.want.h, 1e-5f);
    }
}

// The handlers are called without a window or zone, so they must work from the globals alone. The
// first swipe moves the panels to the other side; the same swipe again finds them there and
// collapses them.
TEST(WimblecrawAltLayouts, SwipesMoveAndCollapseThePanels) {
    // A wide screen: the swipe along the column's side collapses it.
    KivGL_ViewPlane.width = 4.0f / 3;
    gPanelSide = 0, gCollapsed = 0, gVerticalSide = 1;
    OnSwipeHorizontal(nullptr, 1);
    EXPECT_EQ(gPanelSide, 1);
    EXPECT_EQ(gCollapsed, 0);
    OnSwipeHorizontal(nullptr, 1);
    EXPECT_EQ(gCollapsed, 1) << "a swipe towards the side it stands on collapses";
    OnRestoreButton(nullptr, nullptr);
    EXPECT_EQ(gCollapsed, 0);
    // The vertical direction has the opposite sign to the horizontal one: -1 points to vertical
    // side 1, where the panels already stand, so they collapse. The swipe by 1 below moves them to
    // side 0.
    OnSwipeVertical(nullptr, -1);
    EXPECT_EQ(gVerticalSide, 1);
    EXPECT_EQ(gCollapsed, 1);
    OnSwipeVertical(nullptr, 1);
    EXPECT_EQ(gVerticalSide, 0);
    // These tests have no fixture to tidy up, so the globals and the changed view plane are put
    // back by hand.
    gPanelSide = 0, gCollapsed = 0, gVerticalSide = 1;
    KivGL_Reset();
}

} // namespace
