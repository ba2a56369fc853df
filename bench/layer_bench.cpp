// Packing and unpacking a 4096 x 4096 colour layer, against memcpy of the same bytes, and
// growing the changed rects by random rectangles on a wrapping canvas, against generating
// the same rectangles alone.
#include "picture/QvlLayer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
// Four floats a pixel make 16 bytes, so the layer takes 4096 x 4096 x 16 = 268,435,456 bytes.
constexpr uint64_t kBytes = uint64_t(kSide) * kSide * 16;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Best of a few copies of the layer's bytes: the memory-speed baseline of this run.
double MemcpySeconds(const void* src) {
    // The vector zeroes its bytes here, so the pages of `dst` are already touched before the first
    // timed copy.
    std::vector<uint8_t> dst(kBytes);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(dst.data(), src, kBytes);
        benchmark::DoNotOptimize(dst.data());
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - t0));
    }
    return best;
}

// Content: a 64 x 64 box (small) or every pixel (full).
void PackUnpack(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    KivHandle_InitTable();
    c_QvlLayer_Gfx layer;
    layer.AllocatePixels(0, 0, kSide, kSide);
    auto fill = [&] {
        QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(layer.pixels);
        // The box covers x 2000 to 2063 and y 1000 to 1063, which is 4096 of the layer's
        // 16,777,216 pixels.
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                if (full || (x >= 2000 && x < 2064 && y >= 1000 && y < 1064))
                    p[uint64_t(y) * kSide + x] = {0.5f, 0.25f, 0.125f, 1.0f};
    };
    fill();
    // The copy reads all kBytes from the layer, so it has to come before the first Pack(true),
    // while the pixels are unpacked.
    const double baseline = MemcpySeconds(layer.pixels->data);
    double pack = 0, unpack = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        layer.Pack(true);
        auto t1 = std::chrono::steady_clock::now();
        // Each pass ends unpacked, so the next one packs the same content again without another
        // fill.
        layer.Pack(false);
        auto t2 = std::chrono::steady_clock::now();
        pack += Seconds(t1 - t0);
        unpack += Seconds(t2 - t1);
        benchmark::DoNotOptimize(layer.pixels->data);
    }
    const double n = double(state.iterations());
    // The mean time of a pass is divided by the best of three copies.
    state.counters["pack_vs_memcpy"] = pack / n / baseline;
    state.counters["unpack_vs_memcpy"] = unpack / n / baseline;
    state.counters["memcpy_ms"] = baseline * 1e3;
    KivHandle_FreeAll();
}
BENCHMARK(PackUnpack)->Arg(0)->Arg(1)->ArgNames({"full"})->Unit(benchmark::kMillisecond);

struct Rect {
    int32_t x, y, w, h;
};

std::vector<Rect> RandomRects() {
    std::mt19937 rng(12345);
    // Corners run from -4096 to 8192, so many rectangles start outside the canvas and take the
    // wrapping path.
    std::uniform_int_distribution<int32_t> pos(-kSide, 2 * kSide), size(1, 64);
    std::vector<Rect> rects(1000000);
    // Braces evaluate left to right, so the fixed seed gives the same rectangles in every run.
    for (Rect& r : rects) r = {pos(rng), pos(rng), size(rng), size(rng)};
    return rects;
}

void AddChangedRects(benchmark::State& state) {
    const std::vector<Rect> rects = RandomRects();
    c_QvlLayer_Gfx layer; // the rects need only the size
    layer.width = layer.height = kSide;
    double work = 0, baseline = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // A rectangle's fields add up to about 4161 on average, so a million of them pass the
        // range of 32 bits.
        int64_t sum = 0;
        for (const Rect& r : rects) sum += r.x + r.y + r.w + r.h;
        benchmark::DoNotOptimize(sum);
        auto t1 = std::chrono::steady_clock::now();
        // Both rects are emptied in each pass; otherwise later passes would only add to rects that
        // had already grown.
        layer.dirtyRect.set = layer.alphaLockRect.set = 0;
        for (const Rect& r : rects) layer.AddChangedRect(r.x, r.y, r.w, r.h);
        benchmark::DoNotOptimize(layer.dirtyRect);
        auto t2 = std::chrono::steady_clock::now();
        baseline += Seconds(t1 - t0);
        work += Seconds(t2 - t1);
    }
    const double n = double(state.iterations());
    // Seconds a pass, over a million rectangles, in nanoseconds: 0.01 s gives 10.
    state.counters["ns_per_rect"] = work / n / 1e6 * 1e9;
    state.counters["vs_reading_the_rects"] = work / baseline;
}
BENCHMARK(AddChangedRects)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
