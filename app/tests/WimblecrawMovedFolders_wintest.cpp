// The real program under Xvfb with its folders moved from under it (a clean-up, a sync tool, a
// restore): a stroke, `Kivlane/Wimblecraw_Stuff` or `Kivlane` itself moved away, a second
// stroke, Ctrl+Q. The quit is held with the question naming the folder that moved, and nothing
// is written where the folders were nor into the moved ones; "Quit Anyway" ends with the
// unsaved-work status, and "Try Again" once the folder is back saves both strokes, which the
// next start shows. With `Kivlane` moved a second program runs on folders of its own at the
// path, and the first writes nothing into them: the next start shows the second's stroke. The
// question's shot is wimblecraw_moved_folder_question.png in the build folder. The drawing's own
// folder moved or deleted between two strokes: Ctrl+Q writes the whole drawing into a new
// folder at its path and quits asking nothing. The drawings' folder moved to another disk and
// copied back while the question is open: "Try Again" takes it back and saves. The drawing's
// folder renamed away and back during the quit's save: the quit saves into it, asking nothing.
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawMovedFolders.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "host/HostText.h"
#include "host/testing/HostXTest.h"
#include "host/HostFiles.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestOtherDisk.h"
#include "host/testing/KivTestWait.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlSaveFailure.h"
#include "picture/tests/QvlSaveFailurePrint.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivMouseZone.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the frames see of the program and its question, taken on the main thread.
struct Seen {
    std::atomic<int> afterStartup{0}, painted{-1};
    std::atomic<bool> steady{false}, held{false};
    std::atomic<bool> storageWarned{false}; // the free space of no folder was measured
    std::atomic<int> boxes{0};              // message boxes on the desktop
    std::atomic<int> tryAgainX{0}, tryAgainY{0}, anywayX{0}, anywayY{0};
    std::mutex mutex;
    std::string words;
    QvlSaveFailure failure;
    void Reset() {
        afterStartup = 0, painted = -1;
        steady = false, held = false, storageWarned = false;
    }
} gSeen;

void Frame() {
    KivTest_FrameAfterStartup(&gSeen.afterStartup);
    if (gSeen.afterStartup > 0) gSeen.painted = KivTest_CountPainted(8);
    const char* told = KivWindowInfo_LastTextForTests();
    if (told && std::strcmp(told, kQvlStorageWarning) == 0) gSeen.storageWarned = true;
    int boxes = 0;
    for (cKiv_Window* w = gKiv_Desktop ? gKiv_Desktop->GetBackMost() : nullptr; w;
         w = w->GetNextInFront())
        boxes += w->GetKind() == kKivWindowMessageBox;
    gSeen.boxes = boxes;
    cKiv_Window* q =
        gKiv_Desktop ? gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion) : nullptr;
    int32_t state = 0, event = 0;
    if (q) q->GetState(&state, &event);
    const KivMouseZone* ok = q ? q->GetMouseSurface()->FindZone(kKivZoneOk) : nullptr;
    const KivMouseZone* anyway = q ? q->GetMouseSurface()->FindZone(kKivZoneThird) : nullptr;
    if (!ok || !anyway || state != kKivWindowSteady || gSeen.steady) return;
    int x = 0, y = 0;
    KivTest_ZonePixels(q, ok, &x, &y);
    gSeen.tryAgainX = x, gSeen.tryAgainY = y;
    KivTest_ZonePixels(q, anyway, &x, &y);
    gSeen.anywayX = x, gSeen.anywayY = y;
    {
        std::lock_guard<std::mutex> lock(gSeen.mutex);
        gSeen.words = wimblecraw::UnsavedWorkQuestionText();
        gSeen.failure = wimblecraw::UnsavedWorkFailure();
    }
    gSeen.held = !gKiv_Desktop->IsQuitting();
    gSeen.steady = true;
}

