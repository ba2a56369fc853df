// The studio's view and palette panels: one desktop frame with the picture view and the Zoomer
// page showing against the same frame with that panel window on an empty page (aim: at most
// 1.5 times); a 400 x 300 Box Palette gradient against memcpy of its texels (aim: at most 20
// times); and a frame of the Portfolio panel with the list of 1000 pictures built every frame,
// against an empty frame (aim: under a tenth of a 120 Hz frame, 0.83 ms), beside the same frame
// with the toolkit's menu window drawing all 1000 rows (for information). Offscreen context.
#include "bench/KivBenchDesktop.h"
#include "bench/KivBenchRatio.h"
#include "host/testing/KivTestHome.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivInput.h"
#include "studio/QvlPalettePanels.h"
#include "studio/QvlPortfolioPanel.h"
#include "studio/QvlViewPanels.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivPanelWindow.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Compares batches of 20 desktop frames between two variants of a scene, and one palette gradient
// with a memcpy. A scene's constructor links its pictures by hand, opens its windows and runs 30
// frames untimed; Frames() then measures the batch. RunWithAndWithout builds and destroys a scene
// inside each measurement, so the two variants never exist together. The gradient benchmark needs
// no desktop and works on plain buffers.
constexpr int kFrames = 20;
constexpr double kStep = 1.0 / 120;

double DeskFrames(cKiv_Desktop* desk) {
    return KivBench_Seconds([&] {
        for (int i = 0; i < kFrames; ++i) {
            desk->Wake();
            desk->Frame(kStep);
        }
    });
}

// A scene with the panel against the same scene without it, one scene at a time (each owns
// the desktop and the portfolio).
template <typename Scene, int with_, int without_>
void RunWithAndWithout(benchmark::State& state, const char* with, const char* without) {
    // The variants are template arguments, so the lambdas can use them without a capture. They
    // become the scene's constructor argument: for ViewScene 1 turns into true, for PortfolioScene
    // it stays a mode number.
    KivBench_RunRatio(
        state,
        [] {
            // Building the scene and tearing it down fall outside the result, which is only the
            // time Frames() returns.
            Scene s(with_);
            return s.Frames();
        },
        [] {
            Scene s(without_);
            return s.Frames();
        },
        kFrames, with, without);
}

// The page of the variant without the Zoomer: the panel window and its page are still there, so
// the difference between the two is the Zoomer's own drawing.
void DrawNothing(cKiv_Window*) {}

// A plain callback has no scene to refer to, so it finds the editor through GetGlobal and draws
// nothing if there is none.
void DrawView(cKiv_Window* window) {
    if (cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) view->Draw(window);
}

struct ViewScene : KivBenchDesktop {
    std::unique_ptr<c_QvlPortfolio> portfolio;
    std::unique_ptr<cQvl_PicEditor> view;
    std::unique_ptr<cKiv_InterfaceGadget> gadget;

    explicit ViewScene(bool zoomer) : KivBenchDesktop([] { glFinish(); }) {
        portfolio = std::make_unique<c_QvlPortfolio>();
        portfolio->startupCounter = 1;
        auto* pic = new c_QvlPic(256, 192);
        pic->portfolio = portfolio.get();
        for (int32_t i = 0; i < 3; ++i) {
            c_QvlLayer* l = pic->NewGfxLayer();
            if (!l) break;
            l->Pack(false);
            auto* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
            // Red climbs from 0 to 1 across each row of 256 (k = 255 gives 1, k = 256 starts the
            // next row at 0), and green is 0, 1/3 or 2/3 by layer. A null p ends the loop at once.
            for (int32_t k = 0; p && k < 256 * 192; ++k)
                p[k] = {float(k % 256) / 255, float(i) / 3, 0.5f, 0.6f};
            l->SetBlank(false);
        }
        portfolio->firstPic = portfolio->lastPic = portfolio->currentPic = pic;
        pic->viewMode = kQvlViewActualSize;
        // The centre of the 256 x 192 picture.
        pic->SetViewPos(128, 96);
        view = std::make_unique<cQvl_PicEditor>();
        cKiv_Window* host = desk->OpenWindow(DrawView);
        host->SetRect(0, 0, KivGL_ViewPlane.width, 1);
        view->SetHostWindow(host);
        gadget = std::make_unique<cKiv_InterfaceGadget>(nullptr);
        gadget->SetRowHeight(nullptr, 0.022f, 0);
        cKiv_Window_Panel* w = desk->CreatePanelWindow(gadget.get());
        w->SetRect(0.4f, 0.3f, 0.144f, 0.3f);
        w->AddHelpPanel("Zoomer", "Z", 0x808080, zoomer ? QvlDrawZoomerPanel : DrawNothing, 0);
        KivStructMouseReport r{};
        r.x = 200, r.y = 150, r.happening = kKivMouseMove, r.time = 1;
        // Sent once the windows exist and before the warm-up frames, so both variants start from
        // the same mouse position.
        KivInput_DispatchMouseReport(&r);
        // A quarter of a second of desktop time (30 / 120), run here so that the cost of opening
        // the windows stays out of Frames().
        for (int i = 0; i < 30; ++i) desk->Frame(kStep);
    }
    ~ViewScene() {
        // The desktop goes first, because its windows draw through the view and the portfolio. The
        // gadget, which the panel window was given, is a member not reset here and so outlives the
        // desktop's reset.
        KivDesktop_ResetForTests();
        view.reset();
        cQvl_PicEditor::ResetForTests();
        portfolio.reset();
    }
    double Frames() { return DeskFrames(desk); }
};

