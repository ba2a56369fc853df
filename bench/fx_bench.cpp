// Row kernels, blurs and 3x3 kernels over whole canvases, each against a memcpy of the
// bytes the kernel writes, measured in the same run.
//
// Row kernels run on 4096 x 4096 once as one plain rectangle and once as a rectangle from
// the canvas centre that wraps both ways (four pieces covering the same pixels).
//
// Every benchmark runs with 1 thread and with all of them (threads:0); the memcpy is always
// one core's.
#include "bench/KivBenchRatio.h"
#include "foundation/KivHandle.h"
#include "foundation/KivRandom.h"
#include "picture/FxBlur.h"
#include "picture/FxRow.h"
#include "picture/QvlMath.h"
#include "picture/QvlPool.h"

#include <cstring>
#include <vector>

namespace {

// One set of equally sized w x h canvases: source, destination, mask and aux are handed to the
// kernels, while copy and monoCopy only receive the memcpy baselines. Sharing one size lets a
// single rectangle describe all of them.
struct Buffers {
    int32_t w, h;
    std::vector<QvlRgbaPixel> source, destination, copy;
    std::vector<float> mask, aux, monoCopy;

    Buffers(int32_t w_, int32_t h_) : w(w_), h(h_) {
        const size_t n = size_t(w) * size_t(h);
        source.resize(n);
        destination.resize(n);
        copy.resize(n);
        mask.resize(n);
        aux.resize(n);
        monoCopy.resize(n);
        // The fixed seed gives the same pixels in each process. The multiplication wraps modulo
        // 2^32, which unsigned arithmetic allows.
        uint32_t s = 7;
        for (size_t i = 0; i < n; ++i) {
            s = s * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1, and a
            // float holds 24 bits exactly, so no rounding can reach 1.
            float v = float(s >> 8) / 16777216.0f;
            // The fourth value is 0 wherever the low two bits of s are 0. Those bits run 2, 1, 0,
            // 3 and repeat, so pixels 2, 6, 10 and so on get 0, and kernels meet zeros as well as
            // fractions.
            source[i] = {v, 1 - v, 0.5f * v, (s & 3) ? v : 0.0f};
            destination[i] = {1 - v, v, 0.25f, (s & 4) ? 1.0f : v};
            mask[i] = (s & 8) ? v : 1.0f;
            aux[i] = 1 - v;
        }
    }
};

// Built on the first call and kept for the process, so filling 16,777,216 pixels is paid once.
// Nothing refills the canvases between benchmarks: what a kernel writes is what the next one
// finds.
Buffers& Big() {
    static Buffers b(4096, 4096);
    return b;
}
Buffers& Medium() {
    static Buffers b(2048, 2048);
    return b;
}

// The baseline for colour kernels. ClobberMemory makes the compiler treat the copied bytes as
// read; without it the memcpy could be dropped, since nothing looks at the copy.
double CopyColour(Buffers& b) {
    return KivBench_Seconds([&] {
        std::memcpy(b.copy.data(), b.destination.data(), b.copy.size() * sizeof(QvlRgbaPixel));
        benchmark::ClobberMemory();
    });
}

// The same baseline for kernels that write one float a pixel, so that a mono kernel isn't set
// against four times the channels.
double CopyMono(Buffers& b) {
    return KivBench_Seconds([&] {
        std::memcpy(b.monoCopy.data(), b.aux.data(), b.monoCopy.size() * sizeof(float));
        benchmark::ClobberMemory();
    });
}

QvlWrapRect WholeRect(const Buffers& b, bool wrapped) {
    // Wrapped: from the centre, the canvas size, wrapping both ways: four pieces.
    if (wrapped) return QvlWrapRect{b.w, b.h, b.w / 2, b.h / 2, b.w, b.h, 1, 1, nullptr};
    // The pixel pointer stays null here because the row kernels get their buffers as separate
    // arguments beside the rectangle.
    return QvlWrapRect{b.w, b.h, 0, 0, b.w, b.h, 0, 0, nullptr};
}

// state.range(0): 0 plain rectangle, 1 wrapped corner.
// The pool's thread count from the benchmark's last argument (0: all), for this run.
struct Threads {
    // The index is the place of "threads" in the benchmark's argument list: 1 for the row and 3x3
    // kernels, 2 for the blurs, which have radius and wrap before it. A new argument in front
    // moves it.
    explicit Threads(const benchmark::State& state, int index) {
        QvlPool_SetThreads(int(state.range(index)));
    }
    // Back to all threads when the benchmark function returns, so one run's count doesn't carry
    // into the next.
    ~Threads() { QvlPool_SetThreads(0); }
};

// Times one kernel over the whole big canvas. The kernel takes params as void*, so the compiler
// can't check that the struct matches it; each caller must pair them. colour picks the memcpy
// baseline and must agree with the buffer the kernel writes.
void RunSpan(benchmark::State& state, QvlSpanKernel kernel, void* params, bool colour) {
    Threads threads(state, 1);
    Buffers& b = Big();
    const QvlWrapRect rect = WholeRect(b, state.range(0));
    auto measured = [&] {
        return KivBench_Seconds([&] {
            FxForEachRgbaSpan(kernel, params, rect, b.source.data(), b.destination.data(),
                              b.mask.data(), b.aux.data());
            benchmark::ClobberMemory();
        });
    };
    if (colour)
        KivBench_RunRatio(
            state, measured, [&] { return CopyColour(b); }, 1, "kernel", "memcpy");
    else
        KivBench_RunRatio(
            state, measured, [&] { return CopyMono(b); }, 1, "kernel", "memcpy");
    // Set after the ratio run, when the iteration count is complete. Each iteration covers the
    // full canvas, wrapped or not, so the pixel rates of both shapes can be compared.
    state.SetItemsProcessed(int64_t(state.iterations()) * b.w * b.h);
}

void BM_ContrastRgb(benchmark::State& state) {
    FxContrastRgbParams p{0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
    RunSpan(state, FxRow_ContrastRgb, &p, true);
}

// Runs the same kernel as the Multiply benchmark below with the same strength value; only the mode
// differs, so the gap between the two is the cost of the mode.
void BM_MergeResultMaskedApplyOver(benchmark::State& state) {
    FxMergeParams p{0.75f, kFxMergeApplyOver};
    RunSpan(state, FxRow_MergeResultMasked, &p, true);
}

void BM_MergeResultMaskedMultiply(benchmark::State& state) {
    FxMergeParams p{0.75f, 3};
    RunSpan(state, FxRow_MergeResultMasked, &p, true);
}

// Passes false for colour, so the baseline is the float copy of aux.
void BM_MonoMergeBySelMode(benchmark::State& state) {
    FxMonoMergeParams p{0.5f, 10};
    RunSpan(state, FxRow_MonoMergeBySelMode, &p, false);
}

void BM_RoughenRgba(benchmark::State& state) {
    Threads threads(state, 1);
    Buffers& b = Big();
    const QvlWrapRect rect = WholeRect(b, state.range(0));
    FxRoughenParams p{0.5f, 0.5f, 4, 4};
    // Seeded once, before the timed passes, so each benchmark starts from the same random state.
    // It isn't seeded again between passes.
    KivRandom_SetState(1);
    auto measured = [&] {
        return KivBench_Seconds([&] {
            // Goes through the piece walker instead of the span walker, and passes no mask or aux.
            FxForEachWrappedPiece(FxRow_RoughenRgba, &p, rect, b.source.data(),
                                  b.destination.data(), nullptr, nullptr);
            benchmark::ClobberMemory();
        });
    };
    KivBench_RunRatio(
        state, measured, [&] { return CopyColour(b); }, 1, "kernel", "memcpy");
    state.SetItemsProcessed(int64_t(state.iterations()) * b.w * b.h);
}

// 3x3 mono kernels, one pass over the whole 4096 x 4096 canvas.
void Run3x3(benchmark::State& state, QvlPieceKernel kernel) {
    Threads threads(state, 1);
    // Done before the timed lambda, so the cost of the tables stays out of the kernel's time.
    InitMathTables(&state);
    Buffers& b = Big();
    // Unlike WholeRect, the wrapped case keeps its origin at 0, 0 and changes only the two wrap
    // flags, so the rectangle itself doesn't cross an edge.
    const QvlWrapRect rect{
        b.w, b.h, 0, 0, b.w, b.h, uint8_t(state.range(0)), uint8_t(state.range(0)), nullptr};
    auto measured = [&] {
        return KivBench_Seconds([&] {
            // Only the mono planes are passed; the colour pointers are null, so a kernel that
            // reads colour can't be run through here.
            FxForEachWrappedPiece(kernel, nullptr, rect, nullptr, nullptr, b.mask.data(),
                                  b.aux.data());
            benchmark::ClobberMemory();
        });
    };
    KivBench_RunRatio(
        state, measured, [&] { return CopyMono(b); }, 1, "kernel", "memcpy");
    state.SetItemsProcessed(int64_t(state.iterations()) * b.w * b.h);
}

void BM_Max3x3Mono(benchmark::State& s) {
    Run3x3(s, FxRow_Max3x3Mono);
}
void BM_Min3x3Mono(benchmark::State& s) {
    Run3x3(s, FxRow_Min3x3Mono);
}
void BM_Blur3x3Mono(benchmark::State& s) {
    Run3x3(s, FxRow_Blur3x3Mono);
}
void BM_MeanOfHigherNeighboursMono(benchmark::State& s) {
    Run3x3(s, FxRow_MeanOfHigherNeighboursMono);
}

// Gaussian blurs on 2048 x 2048: state.range(0) is the radius, range(1) the wrap flags.
template <bool kColour> void BM_GaussianBlur(benchmark::State& state) {
    Threads threads(state, 2);
    InitMathTables(&state);
    KivHandle_InitTable();
    Buffers& b = Medium();
    const float radius = float(state.range(0));
    const uint8_t wrap = uint8_t(state.range(1));
    QvlWrapRect rect{b.w, b.h, 0, 0, b.w, b.h, wrap, wrap, nullptr};
    // The cast gives both arms a common type: float* converts to void*, but QvlRgbaPixel* and
    // float* don't convert to each other.
    rect.pixels = kColour ? static_cast<void*>(b.destination.data()) : b.aux.data();
    auto measured = [&] {
        return KivBench_Seconds([&] {
            // The rectangle carries the only buffer, so each pass works on what the pass before
            // left there. The choice is a plain conditional, so both calls are compiled for either
            // value of kColour and their results must share a type.
            benchmark::DoNotOptimize(kColour ? FxGaussianBlurRgba(rect, radius, radius, 3.5f)
                                             : FxGaussianBlurMono(rect, radius, radius, 3.5f));
            benchmark::ClobberMemory();
        });
    };
    if (kColour)
        KivBench_RunRatio(
            state, measured, [&] { return CopyColour(b); }, 1, "blur", "memcpy");
    else
        KivBench_RunRatio(
            state, measured, [&] { return CopyMono(b); }, 1, "blur", "memcpy");
    state.SetItemsProcessed(int64_t(state.iterations()) * b.w * b.h);
}

} // namespace

// Four runs for each kernel: plain and wrapped, each with one thread and with all. Manual time
// makes the library report the seconds measured around the kernel and not the whole loop, which
// also runs the memcpy. The macro ends without a semicolon, so each use supplies it.
#define FX_SPAN_BENCH(name)                                                                        \
    BENCHMARK(name)                                                                                \
        ->ArgNames({"wrapped", "threads"})                                                         \
        ->ArgsProduct({{0, 1}, {1, 0}})                                                            \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)
