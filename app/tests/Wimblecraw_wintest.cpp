// The real program under Xvfb with a temporary home: its window, real X input, and the close
// button leading through the quit handshake to a clean exit. Once as its own process, once
// in this one (main's two calls) so that its frames and reports can be watched.
#include <gtest/gtest.h>

#include "app/WimblecrawApp.h"
#include "app/tests/WimblecrawDriven.h"
#include "foundation/KivAppInfo.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "ui/KivUiShell.h"
#include "platform/KivInput.h"
#include "foundation/KivTime.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "platform/tests/KivFrameStats.h"
#include "ui/KivDesktop.h"
#include "host/testing/KivTestWait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

class WimblecrawProgram : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = KivTest_MakeTempFolder("wimblecraw-home");
        ASSERT_FALSE(home_.empty());
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    void UseTemporaryHome() {
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void Start() {
        const std::string program = std::string(KIV_BINARY_DIR) + "/app/wimblecraw";
        ASSERT_TRUE(std::filesystem::exists(program)) << program;
        UseTemporaryHome();
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
    }
    // The exit status, or -1 when the program did not end within `seconds`.
    int WaitForExit(double seconds) {
        int status = 0;
        if (!KivTest_PollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, seconds))
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string home_;
    pid_t pid_ = -1;
};

} // namespace

TEST_F(WimblecrawProgram, OpensItsWindowTakesInputAndQuitsByTheCloseButton) {
    Start();
    const unsigned long window = KivTest_WaitForWindow("Wimblecraw");
    ASSERT_NE(window, 0u) << "no window titled Wimblecraw";
    const std::string w = std::to_string(window);
    // 4:3 at 0.71 of the 1280 x 1024 screen, width a multiple of 16, centred.
    EXPECT_EQ(KivTest_Shell("xdotool getwindowgeometry --shell " + w +
                            " | grep -v WINDOW | tr '\\n' ' '"),
              "X=192 Y=176 WIDTH=896 HEIGHT=672 SCREEN=0 ");
    const KivTestSizeHints hints = KivTest_SizeHints(window);
    ASSERT_TRUE(hints.ok);
    EXPECT_EQ(hints.minW, 240);
    EXPECT_EQ(hints.minH, 240);
    EXPECT_EQ(hints.aspectX, 4);
    EXPECT_EQ(hints.aspectY, 3);

    // Its frames are its own: a stroke after the click and keys, once it shows, tells that
    // the program took them.
    int32_t gw = 0, gh = 0;
    const std::vector<uint8_t> drawing = KivTest_WaitForGrab(
        w, "wimblecraw_input_grab.png", "the new drawing", KivTest_ShowsNewPaper, &gw, &gh);
    ASSERT_FALSE(drawing.empty());
    int32_t sw = 0, sh = 0;
    KivTest_Shell("xdotool mousemove --window " + w + " 300 200 click 1 key a Return " +
                  KivTest_StrokeChain(w, 300, 400, 600, 420));
    KivTest_WaitForGrab(
        w, "wimblecraw_input_grab.png", "the stroke after the click and keys",
        [&](const std::vector<uint8_t>& g, int32_t gw2, int32_t gh2) {
            if (gw2 != gw || gh2 != gh || gh <= 410 || gw < 580) return false;
            for (int32_t x = 320; x < 580; ++x)
                if (std::memcmp(&g[(size_t(410) * size_t(gw) + size_t(x)) * 4],
                                &drawing[(size_t(410) * size_t(gw) + size_t(x)) * 4], 4) != 0)
                    return true;
            return false;
        },
        &sw, &sh);
    EXPECT_EQ(WaitForExit(0), -1) << "the program ended on its own";

    ASSERT_TRUE(KivTest_RequestClose(window));
    EXPECT_EQ(WaitForExit(kKivTestDeadlineSeconds), 0);
}

TEST_F(WimblecrawProgram, InterruptAndTerminateAskToQuitAndEndCleanly) {
    for (int signal : {SIGTERM, SIGINT}) {
        Start();
        ASSERT_NE(KivTest_WaitForWindow("Wimblecraw"), 0u) << strsignal(signal);
        kill(pid_, signal);
        EXPECT_EQ(WaitForExit(kKivTestDeadlineSeconds), 0) << strsignal(signal);
        // The window is gone before the next start looks for one.
        KivTest_WaitFor("the window gone", [] {
            return KivTest_Shell("xdotool search --name '^Wimblecraw$'").empty();
        });
    }
}

