// The real program under Xvfb where a drawing's folder cannot be written. A small file named
// as the first drawing's folder: the start tells its path in a message box, the new drawing
// goes to a folder of a free name, and a stroke and the close button save it there. The
// portfolio folder replaced by a file while the program runs: the next stroke's undo step
// cannot be written, which is told once with the reason; Ctrl+Z then changes nothing, and once
// the folder is back a stroke is undone as ever. The shots are wimblecraw_stray_file.png and
// wimblecraw_undo_unwritable.png in the build folder.
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "host/testing/KivTestWait.h"
#include "picture/QvlPortfolioDesktop.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlUndo.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace {

namespace fs = std::filesystem;

std::atomic<int> gFrames{0}; // frames since the start-up was done
std::atomic<int> gMessages{0}, gUndoCount{-1}, gPainted{-1};
std::atomic<bool> gMessageShown{false};
std::atomic<int> gBoxes{0};       // message boxes on the desktop, closing ones too
std::atomic<bool> gGiveUp{false}; // a failed test ends the program whatever it could not save
std::mutex gTextMutex;
std::string gLastMessage;

void Frame() {
    KivTest_FrameAfterStartup(&gFrames);
    if (gGiveUp.exchange(false)) wimblecraw::QuitAnywayAction(nullptr, nullptr);
    if (gFrames == 0) return;
    const char* text = KivWindowInfo_LastTextForTests();
    gMessageShown = text && QvlDesktop_IsMessageShown(text);
    int boxes = 0;
    for (cKiv_Window* w = gKiv_Desktop ? gKiv_Desktop->GetBackMost() : nullptr; w;
         w = w->GetNextInFront())
        boxes += w->GetKind() == kKivWindowMessageBox;
    gBoxes = boxes;
    {
        std::lock_guard<std::mutex> lock(gTextMutex);
        gLastMessage = text ? text : "";
    }
    gMessages = KivWindowInfo_OpenCountForTests();
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    gUndoCount = pic && pic->undo ? pic->undo->UndoCount() : -1;
    gPainted = KivTest_CountPainted(8);
}

std::string LastMessage() {
    std::lock_guard<std::mutex> lock(gTextMutex);
    return gLastMessage;
}

// Waits for n more frames of the program, so that a queued job has run.
void WaitFrames(int n) {
    const int until = gFrames + n;
    KivTest_WaitFor("program frames", [&] { return gFrames >= until; });
}

// Closes the message box in front and waits until it has gone from the desktop: while it
// closes it still takes the clicks that land on it.
void CloseMessage(const std::string& w) {
    KivTest_Shell("xdotool mousemove --window " + w + " 5 5 key Return");
    KivTest_WaitFor("the message box to close", [] { return gBoxes == 0; });
}

// The program started as main starts it, driven by `drive` with its window's id once the
// window is up.
KivDrivenRun RunProgram(const std::function<void(unsigned long, const std::string&)>& drive) {
    KivTest_StartProgram(Frame);
    const KivDrivenRun run = KivTest_RunDriven([&] {
        if (const unsigned long id = KivTest_WaitForWindow("Wimblecraw"))
            drive(id, std::to_string(id));
        if (::testing::Test::HasFailure()) gGiveUp = true;
    });
    KivGrund_SetShellServices({});
    return run;
}

class UnwritableFolders : public ::testing::Test {
protected:
    KivTestHome home;
    std::string Portfolio(const std::string& rel = "") const {
        return home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio" +
                         (rel.empty() ? "" : "/" + rel));
    }
};

} // namespace

TEST_F(UnwritableFolders, AFileWhereTheFirstDrawingsFolderGoesIsToldWithItsPathAtStart) {
    const std::string stray = Portfolio("Noname_1");
    KivTestHome::Put(stray, "a small file");
    std::string told;
    int messagesAtStart = -1;
    std::vector<uint8_t> shot;
    int32_t shotW = 0, shotH = 0;
    const KivDrivenRun run = RunProgram([&](unsigned long id, const std::string& w) {
        if (!KivTest_WaitFor("the message at start", [] { return gMessageShown.load(); })) return;
        WaitFrames(12);
        told = LastMessage();
        messagesAtStart = gMessages;
        shot = KivTest_GrabWindow(w, "wimblecraw_stray_file.png", &shotW, &shotH);
        CloseMessage(w);
        KivTest_Stroke(w, 200, 150, 400, 300);
        KivTest_WaitFor("the stroke", [] { return gPainted > 0; });
        KivTest_RequestClose(id);
    });
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(run.rc, 0);
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(messagesAtStart, 1);
    EXPECT_NE(told.find(QvlSaveFailure_ShownPath(stray)), std::string::npos) << told;
    EXPECT_EQ(KivTestHome::Get(stray), "a small file");
    EXPECT_TRUE(fs::exists(Portfolio("Noname_2/Pic.Head"))) << "the drawing was not saved";
}

TEST_F(UnwritableFolders, UndoWhileThePortfolioFolderIsAFileIsToldOnceAndWorksAgainAfter) {
    const std::string folder = Portfolio();
    int messagesAfterFault = -1, messagesAfterUndo = -1;
    int paintedAfterFault = -1, paintedAfterUndo = -1, paintedBeforeLast = -1, undoneLast = -1;
    std::string told;
    std::vector<uint8_t> shot;
    int32_t shotW = 0, shotH = 0;
    const KivDrivenRun run = RunProgram([&](unsigned long id, const std::string& w) {
        WaitFrames(12);
        KivTest_Stroke(w, 200, 150, 400, 300);
        if (!KivTest_WaitFor("the first stroke's step", [] { return gUndoCount == 1; })) return;
        fs::rename(folder, folder + ".kept");
        KivTestHome::Put(folder, "in the way");
        const int before = gPainted;
        KivTest_Stroke(w, 200, 350, 450, 250);
        if (!KivTest_WaitFor("the failure told", [] { return gMessageShown.load(); })) return;
        KivTest_WaitFor("the second stroke", [&] { return gPainted > before; });
        WaitFrames(12);
        told = LastMessage();
        messagesAfterFault = gMessages;
        paintedAfterFault = gPainted;
        shot = KivTest_GrabWindow(w, "wimblecraw_undo_unwritable.png", &shotW, &shotH);
        CloseMessage(w);
        KivTest_Shell("xdotool key ctrl+z");
        WaitFrames(12);
        messagesAfterUndo = gMessages;
        paintedAfterUndo = gPainted;
        // The folder back: undo works again.
        fs::remove(folder);
        fs::rename(folder + ".kept", folder);
        const int steps = gUndoCount;
        paintedBeforeLast = gPainted;
        KivTest_Stroke(w, 500, 100, 600, 400);
        if (!KivTest_WaitFor("the last stroke's step", [&] { return gUndoCount > steps; })) return;
        KivTest_Shell("xdotool key ctrl+z");
        KivTest_WaitFor("the last stroke undone", [&] { return gPainted == paintedBeforeLast; });
        undoneLast = gPainted;
        KivTest_RequestClose(id);
    });
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(run.rc, 0) << "the quit saved once the folder was back";
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(messagesAfterFault, 1);
    EXPECT_EQ(told, QvlSaveFailure_UndoMessage(KivFilFailure::kNotAFolder));
    EXPECT_EQ(messagesAfterUndo, 1) << "told once";
    EXPECT_EQ(paintedAfterUndo, paintedAfterFault) << "Ctrl+Z lost a stroke";
    EXPECT_EQ(undoneLast, paintedBeforeLast);
}
