// The Effects and Tools menus at every level over the studio's own layout, and the blur,
// edge, bloom, Fantasy Look, Frost and splash effects at their defaults run from the Effects
// menus' items and dialogs on the seeded picture, in a real window under Xvfb
// (studio_<name>.png in the build folder, compared with goldens).
#include "studio/tests/QvlStudioScene.h"

#include "foundation/KivRandom.h"
#include "paint/QvlFxPars.h"
#include "paint/QvlTool.h"
#include "paint/QvlToolBox.h"
#include "studio/QvlMenuLists.h"

namespace {

using namespace qvlstudiotest;
using kiv::tool::qvl::EffectsMenuList;
using kiv::tool::qvl::ToolsMenuList;

struct NamedTool : cQvl_Tool {
    std::string label;
    explicit NamedTool(QvlToolId number) : label("Tool " + std::to_string(number)) {
        id = number;
        name = label.c_str();
    }
};

class EffectsToolsWindow : public StudioScene {
protected:
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        QvlFxPars_ResetForTests();
        StudioScene::TearDown();
    }
    void Tools() {
        auto* box = new cKiv_ToolBox();
        for (QvlToolId id = 1; id <= 54; ++id) box->AddTool(new NamedTool(id));
        box->primaryTool = box->secondaryTool = box->FindTool(1);
        box->ChooseTool(39, 2); // split on: the right button's mark
    }
    struct Menu {
        KivMenuFactory factory;
        intptr_t level;
        float x, y;
    };
    void OpenMenus(std::initializer_list<Menu> menus) {
        for (const Menu& m : menus) {
            cKiv_Window_Lite* w = cKiv_Window_Lite::OpenMenu(desk, m.factory, m.level, 0);
            ASSERT_NE(w, nullptr);
            w->SetKeepOpen(1);
            w->SetPosition(m.x, m.y);
            Frame(1);
        }
        Frame(4);
    }
    // The picture's part of the frame (the view shows it whole at 1:1 there), against its
    // golden.
    void ExpectPictureGolden(const std::string& name) {
        constexpr int32_t kX = 480, kY = 215, kCropW = 192, kCropH = 140;
        glReadBuffer(GL_BACK);
        const std::vector<uint8_t> frame = KivUiShot_Read(kW, kH);
        std::vector<uint8_t> crop(size_t(kCropW) * kCropH * 4);
        for (int32_t y = 0; y < kCropH; ++y)
            std::copy_n(&frame[(size_t(kY + y) * kW + kX) * 4], size_t(kCropW) * 4,
                        &crop[size_t(y) * kCropW * 4]);
        KivUiShot_ExpectGolden(crop, kCropW, kCropH, ShotPath(name),
                               std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/studio_" + name +
                                   "_golden.png");
    }
    void CloseMenus() {
        for (cKiv_Window* w = desk->GetBackMost(); w; w = w->GetNextInFront())
            if (w->IsMenuWindow()) {
                // A pinned menu stays open on Close.
                static_cast<cKiv_Window_Lite*>(w)->SetKeepOpen(0);
                w->Close();
            }
        Frame(30);
    }
};

TEST_F(EffectsToolsWindow, EffectsMenusAtEveryLevel) {
    Open(3);
    ASSERT_TRUE(IsOpen());
    Frame(3);
    OpenMenus({{EffectsMenuList::Create, 0, -0.42f, 0.46f},
               {EffectsMenuList::Create, 1, -0.12f, 0.46f},
               {EffectsMenuList::Create, 2, 0.2f, 0.46f},
               {EffectsMenuList::Create, 3, 0.5f, 0.46f}});
    ExpectGolden("effects_menus");
}

