// Wall time per iteration of a benchmark loop, for figures reported against a baseline
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

template <typename F> double KivBench_TimedLoop(benchmark::State& state, F body) {
    const auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        body();
        ++n;
    }
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    return n ? d.count() / double(n) : 0;
}
