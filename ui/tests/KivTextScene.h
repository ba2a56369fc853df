// The text scene the screenshot tests draw (offscreen and in a real window) and its
// comparison with the golden image: a paragraph with mark-up colours and sizes, a help
// text wrapped into a box, a row of icons and a few single lines.
#pragma once

#include "host/HostGL.h"
#include "host/HostImage.h"
#include "host/HostText.h"
#include "host/testing/KivTestHome.h"
#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "ui/KivFont.h"
#include "ui/tests/KivUiShot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace kivtextscene {

constexpr int32_t kWidth = 640, kHeight = 480;
const std::string kGolden = std::string(KIV_SOURCE_DIR) + "/ui/tests/fixtures/text_golden.png";

// The two fonts with their strips from the committed Data folder.
struct Fonts {
    cKiv_Font text, icons;
    bool Load() {
        const std::string saved = KivHost_CurrentFolder();
        KivHost_SetCurrentFolder(std::string(KIV_SOURCE_DIR) + "/resources/Data");
        text.SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
        icons.SetGlyphs(KivFont_IconCharMap(), kKivFontMapFirst, kKivFontMapCount);
        const bool ok = text.LoadGlyphTextures("font.jpg") && icons.LoadGlyphTextures("icons.jpg");
        KivHost_SetCurrentFolder(saved);
        return ok;
    }
};

// The frame as bytes A, R, G, B from the top row down.
inline std::vector<uint8_t> ReadFrame() {
    return KivUiShot_Read(kWidth, kHeight);
}

inline void DrawScene(cKiv_Font& text, cKiv_Font& icons) {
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

// Writes the frame to `shotPath` and compares it with the golden image.
inline void ExpectGolden(const std::vector<uint8_t>& shot, const std::string& shotPath) {
    KivUiShot_ExpectGolden(shot, kWidth, kHeight, shotPath, kGolden);
}

} // namespace kivtextscene
