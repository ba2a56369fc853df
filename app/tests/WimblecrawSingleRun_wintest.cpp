// The program runs once per user. A second start on the same home, while the first runs,
// changes no file of its (the listing of the home with sizes and times is the same after),
// says on standard error and in a box that the program already runs, and ends with 1 once
// the box is closed; the first's undo of a stroke made before it and its save at quit work as
// before, and so is a second start after the data folder was renamed or deleted under the
// first. After a SIGKILL of the first the next start runs. Without a display the program
// says so, naming DISPLAY, and ends with 1 before it makes any file. A file at the data
// folder's place is told by the start's box alone. The box's shot is
// wimblecraw_already_running.png in the build folder.
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "app/WimblecrawLayout.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "picture/QvlUndo.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::atomic<int> gFramesAfterStartup{0};
std::atomic<int> gUndoCount{-1}, gPainted{-1}, gPanelsHidden{-1};

void Frame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
    gPanelsHidden = wimblecraw::gPanelsHidden;
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    gUndoCount = pic && pic->undo ? pic->undo->UndoCount() : -1;
    gPainted = KivTest_CountPainted(8);
}

// Every entry under `root` with its size and modification time.
std::string Listing(const std::string& root) {
    std::ostringstream out;
    std::error_code ec;
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const bool folder = it->is_directory(ec);
        std::ostringstream e;
        e << (folder ? "folder " : "file ") << (folder ? 0 : it->file_size(ec)) << " "
          << fs::last_write_time(it->path(), ec).time_since_epoch().count();
        entries[it->path().string()] = e.str();
    }
    for (const auto& [path, what] : entries) out << path << ": " << what << "\n";
    return out.str();
}

// The keyboard focus given to a window, or to whatever is under the pointer.
constexpr unsigned long kPointerRoot = 1;
void FocusOn(unsigned long window) {
    if (Display* d = XOpenDisplay(nullptr)) {
        XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
        XSync(d, 0);
        XCloseDisplay(d);
    }
}

class SingleRun : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("KIV_DATA_DIR"); }
    std::string ErrorFile(const char* name) const {
        return std::string(KIV_BINARY_DIR) + "/" + name;
    }
    KivTestHome home;
};

} // namespace

TEST_F(SingleRun, ASecondStartChangesNoFileTellsAndEndsAndTheFirstUndoesAndSavesAfter) {
    KivTest_StartProgram(Frame);
    std::string before, after, told;
    int secondStatus = -2, paintedAfterStroke = -1, paintedAfterUndo = -1, paintedAtQuit = -1;
    bool boxShown = false;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForStartedWindow(gFramesAfterStartup);
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_Stroke(w, 200, 150, 400, 300);
        if (!KivTest_WaitFor("the stroke and its undo step",
                             [] { return gPainted > 0 && gUndoCount == 1; }))
            return;
        paintedAfterStroke = gPainted;
        // The box takes the keys, which leaving the window saves the drawing for: the keys go
        // first to the pointer, away from the window, and the home is listed once that save is
        // done. The box gives them back to the pointer.
        KivTest_Input("mousemove 2 2");
        FocusOn(kPointerRoot);
        if (!KivTest_WaitFor("the first inactive", [] { return !KivGrund_IsAppActive(); })) return;
        gKivTestFrames.WaitMore(10, "frames after the stroke");
        before = Listing(home.Root());

        const std::string errPath = ErrorFile("wimblecraw_second_start_stderr.txt");
        const pid_t second = KivTest_SpawnProgram(errPath);
        if (second <= 0) return;
        const unsigned long box = KivTest_WaitForFocusedBox(second);
        boxShown = box != 0;
        if (boxShown) {
            KivTest_GrabBox(box, "wimblecraw_already_running.png");
            KivTest_Shell("xdotool key Return");
        }
        secondStatus = KivTest_WaitForExit(second);
        KivTest_EndIfRunning(second);
        told = KivTestHome::Get(errPath);
        after = Listing(home.Root());

        KivTest_Input("mousemove --window " + w + " 5 5");
        if (!KivTest_WaitFor("the first active again", [] { return KivGrund_IsAppActive(); }))
            return;
        KivTest_Input("key ctrl+z");
        KivTest_WaitFor("the undo of the stroke made before the second start",
                        [] { return gUndoCount == 0 && gPainted == 0; });
        paintedAfterUndo = gPainted;
        KivTest_Stroke(w, 200, 300, 400, 350);
        KivTest_WaitFor("the stroke after the undo", [] { return gPainted > 0; });
        gKivTestFrames.WaitMore(3, "frames after the stroke");
        paintedAtQuit = gPainted;
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the first";
    EXPECT_EQ(run.rc, 0);
    EXPECT_TRUE(boxShown) << "the second start showed no box";
    EXPECT_EQ(secondStatus, 1);
    EXPECT_NE(told.find("Wimblecraw is already running"), std::string::npos) << told;
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(after, before) << "the second start changed the home";
    EXPECT_GT(paintedAfterStroke, 0);
    EXPECT_EQ(paintedAfterUndo, 0) << "Ctrl+Z did not undo the first stroke";

    // The next start finds the stroke the first saved at its quit.
    gFramesAfterStartup = 0;
    KivTest_StartProgram(Frame);
    int paintedNext = -1;
    const KivDrivenRun next = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForStartedWindow(gFramesAfterStartup);
        if (!id) return;
        paintedNext = gPainted;
        KivTest_RequestClose(id);
    });
    KivGrund_SetShellServices({});
    EXPECT_EQ(next.rc, 0);
    EXPECT_GT(paintedAtQuit, 0);
    EXPECT_EQ(paintedNext, paintedAtQuit) << "the first's last stroke was not saved";
}

