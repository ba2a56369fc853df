// The portfolio's storage paths on 1920 x 1080 pictures of three colour layers, each against
// a baseline of the same run: a SelectPic round trip (save, unload, load, both ways) against
// memcpy of the bytes it moves; the native file written (built and written durably) against a
// plain synced write of the same bytes, and read back against memcpy of them; and the start-up
// load of ten such pictures against memcpy of one picture.
#include "bench/KivBenchRatio.h"
#include "foundation/KivFil.h"
#include "host/testing/HostBenchBaselines.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kW = 1920, kH = 1080;
constexpr uint64_t kLayerBytes = uint64_t(kW) * kH * 16;

void Fill(c_QvlLayer* l, float seed) {
    float* p = KivHandle_Ptr<float>(l->pixels);
    for (uint64_t i = 0; i < kLayerBytes / 4; ++i) p[i] = seed + float(i % 251) * 0.001f;
    l->SetChanged(true);
}

c_QvlPic* MakePicture(c_QvlPortfolio& portfolio, const char* name, float seed) {
    c_QvlPic* pic = portfolio.NewPic(name, kW, kH, kQvlPicAtEnd);
    for (int i = 0; i < 3; ++i) Fill(pic->NewGfxLayer(), seed + float(i));
    return pic;
}

void MarkChanged(c_QvlPic* pic) {
    for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above) l->SetChanged(true);
}

void SelectRoundTrip(benchmark::State& state) {
    KivHandle_InitTable();
    KivTestHome home;
    {
        c_QvlPortfolio portfolio;
        c_QvlPic* a = MakePicture(portfolio, "A", 0.0f);
        c_QvlPic* b = MakePicture(portfolio, "B", 5.0f);
        portfolio.SelectPic(a);
        std::vector<uint8_t> src(kLayerBytes * 3), dst(kLayerBytes * 3);
        KivBench_RunRatio(
            state,
            [&] {
                return KivBench_Seconds([&] {
                    MarkChanged(a); // every layer of the picture left is written
                    portfolio.SelectPic(b);
                    MarkChanged(b);
                    portfolio.SelectPic(a);
                });
            },
            [&] {
                return KivBench_Seconds([&] {
                    // Out and back in, for both pictures.
                    for (int i = 0; i < 4; ++i) std::memcpy(dst.data(), src.data(), src.size());
                    benchmark::DoNotOptimize(dst.data());
                });
            },
            1.0, "select_round_trip", "memcpy");
    }
    KivHandle_FreeAll();
}
BENCHMARK(SelectRoundTrip)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One native file of a picture, written once into the test home's Documents folder.
struct NativeFixture {
    KivTestHome home;
    c_QvlPortfolio portfolio;
    cQvl_Export exporter{false};
    uint64_t bytes = 0;
    NativeFixture() {
        exporter.pic = MakePicture(portfolio, "N", 1.0f);
        exporter.WriteNative("N", false);
        bytes = KivHandle_GetSize(exporter.output);
        KivFil_SelectFolder(kKivFolder_Documents);
        KivFil_WriteFile(exporter.output, "N.qvlp");
    }
};

void NativeWrite(benchmark::State& state) {
    KivHandle_InitTable();
    {
        NativeFixture f;
        std::vector<char> plain(f.bytes);
        const std::string plainPath = f.home.Path("Documents/plain.bin");
        KivBench_RunRatio(
            state,
            [&] {
                return KivBench_Seconds([&] {
                    f.exporter.WriteNative("N", false);
                    KivFil_SelectFolder(kKivFolder_Documents);
                    KivFil_WriteFile(f.exporter.output, "N.qvlp");
                });
            },
            [&] {
                return KivBench_Seconds(
                    [&] { KivBaseline_WriteSynced(plainPath, plain.data(), f.bytes); });
            },
            1.0, "native_write", "plain_synced_write");
    }
    KivHandle_FreeAll();
}
BENCHMARK(NativeWrite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void NativeRead(benchmark::State& state) {
    KivHandle_InitTable();
    {
        NativeFixture f;
        std::vector<char> src(f.bytes), back(f.bytes);
        KivBench_RunRatio(
            state,
            [&] {
                return KivBench_Seconds([&] {
                    cQvl_Import importer(false);
                    KivFil_SelectFolder(kKivFolder_Documents);
                    importer.SetFileImage(KivFil_ReadFile("N.qvlp"));
                    benchmark::DoNotOptimize(importer.ReadNative());
                });
            },
            [&] {
                return KivBench_Seconds([&] {
                    std::memcpy(back.data(), src.data(), f.bytes);
                    benchmark::DoNotOptimize(back.data());
                });
            },
            1.0, "native_read", "memcpy");
    }
    KivHandle_FreeAll();
}
BENCHMARK(NativeRead)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void StartupOfTenPictures(benchmark::State& state) {
    KivHandle_InitTable();
    KivTestHome home;
    {
        c_QvlPortfolio portfolio;
        for (int i = 0; i < 10; ++i) MakePicture(portfolio, "Pic", float(i));
        portfolio.SaveHeader(true);
    }
    std::vector<uint8_t> src(kLayerBytes * 3), dst(kLayerBytes * 3);
    KivBench_RunRatio(
        state,
        [&] {
            return KivBench_Seconds([&] {
                c_QvlPortfolio portfolio;
                portfolio.startupCounter = 0;
                portfolio.StartupStep(nullptr); // the header, every folder, the current picture
                benchmark::DoNotOptimize(portfolio.currentPic);
            });
        },
        [&] {
            return KivBench_Seconds([&] {
                std::memcpy(dst.data(), src.data(), src.size());
                benchmark::DoNotOptimize(dst.data());
            });
        },
        1.0, "startup_ten", "memcpy_one_picture");
    KivHandle_FreeAll();
}
BENCHMARK(StartupOfTenPictures)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