TEST_F(EffectsToolsWindow, ToolsMenusAtEveryLevel) {
    Open(3);
    ASSERT_TRUE(IsOpen());
    Tools();
    Frame(3);
    OpenMenus({{ToolsMenuList::Create, 0, -0.46f, 0.48f},
               {ToolsMenuList::Create, 1, -0.2f, 0.48f},
               {ToolsMenuList::Create, 2, 0.02f, 0.48f},
               {ToolsMenuList::Create, 3, 0.02f, 0.2f},
               {ToolsMenuList::Create, 4, 0.24f, 0.48f},
               {ToolsMenuList::Create, 5, 0.24f, 0.2f},
               {ToolsMenuList::Create, 6, 0.5f, 0.48f}});
    ExpectGolden("tools_menus_1");
    CloseMenus();
    OpenMenus({{ToolsMenuList::Create, 7, -0.46f, 0.48f},
               {ToolsMenuList::Create, 8, -0.2f, 0.48f},
               {ToolsMenuList::Create, 9, 0.02f, 0.48f},
               {ToolsMenuList::Create, 10, 0.3f, 0.48f},
               {ToolsMenuList::Create, 11, -0.2f, 0.1f}});
    ExpectGolden("tools_menus_2");
}

// Each effect from its row of the Effects menus: a dialog item opens the dialog and its OK
// runs the effect; the fixed item runs at once.
TEST_F(EffectsToolsWindow, TheNeighbourhoodEffectsFromTheMenus) {
    Open(3);
    ASSERT_TRUE(IsOpen());
    Frame(3);
    struct Run {
        intptr_t level;
        const char* label;
        const char* shot;
    } runs[] = {
        {1, "Gaussian Blur", "gaussian_blur"},
        {1, "Gaussian Blur medium", "gaussian_blur_medium"},
        {1, "Gaussian Blur With X & Y", "gaussian_blur_xy"},
        {1, "Sharpen", "sharpen"},
        {1, "Unsharp Mask", "unsharp_mask"},
        {1, "Unsharp Mask RGB With X & Y", "unsharp_mask_rgb"},
        {1, "Bloom RGB With X & Y", "bloom_rgb"},
        {2, "Motion Blur", "motion_blur"},
        {2, "Laplace", "laplace"},
        {3, "Neon Splash", "neon_splash"},
        {3, "Tropical Splash", "tropical_splash"},
        {3, "Funky Splash", "funky_splash"},
        {3, "Mother Of Pearl Splash", "mother_of_pearl_splash"},
        {3, "Frost", "frost"},
        {3, "Fantasy Look", "fantasy_look"},
    };
    const std::vector<qvlviewtest::PixelFn> layers = qvlviewtest::ThreeLayers(kPicH);
    // On the disc, the stripes hidden: what the effect does stays in sight.
    c_QvlLayer* l = pic->bottomLayer->above;
    l->above->Hide();
    for (const Run& r : runs) {
        SCOPED_TRACE(r.label);
        pic->SetCurrentLayer(l);
        qvlviewtest::Fill(l, layers[1]);
        l->AddChangedRect(0, 0, kPicW, kPicH);
        l->CommitChanges();
        QvlPicView_SetRebuild();
        KivRandom_SetState(0x5eed);
        cKiv_Window_Lite* menu =
            cKiv_Window_Lite::OpenMenu(desk, EffectsMenuList::Create, r.level, 0);
        ASSERT_NE(menu, nullptr);
        Frame(2);
        const kiv::ui::MenuList* list = menu->GetMenuList();
        int32_t row = -1;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (list->ItemAt(i)->label && std::string(list->ItemAt(i)->label) == r.label) row = i;
        ASSERT_GE(row, 0);
        const KivMenuItem item = *list->ItemAt(row);
        EXPECT_EQ(menu->GetMouseSurface()->ActivateZone(row + 1), 1);
        Frame(2);
        if (item.kind == kKivMenuDialog) {
            cKiv_Window* dialog =
                desk->FindDialog(reinterpret_cast<KivWindowContent>(item.argument));
            ASSERT_NE(dialog, nullptr);
            Frame(30);
            dialog->GetMouseSurface()->ActivateZone(kKivZoneOk);
        }
        Frame(8);
        CloseMenus();
        Frame(4);
        ExpectPictureGolden("effect_" + std::string(r.shot));
    }
}

} // namespace
