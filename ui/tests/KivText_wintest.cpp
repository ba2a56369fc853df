// The text scene in a real window under Xvfb, read back from the back buffer and compared
// with the same golden image as offscreen ("text_window_screenshot.png" in the build folder).
#include "host/HostGLWindow.h"
#include "host/testing/HostTestWindow.h"
#include "platform/KivGLView.h"
#include "ui/tests/KivTextScene.h"

namespace {

using namespace kivtextscene;

TEST(KivTextWindow, ScreenshotMatchesTheGoldenImage) {
    SDL_Window* window = KivTestWindow_Create("wimblecraw text", kWidth, kHeight, true);
    ASSERT_NE(window, nullptr) << KivTestWindow_Error();
    KivGL_Reset();
    KivGL_CreateViewOrientation();
    cKiv_OurGLView* view = cKiv_OurGLView::InitWithFrame(window);
    ASSERT_NE(view, nullptr) << KivHost_GLWindowError();
    ASSERT_EQ(KivGL_Init(0), 0);
    {
        Fonts fonts;
        ASSERT_TRUE(fonts.Load());
        DrawScene(fonts.text, fonts.icons);
        glReadBuffer(GL_BACK);
        const std::vector<uint8_t> shot = ReadFrame();
        ExpectGolden(shot, std::string(KIV_BINARY_DIR) + "/text_window_screenshot.png");
    }
    delete view;
    KivGL_Reset();
    KivTestWindow_Destroy(window);
}

} // namespace
