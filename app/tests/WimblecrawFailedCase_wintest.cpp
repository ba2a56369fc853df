// A window case whose awaited event never comes ends by itself, its failure written, whatever
// the program holds its loop for, and the cases after it in the same process run. The cases
// that fail run in a child process of this test binary, which registers them there alone,
// with an xdotool first on PATH that drops Ctrl+Q: the question they wait for never comes,
// and the quit the driver then asks for meets a full disk (a limit the driver lifts) or a
// portfolio folder replaced by a file (a fault no driver knows of, so the quit is held).
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/tests/WimblecrawDriven.h"
#include "app/tests/WimblecrawSecondStart.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestDiskFaults.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "ui/KivDesktop.h"

#include <atomic>
#include <cstdio>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Set in the child process: the failing cases exist there alone.
constexpr const char* kChildVariable = "KIV_TEST_FAILED_CASE_CHILD";
constexpr const char* kChildSuite = "WimblecrawFailedCaseChild";
constexpr const char* kNextCase = "AStartAfterTheForcedEndsRunsAndQuits";

std::atomic<bool> gAsked{false}; // the question on unsaved work came up

void Frame() {
    KivTest_FrameWatchingPaint();
    if (gKiv_Desktop && gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion))
        gAsked = true;
}

enum class Fault { kFullDisk, kPortfolioIsAFile };

// A stroke, the fault, then Ctrl+Q (dropped) and a wait for the question that fails. The case
// reports how its program ended for the parent to check.
class HeldQuit : public ::testing::Test {
public:
    explicit HeldQuit(Fault fault) : fault_(fault) {}
    void TestBody() override {
        KivTestHome home;
        const std::string portfolio = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
        gAsked = false;
        KivTest_StartProgram(Frame);
        KivTestFileSizeLimit limit;
        const KivDrivenRun run = KivTest_RunDriven([&] {
            const unsigned long id = KivTest_WaitForStartedWindow(gKivTestFramesAfterStartup);
            // Active with a stroke not saved, so that a quit that cannot save asks.
            if (!id || !KivTest_WaitForKeys()) return;
            KivTest_Stroke(std::to_string(id), 200, 150, 400, 300);
            if (!KivTest_WaitFor("the stroke", [] { return gKivTestPainted > 0; })) return;
            if (fault_ == Fault::kFullDisk) {
                limit.Set(2000);
            } else {
                fs::rename(portfolio, portfolio + ".kept");
                KivTestHome::Put(portfolio, "in the way");
            }
            KivTest_Shell("xdotool key ctrl+q");
            // Short: it cannot come, and only the end after it is under test.
            KivTest_WaitFor(
                "the question on the unsaved drawing", [] { return gAsked.load(); }, 2);
        });
        limit.Lift();
        KivGrund_SetShellServices({});
        std::printf("ended: rc=%d forced=%d asked=%d\n", run.rc, int(run.forced),
                    int(gAsked.load()));
    }

private:
    Fault fault_;
};

// A start and a close after the failed ones: the process is fit to run the next case.
class NextStart : public ::testing::Test {
public:
    void TestBody() override {
        KivTestHome home;
        KivTest_StartProgram(Frame);
        const KivDrivenRun run = KivTest_RunDriven([&] {
            if (const unsigned long id = KivTest_WaitForStartedWindow(gKivTestFramesAfterStartup))
                KivTest_RequestClose(id);
        });
        KivGrund_SetShellServices({});
        EXPECT_FALSE(run.forced) << "the close button did not end the program";
        EXPECT_EQ(run.rc, 0);
    }
};

// The child's cases, in the order they run.
const bool gChildCasesRegistered = [] {
    if (!std::getenv(kChildVariable)) return false;
    for (const auto& [name, fault] :
         {std::pair{"AFullDisk", Fault::kFullDisk},
          std::pair{"APortfolioFolderThatIsAFile", Fault::kPortfolioIsAFile}}) {
        const Fault f = fault;
        ::testing::RegisterTest(kChildSuite, name, nullptr, nullptr, __FILE__, __LINE__,
                                [f]() -> ::testing::Test* { return new HeldQuit(f); });
    }
    ::testing::RegisterTest(kChildSuite, kNextCase, nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new NextStart; });
    return true;
}();

