// The scenes of the vector font's screenshots, drawn offscreen and in a real window against
// the same golden images: every glyph flat, every glyph extruded under the view's lights,
// and a popup help over a button.
#pragma once

#include "platform/KivGL.h"
#include "ui/KivCyberFont.h"
#include "ui/KivInterfaceShape.h"
#include "ui/KivPopupHelp.h"
#include "ui/KivTextDisplayCyber.h"
#include "ui/tests/KivUiShot.h"

#include <string>

namespace kivcyberscene {

constexpr int32_t kWidth = 1024, kHeight = 768;
const std::string kFixtures = std::string(KIV_SOURCE_DIR) + "/ui/tests/fixtures/";

inline void SetLayers(uint32_t front, uint32_t sides, uint32_t back) {
    const KivCyberLayer layers[3] = {
        {front, 0, 0, 0, 1, 1}, {sides, 0, 0, 0, 1, 1}, {back, 0, 0, 0, 1, 1}};
    KivCyberFont_SetLayers(layers);
}

inline void Clear() {
    glClearColor(0.08f, 0.1f, 0.14f, 1);
    KivGL_ClearColorAndDepth();
}

// Every glyph, 16 to a row, the glyph box h high and 0.625 h wide.
inline void DrawSheet(float h, float depth) {
    KivCyberFont_SetScale(0.625f * h, h, depth);
    int n = 0;
    for (int c = kKivCyberFirstCode; c < 256; ++c) {
        if (!KivCyberFont_Glyph(uint8_t(c))) continue;
        const float x = -0.6f + 0.08f * float(n % 16), y = 0.43f - 0.095f * float(n / 16);
        KivCyberFont_DrawGlyph(uint8_t(c), x, y, 0);
        ++n;
    }
}

inline void DrawFlatSheet() {
    KivCyberFont_Init();
    Clear();
    KivGL_EnableLighting(0);
    SetLayers(0xF0F0F0, 0, 0);
    DrawSheet(0.06f, 0);
}

inline void DrawDepthSheet() {
    KivCyberFont_Init();
    Clear();
    KivGL_EnableLighting(1);
    SetLayers(0xFFD040, 0x4080FF, 0xFF4040);
    KivGL_PushMatrix();
    KivGL_Translate(0.04f, 0, 0); // the turn brings the left column nearer the edge
    KivGL_RotateAboutAxis(-12, 0);
    KivGL_RotateAboutAxis(10, 1);
    DrawSheet(0.06f, 0.02f);
    KivGL_PopMatrix();
}

// A lit button with a vector-font label, hovered until its help shows (without a desktop
// font the help writes with the vector font too).
inline void DrawHelpOverButton() {
    const float bx = -0.25f, by = -0.1f, bw = 0.24f, bh = 0.07f;
    cKiv_PopupHelp help(nullptr);
    gKiv_PopupHelp = &help;
    cKiv_TextDisplay_Cyber label(0xFFFFFF, nullptr, 0, 0.035f, 0.006f);
    label.SetLabelPlacement(1);
    cKiv_InterfaceShape button;
    for (int frame = 0; frame < 16; ++frame) {
        Clear();
        KivGL_EnableLighting(1);
        button.DrawLitBoxAt(bx, by, 0, bw, bh, 0.03f, 0x3060A0, 0x204070, 0x102040, 1);
        KivGL_EnableLighting(0);
        label.DrawLine("PAINT", bx, by, 0.02f);
        help.ClearFrameRequest();
        help.Request(bx, by, 0, bw, bh, 0.03f, "Paint brush\r", "Hold the left button to paint.",
                     nullptr, 500);
        help.Frame(0.1);
    }
    gKiv_PopupHelp = nullptr;
}

} // namespace kivcyberscene