TEST_F(SingleRun, AfterTheFirstIsKilledTheNextStartRuns) {
    const pid_t first = KivTest_SpawnProgram(ErrorFile("wimblecraw_killed_first_stderr.txt"));
    ASSERT_GT(first, 0);
    ASSERT_NE(KivTest_WaitForWindow("Wimblecraw"), 0u);
    kill(first, SIGKILL);
    EXPECT_EQ(KivTest_WaitForExit(first), 128 + SIGKILL);
    KivTest_WaitFor("the killed one's window gone",
                    [] { return KivTest_Shell("xdotool search --name '^Wimblecraw$'").empty(); });

    const std::string errPath = ErrorFile("wimblecraw_after_kill_stderr.txt");
    const pid_t next = KivTest_SpawnProgram(errPath);
    ASSERT_GT(next, 0);
    EXPECT_NE(KivTest_WaitForWindow("Wimblecraw"), 0u);
    EXPECT_EQ(KivTest_WaitForExit(next, 0), -1)
        << "the next start ended: " << KivTestHome::Get(errPath);
    kill(next, SIGTERM);
    EXPECT_EQ(KivTest_WaitForExit(next), 0);
    KivTest_EndIfRunning(next);
    EXPECT_EQ(KivTestHome::Get(errPath).find("already running"), std::string::npos);
}

TEST_F(SingleRun, WithoutADisplayItSaysSoAndEndsWithOneBeforeMakingAnyFile) {
    for (const char* display : {static_cast<const char*>(nullptr), ":999"}) {
        SCOPED_TRACE(display ? display : "DISPLAY unset");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                v.rfind("SDL_VIDEODRIVER=", 0) == 0)
                continue;
            env.push_back(v);
        }
        if (display) env.push_back(std::string("DISPLAY=") + display);
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);

        const std::string errPath = ErrorFile("wimblecraw_no_display_stderr.txt");
        const pid_t pid = KivTest_SpawnProgram(errPath, envp.data());
        ASSERT_GT(pid, 0);
        EXPECT_EQ(KivTest_WaitForExit(pid), 1);
        KivTest_EndIfRunning(pid);
        const std::string told = KivTestHome::Get(errPath);
        EXPECT_NE(told.find("DISPLAY"), std::string::npos) << told;
        EXPECT_EQ(Listing(home.Root()), "") << "files made without a display";
    }
}

