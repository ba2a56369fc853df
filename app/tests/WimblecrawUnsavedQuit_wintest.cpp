// The real program under Xvfb when the quit cannot save: a stroke saved, a second stroke,
// then a full disk (a file-size limit, which holds for root too) and Ctrl+Q. The quit is
// held with the question of what to do, naming the drawing and the full disk; "Quit Anyway"
// ends the program with the unsaved-work status and the drawing on disk is byte for byte the
// one saved before. The question's shot is wimblecraw_unsaved_quit.png in the build folder.
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/WimblecrawPortfolio.h"
#include "app/tests/WimblecrawDriven.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestDiskFaults.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "picture/QvlSaveFailure.h"
#include "platform/KivGL.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivMouseZone.h"
#include "ui/tests/KivUiShot.h"

#include <algorithm>
#include <csignal>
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
std::atomic<bool> gIdle{false}; // the desktop has stopped drawing for want of input
std::atomic<int> gAnywayX{0}, gAnywayY{0};
std::atomic<int> gPainted{-1}; // painted pixels of the current layer, every eighth
std::mutex gTextMutex;
std::string gFailure;

void Frame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
    gPainted = KivTest_CountPainted(8);
    gIdle = gKiv_Desktop && gKiv_Desktop->GetIdleTime() >= gKiv_Desktop->GetIdleLimit();
    // The save a deactivation makes, on the main thread.
    if (gSaveAsked.exchange(false)) {
        wimblecraw::SaveCurrentDrawing();
        gSaved = true;
    }
    int x = 0, y = 0;
    if (!KivTest_SteadyQuestion(&x, &y)) return;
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
        if (!KivTest_WaitForKeys()) return;
        // Each step once the program has taken the last: a busy machine reads input late.
        KivTest_Stroke(w, 200, 150, 400, 300);
        if (!KivTest_WaitFor("the first stroke", [] { return gPainted > 0; })) return;
        gSaveAsked = true;
        if (!WaitFor(gSaved, "the save")) return;
        saved = KivTest_SubfolderFiles(portfolio);
        const int before = gPainted;
        KivTest_Stroke(w, 200, 350, 450, 250);
        if (!KivTest_WaitFor("the second stroke", [&] { return gPainted > before; })) return;
        if (!KivTest_WaitForKeys()) return;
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
        // A first run's drawing, named as the slot list names it from the start.
        EXPECT_NE(gFailure.find("The drawing \"Drawing 1\" could not be saved."), std::string::npos)
            << gFailure;
        EXPECT_NE(gFailure.find("The disk is full."), std::string::npos) << gFailure;
    }
    bool hasMap = false;
    for (const auto& [name, bytes] : saved)
        hasMap = hasMap || name.find(".LayMap") != std::string::npos;
    EXPECT_TRUE(hasMap) << "the first stroke was saved";
    EXPECT_TRUE(KivTest_SubfolderFiles(portfolio) == saved) << "the drawing on disk changed";
}

// SIGTERM (a logout, a session manager) while the save cannot be done, once the desktop has
// stopped drawing for want of input: the question is drawn at once, with no input to wake it.
TEST(WimblecrawUnsavedQuit, ASigtermThatCannotSaveShowsTheQuestionAtOnce) {
    KivTestHome home;
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1);
    gQuestionSteady = false, gHeld = false;
    KivTest_StartProgram(Frame);
    KivTestFileSizeLimit limit;
    std::vector<uint8_t> before, shot;
    int32_t shotW = 0, shotH = 0;
    bool shown = false;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gFramesAfterStartup, 12);
        KivTest_Stroke(w, 200, 150, 400, 300);
        gKivTestFrames.WaitMore(10, "frames after the stroke");
        // Long enough without input that the desktop draws no more.
        if (!WaitFor(gIdle, "the desktop idle")) return;
        before = KivTest_GrabWindow(w, "wimblecraw_sigterm_before.png", &shotW, &shotH);
        limit.Set(2000);
        kill(getpid(), SIGTERM);
        if (!WaitFor(gQuestionSteady, "the question on the unsaved drawing")) return;
        limit.Lift();
        shown = KivTest_WaitForChange(w, "wimblecraw_sigterm_question.png", "the question drawn",
                                      before);
        limit.Set(2000);
        KivTest_ClickAt(w, gAnywayX, gAnywayY);
    });
    limit.Lift();
    KivGrund_SetShellServices({});
    EXPECT_TRUE(gHeld.load()) << "the question never came up, or the quit went on";
    EXPECT_TRUE(shown) << "the question was not drawn";
    EXPECT_FALSE(run.forced) << "\"Quit Anyway\" did not end the program";
    EXPECT_EQ(run.rc, wimblecraw::kUnsavedExitStatus);
}

