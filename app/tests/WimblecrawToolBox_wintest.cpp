// The six brushes in a real window under Xvfb: one stroke of each, sent as mouse reports
// through the picture view's zone and the drawing application's tool box, over a coloured
// picture shown magnified; the shot (wimblecraw_six_tools.png in the build folder) is
// compared with a golden image.
#include "app/WimblecrawToolBox.h"
#include "paint/tests/QvlPicEditorTestUtil.h"

#include "platform/KivInput.h"
#include "ui/KivDesktop.h"
#include "ui/tests/KivUiShot.h"
#include "ui/tests/KivUiShotWindow.h"

#include <cmath>
#include <string>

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

} // namespace
