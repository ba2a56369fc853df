// The text fonts drawn for real: a paragraph with mark-up colours and sizes, a help text
// wrapped into a box and a row of icons, compared with a golden image. The picture is
// written to the build folder ("text_screenshot.png"); KIV_UPDATE_GOLDEN=1 makes it the
// golden one.
#include "host/testing/KivTestHome.h"
#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "host/HostImage.h"
#include "host/HostText.h"
#include "platform/tests/KivGLViewTest.h"
#include "ui/KivFont.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
const std::string kGolden = std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/text_golden.png";
const std::string kShot = std::string(KIV_BINARY_DIR) + "/text_screenshot.png";

class KivTextGL : public KivGLViewTest {};

// The frame as bytes A, R, G, B from the top row down.
std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4), argb(rgba.size());
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint8_t* s = &rgba[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
            uint8_t* d = &argb[(size_t(y) * kWidth + x) * 4];
            d[0] = 255, d[1] = s[0], d[2] = s[1], d[3] = s[2];
        }
    }
    return argb;
}

void DrawScene(cKiv_Font& text, cKiv_Font& icons) {
    glClearColor(0.12f, 0.14f, 0.2f, 1);
    KivGL_ClearColorAndDepth();
    KivGL_EnableLighting(0);
    KivGL_EnableBlend(1);

    cKiv_TextDisplay_SpriteQuad d(0xFFFFFF, nullptr, 0, 0.04f, 0.004f);
    d.SetFont(&text);
    d.SetShadowColour(0x000000);
    d.SetAlignment(-1, 0);
    d.DrawBlock("\xA4\xA4HLText display\xA4\xA4h\r"
                "Plain, \xA4\xA4P\x01red\xA4\xA4"
                "c, \xA4\xA4"
                "C\x40\xC0\xFF"
                "sky\xA4\xA4"
                "c and "
                "\xA4\xA4P\x06yellow\xA4\xA4"
                "c; \xA4\xA4HMbigger\xA4\xA4h, \xA4\xA4Hlsmall\xA4\xA4h, "
                "\xA4\xA4WSwide\xA4\xA4w.\r"
                "\x80rger \x9F"
                "ber \x85l, \x8E"
                "t\x8E, \x8D"
                "a va: 0123456789 \xC3 (ok) 50% {a} \xD2q\xD3",
                -0.62f, 0.36f, 0);

    // A help text wrapped into a box drawn behind it.
    const float bw = 0.5f, bh = 0.3f, bx = -0.33f, by = -0.08f;
    const KivGL_Vec3 box[4] = {{bx - bw / 2, by + bh / 2, -0.01f},
                               {bx + bw / 2, by + bh / 2, -0.01f},
                               {bx - bw / 2, by - bh / 2, -0.01f},
                               {bx + bw / 2, by - bh / 2, -0.01f}};
    KivGL_DrawFlatQuad(box, {0, 0, 1}, 0x30384C);
    cKiv_TextDisplay_SpriteQuad help(0xE0E0E0, nullptr, 0, 0.028f, 0);
    help.SetFont(&text);
    help.DrawInBox("Hold the \xA4\xA4P\x06"
                   "left button\xA4\xA4"
                   "c to paint. A right-click anywhere "
                   "hides and shows the panels; Tab swaps their side. Extraordinarily-long-words "
                   "are hyphenated at the edge of the box.",
                   bx, by, 0, bw, bh, 0xE0E0E0, 0, 0, -1, -1, 0);

    // The icon font, in the colours the panels give it.
    cKiv_TextDisplay_SpriteQuad icon(0xFFFFFF, nullptr, 0, 0.07f, 0);
    icon.SetFont(&icons);
    icon.SetAlignment(-1, 0);
    icon.DrawLine("\xA5.\xA4\xA4"
                  "C\xFF\x60\x20*\xA4\xA4"
                  "c<>@;!$#&",
                  -0.62f, -0.32f, 0);
    icon.DrawLine("012|ABCabc", -0.62f, -0.42f, 0);

    // Centred, right-aligned and shadowed single lines beside the box.
    cKiv_TextDisplay_SpriteQuad side(0x90FF90, nullptr, 0, 0.035f, 0.006f);
    side.SetFont(&text);
    side.SetShadowColour(0x000000);
    side.SetAlignment(1, 0);
    side.DrawLine("Right aligned", 0.62f, 0.0f, 0);
    side.SetAlignment(0, 0);
    side.DrawLineInColour("Centred \xA4\xA4P\x05markup", 0xFFB060, 0.3f, -0.12f, 0);
    side.DrawChar('Q', 0.3f, -0.25f, 0);
}

