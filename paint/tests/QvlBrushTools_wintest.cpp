// The chalk, crayon, dodge and burn, sharpen, clone and airbrush tools and Scroll Layer in a
// real window under Xvfb: a seeded stroke of each brush sent as mouse reports through the
// picture view's zone and the tool box, then a Scroll Layer drag, each frame compared with a
// golden image (the shots go into the build folder as brush_tools_*.png).
#include "paint/tests/QvlPicViewWindowUtil.h"

#include "foundation/KivRandom.h"
#include "paint/QvlToolAirbrush.h"
#include "paint/QvlToolBox.h"
#include "paint/QvlToolClone.h"
#include "paint/QvlToolGrain.h"
#include "paint/QvlToolPanScroll.h"
#include "paint/QvlToolSharpen.h"
#include "paint/QvlToolTonal.h"
#include "platform/KivInput.h"
#include "ui/KivDesktop.h"
#include "ui/tests/KivUiShot.h"
#include "ui/tests/KivUiShotWindow.h"

#include <cmath>
#include <functional>
#include <string>

namespace {
using namespace qvlviewtest;

constexpr int32_t kW = 640, kH = 480, kPicW = 160, kPicH = 120, kZoom = 3;

std::string ShotPath(const char* name) {
    return std::string(KIV_BINARY_DIR) + "/brush_tools_" + name + ".png";
}
std::string GoldenPath(const char* name) {
    return std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/brush_tools_" + name + ".png";
}

// Tones from black on the left to bright on the right (RGB sums 0 to about 4), so that each
// dodge and burn band shows, with a checker for the sharpen and clone tools to work on; the
// bottom right corner is transparent for the airbrushes.
QvlRgbaPixel Ground(int32_t x, int32_t y) {
    if (x > 120 && y > 90) return {0, 0, 0, 0};
    const float t = float(x) / kPicW;
    const float check = float(((x / 6) + (y / 6)) & 1);
    return {1.4f * t, 1.2f * t + 0.1f * check, 1.1f * t + 0.05f * check, 1.0f};
}

class BrushToolsWindow : public PicViewWindowTest {
protected:
    cKiv_ToolBox* box = nullptr;

    void Open() {
        s.Make(kPicW, kPicH, {Ground});
        OpenDesktop();
        s.Zoom(kQvlZoomMagnified, kZoom, kPicW / 2, kPicH / 2);
        box = new cKiv_ToolBox;
        box->Init();
        QvlToolBox_RegisterServices();
        box->size.primary = 9;
        box->softness.primary = 30;
        box->flow.primary = 100;
        box->paint.primary[0] = 1.0f, box->paint.primary[1] = 0.9f, box->paint.primary[2] = 0.2f;
    }
    void Expect(const char* name) {
        glReadBuffer(GL_BACK);
        KivUiShot_ExpectGolden(KivUiShot_Read(kW, kH), kW, kH, ShotPath(name), GoldenPath(name));
    }
    // One mouse report at a picture position.
    double step = 0.02; // seconds between reports
    void SendAt(uint8_t happening, float px, float py, uint16_t mods = 0) {
        KivStructMouseReport r{};
        r.time = t += step;
        r.x = s.view->originX + int32_t(std::lround(px * kZoom));
        r.y = s.view->originY + int32_t(std::lround(py * kZoom));
        r.happening = happening;
        r.mods = uint16_t(kKivModButtonLeft | mods);
        if (happening != kKivMouseMove) r.button = 1;
        KivInput_DispatchMouseReport(&r);
    }
    void Use(cQvl_Tool* tool) {
        // Beside the catalogue's own tool of that id: this one goes to the left button.
        box->AddTool(tool);
        box->primaryTool = tool;
    }
    // A stroke from (x0, y) to (x1, y) in steps of 3 pixels, a frame after each report.
    void Stroke(float x0, float x1, float y) {
        SendAt(kKivMouseDown, x0, y);
        Frame();
        for (float x = x0 + 3; x <= x1; x += 3) {
            SendAt(kKivMouseMove, x, y);
            Frame();
        }
        SendAt(kKivMouseUp, x1, y);
        Frame();
    }
};

TEST_F(BrushToolsWindow, AStrokeOfEveryBrushThenAScroll) {
    KivUiShotWindow window("wimblecraw brush tools", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    Open();
    Frame(3);
    struct Brush {
        std::function<cQvl_Tool*()> make;
        float y;
    } brushes[] = {
        {[] { return new cQvl_Tool_Chalk; }, 6},
        {[] { return new cQvl_Tool_Crayon; }, 15},
        {[] { return new cQvl_Tool_DodgeMidtones; }, 24},
        {[] { return new cQvl_Tool_DodgeHighlights; }, 33},
        {[] { return new cQvl_Tool_DodgeShadows; }, 42},
        {[] { return new cQvl_Tool_BurnMidtones; }, 51},
        {[] { return new cQvl_Tool_BurnHighlights; }, 60},
        {[] { return new cQvl_Tool_BurnShadows; }, 69},
        {[] { return new cQvl_Tool_Sharpen; }, 78},
        {[] { return new cQvl_Tool_Clone; }, 87},
        {[] { return new cQvl_Tool_Airbrush; }, 96},
        {[] { return new cQvl_Tool_EraserAirbrush; }, 106},
    };
    KivRandom_SetState(0xC4A1C);
    for (const Brush& b : brushes) {
        cQvl_Tool* tool = b.make();
        Use(tool);
        if (tool->id == 22) { // the clone source: an option-click on the top band
            SendAt(kKivMouseDown, 20, 8, kKivModOption);
            SendAt(kKivMouseUp, 20, 8, kKivModOption);
            Frame();
        }
        step = tool->pointPerEvent ? 0.3 : 0.02; // the airbrushes work by time
        Stroke(12, 148, b.y);
    }
    step = 0.02;
    Frame(2);
    Expect("strokes");

    Use(new cQvl_Tool_Scroll);
    SendAt(kKivMouseDown, 80, 60);
    Frame();
    SendAt(kKivMouseMove, 90, 62);
    Frame();
    SendAt(kKivMouseUp, 100.5f, 64.7f);
    Frame(3);
    Expect("scrolled");
}

} // namespace
