// The View, Navigation, Zoomer, Box Palette, Color Stacks and Portfolio panels over the
// studio's own layout on a three-layer picture in a real window under Xvfb: the Zoomer
// following the pointer and a box being dragged (studio_view_panels.png, studio_zoomer.png
// and studio_zoomer_box.png in the build folder, compared with goldens), and the Box Palette's
// gradient rebuilt after a change of picture and a resize.
#include "studio/tests/QvlStudioScene.h"

#include "paint/QvlToolShapes.h"
#include "paint/QvlToolBox.h"
#include "studio/QvlPalettePanels.h"
#include "studio/QvlPanelCatalog.h"
#include "studio/QvlPortfolioPanel.h"

namespace {

using namespace qvlstudiotest;

constexpr int32_t kColorStacksPage = 1; // the second page of the Current Picture group

class ViewPanelsWindow : public StudioScene {
protected:
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        StudioScene::TearDown();
    }
    void OpenAll() {
        Open(3);
        if (!IsOpen()) return;
        tools = new cKiv_ToolBox;
        tools->AddTool(new cQvl_Tool_Rectangle);
        tools->Init();
        QvlToolBox_RegisterServices();
        tools->ChooseTool(32, 1);
        const float paint[3] = {1.0f, 0.85f, 0.2f};
        std::copy(paint, paint + 3, tools->paint.primary);
        float* corners = pic->GetPaletteEntry(kQvlBoxPalette, 0, nullptr);
        const float box[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 3, 3}; // an HDR white corner
        std::copy(box, box + 12, corners);
        float* stacks = pic->GetPaletteEntry(kQvlColorStacks, 0, nullptr);
        for (int32_t i = 0; i < 20; ++i) {
            stacks[3 * i] = float(i % 5) / 4, stacks[3 * i + 1] = float(i / 5) / 3;
            stacks[3 * i + 2] = 0.5f;
        }
        Frame(3);
        Click(10, kKivZoneTabBase + kColorStacksPage);
        // The Portfolio panel has no place in the layout: a window of its own.
        portfolioWindow = desk->CreatePanelWindow(studio->GetPanelGadget());
        portfolioWindow->SetRect(-0.12f, 0.3f, 0.3f, 0.1f);
        portfolioWindow->SetAnimationTime(0);
        portfolioWindow->AddHelpPanel("Portfolio", "Pfo", 0x806040, QvlDrawPortfolioPanel, 0);
        Frame(40); // the group closes and opens again on the Color Stacks page
    }
    // A report at the screen place of a picture pixel.
    void SendAtPixel(uint8_t happening, int32_t px, int32_t py) {
        const float sx = float(view->originX + px) + 0.5f, sy = float(view->originY + py) + 0.5f;
        Send(happening, sx / kH - KivGL_ViewPlane.width / 2, 0.5f - sy / kH);
    }
    cKiv_ToolBox* tools = nullptr;
    cKiv_Window_Panel* portfolioWindow = nullptr;
};

TEST_F(ViewPanelsWindow, SixPanelsAndTheZoomerFollowingThePointer) {
    OpenAll();
    ASSERT_TRUE(IsOpen());
    portfolio->NewPic("Second", 40, 30, kQvlPicAtEnd);
    portfolio->SelectPic(pic);
    EXPECT_EQ(static_cast<cKiv_Window_Panel*>(studio->GetWindow(10))->GetCurrentPage(),
              kColorStacksPage);
    // The pointer over the Layer Controls: every panel shows, the Zoomer its slider.
    Send(kKivMouseMove, 0.2f - KivGL_ViewPlane.width / 2, 0.3f);
    Frame(4);
    ExpectGolden("view_panels");

    // Over the picture the bottom row gives way to the Zoomer, which follows the pointer.
    for (auto [px, py] : {std::pair{10, 10}, {60, 50}, {70, 55}}) {
        SendAtPixel(kKivMouseMove, px, py);
        Frame(2);
    }
    cKiv_Window* zoomer = studio->GetWindow(14);
    ASSERT_NE(zoomer, nullptr);
    EXPECT_NE(zoomer->GetMouseSurface()->FindZone(1000), nullptr) << "the coordinates";
    EXPECT_EQ(zoomer->GetMouseSurface()->FindZone(1001), nullptr);
    ExpectGolden("zoomer");

    // A box dragged from (10, 10) to (20, 15): the Zoomer shows its size while held.
    held = true;
    SendAtPixel(kKivMouseDown, 10, 10);
    Frame(1);
    SendAtPixel(kKivMouseMove, 15, 12);
    Frame(1);
    SendAtPixel(kKivMouseMove, 20, 15);
    Frame(2);
    EXPECT_NE(zoomer->GetMouseSurface()->FindZone(1001), nullptr) << "the box's size";
    ExpectGolden("zoomer_box");
    SendAtPixel(kKivMouseUp, 20, 15);
    held = false;
    Frame(2);
}

TEST_F(ViewPanelsWindow, TheGradientIsRebuiltForAnotherPictureAndANewSize) {
    OpenAll();
    ASSERT_TRUE(IsOpen());
    QvlPalettePanelData& data = QvlPanelCatalog_BoxPaletteData();
    ASSERT_NE(data.cachedGradient, nullptr);
    const KivGL_TileLayout before = KivGL_TiledTextureLayout(data.cachedGradient);
    const uint32_t firstTile = KivGL_TiledTextureNames(data.cachedGradient)[0];
    Frame(2);
    EXPECT_EQ(KivGL_TiledTextureNames(data.cachedGradient)[0], firstTile) << "kept";

    // Another picture with the same colours still rebuilds it.
    c_QvlPic* second = portfolio->NewPic("Second", 40, 30, kQvlPicAtEnd);
    second->CopyPalettes(pic);
    const int32_t oldId = data.pictureId;
    Frame(2);
    EXPECT_NE(data.pictureId, oldId);
    ASSERT_NE(data.cachedGradient, nullptr);

    // A resize rebuilds it at the new size; below 3 pixels there is none.
    cKiv_Window* w = studio->GetWindow(5);
    float x, y, ww, hh;
    w->GetRect(&x, &y, &ww, &hh);
    w->SetRect(x, y, ww * 0.8f, hh);
    Frame(2);
    ASSERT_NE(data.cachedGradient, nullptr);
    EXPECT_LT(KivGL_TiledTextureLayout(data.cachedGradient).texWidth, before.texWidth);
    EXPECT_EQ(KivGL_TiledTextureLayout(data.cachedGradient).texHeight, before.texHeight);
}

} // namespace
