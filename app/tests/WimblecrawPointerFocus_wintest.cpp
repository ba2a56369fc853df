// The program on a display of its own where no window manager runs: the window is active while
// the pointer is on it, and the pointer leaving it saves the drawing as losing focus does, also
// when a stroke drags it out and is released outside, whether the keyboard stays with the
// window (as SDL gives it, where no window manager runs) or follows the pointer (X's focus
// PointerRoot, as a window manager that ends leaves it). Back on the window, Ctrl+Q quits. A
// stroke begun while that save still runs is drawn and saved. Ctrl+Z with the pointer off the
// window undoes and shows it at once, and a stroke begun right after coming back is drawn, as
// is one begun as a second start's box, which took the keys, is answered. A save that fails on
// leaving is told once; Ctrl+Q with the pointer off the window then asks and draws its question
// (wimblecraw_quit_off_question.png in the build folder).
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawHomeFiles.h"
#include "app/tests/WimblecrawOwnDisplay.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestDiskFaults.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"
#include "platform/KivGrundApp.h"
#include "picture/QvlSaveFailure.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

void FocusFollowsThePointer() {
    if (Display* d = XOpenDisplay(nullptr)) {
        XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(d, 0);
        XCloseDisplay(d);
    }
}

// The window X gives the keys to (PointerRoot 1, nobody 0).
unsigned long FocusWindow() {
    Window focus = 0;
    if (Display* d = XOpenDisplay(nullptr)) {
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        XCloseDisplay(d);
    }
    return focus;
}

struct Leaving {
    const char* name;
    const char* stroke;     // xdotool's arguments, %w the window
    bool focusToThePointer; // else the focus stays as the program took it
};

void PrintTo(const Leaving& leaving, std::ostream* os) {
    *os << leaving.name;
}

std::string WithWindow(std::string args, const std::string& w) {
    for (size_t at; (at = args.find("%w")) != std::string::npos;) args.replace(at, 2, w);
    return args;
}

class WimblecrawPointerFocus : public ::testing::TestWithParam<Leaving> {};

// A display and a home of the test's own, and where the first drawing is kept in it.
struct OwnRun {
    OwnDisplay display;
    KivTestHome home;
    const std::string picture =
        home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1");
};

// The program's window once started, with the pointer on it and the program active; empty
// when that never came.
std::string ActiveWithThePointerOnIt() {
    const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
    if (!id) return {};
    const std::string w = std::to_string(id);
    KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
    KivTest_Input("mousemove --window " + w + " 450 300");
    if (!KivTest_WaitFor("the program active with the pointer on it",
                         [] { return KivGrund_IsAppActive(); }))
        return {};
    return w;
}

// Stroke A across the top of the window, once drawn: the paint it left; -1 when it never came.
int DrawStrokeA(const std::string& w) {
    KivTest_Stroke(w, 150, 150, 350, 150);
    if (!KivTest_WaitFor("stroke A", [] { return gKivTestPainted > 0; })) return -1;
    return gKivTestPainted;
}

} // namespace

// The window is 720 x 540 at (152, 114) of the 1024 x 768 display: (2, 2) is off it.
constexpr const char* kReleasedThenLeft =
    "mousemove --window %w 200 150 mousedown 1 sleep 0.05 mousemove --window %w 300 220 sleep "
    "0.05 mousemove --window %w 400 300 sleep 0.05 mouseup 1 sleep 0.05 mousemove 2 2";
constexpr const char* kDraggedOff =
    "mousemove --window %w 300 270 mousedown 1 sleep 0.05 mousemove --window %w 500 270 sleep "
    "0.05 mousemove --window %w 700 270 sleep 0.05 mousemove 2 384 sleep 0.05 mouseup 1";