// The box takes the keyboard from the running program under the pointer: a key meant for it
// (Space, which would hide the panels) never reaches the drawing; Escape answers it, and so
// does SIGTERM, which ends the start.
TEST_F(SingleRun, TheBoxTakesTheKeysKeepsThemAndEndsOnEscapeOrSigterm) {
    KivTest_StartProgram(Frame);
    struct Ending {
        const char* how;
        bool signal;
        bool focused = false;
        int status = -2;
        bool gone = false;
    };
    Ending endings[] = {{"Escape", false}, {"SIGTERM", true}};
    int panelsHidden = -1;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForStartedWindow(gFramesAfterStartup);
        if (!id || !KivTest_WaitFor("the first active", [] { return KivGrund_IsAppActive(); }))
            return;
        for (Ending& e : endings) {
            const pid_t second = KivTest_SpawnProgram(ErrorFile("wimblecraw_box_keys_stderr.txt"));
            if (second <= 0) return;
            e.focused = KivTest_WaitForFocusedBox(second) != 0;
            if (e.focused) {
                KivTest_Shell("xdotool key space");
                if (e.signal)
                    kill(second, SIGTERM);
                else
                    KivTest_Shell("xdotool key Escape");
            }
            e.status = KivTest_WaitForExit(second);
            KivTest_EndIfRunning(second);
            e.gone = KivTest_WaitFor("the box gone", [] { return KivTest_Boxes().empty(); });
            // The keys go back to the window under the pointer.
            if (!KivTest_WaitFor("the first active again", [] { return KivGrund_IsAppActive(); }))
                return;
        }
        gKivTestFrames.WaitMore(3, "frames after the boxes");
        panelsHidden = gPanelsHidden;
        KivTest_Shell("xdotool key ctrl+q");
    });
    KivGrund_SetShellServices({});
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.how);
        EXPECT_TRUE(e.focused) << "the box did not take the keyboard";
        EXPECT_EQ(e.status, 1);
        EXPECT_TRUE(e.gone);
    }
    EXPECT_EQ(panelsHidden, 0) << "a key meant for the box reached the drawing";
    EXPECT_FALSE(run.forced) << "Ctrl+Q did not end the first";
    EXPECT_EQ(run.rc, 0);
}

namespace {

// A start that tells something in a box before it runs.
struct BoxedStart {
    pid_t pid = -1;
    bool boxed = false; // the box came and took the keyboard
    std::string told;   // its standard error while the box was open
    bool up = false;    // once the box was answered, its window came with the keyboard
};

// Starts the program, answers its box with Return and waits for its window, the
// `windows`-th titled so, to hold the keys, which the next start's box would take from it.
BoxedStart StartThroughItsBox(const std::string& errPath, size_t windows,
                              char* const* env = environ, const std::string& shot = "") {
    BoxedStart s;
    s.pid = KivTest_SpawnProgram(errPath, env);
    if (s.pid <= 0) return s;
    const unsigned long box = KivTest_WaitForFocusedBox(s.pid);
    s.boxed = box != 0;
    if (s.boxed && !shot.empty()) KivTest_GrabBox(box, shot);
    s.told = KivTestHome::Get(errPath);
    if (s.boxed) KivTest_Shell("xdotool key Return");
    if (!KivTest_WaitFor("the box answered", [] { return KivTest_Boxes().empty(); })) return s;
    s.up = KivTest_WaitFor("the window of the start", [&] {
        const std::string found = KivTest_Shell("xdotool search --name '^Wimblecraw$'");
        const std::string focus = KivTest_Shell("xdotool getwindowfocus");
        return size_t(std::count(found.begin(), found.end(), '\n')) + 1 == windows &&
               !focus.empty() && found.find(focus) != std::string::npos;
    });
    return s;
}

// A second start while one runs: it must show the "already running" box, which Return
// answers, say so on standard error and end with 1.
void ExpectASecondStartToldAndEnded(const std::string& errPath) {
    const pid_t second = KivTest_SpawnProgram(errPath);
    ASSERT_GT(second, 0);
    const bool boxed = KivTest_WaitForFocusedBox(second) != 0;
    if (boxed) KivTest_Shell("xdotool key Return");
    EXPECT_TRUE(boxed) << "the second start showed no box";
    EXPECT_EQ(KivTest_WaitForExit(second), 1) << "two runs on one portfolio";
    KivTest_EndIfRunning(second);
    const std::string told = KivTestHome::Get(errPath);
    EXPECT_NE(told.find("Wimblecraw is already running"), std::string::npos) << told;
}

// A run ended as a session's end ends it: SIGTERM, then its status must be 0.
void ExpectEndsOnSigterm(pid_t pid) {
    kill(pid, SIGTERM);
    EXPECT_EQ(KivTest_WaitForExit(pid), 0);
    KivTest_EndIfRunning(pid);
}

} // namespace

