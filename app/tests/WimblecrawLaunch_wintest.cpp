// The launch end to end on a display of its own (1024 x 768, as a small laptop's) under a
// temporary home: the first frames show the new drawing fitted in the window (its shot is
// written into the build folder and compared with the golden one); F10 opens the File
// menu's slot menu and the Edit menu with Undo and Redo disabled; "Quit" ends the program
// with 0 and leaves the settings file and one picture folder; the next run finds that
// picture current.
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/WimblecrawPortfolio.h"
#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "foundation/KivHandle.h"
#include "picture/QvlPic.h"
#include "picture/QvlUndo.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "ui/KivDesktop.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivUiShell.h"
#include "host/HostImage.h"
#include "ui/tests/KivUiShot.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// One step of the menu script: click the row `label` of the menu titled `title`.
struct Step {
    const char* title;
    const char* label;
};
const Step kSteps[] = {
    {"Menus", "File"}, {"File", "Work In Progress..."}, {"Current Drawing", "All Work In Progress"},
    {"Menus", "Edit"}, {"Menus", "Apple Menu"},         {"Apple Menu", "Quit"},
};
constexpr int kStepCount = int(std::size(kSteps));

// The menu window titled `title`, steady (or shown in any state), or null.
cKiv_Window_Lite* SteadyMenu(const char* title, bool steady = true) {
    if (!gKiv_Desktop) return nullptr;
    for (cKiv_Window* w = gKiv_Desktop->GetBackMost(); w; w = w->GetNextInFront()) {
        int32_t state, event;
        w->GetState(&state, &event);
        if (!w->IsMenuWindow() ||
            (steady ? state != kKivWindowSteady
                    : w->GetDeleteRequest() || w->IsClosed() || w->IsHidden()))
            continue;
        auto* lite = static_cast<cKiv_Window_Lite*>(w);
        const kiv::ui::MenuList* list = lite->GetMenuList();
        if (list && list->GetTitle() && std::strcmp(list->GetTitle(), title) == 0) return lite;
    }
    return nullptr;
}

const KivMenuItem* FindItem(cKiv_Window_Lite* menu, const char* label, int32_t* index) {
    const kiv::ui::MenuList* list = menu ? menu->GetMenuList() : nullptr;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        const KivMenuItem* item = list->ItemAt(i);
        if (item->label && std::strcmp(item->label, label) == 0) {
            *index = i;
            return item;
        }
    }
    return nullptr;
}

bool RowPixels(const Step& step, int* px, int* py) {
    cKiv_Window_Lite* menu = SteadyMenu(step.title);
    int32_t i = 0;
    if (!FindItem(menu, step.label, &i)) return false;
    const KivMouseZone* z = menu->GetMouseSurface()->FindZone(i + 1);
    if (!z) return false;
    KivTest_ZonePixels(menu, z, px, py);
    return true;
}

// What the frames saw; written on the main thread, read by the driver.
std::atomic<int> gStep{0}, gFoundStep{-1};
std::atomic<bool> gBarPresent{false}; // the menu bar, steady or not
std::atomic<int> gX{0}, gY{0};
std::atomic<int> gSlotItems{-1}, gUndoEnabled{-1}, gRedoEnabled{-1};
std::atomic<int> gFramesAfterStartup{0};
std::string gSlot0Label;
std::mutex gSeenMutex;

void Frame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
    if (cKiv_Window_Lite* slots = SteadyMenu("Work In Progress")) {
        const kiv::ui::MenuList* list = slots->GetMenuList();
        std::lock_guard<std::mutex> lock(gSeenMutex);
        gSlotItems = list->GetCount();
        if (list->GetCount() > 0) gSlot0Label = list->ItemAt(0)->label;
    }
    int32_t i = 0;
    if (const KivMenuItem* undo = FindItem(SteadyMenu("Edit"), "Undo", &i)) {
        gUndoEnabled = undo->enabled;
        if (const KivMenuItem* redo = FindItem(SteadyMenu("Edit"), "Redo", &i))
            gRedoEnabled = redo->enabled;
    }
    gBarPresent = SteadyMenu("Menus", false) != nullptr;
    const int step = gStep;
    int x = 0, y = 0;
    if (step < kStepCount && RowPixels(kSteps[step], &x, &y)) {
        gX = x, gY = y;
        gFoundStep = step;
    }
}

