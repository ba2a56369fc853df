// Handle alloc/free churn against plain malloc/free, with about 1500 handles live.
//
// Each run frees and reallocates kOps random members of a live set, once through the
// handle table and once through malloc (blocks of the same size, slack included).
#include "bench/KivBenchRatio.h"
#include "foundation/KivHandle.h"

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

uint32_t BlockSize(Lcg& rng) {
    return 16 + rng.Next() % 1024;
}

double HandleChurn() {
    std::vector<KivHandle> live(kLive);
    Lcg rng{1};
    for (auto& h : live) h = KivHandle_Alloc(BlockSize(rng));
    const double s = KivBench_Seconds([&] {
        for (int i = 0; i < kOps; ++i) {
            KivHandle& h = live[rng.Next() % kLive];
            KivHandle_Free(&h);
            h = KivHandle_Alloc(BlockSize(rng));
            benchmark::DoNotOptimize(h);
        }
    });
    for (auto& h : live) KivHandle_Free(&h);
    return s;
}

double MallocChurn() {
    std::vector<void*> live(kLive);
    Lcg rng{1};
    for (auto& p : live) p = std::malloc(BlockSize(rng) + kKivHandleSlack);
    const double s = KivBench_Seconds([&] {
        for (int i = 0; i < kOps; ++i) {
            void*& p = live[rng.Next() % kLive];
            std::free(p);
            p = std::malloc(BlockSize(rng) + kKivHandleSlack);
            benchmark::DoNotOptimize(p);
        }
    });
    for (auto& p : live) std::free(p);
    return s;
}

void BM_HandleChurnVsMalloc(benchmark::State& state) {
    KivHandle_InitTable();
    KivBench_RunRatio(state, HandleChurn, MallocChurn, kOps, "handle", "malloc");
    KivHandle_FreeAll();
}

} // namespace

BENCHMARK(BM_HandleChurnVsMalloc)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
