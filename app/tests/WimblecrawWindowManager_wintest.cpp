// The real program on a display of its own under a window manager (openbox) that ends while
// the program runs: the manager's frame goes and the window is put back on the root, the
// keyboard focus is left to the pointer (or to nobody). The window must go on drawing and
// taking input: once what it showed is lost, the paper shows again, a stroke paints, Ctrl+Q
// saves it. The shots are wimblecraw_wm_gone.png and wimblecraw_wm_gone_no_focus.png in the
// build folder. Below, the window's place from one start to the next, framed or not, and a
// second start's box, which stays above the running window, under openbox as where no window
// manager runs, whatever is clicked on that window.
#include <gtest/gtest.h>

#include "app/WimblecrawLayout.h"
#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawHomeFiles.h"
#include "app/tests/WimblecrawManagers.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

namespace {

// openbox on the display DISPLAY names.
struct Openbox : KivTestWindowManager {
    Openbox() : KivTestWindowManager("openbox") {}
};

// What a window showed lost, as a remap leaves it (black here, whatever pixels X had there),
// and the server asking for it again.
bool LoseContents(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWindowAttributes a;
    const bool ok = XGetWindowAttributes(d, window, &a) != 0;
    if (ok) {
        GC gc = XCreateGC(d, window, 0, nullptr);
        XSetForeground(d, gc, BlackPixel(d, DefaultScreen(d)));
        XFillRectangle(d, window, gc, 0, 0, unsigned(a.width), unsigned(a.height));
        XFreeGC(d, gc);
        XClearArea(d, window, 0, 0, 0, 0, 1);
    }
    XSync(d, 0);
    XCloseDisplay(d);
    return ok;
}

// The keyboard given to no window, as a manager that focused with no way back can leave it.
void FocusNobody() {
    if (Display* d = XOpenDisplay(nullptr)) {
        XSetInputFocus(d, 0, 0, 0);
        XSync(d, 0);
        XCloseDisplay(d);
    }
}

// Where the keyboard focus goes once the manager has ended.
struct Ending {
    const char* name;
    bool focusToNobody; // else it follows the pointer, as openbox leaves it
    const char* shot;
};

void PrintTo(const Ending& ending, std::ostream* os) {
    *os << ending.name;
}

class WimblecrawWindowManager : public ::testing::TestWithParam<Ending> {};

} // namespace

