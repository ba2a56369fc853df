// F10 in the real program under Xvfb: the system menu bar's menus open as menu windows inside
// the program's window, and real X clicks on "Apple Menu" and then on "Quit" end the program
// through the quit sequence with 0. The program's frames find where the rows were drawn;
// the clicks are X input like any user's.
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/tests/WimblecrawDriven.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "ui/KivDesktop.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivUiShell.h"
#include "host/testing/KivTestWait.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The row of the menu titled `title` whose label is `label`, in window pixels; false when no
// such menu or row has been drawn yet, or while the menu opens (it takes no input then).
bool RowPixels(const char* title, const char* label, int* px, int* py) {
    if (!gKiv_Desktop) return false;
    for (cKiv_Window* w = gKiv_Desktop->GetBackMost(); w; w = w->GetNextInFront()) {
        int32_t state, event;
        w->GetState(&state, &event);
        if (!w->IsMenuWindow() || state != kKivWindowSteady) continue;
        const kiv::ui::MenuList* list = static_cast<cKiv_Window_Lite*>(w)->GetMenuList();
        if (!list || !list->GetTitle() || std::strcmp(list->GetTitle(), title) != 0) continue;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            const KivMenuItem* item = list->ItemAt(i);
            if (!item->label || std::strcmp(item->label, label) != 0) continue;
            const KivMouseZone* z = w->GetMouseSurface()->FindZone(i + 1);
            if (!z) return false;
            float x, y, ww, hh;
            w->GetRect(&x, &y, &ww, &hh);
            const float h = float(KivGL_ViewSize.height);
            *px = int((x + z->x + KivGL_ViewPlane.width / 2) * h);
            *py = int((0.5f - (y + z->y)) * h);
            return true;
        }
    }
    return false;
}

// Where the driver clicks next: 0 nothing found yet, 1 the bar's "Apple Menu" row, 2 "Quit".
std::atomic<int> gStage{0};
std::atomic<int> gX{0}, gY{0};

void Frame() {
    wimblecraw::OnFrame();
    int x = 0, y = 0;
    if (RowPixels("Apple Menu", "Quit", &x, &y)) {
        gX = x, gY = y, gStage = 2;
    } else if (RowPixels("Menus", "Apple Menu", &x, &y)) {
        gX = x, gY = y, gStage = 1;
    }
}

bool WaitForStage(int stage) {
    if (!KivTest_PollUntil([&] { return gStage >= stage; }, kKivTestDeadlineSeconds)) return false;
    // A frame more, so the row's zone is the one the click meets.
    return gKivTestFrames.WaitMore(2, "a frame after the row was drawn");
}

} // namespace

TEST(WimblecrawMenus, F10OpensTheMenuBarAndQuitEndsTheProgram) {
    const std::string home = KivTest_MakeTempFolder("wimblecraw-menus");
    ASSERT_FALSE(home.empty());
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    KivTest_StartProgram(Frame);

    std::atomic<bool> barShown{false}, quitShown{false};
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        auto clickAt = [&w](int x, int y) {
            KivTest_Shell("xdotool mousemove --window " + w + " " + std::to_string(x) + " " +
                          std::to_string(y) + " click 1");
        };
        KivTest_Shell("xdotool mousemove --window " + w + " 40 40");
        gKivTestFrames.WaitMore(3, "the frames after the pointer's move");
        KivTest_Shell("xdotool key F10");
        if (!(barShown = WaitForStage(1))) return;
        clickAt(gX, gY);
        if (!(quitShown = WaitForStage(2))) return;
        clickAt(gX, gY);
    });
    KivGrund_SetShellServices({});
    std::error_code ec;
    std::filesystem::remove_all(home, ec);

    EXPECT_TRUE(barShown.load()) << "F10 opened no menu bar";
    EXPECT_TRUE(quitShown.load()) << "the click on \"Apple Menu\" opened no sub-menu";
    EXPECT_FALSE(run.forced) << "the click on \"Quit\" did not end the program";
    EXPECT_EQ(run.rc, 0);
    EXPECT_TRUE(KivGrund_IsQuitConfirmed());
}