// A restored backup or a synced folder: a link (to a file elsewhere), a folder or a read-only
// file at the lock file's place. The first runs, a second start is told and ends, and neither
// changes what stands there nor what it leads to.
TEST_F(SingleRun, WhateverStandsAtTheLockFilesPlaceOneRunsAndASecondStartIsTold) {
    struct Case {
        const char* what;
        void (*make)(const std::string& place, const std::string& elsewhere);
    };
    const Case kCases[] = {
        {"a link to a file elsewhere",
         [](const std::string& place, const std::string& elsewhere) {
             KivTestHome::Put(elsewhere, std::string(2200, 'w'));
             fs::create_symlink(elsewhere, place);
         }},
        {"a folder", [](const std::string& place,
                        const std::string&) { KivTestHome::Put(place + "/inside", "kept"); }},
        {"a read-only file",
         [](const std::string& place, const std::string&) {
             KivTestHome::Put(place, "a restored copy");
             fs::permissions(place, fs::perms::owner_read | fs::perms::group_read);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome caseHome;
        unsetenv("KIV_DATA_DIR");
        const std::string place = caseHome.Path(".local/share/Kivlane/Wbc/Running.lock");
        const std::string elsewhere = caseHome.Path("elsewhere");
        fs::create_directories(fs::path(place).parent_path());
        c.make(place, elsewhere);
        const std::string placeBefore = KivTestHome::Describe(place),
                          elsewhereBefore = KivTestHome::Describe(elsewhere);

        const std::string firstErr = ErrorFile("wimblecraw_lock_place_first_stderr.txt");
        const pid_t first = KivTest_SpawnProgram(firstErr);
        ASSERT_GT(first, 0);
        EXPECT_NE(KivTest_WaitForWindow("Wimblecraw"), 0u);
        ExpectASecondStartToldAndEnded(ErrorFile("wimblecraw_lock_place_second_stderr.txt"));
        ExpectEndsOnSigterm(first);
        EXPECT_EQ(KivTestHome::Get(firstErr).find("cannot be locked"), std::string::npos)
            << KivTestHome::Get(firstErr);
        EXPECT_EQ(KivTestHome::Describe(place), placeBefore);
        EXPECT_EQ(KivTestHome::Describe(elsewhere), elsewhereBefore);
    }
}

// Where the file system has no locks (some network homes), no run can see another: each
// start says so, naming the folder, in a box and on standard error, and runs once the box is
// answered, so a second run is never unsaid.
TEST_F(SingleRun, WithoutLocksEveryStartSaysSoNamingTheFolder) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string("LD_PRELOAD=") + KIV_BINARY_DIR + "/host/libkiv_test_nolocks.so");
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string folder = home.Path(".local/share/Kivlane/Wbc");

    std::vector<pid_t> runs;
    for (const char* which : {"first", "second"}) {
        SCOPED_TRACE(which);
        const std::string errPath =
            ErrorFile((std::string("wimblecraw_no_locks_") + which + "_stderr.txt").c_str());
        const BoxedStart start = StartThroughItsBox(errPath, runs.size() + 1, envp.data());
        ASSERT_GT(start.pid, 0);
        runs.push_back(start.pid);
        EXPECT_TRUE(start.boxed) << "the start showed no box";
        EXPECT_NE(start.told.find("the folder " + folder + " cannot be locked"), std::string::npos)
            << start.told;
        EXPECT_TRUE(start.up) << "no window with the keys after the box";
        EXPECT_EQ(KivTest_WaitForExit(start.pid, 0), -1) << "the start ended: " << start.told;
    }
    for (const pid_t pid : runs) {
        ExpectEndsOnSigterm(pid);
    }
}

