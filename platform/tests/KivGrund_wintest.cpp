// The shell on the real SDL host under Xvfb: its window, real X input through xdotool, the
// frame pump's ticks idle and under input, and the close button's quit handshake. How fast
// the frames come is the frame pump bench's figure, not a pass mark here.
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "platform/KivInput.h"
#include "foundation/KivTime.h"
#include "host/testing/HostXTest.h"
#include "platform/tests/KivFrameStats.h"
#include "host/testing/KivTestWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Received {
    KivStructMouseReport report;
    double at; // when the handler ran
};
std::vector<Received> gMouse;
std::vector<KivKeyReport> gKeys;
std::vector<double> gFrames;
std::vector<double> gTicks; // the pump's tick each frame ran on
bool gShutdownRan = false;
KivTestFrames gFrameCount;
std::atomic<int> gReleases{0}, gReturns{0}; // seen by the handlers, read by the driver

void OnMouse(KivStructMouseReport* r) {
    gMouse.push_back({*r, KivTime_Now()});
    gReleases += r->happening == kKivMouseUp;
}
void OnKey(const KivKeyReport* r) {
    gKeys.push_back(*r);
    gReturns += r->character == 13;
}
void Launch() {
    for (uint8_t h : {1, 2, 3, 4, 6}) KivInput_SetMouseHandler(OnMouse, 1, h);
    KivInput_SetKeyObserverForTests(OnKey);
}
void Shutdown() {
    gShutdownRan = true;
}
void Frame() {
    gFrames.push_back(KivTime_Now());
    KivFrameTicks_Record(&gTicks);
    gFrameCount.Count();
}

KivFrameStats StatsBetween(double from, double to) {
    return KivFrameStats_Between(gFrames, from, to);
}

// A chain of pointer moves over the window, one every 10 ms, for about `seconds`.
std::string MoveChain(unsigned long window, double seconds) {
    std::string c = "xdotool";
    const int n = int(seconds / 0.01);
    for (int i = 0; i < n; ++i)
        c += " mousemove --window " + std::to_string(window) + " " +
             std::to_string(150 + (i % 40) * 5) + " 200 sleep 0.01";
    return c + " >/dev/null 2>&1";
}

} // namespace

