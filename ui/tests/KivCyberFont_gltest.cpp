// The vector font drawn by GL offscreen: every glyph flat and extruded under the view's
// lights, and a popup help over a button, against golden images (written to the build
// folder as cyber_*.png; KIV_UPDATE_GOLDEN=1 makes them the golden ones); and the winding:
// with back faces culled a glyph shows its front from the front, its back from behind and
// its top side from above.
#include "platform/tests/KivGLViewTest.h"
#include "ui/tests/KivCyberScene.h"

namespace {

using namespace kivcyberscene;

const std::string kShots = std::string(KIV_BINARY_DIR) + "/";

class KivCyberFontGL : public KivGLViewTest {
protected:
    void SetUp() override {
        KivGLViewTest::SetUp();
        KivCyberFont_Reset();
        MakeView(kWidth, kHeight);
    }
    void TearDown() override {
        KivCyberFont_Reset();
        KivGLViewTest::TearDown();
    }
    static void Check(const char* name) {
        KivUiShot_ExpectGolden(KivUiShot_Read(kWidth, kHeight), kWidth, kHeight,
                               kShots + name + ".png", kFixtures + name + "_golden.png");
    }
};

TEST_F(KivCyberFontGL, EveryGlyphFlat) {
    DrawFlatSheet();
    Check("cyber_font_flat");
}

TEST_F(KivCyberFontGL, EveryGlyphWithDepthUnderLight) {
    DrawDepthSheet();
    Check("cyber_font_depth");
}

TEST_F(KivCyberFontGL, PopupHelpOverAButton) {
    DrawHelpOverButton();
    Check("cyber_popup_help");
}

// With culling on, the wrong winding loses a surface: each view must show its own colour.
TEST_F(KivCyberFontGL, EachSurfaceFacesOutward) {
    KivCyberFont_Init();
    const struct {
        const char* view;
        float degrees;
        int32_t axis;
        KivRGBA expected;
    } cases[] = {
        {"front", 0, 1, {255, 0, 0, 255}},
        {"behind", 180, 1, {0, 0, 255, 255}},
        {"above", 80, 0, {0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        Clear();
        KivGL_EnableLighting(0);
        SetLayers(0xFF0000, 0x00FF00, 0x0000FF);
        KivGL_PushMatrix();
        KivGL_RotateAboutAxis(c.degrees, c.axis);
        KivCyberFont_SetScale(0.5f, 0.5f, 0.3f);
        KivCyberFont_DrawGlyph('-', 0, 0, 0);
        KivGL_PopMatrix();
        EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), c.expected);
    }
}

} // namespace
