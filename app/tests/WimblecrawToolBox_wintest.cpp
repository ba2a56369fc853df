// The six brushes in a real window under Xvfb: one stroke of each, sent as mouse reports
// through the picture view's zone and the drawing application's tool box, over a coloured
// picture shown magnified; the shot (wimblecraw_six_tools.png in the build folder) is
// compared with a golden image.
#include "app/WimblecrawApp.h"
#include "app/WimblecrawToolBox.h"
#include "app/tests/WimblecrawDriven.h"
#include "paint/tests/QvlPicEditorTestUtil.h"

#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "platform/KivInput.h"
#include "platform/KivShellServices.h"
#include "ui/KivDesktop.h"
#include "ui/KivUiShell.h"
#include "ui/tests/KivUiShot.h"
#include "ui/tests/KivUiShotWindow.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {
using namespace qvlviewtest;

constexpr int32_t kW = 640, kH = 480, kPicW = 200, kPicH = 150, kZoom = 3;

// A blue-to-green ramp under a soft orange disc, with a transparent corner.
std::vector<PixelFn> Picture() {
    return {
        [](int32_t x, int32_t y) {
            return Opaque(0.05f, 0.1f + 0.5f * float(x) / kPicW, 0.6f - 0.4f * float(y) / kPicH);
        },
        [](int32_t x, int32_t y) {
            const float dx = float(x - 130), dy = float(y - 70);
            const float d = std::sqrt(dx * dx + dy * dy);
            return QvlRgbaPixel{1.0f, 0.4f, 0.05f, std::clamp((45.0f - d) / 12.0f, 0.0f, 1.0f)};
        },
    };
}

void DrawView(cKiv_Window* w) {
    cQvl_PicEditor::GetGlobal()->Draw(w);
}

class SixToolsWindow : public ::testing::Test {
protected:
    ViewScene s;
    cKiv_Desktop* desk = nullptr;
    double t = 10;

    void SetUp() override { QvlServices_ResetForTests(); }
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        s.Destroy();
        KivDesktop_ResetForTests();
        QvlServices_ResetForTests();
    }
    void Frame() {
        KivGL_ResetState();
        glClearColor(0.2f, 0.2f, 0.22f, 1);
        KivGL_ClearColorAndDepth();
        desk->Frame(1.0 / 30);
    }
    void Send(uint8_t happening, int32_t x, int32_t y) {
        KivStructMouseReport r{};
        r.time = t += 0.02;
        r.x = x, r.y = y;
        r.happening = happening;
        r.mods = kKivModButtonLeft;
        if (happening != kKivMouseMove) r.button = 1;
        KivInput_DispatchMouseReport(&r);
        Frame();
    }
    // A stroke in picture pixels from (x0, y) to (x1, y) with a gentle wave.
    void Stroke(float x0, float x1, float y) {
        auto screen = [&](float px, float py) {
            return std::pair{s.view->originX + int32_t(px * kZoom),
                             s.view->originY + int32_t(py * kZoom)};
        };
        auto [sx, sy] = screen(x0, y);
        Send(kKivMouseDown, sx, sy);
        for (float x = x0 + 3; x <= x1; x += 3) {
            auto [mx, my] = screen(x, y + 4.0f * std::sin(x / 14.0f));
            Send(kKivMouseMove, mx, my);
        }
        auto [ex, ey] = screen(x1, y + 4.0f * std::sin(x1 / 14.0f));
        Send(kKivMouseUp, ex, ey);
    }
};

