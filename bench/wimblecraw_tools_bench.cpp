// The drawing application's six brushes on a 1920 x 1080 layer at tips 5, 58 and 250, and
// Oil Paint and Pastel at 100: dabs per second and nanoseconds per covered pixel (the tip's
// width x height per dab) against a plain fill of the same pixels in the same run. Also a
// 500-point stroke of each brush at tip 58.
#include "app/WimblecrawTools.h"
#include "bench/KivBenchRatio.h"
#include "foundation/KivRandom.h"
#include "paint/QvlDab.h"
#include "paint/QvlToolBox.h"
#include "paint/QvlToolSmear.h"
#include "picture/QvlPic.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kW = 1920, kH = 1080;

// The dabs the base renders and the pixels they cover.
struct DabCount {
    int64_t dabs = 0, covered = 0;
    virtual ~DabCount() = default;
};
template <typename Tool> class Counting : public Tool, public DabCount {
public:
    void RenderDab(QvlToolEvent* event, QvlDabRecord* dab) override {
        ++dabs;
        covered += int64_t(dab->tip->width) * dab->tip->height;
        Tool::RenderDab(event, dab);
    }
};

struct Layer {
    std::unique_ptr<c_QvlPic> pic;
    cKiv_ToolBox* box;
    QvlStrokeContext ctx;
    float paint[3] = {0.9f, 0.6f, 0.2f};

    Layer() {
        KivHandle_InitTable();
        QvlDab_ResetForTests();
        pic = std::make_unique<c_QvlPic>(kW, kH);
        c_QvlLayer* layer = pic->NewGfxLayer();
        layer->Pack(false);
        // Paint to move about: stripes of colour and transparency.
        auto* px = KivHandle_Ptr<QvlRgbaPixel>(layer->pixels);
        for (int64_t i = 0; i < int64_t(kW) * kH; ++i)
            px[i] = {float(i % 7) / 7, 0.4f, float(i % 13) / 13, (i / kW) % 40 < 30 ? 1.0f : 0.0f};
        layer->DropBackup();
        box = new cKiv_ToolBox;
        box->maxTipSize = 251;
        box->Init();
        ctx.toolBox = box;
        ctx.pic = pic.get();
        ctx.layer = layer;
        ctx.pixels = KivHandle_Ptr<float>(layer->pixels);
        ctx.backup = KivHandle_Ptr<float>(layer->GetBackup());
        ctx.workMap = KivHandle_Ptr<float>(pic->GetWorkMap());
        ctx.width = kW, ctx.height = kH;
        ctx.hardness = 0.6f, ctx.profile = 0.5f, ctx.strength = 0.8f;
        for (float*& c : ctx.colors) c = paint;
    }
    ~Layer() {
        cKiv_ToolBox::ResetForTests();
        pic.reset();
        KivHandle_FreeAll();
    }
};

// Points about one pixel apart round a circle through the layer, numbered as one stroke.
std::vector<QvlStrokePoint> Circle(int32_t points) {
    std::vector<QvlStrokePoint> p;
    const double r = 400, step = 1.0 / r;
    for (int32_t i = 0; i < points; ++i)
        p.push_back({float(kW / 2 + r * std::cos(i * step)) + 0.37f,
                     float(kH / 2 + r * std::sin(i * step)) + 0.61f, 1.0f, 0.01f, i + 1, 0, 0});
    p.push_back({0, 0, 1.0f, -1.0f, 0, 0, 0});
    return p;
}

std::unique_ptr<cQvl_ToolFreehandTip> MakeTool(int32_t which) {
    switch (which) {
    case 0:
        return std::make_unique<Counting<wimblecraw::PenTool>>();
    case 1:
        return std::make_unique<Counting<wimblecraw::EraserTool>>();
    case 2:
        return std::make_unique<Counting<wimblecraw::SmudgeTool>>();
    case 3:
        return std::make_unique<Counting<wimblecraw::HighlightWormPenTool>>();
    case 4:
        return std::make_unique<Counting<wimblecraw::SpacedBioBubblePenTool>>();
    case 5:
        return std::make_unique<Counting<wimblecraw::DragTool>>();
    case 6:
        return std::make_unique<Counting<cQvl_Tool_OilPaint>>();
    default:
        return std::make_unique<Counting<cQvl_Tool_Pastel>>();
    }
}