// Whether a grab shows a new drawing's paper at the window pixel (x, y).
bool PaperAt(const std::vector<uint8_t>& grab, int32_t w, int x, int y) {
    const uint8_t* p = &grab[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return std::abs(p[1] - 0x59) <= 2 && std::abs(p[2] - 0x27) <= 2 && std::abs(p[3] - 0x20) <= 2;
}

void Click(const std::string& w, int x, int y) {
    KivTest_Shell("xdotool mousemove --window " + w + " " + std::to_string(x) + " " +
                  std::to_string(y) + " click 1");
}

// The pointer and the keys back on the window (no window manager gives them), once it is active.
bool BackOnTheWindow(const std::string& w) {
    KivTest_Shell("xdotool mousemove --window " + w + " 5 5 windowfocus " + w);
    return KivTest_WaitFor("the window active", [] { return KivGrund_IsAppActive(); });
}

// The started window once a first stroke on it shows, its id as text; "" when either did not
// come.
std::string WindowWithAStroke() {
    const unsigned long id = KivTest_WaitForStartedWindow(gSeen.afterStartup);
    if (!id) return {};
    const std::string w = std::to_string(id);
    KivTest_Stroke(w, 200, 150, 400, 300);
    return KivTest_WaitFor("the first stroke", [] { return gSeen.painted > 0; }) ? w : "";
}

// A second stroke, once it shows: the pixels painted then; -1 when it did not show.
int SecondStroke(const std::string& w) {
    const int first = gSeen.painted;
    KivTest_Stroke(w, 200, 350, 450, 250);
    if (!KivTest_WaitFor("the second stroke", [&] { return gSeen.painted > first; })) return -1;
    return gSeen.painted;
}

// Ctrl+Q, until the question stands.
bool Quit() {
    KivTest_Shell("xdotool key ctrl+q");
    return KivTest_WaitFor("the question on the unsaved drawing",
                           [] { return gSeen.steady.load(); });
}

// A start of the program in this process that only counts what the current layer shows, then
// quits: the pixels it found painted (every eighth on each axis), -1 when it did not start.
int PaintedAtTheNextStart() {
    gSeen.Reset();
    KivTest_StartProgram(Frame);
    int painted = -1;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForStartedWindow(gSeen.afterStartup);
        if (!id) return;
        painted = gSeen.painted;
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    EXPECT_FALSE(run.forced) << "the next start did not quit";
    EXPECT_EQ(run.rc, 0) << "the next start could not save";
    return painted;
}

// The window of this home's program that is not `first`; 0 when none came.
unsigned long OtherWindow(unsigned long first) {
    unsigned long other = 0;
    KivTest_WaitFor("the second program's window", [&] {
        std::istringstream found(KivTest_Shell("xdotool search --name '^Wimblecraw$' 2>/dev/null"));
        for (unsigned long id = 0; found >> id;)
            if (id != first) other = id;
        return other != 0;
    });
    return other;
}

// A start in this process that strokes its drawing once and quits, saving; false when it
// could not.
bool StrokedAndSavedByARun() {
    gSeen.Reset();
    KivTest_StartProgram(Frame);
    const KivDrivenRun run = KivTest_RunDriven([&] {
        if (WindowWithAStroke().empty()) return;
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    return !run.forced && run.rc == 0;
}

// The environment with the home's variables naming `root` instead.
struct HomeEnvironment {
    std::vector<std::string> text;
    std::vector<char*> pointers;
    explicit HomeEnvironment(const std::string& root) {
        const std::map<std::string, std::string> own = {{"HOME", root},
                                                        {"XDG_DATA_HOME", root + "/.local/share"},
                                                        {"XDG_CONFIG_HOME", root + "/.config"}};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (!own.count(name)) text.push_back(entry);
        }
        for (const auto& [name, value] : own) text.push_back(name + "=" + value);
        for (std::string& t : text) pointers.push_back(t.data());
        pointers.push_back(nullptr);
    }
};

// The program started as its own process with `env`, a stroke on its new drawing once it
// shows, and its quit (SIGTERM, which saves): the exit status, -2 where it did not start or no
// stroke showed.
int StrokedBySpawnedProgram(unsigned long besides, char* const* env, const char* name) {
    const pid_t pid =
        KivTest_SpawnProgram(std::string(KIV_BINARY_DIR) + "/" + name + "_stderr.txt", env);
    if (pid <= 0) return -2;
    const unsigned long other = OtherWindow(besides);
    const std::string o = std::to_string(other);
    const std::string png = std::string(name) + ".png";
    int32_t gw = 0, gh = 0;
    bool stroked = other && !KivTest_WaitForGrab(o, png.c_str(), "the new drawing",
                                                 KivTest_ShowsNewPaper, &gw, &gh)
                                 .empty();
    // Stroked again until the stroke shows: a press may only activate a window that has not
    // got the keyboard.
    stroked = stroked && KivTest_WaitFor("the stroke drawn", [&] {
                  KivTest_Shell("xdotool " + KivTest_StrokeChain(o, 300, 200, 500, 350));
                  const std::vector<uint8_t> g = KivTest_GrabWindow(o, png.c_str(), &gw, &gh);
                  return !g.empty() && !PaperAt(g, gw, 400, 275);
              });
    kill(pid, SIGTERM);
    const int status = KivTest_WaitForExit(pid);
    KivTest_EndIfRunning(pid);
    return stroked ? status : -2;
}

} // namespace

// A drawing saved with a stroke by a first run; a start, a stroke; the folder at a path moved
// away and another run's folders of the same drawing header put there: a second program run
// on new folders (`Kivlane` moved), or another home's drawings' folder or drawing's folder
// copied there; a stroke and Ctrl+Q. Its headers equal to what this run read, the folder there
// holds another drawing's layers and another run's mark: the quit asks, saying the folder was
// replaced by one holding other files, and writes nothing into it, byte for byte.
TEST(WimblecrawMovedFolders, AnotherRunsFolderOfTheSameHeaderAtThePathIsNotWrittenOver) {
    enum class Put { kSecondProgram, kAnotherHomesPortfolio, kAnotherHomesDrawing };
    struct Case {
        const char* what;
        Put put;
        const char* folder; // under ~/.local/share, moved away
    };
    const Case kCases[] = {
        {"a second program run on new folders", Put::kSecondProgram, "Kivlane"},
        {"another home's drawings' folder", Put::kAnotherHomesPortfolio,
         "Kivlane/Wimblecraw_Stuff/Portfolio"},
        {"another home's drawing's folder", Put::kAnotherHomesDrawing,
         "Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome home;
        setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1);
        const std::string folder = home.Path(std::string(".local/share/") + c.folder);
        const std::string drawing = "Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1/Pic.Head";
        ASSERT_TRUE(StrokedAndSavedByARun()) << "the first run did not save its stroke";
        const std::string ownHeader = KivTestHome::Get(home.Path(".local/share/") + drawing);
        ASSERT_FALSE(ownHeader.empty());

        const std::string otherRoot = home.Path("other");
        const HomeEnvironment otherHome(otherRoot);
        if (c.put != Put::kSecondProgram) {
            ASSERT_EQ(
                StrokedBySpawnedProgram(0, otherHome.pointers.data(), "wimblecraw_other_home_run"),
                0)
                << "the other home's run did not save its stroke";
        }
        gSeen.Reset();
        KivTest_StartProgram(Frame);
        int secondStatus = 0;
        std::map<std::string, std::string> there, afterTheQuestion;
        const KivDrivenRun run = KivTest_RunDriven([&] {
            const std::string w = WindowWithAStroke();
            if (w.empty()) return;
            fs::rename(folder, folder + ".moved");
            if (c.put == Put::kSecondProgram)
                secondStatus =
                    StrokedBySpawnedProgram(std::stoul(w), environ, "wimblecraw_second_run");
            else
                fs::copy(otherRoot + "/.local/share/" + c.folder, folder,
                         fs::copy_options::recursive);
            there = KivTest_Tree(folder);
            if (!BackOnTheWindow(w)) return;
            // Leaving the window for the second's could not save: its box is answered first,
            // by Return until it goes (a key may come before the window has the keyboard).
            if (!KivTest_WaitFor("the box answered", [&] {
                    if (gSeen.boxes == 0) return true;
                    KivTest_Shell("xdotool mousemove --window " + w + " 5 5 windowfocus " + w +
                                  " key Return");
                    return false;
                }))
                return;
            if (SecondStroke(w) < 0 || !BackOnTheWindow(w) || !Quit()) return;
            afterTheQuestion = KivTest_Tree(folder);
            Click(w, gSeen.anywayX, gSeen.anywayY);
        });
        KivGrund_SetShellServices({});
        EXPECT_EQ(secondStatus, 0) << "the second program did not run, or could not save";
        EXPECT_EQ(KivTestHome::Get(home.Path(".local/share/") + drawing), ownHeader)
            << "the drawing at the path has not the header the first read";
        EXPECT_FALSE(run.forced) << "\"Quit Anyway\" did not end the program";
        EXPECT_TRUE(gSeen.held.load()) << "the quit asked nothing and went on";
        EXPECT_EQ(run.rc, wimblecraw::kUnsavedExitStatus);
        {
            std::lock_guard<std::mutex> lock(gSeen.mutex);
            EXPECT_EQ(gSeen.failure.reason, KivFilFailure::kMoved) << gSeen.words;
            EXPECT_EQ(gSeen.failure.inTheWay, KivHost_Utf8ToMacRoman(folder)) << gSeen.words;
            EXPECT_NE(gSeen.words.find("by a folder holding other files."), std::string::npos)
                << gSeen.words;
        }
        ASSERT_FALSE(there.empty()) << "nothing was put at the path";
        EXPECT_TRUE(afterTheQuestion == there) << "a save wrote into the folder at the path";
        EXPECT_TRUE(KivTest_Tree(folder) == there) << "the quit wrote into the folder at the path";
    }
}

TEST(WimblecrawMovedFolders, ACtrlQAfterTheFolderMovedAsksAndNothingIsWrittenWhereItWas) {
    struct Case {
        KivMovedFolder moved;
        bool putBack; // put back while asked, then "Try Again"; else "Quit Anyway"
    };
    const Case kCases[] = {{kKivMovedStuff, false}, {kKivMovedKivlane, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.moved.what);
        KivTestHome home;
        setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1); // the fonts, so that words show
        const std::string folder = home.Path(std::string(".local/share/") + c.moved.folder);
        gSeen.Reset();
        KivTest_StartProgram(Frame);
        std::map<std::string, std::string> movedBefore, movedWhileAsked;
        bool pathEmptyWhileAsked = false;
        int paintedAtQuit = -1;
        const KivDrivenRun run = KivTest_RunDriven([&] {
            const std::string w = WindowWithAStroke();
            if (w.empty()) return;
            fs::rename(folder, folder + ".moved");
            movedBefore = KivTest_Tree(folder + ".moved");
            if ((paintedAtQuit = SecondStroke(w)) < 0) return;
            if (!BackOnTheWindow(w) || !Quit()) return;
            pathEmptyWhileAsked = !fs::exists(folder);
            movedWhileAsked = KivTest_Tree(folder + ".moved");
            int32_t shotW = 0, shotH = 0;
            KivTest_GrabWindow(w, "wimblecraw_moved_folder_question.png", &shotW, &shotH);
            if (c.putBack) {
                fs::rename(folder + ".moved", folder);
                Click(w, gSeen.tryAgainX, gSeen.tryAgainY);
            } else {
                Click(w, gSeen.anywayX, gSeen.anywayY);
            }
        });
        KivGrund_SetShellServices({});
        EXPECT_FALSE(run.forced) << "the question's button did not end the program";
        EXPECT_TRUE(gSeen.held.load()) << "the quit asked nothing and went on";
        EXPECT_EQ(run.rc, c.putBack ? 0 : wimblecraw::kUnsavedExitStatus);
        {
            std::lock_guard<std::mutex> lock(gSeen.mutex);
            EXPECT_EQ(gSeen.failure.reason, KivFilFailure::kMoved) << gSeen.words;
            EXPECT_EQ(gSeen.failure.inTheWay, KivHost_Utf8ToMacRoman(folder)) << gSeen.words;
            EXPECT_NE(gSeen.words.find("The drawing \"Drawing 1\" could not be saved."),
                      std::string::npos)
                << gSeen.words;
            // Nothing stands at its path: it was moved or deleted, not replaced.
            EXPECT_NE(gSeen.words.find("was moved or deleted\rwhile the program ran."),
                      std::string::npos)
                << gSeen.words;
            EXPECT_EQ(gSeen.words.find("replaced"), std::string::npos) << gSeen.words;
        }
        EXPECT_TRUE(pathEmptyWhileAsked) << "the save made the folders again at the path";
        EXPECT_FALSE(gSeen.storageWarned.load()) << "a storage warning for a disk with room";
        EXPECT_FALSE(movedBefore.empty());
        EXPECT_TRUE(movedWhileAsked == movedBefore) << "the save wrote into the moved folder";
        if (c.putBack) {
            EXPECT_EQ(PaintedAtTheNextStart(), paintedAtQuit)
                << "the next start does not show both strokes";
        } else {
            // The settings beside it are still the run's to write; the drawings' path stays empty.
            EXPECT_FALSE(fs::exists(folder)) << "the quit made the drawings' folders again";
        }
    }
}