// A sync tool, a settings reset or a restored backup moves the data folder from under the
// first run: its drawings are still its alone, so a second start is told that it already
// runs and ends with 1.
TEST_F(SingleRun, WhateverIsDoneToTheDataFolderUnderTheFirstASecondStartIsTold) {
    struct Case {
        const char* what;
        void (*change)(const std::string& data);
    };
    const Case kCases[] = {
        {"renamed", [](const std::string& data) { fs::rename(data, data + ".moved"); }},
        {"deleted", [](const std::string& data) { fs::remove_all(data); }},
        {"renamed and a copy put back",
         [](const std::string& data) {
             fs::rename(data, data + ".moved");
             fs::copy(data + ".moved", data, fs::copy_options::recursive);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome caseHome;
        unsetenv("KIV_DATA_DIR");
        const std::string data = caseHome.Path(".local/share/Kivlane/Wbc");
        const pid_t first = KivTest_SpawnProgram(ErrorFile("wimblecraw_moved_first_stderr.txt"));
        ASSERT_GT(first, 0);
        EXPECT_NE(KivTest_WaitForWindow("Wimblecraw"), 0u);
        c.change(data);

        ExpectASecondStartToldAndEnded(ErrorFile("wimblecraw_moved_second_stderr.txt"));
        ExpectEndsOnSigterm(first);
    }
}

// Anything but a folder at the data folder's place, the drawings' folder fine: the start
// says so in a box and on standard error, naming the folder and what stands there, and runs
// once the box is answered; a second start is still told that the first runs, and ends.
TEST_F(SingleRun, WithNoFolderAtTheDataFoldersPlaceTheStartSaysWhatStandsThereAndOneRuns) {
    struct Case {
        const char* what;
        void (*make)(const std::string& data, const std::string& elsewhere);
        const char* standing; // after the data folder's path; "%" stands for elsewhere
    };
    const Case kCases[] = {
        {"a file", [](const std::string& data, const std::string&) { KivTestHome::Put(data, "x"); },
         " is a file"},
        {"a link that leads nowhere",
         [](const std::string& data, const std::string& elsewhere) {
             fs::create_directories(fs::path(data).parent_path());
             fs::create_symlink(elsewhere, data);
         },
         " is a link to %, which is not there"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome caseHome;
        unsetenv("KIV_DATA_DIR");
        const std::string data = caseHome.Path(".local/share/Kivlane/Wbc");
        const std::string elsewhere = caseHome.Path("drive/Wbc");
        c.make(data, elsewhere);
        std::string standing = data + c.standing;
        if (const size_t at = standing.find('%'); at != std::string::npos)
            standing.replace(at, 1, elsewhere);

        const BoxedStart first =
            StartThroughItsBox(ErrorFile("wimblecraw_data_place_first_stderr.txt"), 1, environ,
                               "wimblecraw_data_place_box.png");
        ASSERT_GT(first.pid, 0);
        EXPECT_TRUE(first.boxed) << "the start showed no box";
        EXPECT_NE(
            first.told.find("the folder " + data + " cannot be made or opened (" + standing + ")"),
            std::string::npos)
            << first.told;
        EXPECT_TRUE(first.up) << "no window with the keys after the box";
        ExpectASecondStartToldAndEnded(ErrorFile("wimblecraw_data_place_second_stderr.txt"));
        // Its quit would ask about the settings it cannot save, which is not what is shown here.
        KivTest_EndIfRunning(first.pid);
    }
}

namespace {

// What the frames of a run in this process see: the message boxes asked for since its start,
// and the quit's question once steady, with its words and the pixel of its "Quit Anyway".
std::atomic<int> gBoxesAsked{-1};
std::atomic<bool> gAsking{false};
std::atomic<int> gAnywayX{0}, gAnywayY{0};
std::mutex gAskedMutex;
std::string gAskedWords;

void CountingFrame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
    gBoxesAsked = KivWindowInfo_OpenCountForTests();
    int x = 0, y = 0;
    if (!KivTest_SteadyQuestion(&x, &y)) return;
    gAnywayX = x, gAnywayY = y;
    {
        std::lock_guard<std::mutex> lock(gAskedMutex);
        gAskedWords = wimblecraw::UnsavedWorkQuestionText();
    }
    gAsking = true;
}

} // namespace

// A file at the data folder's place, the program in this process, where its message boxes
// can be counted: the start's box tells it, and once it is answered the start-up tells the
// same failure in no message of its own. The quit's question still names the settings and the
// file; "Quit Anyway" ends with the unsaved-work status.
TEST_F(SingleRun, AFileAtTheDataFoldersPlaceIsToldByTheStartsBoxAlone) {
    const std::string data = home.Path(".local/share/Kivlane/Wbc");
    KivTestHome::Put(data, "x");
    gFramesAfterStartup = 0, gBoxesAsked = -1, gAsking = false;
    KivTest_StartProgram(CountingFrame);
    bool boxed = false;
    int boxesAfterTheStart = -1;
    const KivDrivenRun run = KivTest_RunDriven([&] {
        boxed = KivTest_WaitForFocusedBox(getpid()) != 0;
        if (!boxed) return;
        KivTest_Shell("xdotool key Return");
        const unsigned long id = KivTest_WaitForStartedWindow(gFramesAfterStartup);
        if (!id) return;
        gKivTestFrames.WaitMore(10, "frames after the start-up");
        boxesAfterTheStart = gBoxesAsked;
        KivTest_Shell("xdotool key ctrl+q");
        if (!KivTest_WaitFor("the quit's question", [] { return gAsking.load(); })) return;
        KivTest_ClickAt(std::to_string(id), gAnywayX, gAnywayY);
    });
    KivGrund_SetShellServices({});
    ASSERT_TRUE(boxed) << "the start showed no box";
    EXPECT_EQ(boxesAfterTheStart, 0) << "the start-up told again what the start's box told";
    {
        std::lock_guard<std::mutex> lock(gAskedMutex);
        EXPECT_EQ(gAskedWords.rfind("The settings and the Work In Progress list could not be "
                                    "saved.\rThe file\r",
                                    0),
                  0u)
            << gAskedWords;
    }
    EXPECT_FALSE(run.forced) << "\"Quit Anyway\" did not end the program";
    EXPECT_EQ(run.rc, wimblecraw::kUnsavedExitStatus);
}

namespace {

// Every file under `root` that holds `text`.
std::vector<std::string> FilesHolding(const std::string& root, const std::string& text) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && KivTestHome::Get(it->path()).find(text) != std::string::npos)
            found.push_back(it->path().string());
    return found;
}

// What a descriptor of a running process points at ("" when it has none).
std::string DescriptorTarget(pid_t pid, int fd) {
    std::error_code ec;
    const fs::path target =
        fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec);
    return ec ? std::string() : target.string();
}

} // namespace

// A launcher that closes all three standard streams: the program opens them on /dev/null, so
// no file or connection it opens takes one of their places, and the lines it writes at its
// end (here a lost display's) reach no file.
TEST_F(SingleRun, WithTheStandardStreamsClosedNoFileTakesTheirLines) {
    const std::string program = std::string(KIV_BINARY_DIR) + "/app/wimblecraw";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
    EXPECT_NE(id, 0u);
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(DescriptorTarget(pid, fd), "/dev/null")
            << "standard stream " << fd
            << " of the running program is not /dev/null: what the program opened took its place";
    KivTest_Shell("xdotool windowkill " + std::to_string(id));
    EXPECT_EQ(KivTest_WaitForExit(pid), kKivDisplayLostExitStatus);
    KivTest_EndIfRunning(pid);
    const std::string lock = KivTestHome::Get(home.Path(".local/share/Kivlane/Wbc/Running.lock"));
    EXPECT_EQ(lock, std::to_string(pid) + "\n");
    EXPECT_EQ(FilesHolding(home.Root(), "wimblecraw:"), std::vector<std::string>{});
}
