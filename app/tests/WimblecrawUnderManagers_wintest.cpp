// The real program on a display of its own under window managers that handle its window in
// their own ways. Metacity swaps the frame round the window for full screen, destroying the
// old one while SDL may still ask about it: full screen on and off must leave the program
// running, and a quit then saves the stroke. Icewm nests the window three deep (frame,
// container, window): a second start's box must still find it, be its dialog, and once
// answered bring it forward, also from hidden.
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawHomeFiles.h"
#include "app/tests/WimblecrawManagers.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool FullScreen(const std::string& window) {
    return KivTest_Shell("xprop -id " + window + " _NET_WM_STATE 2>/dev/null")
               .find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

std::string Hex(unsigned long window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

} // namespace

// A stroke, then Ctrl+F on and off twice: the program runs through each switch, whatever X
// says of the frames metacity destroyed meanwhile, and a quit then ends it with the stroke saved.
TEST(WimblecrawUnderMetacity, FullScreenOnAndOffLeavesItRunningAndAQuitSavesTheStroke) {
    if (!KivTest_Installed("metacity"))
        GTEST_SKIP() << "metacity is not installed (scripts/install-deps.sh installs it)";
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    std::optional<KivTestWindowManager> metacity;
    ASSERT_TRUE(KivTest_StartManager("metacity", &metacity));
    KivTestHome home;
    const std::string picture =
        home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1");
    KivTest_StartProgram(KivTest_FrameWatchingPaint);
    int painted = -1, switches = 0;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
        if (!KivTest_WaitForKeys()) return;
        KivTest_Stroke(w, 200, 150, 400, 300);
        KivTest_WaitFor("the stroke painted", [] { return gKivTestPainted > 0; });
        painted = gKivTestPainted;
        // Ctrl is held until the program has taken each key: SDL reads the modifiers anew a
        // while after the window gets the focus back, and a Ctrl already let go would be lost.
        for (int i = 0; i < 4; ++i) {
            const bool on = i % 2 == 0;
            KivTest_Shell("xdotool keydown ctrl key f");
            // Metacity takes the frame away for full screen and gives a new one after; the
            // next key waits until the window is in its place again with the keys.
            const bool switched =
                KivTest_WaitFor(on ? "full screen" : "the window back from full screen", [&] {
                    return KivGrund_IsInFullScreenMode() == on && FullScreen(w) == on &&
                           KivTest_Framed(id) != on && KivTest_FocusedWindow() == id;
                });
            KivTest_Shell("xdotool keyup ctrl");
            if (!switched || !gKivTestFrames.WaitMore(3, "frames after the switch") ||
                !KivTest_WaitForKeys())
                return;
            ++switches;
        }
        // Ended by the close button's request, which quits as Ctrl+Q does: a Ctrl+Q that comes
        // just after the window is given back its frame is at times read without its Ctrl.
        KivTest_RequestClose(id);
    });
    KivGrund_SetShellServices({});
    EXPECT_GT(painted, 0) << "the stroke did not paint";
    EXPECT_EQ(switches, 4) << "full screen was switched on and off only " << switches << " times";
    EXPECT_FALSE(run.forced) << "the close request did not end the program";
    EXPECT_EQ(run.rc, 0);
    EXPECT_GT(KivTest_TopLayerMap(picture).size(), 16u) << "the stroke was not saved";
}

namespace {

struct Start {
    const char* name;
    bool hidden; // the running window hidden by Ctrl+H before the second start
};

void PrintTo(const Start& start, std::ostream* os) {
    *os << start.name;
}

class WimblecrawUnderIcewm : public ::testing::TestWithParam<Start> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Window, WimblecrawUnderIcewm,
                         ::testing::Values(Start{"Shown", false}, Start{"HiddenByCtrlH", true}),
                         [](const ::testing::TestParamInfo<Start>& named) {
                             return std::string(named.param.name);
                         });

// A second start's box is a dialog of the running window however deep icewm nests that
// window, and once answered brings it forward with the keys, drawn.
TEST_P(WimblecrawUnderIcewm, ASecondStartsBoxIsTheRunningWindowsDialogAndBringsItForward) {
    const Start start = GetParam();
    if (!KivTest_Installed("icewm"))
        GTEST_SKIP() << "icewm is not installed (scripts/install-deps.sh installs it)";
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    std::optional<KivTestWindowManager> icewm;
    ASSERT_TRUE(KivTest_StartManager("icewm", &icewm));
    KivTestHome home;
    KivTest_StartProgram(KivTest_FrameWatchingPaint);
    bool ready = false, hidden = !start.hidden, boxed = false, forward = false, drawn = false;
    std::string transient;
    int secondStatus = -2;
    unsigned long running = 0;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = running = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
        ready = KivTest_WaitFor("the window active with the keys", [&] {
            return KivGrund_IsAppActive() && KivTest_FocusedWindow() == id;
        });
        if (!ready) return;
        if (start.hidden) {
            hidden = KivTest_HideWithCtrlH();
            if (!hidden) return;
        }
        const pid_t second = KivTest_SpawnProgram(std::string(KIV_BINARY_DIR) +
                                                  "/wimblecraw_icewm_second_start_stderr.txt");
        if (second <= 0) return;
        const unsigned long box = KivTest_WaitForFocusedBox(second);
        boxed = box != 0;
        if (boxed) {
            transient = KivTest_Shell("xprop -id " + std::to_string(box) + " WM_TRANSIENT_FOR");
            KivTest_Shell("xdotool key Return");
        }
        secondStatus = KivTest_WaitForExit(second);
        KivTest_EndIfRunning(second);
        if (secondStatus != 1) return;
        forward = KivTest_WaitFor("the window active with the keys after the box", [&] {
            return KivGrund_IsAppActive() && KivTest_FocusedWindow() == id;
        });
        int32_t shotW = 0, shotH = 0;
        drawn = forward && !KivTest_WaitForGrab(w, "wimblecraw_icewm_brought_forward.png",
                                                "the window drawn after the box",
                                                KivTest_ShowsNewPaper, &shotW, &shotH)
                                .empty();
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(ready);
    ASSERT_TRUE(hidden) << "Ctrl+H did not hide the window";
    ASSERT_TRUE(boxed) << "the second start's box did not take the keyboard";
    EXPECT_NE(transient.find("window id # " + Hex(running)), std::string::npos)
        << "the box is no dialog of the running window " << Hex(running) << ": " << transient;
    EXPECT_EQ(secondStatus, 1) << "Return did not answer the box";
    EXPECT_TRUE(forward) << "the answered box did not bring the running window forward";
    EXPECT_TRUE(drawn) << "the window came forward undrawn";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}