TEST(WimblecrawMovedFolders, WithKivlaneMovedASecondProgramKeepsItsDrawingAndTheFirstWritesNone) {
    KivTestHome home;
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1);
    const std::string kivlane = home.Path(".local/share/Kivlane");
    gSeen.Reset();
    KivTest_StartProgram(Frame);
    int secondStatus = -2;
    std::map<std::string, std::string> secondLeft, afterTheQuestion;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForStartedWindow(gSeen.afterStartup);
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_Stroke(w, 200, 150, 400, 300);
        if (!KivTest_WaitFor("the first's stroke", [] { return gSeen.painted > 0; })) return;
        fs::rename(kivlane, kivlane + ".moved");

        secondStatus = StrokedBySpawnedProgram(id, environ, "wimblecraw_moved_second_run");
        secondLeft = KivTest_Tree(kivlane);

        // The first stroke is not saved: leaving the window for the second's could not.
        if (!BackOnTheWindow(w) || !Quit()) return;
        afterTheQuestion = KivTest_Tree(kivlane);
        Click(w, gSeen.anywayX, gSeen.anywayY);
    });
    KivGrund_SetShellServices({});
    EXPECT_EQ(secondStatus, 0) << "the second did not run, or could not save";
    EXPECT_FALSE(run.forced) << "\"Quit Anyway\" did not end the first";
    EXPECT_TRUE(gSeen.held.load()) << "the first's quit asked nothing and went on";
    EXPECT_EQ(run.rc, wimblecraw::kUnsavedExitStatus);
    {
        std::lock_guard<std::mutex> lock(gSeen.mutex);
        EXPECT_EQ(gSeen.failure.inTheWay, KivHost_Utf8ToMacRoman(kivlane)) << gSeen.words;
    }
    ASSERT_FALSE(secondLeft.empty()) << "the second left no folders";
    EXPECT_TRUE(afterTheQuestion == secondLeft) << "the first's saves wrote into the second's";
    EXPECT_TRUE(KivTest_Tree(kivlane) == secondLeft) << "the first's quit wrote into the second's";
    EXPECT_GT(PaintedAtTheNextStart(), 0) << "the second's stroke is lost";
}