// With the focus on nobody the first click gives the window the keys, as a manager would.
INSTANTIATE_TEST_SUITE_P(
    Focus, WimblecrawWindowManager,
    ::testing::Values(Ending{"FollowsThePointer", false, "wimblecraw_wm_gone.png"},
                      Ending{"OnNobodyUntilAClick", true, "wimblecraw_wm_gone_no_focus.png"}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_P(WimblecrawWindowManager, TheWindowDrawsAndTakesAStrokeAfterTheWindowManagerEnds) {
    const Ending ending = GetParam();
    if (!KivTest_Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    Openbox manager;
    ASSERT_TRUE(manager.Started()) << "openbox could not be started";
    ASSERT_TRUE(KivTest_WaitFor("openbox to manage the display", KivTest_ManagerNamed));
    KivTestHome home;
    const std::string picture =
        home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1");
    KivTest_StartProgram(KivTest_FrameWatchingPaint);

    bool framedAndActive = false, drawnAfter = false;
    int painted = -1;
    std::vector<uint8_t> shot;
    int32_t shotW = 0, shotH = 0;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
        framedAndActive = KivTest_WaitFor("the window framed by openbox and active", [&] {
            return KivTest_Framed(id) && KivGrund_IsAppActive();
        });
        if (!framedAndActive) return;
        // The pointer on the window: the keys follow it once the manager is gone.
        KivTest_Shell("xdotool mousemove --window " + w + " 450 300");
        manager.Stop();
        // Back on the root the window was unmapped and mapped again: what it showed is gone.
        if (!KivTest_WaitFor("the window back on the root", [&] { return !KivTest_Framed(id); }))
            return;
        if (ending.focusToNobody) {
            FocusNobody();
            if (!KivTest_WaitFor("the program inactive", [] { return !KivGrund_IsAppActive(); }))
                return;
            KivTest_Input("mousemove --window " + w + " 450 300 click 1");
            if (!KivTest_WaitFor("the click to activate the program",
                                 [] { return KivGrund_IsAppActive(); }))
                return;
        }
        if (!LoseContents(id)) return;
        shot = KivTest_WaitForGrab(w, ending.shot, "the paper drawn again after openbox ended",
                                   KivTest_ShowsNewPaper, &shotW, &shotH);
        drawnAfter = !shot.empty();
        KivTest_Stroke(w, 200, 150, 400, 300);
        KivTest_WaitFor("the stroke after openbox ended", [] { return gKivTestPainted > 0; });
        painted = gKivTestPainted;
        KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, gKivTestFramesAfterStartup + 12);
        shot = KivTest_GrabWindow(w, ending.shot, &shotW, &shotH);
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(framedAndActive);
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
    EXPECT_TRUE(drawnAfter) << "the window stayed unpainted once openbox ended";
    EXPECT_GT(painted, 0) << "the stroke after openbox ended did not paint";
    const std::vector<uint32_t> ids =
        KivTest_ListedLayerIds(KivTestHome::Get(picture + "/Pic.Head"));
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_GT(KivTestHome::Get(picture + "/" + KivTest_LayerFile(ids[2], ".LayMap")).size(), 16u)
        << "the stroke was not saved";
}

// A second start while the window is hidden (Ctrl+H): once its box is answered, the window it
// brings back is drawn and has the keyboard, not black until something else wakes it. The shot
// is wimblecraw_wm_brought_back.png in the build folder.
TEST(WimblecrawWindowManagerSecondStart, TheHiddenWindowComesBackDrawnOnceTheBoxIsAnswered) {
    if (!KivTest_Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    Openbox manager;
    ASSERT_TRUE(manager.Started()) << "openbox could not be started";
    ASSERT_TRUE(KivTest_WaitFor("openbox to manage the display", KivTest_ManagerNamed));
    KivTestHome home;
    KivTest_StartProgram(KivTest_FrameWatchingPaint);
    bool hidden = false, boxed = false, drawn = false, undrawnUnderTheBox = true;
    int secondStatus = -2;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
        if (!KivTest_WaitFor("the window framed and active",
                             [&] { return KivTest_Framed(id) && KivGrund_IsAppActive(); }))
            return;
        hidden = KivTest_HideWithCtrlH();
        if (!hidden) return;
        const pid_t second = KivTest_SpawnProgram(std::string(KIV_BINARY_DIR) +
                                                  "/wimblecraw_wm_second_start_stderr.txt");
        if (second <= 0) return;
        boxed = KivTest_WaitForFocusedBox(second) != 0;
        // Brought forward while the box has the keys, it would stay inactive and undrawn.
        undrawnUnderTheBox =
            KivTest_Shell("xwininfo -id " + w + " | grep 'Map State'").find("IsViewable") !=
            std::string::npos;
        if (boxed) KivTest_Shell("xdotool key Return");
        secondStatus = KivTest_WaitForExit(second);
        KivTest_EndIfRunning(second);
        int32_t shotW = 0, shotH = 0;
        drawn = !KivTest_WaitForGrab(w, "wimblecraw_wm_brought_back.png",
                                     "the window brought back drawn", KivTest_ShowsNewPaper, &shotW,
                                     &shotH)
                     .empty() &&
                KivTest_WaitFor("the window active", [] { return KivGrund_IsAppActive(); });
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    EXPECT_TRUE(hidden) << "Ctrl+H did not hide the window";
    EXPECT_TRUE(boxed) << "the second start's box did not take the keyboard";
    EXPECT_FALSE(undrawnUnderTheBox) << "the window was brought back before the box was answered";
    EXPECT_EQ(secondStatus, 1);
    EXPECT_TRUE(drawn) << "the window came back undrawn";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}

namespace {

// The top left of the window's content on the screen; false when it cannot be read.
bool ContentPlace(unsigned long window, int* x, int* y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    Window child = 0;
    const bool ok = XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, x, y, &child) != 0;
    XCloseDisplay(d);
    return ok;
}

struct Desktop {
    const char* name;
    bool openbox; // else no window manager runs
};

void PrintTo(const Desktop& desktop, std::ostream* os) {
    *os << desktop.name;
}

class WimblecrawWindowPlace : public ::testing::TestWithParam<Desktop> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(On, WimblecrawWindowPlace,
                         ::testing::Values(Desktop{"Openbox", true},
                                           Desktop{"NoWindowManager", false}),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return std::string(info.param.name);
                         });

// Moved and quit, the window comes back at the next start with its content where it was left,
// and again at each start after: a frame the window manager puts round it moves it nowhere.
TEST_P(WimblecrawWindowPlace, TheWindowComesBackWhereItWasLeftAtEveryStart) {
    const Desktop desktop = GetParam();
    if (desktop.openbox && !KivTest_Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
    // Room for the window at the place it is moved to.
    OwnDisplay display({"1280x1024x24"});
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    std::optional<KivTestWindowManager> manager;
    ASSERT_TRUE(KivTest_StartManager(desktop.openbox ? "openbox" : nullptr, &manager));
    KivTestHome home;
    int leftX = 0, leftY = 0;
    // The first start moves the window; each start after finds it where the one before left it.
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        KivTest_StartProgram(KivTest_FrameWatchingPaint);
        bool ready = false, moved = start > 0, placed = start == 0;
        int x = -1, y = -1;
        const KivDrivenRun run = KivTest_RunDriven([&] {
            const unsigned long id = KivTest_WaitForStartedWindow(gKivTestFramesAfterStartup);
            if (!id) return;
            const std::string w = std::to_string(id);
            ready = KivTest_WaitFor("the window framed by openbox and active", [&] {
                return !desktop.openbox || (KivTest_Framed(id) && KivGrund_IsAppActive());
            });
            if (!ready) return;
            if (start == 0) {
                int x0 = -1, y0 = -1;
                ContentPlace(id, &x0, &y0);
                KivTest_Shell("xdotool windowmove " + w + " 302 240");
                moved = KivTest_WaitFor("the window moved", [&] {
                    return ContentPlace(id, &x, &y) && (x != x0 || y != y0);
                });
                leftX = x, leftY = y;
            } else {
                placed = KivTest_WaitFor("the window where the last start left it", [&] {
                    return ContentPlace(id, &x, &y) && std::abs(x - leftX) <= 1 &&
                           std::abs(y - leftY) <= 1;
                });
            }
            // The program has seen its place before it quits; the keys follow the pointer
            // where no window manager runs.
            KivTest_Input("mousemove --window " + w + " 5 5");
            KivTest_Shell("xdotool key ctrl+q");
        });
        KivGrund_SetShellServices({});
        ASSERT_TRUE(ready);
        ASSERT_TRUE(moved) << "xdotool did not move the window";
        EXPECT_TRUE(placed) << "the window's content came back at " << x << "," << y << ", not at "
                            << leftX << "," << leftY << " where it was left";
        EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
        ASSERT_EQ(run.rc, 0);
        if (!placed) break;
    }
}

namespace {

// Whether openbox has told the window its frame's extents.
bool FrameExtentsTold(unsigned long window) {
    return KivTest_Shell("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS")
               .find(" = ") != std::string::npos;
}

} // namespace

// The SDL host alone: a place set once SDL has learnt the frame round its window (which the
// program's start never waits for) is the content's too, not the frame's nor above and left of
// it by the frame.
TEST(WimblecrawWindowPlaceHost, APlaceSetOnceSdlKnowsTheFrameIsTheContents) {
    if (!KivTest_Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
    OwnDisplay display({"1280x1024x24"});
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    Openbox manager;
    ASSERT_TRUE(manager.Started()) << "openbox could not be started";
    ASSERT_TRUE(KivTest_WaitFor("openbox to manage the display", KivTest_ManagerNamed));
    KivHostApp* host = KivHost_SdlApp();
    ASSERT_TRUE(host->Init());
    ASSERT_TRUE(host->CreateMainWindow({100, 100, 640, 480}, "Placed", 240, 240));
    const unsigned long id = KivTest_WaitForWindow("Placed");
    KivHostEvent event;
    const bool told = id && KivTest_WaitFor("openbox to tell the window its frame", [&] {
                          host->WaitEvent(0.01, &event);
                          return FrameExtentsTold(id);
                      });
    // The extents came before the window was mapped: whatever is queued holds them.
    while (host->WaitEvent(0, &event)) {
    }
    int x = -1, y = -1;
    bool placed = false;
    if (told) {
        host->SetContentRect({302, 240, 640, 480});
        placed = KivTest_WaitFor("the window's content at 302,240", [&] {
            host->WaitEvent(0.01, &event);
            return ContentPlace(id, &x, &y) && x == 302 && y == 240;
        });
    }
    KivHost_EndVideoForTests();
    ASSERT_TRUE(told);
    EXPECT_TRUE(placed) << "the content went to " << x << "," << y << ", not 302,240";
}

namespace {

std::atomic<int> gPanelsHiddenSeen{-1};
void FrameWatchingPaintAndPanels() {
    KivTest_FrameWatchingPaint();
    gPanelsHiddenSeen = wimblecraw::gPanelsHidden;
}

class WimblecrawBoxOverTheWindow : public ::testing::TestWithParam<Desktop> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Managers, WimblecrawBoxOverTheWindow,
                         ::testing::Values(Desktop{"NoWindowManager", false},
                                           Desktop{"Openbox", true}),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return std::string(info.param.name);
                         });

// A second start's box over the running window: a click on that window below the canvas, then
// a stroke across the canvas, leave the box above it with the keys, so that Space (which would
// hide the panels) and Return go to the box, Return answers it, and nothing reached the drawing.
// The running program raises itself when it becomes active; the box is a dialog of its window.
TEST_P(WimblecrawBoxOverTheWindow, AClickOnTheRunningWindowLeavesTheBoxAboveItWithTheKeys) {
    const Desktop manager = GetParam();
    if (manager.openbox && !KivTest_Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    std::optional<KivTestWindowManager> openbox;
    ASSERT_TRUE(KivTest_StartManager(manager.openbox ? "openbox" : nullptr, &openbox));
    KivTestHome home;
    gPanelsHiddenSeen = -1;
    KivTest_StartProgram(FrameWatchingPaintAndPanels);
    const char* kInputs[] = {"a click below the canvas", "a stroke across the canvas"};
    bool boxed = false, aboveAfter[2] = {false, false};
    int secondStatus = -2, painted = -1, panelsHidden = -1;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const KivTestBoxOver over =
            KivTest_SecondStartOverTheWindow(manager.openbox, "wimblecraw_box_over_stderr.txt");
        if (over.second <= 0) return;
        const unsigned long id = over.window, box = over.box;
        const pid_t second = over.second;
        const std::string w = std::to_string(id);
        boxed = box != 0;
        if (boxed) {
            // The window is 720 x 540 on the 1024 x 768 display, the box over its upper middle.
            const std::string inputs[] = {"mousemove --window " + w + " 450 525 click 1",
                                          KivTest_StrokeChain(w, 120, 380, 600, 400)};
            for (size_t i = 0; i < 2; ++i) {
                KivTest_Shell("xdotool " + inputs[i]);
                // The program has taken the input and done what it does on it.
                gKivTestFrames.WaitMore(12, std::string("frames after ") + kInputs[i]);
                aboveAfter[i] = KivTest_WaitFor("the box above the window with the keys", [&] {
                    return KivTest_StackingPlace(box) > KivTest_StackingPlace(id) &&
                           KivTest_FocusedWindow() == box;
                });
            }
            KivTest_Shell("xdotool key space");
            KivTest_Shell("xdotool key Return");
        }
        secondStatus = KivTest_WaitForExit(second);
        KivTest_EndIfRunning(second);
        gKivTestFrames.WaitMore(6, "frames after the box");
        painted = gKivTestPainted;
        panelsHidden = gPanelsHiddenSeen;
        KivTest_Shell("xdotool mousemove --window " + w + " 450 300");
        KivTest_WaitFor("the window active again", [] { return KivGrund_IsAppActive(); });
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(boxed) << "the second start's box did not take the keyboard";
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(aboveAfter[i])
            << kInputs[i] << " on the running window buried the box or took its keys";
    EXPECT_EQ(secondStatus, 1) << "Return did not answer the box";
    EXPECT_EQ(painted, 0) << "a stroke reached the drawing while the box was up";
    EXPECT_EQ(panelsHidden, 0) << "a key meant for the box reached the drawing";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}
