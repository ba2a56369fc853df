// The picture command runner's share of Turn and Duplicate on a picture of three colour
// layers (aim: at most 5 % over the operation alone), and the export action for PNG and JPEG
// against the composite plus the host's encoder alone (aim: within 1.2 x), each pair in the
// same run; the export also against the exporter alone (the action's own share). The picture is
// 4000 x 3000 unless KIV_BENCH_PIC_W and KIV_BENCH_PIC_H say otherwise (the whole-picture undo
// steps of a turn write the picture to disk).
#include "foundation/KivFil.h"
#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlExport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlExportDialog.h"
#include "studio/QvlPictureCommandRunner.h"
#include "studio/QvlPictureOps.h"
#include "ui/KivMouseZone.h"

#include "bench/KivBenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

int32_t Side(const char* name, int32_t fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct Scene {
    KivTestHome home;
    std::unique_ptr<c_QvlPortfolio> portfolio;
    c_QvlPic* pic = nullptr;
    int32_t w = Side("KIV_BENCH_PIC_W", 4000), h = Side("KIV_BENCH_PIC_H", 3000);

    Scene() {
        KivHandle_InitTable();
        portfolio = std::make_unique<c_QvlPortfolio>();
        pic = portfolio->NewPic("Bench", w, h, kQvlPicAtEnd);
        for (int32_t i = 0; pic && i < 3; ++i) {
            c_QvlLayer* l = pic->NewGfxLayer();
            l->Pack(false);
            float* p = static_cast<float*>(l->GetPixels());
            const size_t n = size_t(w) * size_t(h);
            for (size_t k = 0; k < n; ++k) {
                p[4 * k + size_t(i)] = float(k % 997) / 997.0f;
                p[4 * k + 3] = i == 0 ? 1.0f : 0.5f;
            }
            l->SetBlank(false);
        }
    }
    ~Scene() { portfolio->DestroyAllForTests(); }
};

void BM_RunnerTurn(benchmark::State& state) {
    Scene s;
    if (!s.pic) return state.SkipWithError("no picture");
    QvlTurnRecord turn{2};
    auto runner = [&] {
        return KivBench_Seconds([&] { QvlRunPictureOp(s.pic, QvlTurnPictureOp, &turn); });
    };
    auto alone = [&] { return KivBench_Seconds([&] { QvlTurnPictureOp(s.pic, &turn); }); };
    KivBench_RunRatio(state, runner, alone, 1, "runner", "operation");
}

void BM_RunnerDuplicate(benchmark::State& state) {
    Scene s;
    if (!s.pic) return state.SkipWithError("no picture");
    // Each copy goes again, and the model is shown again, outside the timing.
    auto undo = [&] {
        s.portfolio->DestroyPic(s.portfolio->currentPic);
        s.portfolio->SelectPic(s.pic);
    };
    // The first copy also writes the new model to disk: not part of either figure.
    QvlDuplicatePictureOp(s.pic, &gQvlDuplicateHandedPic);
    undo();
    auto runner = [&] {
        const double t = KivBench_Seconds(
            [&] { QvlRunPictureOp(s.pic, QvlDuplicatePictureOp, &gQvlDuplicateHandedPic); });
        undo();
        return t;
    };
    auto alone = [&] {
        const double t =
            KivBench_Seconds([&] { QvlDuplicatePictureOp(s.pic, &gQvlDuplicateHandedPic); });
        undo();
        return t;
    };
    KivBench_RunRatio(state, runner, alone, 1, "runner", "operation");
}

void ExportBench(benchmark::State& state, QvlExportSettings* block, int32_t type) {
    Scene s;
    if (!s.pic) return state.SkipWithError("no picture");
    cQvl_Export exporter{true};
    KivMouseZone zone;
    zone.ptrArg = block;
    auto action = [&] { return KivBench_Seconds([&] { QvlExportAction(nullptr, &zone); }); };
    // The composite, then the host's encoder over 8-bit pixels of the same size.
    auto parts = [&] {
        const double merge = KivBench_Seconds(
            [&] { std::unique_ptr<c_QvlLayer_Gfx> merged(s.pic->MergeVisible(false, 1)); });
        KivFil_SelectFolder(kKivFolder_Documents);
        KivImage im;
        KivImage_Init(&im);
        im.width = s.w, im.height = s.h;
        im.pixels = KivHandle_AllocZeroed(uint32_t(s.w) * uint32_t(s.h) * 4);
        uint32_t* px = KivHandle_Ptr<uint32_t>(im.pixels);
        for (size_t k = 0; k < size_t(s.w) * size_t(s.h); ++k)
            px[k] = 0xFF000000u | uint32_t(k % 997 * 255 / 997) * 0x010101u;
        const char* name = type == kQvlFilePng ? "codec.png" : "codec.jpg";
        const double encode = KivBench_Seconds([&] { KivImage_WriteFile(&im, name, type, 9, 1); });
        KivHandle_Free(&im.pixels);
        return merge + encode;
    };
    KivBench_RunRatio(state, action, parts, 1, "export_action", "composite_and_encoder");
    // The exporter alone with the record the action hands it: the action's own share.
    const QvlExportOptions record = QvlPrepareExportRecord(block, true);
    const double alone = KivBench_Seconds([&] { exporter.Export(s.pic, &record); });
    const double mine = action();
    state.counters["ratio_vs_exporter_alone"] = mine / alone;
}

void BM_ExportPng(benchmark::State& state) {
    ExportBench(state, &gQvlExportAsPng, kQvlFilePng);
}
void BM_ExportJpeg(benchmark::State& state) {
    ExportBench(state, &gQvlExportAsHqJpeg, kQvlFileJpeg);
}

} // namespace

BENCHMARK(BM_RunnerTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RunnerDuplicate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
