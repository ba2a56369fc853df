// The real program under Xvfb when the quit cannot save: a stroke saved, a second stroke,
// then a full disk (a file-size limit, which holds for root too) and Ctrl+Q. The quit is
// held with the question of what to do, naming the drawing and the full disk; "Quit Anyway"
// ends the program with the unsaved-work status and the drawing on disk is byte for byte the
// one saved before. The question's shot is wimblecraw_unsaved_quit.png in the build folder.
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/tests/WimblecrawDriven.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestDiskFaults.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlSaveFailure.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivMouseZone.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::atomic<int> gFramesAfterStartup{0};
std::atomic<bool> gSaveAsked{false}, gSaved{false};
std::atomic<bool> gQuestionSteady{false}, gHeld{false};
std::atomic<int> gAnywayX{0}, gAnywayY{0};
std::mutex gTextMutex;
std::string gFailure;

void Frame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
    // The save a deactivation makes, on the main thread.
    if (gSaveAsked.exchange(false)) {
        wimblecraw::SaveCurrentDrawing();
        gSaved = true;
    }
    cKiv_Window* q =
        gKiv_Desktop ? gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion) : nullptr;
    int32_t state = 0, event = 0;
    if (q) q->GetState(&state, &event);
    const KivMouseZone* z = q ? q->GetMouseSurface()->FindZone(kKivZoneThird) : nullptr;
    if (!z || state != kKivWindowSteady) return;
    int x = 0, y = 0;
    KivTest_ZonePixels(q, z, &x, &y);
    gAnywayX = x, gAnywayY = y;
    {
        std::lock_guard<std::mutex> lock(gTextMutex);
        gFailure = QvlSaveFailure_Lines(c_QvlPortfolio::Get()->LastSaveFailure());
    }
    gHeld = !gKiv_Desktop->IsQuitting();
    gQuestionSteady = true;
}

bool WaitFor(const std::atomic<bool>& flag, const char* what) {
    return KivTest_WaitFor(what, [&] { return flag.load(); });
}

} // namespace

TEST(WimblecrawUnsavedQuit, AFullDiskHoldsTheQuitAsksAndQuitAnywayLeavesTheDrawing) {
    KivTestHome home;
    const std::string portfolio = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
    KivTest_StartProgram(Frame);
    KivTestFileSizeLimit limit;
    std::map<std::string, std::string> saved;
    std::vector<uint8_t> shot;
    int32_t shotW = 0, shotH = 0;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gFramesAfterStartup, 12);
        KivTest_Stroke(w, 200, 150, 400, 300);
        gSaveAsked = true;
        if (!WaitFor(gSaved, "the save")) return;
        saved = KivTest_SubfolderFiles(portfolio);
        KivTest_Stroke(w, 200, 350, 450, 250);
        limit.Set(2000); // the small files fit, no layer map does
        KivTest_Shell("xdotool key ctrl+q");
        if (!WaitFor(gQuestionSteady, "the question on the unsaved drawing")) return;
        limit.Lift(); // for the shot's file
        shot = KivTest_GrabWindow(w, "wimblecraw_unsaved_quit.png", &shotW, &shotH);
        limit.Set(2000);
        KivTest_Shell("xdotool mousemove --window " + w + " " + std::to_string(gAnywayX.load()) +
                      " " + std::to_string(gAnywayY.load()) + " click 1");
    });
    limit.Lift();
    KivGrund_SetShellServices({});
    EXPECT_FALSE(run.forced) << "\"Quit Anyway\" did not end the program";
    EXPECT_TRUE(gHeld.load()) << "the question never came up, or the quit went on";
    EXPECT_EQ(run.rc, wimblecraw::kUnsavedExitStatus);
    EXPECT_FALSE(shot.empty());
    {
        std::lock_guard<std::mutex> lock(gTextMutex);
        EXPECT_NE(gFailure.find("The drawing \"Noname\" could not be saved."), std::string::npos)
            << gFailure;
        EXPECT_NE(gFailure.find("The disk is full."), std::string::npos) << gFailure;
    }
    bool hasMap = false;
    for (const auto& [name, bytes] : saved)
        hasMap = hasMap || name.find(".LayMap") != std::string::npos;
    EXPECT_TRUE(hasMap) << "the first stroke was saved";
    EXPECT_TRUE(KivTest_SubfolderFiles(portfolio) == saved) << "the drawing on disk changed";
}
