// Every blend kernel over one row of 4096 RGBA pixels against a plain copy of the same row,
// in its row form, in its merge form (kernel and mix in one pass) and through the per-pixel
// pointer a caller's own loop would use. Reported
// per kernel: pixels per nanosecond and the ratio of its time to the copy's.
#include "bench/KivBenchRatio.h"
#include "picture/QvlBlend.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPixels = 4096;

struct Rows {
    std::vector<float> background, blend, work, copy;
    Rows() : background(4 * kPixels), blend(4 * kPixels), work(4 * kPixels), copy(4 * kPixels) {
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

double CopyRow(Rows& rows) {
    return KivBench_Seconds([&] {
        std::memcpy(rows.copy.data(), rows.blend.data(), rows.copy.size() * sizeof(float));
        benchmark::ClobberMemory();
    });
}

// The caller's copy of the blend row into its work row is set-up, outside the time, and
// keeps every pass on the same values.
template <class Pass> void Run(benchmark::State& state, Pass pass) {
    Rows& rows = SharedRows();
    auto measured = [&] {
        rows.work = rows.blend;
        return KivBench_Seconds([&] {
            pass(rows.background.data(), rows.work.data());
            benchmark::ClobberMemory();
        });
    };
    KivBench_RunRatio(
        state, measured, [&] { return CopyRow(rows); }, kPixels, "kernel", "copy");
    state.counters["px_per_ns"] = 1.0 / state.counters["kernel_ns_per_op"];
}

void BM_Row(benchmark::State& state, QvlBlendMode mode) {
    QvlBlendRowKernel k = GetBlendRowKernel(mode);
    Run(state, [k](const float* b, float* l) { k(b, l, kPixels); });
}

void BM_Pixel(benchmark::State& state, QvlBlendMode mode) {
    QvlBlendKernel k = GetBlendKernel(mode);
    Run(state, [k](const float* b, float* l) {
        for (int i = 0; i < kPixels; ++i, b += 4, l += 4) k(b[0], b[1], b[2], l[0], l[1], l[2]);
    });
}

// The merge form: the background row is the target, blended and mixed in place.
void BM_Merge(benchmark::State& state, QvlBlendMode mode) {
    QvlBlendMergeRowKernel k = GetBlendMergeRowKernel(mode);
    Rows& rows = SharedRows();
    std::vector<float> target;
    auto measured = [&] {
        target = rows.background;
        return KivBench_Seconds([&] {
            k(target.data(), rows.blend.data(), kPixels, 0.7f);
            benchmark::ClobberMemory();
        });
    };
    KivBench_RunRatio(
        state, measured, [&] { return CopyRow(rows); }, kPixels, "kernel", "copy");
    state.counters["px_per_ns"] = 1.0 / state.counters["kernel_ns_per_op"];
}

const char* ModeName(QvlBlendMode mode) {
    for (const QvlBlendModeName& row : QvlBlendModeNameTable)
        if (row.mode == mode) return row.name;
    return "?";
}

int RegisterAll() {
    for (QvlBlendMode mode = 1; mode <= 58; ++mode) {
        if (!GetBlendKernel(mode)) continue;
        std::string name = std::to_string(mode) + " " + ModeName(mode);
        benchmark::RegisterBenchmark(("Row/" + name).c_str(), BM_Row, mode)->UseManualTime();
        benchmark::RegisterBenchmark(("Pixel/" + name).c_str(), BM_Pixel, mode)->UseManualTime();
        benchmark::RegisterBenchmark(("Merge/" + name).c_str(), BM_Merge, mode)->UseManualTime();
    }
    return 0;
}
const int registered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