// The row of the step drawn in its steady menu, and a frame more, so that the row's zone is
// the one the click meets.
bool WaitFound(int step) {
    const std::string what = std::string("the row \"") + kSteps[step].label + "\" of the menu \"" +
                             kSteps[step].title + "\"";
    return KivTest_WaitFor(what, [&] { return gFoundStep == step; }) &&
           gKivTestFrames.WaitMore(2, what + ", a frame after it was drawn");
}

std::vector<std::string> PictureFolders(const std::string& home) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e :
         fs::directory_iterator(home + "/.local/share/Kivlane/Wimblecraw_Stuff/Portfolio", ec))
        if (e.is_directory() && e.path().filename() != "Portfolio_Data")
            names.push_back(e.path().filename());
    return names;
}

uint32_t CurrentIdOnDisk(const std::string& home) {
    std::ifstream in(home + "/.local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Portfolio_Data/"
                            "Pfo.Head",
                     std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint32_t current = 0, highest = 0;
    if (!c_QvlPortfolio::ParseHeaderRecord(bytes.data(), uint32_t(bytes.size()), &current,
                                           &highest))
        return 0;
    return current;
}

} // namespace

TEST(WimblecrawLaunch, ShowsTheDrawingOpensTheMenusQuitsAndComesBackToTheDrawing) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    const std::string home = KivTest_MakeTempFolder("wimblecraw-launch");
    ASSERT_FALSE(home.empty());
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    KivTest_StartProgram(Frame);

    std::atomic<int> stepsDone{0};
    std::vector<uint8_t> shot;
    int32_t shotW = 0, shotH = 0;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForStartedWindow(gFramesAfterStartup);
        if (!id) return;
        const std::string w = std::to_string(id);
        // The drawing a few frames after the start-up finished.
        shot = KivTest_GrabWindow(w, "wimblecraw_grab.png", &shotW, &shotH);
        for (int s = 0; s < kStepCount; ++s) {
            gStep = s;
            // The menu bar may be hidden, or closing after the last click: F10 shows it.
            if (std::strcmp(kSteps[s].title, "Menus") == 0) {
                if (!KivTest_WaitFor("the menu bar steady or gone",
                                     [&] { return gFoundStep == s || !gBarPresent; }))
                    return;
                if (gFoundStep != s) KivTest_Shell("xdotool key F10");
            }
            if (!WaitFound(s)) return;
            const std::string click = "mousemove --window " + w + " " + std::to_string(gX) + " " +
                                      std::to_string(gY) + " click 1";
            // "Quit" ends the frames.
            if (s + 1 < kStepCount)
                KivTest_Input(click);
            else
                KivTest_Shell("xdotool " + click);
            stepsDone = s + 1;
        }
    });
    KivGrund_SetShellServices({});

    EXPECT_EQ(stepsDone.load(), kStepCount)
        << "stopped before clicking \"" << kSteps[std::min(stepsDone.load(), kStepCount - 1)].label
        << "\"";
    EXPECT_FALSE(run.forced) << "\"Quit\" did not end the program";
    EXPECT_EQ(run.rc, 0);
    EXPECT_EQ(gSlotItems.load(), 12) << "ten slots, a separator and the help on saving";
    EXPECT_EQ(gSlot0Label, "not started yet") << "the new drawing, blank, in slot 1";
    EXPECT_EQ(gUndoEnabled.load(), 0);
    EXPECT_EQ(gRedoEnabled.load(), 0);

    ASSERT_FALSE(shot.empty()) << "the start-up never finished";
    EXPECT_EQ(shotW, 720);
    EXPECT_EQ(shotH, 540);
    // The paper shows in the middle of the window.
    const uint8_t* mid = &shot[(size_t(shotH / 2) * shotW + shotW / 2) * 4];
    EXPECT_NEAR(mid[1], 0x59, 2);
    EXPECT_NEAR(mid[2], 0x27, 2);
    EXPECT_NEAR(mid[3], 0x20, 2);
    KivUiShot_ExpectGolden(
        shot, shotW, shotH, std::string(KIV_BINARY_DIR) + "/wimblecraw_first_frames.png",
        std::string(KIV_SOURCE_DIR) + "/app/tests/fixtures/wimblecraw_first_frames_golden.png");

    EXPECT_TRUE(fs::exists(home + "/.local/share/Kivlane/Wbc/DATA2.BIN"));
    ASSERT_EQ(PictureFolders(home).size(), 1u);
    const uint32_t current = CurrentIdOnDisk(home);
    EXPECT_NE(current, 0u);

    // The next run, as its own process: it makes no new drawing and keeps this one current.
    const std::string program = std::string(KIV_BINARY_DIR) + "/app/wimblecraw";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    KivTest_GiveDataTheFonts();
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    const unsigned long next = KivTest_WaitForWindow("Wimblecraw");
    EXPECT_NE(next, 0u);
    int32_t nextW = 0, nextH = 0;
    if (next)
        KivTest_WaitForGrab(std::to_string(next), "wimblecraw_next_grab.png",
                            "the next run's drawing", KivTest_ShowsNewPaper, &nextW, &nextH);
    kill(pid, SIGTERM);
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(PictureFolders(home).size(), 1u);
    EXPECT_EQ(CurrentIdOnDisk(home), current);
    std::error_code ec;
    fs::remove_all(home, ec);
}

