// 10^5 small chunk appends into a handle against appending the same bytes to a vector.
//
// Confirms that the writers' growth step (needed length + 1024) amortises: the ratio
// counter is chunk-writer time / vector time over the whole run.
#include "foundation/KivChunks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kAppends = 100000;

using Clock = std::chrono::steady_clock;

double ChunkAppends() {
    KivHandle h = KivHandle_Alloc(8);
    uint8_t* pos = KivHandle_Ptr<uint8_t>(h);
    const auto t0 = Clock::now();
    for (int i = 0; i < kAppends; ++i) {
        if (!KivChunks_AppendU32(h, &pos, 0x20001u + (i & 7), uint32_t(i))) break;
    }
    benchmark::DoNotOptimize(pos);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    KivHandle_Free(&h);
    return s;
}

double VectorAppends() {
    std::vector<uint8_t> v;
    const auto t0 = Clock::now();
    for (int i = 0; i < kAppends; ++i) {
        uint8_t rec[12];
        KivBytes_PutLE32(rec, 12);
        KivBytes_PutLE32(rec + 4, 0x20001u + (i & 7));
        KivBytes_PutLE32(rec + 8, uint32_t(i));
        v.insert(v.end(), rec, rec + 12);
    }
    benchmark::DoNotOptimize(v.data());
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ChunkAppendsVsVector(benchmark::State& state) {
    KivHandle_InitTable();
    double chunks = 0, vectors = 0;
    for (auto _ : state) {
        const double c = ChunkAppends();
        vectors += VectorAppends();
        chunks += c;
        state.SetIterationTime(c);
    }
    const double n = double(state.iterations()) * kAppends;
    state.counters["chunk_ns_per_append"] = chunks / n * 1e9;
    state.counters["vector_ns_per_append"] = vectors / n * 1e9;
    state.counters["ratio_vs_vector"] = chunks / vectors;
    KivHandle_FreeAll();
}

} // namespace

BENCHMARK(BM_ChunkAppendsVsVector)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
