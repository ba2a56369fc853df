// The real program on a display of its own, under each window manager the set-up script
// installs and where none runs: one Ctrl+F makes one switch to full screen that stays, the next
// one switch back, however the manager moves the keyboard focus while it carries a switch out
// (metacity takes the window out of its frame and puts it in another, the focus going away and
// back meanwhile); a press held across a switch draws nothing after it; Ctrl+Q then quits with
// the stroke saved. Where no manager runs, full screen is refused: no switch at all.
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawHomeFiles.h"
#include "app/tests/WimblecrawManagers.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"

#include <optional>
#include <string>

namespace {

// The window's switches between the display's size and any other, counted from the X server's
// own notices of its size to a client of the test's, so that none is missed between two looks.
class SizeSwitches {
public:
    explicit SizeSwitches(unsigned long window) : d_(XOpenDisplay(nullptr)), w_(window) {
        if (!d_) return;
        XSelectInput(d_, w_, StructureNotifyMask);
        XSync(d_, False);
        XWindowAttributes a;
        if (XGetWindowAttributes(d_, w_, &a)) full_ = FullSize(a.width, a.height);
    }
    ~SizeSwitches() {
        if (d_) XCloseDisplay(d_);
    }
    SizeSwitches(const SizeSwitches&) = delete;
    SizeSwitches& operator=(const SizeSwitches&) = delete;
    bool Open() const { return d_ != nullptr; }
    // The switches so far.
    int Count() {
        while (d_ && XPending(d_)) {
            XEvent e;
            XNextEvent(d_, &e);
            if (e.type != ConfigureNotify || e.xconfigure.window != Window(w_)) continue;
            const bool full = FullSize(e.xconfigure.width, e.xconfigure.height);
            if (full != full_) ++count_;
            full_ = full;
        }
        return count_;
    }
    // Whether the window has the display's size, as the last notice said.
    bool Full() {
        Count();
        return full_;
    }

private:
    bool FullSize(int w, int h) const {
        const int screen = DefaultScreen(d_);
        return w == DisplayWidth(d_, screen) && h == DisplayHeight(d_, screen);
    }
    Display* d_;
    unsigned long w_;
    bool full_ = false;
    int count_ = 0;
};

class WimblecrawFullScreen : public KivTestUnderManager {};

// Frames the program runs after a switch while the test looks for another: three seconds at
// 120 frames a second, past the second the program gives the focus to come back once the
// manager is done, where metacity used to switch back and forth at every other frame.
constexpr int kFramesWatched = 360;

} // namespace

INSTANTIATE_TEST_SUITE_P(Managers, WimblecrawFullScreen,
                         ::testing::Values(KivTestManagerRow{"NoWindowManager", nullptr},
                                           KivTestManagerRow{"Openbox", "openbox"},
                                           KivTestManagerRow{"Icewm", "icewm"},
                                           KivTestManagerRow{"Jwm", "jwm"},
                                           KivTestManagerRow{"Awesome", "awesome"},
                                           KivTestManagerRow{"Metacity", "metacity"}),
                         KivTest_ManagerRowName);

TEST_P(WimblecrawFullScreen, OneCtrlFMakesOneSwitchThatStaysAndAPressAcrossASwitchDrawsNoMore) {
    const KivTestManagerRow manager = GetParam();
    KivTestHome home;
    const std::string picture =
        home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1");
    KivTest_StartProgram(KivTest_FrameWatchingPaint);
    const bool switches = manager.command != nullptr;
    int painted = -1, afterOn = -1, afterBack = -1;
    bool on = false, back = false, stayedOn = false, stayedBack = false;
    int beforeHeld = -1, heldBefore = -1, heldAfter = -1;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
        KivTest_Shell("xdotool mousemove --window " + w + " 450 300");
        if (!KivTest_WaitForKeys()) return;
        KivTest_Stroke(w, 200, 150, 400, 300);
        if (!KivTest_WaitFor("the stroke painted", [] { return gKivTestPainted > 0; })) return;
        painted = gKivTestPainted;
        SizeSwitches sizes(id);
        if (!sizes.Open()) return;
        const auto settledAt = [&](bool full) {
            return KivTest_WaitFor(
                full ? "full screen with the keys" : "the window with the keys", [&] {
                    return sizes.Full() == full && KivGrund_IsInFullScreenMode() == full &&
                           gKivTestHasKeys.load();
                });
        };
        // Ctrl is held until the program has switched: SDL reads the modifiers anew once the
        // window has the focus back, and a Ctrl let go meanwhile would be lost.
        KivTest_Shell("xdotool keydown ctrl key f");
        on = !switches || settledAt(true);
        KivTest_Shell("xdotool keyup ctrl");
        if (!on || !gKivTestFrames.WaitMore(kFramesWatched, "frames after Ctrl+F")) return;
        afterOn = sizes.Count();
        stayedOn = !switches || (KivGrund_IsInFullScreenMode() && sizes.Full());
        if (!KivTest_WaitForKeys()) return;
        // A press and a drag, Ctrl+F with the button held, then a long drag and the release.
        beforeHeld = gKivTestPainted;
        KivTest_Input("mousemove --window " + w + " 300 300 mousedown 1 sleep 0.02 " +
                      "mousemove --window " + w + " 330 315 sleep 0.02 mousemove --window " + w +
                      " 360 330");
        KivTest_WaitFor("the held press painting", [&] { return gKivTestPainted > beforeHeld; });
        gKivTestFrames.WaitMore(6, "frames after the held press");
        heldBefore = gKivTestPainted;
        KivTest_Shell("xdotool keydown ctrl key f");
        back = !switches || settledAt(false);
        KivTest_Shell("xdotool keyup ctrl");
        std::string drag;
        for (int i = 1; i <= 8; ++i)
            drag += " mousemove --window " + w + " " + std::to_string(380 + 20 * i) + " " +
                    std::to_string(320 + 10 * i) + " sleep 0.02";
        KivTest_Input(drag.substr(1) + " mouseup 1");
        if (!back || !gKivTestFrames.WaitMore(kFramesWatched, "frames after the second Ctrl+F"))
            return;
        heldAfter = gKivTestPainted;
        afterBack = sizes.Count();
        stayedBack = !KivGrund_IsInFullScreenMode() && !sizes.Full();
        if (!KivTest_WaitForKeys()) return;
        KivTest_Shell("xdotool keydown ctrl key q keyup ctrl");
    });
    KivGrund_SetShellServices({});
    ASSERT_GT(painted, 0) << "the first stroke did not paint";
    ASSERT_TRUE(on) << "Ctrl+F did not switch to full screen";
    EXPECT_EQ(afterOn, switches ? 1 : 0) << "the window's size switches after one Ctrl+F";
    EXPECT_TRUE(stayedOn) << "full screen did not stay";
    ASSERT_TRUE(back) << "the second Ctrl+F did not switch back to the window";
    EXPECT_EQ(afterBack, switches ? 2 : 0) << "the window's size switches after two Ctrl+F";
    EXPECT_TRUE(stayedBack) << "the window did not stay out of full screen";
    EXPECT_GT(heldBefore, beforeHeld) << "the held press drew nothing before the switch";
    if (switches)
        EXPECT_LE(heldAfter - heldBefore, (heldBefore - beforeHeld) / 4)
            << "the press held across the switch drew on after it (" << heldBefore - beforeHeld
            << " painted before the switch, " << heldAfter - heldBefore << " after)";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
    EXPECT_GT(KivTest_TopLayerMap(picture).size(), 16u) << "the stroke was not saved";
}
