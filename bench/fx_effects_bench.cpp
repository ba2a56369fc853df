// The colour, opacity and noise effects through the apply road on a 2048 x 2048 colour layer,
// on one core, against memcpy of the layer in the same run; and the road itself (merge and
// restore) with a driver that only copies, for a whole 4096 x 4096 layer and for a 64 x 64
// selection on it. No undo history (the picture belongs to no portfolio).
#include "bench/KivBenchRatio.h"
#include "foundation/KivRandom.h"
#include "paint/QvlFxPars.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FxFixture {
    std::unique_ptr<c_QvlPic> pic;
    c_QvlLayer* layer = nullptr;
    std::vector<QvlRgbaPixel> start;
    int32_t n;
    explicit FxFixture(int32_t side) : n(side) {
        pic = std::make_unique<c_QvlPic>(side, side);
        layer = pic->NewGfxLayer();
        layer->Pack(false);
        start.resize(size_t(side) * side);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                start[size_t(y) * side + x] = {float(x & 255) / 255.0f, float(y & 255) / 255.0f,
                                               0.5f, (x ^ y) & 7 ? 0.8f : 0.0f};
    }
    uint64_t Bytes() const { return uint64_t(n) * n * sizeof(QvlRgbaPixel); }
    void Reset() {
        std::memcpy(layer->pixels->data, start.data(), Bytes());
        layer->AddChangedRect(0, 0, n, n);
        layer->CommitChanges();
    }
};

void RunEffect(benchmark::State& state, cQvl_FxBox::Driver driver, const QvlFxBase& pars,
               int32_t side, const char* name, int32_t selection = 0) {
    KivHandle_InitTable();
    QvlPool_SetThreads(1);
    KivRandom_SetState(7);
    {
        FxFixture f(side);
        if (selection) {
            cQvl_Layer_Selection* s = f.pic->GetOrCreateSelectionLayer();
            float* m = KivHandle_Ptr<float>(s->pixels);
            for (int32_t y = 100; y < 100 + selection; ++y)
                for (int32_t x = 200; x < 200 + selection; ++x) m[size_t(y) * side + x] = 0.0f;
            s->CommitChanges();
        }
        std::vector<uint8_t> a(f.Bytes()), b(f.Bytes());
        KivBench_RunRatio(
            state,
            [&] {
                f.Reset();
                return KivBench_Seconds([&] { QvlFx_RunEffectOn(f.pic.get(), driver, pars); });
            },
            [&] {
                return KivBench_Seconds([&] {
                    std::memcpy(b.data(), a.data(), a.size());
                    benchmark::DoNotOptimize(b.data());
                });
            },
            1.0, name, "memcpy_layer");
    }
    QvlPool_SetThreads(0);
    KivHandle_FreeAll();
}

#define FX_BENCH(Word)                                                                             \
    void Word(benchmark::State& state) {                                                           \
        RunEffect(state, ns_GfxLayFx_##Word::Apply, ns_GfxLayFx_##Word::s_Pars(), 2048, #Word);    \
    }                                                                                              \
    BENCHMARK(Word)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
FX_BENCH(BrightnessRgb)
FX_BENCH(Contrast)
FX_BENCH(ContrastRgb)
FX_BENCH(SaturationRgb)
FX_BENCH(PosterizeRgb)
FX_BENCH(ChannelMixer)
FX_BENCH(Erase)
FX_BENCH(Cover)
FX_BENCH(Gen_Noise)
FX_BENCH(Roughen)
#undef FX_BENCH

// The result is the old pixels: what is measured is the road's merge and restore.
bool CopyDriver(const QvlFxApplyRecord& rec, const QvlFxBase&) {
    int32_t W = 0, H = 0;
    rec.layer->GetSize(&W, &H);
    auto* now = KivHandle_Ptr<QvlRgbaPixel>(rec.layer->pixels);
    const auto* old = KivHandle_Ptr<QvlRgbaPixel>(rec.layer->backup);
    for (int32_t y = rec.y; y < rec.y + rec.height; ++y)
        std::memcpy(now + size_t(y) * W + rec.x, old + size_t(y) * W + rec.x,
                    size_t(rec.width) * sizeof(QvlRgbaPixel));
    return true;
}

QvlFxBase CopyPars(int32_t reach) {
    QvlFxBase p;
    p.offersStrength = 1;
    p.strength = 60;
    p.reach = reach;
    return p;
}

void RoadWhole4096(benchmark::State& state) {
    RunEffect(state, CopyDriver, CopyPars(-1), 4096, "road_whole");
}
BENCHMARK(RoadWhole4096)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void RoadSelection64(benchmark::State& state) {
    RunEffect(state, CopyDriver, CopyPars(0), 4096, "road_64x64", 64);
}
BENCHMARK(RoadSelection64)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same selection with a driver of unknown reach: the whole outside is restored.
void RoadSelection64AnyReach(benchmark::State& state) {
    RunEffect(state, CopyDriver, CopyPars(-1), 4096, "road_64x64_any_reach", 64);
}
BENCHMARK(RoadSelection64AnyReach)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
