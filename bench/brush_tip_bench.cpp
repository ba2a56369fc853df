// The dab, the painting hot path: a stroke of dabs about one pixel apart through the
// brush-tip base, against a plain fill of the same pixels in the same run. Tip sizes 5, 35,
// 100 and 300; sub-pixel placement on (the coverage rebuilt for every dab) and off; the Pen
// and a brush that carries paint (its pick-up block copied and shifted twice per dab);
// without and with a selection mask. Reports dabs per second and nanoseconds per covered
// pixel (the tip's width x height per dab). Also the start-up build of the largest distance
// table.
#include "bench/KivBenchRatio.h"
#include "paint/QvlDab.h"
#include "paint/QvlPen.h"
#include "paint/QvlToolBox.h"
#include "paint/QvlToolAirbrush.h"
#include "paint/QvlToolClone.h"
#include "paint/QvlToolGrain.h"
#include "paint/QvlToolPanScroll.h"
#include "paint/QvlToolSharpen.h"
#include "paint/QvlToolTonal.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kSide = 1024;

// A stand-in for the smear family: the buffer takes half of what it picks up, and the
// kernel lays the carried block over the backup at the coverage.
class CarryingBrush : public cQvl_Tool_Pen {
public:
    CarryingBrush() { carriesPaint = 1; }
    void PickUp(QvlDabRecord* dab) override {
        QvlRgbaPixel* buf = dab->pixels;
        const QvlRgbaPixel* blk = dab->pickUp;
        const int32_t w = dab->pieceWidth;
        for (int32_t r = 0; r < dab->pieceHeight; ++r)
            for (int32_t i = 0; i < w; ++i) {
                QvlRgbaPixel& b = buf[r * w + i];
                const QvlRgbaPixel& s = blk[r * (w + 1) + i];
                b = {0.5f * (b.r + s.r), 0.5f * (b.g + s.g), 0.5f * (b.b + s.b),
                     0.5f * (b.a + s.a)};
            }
    }
    void PixelKernel(QvlDabRecord* dab) override {
        QvlDab_ForEachRow(dab, [](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* c,
                                  const float*, float* m, QvlRgbaPixel* p, int32_t n) {
            for (int32_t i = 0; i < n; ++i) {
                if (!(c[i] > m[i])) continue;
                m[i] = c[i];
                const float k = 1.0f - c[i];
                l[i] = {k * o[i].r + c[i] * p[i].r, k * o[i].g + c[i] * p[i].g,
                        k * o[i].b + c[i] * p[i].b, k * o[i].a + c[i] * p[i].a};
            }
        });
    }
};

struct Bench {
    std::unique_ptr<c_QvlPic> pic;
    cKiv_ToolBox* box;
    QvlStrokeContext ctx;
    std::vector<float> mask;
    float paint[3] = {0.2f, 0.5f, 0.8f};

    Bench() {
        KivHandle_InitTable();
        QvlDab_ResetForTests();
        pic = std::make_unique<c_QvlPic>(kSide, kSide);
        c_QvlLayer* layer = pic->NewGfxLayer();
        layer->Pack(false);
        box = new cKiv_ToolBox;
        box->Init();
        ctx.toolBox = box;
        ctx.pic = pic.get();
        ctx.layer = layer;
        ctx.pixels = KivHandle_Ptr<float>(layer->pixels);
        ctx.backup = KivHandle_Ptr<float>(layer->GetBackup());
        ctx.workMap = KivHandle_Ptr<float>(pic->GetWorkMap());
        ctx.width = ctx.height = kSide;
        ctx.hardness = 0.6f, ctx.profile = 0.5f, ctx.strength = 1.0f;
        for (float*& c : ctx.colors) c = paint;
        mask.assign(size_t(kSide) * kSide, 0.25f);
    }
    ~Bench() {
        cKiv_ToolBox::ResetForTests();
        pic.reset();
        KivHandle_FreeAll();
    }
};

// A circle through the canvas, about one pixel a point, numbered as one stroke.
std::vector<QvlStrokePoint> Stroke(int32_t dabs, bool subPixel) {
    std::vector<QvlStrokePoint> p;
    const double r = 300, step = 1.0 / r;
    for (int32_t i = 0; i < dabs; ++i) {
        float x = float(kSide / 2 + r * std::cos(i * step)) + 0.37f;
        float y = float(kSide / 2 + r * std::sin(i * step)) + 0.61f;
        if (!subPixel) x = std::trunc(x), y = std::trunc(y);
        p.push_back({x, y, 1.0f, 0.01f, i + 1, 0, 0});
    }
    p.push_back({0, 0, 1.0f, -1.0f, 0, 0, 0});
    return p;
}

