// The studio of the real program on a 1024 x 768 display of its own, under a temporary home,
// driven by real X input: a drag paints a Worm Pen stroke of size 38; pressing the Pen, the
// smallest size and the lowest strength changes the next stroke; Tab moves the column to the
// right edge, Space and a right-click hide and show it; the settings the next run reads keep the
// column on the right. The frames find where the buttons were drawn.
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/WimblecrawLayout.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawSettings.h"
#include "app/WimblecrawToolBox.h"
#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "foundation/KivFil.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivPanelWindow.h"
#include "ui/KivUiShell.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace wimblecraw;

// A button of a panel window: the zone with this callback and argument, in window pixels.
struct Target {
    // The three fields from here to the argument are the search key. The position below is filled
    // in by the frame code and read by the driving code, so it is atomic, and -1 means the button
    // has not been found.
    int32_t slot;
    KivZoneCallback callback;
    intptr_t argument;
    std::atomic<int> x{-1}, y{-1};
};
// The test relies on this order and length: it checks entries 0, 1 and 2 by index, then clicks
// them in turn.
Target gTargets[] = {{kSlotTools, SelectToolButton, kToolPen},
                     {kSlotBrushes, SelectBrushSize, 0},
                     {kSlotStrength, SelectStrength, 25}};

// A hidden window or a missing zone leaves the last position as it was, so a button found once
// keeps its place.
void FindTarget(Target& t) {
    Studio* studio = Studio::Get();
    cKiv_Window_Panel* w = studio ? studio->GetWindow(t.slot) : nullptr;
    if (!w || w->IsHidden()) return;
    cKiv_MouseSurface* s = w->GetMouseSurface();
    // The builder's automatic ids count up from kKivZoneOk every frame.
    for (int32_t id = kKivZoneOk; id < kKivZoneOk + 200; ++id) {
        // The automatic ids shift with what else is drawn, so the id cannot identify a button; the
        // callback and argument do.
        const KivMouseZone* z = s->FindZone(id);
        if (!z || z->callback != t.callback || z->intArg != t.argument) continue;
        float x, y, ww, hh;
        w->GetRect(&x, &y, &ww, &hh);
        const float h = float(KivGL_ViewSize.height);
        // The view plane has its origin in the middle, y upwards and a height of 1, so both axes
        // scale by the pixel height. On a window 768 high, a y of 0.25 gives (0.5 - 0.25) x 768 =
        // 192 pixels from the top.
        t.x = int((x + z->x + KivGL_ViewPlane.width / 2) * h);
        t.y = int((0.5f - (y + z->y)) * h);
        return;
    }
}

// What the last frame showed. Apart from the frame counter these start at -1, so an expected 0 or
// 1 cannot be met by a value that was never measured.
std::atomic<int> gStartupFrames{0}, gPainted{-1}, gSize{-1}, gStrengthSet{-1}, gTool{-1};
std::atomic<int> gSide{-1}, gHidden{-1}, gColumnRight{-1}, gViewCovers{-1};

// Runs the program's own frame first, then copies its state into the atomics, so the driving code
// never touches the studio or the tool box itself.
void Frame() {
    OnFrame();
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (portfolio && portfolio->startupCounter == 1) ++gStartupFrames;
    for (Target& t : gTargets) FindTarget(t);
    if (ToolBox* box = ToolBox::Get()) {
        gSize = box->size.primary, gStrengthSet = box->strength.primary;
        gTool = box->primaryTool ? box->primaryTool->id : 0;
    }
    gSide = gPanelSide, gHidden = gPanelsHidden;
    if (Studio* studio = Studio::Get()) {
        if (cKiv_Window_Panel* w = studio->GetWindow(kSlotMainMenu)) {
            float x, y, ww, hh;
            w->GetRect(&x, &y, &ww, &hh);
            // The origin is the middle of the window, so a positive left edge puts the whole menu
            // window in the right half.
            gColumnRight = x > 0;
        }
        if (cKiv_Window_Panel* v = studio->GetWindow(kSlotPictureView)) {
            float x, y, ww, hh;
            v->GetRect(&x, &y, &ww, &hh);
            gViewCovers = ww >= KivGL_ViewPlane.width - 1e-3f;
        }
    }
    // Counts on each fifteenth frame. 0 % 15 is 0 too, so the frames before the start-up ends also
    // count and supply the first baseline.
    if (gStartupFrames % 15 == 0) gPainted = KivTest_CountPainted(3);
}

// The stroke, then frames enough for two counts of the paint after it.
void Stroke(const std::string& w, int x0, int y0, int x1, int y1) {
    KivTest_Stroke(w, x0, y0, x1, y1);
    // 31 is one more than twice 15, so two counts fall into the wait wherever in its cycle the
    // stroke ends.
    gKivTestFrames.WaitMore(31, "the counts of the paint after the stroke");
}

void Click(const std::string& w, int x, int y, int button = 1) {
    KivTest_Input("mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y) +
                  " click " + std::to_string(button));
}

// The counter goes back to 0 before the program starts, as the frames begin to raise it from then
// on.
void StartProgram() {
    gStartupFrames = 0;
    KivTest_StartProgram(Frame);
}

} // namespace

