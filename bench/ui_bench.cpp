// UI drawing per frame on the offscreen context, each against an empty frame (clear and
// finish) of the same run: 1000 lit boxes of the box primitive, and 500 draws of one button
// template of each kind (zone registration and drawing).
#include "bench/KivBenchRatio.h"
#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"
#include "platform/KivGL.h"
#include "ui/KivButton.h"
#include "ui/KivInterfaceShape.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivWindow.h"

#include <memory>

#include <benchmark/benchmark.h>

namespace {

// Measures what interface drawing adds to a frame by timing the same clear-and-finish frame with
// and without draw calls. Each benchmark first calls TheView, which makes the GL context once and
// keeps it until the program exits, then gives KivBench_RunRatio a Frame around its drawing lambda
// and EmptyFrame as the baseline. The count passed is 1, so the figures are per frame, not per box
// or button.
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
        // KivGL_Reset runs while the context still exists, so the context is destroyed last.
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
        // Waits until the GL has completed the queued commands, so the time covers the drawing and
        // not just issuing it.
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
            // Boxes go 30 to a row, in 34 rows with 10 in the last: i = 65 is column 5, row 2, at
            // x = -0.4, y = -0.394.
            const float x = -0.6f + 0.04f * float(i % 30), y = -0.45f + 0.028f * float(i / 30);
            shape.DrawLitBoxAt(x, y, 0, 0.035f, 0.024f, 0.01f, 0xffc08040, 0xff808080, 0xff404040,
                               1);
        }
    };
    KivBench_RunRatio(
        state, [&] { return Frame(boxes); }, EmptyFrame, 1, "frame_1000_lit_boxes", "empty_frame");
}
BENCHMARK(BM_LitBoxes)->UseManualTime()->Unit(benchmark::kMillisecond);

void Clicked(cKiv_Window*, KivMouseZone*) {}

// kind 0 flat, 1 soft, 2 lit; labels drawn without a font (the vector display).
void BM_ButtonDraws(benchmark::State& state) {
    TheView();
    cKiv_Window window(nullptr);
    cKiv_MouseSurface* surface = window.GetMouseSurface();
    std::unique_ptr<cKiv_SimpleButton> button;
    switch (state.range(0)) {
    case 0:
        button = std::make_unique<cKiv_SimpleButton_2d>(nullptr);
        break;
    case 1:
        button = std::make_unique<cKiv_LiteButton_2d>(nullptr);
        break;
    default:
        button = std::make_unique<cKiv_SimpleButton_3d>(nullptr);
        button->SetTilt(1);
        button->SetPush(1);
        break;
    }
    button->SetSize(0.04f, 0.03f, 0.01f);
    constexpr int kDraws = 500;
    auto draws = [&] {
        surface->BeginFrame(1.0 / 120);
        gKiv_MouseSurface = surface;
        for (int i = 0; i < kDraws; ++i) {
            const float x = -0.6f + 0.05f * float(i % 25), y = -0.45f + 0.045f * float(i / 25);
            // The same button is drawn at 500 places, and i + 1 gives each draw its own number
            // from 1 to 500.
            button->DrawAt(x, y, "Ok", "Help", i + 1, Clicked, i);
        }
        // The surface comes from the local window, so the global pointer is cleared before that
        // window goes out of scope.
        gKiv_MouseSurface = nullptr;
    };
    KivBench_RunRatio(
        state, [&] { return Frame(draws); }, EmptyFrame, 1, "frame_500_button_draws",
        "empty_frame");
}
BENCHMARK(BM_ButtonDraws)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
