// Writing and reading the foreign formats at 4096 x 4096: a three-layer PSD at 8 and 16 bits,
// and Targa (run-length), float map and Radiance files of one image, each against memcpy of
// the same pixel bytes (the float pixels the codec reads or fills).
#include "bench/KivBenchRatio.h"
#include "picture/QvlPfmFile.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"
#include "picture/QvlPsdFile.h"
#include "picture/QvlRadianceFile.h"
#include "picture/QvlTargaFile.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr uint64_t kPixels = uint64_t(kSide) * kSide;

// Soft gradients with flat areas: the kind of content a painting has.
void Fill(QvlRgbaPixel* p, int32_t seed) {
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const bool flat = ((x >> 9) + (y >> 9) + seed) % 3 == 0;
            p[uint64_t(y) * kSide + x] = {flat ? 0.5f : float(x) / kSide, float(y) / kSide,
                                          float((x + y + seed) & 255) / 255.0f,
                                          flat ? 1.0f : 0.75f};
        }
}

double Memcpy(uint64_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    return KivBench_Seconds([&] {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    });
}

std::unique_ptr<c_QvlPic> ThreeLayers() {
    auto pic = std::make_unique<c_QvlPic>(kSide, kSide);
    for (int32_t i = 0; i < 3; ++i) {
        c_QvlLayer* l = pic->NewGfxLayer();
        if (l && l->pixels) Fill(KivHandle_Ptr<QvlRgbaPixel>(l->pixels), i);
    }
    return pic;
}

void PsdExport(benchmark::State& state) {
    KivHandle_InitTable();
    const int32_t bits = int32_t(state.range(0));
    auto pic = ThreeLayers();
    KivBench_RunRatio(
        state,
        [&] {
            KivHandle out = nullptr;
            const double s = KivBench_Seconds([&] { out = QvlPsd_Write(pic.get(), bits); });
            KivHandle_Free(&out);
            return s;
        },
        [&] { return Memcpy(3 * kPixels * sizeof(QvlRgbaPixel)); }, 1, "psd_write", "memcpy");
    pic.reset();
    KivHandle_FreeAll();
}

void PsdImport(benchmark::State& state) {
    KivHandle_InitTable();
    KivHandle file = QvlPsd_Write(ThreeLayers().get(), int32_t(state.range(0)));
    KivBench_RunRatio(
        state,
        [&] {
            QvlPsdPicture psd;
            return KivBench_Seconds(
                [&] { QvlPsd_Read(KivHandle_Ptr<uint8_t>(file), KivHandle_GetSize(file), &psd); });
        },
        [&] { return Memcpy(3 * kPixels * sizeof(QvlRgbaPixel)); }, 1, "psd_read", "memcpy");
    KivHandle_FreeAll();
}

