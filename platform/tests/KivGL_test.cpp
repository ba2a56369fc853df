// Drawing-state geometry and start-up rules that need no GL context.
#include "platform/KivGL.h"
#include "platform/KivGLView.h"
#include "host/HostGLWindow.h"

#include "host/testing/HostTestWindow.h"
#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>

namespace {

// The drawing state is global, so it is reset on both sides of each test: before, to start from
// known values, and after, so that no size, plane or redraw count reaches a later test.
class KivGLState : public ::testing::Test {
protected:
    void SetUp() override { KivGL_Reset(); }
    void TearDown() override { KivGL_Reset(); }
};

// The plane is always 1 unit high and centred, so its width equals the aspect: 1024x768 gives
// 1.3333, from -0.6667 to 0.6667.
TEST_F(KivGLState, PlaneFollowsTheViewAspect) {
    KivGL_CreateViewOrientation();
    const struct {
        int32_t w, h;
        float width;
    } cases[] = {{1024, 768, 1024.0f / 768}, {600, 600, 1}, {300, 600, 0.5f}};
    for (const auto& c : cases) {
        KivGL_ViewSize = {c.w, c.h};
        KivGL_SetProjection();
        EXPECT_FLOAT_EQ(KivGL_ViewPlane.width, c.width);
        EXPECT_FLOAT_EQ(KivGL_ViewPlane.left, -c.width / 2);
        EXPECT_FLOAT_EQ(KivGL_ViewPlane.right, c.width / 2);
        EXPECT_EQ(KivGL_ViewPlane.height, 1.0f);
        // The frustum spans the plane exactly at the eye's distance.
        EXPECT_FLOAT_EQ(KivGL_Projection.halfWidth * KivGL_Projection.eye /
                            KivGL_Projection.nearPlane,
                        c.width / 2);
        // By the same ratio as the width, 0.5 / 32 = 1/64: the eye is 32 near-plane distances
        // away.
        EXPECT_FLOAT_EQ(KivGL_Projection.halfHeight, 1.0f / 64);
    }
    // One redraw for each projection set; creating the orientation or assigning the size adds
    // none.
    EXPECT_EQ(KivGL_GetRedrawCount(), 3);
    EXPECT_EQ(KivGL_GetOrientation(), 0);
}

TEST_F(KivGLState, ProjectionWaitsForTheOrientationRecordAndADrawable) {
    KivGL_ViewSize = {1024, 768};
    KivGL_SetProjection();
    EXPECT_EQ(KivGL_GetRedrawCount(), 0);
    EXPECT_EQ(KivGL_ViewPlane.width, 0.0f);
    KivGL_CreateViewOrientation();
    // One zero side is enough to refuse; a zero height would otherwise divide the aspect by zero.
    for (KivGL_Size empty : {KivGL_Size{0, 0}, KivGL_Size{640, 0}, KivGL_Size{0, 480}}) {
        KivGL_ViewSize = empty;
        KivGL_SetProjection();
        EXPECT_EQ(KivGL_GetRedrawCount(), 0);
        EXPECT_EQ(KivGL_ViewPlane.width, 0.0f);
    }
}

TEST_F(KivGLState, UnitsPerCentimetre) {
    KivGL_CreateViewOrientation();
    KivGL_ViewSize = {1024, 768};
    KivGL_SetProjection();
    // At the fallback 0.025 cm per pixel, 768 pixels are 19.2 cm, and the plane's height of 1 unit
    // is spread over them.
    EXPECT_NEAR(KivGL_UnitsPerCmOfHeight(), 1 / 19.2f, 1e-6);
    EXPECT_NEAR(KivGL_UnitsPerCmOfHeight(), 0.05208f, 1e-5);
    EXPECT_FLOAT_EQ(KivGL_UnitsPerCm(), 0.0390625f);
    // Only the size changes here, with no new projection, and the result follows it. The longer
    // side counts: 800 * 0.025 = 20 cm, as 1024 gave 25.6 cm before.
    KivGL_ViewSize = {600, 800};
    EXPECT_FLOAT_EQ(KivGL_UnitsPerCm(), 1 / 20.0f);
}

TEST_F(KivGLState, CmPerPixelFallsBackWhenTheDisplayDoesNotKnowItsSize) {
    const struct {
        int32_t pixels;
        float mm;
        float expected;
    } cases[] = {{768, 0, 0.025f},    {0, 300, 0.025f},
                 {1080, -5, 0.025f},  {1080, 300, 300.0f / 10800},
                 {1024, NAN, 0.025f}, {1024, INFINITY, 0.025f}};
    // Millimetres become centimetres per pixel: 300 / 10 / 1080 = 0.0278. Infinity is in the table
    // because a check for a positive size alone would let it through.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(KivGL_MeasureCmPerPixel(c.pixels, c.mm), c.expected)
            << c.pixels << " px, " << c.mm << " mm";
    EXPECT_EQ(KivGL_CmPerPixel, 0.025f);
}

TEST_F(KivGLState, StartUpWithoutAContextFails) {
    KivGL_CreateViewOrientation();
    KivGL_ViewSize = {640, 480};
    // The orientation record and a drawable size are in place, so neither of them explains the
    // failure.
    EXPECT_EQ(KivGL_Init(0), -1);
    EXPECT_FALSE(KivGL_IsUp());
}

TEST(KivGLStartup, FailureIsAClearMessageAndANonZeroExit) {
    // The call ends the process, so the death test runs it in a child and matches the message
    // against its stderr.
    EXPECT_EXIT(KivHost_FailStartup("cannot create the OpenGL view", "no visual"),
                ::testing::ExitedWithCode(1),
                "wimblecraw: cannot create the OpenGL view: no visual");
}

TEST(KivGLStartup, AWindowWithoutOpenGLGivesNoView) {
    // The dummy video driver has no OpenGL at all: the context cannot be made.
    SDL_Window* window = KivTestWindow_Create("test", 64, 64, false, "dummy");
    ASSERT_NE(window, nullptr) << KivTestWindow_Error();
    EXPECT_EQ(cKiv_OurGLView::InitWithFrame(window), nullptr);
    EXPECT_STRNE(KivHost_GLWindowError(), "");
    EXPECT_EQ(KivGL_GetView(), nullptr);
    // A failed view does not take the window with it; the test still has to destroy it.
    KivTestWindow_Destroy(window);
}

} // namespace