namespace {

std::vector<double> gFrames;
std::vector<double> gTicks; // the pump's tick each frame ran on
std::vector<KivStructMouseReport> gMouse;
std::vector<std::pair<uint16_t, uint8_t>> gKeys;
bool gLaunchedIdentity = false;
std::atomic<int> gReleases{0}, gReturns{0}; // seen by the handlers, read by the driver

void OnMouse(KivStructMouseReport* r);

// The launch registered the desktop's mouse handler; the test's, which passes every report
// on to the desktop, goes in over it before the first frame.
// The portfolio's start-up (a new drawing in a fresh home) has finished.
std::atomic<bool> gStartedUp{false};

void CountFrame() {
    if (gFrames.empty())
        for (uint8_t h : {1, 2, 3, 4, 6}) KivInput_SetMouseHandler(OnMouse, 1, h);
    gFrames.push_back(KivTime_Now());
    KivFrameTicks_Record(&gTicks);
    gLaunchedIdentity = gLaunchedIdentity || gKiv_AppInfo != nullptr;
    wimblecraw::OnFrame();
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    gStartedUp = gStartedUp || (portfolio && portfolio->startupCounter == 1);
}
void OnMouse(KivStructMouseReport* r) {
    gMouse.push_back(*r);
    gReleases += r->happening == kKivMouseUp;
    cKiv_Desktop::OnMouseReport(r);
}
void OnKey(const KivKeyReport* r) {
    gKeys.push_back({r->keyCode, r->character});
    gReturns += r->character == 13;
}

} // namespace

// What main does, with a frame counter wrapped round the program's frame function and a
// mouse handler that watches the reports on their way to the desktop.
TEST_F(WimblecrawProgram, RunsItsFramesAt120AndDeliversRealInputUntilTheCloseButton) {
    UseTemporaryHome();
    KivTest_StartProgram(CountFrame);
    KivInput_SetKeyObserverForTests(OnKey);

    std::atomic<double> idleFrom{0}, idleTo{0};
    std::atomic<bool> closeSent{false};
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_Shell("xdotool mousemove --window " + w + " 100 120");
        // The first frames make the new drawing; the idle frames come after.
        KivTest_WaitFor("the start-up", [] { return gStartedUp.load(); });
        gKivTestFrames.WaitMore(12, "the frames after the start-up");
        idleFrom = KivTime_Now();
        gKivTestFrames.WaitMore(120, "120 idle frames");
        idleTo = KivTime_Now();
        KivTest_Input("click 1");
        KivTest_WaitFor("the click's release", [] { return gReleases > 0; });
        KivTest_Input("key a Return");
        KivTest_WaitFor("the Return key", [] { return gReturns > 0; });
        closeSent = KivTest_RequestClose(id);
    });
    KivInput_SetKeyObserverForTests(nullptr);
    KivGrund_SetShellServices({});

    ASSERT_TRUE(closeSent.load()) << "no window titled Wimblecraw, or no close request";
    EXPECT_FALSE(run.forced) << "the close button did not end the program";
    EXPECT_EQ(run.rc, 0);
    EXPECT_TRUE(KivGrund_IsQuitConfirmed());
    EXPECT_TRUE(gLaunchedIdentity) << "the launch callback did not run";
    EXPECT_EQ(gKiv_AppInfo, nullptr) << "the shutdown callback did not run";
    EXPECT_GT(wimblecraw::FrameDelta(), 0.0);

    const KivFrameStats idle = KivFrameStats_Between(gFrames, idleFrom, idleTo);
    std::printf("frames idle: %.1f/s, interval %.2f ms, jitter %.2f ms, longest %.2f ms\n",
                idle.fps, idle.meanMs, idle.jitterMs, idle.maxMs);
    // Frames keep coming, idle and after, on ticks the timer sets 1/120 s apart.
    EXPECT_GE(idle.frames, 2u);
    EXPECT_TRUE(std::any_of(gFrames.begin(), gFrames.end(), [&](double f) { return f >= idleTo; }));
    EXPECT_GE(KivFrameTicks_Count(gTicks), 3u);
    EXPECT_EQ(KivFrameTicks_OffGrid(gTicks), std::vector<size_t>{});

    const auto down = std::find_if(gMouse.begin(), gMouse.end(),
                                   [](const auto& r) { return r.happening == kKivMouseDown; });
    ASSERT_NE(down, gMouse.end()) << "the click reached no handler";
    EXPECT_EQ(down->button, 1);
    EXPECT_EQ(down->mods, kKivModButtonLeft);
    EXPECT_EQ(down->x, 100);
    EXPECT_EQ(down->y, 120);
    // The release after the press, then a, then Return: in the order they were sent.
    EXPECT_TRUE(std::any_of(down, gMouse.end(), [](const auto& r) {
        return r.happening == kKivMouseUp && r.button == 1;
    }));
    const auto a = std::find(gKeys.begin(), gKeys.end(), std::pair<uint16_t, uint8_t>{0, 'a'});
    ASSERT_NE(a, gKeys.end()) << "the a key reached no observer";
    EXPECT_NE(std::find(a, gKeys.end(), std::pair<uint16_t, uint8_t>{37, 13}), gKeys.end())
        << "Return after a";
}
