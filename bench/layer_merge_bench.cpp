// Compositing 4096 x 4096 colour layers: three Normal layers into a fresh composite, and one
// layer over content in Multiply, Screen and Hue. The baseline is memcpy of each merged
// layer's bytes into the composite: the bytes a merge must at least read and write. The
// whole picture too: MergeVisible of four layers over paper. Each runs with 1 thread and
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

struct Threads {
    explicit Threads(const benchmark::State& state, int index) {
        QvlPool_SetThreads(int(state.range(index)));
    }
    ~Threads() { QvlPool_SetThreads(0); }
};

void ThreeNormalLayers(benchmark::State& state) {
    Threads threads(state, 0);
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
BENCHMARK(ThreeNormalLayers)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void OneLayerByMode(benchmark::State& state) {
    Threads threads(state, 1);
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
// Normal and Multiply (inline), Screen, Linear Light and Hue (through their kernels).
BENCHMARK(OneLayerByMode)
    ->ArgNames({"mode", "threads"})
    ->ArgsProduct({{0, 3, 20, 31, 40}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Every blend mode with a kernel, one core: the figure each must keep under 2 x memcpy.
void EveryMode(benchmark::State& state) {
    Threads threads(state, 1);
    OneLayerByMode(state);
}

// The whole picture: four layers (Normal, Multiply, Screen, Normal) over paper, composited
// again and again (pic_bench has the cold composite).
void MergeVisibleFour(benchmark::State& state) {
    Threads threads(state, 0);
    Scene s(4);
    c_QvlPic pic(kSide, kSide);
    pic.paperOn = 1;
    const int32_t modes[4] = {0, 3, 20, 0};
    for (int i = 0; i < 4; ++i) {
        c_QvlLayer* l = pic.NewGfxLayer();
        std::memcpy(l->pixels->data, s.layers[size_t(i)]->pixels->data, kPixels * 16);
        l->SetBlendMode(modes[i]);
    }
    // One composite first: later ones reuse its buffer, as repeated composites do, instead
    // of faulting in a fresh one.
    delete pic.MergeVisible(false, -1);
    KivBench_RunRatio(
        state,
        [&] {
            c_QvlLayer_Gfx* m = nullptr;
            const double t = KivBench_Seconds([&] {
                m = pic.MergeVisible(false, -1);
                benchmark::ClobberMemory();
            });
            delete m;
            return t;
        },
        [&] { return s.CopyLayers(); }, double(kPixels) * 4, "merge", "memcpy");
}
BENCHMARK(MergeVisibleFour)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int RegisterEveryMode() {
    for (int32_t mode = 1; mode <= 58; ++mode) {
        if (mode >= 45 && mode <= 48) continue;
        benchmark::RegisterBenchmark("EveryMode", EveryMode)
            ->Args({mode, 1})
            ->ArgNames({"mode", "threads"})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return 0;
}
const int registered = RegisterEveryMode();

} // namespace

BENCHMARK_MAIN();
