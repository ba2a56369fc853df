// Writing and reading the foreign formats at 4096 x 4096: a three-layer PSD at 8 and 16 bits,
// and Targa (run-length), float map and Radiance files of one image, each against memcpy of
// the same pixel bytes (the float pixels the codec reads or fills).
#include "bench/KivBenchRatio.h"
#include "picture/QvlPfmFile.h"
#include "picture/QvlPic.h"
#include "picture/QvlPsdFile.h"
#include "picture/QvlRadianceFile.h"
#include "picture/QvlTargaFile.h"

#include <cstring>
#include <memory>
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
BENCHMARK(Targa)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Pfm)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Radiance)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
