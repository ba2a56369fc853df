// KivImage_ReadFile of a 6000 x 4000 PNG and JPEG: time, and the peak resident memory the
// read adds. Each iteration also copies the 384 MB float result once ("ratio_vs_memcpy").
// A photo tagged with a colour profile against the same file untagged: a matrix profile on
// every thread, a CMYK and a look-up-table profile on one, each also behind input curves that
// bend.
// The refusal of a TIFF header that claims 65535 samples per pixel, against probing a sane
// header of the same form: the refusal comes from the header, as quickly (aim: well under
// 50 ms).
#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"
#include "host/HostImage.h"
#include "host/HostText.h"
#include "host/testing/HostCodecFixtures.h"
#include "host/testing/HostColourFixtures.h"
#include "picture/QvlPool.h"

#include "bench/KivBenchMemory.h"
#include "bench/KivBenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kW = 6000, kH = 4000;

// Writes the two fixtures once into a temporary current folder.
void MakeFixtures() {
    static bool made = false;
    if (made) return;
    made = true;
    char pattern[] = "/tmp/kiv-image-bench-XXXXXX";
    KivHost_SetCurrentFolder(mkdtemp(pattern));
    for (int type : {3, 2}) {
        KivImage im;
        KivImage_Init(&im);
        im.width = kW;
        im.height = kH;
        im.pixels = KivHandle_Alloc(uint32_t(kW) * kH * 4);
        uint32_t* p = KivHandle_Ptr<uint32_t>(im.pixels);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                p[size_t(y) * kW + x] = 0xFF000000u | uint32_t(x * 255 / kW) << 16 |
                                        uint32_t(y * 255 / kH) << 8 | uint32_t((x ^ y) & 255);
        KivImage_WriteFile(&im, type == 3 ? "big.png" : "big.jpg", type, 9, 1);
    }
}

void ReadBench(benchmark::State& state, const char* name) {
    MakeFixtures();
    std::vector<uint8_t> a(size_t(kW) * kH * 16, 1), b(a.size());
    double peak = 0;
    bool ok = true;
    auto read = [&] {
        const double before = KivBench_StatusMB("VmRSS:");
        KivBench_ResetPeak();
        KivImage im;
        KivImage_Init(&im);
        const double t = KivBench_Seconds([&] { ok = KivImage_ReadFile(&im, name) && ok; });
        peak = std::max(peak, KivBench_StatusMB("VmHWM:") - before);
        KivHandle_Free(&im.pixels);
        return t;
    };
    auto copy = [&] {
        return KivBench_Seconds([&] {
            std::memcpy(b.data(), a.data(), a.size());
            benchmark::DoNotOptimize(b.data());
        });
    };
    KivBench_RunRatio(state, read, copy, 1, "read", "memcpy");
    state.counters["MPixel/s"] = double(kW) * kH / 1e6 / (state.counters["read_ns_per_op"] * 1e-9);
    state.counters["peak_MB"] = peak;
    if (!ok) state.SkipWithError("read failed");
}

void BM_ReadPng(benchmark::State& state) {
    ReadBench(state, "big.png");
}
void BM_ReadJpeg(benchmark::State& state) {
    ReadBench(state, "big.jpg");
}

} // namespace

// A one-bit G4 page (A4 at 300 dpi) read by KivImage_ReadFile against ImageMagick's read of
// the same file ("ratio_vs_imagemagick", aim at most 3).
void BM_ReadTiffG4(benchmark::State& state) {
    MakeFixtures();
    const std::string page = KivHost_CurrentFolder() + "/page.tif";
    static const bool made = [&] {
        const std::vector<uint8_t> f = KivFixture_TiffG4Page(2480, 3508, page + ".tmp");
        std::ofstream(page, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
        return !f.empty();
    }();
    const std::string convert = "convert '" + page + "' gray:/dev/null 2>/dev/null";
    bool ok = made && std::system("convert -version >/dev/null 2>&1") == 0;
    auto read = [&] {
        KivImage im;
        KivImage_Init(&im);
        const double t = KivBench_Seconds([&] { ok = KivImage_ReadFile(&im, "page.tif") && ok; });
        KivHandle_Free(&im.pixels);
        return t;
    };
    auto magick = [&] {
        return KivBench_Seconds([&] { ok = std::system(convert.c_str()) == 0 && ok; });
    };
    KivBench_RunRatio(state, read, magick, 1, "read", "imagemagick");
    if (!ok) state.SkipWithError("read failed or ImageMagick's convert is missing");
}

// Reads the JPEG of samples (channels a pixel) with the profile against the same JPEG without
// it, on `threads` threads ("ratio_vs_untagged").
void TaggedAgainstUntagged(benchmark::State& state, const std::string& name, int w, int h,
                           int channels, const std::vector<uint8_t>& profile, int threads) {
    MakeFixtures();
    const std::string tagged = name + "-tagged.jpg", untagged = name + "-untagged.jpg";
    std::vector<uint8_t> samples(size_t(w) * h * channels);
    uint32_t seed = 1;
    for (size_t i = 0; i < samples.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        const size_t px = i / channels;
        samples[i] =
            uint8_t((px % w * 255 / w + px / w * 255 / h * (i % channels)) / 2 + (seed >> 28));
    }
    bool ok = true;
    for (const auto& [file, icc] :
         {std::pair{tagged, profile}, std::pair{untagged, std::vector<uint8_t>{}}}) {
        const std::vector<uint8_t> f = KivFixture_JpegWithProfile(samples, w, h, icc);
        ok = std::ofstream(KivHost_CurrentFolder() + "/" + file, std::ios::binary)
                 .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()))
                 .good() &&
             ok;
    }
    QvlPool_SetThreads(threads);
    // Each side reads its file twice and times the second read: whichever read comes first
    // after the other's would otherwise pay for fresh pages of the float buffer (and the
    // first read of the profile makes its conversion).
    const auto reader = [&](const std::string& file) {
        return [&ok, file] {
            double t = 0;
            for (int pass = 0; pass < 2; ++pass) {
                KivImage im;
                KivImage_Init(&im);
                t = KivBench_Seconds([&] { ok = KivImage_ReadFile(&im, file.c_str()) && ok; });
                KivHandle_Free(&im.pixels);
            }
            return t;
        };
    };
    KivBench_RunRatio(state, reader(tagged), reader(untagged), 1, "tagged", "untagged");
    QvlPool_SetThreads(0);
    if (!ok) state.SkipWithError("read failed");
}

