// The program on a display of its own where no window manager runs and the keyboard follows
// the pointer (X's focus PointerRoot): the window is active while the pointer is on it, and
// the pointer leaving it saves the drawing as losing focus does, also when a stroke drags it
// out and is released outside. Back on the window, Ctrl+Q quits.
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawHomeFiles.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

void FocusFollowsThePointer() {
    if (Display* d = XOpenDisplay(nullptr)) {
        XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(d, 0);
        XCloseDisplay(d);
    }
}

struct Leaving {
    const char* name;
    const char* stroke; // xdotool's arguments, %w the window
};

void PrintTo(const Leaving& leaving, std::ostream* os) {
    *os << leaving.name;
}

std::string WithWindow(std::string args, const std::string& w) {
    for (size_t at; (at = args.find("%w")) != std::string::npos;) args.replace(at, 2, w);
    return args;
}

class WimblecrawPointerFocus : public ::testing::TestWithParam<Leaving> {};

} // namespace

// The window is 720 x 540 at (152, 114) of the 1024 x 768 display: (2, 2) is off it.
INSTANTIATE_TEST_SUITE_P(
    Strokes, WimblecrawPointerFocus,
    ::testing::Values(Leaving{"ReleasedOnTheWindowThenLeft",
                              "mousemove --window %w 200 150 mousedown 1 sleep 0.05 "
                              "mousemove --window %w 300 220 sleep 0.05 mousemove --window %w "
                              "400 300 sleep 0.05 mouseup 1 sleep 0.05 mousemove 2 2"},
                      Leaving{"DraggedOffAndReleasedThere",
                              "mousemove --window %w 300 270 mousedown 1 sleep 0.05 "
                              "mousemove --window %w 500 270 sleep 0.05 mousemove --window %w "
                              "700 270 sleep 0.05 mousemove 2 384 sleep 0.05 mouseup 1"}),
    [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

TEST_P(WimblecrawPointerFocus, LeavingTheWindowSavesTheStroke) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    KivTestHome home;
    const std::string picture =
        home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1");
    KivTest_StartProgram(KivTest_FrameWatchingPaint);

    bool activeOnTheWindow = false, savedOnLeaving = false;
    bool inactiveOff = false, activeBack = false;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
        KivTest_Input("mousemove 2 2");
        FocusFollowsThePointer();
        KivTest_Input("mousemove --window " + w + " 450 300");
        activeOnTheWindow = KivTest_WaitFor("the program active with the pointer on it",
                                            [] { return KivGrund_IsAppActive(); });
        if (!activeOnTheWindow) return;
        KivTest_Input(WithWindow(GetParam().stroke, w));
        if (!KivTest_WaitFor("the stroke", [] { return gKivTestPainted > 0; })) return;
        savedOnLeaving = KivTest_WaitFor("the stroke on disk once the pointer left",
                                         [&] { return KivTest_TopLayerMap(picture).size() > 16; });
        inactiveOff = !KivGrund_IsAppActive();
        KivTest_Input("mousemove --window " + w + " 450 300");
        activeBack = KivTest_WaitFor("the program active again with the pointer back",
                                     [] { return KivGrund_IsAppActive(); });
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(activeOnTheWindow);
    EXPECT_TRUE(savedOnLeaving);
    EXPECT_TRUE(inactiveOff) << "the program stayed active with the pointer off the window";
    EXPECT_TRUE(activeBack);
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}

// A stroke dragged off the window with the button held keeps the window until the release:
// the program stays active meanwhile, and the release off the window counts as leaving it.
TEST(WimblecrawPointerDrag, ADragOffTheWindowLeavesItOnlyAtTheRelease) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready());
    KivTestHome home;
    const std::string picture =
        home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1");
    KivTest_StartProgram(KivTest_FrameWatchingPaint);

    bool activeOnTheWindow = false, activeWhileHeld = false, savedOnRelease = false;
    bool inactiveOff = false;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
        KivTest_Input("mousemove 2 2");
        FocusFollowsThePointer();
        KivTest_Input("mousemove --window " + w + " 450 300");
        activeOnTheWindow = KivTest_WaitFor("the program active with the pointer on it",
                                            [] { return KivGrund_IsAppActive(); });
        if (!activeOnTheWindow) return;
        // Three frames have run once the input returns: the crossing has been read.
        KivTest_Input(WithWindow("mousemove --window %w 300 270 mousedown 1 sleep 0.05 "
                                 "mousemove --window %w 500 270 sleep 0.05 "
                                 "mousemove --window %w 700 270 sleep 0.05 mousemove 2 384",
                                 w));
        if (!KivTest_WaitFor("the stroke", [] { return gKivTestPainted > 0; })) return;
        activeWhileHeld = KivGrund_IsAppActive();
        KivTest_Input("mouseup 1");
        savedOnRelease = KivTest_WaitFor("the stroke on disk once released off the window",
                                         [&] { return KivTest_TopLayerMap(picture).size() > 16; });
        inactiveOff = !KivGrund_IsAppActive();
        KivTest_Input("mousemove --window " + w + " 450 300");
        KivTest_WaitFor("the program active again with the pointer back",
                        [] { return KivGrund_IsAppActive(); });
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(activeOnTheWindow);
    EXPECT_TRUE(activeWhileHeld)
        << "the drag leaving the window with the button held counted as leaving it";
    EXPECT_TRUE(savedOnRelease);
    EXPECT_TRUE(inactiveOff) << "the release off the window did not count as leaving it";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}
