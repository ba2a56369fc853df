// The studio's layout on a desktop without a screen: what each show flag and layout state
// shows or hides, that a second layout makes nothing new, the substitutes left by hidden main
// groups, panel groups opened again, and the picture-view window.
#include "studio/QvlStudioLayout.h"

#include "paint/QvlPicEditor.h"
#include "picture/QvlServices.h"
#include "platform/KivGL.h"
#include "studio/QvlPalettePanels.h"
#include "studio/QvlPanelCatalog.h"
#include "studio/QvlPictureView.h"
#include "studio/QvlStudio.h"
#include "studio/QvlStudioSettings.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivMouseZone.h"
#include "ui/KivPanelWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kiv::tool::qvl::QvlStudio;

// The layout state is the test's.
struct TestStudio : QvlStudio {
    TestStudio() : QvlStudio(nullptr) {}
    int32_t GetLayoutState() override { return state; }
    int32_t state = 0;
};

constexpr int32_t kGroups[] = {3, 5, 6, 8, 9, 10, 12, 14};

class StudioLayout : public ::testing::Test {
protected:
    void SetUp() override {
        QvlServices_ResetForTests();
        QvlStudio_ColorScheme = 3;
        QvlStudio_ShowMenuBar = QvlStudio_ShowMainPanels = QvlStudio_ShowExtraPanels = 1;
        KivGL_ViewSize = {800, 600};
        KivGL_ViewPlane = {4.0f / 3, 1, -2.0f / 3, 0.5f, 2.0f / 3, -0.5f};
        new cKiv_Desktop(nullptr);
        view = new cQvl_PicEditor;
        studio = std::make_unique<TestStudio>();
    }
    void TearDown() override {
        studio.reset();
        cQvl_PicEditor::ResetForTests();
        KivDesktop_ResetForTests();
        KivMenu_Colours() = KivMenuColours{};
        KivGL_ViewPlane = {};
        QvlStudio_ShowMenuBar = QvlStudio_ShowMainPanels = QvlStudio_ShowExtraPanels = 1;
    }
    void Frame() { studio->UpdateFrame(); }
    void Relayout() {
        studio->RequestLayout();
        Frame();
    }
    bool Shown(int32_t slot) const {
        cKiv_Window_Panel* w = studio->GetWindow(slot);
        return w && !w->IsHidden();
    }
    float Width(int32_t slot) const {
        float w = 0, h = 0;
        studio->GetWindow(slot)->GetSize(&w, &h);
        return w;
    }
    // Every window of the desktop and every page of the panel windows.
    void Count(int32_t* windows, int32_t* pages) const {
        *windows = *pages = 0;
        for (cKiv_Window* w = gKiv_Desktop->GetBackMost(); w; w = w->GetNextInFront()) {
            ++*windows;
            if (w->IsPanelWindow()) *pages += static_cast<cKiv_Window_Panel*>(w)->GetPageCount();
        }
    }
    cQvl_PicEditor* view = nullptr;
    std::unique_ptr<TestStudio> studio;
};

TEST_F(StudioLayout, ASecondLayoutMakesNothingNew) {
    Relayout();
    int32_t windows = 0, pages = 0;
    Count(&windows, &pages);
    // Picture view, eight groups, menu bar, two substitutes, three tabs.
    EXPECT_EQ(windows, 15);
    // One page each but the groups of two and three ids.
    EXPECT_EQ(pages, 15 + 1 + 2);
    EXPECT_EQ(view->hostWindow, studio->GetWindow(kQvlSlotPictureView));
    view->SetHostWindow(nullptr);
    studio->state = 1;
    Frame(); // a changed state lays out again
    Relayout();
    int32_t windows2 = 0, pages2 = 0;
    Count(&windows2, &pages2);
    EXPECT_EQ(windows2, windows);
    EXPECT_EQ(pages2, pages);
    EXPECT_EQ(view->hostWindow, nullptr) << "the view is given its window once";
    EXPECT_EQ(studio->GetMainWindow(), kQvlSlotPictureView);
}

