// One desktop frame with 20 overlapping windows (each drawing a quad and registering ten
// zones), and the mouse walk over the same 20 windows per report, each against an empty
// frame (one window without content) in the same run, under the offscreen context. A third
// figure counts presents after the idle limit: it must stay 0.
#include "bench/KivBenchDesktop.h"
#include "bench/KivBenchRatio.h"
#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"
#include "ui/KivDesktop.h"
#include "ui/tests/KivFillWindow.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWindows = 20, kZones = 10, kFrames = 50, kReports = 1000;
constexpr double kStep = 1.0 / 120;

int gPresents = 0;
void CountingPresent() {
    glFinish();
    ++gPresents;
}

void Content(cKiv_Window* w) {
    KivTest_FillWindow(w, 0x406080u + uint32_t(w->GetSerial()));
    float x, y, ww, hh;
    w->GetRect(&x, &y, &ww, &hh);
    for (int32_t i = 1; i <= kZones; ++i) {
        KivMouseZone z;
        z.id = i;
        z.x = -ww / 2 + ww * (float(i) - 0.5f) / kZones;
        z.w = ww / kZones;
        z.h = hh;
        z.callback = [](cKiv_Window*, KivMouseZone*) {};
        gKiv_MouseSurface->RegisterZone(z);
    }
}

struct Scene : KivBenchDesktop {
    Scene(int windows, KivWindowContent content) : KivBenchDesktop(CountingPresent) {
        for (int i = 0; i < windows; ++i) {
            cKiv_Window* w = desk->OpenWindow(content);
            // Overlapping windows over the left part of the view; the pointer walks on
            // the right, where none of them lies, so every report visits all of them.
            w->SetRect(-0.4f + 0.01f * float(i), 0, 0.4f, 0.6f);
        }
        for (int i = 0; i < 3; ++i) desk->Frame(kStep);
    }
    double Frames() {
        return KivBench_Seconds([&] {
            for (int i = 0; i < kFrames; ++i) desk->Frame(kStep);
        });
    }
    double Walk() {
        return KivBench_Seconds([&] {
            for (int i = 0; i < kReports; ++i) {
                KivStructMouseReport r{};
                r.x = 340 + (i & 31);
                r.y = 150;
                r.happening = kKivMouseMove;
                cKiv_Desktop::OnMouseReport(&r);
            }
        });
    }
};

// Both scenes live in one process: each is built for its own run and torn down after it.
void BM_Frame20Windows(benchmark::State& state) {
    double empty = 0, full = 0;
    KivBench_RunRatio(
        state,
        [&] {
            Scene s(kWindows, Content);
            return full = s.Frames();
        },
        [&] {
            Scene s(1, nullptr);
            return empty = s.Frames();
        },
        kFrames, "frame_20_windows", "empty_frame");
}
BENCHMARK(BM_Frame20Windows)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MouseWalk20Windows(benchmark::State& state) {
    KivBench_RunRatio(
        state,
        [&] {
            Scene s(kWindows, Content);
            return s.Walk();
        },
        [&] {
            Scene s(1, nullptr);
            return s.Frames() * kReports / kFrames; // an empty frame per report
        },
        kReports, "walk_20_windows", "empty_frame");
}
BENCHMARK(BM_MouseWalk20Windows)->UseManualTime()->Unit(benchmark::kMicrosecond);

// After 1.6 s without input the desktop presents nothing at all.
void BM_IdleFramesPresentNothing(benchmark::State& state) {
    Scene s(kWindows, Content);
    s.desk->SetIdleSleep(1);
    for (int i = 0; i < 200; ++i) s.desk->Frame(kStep); // past the idle limit
    int64_t frames = 0;
    gPresents = 0;
    for (auto _ : state) {
        s.desk->Frame(kStep);
        ++frames;
    }
    state.counters["presents_after_idle_limit"] = double(gPresents);
    state.counters["idle_frames"] = double(frames);
}
BENCHMARK(BM_IdleFramesPresentNothing)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
