// The real program under Xvfb and the Work In Progress list: a start whose drawings' folder
// is behind a link to a drive that is not there leaves the list as it was, so that the next
// start has the drawing in its slot; a list that cannot be written is told once and counts as
// not kept until a write works; Ctrl+Q with nothing changed on a full home asks nothing and
// ends with 0; without HOME the quit's question gives the start's advice.
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/WimblecrawPortfolio.h"
#include "app/tests/WimblecrawDriven.h"
#include "host/HostFolders.h"
#include "host/testing/KivTestDiskFaults.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/KivGrund.h"
#include "picture/QvlPortfolioDesktop.h"
#include "picture/QvlServices.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

namespace fs = std::filesystem;

using wimblecraw::WipSlots;

std::atomic<int> gFrames{0}; // frames since the start-up was done
std::atomic<int> gMessages{0};
std::atomic<int> gFirstSlot{0}, gCurrentId{0};
std::atomic<bool> gPlacesKept{false}, gAsked{false}, gMessageShown{false};
std::atomic<int> gChooseSlot{-1}; // asked of the program's thread: the slot list's choice
std::atomic<bool> gQuitAnyway{false};
std::atomic<bool> gQuitting{false}; // the desktop goes on with a quit
std::mutex gTextMutex;
std::string gLastMessage, gQuestion;

void Frame() {
    KivTest_FrameAfterStartup(&gFrames);
    if (gFrames == 0) return;
    if (const int slot = gChooseSlot.exchange(-1); slot >= 0) wimblecraw::SelectWipSlot(slot);
    if (gQuitAnyway.exchange(false)) wimblecraw::QuitAnywayAction(nullptr, nullptr);
    const char* text = KivWindowInfo_LastTextForTests();
    gMessageShown = text && QvlDesktop_IsMessageShown(text);
    gMessages = KivWindowInfo_OpenCountForTests();
    gFirstSlot = WipSlots::ids[0];
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    gCurrentId = pic ? pic->uniqueId : 0;
    gPlacesKept = QvlApp_PlacesKept();
    gQuitting = gKiv_Desktop && gKiv_Desktop->IsQuitting();
    const bool asked =
        gKiv_Desktop && gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion);
    std::lock_guard<std::mutex> lock(gTextMutex);
    gLastMessage = text ? text : "";
    if (asked) gQuestion = wimblecraw::UnsavedWorkQuestionText();
    gAsked = asked;
}

std::string LastMessage() {
    std::lock_guard<std::mutex> lock(gTextMutex);
    return gLastMessage;
}

std::string Question() {
    std::lock_guard<std::mutex> lock(gTextMutex);
    return gQuestion;
}

void WaitFrames(int n) {
    const int until = gFrames + n;
    KivTest_WaitFor("program frames", [&] { return gFrames >= until; });
}

// One run of the program driven by `drive` with its window's id; whether it ended by itself,
// and its status.
KivDrivenRun RunProgram(const std::function<void(const std::string&)>& drive) {
    gFrames = 0;
    gQuitting = false, gAsked = false;
    {
        std::lock_guard<std::mutex> lock(gTextMutex);
        gQuestion.clear();
    }
    KivTest_StartProgram(Frame);
    const KivDrivenRun run = KivTest_RunDriven([&] {
        if (const unsigned long id = KivTest_WaitForStartedWindow(gFrames))
            drive(std::to_string(id));
        if (::testing::Test::HasFailure()) gQuitAnyway = true;
    });
    KivGrund_SetShellServices({});
    return run;
}

// A first run: a stroke and Ctrl+Q; the drawing's id.
int FirstRun() {
    int id = 0;
    const KivDrivenRun run = RunProgram([&](const std::string& w) {
        KivTest_Stroke(w, 200, 150, 400, 300);
        WaitFrames(6);
        id = gCurrentId;
        KivTest_Shell("xdotool key ctrl+q");
    });
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(run.rc, 0) << "the first run did not quit with everything saved";
    return id;
}

class SlotListProgram : public ::testing::Test {
protected:
    KivTestHome home;
    std::string Settings() const { return home.Path(".local/share/Kivlane/Wbc/DATA2.BIN"); }
};

} // namespace

