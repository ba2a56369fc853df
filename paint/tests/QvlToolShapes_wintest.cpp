// Shapes, selection shapes and fills drawn with mouse reports through the tool box in the
// picture-view window under Xvfb, on a picture that wraps: the six paint shapes, the four
// selection shapes with their outline and the six fills and wands, each shot against its
// golden image (the shots are written into the build folder as shapes_*.png).
#include "paint/tests/QvlPicViewWindowUtil.h"

#include "paint/QvlToolFill.h"
#include "paint/QvlToolSelectionShapes.h"
#include "paint/QvlToolShapes.h"
#include "ui/tests/KivUiShotWindow.h"

#include <string>

namespace {
using namespace qvlviewtest;

constexpr int32_t kW = 640, kH = 480, kPicW = 160, kPicH = 120;

std::string ShotPath(const char* name) {
    return std::string(KIV_BINARY_DIR) + "/shapes_" + name + ".png";
}
std::string GoldenPath(const char* name) {
    return std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/shapes_" + name + "_golden.png";
}

// Four flat bands over a grey ramp, with transparent gaps between them (both ways round the
// wrap) and a transparent square in the last band.
QvlRgbaPixel Bands(int32_t x, int32_t y) {
    if (x >= 120 && x < 140 && y >= 10 && y < 30) return {0, 0, 0, 0};
    if ((y >= 86 && y < 90) || y < 2) return {0, 0, 0, 0}; // also where the rows wrap
    if (y >= 90) {
        const float v = float(x) / kPicW;
        return Opaque(v, v, v);
    }
    if (x < 40) return Opaque(0.6f, 0.1f, 0.1f);
    if (x < 80) return Opaque(0.1f, 0.4f, 0.1f);
    if (x < 120) return Opaque(0.1f, 0.1f, 0.5f);
    return Opaque(0.5f, 0.5f, 0.2f);
}

class ShapesWindow : public PicViewWindowTest {
protected:
    cKiv_ToolBox* box = nullptr;

    void Open() {
        s.Make(kPicW, kPicH, {Bands});
        s.pic->repeatX = s.pic->repeatY = 1;
        OpenDesktop();
        s.Zoom(kQvlZoomMagnified, 2, kPicW / 2, kPicH / 2);
        box = new cKiv_ToolBox;
        for (cQvl_Tool* tool : std::initializer_list<cQvl_Tool*>{
                 new cQvl_Tool_Rectangle, new cQvl_Tool_DuoColorRectangle(false),
                 new cQvl_Tool_TriColorRectangle, new cQvl_Tool_Ellipse(false),
                 new cQvl_Tool_DuoColorEllipse, new cQvl_Tool_TriColorEllipse(false),
                 new cQvl_SelectionTool_Rectangle, new cQvl_SelectionTool_HardRectangle,
                 new cQvl_SelectionTool_Ellipse, new cQvl_SelectionTool_HardEllipse,
                 new cQvl_Tool_FillFromPoint, new cQvl_Tool_FillFromLine,
                 new cQvl_Tool_FillFromLine_OpenTolerance, new cQvl_SelectionTool_FillFromPoint,
                 new cQvl_SelectionTool_FillFromLine,
                 new cQvl_SelectionTool_FillFromLine_OpenTolerance})
            box->AddTool(tool);
        box->Init();
        QvlToolBox_RegisterServices();
        const float paint[3] = {1.0f, 0.85f, 0.2f};
        std::copy(paint, paint + 3, box->paint.primary);
        Frame(3);
    }
    // A mouse report at a picture pixel's place on screen (copies of the picture lie around
    // it, so a position past the edge lands on the wrapped pixel).
    void SendAt(uint8_t happening, int32_t px, int32_t py) {
        Send(happening, s.view->originX + 2 * px + 1, s.view->originY + 2 * py + 1);
    }
    // Press, a drag half way and the release, with the tool and settings given.
    void Drag(QvlToolId id, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t softness = 40,
              int32_t mode = 0, int32_t tolerance = 20) {
        box->ChooseTool(id, 1);
        box->softness.primary = softness;
        box->selectionMode.primary = mode;
        box->tolerance.primary = tolerance;
        SendAt(kKivMouseDown, x0, y0);
        Frame();
        SendAt(kKivMouseMove, (x0 + x1) / 2, (y0 + y1) / 2);
        Frame();
        SendAt(kKivMouseUp, x1, y1);
        Frame();
    }
    void ExpectShot(const char* name) {
        Frame(2);
        glReadBuffer(GL_BACK);
        KivUiShot_ExpectGolden(KivUiShot_Read(kW, kH), kW, kH, ShotPath(name), GoldenPath(name));
    }
};

TEST_F(ShapesWindow, SixPaintShapes) {
    KivUiShotWindow window("wimblecraw shapes", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    Open();
    box->outerEdge.primary[0] = 0.0f, box->outerEdge.primary[2] = 0.8f;
    Drag(32, 8, 8, 36, 30);          // soft rectangle
    Drag(35, 44, 6, 74, 34);         // hard 2-colour rectangle
    Drag(36, 150, 40, 185, 70, 100); // soft 3-colour rectangle across the right edge
    Drag(39, 10, 50, 50, 80);        // hard ellipse
    Drag(40, 60, 46, 110, 86, 100);  // soft 2-colour ellipse
    Drag(43, 100, 100, 140, 140);    // hard 3-colour ellipse across the bottom edge
    ExpectShot("paint");
}

TEST_F(ShapesWindow, FourSelectionShapesWithTheirOutline) {
    KivUiShotWindow window("wimblecraw selection shapes", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    Open();
    Drag(45, 10, 10, 70, 60);           // hard rectangle, Replace
    Drag(47, 60, 40, 100, 80, 40, 1);   // hard ellipse, Add
    Drag(44, 20, 20, 40, 40, 40, 2);    // soft rectangle, Subtract
    Drag(46, 150, 30, 190, 110, 60, 1); // soft ellipse across the edge, Add
    ExpectShot("selection");
}

TEST_F(ShapesWindow, SixFillsAndWands) {
    KivUiShotWindow window("wimblecraw fills", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    Open();
    Drag(29, 20, 20, 20, 20, 0, 0, 0);      // click on the red band
    Drag(30, 50, 40, 100, 40, 0, 0, 20);    // line across green and blue
    Drag(31, 20, 100, 60, 100, 0, 0, 0);    // open tolerance up the ramp
    Drag(48, 130, 20, 130, 20, 40, 0, 10);  // wand in the transparent square
    Drag(49, 130, 60, 150, 60, 40, 1, 10);  // wand line, Add
    Drag(50, 150, 105, 120, 105, 40, 1, 0); // open wand down the ramp, Add
    ExpectShot("fills");
}

} // namespace
