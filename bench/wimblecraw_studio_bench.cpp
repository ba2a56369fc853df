// One frame of the drawing application: its studio (the six panels of the column over the
// picture view of a 1920 x 1080 drawing of three layers), with nothing changed and with one
// 58-pixel Worm Pen dab painted before the frame, against an empty desktop frame in the same
// run, under the offscreen context. Aim: within one 120 Hz frame (8.3 ms).
#include "app/WimblecrawLayout.h"
#include "app/WimblecrawToolBox.h"
#include "bench/KivBenchDesktop.h"
#include "bench/KivBenchRatio.h"
#include "host/HostGL.h"
#include "host/testing/KivTestHome.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"
#include "ui/KivMenuWindow.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFrames = 20;
constexpr double kStep = 1.0 / 120;

struct Scene : KivBenchDesktop {
    KivTestHome home;
    KivScriptedHost host;
    std::unique_ptr<c_QvlPortfolio> portfolio;
    std::unique_ptr<wimblecraw::Studio> studio;
    wimblecraw::ToolBox* box = nullptr;
    float x = 300, y = 300;
    double t = 1;

    explicit Scene(bool withStudio) : KivBenchDesktop([] { glFinish(); }) {
        afterReset = cKiv_Window_Lite::ResetForTests;
        if (!withStudio) {
            desk->OpenWindow(nullptr);
            Settle();
            return;
        }
        host.displayW = 1920, host.displayH = 1080;
        KivGrund_SetHost(&host);
        portfolio = std::make_unique<c_QvlPortfolio>();
        c_QvlPic* pic = portfolio->NewPic("Bench", 1920, 1080, kQvlPicAtEnd);
        for (int i = 0; i < 3; ++i) pic->NewGfxLayer();
        new cQvl_PicEditor;
        box = new wimblecraw::ToolBox;
        box->Init();
        box->size.primary = 58;
        studio = std::make_unique<wimblecraw::Studio>(nullptr);
        Settle();
        box->OnPictureInput(1, 0, t, 1, x, y); // the stroke the dabs continue
    }
    ~Scene() {
        if (box) box->OnPictureInput(1, 0, t += 0.01, 2, x, y);
        studio.reset();
        KivDesktop_ResetForTests();
        cQvl_PicEditor::ResetForTests();
        cKiv_ToolBox::ResetForTests();
        portfolio.reset();
        KivGrund_ResetForTests();
    }
    void Settle() {
        for (int i = 0; i < 30; ++i) Frame();
    }
    void Frame() {
        if (studio) studio->UpdateFrame();
        desk->Wake();
        desk->Frame(kStep);
    }
    // Whether the row the dabs ran along holds paint.
    bool Painted() const {
        const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
        const c_QvlLayer* layer = pic ? pic->GetCurrentLayer() : nullptr;
        for (int32_t px = 300; layer && px < 800; px += 4) {
            float r, g, b, a;
            layer->GetPixelAt(float(px), 300, &r, &g, &b, &a);
            if (a > 0) return true;
        }
        return false;
    }
    double Frames(bool dab) {
        return KivBench_Seconds([&] {
            for (int i = 0; i < kFrames; ++i) {
                // A step of a tip's size: one new dab per frame.
                if (dab) box->OnPictureInput(1, 0, t += 0.01, 4, x += 29, y);
                if (x > 1800) x = 100, y += 60;
                Frame();
            }
        });
    }
};

void Run(benchmark::State& state, bool dab, const char* name) {
    KivBench_RunRatio(
        state,
        [dab, &state] {
            Scene scene(true);
            const double seconds = scene.Frames(dab);
            if (dab && !scene.Painted()) state.SkipWithError("the dabs painted nothing");
            return seconds;
        },
        [] {
            Scene empty(false);
            return empty.Frames(false);
        },
        kFrames, name, "empty_frame");
}

void BM_StudioFrame(benchmark::State& state) {
    Run(state, false, "studio_frame");
}
BENCHMARK(BM_StudioFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StudioFrameWithDab(benchmark::State& state) {
    Run(state, true, "studio_frame_dab");
}
BENCHMARK(BM_StudioFrameWithDab)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
