// The desktop's frame on a real offscreen GL context: each window drawn in its own
// translation, back to front, and the GL state the busy message and the frame leave.
#include "platform/KivGLDraw.h"
#include "platform/tests/KivGLViewTest.h"
#include "ui/KivDesktop.h"

namespace {

uint32_t ColourOf(cKiv_Window* w) {
    return w->GetLayer() == kKivLayerPlain ? 0x2040F0 : 0xF04020;
}
// A 0.1-unit square at the window's centre.
void Square(cKiv_Window* w) {
    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    const KivGL_Vec3 v[4] = {
        {-0.05f, 0.05f, 0}, {0.05f, 0.05f, 0}, {-0.05f, -0.05f, 0}, {0.05f, -0.05f, 0}};
    KivGL_DrawFlatQuadFacing(v, ColourOf(w));
}

class KivDesktopGL : public KivGLViewTest {
protected:
    void SetUp() override {
        KivGLViewTest::SetUp();
        MakeView(400, 300);
        desk_ = new cKiv_Desktop(nullptr);
        desk_->SetAnimationTime(0);
        desk_->SetManageFrame(1);
        desk_->SetClearEachFrame(1);
    }
    void TearDown() override {
        KivDesktop_ResetForTests();
        KivGLViewTest::TearDown();
    }
    cKiv_Desktop* desk_ = nullptr;
};

TEST_F(KivDesktopGL, WindowsDrawInTheirOwnPlaceBackToFront) {
    cKiv_Window* back = desk_->OpenWindow(Square);
    back->SetRect(-0.2f, 0.1f, 0.3f, 0.3f);
    cKiv_Window* front = desk_->OpenWindow(Square);
    front->SetRect(-0.17f, 0.1f, 0.3f, 0.3f);
    front->SetLayer(kKivLayerPopup);
    glClearColor(0, 0, 0, 1);
    KivGL_ClearColorAndDepth();
    for (int i = 0; i < 3; ++i) desk_->Frame(0.01);
    // World (x, y) is pixel (200 + 300 x, 150 - 300 y).
    EXPECT_EQ(Pixel(200 - 75, 120), (KivRGBA{0x20, 0x40, 0xF0, 0xFF})); // back alone
    EXPECT_EQ(Pixel(200 - 45, 120), (KivRGBA{0xF0, 0x40, 0x20, 0xFF})); // front over back
    EXPECT_EQ(Pixel(200, 120), (KivRGBA{0, 0, 0, 0xFF}));
    GLint depth = 1;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "every window's translation is popped";
}

TEST_F(KivDesktopGL, TheBusyMessageLeavesLightingAndDepthOnAndBlendingOff) {
    desk_->OpenWindow(Square)->SetRect(0, 0, 0.2f, 0.2f);
    desk_->Frame(0.01);
    ASSERT_EQ(desk_->RunWithBusyMessage(nullptr, nullptr, 0, 1), kKivBusyQueued);
    desk_->Frame(0.01);
    EXPECT_EQ(desk_->GetBusyState(), 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
