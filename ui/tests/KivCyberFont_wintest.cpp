// The vector font's scenes in a real window under Xvfb, read back from the back buffer and
// compared with the same golden images as offscreen (cyber_*_window.png in the build folder).
#include "ui/tests/KivCyberScene.h"
#include "ui/tests/KivUiShotWindow.h"

namespace {

using namespace kivcyberscene;

TEST(KivCyberFontWindow, ScreenshotsMatchTheGoldenImages) {
    KivUiShotWindow window("wimblecraw vector font", kWidth, kHeight);
    ASSERT_TRUE(window.IsOpen());
    KivCyberFont_Reset();
    const struct {
        const char* name;
        void (*draw)();
    } scenes[] = {{"cyber_font_flat", DrawFlatSheet},
                  {"cyber_font_depth", DrawDepthSheet},
                  {"cyber_popup_help", DrawHelpOverButton}};
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.name);
        KivGL_SetDefaultState();
        s.draw();
        glReadBuffer(GL_BACK);
        const std::string name = s.name;
        KivUiShot_ExpectGolden(KivUiShot_Read(kWidth, kHeight), kWidth, kHeight,
                               std::string(KIV_BINARY_DIR) + "/" + name + "_window.png",
                               kFixtures + name + "_golden.png");
    }
    KivCyberFont_Reset();
}

} // namespace
