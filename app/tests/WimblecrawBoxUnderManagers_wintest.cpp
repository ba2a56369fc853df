// A second start's box over the running window, under each window manager the set-up script
// installs and where none runs: a stroke on the running window draws nothing and leaves the
// box above it with the keys, whatever the manager does with the click; once the box is
// answered the window has the keys again, also where the pointer is off it. And two boxes of
// two second starts stand still, one over the other, rather than raise themselves over each
// other without end.
#include <gtest/gtest.h>

#include "app/WimblecrawLayout.h"
#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawManagers.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

std::atomic<int> gPanelsHiddenSeen{-1};
void FrameWatchingPaintAndPanels() {
    KivTest_FrameWatchingPaint();
    gPanelsHiddenSeen = wimblecraw::gPanelsHidden;
}

// A corner of the display that neither window covers (frames included), for the pointer to
// rest on: there the keys cannot come to the window by following the pointer.
std::string PointOffTheWindows(unsigned long a, unsigned long b) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return "0 0";
    auto* previous = XSetErrorHandler(KivTest_IgnoreXError);
    struct Rect {
        int x, y, w, h;
    };
    std::vector<Rect> covered;
    for (const unsigned long w : {a, b}) {
        unsigned long root = 0;
        const unsigned long top = KivTest_TopLevelOf(d, w, &root);
        XWindowAttributes at;
        if (top && XGetWindowAttributes(d, top, &at))
            covered.push_back(
                {at.x, at.y, at.width + 2 * at.border_width, at.height + 2 * at.border_width});
    }
    const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
    XSync(d, 0);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    for (const auto& [x, y] : {std::pair{sw - 3, sh / 2}, std::pair{sw - 3, 3}, std::pair{3, 3},
                               std::pair{3, sh - 3}, std::pair{sw - 3, sh - 3}})
        if (std::none_of(covered.begin(), covered.end(), [&, x = x, y = y](const Rect& r) {
                return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            }))
            return std::to_string(x) + " " + std::to_string(y);
    return "0 0";
}

class WimblecrawBoxUnderManagers : public KivTestUnderManager {};

} // namespace

// The managers the set-up script installs. icewm frames a window deeper than the others look,
// so the box may not find the running window to be a dialog of: the run finds its box anyway.
INSTANTIATE_TEST_SUITE_P(
    Managers, WimblecrawBoxUnderManagers,
    ::testing::Values(KivTestManagerRow{"NoWindowManager", nullptr},
                      KivTestManagerRow{"Openbox", "openbox"}, KivTestManagerRow{"Icewm", "icewm"},
                      KivTestManagerRow{"Jwm", "jwm"}, KivTestManagerRow{"Awesome", "awesome"},
                      KivTestManagerRow{"Metacity", "metacity"}, KivTestManagerRow{"Twm", "twm"}),
    KivTest_ManagerRowName);

// jwm, awesome and others hand the keys to the window that is clicked, whatever dialog it has,
// and pass the press on: the running program itself sees that a box stands for it, drops the
// press and hands the keys back to the box.
TEST_P(WimblecrawBoxUnderManagers, AStrokeOnTheRunningWindowDrawsNothingAndTheKeysStayWithTheBox) {
    const KivTestManagerRow manager = GetParam();
    KivTestHome home;
    gPanelsHiddenSeen = -1;
    KivTest_StartProgram(FrameWatchingPaintAndPanels);
    bool boxed = false, boxKept = false, keysBack = false, keyReached = false;
    int secondStatus = -2, painted = -1;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const KivTestBoxOver over = KivTest_SecondStartOverTheWindow(
            manager.command != nullptr, "wimblecraw_box_under_managers_stderr.txt");
        const unsigned long id = over.window, box = over.box;
        boxed = box != 0;
        if (over.second <= 0) return;
        if (boxed) {
            const std::string w = std::to_string(id);
            // Across the paper below the box, which stands over the window's upper middle.
            KivTest_Shell("xdotool " + KivTest_StrokeChain(w, 200, 420, 520, 460));
            gKivTestFrames.WaitMore(12, "frames after the stroke");
            boxKept = KivTest_WaitFor("the box above the window with the keys", [&] {
                return KivTest_StackingPlace(box) > KivTest_StackingPlace(id) &&
                       KivTest_FocusedWindow() == box;
            });
            KivTest_Shell("xdotool mousemove " + PointOffTheWindows(id, box));
            // twm hands the keys to the pointer as it leaves; the box takes them back.
            KivTest_WaitFor("the box with the keys, the pointer off the windows",
                            [&] { return KivTest_FocusedWindow() == box; });
            KivTest_Shell("xdotool key Return");
        }
        secondStatus = KivTest_WaitForExit(over.second);
        KivTest_EndIfRunning(over.second);
        painted = gKivTestPainted;
        keysBack =
            KivTest_WaitFor("the window forward with the keys once the box was answered", [&] {
                return KivTest_FocusedWindow() == id && KivGrund_IsAppActive();
            });
        if (keysBack) {
            KivTest_Shell("xdotool key space");
            keyReached =
                KivTest_WaitFor("Space to hide the panels", [] { return gPanelsHiddenSeen == 1; });
        }
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(boxed) << "the second start's box did not take the keyboard";
    EXPECT_EQ(painted, 0) << "the stroke on the running window drew under the box";
    EXPECT_TRUE(boxKept) << "the stroke on the running window buried the box or took its keys";
    EXPECT_EQ(secondStatus, 1) << "Return did not answer the box";
    EXPECT_TRUE(keysBack) << "the keys did not come back to the window once the box was answered";
    EXPECT_TRUE(keyReached) << "a key after the box did not reach the window";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}

