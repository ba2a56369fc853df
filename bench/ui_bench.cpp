// UI drawing per frame on the offscreen context, each against an empty frame (clear and
// finish) of the same run: 1000 lit boxes of the box primitive.
#include "bench/KivBenchRatio.h"
#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"
#include "platform/KivGL.h"
#include "ui/KivInterfaceShape.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kW = 640, kH = 480;

struct View {
    KivHostOffscreen* context = nullptr;
    View() {
        context = KivHost_CreateOffscreenContext(kW, kH);
        KivGL_Reset();
        KivGL_CreateViewOrientation();
        KivGL_ViewSize = {kW, kH};
        KivGL_Init(0);
    }
    ~View() {
        KivGL_Reset();
        KivHost_DestroyOffscreenContext(&context);
    }
};

View& TheView() {
    static View view;
    return view;
}

template <typename F> double Frame(F&& draw) {
    return KivBench_Seconds([&] {
        KivGL_ClearColorAndDepth();
        draw();
        glFinish();
    });
}

double EmptyFrame() {
    return Frame([] {});
}

void BM_LitBoxes(benchmark::State& state) {
    TheView();
    cKiv_InterfaceShape shape;
    constexpr int kBoxes = 1000;
    auto boxes = [&] {
        for (int i = 0; i < kBoxes; ++i) {
            const float x = -0.6f + 0.04f * float(i % 30), y = -0.45f + 0.028f * float(i / 30);
            shape.DrawLitBoxAt(x, y, 0, 0.035f, 0.024f, 0.01f, 0xffc08040, 0xff808080, 0xff404040,
                               1);
        }
    };
    KivBench_RunRatio(
        state, [&] { return Frame(boxes); }, EmptyFrame, 1, "frame_1000_lit_boxes", "empty_frame");
}
BENCHMARK(BM_LitBoxes)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