TEST(WimblecrawMovedFolders, AFolderMovedDeletedOrPutBackFromAnotherDiskLosesNoStroke) {
    enum class Change { kDrawingMoved, kDrawingDeleted, kPortfolioFromAnotherDisk };
    struct Case {
        const char* what;
        Change change;
    };
    const Case kCases[] = {
        {"the drawing's folder moved", Change::kDrawingMoved},
        {"the drawing's folder deleted", Change::kDrawingDeleted},
        {"the drawings' folder moved to another disk and copied back",
         Change::kPortfolioFromAnotherDisk},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome home;
        KivTestOtherDisk disk(home.Root());
        if (c.change == Change::kPortfolioFromAnotherDisk && disk.folder.empty())
            GTEST_SKIP() << "the move across disks not run: " << disk.why;
        setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1);
        const std::string portfolio = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
        const std::string folder =
            c.change == Change::kPortfolioFromAnotherDisk ? portfolio : portfolio + "/Noname_1";
        const std::string away = c.change == Change::kPortfolioFromAnotherDisk
                                     ? disk.folder + "/Portfolio"
                                     : home.Path("Noname_1.moved");
        const bool asks = c.change == Change::kPortfolioFromAnotherDisk;
        gSeen.Reset();
        KivTest_StartProgram(Frame);
        std::map<std::string, std::string> awayBefore;
        bool madeAgainBeforeTheQuit = true;
        int paintedAtQuit = -1;
        const KivDrivenRun run = KivTest_RunDriven([&] {
            const std::string w = WindowWithAStroke();
            if (w.empty()) return;
            if (c.change == Change::kDrawingDeleted)
                fs::remove_all(folder);
            else if (c.change == Change::kDrawingMoved)
                fs::rename(folder, away);
            else
                KivTest_MoveByCopy(folder, away);
            awayBefore = KivTest_Tree(away);
            if ((paintedAtQuit = SecondStroke(w)) < 0) return;
            madeAgainBeforeTheQuit = fs::exists(folder);
            if (!BackOnTheWindow(w)) return;
            if (!asks) {
                KivTest_Shell("xdotool key ctrl+q");
                return;
            }
            if (!Quit()) return;
            KivTest_MoveByCopy(away, folder);
            Click(w, gSeen.tryAgainX, gSeen.tryAgainY);
        });
        KivGrund_SetShellServices({});
        EXPECT_FALSE(run.forced) << "the program did not end";
        EXPECT_EQ(run.rc, 0) << "the quit could not save";
        EXPECT_EQ(gSeen.steady.load(), asks) << "the quit asked, or asked nothing";
        EXPECT_FALSE(madeAgainBeforeTheQuit) << "the stroke's undo step made the folder again";
        if (!asks) {
            EXPECT_TRUE(KivTest_Tree(away) == awayBefore) << "the quit wrote into it";
        }
        EXPECT_EQ(PaintedAtTheNextStart(), paintedAtQuit)
            << "the next start does not show both strokes";
    }
}

