// A 10000-event synthetic stroke through the tool box's queue and smoother, against a plain
// copy of the same events into a buffer, in the same run. Reports stroke points per second
// and how often the queue and the point list grew.
//
// The tool paints nothing (its batch is only walked), so the figure is the cost of queuing,
// smoothing and rasterising alone.
#include "bench/KivBenchRatio.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kEvents = 10000;

c_QvlPic* gPic = nullptr;

class CountingTip : public cQvl_ToolFreehandTip {
public:
    int64_t points = 0;
    void DrawPoints(QvlStrokePoint* p, QvlStrokeContext*) override {
        for (; p->time >= 0; ++p) ++points;
    }
};

struct Event {
    float x, y;
    double t;
    int happening;
};

// A wandering circle-ish path, 1.5 to 4 pixels an event, inside a 512 x 512 picture.
std::vector<Event> MakeStroke() {
    std::vector<Event> ev;
    for (int i = 0; i < kEvents; ++i) {
        const double a = i * 0.01;
        const float r = 200.0f + 40.0f * float(std::sin(a * 7));
        ev.push_back({256 + r * float(std::cos(a)), 256 + r * float(std::sin(a)), i / 120.0,
                      i == 0             ? 1
                      : i == kEvents - 1 ? 2
                                         : 4});
    }
    return ev;
}

void BM_StrokeThroughSmoother(benchmark::State& state) {
    KivHandle_InitTable();
    auto pic = std::make_unique<c_QvlPic>(512, 512);
    pic->NewGfxLayer();
    gPic = pic.get();
    QvlToolBox_SetCurrentPicSource([] { return gPic; });
    auto* box = new cKiv_ToolBox;
    auto* tip = new CountingTip;
    box->AddTool(tip);
    box->Init();
    const std::vector<Event> ev = MakeStroke();
    std::vector<Event> copy(ev.size());
    int64_t points = 0;
    KivBench_RunRatio(
        state,
        [&] {
            tip->points = 0;
            const double s = KivBench_Seconds([&] {
                for (const Event& e : ev) box->OnPictureInput(1, 0, e.t, e.happening, e.x, e.y);
            });
            points = tip->points;
            return s;
        },
        [&] {
            return KivBench_Seconds([&] {
                for (size_t i = 0; i < ev.size(); ++i) {
                    std::memcpy(&copy[i], &ev[i], sizeof(Event));
                    benchmark::ClobberMemory();
                }
            });
        },
        kEvents, "stroke_event", "copy_event");
    state.counters["points_per_stroke"] = double(points);
    state.counters["points_per_second"] = benchmark::Counter(
        double(points) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["queue_resizes"] = box->queueResizes;
    state.counters["point_resizes"] = box->pointResizes;
    cKiv_ToolBox::ResetForTests();
    QvlToolBox_SetCurrentPicSource(nullptr);
    gPic = nullptr;
    pic.reset();
    KivHandle_FreeAll();
}
BENCHMARK(BM_StrokeThroughSmoother)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
