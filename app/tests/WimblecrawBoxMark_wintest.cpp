// What a second start's box costs the running program, and what holds its input: a press
// while the box stands costs the same X requests with no other window on the display or with
// hundreds; a box that cannot answer (stopped in its terminal, or killed, its mark left
// behind) holds neither a stroke nor Ctrl+Q. Where no window manager runs, so that every
// other window is a child of the root.
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawManagers.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "host/HostApp.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Other clients' top-level windows, each a mapped pixel in the display's bottom-right corner
// (off the running window and its box), on a connection of their own.
class OtherWindows {
public:
    explicit OtherWindows(int n) : d_(XOpenDisplay(nullptr)) {
        if (!d_) return;
        const int screen = DefaultScreen(d_);
        const int x = DisplayWidth(d_, screen) - 2, y = DisplayHeight(d_, screen) - 2;
        for (int i = 0; i < n; ++i) {
            const Window w = XCreateSimpleWindow(d_, RootWindow(d_, screen), x, y, 1, 1, 0, 0, 0);
            XMapWindow(d_, w);
        }
        XSync(d_, False);
    }
    ~OtherWindows() {
        if (d_) XCloseDisplay(d_);
    }
    bool Made() const { return d_ != nullptr; }

private:
    Display* d_;
};

// The X requests the running program sent per look for its box over `clicks` clicks on its
// window (which the box standing holds); -1 when the looks did not come.
double RequestsPerPress(unsigned long window, int clicks) {
    const KivHostBoxLooks before = KivHost_BoxLooksForTests();
    for (int i = 0; i < clicks; ++i)
        KivTest_Shell("xdotool mousemove --window " + std::to_string(window) + " 60 480 click 1");
    KivHostBoxLooks after;
    if (!KivTest_WaitFor("the running program to look for its box at each press", [&] {
            after = KivHost_BoxLooksForTests();
            return after.looks >= before.looks + uint64_t(clicks);
        }))
        return -1;
    return double(after.requests - before.requests) / double(after.looks - before.looks);
}

// A click on the window, which makes it active as with no box (a click that activates draws
// nothing), then a stroke; true once the stroke is drawn.
bool ActivatedAndStroked(unsigned long window, const std::string& what) {
    const std::string w = std::to_string(window);
    KivTest_Shell("xdotool mousemove --window " + w + " 60 480 click 1");
    // The keys may follow the pointer: a box killed gives them back to it.
    if (!KivTest_WaitFor("the window active after a click " + what, KivGrund_IsAppActive))
        return false;
    KivTest_Shell("xdotool " + KivTest_StrokeChain(w, 200, 420, 520, 460));
    return KivTest_WaitFor("the stroke " + what + " drawn", [] { return gKivTestPainted > 0; });
}

// The state letter /proc gives the process (T: stopped); 0 when it cannot be read.
char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), {});
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

} // namespace

TEST(WimblecrawBoxMark, APressCostsTheSameXRequestsWithNoOtherWindowOr400AndAKilledBoxHoldsNone) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    KivTestHome home;
    KivTest_StartProgram(KivTest_FrameWatchingPaint);
    double alone = -1, among400 = -1;
    bool boxed = false, drawnAfterTheKill = false;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const KivTestBoxOver over =
            KivTest_SecondStartOverTheWindow(false, "wimblecraw_box_mark_cost_stderr.txt");
        boxed = over.box != 0;
        if (boxed) {
            alone = RequestsPerPress(over.window, 3);
            const OtherWindows others(400);
            if (others.Made()) among400 = RequestsPerPress(over.window, 3);
        }
        // Killed, the box leaves its mark on the running window behind.
        KivTest_EndIfRunning(over.second);
        if (boxed) drawnAfterTheKill = ActivatedAndStroked(over.window, "with the box killed");
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(boxed) << "the second start's box did not take the keyboard";
    ASSERT_GT(alone, 0) << "the running program did not look for its box at a press";
    ASSERT_GT(among400, 0) << "with 400 other windows the presses did not come";
    RecordProperty("requests_per_press_alone", std::to_string(alone));
    RecordProperty("requests_per_press_among_400", std::to_string(among400));
    EXPECT_LE(among400, alone + 1)
        << "a press cost " << alone << " X requests with no other window and " << among400
        << " with 400 others: the cost of a press grows with the windows on the display";
    EXPECT_TRUE(drawnAfterTheKill)
        << "a box killed, its mark left behind, still held a click and a stroke";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}

// A box stopped in its terminal (Ctrl+Z) stands on the display but cannot answer: the running
// program takes its input as if no box stood.
TEST(WimblecrawBoxMark, AStoppedBoxHoldsNeitherAStrokeNorCtrlQ) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    KivTestHome home;
    KivTest_StartProgram(KivTest_FrameWatchingPaint);
    bool boxed = false, stopped = false, drawn = false;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const KivTestBoxOver over =
            KivTest_SecondStartOverTheWindow(false, "wimblecraw_box_mark_stopped_stderr.txt");
        boxed = over.box != 0;
        if (boxed) {
            kill(over.second, SIGSTOP);
            stopped = KivTest_WaitFor("the box's process stopped",
                                      [&] { return ProcessState(over.second) == 'T'; });
        }
        if (stopped) {
            drawn = ActivatedAndStroked(over.window, "with the box stopped");
            KivTest_Shell("xdotool key ctrl+q");
            // The program ends while the box stays stopped.
            const std::string gone =
                "xwininfo -id " + std::to_string(over.window) + " >/dev/null 2>&1 || echo gone";
            KivTest_WaitFor("the program's window gone on Ctrl+Q with the box stopped",
                            [&] { return !KivTest_Shell(gone).empty(); });
        }
        KivTest_EndIfRunning(over.second);
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(boxed) << "the second start's box did not take the keyboard";
    ASSERT_TRUE(stopped) << "the box's process did not stop on SIGSTOP";
    EXPECT_TRUE(drawn)
        << "a box whose process is stopped held a click and a stroke on the running window";
    EXPECT_FALSE(run.forced) << "with the box stopped, Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}