namespace {

std::atomic<int> gUndoCount{-1}, gRedoCount{-1};

void CountingFrame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (pic && pic->undo) gUndoCount = pic->undo->UndoCount(), gRedoCount = pic->undo->RedoCount();
}

} // namespace

// The Edit menu's key equivalent takes command-z before the key hook: one press, one undo.
TEST(WimblecrawLaunch, CommandZUndoesOnceAndCommandShiftZRedoes) {
    OwnDisplay display;
    ASSERT_TRUE(display.Ready()) << "no Xvfb of our own";
    KivTestHome home;
    KivTest_StartProgram(CountingFrame);

    std::atomic<int> afterStrokes{-1}, afterUndo{-1}, redoAfterUndo{-1}, afterRedo{-1};
    std::atomic<bool> closeSent{false};
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gFramesAfterStartup, 12);
        KivTest_Stroke(w, 200, 150, 400, 200);
        KivTest_Stroke(w, 200, 300, 400, 350);
        KivTest_WaitFor("the strokes' undo steps", [] { return gUndoCount >= 2; });
        afterStrokes = gUndoCount.load();
        // Each key's change, then frames enough for a second one, should the key make two.
        KivTest_Input("key ctrl+z");
        KivTest_WaitFor("command-z's undo", [&] { return gUndoCount != afterStrokes; });
        gKivTestFrames.WaitMore(3, "the frames after command-z's undo");
        afterUndo = gUndoCount.load(), redoAfterUndo = gRedoCount.load();
        KivTest_Input("key ctrl+shift+z");
        KivTest_WaitFor("command-shift-z's redo", [&] { return gUndoCount != afterUndo; });
        gKivTestFrames.WaitMore(3, "the frames after command-shift-z's redo");
        afterRedo = gUndoCount.load();
        closeSent = KivTest_RequestClose(id);
    });
    KivGrund_SetShellServices({});
    EXPECT_TRUE(closeSent.load());
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(run.rc, 0);
    EXPECT_EQ(afterStrokes.load(), 2) << "two strokes, two steps";
    EXPECT_EQ(afterUndo.load(), 1) << "command-z undid once";
    EXPECT_EQ(redoAfterUndo.load(), 1);
    EXPECT_EQ(afterRedo.load(), 2) << "command-shift-z redid";
}
