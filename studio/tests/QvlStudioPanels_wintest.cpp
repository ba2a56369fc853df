// The studio's colour panels, Layer Controls over a 20-layer picture, a Classic Shades menu,
// and the Colors and Blend Modes menus at two levels each, in a real window under Xvfb. Two
// frames are compared with golden images ("studio_panels_screenshot.png" and
// "studio_menus_screenshot.png" in the build folder).
#include "studio/QvlBlendModes.h"
#include "studio/QvlColorPanels.h"
#include "studio/QvlColorsMenu.h"
#include "studio/QvlLayerControls.h"
#include "studio/QvlStudio.h"

#include "host/testing/KivTestHome.h"
#include "paint/QvlPicEditor.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivPanelWindow.h"
#include "ui/tests/KivTextScene.h"
#include "ui/tests/KivUiShot.h"
#include "ui/tests/KivUiShotWindow.h"

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int32_t kW = 800, kH = 600;

std::string Shot(const char* name) {
    return std::string(KIV_BINARY_DIR) + "/" + name + "_screenshot.png";
}
std::string Golden(const char* name) {
    return std::string(KIV_TEST_SOURCE_DIR) + "/fixtures/" + name + "_golden.png";
}

class QvlStudioPanelsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        KivHandle_InitTable();
        cKiv_Window_Lite::ResetForTests();
    }
    void TearDown() override {
        KivDesktop_ResetForTests();
        QvlServices_ResetForTests();
        cKiv_Window_Lite::ResetForTests();
        cKiv_ToolBox::ResetForTests();
        cQvl_PicEditor::ResetForTests();
    }
    cKiv_Window_Panel* Panel(cKiv_Desktop* desk, cKiv_InterfaceGadget* g, const char* title,
                             KivPanelCallback builder, float x, float y, float w, float h) {
        cKiv_Window_Panel* p = desk->CreatePanelWindow(g);
        p->SetRect(x, y, w, h);
        p->SetAnimationTime(0);
        p->AddHelpPanel(title, title, 0x406080, builder, 0);
        return p;
    }
    void Frames(const std::function<void()>& frame, int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    KivTestHome home_;
};