// A drawing's folder renamed away and back during the quit's save (a sync tool, a slow disk):
// the write that found it gone is told as that folder moved, not as a fault of the disk, so
// the quit takes the folder back once it is there again and saves into it, asking nothing; the
// next start shows the stroke.
TEST(WimblecrawMovedFolders, AFolderRenamedAwayAndBackDuringTheQuitsSaveIsSavedAskingNothing) {
    KivTestHome home;
    setenv("KIV_DATA_DIR", KIV_BINARY_DIR "/app/Data", 1);
    const fs::path folder =
        fs::path(home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1"));
    const fs::path away = fs::path(home.Path("Noname_1.moved"));
    enum { kInPlace, kAway, kBack };
    std::atomic<int> step{kInPlace};
    // Away at the first file the save creates in it, back at the next file created elsewhere.
    const KivHostFileFaults awayAndBack = [&](KivHostFaultCall call, const std::string& path) {
        if (call != KivHostFaultCall::kCreateTemporary || step == kBack) return 0;
        const bool inIt = fs::path(path).parent_path().lexically_normal() == folder;
        if (step == kInPlace && inIt && ::rename(folder.c_str(), away.c_str()) == 0) step = kAway;
        if (step == kAway && !inIt && ::rename(away.c_str(), folder.c_str()) == 0) step = kBack;
        return 0;
    };
    gSeen.Reset();
    KivTest_StartProgram(Frame);
    int painted = -1;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const std::string w = WindowWithAStroke();
        if (w.empty() || !BackOnTheWindow(w)) return;
        painted = gSeen.painted;
        KivHost_SetFileFaultsForTests(awayAndBack);
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivHost_SetFileFaultsForTests(nullptr);
    KivGrund_SetShellServices({});
    EXPECT_EQ(step.load(), kBack) << "the folder was not moved away and back during the save";
    EXPECT_FALSE(run.forced) << "the quit did not end the program";
    {
        std::lock_guard<std::mutex> lock(gSeen.mutex);
        EXPECT_FALSE(gSeen.steady.load()) << "the quit asked:\n" << gSeen.words;
    }
    EXPECT_EQ(run.rc, 0) << "the quit could not save";
    EXPECT_FALSE(fs::exists(away)) << "the folder was not put back";
    EXPECT_EQ(PaintedAtTheNextStart(), painted) << "the next start does not show the stroke";
}
