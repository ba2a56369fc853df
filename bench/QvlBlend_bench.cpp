// Every blend kernel over one row of 4096 RGBA pixels, in its row form and through the
// per-pixel pointer a caller's own loop would use. A pass is what a caller does: copy the
// blend row into a work row, then run the kernel on it (the copy also keeps every pass on
// the same values). Each figure is given in pixels per nanosecond and as a ratio to a plain
// copy of the same row timed in the same run (xCopy; 1 would be a kernel that costs nothing).
#include "picture/QvlBlend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPixels = 4096;

struct Rows {
    std::vector<float> background, blend, work;
    Rows() : background(4 * kPixels), blend(4 * kPixels), work(4 * kPixels) {
        // Values inside and outside 0..1 so that every case of every formula is met.
        for (int i = 0; i < 4 * kPixels; ++i) {
            background[i] = float((i * 37) % 113) / 64.0f - 0.4f;
            blend[i] = float((i * 53) % 127) / 70.0f - 0.3f;
        }
    }
};

Rows& SharedRows() {
    static Rows rows;
    return rows;
}

// Best time of a few short batches: the machine is shared, the minimum is the least noisy.
template <class F> double BestNsPerPass(F&& pass) {
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    for (int batch = 0; batch < 15; ++batch) {
        auto t0 = Clock::now();
        for (int i = 0; i < 20; ++i) pass();
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / 20;
        best = std::min(best, ns);
    }
    return best;
}

void CopyRow(Rows& rows) {
    std::memcpy(rows.work.data(), rows.blend.data(), rows.work.size() * sizeof(float));
    benchmark::ClobberMemory();
}

template <class Pass> void Report(benchmark::State& state, Rows& rows, Pass pass) {
    for (auto _ : state) {
        pass();
        benchmark::DoNotOptimize(rows.work.data());
    }
    double copyNs = BestNsPerPass([&] { CopyRow(rows); });
    double kernelNs = BestNsPerPass([&] {
        pass();
        benchmark::ClobberMemory();
    });
    state.counters["px/ns"] = double(kPixels) / kernelNs;
    state.counters["xCopy"] = kernelNs / copyNs;
}

void BM_Copy(benchmark::State& state) {
    Rows& rows = SharedRows();
    Report(state, rows, [&] { CopyRow(rows); });
}

void BM_Row(benchmark::State& state, QvlBlendMode mode) {
    Rows& rows = SharedRows();
    QvlBlendRowKernel k = GetBlendRowKernel(mode);
    Report(state, rows, [&] {
        CopyRow(rows);
        k(rows.background.data(), rows.work.data(), kPixels);
    });
}

void BM_Pixel(benchmark::State& state, QvlBlendMode mode) {
    Rows& rows = SharedRows();
    QvlBlendKernel k = GetBlendKernel(mode);
    Report(state, rows, [&] {
        CopyRow(rows);
        const float* b = rows.background.data();
        float* l = rows.work.data();
        for (int i = 0; i < kPixels; ++i, b += 4, l += 4) k(b[0], b[1], b[2], l[0], l[1], l[2]);
    });
}

const char* ModeName(QvlBlendMode mode) {
    for (const QvlBlendModeName& row : QvlBlendModeNameTable)
        if (row.mode == mode) return row.name;
    return "?";
}

int RegisterAll() {
    benchmark::RegisterBenchmark("Copy", BM_Copy);
    for (QvlBlendMode mode = 1; mode <= 58; ++mode) {
        if (!GetBlendKernel(mode)) continue;
        std::string name = std::to_string(mode) + " " + ModeName(mode);
        benchmark::RegisterBenchmark(("Row/" + name).c_str(), BM_Row, mode);
        benchmark::RegisterBenchmark(("Pixel/" + name).c_str(), BM_Pixel, mode);
    }
    return 0;
}
const int registered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
