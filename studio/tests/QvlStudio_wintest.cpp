// The painting studio with its own layout in a real window under Xvfb: the layout over a
// three-layer picture in all five colour schemes (studio_scheme_<n>.png in the build folder,
// compared with goldens), the toggle tabs' right-click, and the Undo panel's buttons.
#include "studio/tests/QvlStudioScene.h"

#include "studio/QvlPictureInfoPanels.h"
#include "studio/QvlUndoRedo.h"
#include "ui/KivPopupHelp.h"

namespace {

using namespace qvlstudiotest;

// The menu bar and every panel group.
const int32_t kGroupSlots[] = {kQvlSlotMenuBar, 6, 3, 5, 10, 12, 9, 8, 14};

class StudioWindow : public StudioScene {};

TEST_F(StudioWindow, TheLayoutInEveryScheme) {
    Open(3);
    ASSERT_TRUE(IsOpen());
    for (int32_t scheme : {1, 2, 3, 4, 5}) {
        studio->SetColorScheme(scheme);
        Frame(3);
        ExpectGolden("scheme_" + std::to_string(scheme));
        if (scheme == 3) {
            EXPECT_EQ(studio->GetPanel(kQvlSlotPictureView, 0)->GetColor(), 0x404040u);
            EXPECT_EQ(studio->GetWindow(kQvlSlotPictureView)->GetFrameColour(), 0x404040u);
        }
    }
    EXPECT_EQ(QvlStudio_ColorScheme, 5);
}

TEST_F(StudioWindow, ARightClickOnATabHidesOrShowsEveryGroup) {
    Open(3);
    ASSERT_TRUE(IsOpen());
    Frame(3);
    // The check box of the menu bar's tab is its first zone with a callback.
    cKiv_Window* tab = studio->GetWindow(kQvlSlotMenuBarTab);
    int32_t id = 0;
    for (int32_t i = kKivZoneOk; i < kKivZoneOk + 20 && !id; ++i)
        if (KivMouseZone* z = tab->GetMouseSurface()->FindZone(i); z && z->callback) id = i;
    ASSERT_NE(id, 0);
    Click(kQvlSlotMenuBarTab, id, 2);
    Frame(2);
    EXPECT_EQ(QvlStudio_ShowMenuBar + QvlStudio_ShowMainPanels + QvlStudio_ShowExtraPanels, 0);
    for (int32_t slot : kGroupSlots) EXPECT_TRUE(studio->GetWindow(slot)->IsHidden()) << slot;
    EXPECT_FALSE(studio->GetWindow(kQvlSlotLayerSubstitute)->IsHidden());
    Shot("all_hidden");
    Click(kQvlSlotMenuBarTab, id, 2);
    Frame(2);
    EXPECT_EQ(QvlStudio_ShowMenuBar + QvlStudio_ShowMainPanels + QvlStudio_ShowExtraPanels, 3);
    for (int32_t slot : kGroupSlots) EXPECT_FALSE(studio->GetWindow(slot)->IsHidden()) << slot;
    // A left click flips the tab's own group only.
    Click(kQvlSlotMenuBarTab, id, 1);
    Frame(2);
    EXPECT_EQ(QvlStudio_ShowMenuBar, 0);
    EXPECT_EQ(QvlStudio_ShowMainPanels + QvlStudio_ShowExtraPanels, 2);
}

TEST_F(StudioWindow, TheBottomRowGivesWayToThePointerOverThePicture) {
    Open(3);
    ASSERT_TRUE(IsOpen());
    Frame(3);
    struct Case {
        float x, y;
        int32_t state;
    } cases[] = {
        {0.03f, 0.05f, 1}, // over the picture, in the middle of the view
        {-0.3f, 0.3f, 0},  // over the view beside the picture
        {0.03f, 0.05f, 1},
        {0.0f, 0.49f, 0}, // over the menu bar
    };
    for (const Case& c : cases) {
        Send(kKivMouseMove, c.x, c.y);
        Frame(2);
        EXPECT_EQ(studio->GetLayoutState(), c.state) << c.x << " " << c.y;
        for (int32_t slot : {5, 8, 9, 10, 12})
            EXPECT_EQ(studio->GetWindow(slot)->IsHidden(), c.state == 1) << slot;
        EXPECT_FALSE(studio->GetWindow(14)->IsHidden()) << "the Zoomer stays";
    }
}

TEST_F(StudioWindow, TheUndoPanelUndoesAFrameAfterItsMessage) {
    Open(3);
    ASSERT_TRUE(IsOpen());
    Frame(3);
    const int32_t undoSlot = 12;
    // Nothing to undo: the click shows the help and nothing else.
    EXPECT_STREQ(QvlUndoLabel(0), "Undo\r(0)");
    Click(undoSlot, kQvlCommandUndo);
    Frame(2);
    EXPECT_EQ(desk->GetBusyState(), 0);
    EXPECT_EQ(pic->undo->UndoCount(), 0);

    RecordStroke(10, 10, 20, 20);
    RecordStroke(40, 40, 10, 10);
    ASSERT_EQ(pic->undo->UndoCount(), 2);
    Frame();
    float x = 0, y = 0;
    ASSERT_TRUE(ZoneCentre(studio->GetWindow(undoSlot), kQvlCommandUndo, &x, &y));
    Send(kKivMouseDown, x, y);
    Frame(); // the press asks for the job; the message is drawn in this frame
    EXPECT_EQ(desk->GetBusyState(), 1);
    EXPECT_EQ(pic->undo->UndoCount(), 2);
    Send(kKivMouseUp, x, y);
    Frame(); // and the undo done in the next
    EXPECT_EQ(desk->GetBusyState(), 0);
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    EXPECT_EQ(pic->undo->RedoCount(), 1);
    Frame();
    Shot("undo_panel");
}

} // namespace