TEST_F(StudioLayout, ShowFlagsAndLayoutStateChooseTheSlotsShown) {
    struct Case {
        int32_t menuBar, main, extra, state;
        bool menuBarShown, mainShown, substitutesShown, bottomShown, zoomerShown;
    } cases[] = {
        {1, 1, 1, 0, true, true, false, true, true},
        // Over the picture the bottom row (not the Zoomer) gets out of the way.
        {1, 1, 1, 1, true, true, false, false, true},
        {0, 1, 1, 0, false, true, false, true, true},
        {1, 0, 1, 0, true, false, true, true, true},
        {1, 1, 0, 0, true, true, false, false, false},
        {1, 1, 0, 1, true, true, false, false, false},
        {0, 0, 0, 1, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        QvlStudio_ShowMenuBar = c.menuBar;
        QvlStudio_ShowMainPanels = c.main;
        QvlStudio_ShowExtraPanels = c.extra;
        studio->state = c.state;
        Relayout();
        const std::string name = std::to_string(c.menuBar) + std::to_string(c.main) +
                                 std::to_string(c.extra) + " state " + std::to_string(c.state);
        EXPECT_EQ(Shown(kQvlSlotMenuBar), c.menuBarShown) << name;
        EXPECT_EQ(Shown(6), c.mainShown) << name;
        EXPECT_EQ(Shown(3), c.mainShown) << name;
        EXPECT_EQ(Shown(kQvlSlotLayerSubstitute), c.substitutesShown) << name;
        EXPECT_EQ(Shown(kQvlSlotToolSubstitute), c.substitutesShown) << name;
        for (int32_t slot : {5, 8, 9, 10, 12}) EXPECT_EQ(Shown(slot), c.bottomShown) << name;
        EXPECT_EQ(Shown(14), c.zoomerShown) << name;
        for (int32_t tab : {kQvlSlotMainTab, kQvlSlotMenuBarTab, kQvlSlotExtraTab})
            EXPECT_TRUE(Shown(tab)) << name;
        EXPECT_TRUE(Shown(kQvlSlotPictureView)) << name;
    }
}

TEST_F(StudioLayout, HiddenMainGroupsLeaveThinSubstitutes) {
    QvlStudio_ShowMainPanels = 0;
    studio->Layout(); // the sizes it asks for, before the reflow fits them together
    for (int32_t slot : {kQvlSlotLayerSubstitute, kQvlSlotToolSubstitute, kQvlSlotMainTab,
                         kQvlSlotMenuBarTab, kQvlSlotExtraTab})
        EXPECT_NEAR(Width(slot), 0.015f, 1e-6f) << slot;
    EXPECT_EQ(studio->GetPanel(kQvlSlotLayerSubstitute, 0)->GetColor(), studio->GetUiColor(2));
    EXPECT_EQ(studio->GetPanel(kQvlSlotToolSubstitute, 0)->GetColor(), studio->GetUiColor(3));
    // A click on a substitute (its zone points at the main flag) shows the groups again.
    KivMouseZone zone;
    zone.ptrArg = &QvlStudio_ShowMainPanels;
    QvlTogglePanelGroupTab(studio->GetWindow(kQvlSlotLayerSubstitute), &zone);
    EXPECT_EQ(QvlStudio_ShowMainPanels, 1);
    Frame(); // the toggle asked for the layout
    EXPECT_TRUE(Shown(6));
    EXPECT_FALSE(Shown(kQvlSlotLayerSubstitute));
    studio->Layout();
    EXPECT_NEAR(Width(kQvlSlotMainTab), 0.18f, 1e-6f);
}

TEST_F(StudioLayout, ASchemeChangeRecoloursOnTheNextLayout) {
    Relayout();
    studio->SetColorScheme(1);
    EXPECT_EQ(studio->GetPanel(kQvlSlotPictureView, 0)->GetColor(), 0x404040u);
    Frame();
    EXPECT_EQ(studio->GetPanel(kQvlSlotPictureView, 0)->GetColor(), 0xa0b0c0u);
    EXPECT_EQ(studio->GetPanel(6, 0)->GetColor(), 0x6090b0u);  // Layer Controls: 2
    EXPECT_EQ(studio->GetPanel(12, 1)->GetColor(), 0xa06080u); // Tools: 3
    EXPECT_EQ(studio->GetPanel(14, 0)->GetColor(), 0xa0b0c0u); // Zoomer: 0
    studio->SetColorScheme(3);
    Frame();
    EXPECT_EQ(studio->GetPanel(kQvlSlotPictureView, 0)->GetColor(), 0x404040u);
}

TEST_F(StudioLayout, OpeningAGroupAgainOnlyRecoloursAndMoves) {
    studio->OpenPanelGroup(10, 0, 0, 0.2f, 0.2f, 0, 18, 13); // 13 is no panel
    cKiv_Window_Panel* w = studio->GetWindow(10);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetPageCount(), 2);
    EXPECT_EQ(studio->GetPanel(10, 1)->GetColor(), studio->GetUiColor(4));
    studio->SetUiColor(1, 0x123456);
    // Other ids: page 1 takes Layer Controls' colour, position 2 holds no page to colour.
    studio->OpenPanelGroup(10, 0.25f, 0.1f, 0.3f, 0.25f, 1, 6, 11);
    EXPECT_EQ(w->GetPageCount(), 2);
    EXPECT_EQ(studio->GetPanel(10, 0)->GetColor(), 0x123456u);
    EXPECT_EQ(studio->GetPanel(10, 1)->GetColor(), studio->GetUiColor(2));
    EXPECT_STREQ(studio->GetPanel(10, 1)->GetTitle(), "Color Stacks");
    EXPECT_TRUE(w->IsHidden());
    float x, y, width, height;
    w->GetRect(&x, &y, &width, &height);
    EXPECT_NEAR(x, 0.25f * KivGL_ViewPlane.width, 1e-6f);
    EXPECT_NEAR(y, 0.1f, 1e-6f);
    EXPECT_NEAR(width, 0.3f, 1e-6f);
    EXPECT_NEAR(height, 0.25f, 1e-6f);
    // The palette records start from palette 0 when their panel joins a window.
    QvlPanelCatalog_ColorStacksData().paletteNumber = 3;
    studio->OpenPanelGroup(30, 0, 0, 0.2f, 0.2f, 0, 18, 0);
    EXPECT_EQ(QvlPanelCatalog_ColorStacksData().paletteNumber, 0);
}