namespace {

// A window's content on the display: its top left in the root's coordinates and its size;
// all 0 when it cannot be read.
struct Content {
    int x = 0, y = 0, w = 0, h = 0;
};
Content ContentOf(unsigned long window) {
    Content c;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return c;
    auto* previous = XSetErrorHandler(KivTest_IgnoreXError);
    XWindowAttributes a;
    Window child = 0;
    if (XGetWindowAttributes(d, window, &a) &&
        XTranslateCoordinates(d, window, a.root, 0, 0, &c.x, &c.y, &child))
        c.w = a.width, c.h = a.height;
    XSync(d, 0);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return c;
}

} // namespace

// twm stacks a dialog as any window, and the program raises its window as it becomes active:
// a click on the running window still leaves the box above it, in reach of a click on its OK.
// The box stands over the middle of the running window, also where a manager would put it
// where nothing else stands (awesome).
TEST_P(WimblecrawBoxUnderManagers, AClickOnTheRunningWindowLeavesTheBoxOverItAndItsOkAnswersIt) {
    const KivTestManagerRow manager = GetParam();
    KivTestHome home;
    KivTest_StartProgram(KivTest_FrameWatchingPaint);
    bool boxed = false, overTheMiddle = false, aboveAfterTheClick = false;
    Content window, box;
    int secondStatus = -2;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const KivTestBoxOver over = KivTest_SecondStartOverTheWindow(
            manager.command != nullptr, "wimblecraw_box_ok_under_managers_stderr.txt");
        boxed = over.box != 0;
        if (over.second <= 0) return;
        if (boxed) {
            overTheMiddle = KivTest_WaitFor("the box over the middle of the running window", [&] {
                window = ContentOf(over.window), box = ContentOf(over.box);
                const int dx = (box.x + box.w / 2) - (window.x + window.w / 2);
                const int dy = (box.y + box.h / 2) - (window.y + window.h / 2);
                return window.w > 0 && box.w > 0 && std::abs(dx) <= window.w / 6 &&
                       std::abs(dy) <= window.h / 6;
            });
            // On the running window, off the box.
            KivTest_Shell("xdotool mousemove --window " + std::to_string(over.window) +
                          " 60 480 click 1");
            gKivTestFrames.WaitMore(12, "frames after the click");
            aboveAfterTheClick = KivTest_WaitFor("the box above the window after the click", [&] {
                return KivTest_StackingPlace(over.box) > KivTest_StackingPlace(over.window);
            });
            // Its OK button, in the middle of its bottom row.
            box = ContentOf(over.box);
            KivTest_Shell("xdotool mousemove --window " + std::to_string(over.box) + " " +
                          std::to_string(box.w / 2) + " " + std::to_string(box.h - 28) +
                          " click 1");
        }
        secondStatus = KivTest_WaitForExit(over.second);
        KivTest_EndIfRunning(over.second);
        KivTest_WaitFor("the window active once the box was answered", KivGrund_IsAppActive);
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(boxed) << "the second start's box did not take the keyboard";
    EXPECT_TRUE(overTheMiddle) << "the box stands at " << box.x << "," << box.y << " (" << box.w
                               << "x" << box.h << "), off the middle of the window at " << window.x
                               << "," << window.y << " (" << window.w << "x" << window.h << ")";
    EXPECT_TRUE(aboveAfterTheClick) << "a click on the running window put it above the box";
    EXPECT_EQ(secondStatus, 1) << "a click on the box's OK did not answer it";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}

