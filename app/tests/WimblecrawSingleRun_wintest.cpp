// The program runs once per user. A second start on the same home, while the first runs,
// changes no file of its (the listing of the home with sizes and times is the same after),
// says on standard error and in a box that the program already runs, and ends with 1 once
// the box is closed; the first's undo of a stroke made before it and its save at quit work as
// before. After a SIGKILL of the first the next start runs. Without a display the program
// says so, naming DISPLAY, and ends with 1 before it makes any file. The box's shot is
// wimblecraw_already_running.png in the build folder.
#include <gtest/gtest.h>

#include "app/tests/WimblecrawDriven.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "picture/QvlUndo.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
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
std::atomic<int> gUndoCount{-1}, gPainted{-1};

void Frame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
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

// The program as its own process, its standard error written to `errPath`, with `env`.
pid_t Spawn(const std::string& errPath, char* const* env = environ) {
    const std::string program = std::string(KIV_BINARY_DIR) + "/app/wimblecraw";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    FILE* err = std::fopen(errPath.c_str(), "w");
    if (!err) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    std::fclose(err);
    return pid;
}

// The exit status (128 + the signal for a killed one), or -1 when it did not end in time.
int WaitForExit(pid_t pid, double seconds = kKivTestDeadlineSeconds) {
    int status = 0;
    if (!KivTest_PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void EndIfRunning(pid_t pid) {
    if (pid <= 0 || WaitForExit(pid, 0) != -1) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A window titled "Wimblecraw" other than `other`, 0 when there is none. Through xwininfo:
// xdotool does not read a name given as UTF-8 only, as the box's is.
unsigned long OtherWindow(unsigned long other) {
    std::istringstream ids(KivTest_Shell(
        "xwininfo -root -children 2>/dev/null | grep '\"Wimblecraw\":' | awk '{print $1}'"));
    for (std::string hex; ids >> hex;)
        if (const unsigned long id = std::strtoul(hex.c_str(), nullptr, 16); id && id != other)
            return id;
    return 0;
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
        // The pointer stays on the window, away from where the box comes, so the first keeps
        // the keys (leaving it would save the drawing) while the second start runs.
        KivTest_Input("mousemove --window " + w + " 5 5");
        gKivTestFrames.WaitMore(10, "frames after the stroke");
        before = Listing(home.Root());

        const std::string errPath = ErrorFile("wimblecraw_second_start_stderr.txt");
        const pid_t second = Spawn(errPath);
        if (second <= 0) return;
        unsigned long box = 0;
        boxShown = KivTest_WaitFor("the second start's box",
                                   [&] {
                                       box = OtherWindow(id);
                                       return box != 0 || WaitForExit(second, 0) != -1;
                                   }) &&
                   box != 0;
        if (boxShown) {
            KivTest_WaitFor("the box drawn", [&] {
                return !KivTest_Shell("import -window " + std::to_string(box) + " png:" +
                                      KIV_BINARY_DIR + "/wimblecraw_already_running.png && echo ok")
                            .empty();
            });
            KivTest_Shell("xdotool key --window " + std::to_string(box) + " Return");
        }
        secondStatus = WaitForExit(second);
        EndIfRunning(second);
        told = KivTestHome::Get(errPath);
        after = Listing(home.Root());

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
    const pid_t first = Spawn(ErrorFile("wimblecraw_killed_first_stderr.txt"));
    ASSERT_GT(first, 0);
    ASSERT_NE(KivTest_WaitForWindow("Wimblecraw"), 0u);
    kill(first, SIGKILL);
    EXPECT_EQ(WaitForExit(first), 128 + SIGKILL);
    KivTest_WaitFor("the killed one's window gone",
                    [] { return KivTest_Shell("xdotool search --name '^Wimblecraw$'").empty(); });

    const std::string errPath = ErrorFile("wimblecraw_after_kill_stderr.txt");
    const pid_t next = Spawn(errPath);
    ASSERT_GT(next, 0);
    EXPECT_NE(KivTest_WaitForWindow("Wimblecraw"), 0u);
    EXPECT_EQ(WaitForExit(next, 0), -1) << "the next start ended: " << KivTestHome::Get(errPath);
    kill(next, SIGTERM);
    EXPECT_EQ(WaitForExit(next), 0);
    EndIfRunning(next);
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
        const pid_t pid = Spawn(errPath, envp.data());
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid), 1);
        EndIfRunning(pid);
        const std::string told = KivTestHome::Get(errPath);
        EXPECT_NE(told.find("DISPLAY"), std::string::npos) << told;
        EXPECT_EQ(Listing(home.Root()), "") << "files made without a display";
    }
}
