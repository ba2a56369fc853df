// The studio's colour panels, Layer Controls over a 20-layer picture, a Classic Shades menu,
// and the Colors and Blend Modes menus at two levels each, over the studio's own layout in a
// real window under Xvfb (studio_panels.png and studio_menus.png in the build folder,
// compared with goldens).
#include "studio/tests/QvlStudioScene.h"

#include "studio/QvlBlendModes.h"
#include "studio/QvlColorPanels.h"
#include "studio/QvlColorsMenu.h"
#include "studio/QvlLayerControls.h"

namespace {

using namespace qvlstudiotest;

class StudioPanelsWindow : public StudioScene {
protected:
    // Twenty layers, the tenth current, the second hidden, each with a thumbnail.
    void TwentyLayers() {
        while (pic->CountLayers() < 20) pic->NewGfxLayer();
        int32_t n = 0;
        c_QvlLayer* tenth = nullptr;
        for (c_QvlLayer* l = pic->GetFirstLayer(); l; l = l->above) {
            const std::string name = "Layer " + std::to_string(++n);
            l->SetName(name.c_str());
            if (n > 3) {
                qvlviewtest::Fill(l, [n](int32_t x, int32_t y) {
                    const int32_t dx = x - kPicW / 2, dy = y - kPicH / 2;
                    const bool in = dx * dx + dy * dy < (20 + 2 * n) * (20 + 2 * n);
                    return QvlRgbaPixel{float(n % 3) / 2, float(n % 5) / 4, float(n % 7) / 6,
                                        in ? 1.0f : 0.0f};
                });
            }
            l->RefreshThumbnail();
            l->UploadThumbnail();
            if (n == 10) tenth = l;
        }
        pic->GetFirstLayer()->above->Hide();
        pic->SetCurrentLayer(tenth);
    }
};

TEST_F(StudioPanelsWindow, ColourPanelsLayerControlsAndAShadesMenu) {
    Open(3);
    ASSERT_TRUE(IsOpen());
    TwentyLayers();
    Frame(3);
    // Basic Colors is the third page of the Undo group.
    Click(12, kKivZoneTabBase + 2);
    Frame(20); // the window closes and opens again on that page
    EXPECT_EQ(static_cast<cKiv_Window_Panel*>(studio->GetWindow(12))->GetCurrentPage(), 2);
    // Classic Shades has no place in the layout: a window of its own over the picture.
    cKiv_Window_Panel* shades = desk->CreatePanelWindow(studio->GetPanelGadget());
    shades->SetRect(-0.2f, 0.2f, 0.3f, 0.16f);
    shades->SetAnimationTime(0);
    shades->AddHelpPanel("Classic Shades", "ClSha", 0x406080, QvlDrawClassicShadesPanel, 0);
    Frame(3);
    // The Layer Controls rows: layers 7 to 14, the tenth current.
    cKiv_Window* layers = studio->GetWindow(6);
    ASSERT_NE(layers, nullptr);
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_NE(layers->GetMouseSurface()->FindZone(11002 + 2 * k), nullptr) << k;
    KivMouseZone* seventh = layers->GetMouseSurface()->FindZone(11003);
    ASSERT_NE(seventh, nullptr);
    EXPECT_STREQ(reinterpret_cast<c_QvlLayer*>(seventh->intArg)->GetName(), "Layer 7");

    // The Blue shades menu, as its button opens it.
    const KivMouseZone* blue = nullptr;
    for (int32_t id = kKivZoneOk; id < kKivZoneOk + 200 && !blue; ++id) {
        const KivMouseZone* z = shades->GetMouseSurface()->FindZone(id);
        if (z && z->callback == QvlOpenShadesMenu && z->ptrArg &&
            std::string(static_cast<const char*>(z->ptrArg)) == "Shades Of Blue")
            blue = z;
    }
    ASSERT_NE(blue, nullptr);
    KivMouseZone opener = *blue;
    QvlOpenShadesMenu(shades, &opener);
    Frame(2);
    cKiv_Window* menu = desk->FindMenuWindow(reinterpret_cast<const KivMenuEntry*>(opener.intArg));
    ASSERT_NE(menu, nullptr);
    menu->SetPosition(0.25f, 0.12f);
    Frame(4);
    ExpectGolden("panels");
}

TEST_F(StudioPanelsWindow, ColorsAndBlendModesMenus) {
    Open(3);
    ASSERT_TRUE(IsOpen());
    TwentyLayers();
    pic->currentLayer->SetBlendMode(30);
    Frame(3);
    using kiv::tool::qvl::BlendModesMenuList;
    using kiv::tool::qvl::ColorsMenuList;
    struct Menu {
        KivMenuFactory factory;
        intptr_t level;
        float x, y;
    } menus[] = {{ColorsMenuList::Create, 0, -0.38f, 0.46f},
                 {ColorsMenuList::Create, 6, -0.08f, 0.46f},
                 {BlendModesMenuList::Create, 0, 0.2f, 0.46f},
                 {BlendModesMenuList::Create, 5, 0.56f, 0.46f}};
    for (const Menu& m : menus) {
        cKiv_Window_Lite* w = cKiv_Window_Lite::OpenMenu(desk, m.factory, m.level, 0);
        ASSERT_NE(w, nullptr);
        w->SetKeepOpen(1);
        w->SetPosition(m.x, m.y);
        Frame(1);
    }
    Frame(4);
    ExpectGolden("menus");
}

} // namespace
