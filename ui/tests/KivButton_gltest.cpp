// Each button kind drawn on a real offscreen context leaves the GL state as the next element
// expects it: lighting and depth writes on, blending off, no emission, no polygon offset and
// the model-view stack where it was, also with a hovered 3d button tilted and pushed.
#include "platform/tests/KivGLViewTest.h"
#include "ui/KivButton.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivWindow.h"

#include <memory>

namespace {

void Clicked(cKiv_Window*, KivMouseZone*) {}

class KivButtonGL : public KivGLViewTest {};

TEST_F(KivButtonGL, EveryKindLeavesTheStateAsFound) {
    MakeView(200, 150);
    cKiv_Window window(nullptr);
    cKiv_MouseSurface* surface = window.GetMouseSurface();
    std::unique_ptr<cKiv_SimpleButton> kinds[3] = {std::make_unique<cKiv_SimpleButton_2d>(nullptr),
                                                   std::make_unique<cKiv_LiteButton_2d>(nullptr),
                                                   std::make_unique<cKiv_SimpleButton_3d>(nullptr)};
    kinds[2]->SetTilt(1);
    kinds[2]->SetPush(1);
    for (int frame = 0; frame < 2; ++frame) {
        surface->BeginFrame(0.1);
        gKiv_MouseSurface = surface;
        for (int k = 0; k < 3; ++k) {
            kinds[k]->DrawAt(0, 0, "Label", "Help", k + 1, Clicked, 0);
            EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
            GLboolean depthWrites = GL_FALSE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
            EXPECT_TRUE(depthWrites);
            GLfloat emission[4] = {1, 1, 1, 1}, units = 1;
            glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
            EXPECT_EQ(emission[0], 0);
            glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
            EXPECT_EQ(units, 0);
            GLint depth = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
            EXPECT_EQ(depth, 1);
        }
        gKiv_MouseSurface = nullptr;
        // Hovered from the next frame on: glow and push are at work.
        for (int id = 1; id <= 3; ++id) surface->FindZone(id)->state = kKivZoneHot;
    }
    EXPECT_EQ(surface->FindZone(1)->glow, 1.0);
    EXPECT_GT(surface->FindZone(3)->press, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
