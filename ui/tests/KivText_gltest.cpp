// The text fonts drawn offscreen: the shared text scene against the golden image (the
// picture is written to the build folder as "text_screenshot.png"; KIV_UPDATE_GOLDEN=1
// makes it the golden one), and the shadow pass.
#include "platform/tests/KivGLViewTest.h"
#include "ui/tests/KivTextScene.h"

namespace {

using namespace kivtextscene;

class KivTextGL : public KivGLViewTest {};

TEST_F(KivTextGL, ScreenshotMatchesTheGoldenImage) {
    MakeView(kWidth, kHeight);
    Fonts fonts;
    ASSERT_TRUE(fonts.Load());
    EXPECT_NE(fonts.text.TextureNames()[0], 0u);
    DrawScene(fonts.text, fonts.icons);
    ExpectGolden(ReadFrame(), std::string(KIV_BINARY_DIR) + "/text_screenshot.png");
}

TEST_F(KivTextGL, ShadowPassLiesBehindAndLeavesTheStateAsFound) {
    MakeView(64, 64);
    Fonts fonts;
    ASSERT_TRUE(fonts.Load());
    glClearColor(0, 0, 0, 1);
    KivGL_ClearColorAndDepth();
    KivGL_EnableLighting(0);
    KivGL_EnableBlend(1);
    // A red shadow behind a blue letter, with mark-up that asks for green: the shadow keeps
    // its colour, the letter takes the mark-up's.
    cKiv_TextDisplay_SpriteQuad d(0x0000FF, nullptr, 0, 0.9f, 0.01f);
    d.SetFont(&fonts.text);
    d.SetShadowColour(0xFF0000);
    d.SetShadowOpacityFactor(1);
    d.DrawLine("\xA4\xA4P\x02I", 0, 0, 0);
    const KivRGBA centre = Pixel(32, 30);
    EXPECT_GT(centre[1], 200); // green in front
    EXPECT_EQ(centre[0], 0);   // the red shadow is behind it
    GLboolean texCoords = GL_TRUE;
    glGetBooleanv(GL_TEXTURE_COORD_ARRAY, &texCoords);
    EXPECT_EQ(texCoords, GL_FALSE);
    GLfloat units = 1;
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(units, 0);
}

} // namespace