namespace {

// What the second test's frames see of the question, taken on the main thread.
struct Asked {
    std::atomic<int> frames{0}, afterStartup{0};
    std::atomic<bool> listSlots{false}, listed{false};
    std::atomic<int> steadyFrame{-1};
    // The question's place (world units) and its rectangle in window pixels.
    std::atomic<float> x{1}, y{1};
    std::atomic<int> left{0}, top{0}, right{0}, bottom{0};
    std::atomic<int> anywayX{0}, anywayY{0};
    std::mutex mutex;
    std::string words;
} gAsked;

void AskedFrame() {
    KivTest_FrameAfterStartup(&gAsked.afterStartup);
    ++gAsked.frames;
    // The slot list as the menu builds it each time it opens: the fresh drawing becomes
    // "Drawing 1".
    if (gAsked.listSlots.exchange(false)) {
        wimblecraw::WorkInProgressMenu slots(1);
        gAsked.listed = true;
    }
    cKiv_Window* q =
        gKiv_Desktop ? gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion) : nullptr;
    int32_t state = 0, event = 0;
    if (q) q->GetState(&state, &event);
    const KivMouseZone* z = q ? q->GetMouseSurface()->FindZone(kKivZoneThird) : nullptr;
    if (!z || state != kKivWindowSteady || gAsked.steadyFrame >= 0) return;
    float x, y, w, h;
    q->GetRect(&x, &y, &w, &h);
    gAsked.x = x, gAsked.y = y;
    const float px = float(KivGL_ViewSize.height), half = KivGL_ViewPlane.width / 2;
    // The frame's border and the shadow reach a little beyond the rectangle.
    constexpr int kBeyond = 8;
    gAsked.left = int((x - w / 2 + half) * px) - kBeyond;
    gAsked.right = int((x + w / 2 + half) * px) + kBeyond;
    gAsked.top = int((0.5f - (y + h / 2)) * px) - kBeyond;
    gAsked.bottom = int((0.5f - (y - h / 2)) * px) + kBeyond;
    int ax = 0, ay = 0;
    KivTest_ZonePixels(q, z, &ax, &ay);
    gAsked.anywayX = ax, gAsked.anywayY = ay;
    {
        std::lock_guard<std::mutex> lock(gAsked.mutex);
        gAsked.words = wimblecraw::UnsavedWorkQuestionText();
    }
    gAsked.steadyFrame = gAsked.frames.load();
}

// The part of an A, R, G, B shot inside a rectangle, clipped to the shot.
std::vector<uint8_t> Crop(const std::vector<uint8_t>& shot, int32_t w, int32_t h, int l, int t,
                          int r, int b, int32_t* cw, int32_t* ch) {
    l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, int(w)), b = std::min(b, int(h));
    *cw = std::max(r - l, 0), *ch = std::max(b - t, 0);
    std::vector<uint8_t> out(size_t(*cw) * size_t(*ch) * 4);
    for (int32_t row = 0; row < *ch; ++row)
        std::copy_n(&shot[(size_t(t + row) * size_t(w) + size_t(l)) * 4], size_t(*cw) * 4,
                    &out[size_t(row) * size_t(*cw) * 4]);
    return out;
}

} // namespace

// The question with a reason of three lines (the drawing, the portfolio's list and a full
// disk, so small a limit that no file fits): every line and every button label whole, the
// drawing named as the slot list names it, the box centred on the window although the last
// press was elsewhere. The question's own rectangle is compared with its golden.
TEST(WimblecrawUnsavedQuit, TheQuestionShowsEveryWordAndNamesTheDrawingAsTheSlotListDoes) {
    KivTestHome home;
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1); // the fonts, so that words show
    KivTest_StartProgram(AskedFrame);
    KivTestFileSizeLimit limit;
    std::vector<uint8_t> shot;
    int32_t shotW = 0, shotH = 0;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        if (!KivTest_WaitFor("frames after the start-up", [] { return gAsked.afterStartup >= 12; }))
            return;
        // Pressed well away from the centre, and clear of where the question shows.
        KivTest_Stroke(w, 220, 480, 320, 560);
        gAsked.listSlots = true;
        if (!KivTest_WaitFor("the slot list", [] { return gAsked.listed.load(); })) return;
        // Away from the question's buttons, so that none glows in the shot.
        KivTest_Shell("xdotool mousemove --window " + w + " 2 2");
        if (!KivTest_WaitForKeys()) return;
        limit.Set(32); // not even the portfolio's list fits
        KivTest_Shell("xdotool key ctrl+q");
        if (!KivTest_WaitFor("the question, steady", [] { return gAsked.steadyFrame >= 0; }))
            return;
        // Frames enough for any hover's glow to fade.
        const int settled = gAsked.steadyFrame + 30;
        if (!KivTest_WaitFor("frames after the question", [&] { return gAsked.frames >= settled; }))
            return;
        limit.Lift(); // for the shot's file
        shot = KivTest_GrabWindow(w, "wimblecraw_unsaved_question_window.png", &shotW, &shotH);
        limit.Set(32);
        KivTest_Shell("xdotool mousemove --window " + w + " " +
                      std::to_string(gAsked.anywayX.load()) + " " +
                      std::to_string(gAsked.anywayY.load()) + " click 1");
    });
    limit.Lift();
    KivGrund_SetShellServices({});
    EXPECT_FALSE(run.forced) << "\"Quit Anyway\" did not end the program";
    EXPECT_EQ(run.rc, wimblecraw::kUnsavedExitStatus);
    {
        std::lock_guard<std::mutex> lock(gAsked.mutex);
        EXPECT_EQ(gAsked.words, "The drawing \"Drawing 1\" could not be saved.\r"
                                "The portfolio's list of drawings could not be saved.\r"
                                "The disk is full.\r"
                                "Please free some room on the disk\r"
                                "and try again,\r"
                                "or quit anyway and lose the changes not saved.");
    }
    EXPECT_NEAR(gAsked.x.load(), 0.0f, 1e-4f) << "the question is centred on the window";
    EXPECT_NEAR(gAsked.y.load(), 0.0f, 1e-4f) << "the question is centred on the window";
    ASSERT_FALSE(shot.empty());
    int32_t cw = 0, ch = 0;
    const std::vector<uint8_t> question =
        Crop(shot, shotW, shotH, gAsked.left, gAsked.top, gAsked.right, gAsked.bottom, &cw, &ch);
    ASSERT_GT(cw, 0);
    ASSERT_GT(ch, 0);
    KivUiShot_ExpectGolden(
        question, cw, ch, std::string(KIV_BINARY_DIR) + "/wimblecraw_unsaved_question.png",
        std::string(KIV_SOURCE_DIR) + "/app/tests/fixtures/wimblecraw_unsaved_question_golden.png");
}

