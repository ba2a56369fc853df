// Runs a measured step and its baseline in the same iteration and reports both per
// operation and their ratio, so each figure stands against a baseline of the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

// Seconds taken by f().
template <typename F> double KivBench_Seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Seconds of processor time the whole process (all its threads) spent while f() ran: the
// work itself, however busy the machine is.
template <typename F> double KivBench_ProcessorSeconds(F&& f) {
    auto now = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    };
    const double t0 = now();
    f();
    return now() - t0;
}

// measured() and baseline() each do opsPerRun operations and return the seconds they took
// (set-up excluded). The benchmark's time is the measured one (use UseManualTime). With
// `alternate`, every other iteration runs the baseline first, so that what the first of a
// pair pays (about 1 % in a run of two equal steps) falls on both alike.
template <typename M, typename B>
void KivBench_RunRatio(benchmark::State& state, M&& measured, B&& baseline, double opsPerRun,
                       const std::string& measuredName, const std::string& baselineName,
                       bool alternate = false) {
    double m = 0, b = 0;
    bool baselineFirst = false;
    for (auto _ : state) {
        if (baselineFirst) b += baseline();
        const double t = measured();
        if (!baselineFirst) b += baseline();
        m += t;
        state.SetIterationTime(t);
        baselineFirst = alternate && !baselineFirst;
    }
    const double ops = double(state.iterations()) * opsPerRun;
    state.counters[measuredName + "_ns_per_op"] = m / ops * 1e9;
    state.counters[baselineName + "_ns_per_op"] = b / ops * 1e9;
    state.counters["ratio_vs_" + baselineName] = m / b;
}