TEST_F(KivTextGL, ScreenshotMatchesTheGoldenImage) {
    MakeView(kWidth, kHeight);
    const std::string saved = KivHost_CurrentFolder();
    KivHost_SetCurrentFolder(std::string(KIV_SOURCE_DIR) + "/resources/Data");
    cKiv_Font text, icons;
    text.SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
    icons.SetGlyphs(KivFont_IconCharMap(), kKivFontMapFirst, kKivFontMapCount);
    ASSERT_TRUE(text.LoadGlyphTextures("font.jpg"));
    ASSERT_TRUE(icons.LoadGlyphTextures("icons.jpg"));
    KivHost_SetCurrentFolder(saved);
    EXPECT_NE(text.TextureNames()[0], 0u);

    DrawScene(text, icons);
    const std::vector<uint8_t> shot = ReadFrame();
    ASSERT_TRUE(
        KivHost_WriteImage(kShot, kKivHostImagePng, kWidth, kHeight, shot.data(), false, 1));
    if (const char* update = std::getenv("KIV_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(
            KivHost_WriteImage(kGolden, kKivHostImagePng, kWidth, kHeight, shot.data(), false, 1));
    }

    const std::string golden = KivTestHome::Get(kGolden);
    ASSERT_FALSE(golden.empty()) << kGolden;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(
        KivHost_ProbeImage(reinterpret_cast<const uint8_t*>(golden.data()), golden.size(), &w, &h));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    std::vector<float> expected(size_t(w) * h * 4, 0.0f);
    ASSERT_TRUE(KivHost_DecodeImage(reinterpret_cast<const uint8_t*>(golden.data()), golden.size(),
                                    w, h, expected.data()));
    // A small tolerance: rasterisers may round a few edge pixels differently.
    int64_t far = 0;
    double sum = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int got = shot[4 * i + 1 + c];
            const int want = int(std::lround(expected[4 * i + c] * 255));
            sum += std::abs(got - want);
            far += std::abs(got - want) > 24;
        }
    }
    EXPECT_LT(sum / (double(w) * h * 3), 0.5);
    EXPECT_LT(far, int64_t(w) * h * 3 / 500);
}

TEST_F(KivTextGL, ShadowPassLiesBehindAndLeavesTheStateAsFound) {
    MakeView(64, 64);
    const std::string saved = KivHost_CurrentFolder();
    KivHost_SetCurrentFolder(std::string(KIV_SOURCE_DIR) + "/resources/Data");
    cKiv_Font text;
    text.SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
    ASSERT_TRUE(text.LoadGlyphTextures("font.jpg"));
    KivHost_SetCurrentFolder(saved);
    glClearColor(0, 0, 0, 1);
    KivGL_ClearColorAndDepth();
    KivGL_EnableLighting(0);
    KivGL_EnableBlend(1);
    // A red shadow behind a blue letter, with mark-up that asks for green: the shadow keeps
    // its colour, the letter takes the mark-up's.
    cKiv_TextDisplay_SpriteQuad d(0x0000FF, nullptr, 0, 0.9f, 0.01f);
    d.SetFont(&text);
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
