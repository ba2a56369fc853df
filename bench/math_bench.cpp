// MathExp and MakeGaussianKernel against the standard library, both in every iteration;
// "ratio_vs_std" is the engine's time over the std::exp version's.
#include "bench/KivBenchRatio.h"
#include "foundation/KivHandle.h"
#include "picture/QvlMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// 1024 arguments spread over the range the kernels use.
const std::vector<double>& Args() {
    static const std::vector<double> v = [] {
        std::vector<double> a(1024);
        for (size_t i = 0; i < a.size(); ++i) a[i] = -20.0 + 40.0 * double(i) / 1023.0;
        return a;
    }();
    return v;
}

template <typename F> double SumOver(F exp) {
    return KivBench_Seconds([&] {
        double s = 0;
        for (double x : Args()) s += exp(x);
        benchmark::DoNotOptimize(s);
    });
}

void BM_MathExpVsStd(benchmark::State& state) {
    InitMathTables(&state);
    KivBench_RunRatio(
        state, [] { return SumOver(MathExp); },
        [] { return SumOver([](double x) { return std::exp(x); }); }, double(Args().size()),
        "MathExp", "std");
}

// The kernel of radius 100 and extent 3 (601 weights); the baseline builds the same weights
// with std::exp into a vector.
void BM_MakeGaussianKernelVsStd(benchmark::State& state) {
    auto ours = [] {
        return KivBench_Seconds([] {
            int n = 0;
            double* w = nullptr;
            KivHandle h = MakeGaussianKernel(100.0f, 3.0f, &n, &w);
            benchmark::DoNotOptimize(w);
            KivHandle_Free(&h);
        });
    };
    auto standard = [] {
        return KivBench_Seconds([] {
            const int a = int(100.0f * 3.0f + 0.999999);
            std::vector<double> w(size_t(2 * a + 1));
            double sum = 1.0;
            w[size_t(a)] = 1.0;
            for (int k = 1; k <= a; ++k) {
                const double x = k * 0.005, g = std::exp(-x * x);
                w[size_t(a - k)] = w[size_t(a + k)] = float(g);
                sum += 2 * g;
            }
            for (double& v : w) v /= sum;
            benchmark::DoNotOptimize(w.data());
        });
    };
    KivBench_RunRatio(state, ours, standard, 1, "kernel", "std");
}

} // namespace

BENCHMARK(BM_MathExpVsStd)->UseManualTime();
BENCHMARK(BM_MakeGaussianKernelVsStd)->UseManualTime();
BENCHMARK_MAIN();
