// The engine's own JPEG decoder against libjpeg-turbo on the same 1024 x 1024 4:2:0 file.
// Counter "x_libjpeg": the engine's time per decode over libjpeg-turbo's in this run.
#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"
#include "platform/host/tests/JpegReference.h"

#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

namespace {

const std::vector<uint8_t>& File() {
    static const std::vector<uint8_t> file = [] {
        const int n = 1024;
        std::vector<uint8_t> rgb(size_t(n) * n * 3);
        uint32_t seed = 12345;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 28) - 8;
                uint8_t* p = &rgb[(size_t(y) * n + x) * 3];
                p[0] = uint8_t(std::clamp((x * 255) / n + noise, 0, 255));
                p[1] = uint8_t(std::clamp((y * 255) / n + noise, 0, 255));
                p[2] = uint8_t(std::clamp(((x ^ y) & 255) + noise, 0, 255));
            }
        return EncodeJpeg(rgb, n, n, {2, 2, false, false, 0, 85});
    }();
    return file;
}

double gLibjpegSeconds = 0;

void BM_LibjpegTurbo(benchmark::State& state) {
    const std::vector<uint8_t>& f = File();
    gLibjpegSeconds = KivBench_TimedLoop(state, [&] {
        int w, h;
        benchmark::DoNotOptimize(DecodeJpegReference(f, &w, &h).data());
    });
    state.counters["MPixel/s"] = 1024.0 * 1024 / 1e6 / gLibjpegSeconds;
}

void BM_EngineDecoder(benchmark::State& state) {
    const std::vector<uint8_t>& f = File();
    KivImage image;
    KivImage_Init(&image);
    image.source = KivHandle_Alloc(uint32_t(f.size()));
    std::memcpy(image.source->data, f.data(), f.size());
    const double s = KivBench_TimedLoop(state, [&] {
        if (!KivImage_DecodeJpeg(&image)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.pixels->data);
    });
    KivHandle_Free(&image.pixels);
    KivHandle_Free(&image.source);
    state.counters["MPixel/s"] = 1024.0 * 1024 / 1e6 / s;
    if (gLibjpegSeconds > 0) state.counters["x_libjpeg"] = s / gLibjpegSeconds;
}

} // namespace

BENCHMARK(BM_LibjpegTurbo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