INSTANTIATE_TEST_SUITE_P(
    Strokes, WimblecrawPointerFocus,
    ::testing::Values(Leaving{"ReleasedOnTheWindowThenLeft", kReleasedThenLeft, false},
                      Leaving{"DraggedOffAndReleasedThere", kDraggedOff, false},
                      Leaving{"ReleasedOnTheWindowThenLeftFocusOnThePointer", kReleasedThenLeft,
                              true},
                      Leaving{"DraggedOffAndReleasedThereFocusOnThePointer", kDraggedOff, true}),
    [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

TEST_P(WimblecrawPointerFocus, LeavingTheWindowSavesTheStroke) {
    OwnRun own;
    ASSERT_TRUE(own.display.Ready()) << "no Xvfb of our own";
    const std::string& picture = own.picture;
    KivTest_StartProgram(KivTest_FrameWatchingPaint);

    bool activeOnTheWindow = false, savedOnLeaving = false;
    bool inactiveOff = false, activeBack = false;
    unsigned long focusTaken = 0, id = 0;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gKivTestFramesAfterStartup, 12);
        focusTaken = FocusWindow();
        KivTest_Input("mousemove 2 2");
        if (GetParam().focusToThePointer) FocusFollowsThePointer();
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
    // Where no window manager runs, SDL gives its window the keys when it shows it.
    EXPECT_EQ(focusTaken, id) << "the program's window did not take the keyboard";
    ASSERT_TRUE(activeOnTheWindow);
    EXPECT_TRUE(savedOnLeaving);
    EXPECT_TRUE(inactiveOff) << "the program stayed active with the pointer off the window";
    EXPECT_TRUE(activeBack);
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}

namespace {

// The save that leaving the window makes, held as a slow disk holds it until the driver has
// brought the pointer back and drawn a stroke: all of that then reaches the program at once.
std::atomic<bool> gHoldTheSave{false}, gSaveHeld{false}, gLetTheSaveEnd{false};
std::atomic<bool> gTimerRestarted{false};

void HeldSave(int32_t active) {
    wimblecraw::OnActivation(active);
    if (active && gSaveHeld && !gTimerRestarted.exchange(true)) {
        // Back on the window after the held save: the next frame a whole interval away, so
        // that the press queued behind this activation comes before it, as on a machine where
        // the activation takes no time. A frame between them would end the activating click's
        // turn and let a press taken for one draw all the same.
        KivGrund_Pump().StopVblTimer();
        KivGrund_Pump().StartVblTimer();
    }
    if (active || !gHoldTheSave.exchange(false)) return;
    gSaveHeld = true;
    KivTest_PollUntil([] { return gLetTheSaveEnd.load(); }, kKivTestDeadlineSeconds);
}

void FrameWithAHeldSave() {
    KivGrund_SetActivationCallback(HeldSave);
    KivTest_FrameWatchingPaint();
}

} // namespace

TEST(WimblecrawSaveOnLeaving, AStrokeBegunWhileTheSaveRunsIsDrawnAndSaved) {
    OwnRun own;
    ASSERT_TRUE(own.display.Ready()) << "no Xvfb of our own";
    const std::string& picture = own.picture;
    KivTest_StartProgram(FrameWithAHeldSave);

    bool held = false, drawnB = false;
    std::string savedA;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const std::string w = ActiveWithThePointerOnIt();
        const int paintedA = w.empty() ? -1 : DrawStrokeA(w);
        if (paintedA < 0) return;
        gHoldTheSave = true;
        KivTest_Shell("xdotool mousemove 2 2");
        held = KivTest_WaitFor("the save on leaving", [] { return gSaveHeld.load(); });
        if (!held) return;
        savedA = KivTest_TopLayerMap(picture);
        // The pointer back on the window and stroke B, while the save still runs.
        KivTest_Shell("xdotool " + KivTest_StrokeChain(w, 150, 400, 550, 400));
        gLetTheSaveEnd = true;
        drawnB = KivTest_WaitFor("stroke B drawn", [&] { return gKivTestPainted > paintedA; });
        KivTest_Shell("xdotool key ctrl+q");
    });
    gLetTheSaveEnd = true;
    KivGrund_SetShellServices({});
    ASSERT_TRUE(held);
    EXPECT_GT(savedA.size(), 16u) << "stroke A was not saved on leaving the window";
    EXPECT_TRUE(drawnB) << "the press that began stroke B was taken for an activating click";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
    EXPECT_TRUE(KivTest_TopLayerMap(picture) != savedA) << "stroke B was not saved at the quit";
}

