// Import of a 4000 x 3000 PNG and JPEG end to end (read, decode, picture, linearise, thumbnail)
// with the peak memory it adds, against the host codec's read of the same file alone; and PNG
// and JPEG export of a three-layer 1920 x 1080 picture (composite, curve, encoding, write)
// against the host codec writing the same 8-bit pixels alone, with one thread and all. Aims:
// JPEG within 2 times, PNG within 1.3 times.
#include "foundation/KivFil.h"
#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"
#include "host/HostImage.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"
#include "picture/QvlPortfolio.h"

#include "bench/KivBenchMemory.h"
#include "bench/KivBenchRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kImportW = 4000, kImportH = 3000;
constexpr int kExportW = 1920, kExportH = 1080;

KivTestHome* Home() {
    static KivTestHome* home = [] {
        KivHandle_InitTable();
        return new KivTestHome;
    }();
    return home;
}

// Writes w x h 0xAARRGGBB words of a smooth pattern as `name` in the current folder.
bool WriteFixture(const char* name, int32_t type, int w, int h) {
    KivImage im;
    KivImage_Init(&im);
    im.width = w;
    im.height = h;
    im.pixels = KivHandle_Alloc(uint32_t(w) * h * 4);
    uint32_t* p = KivHandle_Ptr<uint32_t>(im.pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * w + x] = 0xFF000000u | uint32_t(x * 255 / w) << 16 |
                                   uint32_t(y * 255 / h) << 8 | uint32_t((x ^ y) & 255);
    return KivImage_WriteFile(&im, name, type, 9, 1);
}

void ImportBench(benchmark::State& state, const char* name, int32_t type) {
    Home();
    KivFil_SelectFolder(kKivFolder_Documents);
    if (!WriteFixture(name, type, kImportW, kImportH)) {
        state.SkipWithError("fixture not written");
        return;
    }
    cQvl_Import importer{false};
    double peak = 0;
    bool ok = true;
    auto import = [&] {
        KivFil_SelectFolder(kKivFolder_Documents);
        const double before = KivBench_StatusMB("VmRSS:");
        KivBench_ResetPeak();
        std::unique_ptr<c_QvlPic> pic;
        const double t = KivBench_Seconds([&] { pic.reset(importer.ImportFile(name, false)); });
        peak = std::max(peak, KivBench_StatusMB("VmHWM:") - before);
        ok = ok && pic && pic->width == kImportW;
        importer.imported.clear();
        return t;
    };
    auto codec = [&] {
        KivImage im;
        KivImage_Init(&im);
        const double t = KivBench_Seconds([&] { ok = KivImage_ReadFile(&im, name) && ok; });
        KivHandle_Free(&im.pixels);
        return t;
    };
    KivBench_RunRatio(state, import, codec, 1, "import", "codec_read");
    state.counters["peak_MB"] = peak;
    if (!ok) state.SkipWithError("import failed");
}

void BM_ImportPng(benchmark::State& state) {
    ImportBench(state, "big.png", kQvlFilePng);
}
void BM_ImportJpeg(benchmark::State& state) {
    ImportBench(state, "big.jpg", kQvlFileJpeg);
}

// The same 8-bit pixels the export writes: the composite through the export curve.
std::vector<uint8_t> ExportedPixels(c_QvlPic* pic, cQvl_Export* exporter) {
    std::vector<uint8_t> argb(size_t(kExportW) * kExportH * 4);
    std::unique_ptr<c_QvlLayer_Gfx> comp(pic->MergeVisible(false, 1));
    if (!comp) return {};
    exporter->ApplyExportCurve(comp.get());
    const float* c = static_cast<const float*>(comp->GetPixels());
    for (size_t k = 0; k < size_t(kExportW) * kExportH; ++k) {
        argb[4 * k] = 255;
        for (int ch = 0; ch < 3; ++ch)
            argb[4 * k + 1 + size_t(ch)] = QvlExport_EncodeByte(c[4 * k + size_t(ch)]);
    }
    return argb;
}

// Arg: the pool's threads (0: all). The baseline is the host codec writing the very bytes the
// export writes.
void ExportBench(benchmark::State& state, int32_t type) {
    Home();
    QvlPool_SetThreads(int(state.range(0)));
    c_QvlPortfolio portfolio;
    c_QvlPic pic(kExportW, kExportH);
    pic.SetName("Bench");
    for (int i = 0; i < 3; ++i) {
        c_QvlLayer* l = pic.NewGfxLayer();
        float* p = static_cast<float*>(l->GetPixels());
        const size_t n = size_t(kExportW) * kExportH;
        for (size_t k = 0; k < n; ++k) {
            p[4 * k + i] = float(k % 1920) / 1920.0f;
            p[4 * k + 3] = i == 0 ? 1.0f : 0.5f;
        }
        l->SetBlank(false);
    }
    cQvl_Export exporter{false};
    const QvlExportOptions options{type, 8, 8, 0, 0};
    const std::vector<uint8_t> argb = ExportedPixels(&pic, &exporter);
    const std::string codecPath = Home()->Path(type == kQvlFilePng ? "codec.png" : "codec.jpg");
    bool ok = !argb.empty();
    auto exportRun = [&] {
        return KivBench_Seconds([&] { ok = exporter.Export(&pic, &options) && ok; });
    };
    auto codec = [&] {
        return KivBench_Seconds([&] {
            ok = KivHost_WriteImage(codecPath, type, kExportW, kExportH, argb.data(), false,
                                    type == kQvlFileJpeg ? 0.8f : 1.0f) &&
                 ok;
        });
    };
    KivBench_RunRatio(state, exportRun, codec, 1, "export", "codec_write");
    state.counters["threads"] = QvlPool_Threads();
    QvlPool_SetThreads(0);
    if (!ok) state.SkipWithError("export failed");
}

void BM_ExportPng(benchmark::State& state) {
    ExportBench(state, kQvlFilePng);
}
void BM_ExportJpeg(benchmark::State& state) {
    ExportBench(state, kQvlFileJpeg);
}

} // namespace

BENCHMARK(BM_ImportPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportPng)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ExportJpeg)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_MAIN();
