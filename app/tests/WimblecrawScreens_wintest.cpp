// The real program on an X server of two screens: the window opens on the screen DISPLAY
// names, sized for that screen, and Ctrl+Q quits it there.
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"

#include <string>

namespace {

// The screen number serves twice, as the suffix put on DISPLAY and as the number expected back
// from the X server. Both sizes are 4:3, as 720 by 540 and 896 by 672, and they differ so that a
// window sized for the wrong screen fails too.
struct NamedScreen {
    const char* name;
    int screen;
    int windowW, windowH; // 0.71 of that screen's height, at 4:3
};

void PrintTo(const NamedScreen& s, std::ostream* os) {
    *os << s.name;
}

class WimblecrawScreens : public ::testing::TestWithParam<NamedScreen> {};

// The window's X screen and size; screen -1 when it cannot be read.
void WindowPlace(unsigned long window, int* screen, int* w, int* h) {
    *screen = -1;
    // A null name makes Xlib read DISPLAY, which the test has set by then. Window ids hold for the
    // whole server, so the window is found whichever screen that name picks.
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XWindowAttributes a;
    // The screen comes from the window's own attributes, not from the connection's default, which
    // would just repeat DISPLAY. It points into the connection's data, so its number is taken
    // before the connection closes.
    if (XGetWindowAttributes(d, window, &a)) {
        *screen = XScreenNumberOfScreen(a.screen);
        *w = a.width;
        *h = a.height;
    }
    XCloseDisplay(d);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Named, WimblecrawScreens,
                         ::testing::Values(NamedScreen{"First", 0, 720, 540},
                                           NamedScreen{"Second", 1, 896, 672}),
                         [](const ::testing::TestParamInfo<NamedScreen>& info) {
                             return std::string(info.param.name);
                         });

TEST_P(WimblecrawScreens, TheWindowOpensOnTheScreenDisplayNames) {
    const NamedScreen named = GetParam();
    OwnDisplay display({"1024x768x24", "1280x1024x24"});
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    // The suffix picks the default screen of the server: a display ":7" with screen 1 becomes
    // ":7.1".
    const std::string name =
        std::string(std::getenv("DISPLAY")) + "." + std::to_string(named.screen);
    setenv("DISPLAY", name.c_str(), 1);
    KivTestHome home;
    KivTest_StartProgram(KivTest_FrameWatchingPaint);

    int screen = -1, w = 0, h = 0;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
        // Read before Ctrl+Q, since the window goes with the program. If no window came, screen
        // stays -1 and the check below fails.
        WindowPlace(id, &screen, &w, &h);
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    EXPECT_EQ(screen, named.screen) << "the window opened on another screen than " << name;
    EXPECT_EQ(w, named.windowW);
    EXPECT_EQ(h, named.windowH);
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}