namespace {

// Where the running window is when a second start's box opens.
struct BoxPlace {
    const char* name;
    bool windowMovedAside; // below the box, so that the box going uncovers none of it
};

void PrintTo(const BoxPlace& place, std::ostream* os) {
    *os << place.name;
}

class WimblecrawSecondStartAnswered : public ::testing::TestWithParam<BoxPlace> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Places, WimblecrawSecondStartAnswered,
                         ::testing::Values(BoxPlace{"BoxOverTheWindow", false},
                                           BoxPlace{"WindowBelowTheBox", true}),
                         [](const ::testing::TestParamInfo<BoxPlace>& info) {
                             return std::string(info.param.name);
                         });

// A second start's box takes the keys (the running program counts as left, and saves), and
// its answer gives them back: a stroke begun at once is drawn, as the keys handed back are no
// click. The save is held until the box is answered and the stroke sent, so that the program
// takes the keys coming back and the press together, as on a busy machine. Where the box
// covered none of the window, no redraw of what it uncovers runs between them.
TEST_P(WimblecrawSecondStartAnswered, AStrokeBegunAsTheBoxIsAnsweredIsDrawn) {
    OwnRun own;
    ASSERT_TRUE(own.display.Ready()) << "no Xvfb of our own";
    gHoldTheSave = gSaveHeld = gLetTheSaveEnd = gTimerRestarted = false;
    KivTest_StartProgram(FrameWithAHeldSave);

    bool boxed = false, held = false, drawn = false;
    int secondStatus = -2;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const std::string w = ActiveWithThePointerOnIt();
        if (w.empty()) return;
        if (GetParam().windowMovedAside) {
            // The box is 88 pixels high, a third of the way down the 768 of the display.
            KivTest_Shell("xdotool windowmove " + w + " 0 330 mousemove --window " + w +
                          " 450 300");
            if (!KivTest_WaitFor("the window below the box's place, active", [&] {
                    return KivGrund_IsAppActive() &&
                           KivTest_Shell("xwininfo -id " + w + " | grep 'Absolute upper-left Y'")
                                   .find(" 330") != std::string::npos;
                }))
                return;
        }
        gHoldTheSave = true;
        const pid_t second = KivTest_SpawnProgram(std::string(KIV_BINARY_DIR) +
                                                  "/wimblecraw_box_answered_stderr.txt");
        if (second <= 0) return;
        boxed = KivTest_WaitForFocusedBox(second) != 0;
        held = KivTest_WaitFor("the save on losing the keys to the box",
                               [] { return gSaveHeld.load(); });
        if (boxed) KivTest_Shell("xdotool key Return");
        secondStatus = KivTest_WaitForExit(second);
        KivTest_EndIfRunning(second);
        // Below the box, which is over the window's upper middle where it was not moved.
        KivTest_Shell("xdotool " + KivTest_StrokeChain(w, 150, 400, 550, 400));
        gLetTheSaveEnd = true;
        drawn = KivTest_WaitFor("the stroke begun as the box was answered",
                                [] { return gKivTestPainted > 0; });
        KivTest_Shell("xdotool key ctrl+q");
    });
    gLetTheSaveEnd = true;
    KivGrund_SetShellServices({});
    ASSERT_TRUE(boxed) << "the second start's box did not take the keyboard";
    ASSERT_TRUE(held) << "the program did not count the box taking the keys as leaving";
    EXPECT_EQ(secondStatus, 1) << "Return did not answer the box";
    EXPECT_TRUE(drawn) << "the first stroke after the box was answered drew nothing: its press "
                          "was dropped, or taken for the click that activates the window";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
}

