// The blur, edge, bloom, Fantasy Look, Frost and splash effects through the apply road.
// The blurs against the landed blur or convolution they run, in the same run; the long
// effects on one thread and on all, with the same bits, their peak memory and the road's
// estimate beside the measured seconds. No undo history (the picture is in no portfolio).
#include "bench/KivBenchMemory.h"
#include "bench/KivBenchRatio.h"
#include "foundation/KivRandom.h"
#include "paint/QvlFxPars.h"
#include "picture/FxBlur.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A square picture with one colour layer, and the pristine pixels to restore it from. pic owns the
// picture, so the raw layer pointer is good only while pic lives. The constructor fills start but
// not the layer itself; Reset must run before the pixels are used.
struct Layer {
    std::unique_ptr<c_QvlPic> pic;
    c_QvlLayer* layer = nullptr;
    std::vector<QvlRgbaPixel> start;
    int32_t n;
    explicit Layer(int32_t side, int32_t selection = 0) : n(side) {
        pic = std::make_unique<c_QvlPic>(side, side);
        layer = pic->NewGfxLayer();
        layer->Pack(false);
        start.resize(size_t(side) * side);
        // A sine wave along x between 0.05 and 0.95, a ramp down y that repeats every 256 rows, a
        // checkerboard of 32-pixel squares, and a fourth value of 0.5 where x and y agree in their
        // low three bits. Pixel (32, 0) gets 0.9 from the checkerboard, as 1 ^ 0 is odd, and 0.5
        // last, as 32 & 7 is 0.
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                start[size_t(y) * side + x] = {
                    0.5f + 0.45f * std::sin(float(x) * 0.05f), float(y & 255) / 255.0f,
                    ((x / 32) ^ (y / 32)) & 1 ? 0.9f : 0.1f, (x ^ y) & 7 ? 1.0f : 0.5f};
        // A selection of 0 leaves the picture without a selection layer.
        if (selection) {
            cQvl_Layer_Selection* s = pic->GetOrCreateSelectionLayer();
            float* m = KivHandle_Ptr<float>(s->pixels);
            // Centres the square; one start serves both axes because the picture is square too.
            // For side 4096 and selection 256 it is 2048 - 128 = 1920, so the square covers 1920
            // to 2175. The selection must not exceed the side, or the start turns negative and the
            // writes leave the buffer.
            const int32_t x0 = side / 2 - selection / 2;
            for (int32_t y = x0; y < x0 + selection; ++y)
                for (int32_t x = x0; x < x0 + selection; ++x) m[size_t(y) * side + x] = 0.0f;
            s->CommitChanges();
        }
    }
    uint64_t Bytes() const { return uint64_t(n) * n * sizeof(QvlRgbaPixel); }
    QvlRgbaPixel* Pixels() const { return KivHandle_Ptr<QvlRgbaPixel>(layer->pixels); }
    // The memcpy writes behind the layer's back, so the whole area is then reported as changed and
    // committed, in that order.
    void Reset() {
        std::memcpy(Pixels(), start.data(), Bytes());
        layer->AddChangedRect(0, 0, n, n);
        layer->CommitChanges();
    }
    // Restoring the pixels and seeding happen before the clock starts. The fixed seed gives each
    // run the same input and random state, which the bit comparison in Threads relies on.
    double Run(cQvl_FxBox::Driver driver, const QvlFxBase& pars) {
        Reset();
        KivRandom_SetState(7);
        return KivBench_Seconds([&] { QvlFx_RunEffectOn(pic.get(), driver, pars); });
    }
};

// The road with a blur driver against the landed pass alone on the same layer.
template <typename Baseline>
void AgainstKernel(benchmark::State& state, cQvl_FxBox::Driver driver, const QvlFxBase& pars,
                   const char* name, const char* baselineName, Baseline baseline) {
    KivHandle_InitTable();
    QvlPool_SetThreads(0);
    {
        // The inner scope destroys the picture before KivHandle_FreeAll runs below, so it never
        // gives up its handles after the table has been emptied.
        Layer f(2048);
        KivBench_RunRatio(
            state, [&] { return f.Run(driver, pars); },
            [&] {
                // The baseline overwrites the layer, so it too starts from the pristine pixels,
                // with the restore left out of its time.
                f.Reset();
                return KivBench_Seconds([&] { baseline(f); });
            },
            1.0, name, baselineName);
    }
    KivHandle_FreeAll();
}

QvlWrapRect Whole(const Layer& f, void* buffer) {
    return QvlWrapRect{f.n, f.n, 0, 0, f.n, f.n, 0, 0, buffer};
}