TEST(KivGrundWindow, RealInputReachesTheHandlersAndTheCloseButtonQuitsCleanly) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    KivGrund_ResetForTests();
    KivGrund_SetHost(nullptr);
    KivGrund_SetWindowScreenFraction(0.71f);
    KivGrund_Start("Test v1.0.0", Launch, Shutdown);
    KivGrund_SetShellServices({.OnFrame = Frame});

    std::atomic<double> idleFrom{0}, idleTo{0}, busyFrom{0}, busyTo{0}, clickAt{0};
    std::atomic<unsigned long> windowId{0};
    std::atomic<bool> loopEnded{false}, closeSent{false}, forced{false};
    std::string geometry;
    std::thread driver([&] {
        // Whatever goes wrong, the loop must end: a signal asks the program to quit.
        auto endLoop = [&] {
            if (KivTest_PollUntil([&] { return loopEnded.load(); }, kKivTestDeadlineSeconds))
                return;
            std::printf("driver: the loop did not end; asking with SIGTERM\n");
            std::fflush(stdout);
            forced = true;
            kill(getpid(), SIGTERM);
        };
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        windowId = id;
        std::printf("driver: window %lu\n", id);
        std::fflush(stdout);
        if (!id) return endLoop();
        const std::string w = std::to_string(id);
        geometry = KivTest_Shell("xdotool getwindowgeometry --shell " + w +
                                 " | grep -E 'WIDTH|HEIGHT' | tr '\\n' ' '");
        KivTest_XInput("mousemove --window " + w + " 100 120", gFrameCount);
        idleFrom = KivTime_Now();
        gFrameCount.WaitMore(120, "120 idle frames");
        idleTo = busyFrom = KivTime_Now();
        // Two seconds of moves, and the frames that ran while they were taken.
        KivTest_Shell(MoveChain(id, 2.0));
        gFrameCount.WaitMore(2, "the frames after the moves");
        busyTo = KivTime_Now();
        KivTest_XInput("mousemove --window " + w + " 100 120", gFrameCount);
        clickAt = KivTime_Now();
        KivTest_XInput("click 1", gFrameCount);
        KivTest_WaitFor("the click's release", [] { return gReleases > 0; });
        KivTest_XInput("key a Return", gFrameCount);
        KivTest_WaitFor("the Return key", [] { return gReturns > 0; });
        closeSent = KivTest_RequestClose(id);
        std::printf("driver: close request sent\n");
        std::fflush(stdout);
        endLoop();
    });
    const int rc = KivGrund_RunApplication();
    loopEnded = true;
    std::printf("the loop ended\n");
    driver.join();
    KivInput_SetKeyObserverForTests(nullptr);

    ASSERT_NE(windowId.load(), 0u) << "no window titled Wimblecraw appeared";
    ASSERT_TRUE(closeSent.load());
    EXPECT_FALSE(forced.load()) << "the close button did not end the program";
    EXPECT_EQ(geometry, "WIDTH=896 HEIGHT=672 ");
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(KivGrund_IsQuitConfirmed());
    EXPECT_TRUE(gShutdownRan);

    const KivFrameStats idle = StatsBetween(idleFrom, idleTo);
    const KivFrameStats busy = StatsBetween(busyFrom, busyTo);
    std::printf("frames idle: %.1f/s, interval %.2f ms, jitter %.2f ms, longest %.2f ms\n",
                idle.fps, idle.meanMs, idle.jitterMs, idle.maxMs);
    std::printf("frames under input: %.1f/s, interval %.2f ms, jitter %.2f ms, longest %.2f ms\n",
                busy.fps, busy.meanMs, busy.jitterMs, busy.maxMs);
    // Frames keep coming, idle and under input, and after both.
    EXPECT_GE(idle.frames, 2u);
    EXPECT_GE(busy.frames, 2u);
    EXPECT_TRUE(std::any_of(gFrames.begin(), gFrames.end(), [&](double f) { return f >= busyTo; }));
    // The timer asks for 120 a second: every tick a frame ran on lies on the 1/120 s grid of
    // the one before (ticks a long frame missed are skipped, never run late in a burst).
    EXPECT_GE(KivFrameTicks_Count(gTicks), 3u);
    EXPECT_EQ(KivFrameTicks_OffGrid(gTicks), std::vector<size_t>{});

    // The click: a down and an up of button 1 at the pointer, stamped on the engine's clock.
    const Received* down = nullptr;
    const Received* up = nullptr;
    size_t moves = 0;
    for (const Received& r : gMouse) {
        if (r.report.happening == kKivMouseDown && !down) down = &r;
        if (r.report.happening == kKivMouseUp && !up) up = &r;
        moves += r.report.happening == kKivMouseMove;
    }
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    EXPECT_GT(moves, 100u);
    EXPECT_EQ(down->report.button, 1);
    EXPECT_EQ(down->report.mods, kKivModButtonLeft);
    EXPECT_EQ(down->report.x, 100);
    EXPECT_EQ(down->report.y, 120);
    EXPECT_EQ(down->report.isRobotic, 0);
    EXPECT_EQ(up->report.button, 1);
    EXPECT_GE(down->report.time, clickAt - 0.05);
    EXPECT_LE(down->report.time, down->at + 0.002); // SDL stamps in whole milliseconds
    EXPECT_LE(down->report.time, up->report.time);
    EXPECT_LT(down - gMouse.data(), up - gMouse.data()) << "the press before the release";

    // Keys: the press of button 1, then a and Return.
    std::vector<std::pair<uint16_t, uint8_t>> keys;
    for (const KivKeyReport& k : gKeys) keys.push_back({k.keyCode, k.character});
    EXPECT_EQ(keys, (std::vector<std::pair<uint16_t, uint8_t>>{{67, 0}, {0, 'a'}, {37, 13}}));
}