TEST_F(StudioLayout, TheCatalogue) {
    struct Case {
        int32_t id;
        const char* title;
        const char* shortTitle;
        int32_t colour;
    } cases[] = {
        {2, "Tools", "Tools", 3},
        {3, "Tool Settings", "Tstns", 3},
        {4, "Selection", "Sel", 3},
        {5, "Box Palette", "BxPal", 4},
        {6, "Layer Controls", "LayCtrl", 2},
        {7, "Effects", "Fx", 3},
        {8, "Navigation", "Nav", 1},
        {9, "View", "View", 1},
        {10, "Current Picture", "CurrPic", 1},
        {11, "Portfolio", "Pfo", 5},
        {12, "Undo", "Un", 1},
        {14, "Zoomer", "Zoom", 0},
        {15, "Basic Colors", "BasCol", 4},
        {16, "Classic Shades", "ClSha", 4},
        {17, "Coordinates", "Coor", 3},
        {18, "Color Stacks", "ColStx", 4},
    };
    for (const Case& c : cases) {
        const QvlPanelCatalogEntry* e = QvlPanelCatalog_Find(c.id);
        ASSERT_NE(e, nullptr) << c.id;
        EXPECT_STREQ(e->title, c.title);
        EXPECT_STREQ(e->shortTitle, c.shortTitle);
        EXPECT_EQ(e->colourIndex, c.colour) << c.id;
        EXPECT_NE(e->builder, nullptr) << c.id;
        EXPECT_EQ(e->data != nullptr, c.id == 5 || c.id == 18) << c.id;
    }
    for (int32_t id : {-1, 0, 1, 13, 19, 99}) EXPECT_EQ(QvlPanelCatalog_Find(id), nullptr) << id;
}

TEST_F(StudioLayout, TheFlagCallbackFlipsAndAsksForALayout) {
    Relayout();
    KivMouseZone zone;
    zone.ptrArg = &QvlStudio_ShowExtraPanels;
    QvlTogglePanelGroupFlag(nullptr, &zone); // no window: the toolkit's one studio
    EXPECT_EQ(QvlStudio_ShowExtraPanels, 0);
    Frame();
    EXPECT_FALSE(Shown(14));
    QvlTogglePanelGroupFlag(studio->GetWindow(kQvlSlotExtraTab), &zone);
    Frame();
    EXPECT_TRUE(Shown(14));
}

// The panels' row buttons carry the studio's label lift, 0.4 of a row above their faces: the
// 3d kind's own lift of 0.03 would float them off their buttons.
TEST_F(StudioLayout, RowButtonsCarryTheStudiosLabelLift) {
    const cKiv_InterfaceGadget* g = studio->GetPanelGadget();
    const cKiv_SimpleButton_3d* row = g->GetRowButton();
    EXPECT_FLOAT_EQ(row->GetTextLift(), 0.4f * 0.022f);
    EXPECT_FLOAT_EQ(row->GetTextDisplay()->GetDepth(), 0.4f * 0.022f);
}

TEST_F(StudioLayout, ButtonAnimationFollowsTheSetting) {
    for (int32_t on : {1, 0}) {
        QvlStudio_ButtonAnimation = on;
        Relayout();
        EXPECT_EQ(studio->GetPanelGadget()->GetRowButton()->GetTilt(), on);
        EXPECT_EQ(studio->GetPanelGadget()->GetRowButton()->GetPush(), on);
    }
}

} // namespace
