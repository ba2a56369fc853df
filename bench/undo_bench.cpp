// The undo history's costs, each against a baseline of the same run: recording a stroke's
// step (kind 1) for a 64 x 64 and a 2048 x 2048 rectangle of a 4096 x 4096 colour layer,
// against memcpy of the rectangle's bytes plus a plain synced write of them; and an undo
// then a redo of a whole-picture step (kind 2) of three 1920 x 1080 colour layers, against
// memcpy of the picture's bytes plus a plain synced write of them, once for each move.
#include "bench/KivBenchRatio.h"
#include "host/testing/HostBenchBaselines.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Content everywhere, so that packing keeps the whole rectangle.
void Fill(c_QvlLayer* l, float seed) {
    float* p = KivHandle_Ptr<float>(l->pixels);
    const uint64_t n = l->BufferBytes() / 4;
    for (uint64_t i = 0; i < n; ++i) p[i] = (i % 4 == 3) ? 1.0f : seed + float(i % 251) * 0.001f;
    l->SetChanged(true);
}

void RectStep(benchmark::State& state) {
    const int32_t side = int32_t(state.range(0));
    KivHandle_InitTable();
    {
        KivTestHome home;
        c_QvlPortfolio portfolio;
        c_QvlPic* pic = portfolio.NewPic("Big", 4096, 4096, 0);
        c_QvlLayer* layer = pic->NewGfxLayer();
        Fill(layer, 0.5f);
        layer->GetBackup();
        const uint64_t bytes = uint64_t(side) * uint64_t(side) * 16;
        std::vector<char> src(bytes), dst(bytes);
        const std::string plainPath = home.Path("plain.bin");
        int32_t at = 0;
        KivBench_RunRatio(
            state,
            [&] {
                layer->AddChangedRect(at, at, side, side);
                at = (at + 97) % 4096; // a new place each time, sometimes across the edge
                const double t = KivBench_Seconds([&] { pic->undo->AddStep(kQvlUndoRect, 0); });
                layer->CommitChanges();
                return t;
            },
            [&] {
                return KivBench_Seconds([&] {
                    std::memcpy(dst.data(), src.data(), bytes);
                    benchmark::DoNotOptimize(dst.data());
                    KivBaseline_WriteSynced(plainPath, dst.data(), bytes);
                });
            },
            1.0, "add_step", "memcpy_and_write");
    }
    QvlUndo_ResetForTests();
    KivHandle_FreeAll();
}
BENCHMARK(RectStep)->Arg(64)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RectStep)->Arg(2048)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void WholeStepUndoRedo(benchmark::State& state) {
    constexpr int32_t kW = 1920, kH = 1080;
    KivHandle_InitTable();
    {
        KivTestHome home;
        c_QvlPortfolio portfolio;
        c_QvlPic* pic = portfolio.NewPic("Whole", kW, kH, 0);
        for (int i = 0; i < 3; ++i) Fill(pic->NewGfxLayer(), float(i));
        pic->undo->AddStep(kQvlUndoWhole, 0);
        Fill(pic->currentLayer, 7.0f);
        // The first undo also saves the present; the measured pairs are the steady ones.
        pic->undo->UndoRedo(0);
        portfolio.GetCurrentPic()->undo->UndoRedo(1);
        const uint64_t bytes = uint64_t(kW) * kH * 16 * 3;
        std::vector<char> src(bytes), dst(bytes);
        const std::string plainPath = home.Path("plain.bin");
        KivBench_RunRatio(
            state,
            [&] {
                return KivBench_Seconds([&] {
                    portfolio.GetCurrentPic()->undo->UndoRedo(0);
                    portfolio.GetCurrentPic()->undo->UndoRedo(1);
                });
            },
            [&] {
                return KivBench_Seconds([&] {
                    for (int move = 0; move < 2; ++move) {
                        std::memcpy(dst.data(), src.data(), bytes);
                        benchmark::DoNotOptimize(dst.data());
                        KivBaseline_WriteSynced(plainPath, dst.data(), bytes);
                    }
                });
            },
            1.0, "undo_redo", "memcpy_and_write");
    }
    QvlUndo_ResetForTests();
    KivHandle_FreeAll();
}
BENCHMARK(WholeStepUndoRedo)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