namespace {

// Counts the restacks of the windows given among the root's children (a raise moves a window
// in the stacking, which X tells as its ConfigureNotify), on a connection of its own.
class Restacks {
public:
    Restacks() : d_(XOpenDisplay(nullptr)) {
        if (d_) XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
        if (d_) XSync(d_, 0);
    }
    ~Restacks() {
        if (d_) XCloseDisplay(d_);
    }
    bool Open() const { return d_ != nullptr; }
    // The restacks of those windows told since the last call.
    int Since(const std::vector<unsigned long>& windows) {
        int n = 0;
        XSync(d_, 0);
        while (XPending(d_) > 0) {
            XEvent e;
            XNextEvent(d_, &e);
            n += e.type == ConfigureNotify &&
                 std::count(windows.begin(), windows.end(), e.xconfigure.window) > 0;
        }
        return n;
    }

private:
    Display* d_;
};

} // namespace

// Two starts while the program runs (two clicks on a launcher) where no window manager runs:
// each box raises itself over the running window only, so the two stand still and the machine
// idles. Standing still is a stretch of half a second in which neither box is restacked; boxes
// that raise each other do so many times a second for as long as they stand, so the stretch
// never comes and the wait's deadline fails the case.
TEST(WimblecrawTwoBoxes, TwoSecondStartsBoxesStandStillOverTheRunningWindow) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    KivTestHome home;
    KivTest_StartProgram(KivTest_FrameWatchingPaint);
    std::vector<unsigned long> boxes;
    bool still = false, aboveTheWindow = false;
    int statuses[2] = {-2, -2};
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForStartedWindow(gKivTestFramesAfterStartup);
        if (!id || !KivTest_WaitForKeys()) return;
        const std::string w = std::to_string(id);
        KivTest_Shell("xdotool mousemove --window " + w + " 450 300");
        Restacks restacks;
        if (!restacks.Open()) return;
        pid_t starts[2] = {-1, -1};
        starts[0] = KivTest_SpawnProgram(std::string(KIV_BINARY_DIR) +
                                         "/wimblecraw_two_boxes_first_stderr.txt");
        if (starts[0] > 0 && KivTest_WaitForFocusedBox(starts[0]) != 0) {
            starts[1] = KivTest_SpawnProgram(std::string(KIV_BINARY_DIR) +
                                             "/wimblecraw_two_boxes_second_stderr.txt");
            KivTest_WaitFor("the two boxes, the second with the keyboard", [&] {
                boxes = KivTest_Boxes();
                return boxes.size() == 2 &&
                       std::count(boxes.begin(), boxes.end(), KivTest_FocusedWindow()) == 1;
            });
        }
        if (boxes.size() == 2) {
            auto quietSince = std::chrono::steady_clock::now();
            still = KivTest_WaitFor("the two boxes standing still for half a second", [&] {
                const auto now = std::chrono::steady_clock::now();
                if (restacks.Since(boxes) > 0) quietSince = now;
                return now - quietSince >= std::chrono::milliseconds(500);
            });
            aboveTheWindow = std::all_of(boxes.begin(), boxes.end(), [&](unsigned long box) {
                return KivTest_StackingPlace(box) > KivTest_StackingPlace(id);
            });
        }
        // The second box has the keys; answered, it gives them back to the first.
        for (int i = 1; i >= 0; --i) {
            if (starts[i] <= 0) continue;
            KivTest_Shell("xdotool key Return");
            statuses[i] = KivTest_WaitForExit(starts[i]);
            KivTest_EndIfRunning(starts[i]);
        }
        gKivTestFrames.WaitMore(3, "frames after the boxes");
        KivTest_WaitForKeys();
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    ASSERT_EQ(boxes.size(), 2u) << "the two second starts did not both show a box";
    EXPECT_TRUE(still) << "the two boxes raised themselves over each other without end";
    EXPECT_TRUE(aboveTheWindow) << "a box stood below the running window";
    EXPECT_EQ(statuses[1], 1) << "Return did not answer the second box";
    EXPECT_EQ(statuses[0], 1) << "Return did not answer the first box";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}
