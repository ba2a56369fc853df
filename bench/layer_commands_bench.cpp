// The layer commands' hot paths: Merge Downwards of two 4000 x 3000 colour layers against a
// memcpy of both layers (aim: at most 2x), Flip and Scroll through the layer runner against
// the same operation run alone (aim: at most 5 % more), and the Picture and Layer Operations
// menus' two refreshes over a 50-layer picture against a hundredth of a 120 Hz frame.
#include "bench/KivBenchRatio.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlLayerCommandRunner.h"
#include "studio/QvlLayerOps.h"
#include "studio/QvlMenuLists.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Fill(c_QvlLayer* l, float alpha) {
    l->Pack(false);
    auto* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    const int64_t n = int64_t(l->width) * l->height;
    for (int64_t i = 0; i < n; ++i) p[i] = {float(i % 255) / 255.0f, 0.5f, 0.25f, alpha};
}

// A picture outside any portfolio: no undo steps, no files.
std::unique_ptr<c_QvlPic> BasePicture(int32_t w, int32_t h) {
    auto pic = std::make_unique<c_QvlPic>(w, h);
    Fill(pic->NewGfxLayer(), 1.0f);
    return pic;
}

void BM_MergeDownwards(benchmark::State& state) {
    constexpr int32_t W = 4000, H = 3000;
    std::unique_ptr<c_QvlPic> pic = BasePicture(W, H);
    const size_t bytes = size_t(W) * H * sizeof(QvlRgbaPixel);
    std::vector<uint8_t> a(2 * bytes, 1), b(2 * bytes, 0);
    QvlMergeRecord down{kQvlMergeDownwards};
    KivBench_RunRatio(
        state,
        [&] {
            c_QvlLayer* upper = pic->NewGfxLayer();
            Fill(upper, 0.5f);
            return KivBench_Seconds([&] { QvlMergeLayerOp(upper, &down); });
        },
        [&] { return KivBench_Seconds([&] { std::memcpy(b.data(), a.data(), a.size()); }); }, 1,
        "merge", "memcpy_both_layers");
    benchmark::DoNotOptimize(b.data());
}
BENCHMARK(BM_MergeDownwards)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

template <bool kScroll> void BM_RunnerOverhead(benchmark::State& state) {
    std::unique_ptr<c_QvlPic> pic = BasePicture(2000, 1500);
    QvlFlipRecord flip{1, 0};
    QvlScrollRecord scroll{37, 0, 1, 0, 1};
    const QvlLayerOp op = kScroll ? QvlScrollLayerOp : QvlFlipLayerOp;
    void* record = kScroll ? static_cast<void*>(&scroll) : static_cast<void*>(&flip);
    KivBench_RunRatio(
        state, [&] { return KivBench_Seconds([&] { QvlRunLayerOp(pic.get(), op, record); }); },
        [&] { return KivBench_Seconds([&] { op(pic->currentLayer, record); }); }, 1, "runner",
        "alone");
}
BENCHMARK_TEMPLATE(BM_RunnerOverhead, false)
    ->Name("BM_RunnerOverhead/Flip")
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RunnerOverhead, true)
    ->Name("BM_RunnerOverhead/Scroll")
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

void BM_MenuRefreshes(benchmark::State& state) {
    KivTestHome home;
    auto portfolio = std::make_unique<c_QvlPortfolio>();
    c_QvlPic* pic = portfolio->NewPic("Bench", 64, 64, kQvlPicAtEnd);
    while (pic && pic->CountLayers() < 50) pic->NewGfxLayer();
    pic->SetCurrentLayer(pic->GetFirstLayer()->above);
    portfolio->sourcePicId = pic->uniqueId;
    kiv::tool::qvl::PicOpsMenuList picOps(0);
    kiv::tool::qvl::LayerOpsMenuList layerOps(0);
    constexpr int kFrames = 1000;
    KivBench_RunRatio(
        state,
        [&] {
            return KivBench_Seconds([&] {
                for (int i = 0; i < kFrames; ++i) {
                    picOps.Refresh(0);
                    layerOps.Refresh(0);
                }
            });
        },
        // A hundredth of a 120 Hz frame for each refresh pair: the aim's ceiling.
        [&] { return kFrames / 120.0 / 100.0; }, kFrames, "refreshes", "frame_hundredth");
    portfolio->DestroyAllForTests();
}
BENCHMARK(BM_MenuRefreshes)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
