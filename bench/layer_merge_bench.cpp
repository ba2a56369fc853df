// Compositing 4096 x 4096 colour layers: three Normal layers into a fresh composite, and one
// layer over content in Multiply, Screen and Hue. The baseline is memcpy of each merged
// layer's bytes into the composite: the bytes a merge must at least read and write.
#include "bench/KivBenchRatio.h"
#include "picture/QvlLayer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr uint64_t kPixels = uint64_t(kSide) * kSide;

std::unique_ptr<c_QvlLayer_Gfx> Layer(float seed) {
    auto l = std::make_unique<c_QvlLayer_Gfx>();
    l->AllocatePixels(0, 0, kSide, kSide);
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    for (uint64_t i = 0; i < kPixels; ++i) {
        const float v = float((i * 2654435761u) >> 24 & 255) / 255.0f;
        p[i] = {v * seed, 1.0f - v, 0.5f * seed, 0.25f + 0.5f * v};
    }
    return l;
}

struct Scene {
    std::unique_ptr<c_QvlLayer_Gfx> composite;
    std::vector<std::unique_ptr<c_QvlLayer_Gfx>> layers;
    explicit Scene(int n) {
        KivHandle_InitTable();
        composite = Layer(1.0f);
        for (int i = 0; i < n; ++i) layers.push_back(Layer(0.3f + 0.2f * float(i)));
        composite->SetStoredRect(0, 0, kSide, kSide);
    }
    ~Scene() {
        layers.clear();
        composite.reset();
        KivHandle_FreeAll();
    }
    double CopyLayers() {
        return KivBench_Seconds([&] {
            for (auto& l : layers)
                std::memcpy(composite->pixels->data, l->pixels->data, kPixels * 16);
            benchmark::ClobberMemory();
        });
    }
};

void ThreeNormalLayers(benchmark::State& state) {
    Scene s(3);
    KivBench_RunRatio(
        state,
        [&] {
            KivHandle_Clear(s.composite->pixels);
            s.composite->visible = 0; // a fresh composite, as the picture builds it
            return KivBench_Seconds([&] {
                for (auto& l : s.layers) l->MergeInto(s.composite.get());
                benchmark::ClobberMemory();
            });
        },
        [&] { return s.CopyLayers(); }, double(kPixels) * 3, "merge", "memcpy");
}
BENCHMARK(ThreeNormalLayers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void OneLayerByMode(benchmark::State& state) {
    Scene s(1);
    s.layers[0]->SetBlendMode(int32_t(state.range(0)));
    KivBench_RunRatio(
        state,
        [&] {
            s.composite->visible = 1; // over content
            return KivBench_Seconds([&] {
                s.layers[0]->MergeInto(s.composite.get());
                benchmark::ClobberMemory();
            });
        },
        [&] { return s.CopyLayers(); }, double(kPixels), "merge", "memcpy");
}
// Multiply (inline), Screen and Hue (through their kernels).
BENCHMARK(OneLayerByMode)
    ->Arg(3)
    ->Arg(20)
    ->Arg(40)
    ->ArgNames({"mode"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