TEST(WimblecrawStudio, TheColumnsButtonsChangeTheNextStrokeAndItsPlaceIsKept) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    KivTestHome home;
    StartProgram();
    struct Seen {
        int painted = -1, size = -1, strength = -1, tool = -1;
    } first, second;
    // Snapshots taken at each step. The expectations run after the program has ended, when the
    // live values have moved on: the panels, for example, are shown again by then.
    std::atomic<int> toolAfter{-1}, sizeAfter{-1}, strengthAfter{-1}, sideAfterTab{-1};
    std::atomic<int> rightAfterTab{-1}, hiddenBySpace{-1}, shownBySpace{-1};
    std::atomic<int> hiddenByRight{-1}, shownByRight{-1}, coversHidden{-1};
    std::atomic<bool> closeSent{false}, targetsFound{false};
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFor("twelve frames after the start-up", [] { return gStartupFrames >= 12; });
        // The counts cover the whole drawing, so a stroke's share is the difference from the count
        // before it.
        const int painted0 = gPainted;
        Stroke(w, 250, 150, 450, 200);
        first = {gPainted - painted0, gSize, gStrengthSet, gTool};
        targetsFound = gTargets[0].x >= 0 && gTargets[1].x >= 0 && gTargets[2].x >= 0;
        if (!targetsFound) return;
        for (Target& t : gTargets) Click(w, t.x, t.y);
        // The result of the wait is not checked here. After a timeout the snapshots below record
        // the wrong values and the expectations report them.
        KivTest_WaitFor("the pen, the smallest size and strength 25 chosen",
                        [] { return gTool == kToolPen && gSize == 3 && gStrengthSet == 25; });
        toolAfter = gTool.load(), sizeAfter = gSize.load(), strengthAfter = gStrengthSet.load();
        const int painted1 = gPainted;
        // 200 pixels below the first stroke, so the two do not overlap and the second count is not
        // lowered by paint already there.
        Stroke(w, 250, 350, 450, 400);
        second = {gPainted - painted1, gSize, gStrengthSet, gTool};
        KivTest_Input("key Tab");
        // Waits for the setting and for the drawn window, as the snapshots take both.
        KivTest_WaitFor("the column on the right", [] { return gSide == 1 && gColumnRight == 1; });
        sideAfterTab = gSide.load(), rightAfterTab = gColumnRight.load();
        KivTest_Input("key space");
        KivTest_WaitFor("the panels hidden by space",
                        [] { return gHidden == 1 && gViewCovers == 1; });
        hiddenBySpace = gHidden.load(), coversHidden = gViewCovers.load();
        KivTest_Input("key space");
        KivTest_WaitFor("the panels shown by space", [] { return gHidden == 0; });
        shownBySpace = !gHidden;
        // The column now starts right of the middle, x 512 on this display, so this point lies on
        // the drawing and not on a button.
        Click(w, 360, 270, 3);
        KivTest_WaitFor("the panels hidden by the right button", [] { return gHidden == 1; });
        hiddenByRight = gHidden.load();
        Click(w, 360, 270, 3);
        KivTest_WaitFor("the panels shown by the right button", [] { return gHidden == 0; });
        shownByRight = !gHidden;
        closeSent = KivTest_RequestClose(id);
    });
    // Takes the frame callback away before the first ASSERT that could leave the test early.
    KivGrund_SetShellServices({});
    ASSERT_TRUE(closeSent.load() || !targetsFound) << "the program did not come up";
    ASSERT_TRUE(targetsFound.load()) << "the tool, size and strength buttons were not drawn";
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(first.tool, kToolWormPen);
    EXPECT_EQ(first.size, 38) << "index 4 on the 1024 x 768 drawing";
    EXPECT_EQ(first.strength, 100);
    EXPECT_GT(first.painted, 50) << "the drag reached the drawing through the click window";
    EXPECT_EQ(toolAfter.load(), kToolPen);
    EXPECT_EQ(sizeAfter.load(), 3);
    EXPECT_EQ(strengthAfter.load(), 25);
    EXPECT_EQ(second.tool, kToolPen);
    EXPECT_GT(second.painted, 0);
    EXPECT_LT(second.painted, first.painted) << "the small pen paints less than the worm";
    EXPECT_EQ(sideAfterTab.load(), 1);
    EXPECT_EQ(rightAfterTab.load(), 1);
    EXPECT_EQ(hiddenBySpace.load(), 1);
    EXPECT_EQ(coversHidden.load(), 1);
    EXPECT_EQ(shownBySpace.load(), 1);
    EXPECT_EQ(hiddenByRight.load(), 1);
    EXPECT_EQ(shownByRight.load(), 1);

    // What the next run reads: the column on the right.
    gPanelSide = 0;
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_AppSupport2) &&
                KivFil_ChangeDir(kSettingsFolder, false));
    // Reads from the folder selected just above, so the selection has to come first and the
    // temporary home must still exist. As the side was set to 0 before, a 1 can only come from the
    // file.
    LoadSettings();
    EXPECT_EQ(gPanelSide, 1);
    // The side is a global that later tests in this process share.
    gPanelSide = 0;
}