FX_SPAN_BENCH(BM_ContrastRgb);
FX_SPAN_BENCH(BM_MergeResultMaskedApplyOver);
FX_SPAN_BENCH(BM_MergeResultMaskedMultiply);
FX_SPAN_BENCH(BM_MonoMergeBySelMode);
FX_SPAN_BENCH(BM_RoughenRgba);
FX_SPAN_BENCH(BM_Max3x3Mono);
FX_SPAN_BENCH(BM_Min3x3Mono);
FX_SPAN_BENCH(BM_Blur3x3Mono);
FX_SPAN_BENCH(BM_MeanOfHigherNeighboursMono);

// Four radii, two wrap settings and two thread counts make 16 runs.
BENCHMARK_TEMPLATE(BM_GaussianBlur, true)
    ->ArgNames({"radius", "wrap", "threads"})
    ->ArgsProduct({{1, 2, 3, 10}, {0, 1}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Radius 100 is registered apart so that it can be held to one iteration; otherwise the library
// would choose the count itself.
BENCHMARK_TEMPLATE(BM_GaussianBlur, true)
    ->ArgNames({"radius", "wrap", "threads"})
    ->ArgsProduct({{100}, {0, 1}, {1, 0}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The mono blur takes fewer radii: 2 x 2 x 2 makes 8 runs.
BENCHMARK_TEMPLATE(BM_GaussianBlur, false)
    ->ArgNames({"radius", "wrap", "threads"})
    ->ArgsProduct({{1, 10}, {0, 1}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_GaussianBlur, false)
    ->ArgNames({"radius", "wrap", "threads"})
    ->ArgsProduct({{100}, {0, 1}, {1, 0}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
