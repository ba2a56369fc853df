// Every filter type over a 4096 x 4096 composite, without and with a coverage map and
// through one blend mode, against a copy of the same bytes in the same run. The copy also
// restores the composite before each pass, so every pass filters the same values. Each runs
// on one thread; the plain variant again with all of them (/threads:0), against the same
// one-core copy.
#include "bench/KivBenchRatio.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPool.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr size_t kPixels = size_t(kSide) * kSide;

struct Composite {
    std::vector<QvlRgbaPixel> source, work;
    std::vector<float> coverage;
    Composite() : source(kPixels), work(kPixels), coverage(kPixels) {
        // Values inside and outside 0..1, so that every branch of the formulas is met.
        for (size_t i = 0; i < kPixels; ++i) {
            source[i] = {float((i * 37) % 113) / 64.0f - 0.4f, float((i * 53) % 127) / 70.0f - 0.3f,
                         float((i * 29) % 97) / 50.0f - 0.2f, 1.0f};
            coverage[i] = float(i % 5) / 4.0f; // 0, 0.25 ... 1: a fifth of the pixels skipped
        }
    }
};

Composite& Shared() {
    static Composite c;
    return c;
}

double CopyBack(Composite& c) {
    return KivBench_Seconds([&] {
        std::memcpy(c.work.data(), c.source.data(), kPixels * sizeof(QvlRgbaPixel));
        benchmark::ClobberMemory();
    });
}

// Variant 0: no coverage; 1: coverage; 2: coverage and blend mode Screen.
void BM_Filter(benchmark::State& state, QvlFilterType type, int variant, int threads) {
    QvlPool_SetThreads(threads);
    Composite& c = Shared();
    duvaruzodazodi::FilterFactory factory;
    c_QvlLayer_Filter layer;
    layer.SetFilterType(type);
    layer.blendMode = variant == 2 ? 20 : 0;
    const float* coverage = variant ? c.coverage.data() : nullptr;
    double copy = 0;
    auto measured = [&] {
        copy = CopyBack(c);
        return KivBench_Seconds([&] {
            layer.ApplyToRgbaRows(c.work.data(), 0, coverage, 0, kSide, kSide, 0.75f);
            benchmark::ClobberMemory();
        });
    };
    KivBench_RunRatio(
        state, measured, [&] { return copy; }, double(kPixels), "filter", "copy");
    QvlPool_SetThreads(0);
}

int RegisterAll() {
    const char* variants[] = {"", "/coverage", "/coverage+screen"};
    for (int row = 0; QvlFilterTypeTable[row].name; ++row)
        for (int v = 0; v < 4; ++v) {
            const QvlFilterType t = QvlFilterTypeTable[row].type;
            const std::string name = std::to_string(t) + " " + QvlFilterTypeTable[row].name +
                                     (v < 3 ? variants[v] : "/threads:0");
            benchmark::RegisterBenchmark(name.c_str(), BM_Filter, t, v % 3, v < 3 ? 1 : 0)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    return 0;
}
const int registered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