// The drawings' folder behind a link to a drive that is not there, the settings beside it:
// the start tells it and the list on disk stays byte for byte; the drive back, a stroke and
// Ctrl+Q; the next start has the first drawing in slot 1 again.
TEST_F(SlotListProgram, ADriveMissingForTheDrawingsLeavesTheListAndTheDrawingKeepsItsSlot) {
    const int first = FirstRun();
    ASSERT_NE(first, 0);
    const std::string list = KivTestHome::Get(Settings());
    ASSERT_FALSE(list.empty());
    const std::string stuff = home.Path(".local/share/Kivlane/Wimblecraw_Stuff");
    fs::create_directories(home.Path("drive"));
    fs::rename(stuff, home.Path("drive/Stuff"));
    fs::create_directory_symlink(home.Path("drive/Stuff"), stuff);
    fs::rename(home.Path("drive"), home.Path("drive.away"));

    std::string listAtStart;
    const KivDrivenRun second = RunProgram([&](const std::string& w) {
        if (!KivTest_WaitFor("the message at start", [] { return gMessageShown.load(); })) return;
        WaitFrames(6);
        listAtStart = KivTestHome::Get(Settings());
        KivTest_Shell("xdotool mousemove --window " + w + " 5 5 key Return");
        WaitFrames(6);
        fs::rename(home.Path("drive.away"), home.Path("drive"));
        KivTest_Stroke(w, 250, 350, 500, 200);
        WaitFrames(6);
        KivTest_Shell("xdotool key ctrl+q");
    });
    EXPECT_FALSE(second.forced) << "Ctrl+Q with the drive back did not end the program";
    EXPECT_TRUE(listAtStart == list)
        << "the start rewrote the slot list from drawings it never read";

    const KivDrivenRun third = RunProgram([&](const std::string& w) {
        WaitFrames(6);
        KivTest_Shell("xdotool key ctrl+q");
        (void)w;
    });
    EXPECT_EQ(third.rc, 0);
    EXPECT_EQ(gFirstSlot.load(), first) << "Drawing 1 is no longer in slot 1";
}

// The settings file cannot be written (a folder stands at its name): a new drawing chosen into
// slot 5 is told once, with the quit's words, and the places do not count as kept; slot 7
// chosen tells nothing more. The folder gone, the next choice writes the list.
TEST_F(SlotListProgram, AListThatCannotBeWrittenIsToldOnceAndWrittenOnceItCan) {
    FirstRun();
    std::string told;
    int messagesAfterFirst = -1, messagesAfterSecond = -1;
    bool keptWhileFailing = true, keptAfter = false;
    const KivDrivenRun run = RunProgram([&](const std::string&) {
        fs::remove(Settings());
        fs::create_directory(Settings());
        const int before = gMessages;
        gChooseSlot = 4;
        KivTest_WaitFor("the choice of slot 5", [] { return gChooseSlot < 0; });
        WaitFrames(6);
        told = LastMessage();
        messagesAfterFirst = gMessages - before;
        keptWhileFailing = gPlacesKept;
        gChooseSlot = 6;
        KivTest_WaitFor("the choice of slot 7", [] { return gChooseSlot < 0; });
        WaitFrames(6);
        messagesAfterSecond = gMessages - before;
        fs::remove(Settings());
        gChooseSlot = 0;
        KivTest_WaitFor("the choice of slot 1", [] { return gChooseSlot < 0; });
        KivTest_WaitFor("the list written", [] { return gPlacesKept.load(); });
        keptAfter = gPlacesKept;
        KivTest_Shell("xdotool key ctrl+q");
    });
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(messagesAfterFirst, 1) << "the failed write of the list was not told";
    EXPECT_EQ(told.rfind("\xA4\xA4HLYour work could not be saved.\r"
                         "The settings and the Work In Progress list could not be saved.\r",
                         0),
              0u)
        << told;
    EXPECT_FALSE(keptWhileFailing) << "a list that could not be written counts as kept";
    EXPECT_EQ(messagesAfterSecond, 1) << "told again";
    EXPECT_TRUE(keptAfter);
}

// A full home (a file-size limit no file fits) with nothing changed since the start: Ctrl+Q
// asks nothing and the program ends with 0.
TEST_F(SlotListProgram, CtrlQWithNothingChangedOnAFullHomeAsksNothing) {
    FirstRun();
    KivTestFileSizeLimit limit;
    const KivDrivenRun run = RunProgram([&](const std::string&) {
        WaitFrames(6);
        limit.Set(1);
        KivTest_Shell("xdotool key ctrl+q");
        // The question, where it comes, is answered so that the run ends.
        KivTest_WaitFor("the quit to end the program or ask",
                        [] { return gAsked || gQuitting || KivGrund_IsQuitConfirmed(); });
        if (gAsked) gQuitAnyway = true;
    });
    limit.Lift();
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(Question(), "") << "the quit asked with nothing to save";
    EXPECT_EQ(run.rc, 0);
}

