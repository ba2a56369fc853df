// The box primitive drawn for real: every form side by side on an offscreen view, written to
// the build folder ("shape_screenshot.png") and compared with a golden image, and the pixels
// that show the alpha rules and the culling.
#include "platform/KivGL.h"
#include "platform/KivGLTexture.h"
#include "platform/tests/KivGLViewTest.h"
#include "ui/KivInterfaceShape.h"
#include "ui/tests/KivUiShot.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kW = 400, kH = 300;
const std::string kGolden = std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/shape_golden.png";
const std::string kShot = std::string(KIV_BINARY_DIR) + "/shape_screenshot.png";

// World (x, y) is pixel (200 + 300 x, 150 - 300 y).
int32_t Px(float x) {
    return int32_t(200 + 300 * x);
}
int32_t Py(float y) {
    return int32_t(150 - 300 * y);
}

bool Near(const KivRGBA& p, const std::array<int, 3>& rgb, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - rgb[c]) > tolerance) return false;
    return true;
}

class KivInterfaceShapeGL : public KivGLViewTest {
protected:
    void SetUp() override {
        KivGLViewTest::SetUp();
        MakeView(kW, kH);
        glClearColor(0, 0, 0, 1);
        KivGL_ClearColorAndDepth();
    }
    void TearDown() override {
        if (texture_) KivGL_DeleteTextures(&texture_, 1);
        KivGLViewTest::TearDown();
    }
    // A light 8 x 8 checker of 16-texel squares that repeats.
    void MakeChecker() {
        ASSERT_TRUE(KivGL_GenTextures(&texture_, 1));
        std::vector<uint8_t> grey(128 * 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) grey[y * 128 + x] = ((x / 16 + y / 16) & 1) ? 255 : 150;
        ASSERT_TRUE(KivGL_CreateTextureLuminance(&texture_, grey.data(), 128, 128, 1, 3));
    }
    uint32_t texture_ = 0;
};

TEST_F(KivInterfaceShapeGL, EveryFormSideBySide) {
    MakeChecker();
    const uint32_t table[1] = {texture_};
    cKiv_InterfaceShape s;
    s.SetTextureTables(table, {});

    // Lit boxes, lit (top left) and with its front unlit and textured (top middle).
    KivGL_SetDepthMode(1);
    KivGL_PushMatrix();
    KivGL_RotateAboutAxis(-20, 0);
    KivGL_RotateAboutAxis(25, 1);
    s.DrawLitBoxAt(-0.42f, 0.3f, 0, 0.3f, 0.15f, 0.08f, 0xffc04040, 0xff40c040, 0xff4040c0, 1);
    KivGL_PopMatrix();
    s.SetTextureIndices(1, 1, 0);
    s.SetTileSize(0.05f);
    s.DrawLitBoxAt(0, 0.3f, 0, 0.3f, 0.15f, 0.05f, 0xffffffff, 0xffa0a0ff, 0xffffffff, 0);
    s.SetTextureIndex(0);
    s.SetTileSize(0);

    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_EnableBlend(1);
    // Flat forms: a bevel box whose edge has no alpha, one with an opaque edge and a shadow,
    // a frame, a triangle, a gradient bar and the two glows.
    s.SetDefaultBevel();
    s.DrawBevelBoxAt(0.42f, 0.3f, 0, 0.3f, 0.15f, 0, 0x3060c0, 0xffffff);
    s.SetPosition(-0.42f, 0, 0);
    s.SetSize(0.3f, 0.15f, 0);
    s.SetColourPair(0xff3060c0, 0xffffffff);
    s.DrawBevelBoxWithShadow(0.02f);
    s.DrawBevelFrameAt(0, 0, 0, 0.3f, 0.15f, 0, 0.6f, 0xff202020, 0xffffc000);
    s.DrawBevelTriangleAt(0.42f, 0, 0.2f, 0.15f, 0xc03030, 0xffffff80);
    s.SetPosition(-0.42f, -0.3f, 0);
    s.SetColourPair(0xffffff, 0x203040);
    s.DrawGradientBar();
    s.DrawGlowDiamondAt(0, -0.3f, 0.3f, 0.15f, 0x80ff80, 1);
    s.DrawGlowBarAt(0.42f, -0.3f, 0, 0.3f, 0.1f, 0.5f, 0xff8040, 1);
    KivGL_EnableBlend(0);
    KivGL_EnableLighting(1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The bevel box without edge alpha: the fill opaque, the rim faded to the black ground.
    const auto fill = Pixel(Px(0.42f), Py(0.3f));
    EXPECT_EQ(fill, (KivRGBA{0x30, 0x60, 0xc0, 0xff}));
    const auto rim = Pixel(Px(0.42f - 0.15f) + 1, Py(0.3f));
    EXPECT_LT(rim[2], fill[2] / 3);
    // With an opaque edge the rim is nearly white.
    const auto lit = Pixel(Px(-0.42f - 0.15f) + 1, Py(0));
    EXPECT_GT(lit[0], 200);
    // Every face of the lit boxes that faces the eye is drawn (the rest is culled).
    EXPECT_NE(Pixel(Px(-0.42f), Py(0.3f)), (KivRGBA{0, 0, 0, 0xff}));
    EXPECT_NE(Pixel(Px(0), Py(0.3f)), (KivRGBA{0, 0, 0, 0xff}));
    // The glow's centre is its colour at full alpha, its tips fade out.
    EXPECT_TRUE(Near(Pixel(Px(0), Py(-0.3f)), {0x80, 0xff, 0x80}, 12));
    EXPECT_LT(Pixel(Px(0.148f), Py(-0.3f))[1], 40);
    // The gradient bar: rim colour at the top edge, the centre colour in the middle.
    EXPECT_TRUE(Near(Pixel(Px(-0.42f), Py(-0.3f)), {0xff, 0xff, 0xff}, 8));
    EXPECT_TRUE(Near(Pixel(Px(-0.42f), Py(-0.3f + 0.075f) + 1), {0x20, 0x30, 0x40}, 12));

    KivUiShot_ExpectGolden(KivUiShot_Read(kW, kH), kW, kH, kShot, kGolden);
}

} // namespace
