// The program's OpenGL view on a real SDL window (under Xvfb): pixel format, size tracking,
// start-up, and the same drawing as offscreen, read back from the back buffer.
#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "platform/KivGLView.h"
#include "host/HostGL.h"
#include "host/HostGLWindow.h"

#include "host/testing/HostTestWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Each test gets a fresh window and reset drawing state, but creates the view itself, since
// creating it is part of what is tested.
class KivGLWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = KivTestWindow_Create("wimblecraw test", 320, 240, true);
        ASSERT_NE(window_, nullptr) << KivTestWindow_Error();
        KivGL_Reset();
        KivGL_CreateViewOrientation();
    }
    void TearDown() override {
        // The view goes before the window it was made on. Deleting null is harmless, so this also
        // holds when a test stopped before making a view.
        delete view_;
        KivGL_Reset();
        KivTestWindow_Destroy(window_);
    }
    SDL_Window* window_ = nullptr;
    // Owned by the fixture. A test that deletes the view itself has to set this to null, or
    // TearDown would delete it twice.
    cKiv_OurGLView* view_ = nullptr;
};

TEST_F(KivGLWindow, ViewHasThePixelFormatAndTracksItsSize) {
    view_ = cKiv_OurGLView::InitWithFrame(window_);
    ASSERT_NE(view_, nullptr) << KivHost_GLWindowError();
    EXPECT_EQ(KivGL_GetView(), view_);
    EXPECT_TRUE(KivHost_HasGLContext());
    EXPECT_EQ(KivGL_ViewSize.width, 320);
    EXPECT_EQ(KivGL_ViewSize.height, 240);
    // Depth and red are lower bounds, because a driver may grant more bits than were asked for.
    const KivTestGLAttributes format = KivTestWindow_GLAttributes();
    EXPECT_GE(format.depth, 16);
    EXPECT_EQ(format.doubleBuffer, 1);
    EXPECT_GE(format.red, 8);

    ASSERT_EQ(KivGL_Init(0), 0);
    EXPECT_NEAR(KivGL_ViewPlane.width, 320.0f / 240, 1e-6);
    // Xvfb may or may not report a physical size; either way the measure stays usable.
    EXPECT_TRUE(std::isfinite(KivGL_UnitsPerCm()) && KivGL_UnitsPerCm() > 0);
    int32_t w, h;
    float mm;
    EXPECT_TRUE(KivHost_GetMainDisplaySize(&w, &h, &mm));
    // These are the dimensions of the virtual screen, so the test needs Xvfb started at 1280 x
    // 1024.
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);

    // Counts are compared with this starting value, because start-up may already have counted
    // redraws. DrawRect adds one and Reshape adds the second.
    const int32_t counted = KivGL_GetRedrawCount();
    view_->DrawRect();
    EXPECT_EQ(KivGL_GetRedrawCount(), counted + 1);
    KivTestWindow_SetSize(window_, 400, 300);
    view_->Reshape();
    EXPECT_EQ(KivGL_ViewSize.width, 400);
    EXPECT_EQ(KivGL_ViewSize.height, 300);
    EXPECT_EQ(KivGL_GetRedrawCount(), counted + 2);
}

TEST_F(KivGLWindow, DrawsIntoTheBackBufferLikeOffscreen) {
    view_ = cKiv_OurGLView::InitWithFrame(window_);
    ASSERT_NE(view_, nullptr) << KivHost_GLWindowError();
    ASSERT_EQ(KivGL_Init(0), 0);
    KivGL_ClearColorAndDepth();
    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_Begin2D();
    const KivGL_Vec3 v[4] = {{10, 20, 0}, {50, 20, 0}, {10, 40, 0}, {50, 40, 0}};
    KivGL_DrawFlatQuadFacing(v, 0x3080F0);
    // Swapping left and right reverses the winding. If culling failed, this white quad would cover
    // the coloured one and the pixel checks would fail.
    const KivGL_Vec3 culled[4] = {v[1], v[0], v[3], v[2]};
    KivGL_DrawFlatQuadFacing(culled, 0xFFFFFF);
    KivGL_End2D();
    // Read before KivGL_Present, since the contents of the back buffer are undefined after a swap.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    auto pixel = [](int x, int y) {
        std::array<uint8_t, 3> rgb{};
        // GL counts rows from the bottom, so window row 20 is read at 240 - 1 - 20 = 219.
        glReadPixels(x, 240 - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    };
    EXPECT_EQ(pixel(10, 20), (std::array<uint8_t, 3>{0x30, 0x80, 0xF0}));
    EXPECT_EQ(pixel(49, 39), (std::array<uint8_t, 3>{0x30, 0x80, 0xF0}));
    EXPECT_EQ(pixel(50, 39), (std::array<uint8_t, 3>{0, 0, 0}));
    KivGL_Present();
    delete view_;
    view_ = nullptr;
    EXPECT_FALSE(KivHost_HasGLContext());
    EXPECT_EQ(KivGL_GetView(), nullptr);
}

} // namespace
