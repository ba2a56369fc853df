// The buttons in a real window under Xvfb: a row per kind (flat plate, soft box, lit box with
// its tilt and push) in rest, hover and pressed states, drawn by a desktop window's content
// over a frame of the box primitive's forms, read back from the back buffer and compared
// with a golden image ("buttons_screenshot.png" in the build folder).
#include "platform/KivInput.h"
#include "ui/KivButton.h"
#include "ui/KivDesktop.h"
#include "ui/KivMouseSurface.h"
#include "ui/tests/KivTextScene.h"
#include "ui/tests/KivUiShotWindow.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int32_t kW = 640, kH = 480;
const std::string kGolden = std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/buttons_golden.png";
const std::string kShot = std::string(KIV_BINARY_DIR) + "/buttons_screenshot.png";
constexpr int32_t kHeld = 900; // the invisible zone the pressed buttons are linked to

struct Scene {
    kivtextscene::Fonts fonts;
    std::unique_ptr<cKiv_SimpleButton_2d> flat;
    std::unique_ptr<cKiv_LiteButton_2d> lite;
    std::unique_ptr<cKiv_SimpleButton_3d> lit;
    std::unique_ptr<cKiv_SimpleButton_3d> linked[3];
    cKiv_SimpleButton holder;
    cKiv_InterfaceShape shape;
};
Scene* gScene = nullptr;

void Clicked(cKiv_Window*, KivMouseZone*) {}

// Row r (0 flat, 1 soft, 2 lit), column c (0 rest, 1 hover, 2 pressed) has id 10 r + c + 1.
int32_t IdOf(int r, int c) {
    return 10 * r + c + 1;
}
float XOf(int c) {
    return -0.42f + 0.42f * float(c);
}
float YOf(int r) {
    return 0.26f - 0.22f * float(r);
}

void Content(cKiv_Window*) {
    Scene& s = *gScene;
    // Behind the rows: a framed panel of the box primitive.
    KivGL_EnableLighting(0);
    KivGL_SetDepthMask(0);
    KivGL_EnableBlend(1);
    s.shape.SetRelativeBevel(0.1f);
    s.shape.DrawBevelBoxAt(0, 0.04f, -0.05f, 1.28f, 0.78f, 0, 0x283040, 0xff101418);
    s.shape.DrawBevelFrameAt(0, 0.04f, -0.04f, 1.28f, 0.78f, 0, 0.04f, 0x00000000, 0xffa0b0c0);
    KivGL_EnableBlend(0);
    KivGL_SetDepthMask(1);
    KivGL_EnableLighting(1);
    s.holder.InvisibleZone(0.6f, -0.45f, 0.05f, 0.05f, nullptr, kHeld, Clicked, 0);
    const char* labels[3] = {"Rest", "Hover", "Pressed"};
    for (int c = 0; c < 3; ++c) {
        cKiv_SimpleButton* row[3] = {s.flat.get(), s.lite.get(),
                                     c == 2 ? s.linked[2].get() : s.lit.get()};
        for (int r = 0; r < 3; ++r) {
            cKiv_SimpleButton* b = row[r];
            b->SetLinkedId(c == 2 ? kHeld : 0);
            b->DrawAt(XOf(c), YOf(r), labels[c], "A button", IdOf(r, c), Clicked, 0);
        }
    }
    s.flat->SetLinkedId(0);
    s.lite->SetLinkedId(0);
}

TEST(KivButtonWindow, RowsOfEachKindInRestHoverAndPressed) {
    KivUiShotWindow window("wimblecraw buttons", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    {
        Scene scene;
        gScene = &scene;
        ASSERT_TRUE(scene.fonts.Load());
        cKiv_Font* font = &scene.fonts.text;

        scene.flat = std::make_unique<cKiv_SimpleButton_2d>(font);
        scene.flat->SetSize(0.34f, 0.1f, 0);
        scene.flat->SetColorPair(0x3050a0, 0x90b0ff);
        scene.flat->SetTextColor(0xffffff);
        scene.lite = std::make_unique<cKiv_LiteButton_2d>(font);
        scene.lite->SetSize(0.34f, 0.1f, 0);
        scene.lite->SetColorPair(0x206040, 0x40c080);
        scene.lite->SetTextColor(0xffffff);
        scene.lit = std::make_unique<cKiv_SimpleButton_3d>(font);
        scene.lit->SetSize(0.34f, 0.1f, 0.04f);
        scene.lit->SetColorPair(0xc06030, 0x804020);
        scene.lit->SetTextColor(0xffffe0);
        scene.lit->SetTilt(1);
        scene.lit->SetPush(1);
        for (auto& l : scene.linked)
            l.reset(static_cast<cKiv_SimpleButton_3d*>(scene.lit->Clone()));
        scene.holder.SetSize(0.05f, 0.05f, 0);

        auto* desk = new cKiv_Desktop(nullptr);
        desk->SetAnimationTime(0);
        cKiv_Window* win = desk->CreateWindow();
        win->SetRect(0, 0, KivGL_ViewPlane.width, 1);
        win->SetAnimationTime(0);
        win->SwitchContent(Content);
        auto frame = [&] {
            KivGL_ResetState();
            glClearColor(0.05f, 0.06f, 0.08f, 1);
            KivGL_ClearColorAndDepth();
            desk->Frame(1.0 / 30);
        };
        for (int i = 0; i < 3; ++i) frame();
        // Hold the zone the pressed column is linked to, then point at the hovered lit box's
        // upper right so that it tilts toward the pointer.
        KivStructMouseReport press{};
        press.x = int32_t((0.6f + KivGL_ViewPlane.width / 2) * kH);
        press.y = int32_t((0.5f + 0.45f) * kH);
        press.button = 1;
        press.mods = kKivModButtonLeft;
        press.happening = kKivMouseDown;
        KivInput_DispatchMouseReport(&press);
        cKiv_MouseSurface* surface = win->GetMouseSurface();
        for (int i = 0; i < 12; ++i) {
            // The hover column as the dispatch leaves a hovered zone.
            for (int r = 0; r < 3; ++r)
                if (KivMouseZone* z = surface->FindZone(IdOf(r, 1))) z->state = kKivZoneHot;
            frame();
        }
        glReadBuffer(GL_BACK);
        const std::vector<uint8_t> shot = KivUiShot_Read(kW, kH);
        KivUiShot_ExpectGolden(shot, kW, kH, kShot, kGolden);
        KivDesktop_ResetForTests();
        gScene = nullptr;
    }
}

} // namespace