// This test binary run again with `args`, its output into `outPath`, with `dir` first on
// PATH and the child's variable set.
pid_t SpawnSelf(const std::vector<std::string>& args, const std::string& outPath,
                const std::string& dir) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const char* path = std::getenv("PATH");
    std::vector<std::string> env = {std::string(kChildVariable) + "=1",
                                    "PATH=" + dir + ":" + (path ? path : "/usr/bin:/bin")};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PATH=", 5) != 0) env.emplace_back(*e);
    std::vector<char*> envp, argv = {const_cast<char*>(self.c_str())};
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> owned = args;
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child's output and errors both go to the one file.
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    if (!out) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    std::fclose(out);
    return pid;
}

// The lines of the child's output from the start of case `name` to its result line.
std::string CaseOutput(const std::string& output, const std::string& name) {
    const size_t from = output.find("[ RUN      ] " + name);
    if (from == std::string::npos) return "";
    const size_t end = output.find(name + " (", from + 13 + name.size());
    return output.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

} // namespace

TEST(WimblecrawFailedCase, EndsByItselfWithItsFailureWrittenAndTheNextCaseRuns) {
    const std::string bin = KivTest_MakeTempFolder("wimblecraw-no-ctrl-q");
    ASSERT_FALSE(bin.empty());
    const std::string xdotool = KivTest_Shell("sh -c 'command -v xdotool'");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed";
    KivTestHome::Put(bin + "/xdotool", "#!/bin/sh\n[ \"$*\" = \"key ctrl+q\" ] && exit 0\nexec " +
                                           xdotool + " \"$@\"\n");
    fs::permissions(bin + "/xdotool", fs::perms::owner_all);
    const std::string outPath = std::string(KIV_BINARY_DIR) + "/wimblecraw_failed_case_child.txt";
    const pid_t child =
        SpawnSelf({"--gtest_filter=" + std::string(kChildSuite) + ".*"}, outPath, bin);
    ASSERT_GT(child, 0);
    // Three starts of the program and two failed cases' ends, well inside ctest's timeout.
    const double deadline = 3 * kKivTestDeadlineSeconds;
    const int status = KivTest_WaitForExit(child, deadline);
    KivTest_EndIfRunning(child);
    fs::remove_all(bin);
    const std::string output = KivTestHome::Get(outPath);
    ASSERT_NE(status, -1) << "the child's cases still ran after " << deadline
                          << " s: a failed case held its process\n"
                          << output;
    EXPECT_EQ(status, 1) << output;
    struct Expected {
        const char* name;
        const char* ended;
    } rows[] = {
        // The limit lifted, SIGTERM's quit saves and ends the program.
        {"AFullDisk", "ended: rc=0 forced=1 asked=0"},
        // SIGTERM's quit is held with the question; the quit at the next frame ends it.
        {"APortfolioFolderThatIsAFile", "ended: rc=0 forced=1 asked=1"},
    };
    for (const Expected& row : rows) {
        const std::string name = std::string(kChildSuite) + "." + row.name;
        const std::string seen = CaseOutput(output, name);
        EXPECT_NE(seen.find("the question on the unsaved drawing: never came within 2 s"),
                  std::string::npos)
            << name << " did not write its failure:\n"
            << seen;
        EXPECT_NE(seen.find(row.ended), std::string::npos) << name << ":\n" << seen;
        EXPECT_NE(output.find("[  FAILED  ] " + name + " ("), std::string::npos) << output;
    }
    EXPECT_NE(output.find("[       OK ] " + std::string(kChildSuite) + "." + kNextCase),
              std::string::npos)
        << "the case after the failed ones did not pass:\n"
        << output;
}
