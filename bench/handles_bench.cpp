// Handle alloc/free churn against plain malloc/free, with about 1500 handles live.
//
// Each iteration frees and reallocates kOps random members of a live set, once through
// the handle table and once through malloc; the ratio counter is handle time / malloc
// time over the whole run.
#include "foundation/KivHandle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kLive = 1500;
constexpr int kOps = 20000;

struct Lcg {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
};

using Clock = std::chrono::steady_clock;

double HandleChurn() {
    std::vector<KivHandle> live(kLive);
    Lcg rng{1};
    for (auto& h : live) h = KivHandle_Alloc(16 + rng.Next() % 1024);
    const auto t0 = Clock::now();
    for (int i = 0; i < kOps; ++i) {
        KivHandle& h = live[rng.Next() % kLive];
        KivHandle_Free(&h);
        h = KivHandle_Alloc(16 + rng.Next() % 1024);
        benchmark::DoNotOptimize(h);
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    for (auto& h : live) KivHandle_Free(&h);
    return s;
}

double MallocChurn() {
    std::vector<void*> live(kLive);
    Lcg rng{1};
    // The same sizes as a handle block, slack included.
    for (auto& p : live) p = std::malloc(16 + rng.Next() % 1024 + kKivHandleSlack);
    const auto t0 = Clock::now();
    for (int i = 0; i < kOps; ++i) {
        void*& p = live[rng.Next() % kLive];
        std::free(p);
        p = std::malloc(16 + rng.Next() % 1024 + kKivHandleSlack);
        benchmark::DoNotOptimize(p);
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    for (auto& p : live) std::free(p);
    return s;
}

void BM_HandleChurnVsMalloc(benchmark::State& state) {
    KivHandle_InitTable();
    double handles = 0, mallocs = 0;
    for (auto _ : state) {
        const double h = HandleChurn();
        mallocs += MallocChurn();
        handles += h;
        state.SetIterationTime(h);
    }
    const double ops = double(state.iterations()) * kOps;
    state.counters["handle_ns_per_op"] = handles / ops * 1e9;
    state.counters["malloc_ns_per_op"] = mallocs / ops * 1e9;
    state.counters["ratio_vs_malloc"] = handles / mallocs;
    KivHandle_FreeAll();
}

} // namespace

BENCHMARK(BM_HandleChurnVsMalloc)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
