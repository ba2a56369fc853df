// The text scene in a real window under Xvfb, read back from the back buffer and compared
// with the same golden image as offscreen ("text_window_screenshot.png" in the build folder).
#include "ui/tests/KivTextScene.h"
#include "ui/tests/KivUiShotWindow.h"

namespace {

using namespace kivtextscene;

TEST(KivTextWindow, ScreenshotMatchesTheGoldenImage) {
    KivUiShotWindow window("wimblecraw text", kWidth, kHeight);
    ASSERT_TRUE(window.IsOpen());
    Fonts fonts;
    ASSERT_TRUE(fonts.Load());
    DrawScene(fonts.text, fonts.icons);
    glReadBuffer(GL_BACK);
    const std::vector<uint8_t> shot = ReadFrame();
    ExpectGolden(shot, std::string(KIV_BINARY_DIR) + "/text_window_screenshot.png");
}

} // namespace