// A stroke dragged off the window with the button held keeps the window until the release:
// the program stays active meanwhile, and the release off the window counts as leaving it.
TEST(WimblecrawPointerDrag, ADragOffTheWindowLeavesItOnlyAtTheRelease) {
    OwnRun own;
    ASSERT_TRUE(own.display.Ready()) << "no Xvfb of our own";
    const std::string& picture = own.picture;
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

namespace {

// Whether a grab differs from the paper at any of those window pixels.
bool InkedAt(const std::vector<uint8_t>& grab, int32_t w, const std::vector<uint8_t>& paper,
             const std::vector<std::pair<int32_t, int32_t>>& points) {
    for (auto [x, y] : points) {
        const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
        for (size_t c = 1; c < 4; ++c)
            if (std::abs(int(grab[at + c]) - int(paper[at + c])) > 2) return true;
    }
    return false;
}

} // namespace

// Ctrl+Z and Ctrl+Shift+Z with the pointer off the window (the keys stay with it where no
// window manager runs) undo and redo and show it at once; a stroke begun as soon as the
// pointer is back is drawn.
TEST(WimblecrawUndoOffTheWindow, TheUndoAndRedoShowAtOnceAndAPressRightAfterComingBackDraws) {
    OwnRun own;
    ASSERT_TRUE(own.display.Ready()) << "no Xvfb of our own";
    const std::string& picture = own.picture;
    KivTest_StartProgram(KivTest_FrameWatchingPaint);

    const std::vector<std::pair<int32_t, int32_t>> strokeA = {{200, 150}, {250, 150}, {300, 150}};
    const std::vector<std::pair<int32_t, int32_t>> strokeB = {{250, 400}, {350, 400}, {450, 400}};
    bool shownA = false, undone = false, undoShown = false, redoShown = false, drawnB = false;
    std::string savedA;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const std::string w = ActiveWithThePointerOnIt();
        if (w.empty()) return;
        int32_t gw = 0, gh = 0;
        const std::vector<uint8_t> paper =
            KivTest_GrabWindow(w, "wimblecraw_undo_off.png", &gw, &gh);
        if (paper.empty()) return;
        const auto shows = [&](const std::vector<std::pair<int32_t, int32_t>>& points) {
            return [&, points](const std::vector<uint8_t>& g, int32_t sw, int32_t sh) {
                return sw == gw && sh == gh && InkedAt(g, gw, paper, points);
            };
        };
        const auto hides = [&](const std::vector<std::pair<int32_t, int32_t>>& points) {
            return [&, points](const std::vector<uint8_t>& g, int32_t sw, int32_t sh) {
                return sw == gw && sh == gh && !InkedAt(g, gw, paper, points);
            };
        };
        KivTest_Stroke(w, 150, 150, 350, 150);
        shownA = !KivTest_WaitForGrab(w, "wimblecraw_undo_off.png", "stroke A shown",
                                      shows(strokeA), &gw, &gh)
                      .empty();
        if (!shownA) return;
        const int paintedA = gKivTestPainted;
        // 28 pixels below the window: leaving it saves stroke A.
        KivTest_Input("mousemove --window " + w + " 300 568");
        if (!KivTest_WaitFor("stroke A on disk once the pointer left",
                             [&] { return KivTest_TopLayerMap(picture).size() > 16; }))
            return;
        savedA = KivTest_TopLayerMap(picture);
        KivTest_Shell("xdotool key ctrl+z");
        undone = KivTest_WaitFor("stroke A undone with the pointer off the window", [&] {
            return gKivTestPainted >= 0 && gKivTestPainted < paintedA;
        });
        undoShown = !KivTest_WaitForGrab(w, "wimblecraw_undo_off.png",
                                         "the undo shown with the pointer off the window",
                                         hides(strokeA), &gw, &gh)
                         .empty();
        // The redo, then the undo again.
        KivTest_Shell("xdotool key ctrl+shift+z");
        redoShown = !KivTest_WaitForGrab(w, "wimblecraw_undo_off.png",
                                         "the redo shown with the pointer off the window",
                                         shows(strokeA), &gw, &gh)
                         .empty();
        KivTest_Shell("xdotool key ctrl+z");
        KivTest_WaitForGrab(w, "wimblecraw_undo_off.png", "the second undo shown", hides(strokeA),
                            &gw, &gh);
        // Back on the window and pressing at once: one chain of input.
        KivTest_Shell("xdotool " + KivTest_StrokeChain(w, 150, 400, 550, 400));
        drawnB = !KivTest_WaitForGrab(w, "wimblecraw_undo_off.png", "stroke B shown",
                                      shows(strokeB), &gw, &gh)
                      .empty();
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(shownA);
    EXPECT_TRUE(undone) << "Ctrl+Z with the pointer off the window did not undo";
    EXPECT_TRUE(undoShown) << "the window went on showing the undone stroke";
    EXPECT_TRUE(redoShown) << "the window did not show the stroke that Ctrl+Shift+Z redid";
    EXPECT_TRUE(drawnB) << "the press right after the pointer came back drew nothing";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(run.rc, 0);
    EXPECT_NE(KivTest_TopLayerMap(picture), savedA) << "the undo and stroke B were not saved";
}

namespace {

// What the frames of a quit off the window see: whether the last save failed, and the quit's
// question once it is steady, with the window pixel of its "Quit Anyway".
std::atomic<bool> gSaveFailed{false}, gAsking{false}, gFailureShown{false};
std::atomic<int> gAnywayX{0}, gAnywayY{0}, gBoxesAsked{0};

void QuitFrame() {
    KivTest_FrameWatchingPaint();
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    gSaveFailed = portfolio && portfolio->LastSaveFailure().Any();
    gBoxesAsked = KivWindowInfo_OpenCountForTests();
    // The message box of that failure, open and drawn.
    gFailureShown = false;
    for (cKiv_Window* w = gKiv_Desktop && gSaveFailed ? gKiv_Desktop->GetFrontMost() : nullptr; w;
         w = w->GetNextBehind()) {
        const auto* box = dynamic_cast<const cKiv_Window_Info*>(w);
        int32_t state = 0, event = 0;
        w->GetState(&state, &event);
        if (box && box->GetText() && state == kKivWindowSteady &&
            box->GetText() == QvlSaveFailure_Message(portfolio->LastSaveFailure()))
            gFailureShown = true;
    }
    int x = 0, y = 0;
    if (!KivTest_SteadyQuestion(&x, &y)) return;
    gAnywayX = x, gAnywayY = y;
    gAsking = !gKiv_Desktop->IsQuitting();
}

} // namespace

// The pointer 28 pixels below the window while the disk is full: the save on leaving fails,
// and its message shows once the pointer is back. The box closed with a click, the pointer off
// the window and back with nothing drawn: the same failure is not told again. Off the window
// once more (the keys stay with it), Ctrl+Q asks, and the question is drawn at once with the
// pointer still off the window. "Quit Anyway" then ends with the unsaved-work status, the
// drawing on disk as saved before.
TEST(WimblecrawQuitOffTheWindow, AFailedSaveIsToldOnceAndCtrlQAsksWithTheQuestionDrawn) {
    OwnRun own;
    ASSERT_TRUE(own.display.Ready()) << "no Xvfb of our own";
    const std::string portfolio = own.home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1); // the question's words need fonts
    gSaveFailed = false, gAsking = false, gFailureShown = false;
    KivTest_StartProgram(QuitFrame);
    KivTestFileSizeLimit limit;

    bool failedOff = false, toldBack = false, asked = false, drawn = false;
    int boxesTold = -1, boxesAfter = -1;
    std::map<std::string, std::string> saved;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const std::string w = ActiveWithThePointerOnIt();
        const int paintedA = w.empty() ? -1 : DrawStrokeA(w);
        if (paintedA < 0) return;
        KivTest_Input("mousemove --window " + w + " 300 568");
        if (!KivTest_WaitFor("stroke A on disk once the pointer left",
                             [&] { return KivTest_TopLayerMap(own.picture).size() > 16; }))
            return;
        saved = KivTest_SubfolderFiles(portfolio);
        KivTest_Input("mousemove --window " + w + " 450 300");
        if (!KivTest_WaitFor("the program active again", [] { return KivGrund_IsAppActive(); }))
            return;
        KivTest_Stroke(w, 150, 400, 550, 400);
        if (!KivTest_WaitFor("stroke B", [&] { return gKivTestPainted > paintedA; })) return;
        limit.Set(2000); // the small files fit, no layer map does
        KivTest_Input("mousemove --window " + w + " 300 568");
        failedOff = KivTest_WaitFor("the save on leaving failed",
                                    [] { return gSaveFailed.load() && !KivGrund_IsAppActive(); });
        if (!failedOff) return;
        KivTest_Input("mousemove --window " + w + " 450 300");
        toldBack = KivTest_WaitFor("the failed save told once the pointer is back",
                                   [] { return gFailureShown.load(); });
        if (!toldBack) return;
        boxesTold = gBoxesAsked;
        KivTest_Input("mousemove --window " + w + " 360 270 click 1"); // on the box
        if (!KivTest_WaitFor("the box closed", [] { return !gFailureShown; })) return;
        KivTest_Input("mousemove --window " + w + " 300 568");
        if (!KivTest_WaitFor("the program inactive", [] { return !KivGrund_IsAppActive(); }))
            return;
        KivTest_Input("mousemove --window " + w + " 450 300");
        if (!KivTest_WaitFor("the program active again", [] { return KivGrund_IsAppActive(); }))
            return;
        gKivTestFrames.WaitMore(5, "frames back on the window");
        boxesAfter = gBoxesAsked;
        KivTest_Input("mousemove --window " + w + " 300 568");
        if (!KivTest_WaitFor("the program inactive", [] { return !KivGrund_IsAppActive(); }))
            return;
        limit.Lift(); // for the grabs' files
        int32_t gw = 0, gh = 0;
        const std::vector<uint8_t> before =
            KivTest_GrabWindow(w, "wimblecraw_quit_off_before.png", &gw, &gh);
        limit.Set(2000);
        KivTest_Shell("xdotool key ctrl+q");
        asked = KivTest_WaitFor("the quit's question", [] { return gAsking.load(); });
        if (!asked) return;
        limit.Lift();
        drawn = KivTest_WaitForChange(w, "wimblecraw_quit_off_question.png",
                                      "the question drawn with the pointer off the window", before);
        limit.Set(2000);
        KivTest_ClickAt(w, gAnywayX, gAnywayY);
    });
    limit.Lift();
    KivGrund_SetShellServices({});
    ASSERT_TRUE(failedOff);
    ASSERT_TRUE(toldBack) << "the save that failed on leaving was not told when the pointer came "
                             "back";
    EXPECT_EQ(boxesAfter, boxesTold) << "the same failed save was told again at the next leave";
    EXPECT_TRUE(asked) << "Ctrl+Q with the pointer off the window asked nothing; the program "
                          "ended with "
                       << run.rc;
    EXPECT_TRUE(drawn) << "the question was not drawn with the pointer off the window";
    EXPECT_FALSE(run.forced) << "\"Quit Anyway\" did not end the program";
    EXPECT_EQ(run.rc, wimblecraw::kUnsavedExitStatus);
    EXPECT_TRUE(KivTest_SubfolderFiles(portfolio) == saved) << "the drawing on disk changed";
}
