// The drawing application's Export of a 1920 x 1080 drawing of three painted layers (name,
// composite over the paper, curve, PNG encoding, whole-file write into Pictures/Wimblecraw)
// against the host's PNG write of the same bytes alone, with one thread and all (the Arg; 0:
// all). Aim: within 1.3 times.
#include "app/WimblecrawDrawingActions.h"
#include "app/WimblecrawPortfolio.h"
#include "foundation/KivHandle.h"
#include "host/HostImage.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlExport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"

#include "bench/KivBenchRatio.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kW = 1920, kH = 1080;

class BenchPortfolio : public wimblecraw::Portfolio {
public:
    void GetDefaultPicSize(int32_t* w, int32_t* h) override { *w = kW, *h = kH; }
};

void BM_ExportDrawing(benchmark::State& state) {
    QvlPool_SetThreads(int(state.range(0)));
    KivHandle_InitTable();
    InitMathTables(nullptr);
    KivTestHome home;
    BenchPortfolio portfolio;
    cQvl_Export exporter(true);
    c_QvlPic* pic = portfolio.NewDefaultPic();
    if (!pic || pic->CountLayers() != 3) {
        state.SkipWithError("no drawing");
        return;
    }
    int32_t i = 0;
    for (c_QvlLayer* l = pic->GetFirstLayer(); l; l = l->GetNext(), ++i) {
        l->Pack(false);
        float* p = static_cast<float*>(l->GetPixels());
        for (size_t k = 0; k < size_t(kW) * kH; ++k) {
            p[4 * k + size_t(i)] = float(k % kW) / float(kW);
            p[4 * k + 3] = (k / kW + size_t(i) * 100) % 400 < 200 ? 0.8f : 0.0f;
        }
        l->SetChanged(true);
        l->SetBlank(false);
    }
    pic->SetCurrentLayer(pic->GetTopLayer());
    // The same pixels as 8-bit A, R, G, B for the host's writer.
    std::vector<uint8_t> argb(size_t(kW) * kH * 4);
    {
        std::unique_ptr<c_QvlLayer_Gfx> comp(pic->MergeVisible(false, 1));
        if (comp) exporter.ApplyExportCurve(comp.get());
        const float* c = comp ? static_cast<const float*>(comp->GetPixels()) : nullptr;
        for (size_t k = 0; c && k < size_t(kW) * kH; ++k) {
            argb[4 * k] = 255;
            for (int ch = 0; ch < 3; ++ch)
                argb[4 * k + 1 + size_t(ch)] = QvlExport_EncodeByte(c[4 * k + size_t(ch)]);
        }
    }
    const std::string codecPath = home.Path("codec.png");
    bool ok = true;
    uint32_t seconds = 1;
    auto exportRun = [&] {
        return KivBench_Seconds([&] { ok = wimblecraw::ExportCurrentDrawing(seconds++) && ok; });
    };
    auto codec = [&] {
        return KivBench_Seconds([&] {
            ok = KivHost_WriteImage(codecPath, kKivHostImagePng, kW, kH, argb.data(), false, 1) &&
                 ok;
        });
    };
    KivBench_RunRatio(state, exportRun, codec, 1, "export", "host_png_write");
    state.counters["threads"] = QvlPool_Threads();
    QvlPool_SetThreads(0);
    if (!ok) state.SkipWithError("a write failed");
    portfolio.DestroyAllForTests();
}

} // namespace

BENCHMARK(BM_ExportDrawing)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_MAIN();