TEST_F(QvlStudioPanelsWindow, PanelsAndMenus) {
    KivUiShotWindow window("wimblecraw studio panels", kW, kH);
    ASSERT_TRUE(window.IsOpen());
    kivtextscene::Fonts fonts;
    ASSERT_TRUE(fonts.Load());
    auto* desk = new cKiv_Desktop(&fonts.text);
    desk->SetAnimationTime(0);
    auto frame = [desk] {
        KivGL_ResetState();
        glClearColor(0.05f, 0.06f, 0.08f, 1);
        KivGL_ClearColorAndDepth();
        desk->Frame(0.1);
    };
    auto view = std::make_unique<cQvl_PicEditor>();
    new cKiv_ToolBox();
    c_QvlPortfolio portfolio;
    c_QvlPic* pic = portfolio.NewPic("Panels", 32, 24, kQvlPicAtEnd);
    ASSERT_NE(pic, nullptr);
    while (pic->CountLayers() < 20) pic->NewGfxLayer();
    int32_t n = 0;
    for (c_QvlLayer* l = pic->GetFirstLayer(); l; l = l->above) {
        const std::string name = "Layer " + std::to_string(++n);
        l->SetName(name.c_str());
        // A disc of its own colour, for the thumbnails.
        l->Pack(false);
        auto* p = KivHandle_Ptr<float>(l->pixels);
        for (int32_t y = 0; y < l->height; ++y)
            for (int32_t x = 0; x < l->width; ++x) {
                float* px = p + 4 * (int64_t(y) * l->width + x);
                const int32_t dx = x - 16, dy = y - 12;
                if (dx * dx + dy * dy > 4 * (n + 20)) continue;
                px[0] = float(n % 3) / 2, px[1] = float(n % 5) / 4, px[2] = float(n % 7) / 6;
                px[3] = 1;
            }
        l->SetBlank(false);
        l->RefreshThumbnail();
        l->UploadThumbnail();
    }
    pic->SetCurrentLayer(pic->GetFirstLayer()->above->above->above->above); // the fifth
    pic->GetFirstLayer()->above->Hide();

    // The studio styles the panel builder and gives the panels their colours.
    auto studio = std::make_unique<kiv::tool::qvl::QvlStudio>(&fonts.text);
    QvlStudio_RegisterServices();
    cKiv_InterfaceGadget& gadget = *studio->GetPanelGadget();
    Panel(desk, &gadget, "Basic Colors", QvlDrawBasicColorsPanel, -0.45f, 0.3f, 0.34f, 0.2f);
    cKiv_Window_Panel* shades = Panel(desk, &gadget, "Classic Shades", QvlDrawClassicShadesPanel,
                                      -0.45f, 0.0f, 0.4f, 0.22f);
    Panel(desk, &gadget, "Layer Controls", QvlDrawLayerControlsPanel, 0, 0.05f, 0.36f, 0.8f);
    Frames(frame, 10);

    // The Blue shades menu, opened as its button opens it.
    const KivMouseZone* blue = nullptr;
    for (int32_t id = 100000000; id < 100000100 && !blue; ++id) {
        const KivMouseZone* z = shades->GetMouseSurface()->FindZone(id);
        if (z && z->callback == QvlOpenShadesMenu && z->ptrArg &&
            std::string(static_cast<const char*>(z->ptrArg)) == "Shades Of Blue")
            blue = z;
    }
    ASSERT_NE(blue, nullptr);
    KivMouseZone opener = *blue;
    QvlOpenShadesMenu(nullptr, &opener);
    Frames(frame, 2);
    cKiv_Window* shadesMenu =
        desk->FindMenuWindow(reinterpret_cast<const KivMenuEntry*>(opener.intArg));
    ASSERT_NE(shadesMenu, nullptr);
    shadesMenu->SetPosition(0.45f, 0.1f);
    Frames(frame, 10);
    glReadBuffer(GL_BACK);
    KivUiShot_ExpectGolden(KivUiShot_Read(kW, kH), kW, kH, Shot("studio_panels"),
                           Golden("studio_panels"));

    // The menus, in place of the panels.
    KivDesktop_ResetForTests();
    cKiv_Window_Lite::ResetForTests();
    desk = new cKiv_Desktop(&fonts.text);
    desk->SetAnimationTime(0);
    using kiv::tool::qvl::BlendModesMenuList;
    using kiv::tool::qvl::ColorsMenuList;
    struct Open {
        KivMenuFactory factory;
        intptr_t level;
        float x, y;
    } opens[] = {{ColorsMenuList::Create, 0, -0.62f, 0.45f},
                 {ColorsMenuList::Create, 6, -0.25f, 0.45f},
                 {BlendModesMenuList::Create, 0, 0.1f, 0.45f},
                 {BlendModesMenuList::Create, 5, 0.45f, 0.45f}};
    for (const Open& o : opens) {
        cKiv_Window_Lite* m = cKiv_Window_Lite::OpenMenu(desk, o.factory, o.level, 0);
        ASSERT_NE(m, nullptr);
        m->SetKeepOpen(1);
        m->SetPosition(o.x, o.y - 0.03f);
    }
    auto frame2 = [desk] {
        KivGL_ResetState();
        glClearColor(0.05f, 0.06f, 0.08f, 1);
        KivGL_ClearColorAndDepth();
        desk->Frame(0.1);
    };
    Frames(frame2, 10);
    glReadBuffer(GL_BACK);
    KivUiShot_ExpectGolden(KivUiShot_Read(kW, kH), kW, kH, Shot("studio_menus"),
                           Golden("studio_menus"));
}

} // namespace
