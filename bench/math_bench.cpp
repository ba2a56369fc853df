// MathExp and MakeGaussianKernel against the standard library in the same run.
// Counters "x_std": time over the std::exp version's time.
#include "foundation/KivHandle.h"
#include "picture/QvlMath.h"

#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

double gStdExpSeconds = 0, gStdKernelSeconds = 0;

// 1024 arguments spread over the range the kernels use.
const std::vector<double>& Args() {
    static const std::vector<double> v = [] {
        std::vector<double> a(1024);
        for (size_t i = 0; i < a.size(); ++i) a[i] = -20.0 + 40.0 * double(i) / 1023.0;
        return a;
    }();
    return v;
}

void BM_StdExp(benchmark::State& state) {
    gStdExpSeconds = KivBench_TimedLoop(state, [] {
        double s = 0;
        for (double x : Args()) s += std::exp(x);
        benchmark::DoNotOptimize(s);
    });
}

void BM_MathExp(benchmark::State& state) {
    InitMathTables(&gStdExpSeconds);
    const double t = KivBench_TimedLoop(state, [] {
        double s = 0;
        for (double x : Args()) s += MathExp(x);
        benchmark::DoNotOptimize(s);
    });
    if (gStdExpSeconds > 0) state.counters["x_std"] = t / gStdExpSeconds;
}

// The same kernel (r = 100, e = 3: 601 weights) built with std::exp into a vector.
void BM_StdGaussianKernel(benchmark::State& state) {
    gStdKernelSeconds = KivBench_TimedLoop(state, [] {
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
}

void BM_MakeGaussianKernel(benchmark::State& state) {
    const double t = KivBench_TimedLoop(state, [] {
        int n = 0;
        double* w = nullptr;
        KivHandle h = MakeGaussianKernel(100.0f, 3.0f, &n, &w);
        benchmark::DoNotOptimize(w);
        KivHandle_Free(&h);
    });
    if (gStdKernelSeconds > 0) state.counters["x_std"] = t / gStdKernelSeconds;
}

} // namespace

BENCHMARK(BM_StdExp);
BENCHMARK(BM_MathExp);
BENCHMARK(BM_StdGaussianKernel);
BENCHMARK(BM_MakeGaussianKernel);
BENCHMARK_MAIN();
