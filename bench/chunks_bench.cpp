// 10^5 small chunk appends into a handle against appending the same bytes to a vector:
// confirms that the writers' growth step (needed length + 1024) amortises.
#include "bench/KivBenchRatio.h"
#include "foundation/KivChunks.h"

#include <vector>

namespace {

constexpr int kAppends = 100000;

// The handle starts at 8 bytes, less than one 12-byte record, so growth is part of the timed loop,
// while the allocation and the free stay outside it.
double ChunkAppends() {
    KivHandle h = KivHandle_Alloc(8);
    uint8_t* pos = KivHandle_Ptr<uint8_t>(h);
    const double s = KivBench_Seconds([&] {
        for (int i = 0; i < kAppends; ++i) {
            // The ids cycle from 0x20001 to 0x20008. pos goes in by address so that the call can
            // update the write position.
            if (!KivChunks_AppendU32(h, &pos, 0x20001u + (i & 7), uint32_t(i))) break;
        }
        benchmark::DoNotOptimize(pos);
    });
    KivHandle_Free(&h);
    return s;
}

// Nothing is reserved, so the vector's own regrowth is timed as well; its memory is released after
// the clock stops.
double VectorAppends() {
    std::vector<uint8_t> v;
    return KivBench_Seconds([&] {
        for (int i = 0; i < kAppends; ++i) {
            uint8_t rec[12];
            KivBytes_PutLE32(rec, 12);
            KivBytes_PutLE32(rec + 4, 0x20001u + (i & 7));
            KivBytes_PutLE32(rec + 8, uint32_t(i));
            v.insert(v.end(), rec, rec + 12);
        }
        benchmark::DoNotOptimize(v.data());
    });
}

void BM_ChunkAppendsVsVector(benchmark::State& state) {
    KivHandle_InitTable();
    KivBench_RunRatio(state, ChunkAppends, VectorAppends, kAppends, "chunk", "vector");
    KivHandle_FreeAll();
}

} // namespace

BENCHMARK(BM_ChunkAppendsVsVector)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
