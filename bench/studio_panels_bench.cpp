// The painting studio's per-frame work: the blend-mode menu's refresh over a full list of
// 2500 mode items (aim: well under 0.1 ms), and one desktop frame of the Layer Controls panel
// over a 20-layer picture (aim: under 1 ms), each against an empty desktop frame (one window
// without content) in the same run, under the offscreen context. And one frame of the Tool
// Settings panel in split mode, every setting of the 3-Color Pen split (aim: at most a tenth
// of a 120 Hz frame, 0.83 ms).
#include "bench/KivBenchDesktop.h"
#include "bench/KivBenchRatio.h"
#include "host/HostGL.h"
#include "host/testing/KivTestHome.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlBlendModes.h"
#include "studio/QvlLayerControls.h"
#include "studio/QvlToolPanels.h"
#include "paint/QvlToolBox.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivPanelWindow.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFrames = 20;
constexpr double kStep = 1.0 / 120;

struct Scene : KivBenchDesktop {
    KivTestHome home;
    std::unique_ptr<c_QvlPortfolio> portfolio;
    std::unique_ptr<cKiv_InterfaceGadget> gadget;

    explicit Scene(bool panel, KivPanelCallback builder = QvlDrawLayerControlsPanel)
        : KivBenchDesktop([] { glFinish(); }) {
        afterReset = cKiv_Window_Lite::ResetForTests;
        portfolio = std::make_unique<c_QvlPortfolio>();
        c_QvlPic* pic = portfolio->NewPic("Bench", 64, 64, kQvlPicAtEnd);
        while (pic && pic->CountLayers() < 20) pic->NewGfxLayer();
        if (pic) pic->SetCurrentLayer(pic->GetFirstLayer()->above->above);
        gadget = std::make_unique<cKiv_InterfaceGadget>(nullptr);
        gadget->SetRowHeight(nullptr, 0.022f, 0);
        if (panel) {
            cKiv_Window_Panel* w = desk->CreatePanelWindow(gadget.get());
            w->SetRect(0, 0, 0.3f, 0.6f);
            w->AddHelpPanel("Layers", "L", 0x808080, builder, 0);
        } else {
            desk->OpenWindow(nullptr);
        }
        for (int i = 0; i < 30; ++i) desk->Frame(kStep); // opened and steady
    }
    ~Scene() {
        KivDesktop_ResetForTests();
        portfolio.reset();
    }
    double Frames() {
        return KivBench_Seconds([&] {
            for (int i = 0; i < kFrames; ++i) {
                desk->Wake();
                desk->Frame(kStep);
            }
        });
    }
};

void BM_BlendMenuRefresh(benchmark::State& state) {
    Scene empty(false);
    kiv::tool::qvl::BlendModesMenuList menu(99); // no section: filled here
    while (menu.GetCount() < kiv::ui::MenuList::kCapacity) {
        menu.AddAction("A mode", nullptr, 1, QvlSetBlendModeAction, menu.GetCount() % 59, 0);
    }
    KivBench_RunRatio(
        state,
        [&] {
            return KivBench_Seconds([&] {
                for (int i = 0; i < kFrames; ++i) menu.Refresh(0);
            });
        },
        [&] { return empty.Frames(); }, kFrames, "refresh", "empty_frame");
}
BENCHMARK(BM_BlendMenuRefresh)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LayerControlsFrame(benchmark::State& state) {
    // One scene at a time: each owns the desktop and the portfolio.
    KivBench_RunRatio(
        state,
        [] {
            Scene panel(true);
            return panel.Frames();
        },
        [] {
            Scene empty(false);
            return empty.Frames();
        },
        kFrames, "layer_controls_frame", "empty_frame");
}
BENCHMARK(BM_LayerControlsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ToolSettingsFrame(benchmark::State& state) {
    auto* box = new cKiv_ToolBox;
    box->Init();
    box->primaryTool = box->FindTool(4); // "3-Color Pen": colours, sliders, draw mode
    box->splitMode = 1;
    box->complementSplitOn = 0;
    for (QvlButtonSetting* v : {&box->size, &box->softness, &box->strength, &box->drawMode})
        v->split = 1;
    for (QvlColorPair* c : {&box->paint, &box->innerEdge, &box->outerEdge}) c->split = 1;
    KivBench_RunRatio(
        state,
        [] {
            Scene panel(true, QvlDrawToolSettingsPanel);
            return panel.Frames();
        },
        [] {
            Scene empty(false);
            return empty.Frames();
        },
        kFrames, "tool_settings_frame", "empty_frame");
    cKiv_ToolBox::ResetForTests();
}
BENCHMARK(BM_ToolSettingsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