void BM_ZoomerFrame(benchmark::State& state) {
    RunWithAndWithout<ViewScene, 1, 0>(state, "frame_with_zoomer", "frame_without");
}
BENCHMARK(BM_ZoomerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BoxPaletteGradient(benchmark::State& state) {
    constexpr int32_t v = 400, w = 300;
    const float corners[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f};
    std::vector<float> curve(1024);
    // Filled once, outside the timing: only the gradient's use of the table is measured.
    MakeLinearToSrgbTable(1024, curve.data());
    // Each buffer holds 400 * 300 = 120000 texels of 4 bytes, so the memcpy moves 480000 bytes.
    std::vector<uint32_t> out(size_t(v) * w), copy(size_t(v) * w);
    KivBench_RunRatio(
        state,
        [&] {
            return KivBench_Seconds([&] {
                QvlBuildBoxGradient(corners, v, w, curve.data(), 1024, out.data());
                benchmark::ClobberMemory();
            });
        },
        [&] {
            return KivBench_Seconds([&] {
                std::memcpy(copy.data(), out.data(), out.size() * 4);
                benchmark::ClobberMemory();
            });
        },
        1, "gradient", "memcpy");
}
BENCHMARK(BM_BoxPaletteGradient)->UseManualTime()->Unit(benchmark::kMicrosecond);

struct PortfolioScene : KivBenchDesktop {
    std::unique_ptr<c_QvlPortfolio> portfolio;
    std::unique_ptr<cKiv_InterfaceGadget> gadget;

    // True in mode 1 only, where Frames() calls the list builder itself. In mode 2 the menu window
    // has that builder, and a direct call would add a second build.
    bool building = false;
    explicit PortfolioScene(int32_t mode) : KivBenchDesktop([] { glFinish(); }) {
        afterReset = cKiv_Window_Lite::ResetForTests;
        portfolio = std::make_unique<c_QvlPortfolio>();
        c_QvlPic* prev = nullptr;
        for (int32_t i = 0; i < 1000; ++i) {
            auto* pic = new c_QvlPic(4, 4);
            pic->portfolio = portfolio.get();
            pic->uniqueId = i + 1;
            // The links run both ways. The first picture has a null prevPic and is stored in
            // firstPic; each later one is stored in its predecessor's nextPic. The ids run from 1
            // to 1000.
            pic->prevPic = prev;
            (prev ? prev->nextPic : portfolio->firstPic) = pic;
            prev = pic;
        }
        portfolio->lastPic = prev;
        portfolio->currentPic = portfolio->firstPic;
        gadget = std::make_unique<cKiv_InterfaceGadget>(nullptr);
        gadget->SetRowHeight(nullptr, 0.022f, 0);
        // 0 an empty window; 1 the panel, the list built every frame; 2 the list's menu window too.
        if (mode > 0) {
            cKiv_Window_Panel* w = desk->CreatePanelWindow(gadget.get());
            w->SetRect(0, 0.3f, 0.3f, 0.1f);
            w->AddHelpPanel("Portfolio", "P", 0x808080, QvlDrawPortfolioPanel, 0);
            building = mode == 1;
        } else {
            desk->OpenWindow(nullptr);
        }
        if (mode == 2) {
            cKiv_Window_Lite* list = cKiv_Window_Lite::Create(desk);
            list->SetEntryBuilder(QvlBuildPictureList);
            list->SetKeepOpen(1);
        }
        for (int i = 0; i < 30; ++i) desk->Frame(kStep);
    }
    ~PortfolioScene() {
        KivDesktop_ResetForTests();
        portfolio.reset();
    }
    double Frames() {
        // A loop of its own instead of DeskFrames, because the list must be built after each frame
        // and inside the timed part.
        return KivBench_Seconds([&] {
            for (int i = 0; i < kFrames; ++i) {
                desk->Wake();
                desk->Frame(kStep);
                if (building) QvlBuildPictureList(nullptr);
            }
        });
    }
};

void BM_PortfolioListFrame(benchmark::State& state) {
    RunWithAndWithout<PortfolioScene, 1, 0>(state, "portfolio_list_frame", "empty_frame");
}
BENCHMARK(BM_PortfolioListFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PortfolioListMenuFrame(benchmark::State& state) {
    // Mode 2 has the panel as well as the menu window, so this ratio holds the cost of both over
    // an empty window, not that of the menu alone.
    RunWithAndWithout<PortfolioScene, 2, 0>(state, "list_menu_frame", "empty_frame");
}
BENCHMARK(BM_PortfolioListMenuFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