namespace {

// What the settings test's frames see, taken on the main thread.
struct SettingsAsked {
    std::atomic<int> afterStartup{0};
    std::atomic<bool> saveAsked{false}, saved{false}, steady{false}, held{false};
    std::atomic<int> tryAgainX{0}, tryAgainY{0};
    std::mutex mutex;
    std::string words;
} gSettingsAsked;

void SettingsFrame() {
    SettingsAsked& a = gSettingsAsked;
    KivTest_FrameAfterStartup(&a.afterStartup);
    if (a.saveAsked.exchange(false)) {
        wimblecraw::SaveCurrentDrawing();
        a.saved = true;
    }
    cKiv_Window* q =
        gKiv_Desktop ? gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion) : nullptr;
    int32_t state = 0, event = 0;
    if (q) q->GetState(&state, &event);
    const KivMouseZone* z = q ? q->GetMouseSurface()->FindZone(kKivZoneOk) : nullptr;
    if (!z || state != kKivWindowSteady || a.steady) return;
    int x = 0, y = 0;
    KivTest_ZonePixels(q, z, &x, &y);
    a.tryAgainX = x, a.tryAgainY = y;
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        a.words = wimblecraw::UnsavedWorkQuestionText();
    }
    a.held = !gKiv_Desktop->IsQuitting();
    a.steady = true;
}

} // namespace

// The drawing saved and a setting changed, a full disk that the settings file alone meets (it
// is written last and is larger than the files the quit rewrites): Ctrl+Q is held with the
// question naming the settings; "Try Again" once there is room writes them and quits with 0.
TEST(WimblecrawUnsavedQuit, SettingsThatCannotBeWrittenHoldTheQuitUntilTryAgainWritesThem) {
    KivTestHome home;
    const std::string settings = home.Path(".local/share/Kivlane/Wbc/DATA2.BIN");
    KivTest_StartProgram(SettingsFrame);
    KivTestFileSizeLimit limit;
    SettingsAsked& a = gSettingsAsked;
    bool writtenWhileHeld = true;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(a.afterStartup, 12);
        KivTest_Stroke(w, 200, 150, 400, 300);
        a.saveAsked = true;
        if (!WaitFor(a.saved, "the save")) return;
        // As the start wrote them with the first drawing's slot.
        const std::string before = KivTestHome::Get(settings);
        // A setting changed (the panels' side), so that the quit has them to write: a file
        // that holds them already loses nothing.
        KivTest_Shell("xdotool key Tab");
        gKivTestFrames.WaitMore(6, "frames after the key");
        if (!KivTest_WaitForKeys()) return;
        limit.Set(2000); // the list of drawings fits, the settings do not
        KivTest_Shell("xdotool key ctrl+q");
        if (!WaitFor(a.steady, "the question on the settings")) return;
        writtenWhileHeld = KivTestHome::Get(settings) != before;
        limit.Lift();
        KivTest_Shell("xdotool mousemove --window " + w + " " + std::to_string(a.tryAgainX.load()) +
                      " " + std::to_string(a.tryAgainY.load()) + " click 1");
    });
    limit.Lift();
    KivGrund_SetShellServices({});
    EXPECT_FALSE(run.forced) << "\"Try Again\" did not end the program";
    EXPECT_TRUE(a.held.load()) << "the quit went on without the settings";
    EXPECT_FALSE(writtenWhileHeld);
    EXPECT_EQ(run.rc, 0);
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        EXPECT_EQ(a.words, "The settings and the Work In Progress list could not be saved.\r"
                           "The disk is full.\r"
                           "Please free some room on the disk\r"
                           "and try again,\r"
                           "or quit anyway and lose the changes not saved.");
    }
    EXPECT_GT(KivTestHome::Get(settings).size(), 2000u) << "written whole by Try Again";
}