// A 3508 x 4960 file of 8 layers as ImageMagick writes it (PackBits, 8 bits): gradients, flat
// shapes on transparency, noise, a pattern, layers that reach past the canvas; the merged
// image first, in a folder removed at exit. Empty when convert is missing or fails.
std::string LargePsdFile() {
    struct Folder {
        std::string path;
        ~Folder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    static const std::string path = [] {
        char pattern[] = "/tmp/kiv-psd-bench-XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (!dir) return std::string();
        folder.path = dir;
        const std::string f = std::string(dir) + "/large.psd";
        const std::string layers =
            "\\( -size 3508x4960 gradient:'rgb(250,240,230)'-'rgb(20,40,90)' \\) "
            "\\( -size 2800x3900 gradient:'rgba(0,200,40,0.9)'-'rgba(200,0,40,0.3)' "
            "-repage +300+400 \\) "
            "\\( -size 3508x4960 xc:none -fill 'rgba(255,128,0,0.7)' "
            "-draw 'circle 1700,2400 1700,900' \\) "
            "\\( -size 1500x1500 xc:gray50 -seed 7 +noise Uniform -repage -200-300 \\) "
            "\\( -size 3000x2000 pattern:checkerboard -repage +900+3500 \\) "
            "\\( -size 3508x1200 gradient:'rgba(255,255,255,0)'-'rgba(0,0,255,1)' \\) "
            "\\( -size 2400x2400 xc:none -fill 'rgba(20,20,20,1)' "
            "-draw 'rectangle 100,100 2300,400' -draw 'rectangle 100,1000 2300,1300' "
            "-repage +500+2000 \\) "
            "\\( -size 3508x4960 gradient:'rgba(10,120,200,0.4)'-'rgba(200,120,10,0.6)' \\) ";
        const std::string cmd = "convert " + layers +
                                "\\( -clone 0--1 -background none -flatten \\) -insert 0 "
                                "-depth 8 -compress RLE -type TrueColorAlpha '" +
                                f + "' 2>/dev/null";
        return std::system(cmd.c_str()) == 0 ? f : std::string();
    }();
    return path;
}

// The large file read with the argument's threads (0: all) against ImageMagick's read of it
// with as many ("ratio_vs_imagemagick", aim at most 2).
void PsdImportLarge(benchmark::State& state) {
    KivHandle_InitTable();
    const int threads = int(state.range(0));
    QvlPool_SetThreads(threads);
    const std::string f = LargePsdFile();
    std::ifstream in(f, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    const std::string limit =
        threads > 0 ? "MAGICK_THREAD_LIMIT=" + std::to_string(threads) + " " : "";
    const std::string magick = limit + "convert '" + f + "' null: 2>/dev/null";
    bool ok = !file.empty();
    size_t layers = 0;
    KivBench_RunRatio(
        state,
        [&] {
            QvlPsdPicture psd;
            const double s =
                KivBench_Seconds([&] { ok = QvlPsd_Read(file.data(), file.size(), &psd) && ok; });
            layers = psd.layers.size();
            return s;
        },
        [&] { return KivBench_Seconds([&] { ok = std::system(magick.c_str()) == 0 && ok; }); }, 1,
        "psd_read", "imagemagick");
    state.counters["layers"] = double(layers);
    QvlPool_SetThreads(0);
    KivHandle_FreeAll();
    if (!ok) state.SkipWithError("read failed or ImageMagick's convert is missing");
}

// One image format: its writer over a filled buffer, its reader over the file that gives.
template <typename Write, typename Read>
void SingleImage(benchmark::State& state, Write write, Read read) {
    KivHandle_InitTable();
    std::vector<QvlRgbaPixel> px(kPixels);
    Fill(px.data(), 1);
    KivHandle file = write(px.data());
    const bool reading = state.range(0) == 1;
    KivBench_RunRatio(
        state,
        [&] {
            if (reading) {
                QvlRasterImage img;
                return KivBench_Seconds(
                    [&] { read(KivHandle_Ptr<uint8_t>(file), KivHandle_GetSize(file), &img); });
            }
            KivHandle out = nullptr;
            const double s = KivBench_Seconds([&] { out = write(px.data()); });
            KivHandle_Free(&out);
            return s;
        },
        [&] { return Memcpy(kPixels * sizeof(QvlRgbaPixel)); }, 1, reading ? "read" : "write",
        "memcpy");
    KivHandle_FreeAll();
}

void Targa(benchmark::State& state) {
    SingleImage(
        state, [](const QvlRgbaPixel* p) { return QvlTarga_Write(p, kSide, kSide, true); },
        QvlTarga_Read);
}
void Pfm(benchmark::State& state) {
    SingleImage(
        state, [](const QvlRgbaPixel* p) { return QvlPfm_Write(p, kSide, kSide); }, QvlPfm_Read);
}
void Radiance(benchmark::State& state) {
    SingleImage(
        state, [](const QvlRgbaPixel* p) { return QvlRadiance_Write(p, kSide, kSide); },
        QvlRadiance_Read);
}

} // namespace

// Argument: bits per channel for the PSD, 0 write / 1 read for the others.
BENCHMARK(PsdExport)->Arg(8)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PsdImport)->Arg(8)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);
// Argument: threads (0: all).
BENCHMARK(PsdImportLarge)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(Targa)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Pfm)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Radiance)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
