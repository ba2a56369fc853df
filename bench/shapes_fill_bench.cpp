// The shapes and fills on a 4096 x 4096 layer: a soft 2000 x 2000 ellipse (coverage plus
// apply) against a copy of the box's pixels, and Fill (Click) and Magic Wand (Click) over a
// uniform layer (the region's growth plus the whole-layer apply) against a copy of the whole
// layer. One thread, and the machine's threads. The undo write is not part of either; the
// work map is zeroed between runs outside the timing, as the commit does.
#include "bench/KivBenchRatio.h"
#include "paint/QvlToolFill.h"
#include "paint/QvlToolShapes.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times one tool application on a prepared picture and sets it against a plain memcpy of the
// pixels concerned. Bench builds the picture, its filled layer and the stroke context the tools
// read. Each benchmark sets the thread count, creates a Bench and hands KivBench_RunRatio two
// lambdas that share it. The tool side clears the work map before its clock starts, then goes
// through Bench::Apply.
constexpr int32_t kSide = 4096;

struct Bench {
    std::unique_ptr<c_QvlPic> pic;
    c_QvlLayer* layer = nullptr;
    cKiv_ToolBox* box = nullptr;
    QvlStrokeContext ctx;
    std::vector<float> selection;
    float paint[3] = {0.2f, 0.5f, 0.8f};

    Bench() {
        // The handle table comes first, since the layer's pixels, the backup and the work map are
        // all reached through handles.
        KivHandle_InitTable();
        pic = std::make_unique<c_QvlPic>(kSide, kSide);
        layer = pic->NewGfxLayer();
        layer->Pack(false);
        auto* px = KivHandle_Ptr<QvlRgbaPixel>(layer->pixels);
        std::fill(px, px + size_t(kSide) * kSide, QvlRgbaPixel{0.4f, 0.3f, 0.2f, 1.0f});
        box = new cKiv_ToolBox;
        ctx.toolBox = box;
        ctx.pic = pic.get();
        ctx.layer = layer;
        ctx.pixels = KivHandle_Ptr<float>(layer->pixels);
        ctx.backup = KivHandle_Ptr<float>(layer->GetBackup());
        ctx.workMap = KivHandle_Ptr<float>(pic->GetWorkMap());
        ctx.width = ctx.height = kSide;
        ctx.hardness = 0.6f, ctx.strength = 1.0f, ctx.tolerance = 0.2f;
        // Bound by reference so that the pointers in ctx itself are set. They point into this
        // Bench, so it must stay where it was built: a copy would still point at the old object's
        // paint.
        for (float*& c : ctx.colors) c = paint;
    }
    ~Bench() {
        cKiv_ToolBox::ResetForTests();
        // Reset by hand because members are destroyed only after this body, which would put the
        // picture's end after KivHandle_FreeAll.
        pic.reset();
        KivHandle_FreeAll();
    }
    // The map holds one float per pixel: 4096 * 4096 * 4 is 67108864 bytes.
    void ClearMap() { std::memset(ctx.workMap, 0, size_t(kSide) * kSide * 4); }
    void Apply(cQvl_Tool* tool, float x0, float y0, float x1, float y1) {
        QvlAnchorPoint a[3] = {{x0, y0, 1.0f}, {x1, y1, -1}, {0, 0, -1}};
        QvlAnchorRequest req = {&ctx, a, layer};
        tool->ApplyAnchors(&req);
    }
};

void SetThreads(const benchmark::State& state) {
    QvlPool_SetThreads(state.range(0) == 1 ? 1 : 0);
}

void BM_SoftEllipse(benchmark::State& state) {
    SetThreads(state);
    Bench b;
    cQvl_Tool_Ellipse ellipse;
    // The corners are inclusive: 1000 to 1000 + 2000 - 1 = 2999 spans 2000 pixels, the same box
    // the copy covers.
    constexpr int32_t kBox = 2000, kAt = 1000;
    const size_t rowBytes = size_t(kBox) * 16;
    KivBench_RunRatio(
        state,
        [&] {
            b.ClearMap();
            return KivBench_Seconds(
                [&] { b.Apply(&ellipse, kAt, kAt, kAt + kBox - 1, kAt + kBox - 1); });
        },
        [&] {
            return KivBench_Seconds([&] {
                for (int32_t r = 0; r < kBox; ++r) {
                    // An offset in floats, four to a pixel: row 0 starts at (1000 * 4096 + 1000) *
                    // 4 = 16388000. The box is narrower than the layer, so its rows are not
                    // adjacent and each is copied on its own.
                    const size_t at = (size_t(kAt + r) * kSide + kAt) * 4;
                    std::memcpy(b.ctx.pixels + at, b.ctx.backup + at, rowBytes);
                }
                benchmark::ClobberMemory();
            });
        },
        double(kBox) * kBox, "ellipse_pixel", "memcpy_pixel");
    QvlPool_SetThreads(0);
}
BENCHMARK(BM_SoftEllipse)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void RunFill(benchmark::State& state, cQvl_Tool* tool, bool wand) {
    SetThreads(state);
    Bench b;
    if (wand) {
        b.selection.assign(size_t(kSide) * kSide, 1.0f);
        b.ctx.pixels = b.selection.data(); // as the selection road gives them
    }
    const size_t bytes = size_t(kSide) * kSide * 16;
    // Taken from the layer and not from ctx.pixels: for the wand that points at the selection,
    // with one float a pixel, and a copy of 16 bytes a pixel would run past its end.
    float* copy = KivHandle_Ptr<float>(b.layer->pixels);
    KivBench_RunRatio(
        state,
        [&] {
            b.ClearMap();
            // Both anchors get the same point, a click without a drag.
            return KivBench_Seconds([&] { b.Apply(tool, 17, 23, 17, 23); });
        },
        [&] {
            return KivBench_Seconds([&] {
                std::memcpy(copy, b.ctx.backup, bytes);
                benchmark::ClobberMemory();
            });
        },
        double(kSide) * kSide, "fill_pixel", "memcpy_pixel");
    QvlPool_SetThreads(0);
}

void BM_FillClick(benchmark::State& state) {
    cQvl_Tool_FillFromPoint fill;
    RunFill(state, &fill, false);
}
BENCHMARK(BM_FillClick)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_MagicWandClick(benchmark::State& state) {
    cQvl_SelectionTool_FillFromPoint wand;
    RunFill(state, &wand, true);
}
BENCHMARK(BM_MagicWandClick)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
