// The engine's own JPEG decoder against libjpeg-turbo on the same 1024 x 1024 4:2:0 file,
// both in every iteration; "ratio_vs_libjpeg" is the engine's time over libjpeg-turbo's.
#include "bench/KivBenchRatio.h"
#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"
#include "host/testing/JpegReference.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

namespace {

const std::vector<uint8_t>& File() {
    // The file is encoded once, on the first call, and later calls return the same bytes, so
    // making it stays out of both decoders' timings.
    static const std::vector<uint8_t> file = [] {
        const int n = 1024;
        std::vector<uint8_t> rgb(size_t(n) * n * 3);
        uint32_t seed = 12345;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // The top four bits of the seed give 0 to 15, so the noise runs from -8 to 7. The
                // clamps below keep the sums in a byte: at x = 1023 the ramp is 254, and noise of
                // 7 would make 261.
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

void BM_EngineDecoderVsLibjpegTurbo(benchmark::State& state) {
    const std::vector<uint8_t>& f = File();
    KivImage image;
    KivImage_Init(&image);
    // The handle keeps its own copy of the compressed bytes, which the engine decodes again in
    // every iteration.
    image.source = KivHandle_Alloc(uint32_t(f.size()));
    std::memcpy(image.source->data, f.data(), f.size());
    bool ok = true;
    auto engine = [&] {
        return KivBench_Seconds([&] {
            // The decode stands before `&& ok` so that it still runs, and is still timed, after an
            // earlier failure.
            ok = KivImage_DecodeJpeg(&image) && ok;
            benchmark::DoNotOptimize(image.pixels->data);
        });
    };
    auto libjpeg = [&] {
        return KivBench_Seconds([&] {
            int w, h;
            benchmark::DoNotOptimize(DecodeJpegReference(f, &w, &h).data());
        });
    };
    KivBench_RunRatio(state, engine, libjpeg, 1, "engine", "libjpeg");
    if (!ok) state.SkipWithError("decode failed");
    KivHandle_Free(&image.pixels);
    KivHandle_Free(&image.source);
}

} // namespace

BENCHMARK(BM_EngineDecoderVsLibjpegTurbo)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