// A plain fill of the pixels a stroke's dabs covered, dab by dab.
double FillSeconds(Layer& b, const std::vector<QvlStrokePoint>& pts, int64_t dabs, int32_t side) {
    auto* px = reinterpret_cast<QvlRgbaPixel*>(b.ctx.pixels);
    const int64_t every =
        std::max<int64_t>(1, int64_t(pts.size() - 1) / std::max<int64_t>(1, dabs));
    return KivBench_Seconds([&] {
        for (int64_t d = 0; d < dabs; ++d) {
            const QvlStrokePoint& p =
                pts[size_t(std::min<int64_t>(d * every, int64_t(pts.size()) - 2))];
            const int32_t x0 = std::clamp(int32_t(p.x) - side / 2, 0, kW - side);
            const int32_t y0 = std::clamp(int32_t(p.y) - side / 2, 0, kH - side);
            for (int32_t r = 0; r < side; ++r) {
                QvlRgbaPixel* row = px + int64_t(y0 + r) * kW + x0;
                for (int32_t i = 0; i < side; ++i) row[i] = {0.2f, 0.5f, 0.8f, 1.0f};
            }
            benchmark::ClobberMemory();
        }
    });
}

void RunStroke(benchmark::State& state, int32_t which, float size, int32_t points) {
    Layer b;
    b.ctx.size = size;
    std::unique_ptr<cQvl_ToolFreehandTip> tool = MakeTool(which);
    const std::vector<QvlStrokePoint> pts = Circle(points);
    // One stroke first, for its counts.
    std::vector<QvlStrokePoint> run = pts;
    KivRandom_SetState(12345);
    tool->DrawPoints(run.data(), &b.ctx);
    const DabCount* count = dynamic_cast<DabCount*>(tool.get());
    const int64_t dabs = count->dabs, covered = count->covered;
    const int32_t side = dabs ? int32_t(std::lround(std::sqrt(double(covered) / double(dabs)))) : 1;
    KivBench_RunRatio(
        state,
        [&] {
            std::fill(b.ctx.workMap, b.ctx.workMap + size_t(kW) * kH, 0.0f);
            b.box->FreePickUpBuffer();
            run = pts;
            return KivBench_Seconds([&] { tool->DrawPoints(run.data(), &b.ctx); });
        },
        [&] { return FillSeconds(b, pts, dabs, side); }, double(covered), "dab_pixel",
        "fill_pixel");
    state.counters["dabs_per_s"] =
        benchmark::Counter(double(dabs) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["dabs"] = double(dabs);
    state.SetLabel(tool->name);
}

// Dabs of each tool: enough points for about 4 million covered pixels.
void BM_ToolDab(benchmark::State& state) {
    const int32_t which = int32_t(state.range(0));
    const float size = float(state.range(1));
    std::unique_ptr<cQvl_ToolFreehandTip> probe = MakeTool(which);
    QvlTipGeometry tip;
    tip.size = size, tip.hardness = 0.6f, tip.profile = 0.5f;
    QvlDabRecord dab;
    dab.tip = &tip;
    probe->ConfigureTip(&dab);
    tip.offsetX = tip.offsetY = 0.5f;
    ComputeTipGeometry(&tip, false);
    const double perDab = double(tip.width) * tip.height;
    const double step = dab.spacing > 0 ? dab.spacing * size + 1 : 1;
    const int32_t dabs = int32_t(std::max(16.0, 4e6 / perDab));
    RunStroke(state, which, size, int32_t(std::min(40000.0, dabs * step)));
}
BENCHMARK(BM_ToolDab)
    ->ArgNames({"tool", "size"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {5, 58, 250}})
    ->Args({6, 100})
    ->Args({7, 100})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 500-point stroke of each tool at tip 58.
void BM_Stroke500(benchmark::State& state) {
    RunStroke(state, int32_t(state.range(0)), 58, 500);
}
BENCHMARK(BM_Stroke500)
    ->ArgNames({"tool"})
    ->DenseRange(0, 5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
