// The vector font drawn by GL: every glyph flat and extruded under the view's lights, against
// golden images, and the winding: with back faces culled a glyph shows its front from the
// front, its back from behind and its top side from above.
#include "platform/KivGL.h"
#include "platform/tests/KivGLViewTest.h"
#include "ui/KivCyberFont.h"
#include "ui/tests/KivUiShot.h"

#include <string>

namespace {

const std::string kFixtures = std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/";
const std::string kShots = std::string(KIV_BINARY_DIR) + "/";

constexpr int32_t kW = 1024, kH = 768;

class KivCyberFontGL : public KivGLViewTest {
protected:
    void SetUp() override {
        KivGLViewTest::SetUp();
        KivCyberFont_Reset();
        KivCyberFont_Init();
        MakeView(kW, kH);
    }
    void TearDown() override {
        KivCyberFont_Reset();
        KivGLViewTest::TearDown();
    }
    static void SetLayers(uint32_t front, uint32_t sides, uint32_t back) {
        const KivCyberLayer layers[3] = {
            {front, 0, 0, 0, 1, 1}, {sides, 0, 0, 0, 1, 1}, {back, 0, 0, 0, 1, 1}};
        KivCyberFont_SetLayers(layers);
    }
    static void Clear() {
        glClearColor(0.08f, 0.1f, 0.14f, 1);
        KivGL_ClearColorAndDepth();
    }
    // Every glyph, 16 to a row, the glyph box h high and 0.625 h wide.
    static void DrawSheet(float h, float depth) {
        KivCyberFont_SetScale(0.625f * h, h, depth);
        int n = 0;
        for (int c = kKivCyberFirstCode; c < 256; ++c) {
            if (!KivCyberFont_Glyph(uint8_t(c))) continue;
            const float x = -0.6f + 0.08f * float(n % 16), y = 0.43f - 0.095f * float(n / 16);
            KivCyberFont_DrawGlyph(uint8_t(c), x, y, 0);
            ++n;
        }
    }
};

TEST_F(KivCyberFontGL, EveryGlyphFlat) {
    Clear();
    KivGL_EnableLighting(0);
    SetLayers(0xF0F0F0, 0, 0);
    DrawSheet(0.06f, 0);
    KivUiShot_ExpectGolden(KivUiShot_Read(kW, kH), kW, kH, kShots + "cyber_font_flat.png",
                           kFixtures + "cyber_font_flat_golden.png");
}

TEST_F(KivCyberFontGL, EveryGlyphWithDepthUnderLight) {
    Clear();
    SetLayers(0xFFD040, 0x4080FF, 0xFF4040);
    KivGL_PushMatrix();
    KivGL_RotateAboutAxis(-12, 0);
    KivGL_RotateAboutAxis(10, 1);
    DrawSheet(0.06f, 0.02f);
    KivGL_PopMatrix();
    KivUiShot_ExpectGolden(KivUiShot_Read(kW, kH), kW, kH, kShots + "cyber_font_depth.png",
                           kFixtures + "cyber_font_depth_golden.png");
}

// With culling on, the wrong winding loses a surface: each view must show its own colour.
TEST_F(KivCyberFontGL, EachSurfaceFacesOutward) {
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
        EXPECT_EQ(Pixel(kW / 2, kH / 2), c.expected);
    }
}

} // namespace