// HOME unset, the account's home a file: the start says HOME is not set, and after a stroke
// the quit's question gives that reason and the start's advice.
TEST_F(SlotListProgram, WithoutHomeTheQuitsQuestionGivesTheStartsAdvice) {
    KivTestHome::Put(home.Path("account"), "not a folder");
    KivHost_SetAccountHomeForTests(home.Path("account"));
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    std::string atStart;
    const KivDrivenRun run = RunProgram([&](const std::string& w) {
        if (!KivTest_WaitFor("the message at start", [] { return gMessageShown.load(); })) return;
        atStart = LastMessage();
        KivTest_Shell("xdotool mousemove --window " + w + " 5 5 key Return");
        WaitFrames(6);
        KivTest_Stroke(w, 200, 150, 400, 300);
        WaitFrames(6);
        KivTest_Shell("xdotool key ctrl+q");
        KivTest_WaitFor("the question", [] { return gAsked.load(); });
        gQuitAnyway = true;
    });
    KivHost_SetAccountHomeForTests("");
    setenv("HOME", home.Root().c_str(), 1);
    setenv("XDG_DATA_HOME", home.Path(".local/share").c_str(), 1);
    EXPECT_FALSE(run.forced);
    EXPECT_NE(atStart.find("HOME is not set"), std::string::npos) << atStart;
    const std::string asked = Question();
    EXPECT_NE(asked.find("HOME is not set.\r"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Please start the program again\rwith HOME set to your home folder,\r"
                         "or quit anyway and lose the changes not saved."),
              std::string::npos)
        << asked;
    EXPECT_EQ(asked.find("Please move that file away"), std::string::npos) << asked;
}

// The only drawing's "Pic.Head" emptied: the start makes a new drawing, which takes slot 2,
// not the slot the unreadable one holds, and the list on disk (the one in memory) still names
// that one first.
// The header put back, choosing slot 1 opens the drawing.
TEST_F(SlotListProgram, ADrawingWhoseHeaderIsEmptyKeepsItsSlotAndOpensOnceItIsBack) {
    const int first = FirstRun();
    ASSERT_NE(first, 0);
    const std::string head =
        home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1/Pic.Head");
    const std::string whole = KivTestHome::Get(head);
    ASSERT_FALSE(whole.empty());
    KivTestHome::Put(head, "");
    bool keptAtStart = false;
    int slotOneAtStart = 0, madeId = 0, opened = 0;
    const KivDrivenRun run = RunProgram([&](const std::string& w) {
        if (!KivTest_WaitFor("the damage at start", [] { return gMessageShown.load(); })) return;
        WaitFrames(6);
        keptAtStart = gPlacesKept;
        slotOneAtStart = gFirstSlot;
        madeId = gCurrentId;
        KivTest_Shell("xdotool mousemove --window " + w + " 5 5 key Return");
        WaitFrames(6);
        KivTestHome::Put(head, whole);
        gChooseSlot = 0;
        KivTest_WaitFor("the choice of slot 1", [] { return gChooseSlot < 0; });
        WaitFrames(6);
        opened = gCurrentId;
        KivTest_Shell("xdotool key ctrl+q");
    });
    EXPECT_FALSE(run.forced);
    EXPECT_NE(madeId, first);
    EXPECT_EQ(slotOneAtStart, first) << "the new drawing took the unreadable drawing's slot";
    EXPECT_TRUE(keptAtStart) << "the list on disk is not the one the program shows";
    EXPECT_EQ(opened, first) << "slot 1 does not open the drawing once its header is back";
}

// Three drawings with strokes, the current one's layer headers cut: the start names it and
// names the drawing it opens in its place, which takes the strokes.
// The start's message is wimblecraw_takes_the_strokes.png in the build folder.
TEST_F(SlotListProgram, AStartWhoseCurrentDrawingCannotBeReadNamesTheOneThatTakesTheStrokes) {
    const KivDrivenRun first = RunProgram([&](const std::string& w) {
        for (int slot = 0; slot < 3; ++slot) {
            if (slot > 0) {
                gChooseSlot = slot;
                KivTest_WaitFor("the choice of a slot", [] { return gChooseSlot < 0; });
                WaitFrames(6);
            }
            KivTest_Stroke(w, 200, 150 + 50 * slot, 400, 300);
            WaitFrames(6);
        }
        KivTest_Shell("xdotool key ctrl+q");
    });
    ASSERT_EQ(first.rc, 0);
    // The third drawing made, the current one, has the third folder.
    int cut = 0;
    const fs::path folder = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_3");
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(folder, ec))
        if (f.path().extension() == ".LayHead") {
            KivTestHome::Put(f.path(), KivTestHome::Get(f.path()).substr(0, 3));
            ++cut;
        }
    ASSERT_GT(cut, 0) << "no layer header of the current drawing found";
    std::string told;
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1); // the fonts, so that words show
    const KivDrivenRun second = RunProgram([&](const std::string& w) {
        if (!KivTest_WaitFor("the damage at start", [] { return gMessageShown.load(); })) return;
        told = LastMessage();
        WaitFrames(6);
        int32_t gw = 0, gh = 0;
        KivTest_GrabWindow(w, "wimblecraw_takes_the_strokes.png", &gw, &gh);
        KivTest_Shell("xdotool key ctrl+q");
    });
    unsetenv("KIV_DATA_DIR");
    EXPECT_FALSE(second.forced);
    EXPECT_NE(told.find("\"Drawing 3\" in the folder"), std::string::npos) << told;
    EXPECT_NE(told.find("The drawing \"Drawing 1\" takes the strokes."), std::string::npos)
        << "the start does not say which drawing takes the strokes: " << told;
}
