// The drawing application's icons and texts drawn offscreen with the committed fonts: the size
// buttons' dots measured one by one, and the Options menu with its ticked check box, the
// About box and the column's icons against a golden image ("wimblecraw_labels_screenshot.png"
// in the build folder; KIV_UPDATE_GOLDEN=1 makes it the golden one).
#include "app/WimblecrawMenus.h"
#include "app/WimblecrawPanels.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivGLViewTest.h"
#include "platform/tests/KivScriptedHost.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivMenuWindow.h"
#include "ui/tests/KivTextScene.h"

namespace {

using namespace wimblecraw;

// Pixels whose red channel shows ink.
int64_t InkPixels(const std::vector<uint8_t>& argb) {
    int64_t n = 0;
    for (size_t i = 0; i < argb.size(); i += 4) n += argb[i + 1] > 127;
    return n;
}

class WimblecrawLabelsGL : public KivGLViewTest {
protected:
    // A view with both fonts' textures; the fonts keep their cell records to the end.
    void MakeViewWithFonts(int32_t width, int32_t height) {
        MakeView(width, height);
        ASSERT_TRUE(fonts_.Load());
        handlesAtStart_ = KivHandle_CountLive();
    }
    kivtextscene::Fonts fonts_;
};

TEST_F(WimblecrawLabelsGL, TheSizeButtonsDotsGrowWithTheSizeTheyStandFor) {
    constexpr int32_t kSide = 128;
    MakeViewWithFonts(kSide, kSide);
    KivGL_EnableLighting(0);
    KivGL_EnableBlend(1);
    cKiv_TextDisplay_SpriteQuad d(0xFFFFFF, nullptr, 0, 0.3f, 0);
    d.SetFont(&fonts_.icons);
    d.SetAlignment(0, 0);
    int64_t previous = 0;
    for (int32_t index = 0; index < kBrushSizes; ++index) {
        glClearColor(0, 0, 0, 1);
        KivGL_ClearColorAndDepth();
        d.DrawLine(BrushSizeLabel(index), 0, 0, 0);
        const int64_t area = InkPixels(KivUiShot_Read(kSide, kSide));
        EXPECT_GT(area, previous) << "size " << kBrushSizePerMille[index];
        previous = area;
    }
}

// A picture of what the user reads: the menu whose check box is ticked, the About box and the
// column's icons (sizes, layers, tools, menus).
cKiv_Font* gIconFont = nullptr;
void DrawIcons(cKiv_Window*) {
    static cKiv_TextDisplay_SpriteQuad* d = nullptr;
    if (!d) d = new cKiv_TextDisplay_SpriteQuad(0xF0F0F0, nullptr, 0, 0.06f, 0);
    d->SetFont(gIconFont);
    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_EnableBlend(1);
    float x = -0.55f;
    for (int32_t i = 0; i < kBrushSizes; ++i, x += 0.07f)
        d->DrawLine(BrushSizeLabel(i), x, 0.03f, 0);
    x = -0.55f;
    for (const char* label : {"0", "1", "2", "A", "B", "C", "a", "b", "c", "!", "$", ";", "&", "#",
                              "<", ">", "@", "*", "|"}) {
        d->DrawLine(label, x, -0.05f, 0);
        x += 0.06f;
    }
    KivGL_EnableLighting(1);
    KivGL_SetDepthMode(1);
    KivGL_EnableBlend(0);
}

TEST_F(WimblecrawLabelsGL, MenuAboutBoxAndIconsMatchTheGoldenImage) {
    constexpr int32_t kW = 800, kH = 600;
    MakeViewWithFonts(kW, kH);
    KivScriptedHost host;
    KivGrund_SetHost(&host);
    KivGrund_SetFullscreen(1); // the Fullscreen check box is ticked
    auto* desk = new cKiv_Desktop(&fonts_.text);
    desk->SetAnimationTime(0);
    desk->SetManageFrame(1);
    desk->SetClearEachFrame(1);
    cKiv_Window* icons = desk->OpenWindow(DrawIcons);
    icons->SetRect(0, -0.38f, 1.3f, 0.2f);
    gIconFont = &fonts_.icons;
    cKiv_Window_Lite* menu = cKiv_Window_Lite::OpenMenu(desk, MainMenu::Create, 0, 0);
    ASSERT_NE(menu, nullptr);
    menu->SetPosition(-0.45f, 0.15f);
    cKiv_Window_Info* about = cKiv_Window_Info::Open(AboutText(), 0);
    ASSERT_NE(about, nullptr);
    about->SetPosition(0.25f, 0.12f);
    for (int i = 0; i < 40; ++i) desk->Frame(0.01); // past the menu's opening
    KivUiShot_ExpectGolden(KivUiShot_Read(kW, kH), kW, kH,
                           std::string(KIV_BINARY_DIR) + "/wimblecraw_labels_screenshot.png",
                           std::string(KIV_TEST_SOURCE_DIR) +
                               "/fixtures/wimblecraw_labels_golden.png");
    KivDesktop_ResetForTests();
    cKiv_Window_Lite::ResetForTests();
    KivWindowInfo_ResetForTests();
    KivGrund_ResetForTests();
}

} // namespace