// The baseline's 40.0f is written out and not computed from p.radius: a change to the radius alone
// would leave the two sides doing different work.
void GaussianBlur100(benchmark::State& state) {
    ns_GfxLayFx_GaussianBlur::s_Pars p;
    p.radius = 100.0f;
    AgainstKernel(state, ns_GfxLayFx_GaussianBlur::Apply, p, "gaussian_r100", "blur_kernel",
                  [](Layer& f) { FxGaussianBlurRgba(Whole(f, f.Pixels()), 40.0f, 40.0f, 3.5f); });
}
BENCHMARK(GaussianBlur100)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void MotionBlur50(benchmark::State& state) {
    ns_GfxLayFx_MotionBlur::s_Pars p;
    AgainstKernel(state, ns_GfxLayFx_MotionBlur::Apply, p, "motion_50", "convolution",
                  [](Layer& f) {
                      // 101 equal weights that add up to 1, a plain average over a pixel and 50 on
                      // either side. The count passed to the convolution must match the length of
                      // w.
                      std::vector<double> w(101, 1.0 / 101);
                      // Scratch for one row of pixels. It is allocated and freed inside the
                      // baseline, so that small cost is part of the baseline's time.
                      KivHandle line = KivHandle_Alloc(uint32_t(f.n * sizeof(QvlRgbaPixel)));
                      FxConvolveRgbaHorizontal(f.Pixels(), f.n, f.n, 0, 0, f.n, f.n, 0, 0, 101,
                                               w.data(), line);
                      KivHandle_Free(&line);
                  });
}
BENCHMARK(MotionBlur50)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The baseline is the blur alone, so the ratio shows what the rest of the effect and the road add
// to it.
void UnsharpMask(benchmark::State& state) {
    AgainstKernel(state, ns_GfxLayFx_UnsharpMask::Apply, ns_GfxLayFx_UnsharpMask::s_Pars(),
                  "unsharp", "its_blur",
                  [](Layer& f) { FxGaussianBlurRgba(Whole(f, f.Pixels()), 0.7f, 0.7f, 3.5f); });
}
BENCHMARK(UnsharpMask)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Again only the blur is the baseline, here with a different size for each axis argument.
void Bloom(benchmark::State& state) {
    AgainstKernel(state, ns_GfxLayFx_BloomRgb_xy::Apply, ns_GfxLayFx_BloomRgb_xy::s_Pars(), "bloom",
                  "its_blur",
                  [](Layer& f) { FxGaussianBlurRgba(Whole(f, f.Pixels()), 6.0f, 5.0f, 3.5f); });
}
BENCHMARK(Bloom)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// One thread against all: seconds of each, the speed-up, whether the bits agree, the peak
// resident memory of the run and the road's estimate.
void Threads(benchmark::State& state, cQvl_FxBox::Driver driver, const QvlFxBase& pars,
             int32_t side, int32_t selection) {
    KivHandle_InitTable();
    {
        // Lives in its own scope for the same reason as in AgainstKernel: the picture must go
        // before the handle table does.
        Layer f(side, selection);
        double one = 0, all = 0, peak = 0;
        bool same = true;
        for (auto _ : state) {
            QvlPool_SetThreads(1);
            one = f.Run(driver, pars);
            // The single-thread result has to be copied out, since the next Run restores and
            // overwrites the same layer.
            std::vector<QvlRgbaPixel> a(f.Pixels(), f.Pixels() + size_t(f.n) * f.n);
            QvlPool_SetThreads(0);
            // The peak is reset after the copy above is made, and the resident size is read just
            // before the run. The later difference then leaves out memory already held, that copy
            // included.
            KivBench_ResetPeak();
            const double before = KivBench_StatusMB("VmRSS:");
            all = f.Run(driver, pars);
            peak = KivBench_StatusMB("VmHWM:") - before;
            // Compares bytes, not float values, so even 0.0 against -0.0 counts as a difference.
            // One mismatch keeps the flag false for the remaining iterations.
            same = same && std::memcmp(a.data(), f.Pixels(), f.Bytes()) == 0;
            // The reported time is the run on all threads; the single-thread time appears only as
            // a counter.
            state.SetIterationTime(all);
        }
        // The estimate is asked for the selected square, not the layer: 256 x 256 for a selection
        // on 4096, the full side without one.
        const int32_t w = selection ? selection : side;
        state.counters["one_thread_s"] = one;
        state.counters["all_threads_s"] = all;
        // Above 1 means the threads help: 8 s on one and 2 s on all gives 4.
        state.counters["speedup"] = one / all;
        state.counters["same_bits"] = same ? 1 : 0;
        state.counters["peak_extra_MB"] = peak;
        state.counters["estimate_s"] = QvlFx_EstimateSeconds(pars.Cost(), w, w);
    }
    QvlPool_SetThreads(0);
    KivHandle_FreeAll();
}

// Defines and registers two benchmarks for an effect with its default parameters: a whole 2048
// layer, and a 256 square selected on a 4096 layer. The second shows whether cost follows the
// selection or the layer. The semicolon is in the macro, so uses carry none.
#define FX_THREADS(Word)                                                                           \
    void Word##_2048(benchmark::State& state) {                                                    \
        Threads(state, ns_GfxLayFx_##Word::Apply, ns_GfxLayFx_##Word::s_Pars(), 2048, 0);          \
    }                                                                                              \
    BENCHMARK(Word##_2048)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);         \
    void Word##_256_of_4096(benchmark::State& state) {                                             \
        Threads(state, ns_GfxLayFx_##Word::Apply, ns_GfxLayFx_##Word::s_Pars(), 4096, 256);        \
    }                                                                                              \
    BENCHMARK(Word##_256_of_4096)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
FX_THREADS(Frost)
FX_THREADS(FantasyLook)
FX_THREADS(NeonSplash)
FX_THREADS(TropicalSplash)
FX_THREADS(FunkySplash)
FX_THREADS(MotherOfPearlSplash)
#undef FX_THREADS

} // namespace

BENCHMARK_MAIN();
