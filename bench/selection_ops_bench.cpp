// The selection operations on a 2560 x 1600 picture, through their apply step, against
// memcpy of the selection layer in the same run: Grow by 500 (the exact shortcut, and the
// 500 passes it replaces), Selection Splash of detail sizes 3 and 500; and a clipboard Copy
// plus Paste of a 2048 x 2048 colour layer against memcpy of that layer.
#include "bench/KivBenchRatio.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlClipboard.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlSelectionOps.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kW = 2560, kH = 1600;
constexpr uint64_t kSelectionBytes = uint64_t(kW) * kH * 4;

struct SelectionFixture {
    KivTestHome home;
    c_QvlPortfolio portfolio;
    c_QvlPic* pic = nullptr;
    std::vector<float> start;
    explicit SelectionFixture(bool clean) {
        pic = portfolio.NewPic("Bench", kW, kH, kQvlPicAtEnd);
        pic->NewGfxLayer();
        pic->GetOrCreateSelectionLayer();
        // A few selected blobs; a -0.0 sends Grow back to its passes.
        start.assign(size_t(kW) * kH, 1.0f);
        for (int i = 0; i < 40; ++i) start[size_t(i * 37 % kH) * kW + size_t(i * 613 % kW)] = 0.0f;
        if (!clean) start[5] = -0.0f;
    }
    void Reset() {
        c_QvlLayer* s = pic->selectionLayer;
        s->Show();
        std::memcpy(s->pixels->data, start.data(), kSelectionBytes);
        s->DropBackup();
    }
};

void RunSelection(benchmark::State& state, QvlSelectionApplier op, const QvlSelectionOpPars& pars,
                  bool clean, const char* name) {
    KivHandle_InitTable();
    {
        SelectionFixture f(clean);
        std::vector<uint8_t> a(kSelectionBytes), b(kSelectionBytes);
        KivBench_RunRatio(
            state,
            [&] {
                f.Reset();
                return KivBench_Seconds([&] { RunSelectionOperationOn(f.pic, op, pars); });
            },
            [&] {
                return KivBench_Seconds([&] {
                    std::memcpy(b.data(), a.data(), a.size());
                    benchmark::DoNotOptimize(b.data());
                });
            },
            1.0, name, "memcpy_selection");
    }
    KivHandle_FreeAll();
}

QvlSelectionOpPars Pars(std::initializer_list<int32_t> fields) {
    QvlSelectionOpPars p;
    p.modeRow = 1;
    int i = 0;
    for (int32_t v : fields) p.fields[i++] = v;
    return p;
}

void Grow500(benchmark::State& state) {
    RunSelection(state, GrowSelection, Pars({500}), true, "grow500");
}
BENCHMARK(Grow500)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void Grow500ByPasses(benchmark::State& state) {
    RunSelection(state, GrowSelection, Pars({500}), false, "grow500_passes");
}
BENCHMARK(Grow500ByPasses)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Splash3(benchmark::State& state) {
    RunSelection(state, SelectionSplash, Pars({3, 3, 25, 50}), true, "splash3");
}
BENCHMARK(Splash3)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void Splash500(benchmark::State& state) {
    RunSelection(state, SelectionSplash, Pars({500, 500, 25, 50}), true, "splash500");
}
BENCHMARK(Splash500)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Copy writes "current.qvlp", Paste reads it back into a new layer above the copied one.
void CopyPaste2048(benchmark::State& state) {
    constexpr int32_t kSide = 2048;
    constexpr uint64_t kLayerBytes = uint64_t(kSide) * kSide * 16;
    KivHandle_InitTable();
    {
        KivTestHome home;
        c_QvlPortfolio portfolio;
        c_QvlPic* source = portfolio.NewPic("Source", kSide, kSide, kQvlPicAtEnd);
        c_QvlLayer* l = source->NewGfxLayer();
        float* p = KivHandle_Ptr<float>(l->pixels);
        for (uint64_t i = 0; i < kLayerBytes / 4; ++i) p[i] = float(i % 251) * 0.004f;
        std::vector<uint8_t> a(kLayerBytes), b(kLayerBytes);
        KivBench_RunRatio(
            state,
            [&] {
                const double seconds = KivBench_Seconds([] {
                    RunClipboardCommand(kQvlClipCopy);
                    RunClipboardCommand(kQvlClipPaste);
                });
                // The pasted layer goes again, so every round starts alike.
                c_QvlLayer* pasted = source->currentLayer;
                source->SetCurrentLayer(pasted->below);
                delete pasted;
                return seconds;
            },
            [&] {
                return KivBench_Seconds([&] {
                    std::memcpy(b.data(), a.data(), a.size());
                    benchmark::DoNotOptimize(b.data());
                });
            },
            1.0, "copy_paste_2048", "memcpy_layer");
        kiv::tool::qvl::Clipboard::Delete();
    }
    KivHandle_FreeAll();
}
BENCHMARK(CopyPaste2048)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
