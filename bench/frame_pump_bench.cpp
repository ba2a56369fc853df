// The frame pump on the real SDL host in a window of the display DISPLAY names (an Xvfb
// will do): the interval between 240 frames of an idle window, against a loop that sleeps
// until each point of the same 1/120 s grid ("ratio_vs_sleep_grid"). Each run is a child
// process of its own, since the shell's objects are made once a process. The aim: about 120
// frames a second (a ratio near 1), also while the machine's other cores are busy.
#include "bench/KivBenchRatio.h"
#include "foundation/KivTime.h"
#include "host/testing/KivTestChild.h"
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kFrames = 240;

double gFirst = 0, gLast = 0;
int gCount = 0;

void Frame() {
    const double now = KivTime_Now();
    if (gCount++ == 0) gFirst = now;
    gLast = now;
    if (gCount == kFrames) KivGrund_Terminate();
}

// Seconds from the first of kFrames frames to the last, in a window of its own.
double PumpRun() {
    return KivTest_InChild([] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        KivGrund_ResetForTests();
        KivGrund_SetHost(nullptr);
        KivGrund_Start(
            "Bench v1.0.0", [] {}, nullptr);
        KivGrund_SetShellServices({.OnFrame = Frame});
        if (KivGrund_RunApplication() != 0 || gCount < kFrames) return -1.0;
        return gLast - gFirst;
    });
}

// Seconds of kFrames - 1 sleeps until the points of a 1/120 s grid.
double SleepGrid() {
    const auto start = std::chrono::steady_clock::now();
    const auto step = std::chrono::duration<double>(kKivFrameInterval);
    return KivBench_Seconds([&] {
        for (int i = 1; i < kFrames; ++i)
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(step * i));
    });
}

void BM_FramePumpInterval(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY for the pump's window");
        return;
    }
    bool ok = true;
    auto pump = [&] {
        const double t = PumpRun();
        ok = ok && t > 0;
        return t > 0 ? t : 1.0;
    };
    KivBench_RunRatio(state, pump, SleepGrid, kFrames - 1, "frame", "sleep_grid");
    if (!ok)
        state.SkipWithError("the pump's window could not be made or ended early");
    else
        state.counters["frames_per_second"] = 1e9 / state.counters["frame_ns_per_op"];
}

} // namespace

BENCHMARK(BM_FramePumpInterval)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