// A 4000 x 3000 JPEG with an Adobe RGB-like profile, drawn into sRGB on every thread, against
// the same file without the profile ("ratio_vs_untagged", aim at most 1.15).
void BM_ReadJpegWithProfile(benchmark::State& state) {
    TaggedAgainstUntagged(state, "adobe", 4000, 3000, 3,
                          KivFixture_Profile(KivFixtureProfile::AdobeRgbLike), 0);
}

// A 3000 x 2000 CMYK JPEG with a press-like profile of look-up tables, on one thread, against
// the same file untagged (aim at most 2).
void BM_ReadCmykJpegWithProfile(benchmark::State& state) {
    TaggedAgainstUntagged(state, "cmyk", 3000, 2000, 4,
                          KivFixture_Profile(KivFixtureProfile::CmykPress), 1);
}

// A 3000 x 2000 RGB JPEG with a look-up-table profile, on one thread, against the same file
// untagged (aim at most 2).
void BM_ReadJpegWithTableProfile(benchmark::State& state) {
    TaggedAgainstUntagged(state, "table", 3000, 2000, 3,
                          KivFixture_Profile(KivFixtureProfile::RgbTable), 1);
}

// The CMYK file with a profile whose input curves bend before its table: Debian's ghostscript
// press profile (package libgs-common) when it is installed, otherwise a table of nine nodes
// an ink behind bent curves made with Little CMS; on one thread, against the file untagged
// (aim at most 2).
void BM_ReadCmykJpegWithBentInputCurves(benchmark::State& state) {
    std::ifstream in("/usr/share/color/icc/ghostscript/default_cmyk.icc", std::ios::binary);
    std::vector<uint8_t> icc{std::istreambuf_iterator<char>(in), {}};
    state.SetLabel(icc.empty() ? "made with Little CMS" : "default_cmyk.icc");
    if (icc.empty()) icc = KivFixture_Profile(KivFixtureProfile::CmykCurved);
    TaggedAgainstUntagged(state, "cmyk-bent", 3000, 2000, 4, icc, 1);
}

// The RGB file with a look-up-table profile behind bent input curves, on one thread, against
// the file untagged (aim at most 2).
void BM_ReadJpegWithBentTableProfile(benchmark::State& state) {
    TaggedAgainstUntagged(state, "table-bent", 3000, 2000, 3,
                          KivFixture_Profile(KivFixtureProfile::RgbTableCurved), 1);
}

void BM_RefuseImpossibleTiffHeader(benchmark::State& state) {
    // Grey, 8 bits, uncompressed: photometric 1, compression 1.
    const std::vector<uint8_t> impossible =
        KivFixture_TiffOfHeader(65535, 900, 65535, 8, 1, 1, 136);
    const std::vector<uint8_t> sane = KivFixture_TiffOfHeader(16, 8, 1, 8, 1, 1, 128);
    constexpr int kProbes = 20;
    bool ok = true;
    auto probe = [&](const std::vector<uint8_t>& file, bool expect) {
        return KivBench_Seconds([&] {
            for (int i = 0; i < kProbes; ++i) {
                int32_t w = 0, h = 0;
                ok = KivHost_ProbeImage(file.data(), file.size(), &w, &h) == expect && ok;
            }
        });
    };
    KivBench_RunRatio(
        state, [&] { return probe(impossible, false); }, [&] { return probe(sane, true); }, kProbes,
        "refuse", "sane_probe");
    if (!ok) state.SkipWithError("the impossible header was taken or the sane one refused");
}

BENCHMARK(BM_ReadPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTiffG4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadJpegWithProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadCmykJpegWithProfile)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ReadJpegWithTableProfile)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ReadCmykJpegWithBentInputCurves)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ReadJpegWithBentTableProfile)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_RefuseImpossibleTiffHeader)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
