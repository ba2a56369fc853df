// Compositing a 4096 x 4096 picture of four half-transparent colour layers over paper
// (MergeVisible), against memcpy of the four layers' bytes in the same run, with 1 thread and
// with all (threads:0); the memcpy is always one core's.
#include "bench/KivBenchRatio.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr int kLayers = 4;
constexpr uint64_t kLayerBytes = uint64_t(kSide) * kSide * 16;

void MergeFourLayers(benchmark::State& state) {
    QvlPool_SetThreads(int(state.range(0)));
    KivHandle_InitTable();
    auto pic = std::make_unique<c_QvlPic>(kSide, kSide);
    for (int i = 0; i < kLayers; ++i) {
        c_QvlLayer* l = pic->NewGfxLayer();
        QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
        const QvlRgbaPixel v = {0.25f * i, 0.5f, 1.0f - 0.25f * i, 0.5f};
        for (uint64_t k = 0; k < uint64_t(kSide) * kSide; ++k) p[k] = v;
    }
    std::vector<uint8_t> dst(kLayerBytes);
    KivBench_RunRatio(
        state,
        [&] {
            return KivBench_Seconds([&] {
                std::unique_ptr<c_QvlLayer_Gfx> m(pic->MergeVisible(false, 1));
                benchmark::DoNotOptimize(m.get());
            });
        },
        [&] {
            return KivBench_Seconds([&] {
                for (c_QvlLayer* l = pic->GetFirstLayer(); l; l = l->above)
                    std::memcpy(dst.data(), l->pixels->data, kLayerBytes);
                benchmark::DoNotOptimize(dst.data());
            });
        },
        1.0, "merge", "memcpy");
    pic.reset();
    c_QvlPic::DropSpareComposite();
    KivHandle_FreeAll();
    QvlPool_SetThreads(0);
}
BENCHMARK(MergeFourLayers)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