TEST_F(SixToolsWindow, OneStrokePerToolOverAColouredPicture) {
    KivUiShotWindow window("wimblecraw six tools", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    s.Make(kPicW, kPicH, Picture());
    desk = new cKiv_Desktop(nullptr);
    desk->SetAnimationTime(0);
    cKiv_Window* win = desk->CreateWindow();
    win->SetRect(0, 0, KivWindow_ScreenWidth(), KivWindow_ScreenHeight());
    win->SetAnimationTime(0);
    win->SwitchContent(DrawView);
    s.view->SetHostWindow(win);
    s.Zoom(kQvlZoomMagnified, kZoom, kPicW / 2, kPicH / 2);

    auto* box = new wimblecraw::ToolBox;
    box->Init();
    QvlToolBox_RegisterServices();
    ASSERT_EQ(box->primaryTool->id, wimblecraw::kToolWormPen);
    box->size.primary = 12;
    Frame();
    Frame();

    struct Row {
        wimblecraw::ToolId tool;
        float rgb[3];
        float x0, x1, y;
    } rows[] = {
        {wimblecraw::kToolPen, {0.9f, 0.05f, 0.1f}, 20, 180, 15},
        {wimblecraw::kToolEraser, {0, 0, 0}, 20, 180, 38},
        {wimblecraw::kToolSmudge, {0, 0, 0}, 20, 180, 58},
        // Drag starts inside the disc and pulls its paint out to the right.
        {wimblecraw::kToolDrag, {0, 0, 0}, 120, 190, 80},
        {wimblecraw::kToolWormPen, {1.0f, 0.8f, 0.1f}, 20, 180, 104},
        {wimblecraw::kToolPods, {0.1f, 0.9f, 1.0f}, 20, 180, 130},
    };
    for (const Row& r : rows) {
        box->ChooseTool(r.tool, 1);
        ASSERT_EQ(box->primaryTool->id, r.tool);
        box->SetPaintColorForButton(r.rgb, 1);
        Stroke(r.x0, r.x1, r.y);
    }
    Frame();
    Frame();
    const std::vector<uint8_t> shot = KivUiShot_Read(kW, kH);
    KivUiShot_ExpectGolden(shot, kW, kH, std::string(KIV_BINARY_DIR) + "/wimblecraw_six_tools.png",
                           std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/wimblecraw_six_tools.png");
    // The pen's stroke shows red over the ramp, left of the disc.
    const uint8_t* p =
        &shot[(size_t(s.view->originY + 15 * kZoom) * kW + s.view->originX + int32_t(40 * kZoom)) *
              4];
    EXPECT_GT(p[1], 200);
    EXPECT_LT(p[2], 80);
}

// The program itself: a drag over the drawing paints with the Worm Pen, the primary tool.
std::atomic<bool> gStrokeSent{false};
std::atomic<int> gFramesAfterStartup{0};
std::atomic<int32_t> gPainted{-1};
int32_t gFramesSince = 0;
QvlToolId gPrimary = 0;

// After the stroke, every tenth frame: the count, and once the frame just drawn, for a look
// (wimblecraw_worm_pen_run.png in the build folder).
void WatchFrame() {
    KivTest_FrameAfterStartup(&gFramesAfterStartup);
    if (!gStrokeSent || gFramesSince++ % 10 != 0 || !wimblecraw::ToolBox::Get()) return;
    gPrimary = wimblecraw::ToolBox::Get()->primaryTool->id;
    gPainted = std::max(gPainted.load(), KivTest_CountPainted(2));
    if (gFramesSince != 1) return;
    const int32_t w = KivGL_ViewSize.width, h = KivGL_ViewSize.height;
    glReadBuffer(GL_BACK);
    const std::vector<uint8_t> shot = KivUiShot_Read(w, h);
    KivHost_WriteImage(std::string(KIV_BINARY_DIR) + "/wimblecraw_worm_pen_run.png",
                       kKivHostImagePng, w, h, shot.data(), false, 1);
}

TEST(WimblecrawProgramPaints, ADragPaintsWithTheWormPen) {
    const std::string home = KivTest_MakeTempFolder("wimblecraw-paint");
    ASSERT_FALSE(home.empty());
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    KivTest_StartProgram(WatchFrame);
    std::atomic<bool> closeSent{false};
    const KivDrivenRun run = KivTest_RunDriven([&] {
        const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
        if (!id) return;
        const std::string w = std::to_string(id);
        KivTest_WaitFramesAfterStartup(gFramesAfterStartup, 12);
        std::string drag = "mousemove --window " + w + " 300 300 mousedown 1";
        for (int32_t x = 310; x <= 500; x += 10)
            drag += " sleep 0.02 mousemove --window " + w + " " + std::to_string(x) + " " +
                    std::to_string(300 + (x - 300) / 4);
        KivTest_Input(drag + " mouseup 1");
        gStrokeSent = true;
        KivTest_WaitFor("the drag's paint", [] { return gPainted > 200; });
        closeSent = KivTest_RequestClose(id);
    });
    KivGrund_SetShellServices({});
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    ASSERT_TRUE(closeSent.load());
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(gPrimary, wimblecraw::kToolWormPen);
    EXPECT_GT(gPainted.load(), 200) << "the drag painted nothing";
}

} // namespace