void BM_Dab(benchmark::State& state) {
    const float size = float(state.range(0));
    const bool subPixel = state.range(1) != 0;
    const bool carrying = state.range(2) != 0;
    const bool masked = state.range(3) != 0;
    Bench b;
    b.ctx.size = size;
    b.ctx.subPixel = subPixel;
    b.ctx.mask = masked ? b.mask.data() : nullptr;
    std::unique_ptr<cQvl_ToolFreehandTip> tool;
    if (carrying)
        tool = std::make_unique<CarryingBrush>();
    else
        tool = std::make_unique<cQvl_Tool_Pen>();
    QvlTipGeometry tip;
    tip.size = size, tip.hardness = 0.6f, tip.profile = 0.5f, tip.offsetX = tip.offsetY = 0.5f;
    ComputeTipGeometry(&tip, false);
    const int64_t side = subPixel ? tip.width : tip.baseWidth;
    const int64_t perDab = side * side;
    const int32_t dabs = int32_t(std::max<int64_t>(16, 4000000 / perDab));
    const std::vector<QvlStrokePoint> pts = Stroke(dabs, subPixel);
    const double covered = double(dabs) * double(perDab);
    auto* px = reinterpret_cast<QvlRgbaPixel*>(b.ctx.pixels);
    KivBench_RunRatio(
        state,
        [&] {
            // Each run is a fresh stroke: nothing gated out by an earlier one.
            std::fill(b.ctx.workMap, b.ctx.workMap + size_t(kSide) * kSide, 0.0f);
            std::vector<QvlStrokePoint> run = pts;
            return KivBench_Seconds([&] { tool->DrawPoints(run.data(), &b.ctx); });
        },
        [&] {
            return KivBench_Seconds([&] {
                for (int32_t d = 0; d < dabs; ++d) {
                    const int32_t x0 = int32_t(pts[d].x) - int32_t(side / 2);
                    const int32_t y0 = int32_t(pts[d].y) - int32_t(side / 2);
                    for (int32_t r = 0; r < side; ++r) {
                        QvlRgbaPixel* row = px + int64_t(y0 + r) * kSide + x0;
                        for (int32_t i = 0; i < side; ++i) row[i] = {0.2f, 0.5f, 0.8f, 1.0f};
                    }
                    benchmark::ClobberMemory();
                }
            });
        },
        covered, "dab_pixel", "fill_pixel");
    state.counters["dabs_per_s"] =
        benchmark::Counter(double(dabs) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tip_side"] = double(side);
}
BENCHMARK(BM_Dab)
    ->ArgNames({"size", "subpixel", "carries", "mask"})
    ->ArgsProduct({{5, 35, 100, 300}, {0, 1}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The start-up build for the largest tip (size 300 reaches 510 pixels at hardness 0).
void BM_BuildTipDistanceTable(benchmark::State& state) {
    KivHandle_InitTable();
    KivHandle table = nullptr;
    for (auto _ : state) {
        BuildTipDistanceTable(&table, 510);
        benchmark::ClobberMemory();
    }
    KivHandle_Free(&table);
    KivHandle_FreeAll();
}
BENCHMARK(BM_BuildTipDistanceTable)->Unit(benchmark::kMillisecond);

// ---- The other brushes against the Pen, and Scroll Layer ----
// Chalk, Dodge Midtones, Sharpen, Clone and Airbrush on the same stroke as the Pen above,
// each against the Pen in the same run (ns per covered pixel). Aims: at most 2 x the Pen,
// Sharpen 3 x. The canvas is opaque mid-grey so that every kernel does its whole work.

void FillOpaque(Bench& b) {
    auto* px = reinterpret_cast<QvlRgbaPixel*>(b.ctx.pixels);
    auto* bk = reinterpret_cast<QvlRgbaPixel*>(b.ctx.backup);
    for (size_t i = 0; i < size_t(kSide) * kSide; ++i)
        px[i] = bk[i] = {0.3f + 0.1f * float(i % 7), 0.4f, 0.25f, 1.0f};
}

std::unique_ptr<cQvl_ToolFreehandTip> OtherBrush(int32_t which) {
    switch (which) {
    case 0:
        return std::make_unique<cQvl_Tool_Chalk>();
    case 1:
        return std::make_unique<cQvl_Tool_DodgeMidtones>();
    case 2:
        return std::make_unique<cQvl_Tool_Sharpen>();
    case 3:
        return std::make_unique<cQvl_Tool_Clone>();
    default:
        return std::make_unique<cQvl_Tool_Airbrush>();
    }
}

void BM_OtherBrush(benchmark::State& state) {
    const float size = float(state.range(0));
    const int32_t which = int32_t(state.range(1));
    Bench b;
    FillOpaque(b);
    b.ctx.size = size;
    b.ctx.subPixel = 1;
    b.ctx.flow = 0.25f;
    b.box->markerPoint[0] = -40, b.box->markerPoint[1] = 25, b.box->markerPoint[2] = 1;
    b.box->lastPress[2] = 1;
    std::unique_ptr<cQvl_ToolFreehandTip> tool = OtherBrush(which);
    cQvl_Tool_Pen pen;
    QvlTipGeometry tip;
    tip.size = size, tip.hardness = 0.6f, tip.profile = 0.5f, tip.offsetX = tip.offsetY = 0.5f;
    ComputeTipGeometry(&tip, false);
    const int64_t perDab = int64_t(tip.width) * tip.width;
    const int32_t dabs = int32_t(std::max<int64_t>(16, 4000000 / perDab));
    const std::vector<QvlStrokePoint> pts = Stroke(dabs, true);
    auto run = [&](cQvl_ToolFreehandTip& t) {
        std::fill(b.ctx.workMap, b.ctx.workMap + size_t(kSide) * kSide, 0.0f);
        std::vector<QvlStrokePoint> p = pts;
        return KivBench_Seconds([&] { t.DrawPoints(p.data(), &b.ctx); });
    };
    KivBench_RunRatio(
        state, [&] { return run(*tool); }, [&] { return run(pen); }, double(dabs) * double(perDab),
        tool->GetName(), "pen_pixel");
}
BENCHMARK(BM_OtherBrush)
    ->ArgNames({"size", "brush"})
    ->ArgsProduct({{35, 100}, {0, 1, 2, 3, 4}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Scroll Layer on a 4096 x 4096 layer against one memcpy of its pixels; with a rectangular
// selection over most of it the masked merge and the restore outside it come on top. Aims:
// 2 x the memcpy, 3 x with the selection.
void BM_ScrollLayer(benchmark::State& state) {
    constexpr int32_t kBig = 4096;
    const bool masked = state.range(0) != 0;
    KivHandle_InitTable();
    auto pic = std::make_unique<c_QvlPic>(kBig, kBig);
    c_QvlLayer* layer = pic->NewGfxLayer();
    layer->Pack(false);
    cQvl_Layer_Selection* sel = masked ? pic->GetOrCreateSelectionLayer() : nullptr;
    if (sel) {
        sel->Pack(false);
        sel->Show();
        float* m = KivHandle_Ptr<float>(sel->pixels);
        for (int32_t y = 0; y < kBig; ++y)
            for (int32_t x = 0; x < kBig; ++x)
                m[size_t(y) * kBig + x] =
                    x >= 256 && x < 3840 && y >= 256 && y < 3840 ? 0.0f : 1.0f;
    }
    const size_t bytes = size_t(kBig) * kBig * sizeof(QvlRgbaPixel);
    std::vector<uint8_t> copy(bytes);
    cQvl_Tool_Scroll scroll;
    KivBench_RunRatio(
        state,
        [&] {
            QvlStrokeContext ctx;
            ctx.pic = pic.get();
            ctx.layer = layer;
            ctx.pixels = static_cast<float*>(layer->GetPixels());
            ctx.backup = KivHandle_Ptr<float>(layer->GetBackup());
            ctx.mask = sel ? KivHandle_Ptr<float>(sel->pixels) : nullptr;
            ctx.width = ctx.height = kBig;
            ctx.strength = 1;
            QvlAnchorPoint a[3] = {{100, 100, 1}, {137.5f, 80.2f, 1}, {0, 0, -1}};
            QvlAnchorRequest request = {&ctx, a, layer};
            const double seconds = KivBench_Seconds([&] { scroll.ApplyAnchors(&request); });
            layer->CommitChanges(); // as the dispatcher does after each drag
            return seconds;
        },
        [&] {
            return KivBench_Seconds([&] {
                std::memcpy(copy.data(), layer->GetPixels(), bytes);
                benchmark::ClobberMemory();
            });
        },
        1.0, "scroll", "memcpy");
    pic.reset();
    KivHandle_FreeAll();
}
BENCHMARK(BM_ScrollLayer)
    ->ArgNames({"mask"})
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
