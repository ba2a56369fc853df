// The picture view's frame on a 4000 x 3000 picture of three colour layers and a filter
// layer, shown at actual size in a 1280 x 960 view: a 64 x 64 and a 512 x 512 changed
// rectangle (re-composite, display curve, 8-bit conversion, tile upload), a full rebuild and
// a zoom change (new textures over the kept composite). Each stands against memcpy of the
// bytes it touches, in the same run: the rectangle's rows of every layer and of the
// composite, or the whole layers, or the visible part of the composite. The changed
// rectangles also stand against the same frame with every thumbnail refreshed whole.
//
// The offscreen buffer is 64 x 64 while the view is laid out over 1280 x 960, so the
// drawing's fill costs next to nothing and the figure is the work the frame adds.
#include "bench/KivBenchPicView.h"
#include "bench/KivBenchRatio.h"
#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGL.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kPicW = KivBenchPicView::kPicW, kPicH = KivBenchPicView::kPicH;
constexpr int32_t kViewW = KivBenchPicView::kViewW, kViewH = KivBenchPicView::kViewH;

struct Scene : KivBenchPicView {
    std::vector<uint8_t> scratch = std::vector<uint8_t>(size_t(kPicW) * 16);

    // The rows of a rectangle of every layer (unpacked for the benchmark) and of the composite.
    double CopyRect(int32_t x, int32_t y, int32_t w, int32_t h) {
        return KivBench_Seconds([&] {
            for (int32_t r = y; r < y + h; ++r) {
                for (c_QvlLayer* l : layers) {
                    const uint64_t px = uint64_t(l->PixelBytes());
                    const uint8_t* p = KivHandle_Ptr<uint8_t>(l->pixels);
                    if (!p || l->dataX != 0 || l->dataY != 0 || l->width != kPicW) continue;
                    std::memcpy(scratch.data(), p + (uint64_t(r) * kPicW + x) * px, w * px);
                }
                const uint8_t* c = KivHandle_Ptr<uint8_t>(view->composite->pixels);
                std::memcpy(scratch.data(), c + (uint64_t(r) * kPicW + x) * 4, size_t(w) * 4);
            }
            benchmark::ClobberMemory();
        });
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// The scene, or null with the benchmark skipped.
Scene* ReadyScene(benchmark::State& state) {
    Scene& s = TheScene();
    if (s.Ready()) return &s;
    state.SkipWithError("no offscreen context or the picture could not be made");
    return nullptr;
}

// The seconds of a frame after a change of a square of the given side, inside the visible
// area and moved every frame; (*x, *y) gets its top left corner.
double ChangedFrame(Scene& s, int32_t side, int32_t* step, int32_t* x, int32_t* y,
                    bool wholeThumbnails) {
    *x = s.view->left + (*step * 97) % (kViewW - side);
    *y = s.view->top + (*step * 61) % (kViewH - side);
    ++*step;
    return KivBench_Seconds([&] {
        if (wholeThumbnails)
            for (c_QvlLayer* l : s.layers) l->RefreshThumbnail();
        s.view->InvalidatePicRect(*x, *y, side, side);
        s.Frame();
    });
}

void BM_ChangedRect(benchmark::State& state) {
    Scene* s = ReadyScene(state);
    if (!s) return;
    const int32_t side = int32_t(state.range(0));
    int32_t step = 0, x = 0, y = 0;
    KivBench_RunRatio(
        state, [&] { return ChangedFrame(*s, side, &step, &x, &y, false); },
        [&] { return s->CopyRect(x, y, side, side); }, 1, "frame", "memcpy");
}
BENCHMARK(BM_ChangedRect)->Arg(64)->Arg(512)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same frame against the frame as it was while every merge refreshed each layer's
// thumbnail whole (those refreshes run just before the frame), with the worker pool's
// threads of the second argument (0: all).
void BM_ChangedRectVsWholeThumbnails(benchmark::State& state) {
    Scene* s = ReadyScene(state);
    if (!s) return;
    const int32_t side = int32_t(state.range(0));
    QvlPool_SetThreads(int(state.range(1)));
    int32_t step = 0, x = 0, y = 0;
    KivBench_RunRatio(
        state, [&] { return ChangedFrame(*s, side, &step, &x, &y, false); },
        [&] { return ChangedFrame(*s, side, &step, &x, &y, true); }, 1, "frame",
        "whole_thumbnails_frame");
    QvlPool_SetThreads(0);
}
BENCHMARK(BM_ChangedRectVsWholeThumbnails)
    ->ArgsProduct({{64, 512}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_FullRebuild(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.Ready()) {
        state.SkipWithError("no offscreen context or the picture could not be made");
        return;
    }
    KivBench_RunRatio(
        state,
        [&] {
            return KivBench_Seconds([&] {
                s.view->SetRebuild();
                s.Frame();
            });
        },
        [&] { return s.CopyRect(0, 0, kPicW, kPicH); }, 1, "frame", "memcpy");
}
BENCHMARK(BM_FullRebuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Actual size and magnified by 2 in turn: both textures made again, the composite kept.
void BM_ZoomChange(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.Ready()) {
        state.SkipWithError("no offscreen context or the picture could not be made");
        return;
    }
    int32_t step = 0;
    KivBench_RunRatio(
        state,
        [&] {
            s.pic->viewMode = (step++ & 1) ? kQvlViewActualSize : kQvlViewMagnified;
            s.pic->magnifyFactor = 2;
            return KivBench_Seconds([&] { s.Frame(); });
        },
        [&] { return s.CopyRect(s.view->left, s.view->top, s.view->visibleW, s.view->visibleH); },
        1, "frame", "memcpy");
    s.pic->viewMode = kQvlViewActualSize;
    s.Frame();
}
BENCHMARK(BM_ZoomChange)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
