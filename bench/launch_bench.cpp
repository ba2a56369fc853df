// The drawing application's launch to the first frame that shows the drawing, offscreen at
// 1024 x 768 on a 1920 x 1080 display: with a fresh home (a new drawing is made) and with a
// home that holds a saved drawing of 1920 x 1080 (it is loaded). Each launch runs in a child
// process of its own, since the launch makes the process's single instances once. The
// baseline is a child that only makes the offscreen context and presents one cleared frame.
// The aim: at most 300 ms each. A third figure puts the program's check of the Data folder
// before a fresh home's launch and first frame, against those alone.
#include "app/WimblecrawApp.h"
#include "app/WimblecrawPortfolio.h"
#include "bench/KivBenchRatio.h"
#include "foundation/KivFil.h"
#include "foundation/KivHandle.h"
#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"
#include "host/testing/KivTestChild.h"
#include "host/testing/KivTestHome.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
constexpr int32_t kViewW = 1024, kViewH = 768;

void Present() {}

// The process as the engine leaves it before the launch: a 1920 x 1080 display, an
// offscreen context and the Data folder (a copy, since the first run converts a sound in it).
void PrepareChild(const std::string& home, KivScriptedHost* host) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("KIV_DATA_DIR", (home + "/Data").c_str(), 1);
    KivGrund_ResetForTests();
    KivGrund_SetHost(host);
    KivHandle_InitTable();
    KivHost_CreateOffscreenContext(kViewW, kViewH);
    KivHost_SetCurrentGLContext(Present);
    KivGL_Reset();
    KivGL_CreateViewOrientation();
    KivGL_ViewSize = {kViewW, kViewH};
    KivGL_Init(0);
    KivFil_Init();
}

// Frames until the picture view has uploaded the current drawing.
bool FramesUntilDrawn() {
    for (int i = 0; i < 2000; ++i) {
        wimblecraw::OnFrame();
        const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
        const cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
        if (portfolio && portfolio->startupCounter == 1 && portfolio->GetCurrentPic() && view &&
            view->picTexture)
            return true;
    }
    return false;
}

std::string NewHome() {
    const std::string home = KivTest_MakeTempFolder("wimblecraw-launch-bench");
    fs::copy(std::string(KIV_SOURCE_DIR) + "/resources/Data", home + "/Data",
             fs::copy_options::recursive);
    return home;
}

// The first frame after the launch, whatever it draws.
bool FirstFrame() {
    wimblecraw::OnFrame();
    return true;
}

// The launch in a child of its own, timed up to `until` (-1 when that fails); with `checked`
// the check of the Data folder that the program runs before the launch comes first. In
// seconds of processor time with `processor`, else of the clock.
double TimedLaunch(const std::string& home, bool (*until)(), bool checked = false,
                   bool processor = false) {
    return KivTest_InChild([&] {
        KivScriptedHost host;
        PrepareChild(home, &host);
        double seconds = -1;
        auto launch = [&] {
            if (checked && !wimblecraw::DataFolderServesTheStart()) seconds = -2;
            wimblecraw::Launch();
            if (!until()) seconds = -2;
        };
        const double t = processor ? KivBench_ProcessorSeconds(launch) : KivBench_Seconds(launch);
        return seconds == -2 ? -1 : t;
    });
}

double LaunchToFirstDrawing(const std::string& home) {
    return TimedLaunch(home, FramesUntilDrawn);
}

double ClearedFrame(const std::string& home) {
    return KivTest_InChild([&] {
        KivScriptedHost host;
        return KivBench_Seconds([&] {
            PrepareChild(home, &host);
            KivGL_ClearColorAndDepth();
            KivGL_Present();
        });
    });
}

// A home holding one drawing of 1920 x 1080 with paint on its top layer, saved as at quit.
std::string HomeWithSavedDrawing() {
    const std::string home = NewHome();
    KivTest_InChild([&] {
        KivScriptedHost host;
        PrepareChild(home, &host);
        wimblecraw::Launch();
        FramesUntilDrawn();
        c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
        c_QvlLayer* layer = pic->GetTopLayer();
        layer->Pack(false);
        auto* p = KivHandle_Ptr<float>(layer->pixels);
        for (int32_t y = 200; y < 700; ++y)
            for (int32_t x = 300; x < 1500; ++x) {
                float* px = p + (int64_t(y) * pic->width + x) * 4;
                px[0] = 0.8f, px[1] = 0.6f, px[2] = 0.1f, px[3] = 1.0f;
            }
        layer->AddChangedRect(300, 200, 1200, 500);
        layer->SetChanged(true);
        wimblecraw::OnQuit();
        return 0.0;
    });
    return home;
}

void BM_LaunchFreshHome(benchmark::State& state) {
    KivBench_RunRatio(
        state,
        [] {
            const std::string home = NewHome();
            const double t = LaunchToFirstDrawing(home);
            fs::remove_all(home);
            return t;
        },
        [] {
            const std::string home = NewHome();
            const double t = ClearedFrame(home);
            fs::remove_all(home);
            return t;
        },
        1, "launch", "cleared_frame");
    state.counters["aim_ms"] = 300;
}

// In a fresh home, the check of the Data folder, the launch and its first frame against the
// launch and its first frame alone, in processor time (the clock's varies by more than the
// difference on a busy machine): the check decodes the fonts' strips and the launch cuts the
// fonts from them, so each strip is decoded once either way. The aim: within 1.02.
void BM_LaunchToTheFirstFrameWithTheDataCheck(benchmark::State& state) {
    auto fresh = [](bool checked) {
        const std::string home = NewHome();
        const double t = TimedLaunch(home, FirstFrame, checked, true);
        fs::remove_all(home);
        return t;
    };
    KivBench_RunRatio(
        state, [&] { return fresh(true); }, [&] { return fresh(false); }, 1, "checked_launch",
        "launch", true);
    state.counters["aim_ratio"] = 1.02;
}

void BM_LaunchSavedDrawing1920x1080(benchmark::State& state) {
    const std::string home = HomeWithSavedDrawing();
    KivBench_RunRatio(
        state, [&] { return LaunchToFirstDrawing(home); }, [&] { return ClearedFrame(home); }, 1,
        "launch", "cleared_frame");
    state.counters["aim_ms"] = 300;
    fs::remove_all(home);
}

BENCHMARK(BM_LaunchFreshHome)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchToTheFirstFrameWithTheDataCheck)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchSavedDrawing1920x1080)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
