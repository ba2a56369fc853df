// The Edit, View, File, Portfolio and Help menus, headless over a real portfolio: the
// labels and states their refreshes write, the check boxes' bindings, the menus' own actions
// and the hooks of hide and quit.
#include "studio/tests/QvlPanelTest.h"

#include "studio/QvlHelpArticles.h"
#include "studio/QvlMenuActions.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlStudio.h"
#include "studio/QvlPortfolioPanel.h"
#include "studio/QvlStudioLayout.h"
#include "studio/QvlStudioSettings.h"

#include "picture/QvlLayer.h"
#include "picture/QvlSelectionOps.h"
#include "picture/QvlServices.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivPopupHelp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kiv::tool::qvl;
using kiv::ui::MenuList;

// The items of a tag, in list order.
std::vector<const KivMenuItem*> Tagged(const MenuList& list, int32_t tag) {
    // The tests keep these pointers across a refresh and read the new state through them, so they
    // count on a refreshed item staying at its address.
    std::vector<const KivMenuItem*> out;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.ItemAt(i)->tag == tag) out.push_back(list.ItemAt(i));
    return out;
}
// The first item whose whole label matches, or null. Items without a label are skipped, and a
// label that carries a count has to be given with that count.
const KivMenuItem* Labelled(const MenuList& list, const char* label) {
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (const char* l = list.ItemAt(i)->label; l && std::strcmp(l, label) == 0)
            return list.ItemAt(i);
    return nullptr;
}
// A null item or a null label gives an empty string, so a comparison works on text and a missing
// item fails the test in place of crashing it.
std::string Label(const KivMenuItem* it) {
    return it && it->label ? it->label : "";
}
// Runs an item's callback as a click would, but with a zone that holds just the two arguments and,
// by default, no window. The zone lives on the stack, so a callback tested this way must neither
// need a window nor keep the zone.
void Call(KivZoneCallback cb, intptr_t intArg, void* ptrArg = nullptr, cKiv_Window* w = nullptr) {
    KivMouseZone z;
    z.intArg = intArg;
    z.ptrArg = ptrArg;
    cb(w, &z);
}

class StudioMenus : public qvlpaneltest::PanelTest {
protected:
    // The base set-up comes first because it provides portfolio_. The picture gets a layer at
    // once, since the tests work on its current layer, and the picture count is cleared so that
    // none is carried over from an earlier test.
    void SetUp() override {
        PanelTest::SetUp();
        portfolio_->startupCounter = 1;
        pic_ = portfolio_->NewPic("First", 24, 16, kQvlPicAtEnd);
        pic_->NewGfxLayer();
        QvlAllPicturesCount = 0;
    }
    // These settings outlive the fixture, so each is put back here; otherwise a test that unfolds
    // a help section, sets a hook or picks a scheme would change the ones that run after it.
    void TearDown() override {
        std::memset(QvlHelpSectionFlags, 0, sizeof QvlHelpSectionFlags);
        QvlStudio_SetAppHooks(nullptr, nullptr);
        QvlSelectionOps_Reset();
        QvlStudio_ColorScheme = 3;
        PanelTest::TearDown();
    }
    c_QvlPic* AddPic(const char* name) {
        c_QvlPic* p = portfolio_->NewPic(name, 24, 16, kQvlPicAtEnd);
        p->NewGfxLayer();
        return p;
    }
    c_QvlPic* pic_ = nullptr;
};

// ---- Edit

TEST_F(StudioMenus, UndoAndRedoShowTheirCountsOrTheBareWord) {
    c_QvlLayer* l = pic_->currentLayer;
    // Three edits give three undo steps. Within an edit the order counts: the backup is taken
    // before the paint, the step is added while the painted layer and its backup still differ, and
    // the commit comes last.
    for (float seed : {1.0f, 2.0f, 3.0f}) {
        l->Pack(false);
        l->GetBackup();
        qvltest::Paint(l, seed);
        pic_->undo->AddStep(kQvlUndoRect, 0);
        l->CommitChanges();
    }
    // The rows run in sequence on one history, so each starts where the previous one ended: 3 undo
    // steps, then 2, 1 and 0, then one redo back to 1. Undo and redo counts add up to 3 in every
    // row, and a count of 0 drops the brackets and disables the item.
    struct Case {
        int32_t redo; // 1: one redo move before the refresh, 0: one undo move, -1: none
        const char *undoLabel, *redoLabel;
        int32_t undoOn, redoOn;
    } cases[] = {
        {-1, "Undo (3)", "Redo", 1, 0},    {0, "Undo (2)", "Redo (1)", 1, 1},
        {0, "Undo (1)", "Redo (2)", 1, 1}, {0, "Undo", "Redo (3)", 0, 1},
        {1, "Undo (1)", "Redo (2)", 1, 1},
    };
    EditMenuList menu(0);
    for (const Case& c : cases) {
        if (c.redo >= 0) pic_->undo->UndoRedo(c.redo);
        menu.RefreshChecks();
        // at() throws when the tag is missing, which fails the test cleanly where an index would
        // read past the end.
        const KivMenuItem* undo = Tagged(menu, 1).at(0);
        const KivMenuItem* redo = Tagged(menu, 2).at(0);
        EXPECT_EQ(Label(undo), c.undoLabel);
        EXPECT_EQ(Label(redo), c.redoLabel);
        EXPECT_EQ(undo->enabled, c.undoOn) << c.undoLabel;
        EXPECT_EQ(redo->enabled, c.redoOn) << c.redoLabel;
    }
}

TEST_F(StudioMenus, ACountLabelKeepsFourDigits) {
    // The buffer has no spare byte: "Undo (9999)" is 11 characters plus the terminator. The same
    // buffer is rewritten by each row, so 7 must leave no old digits behind, 0 must remove the
    // brackets, and 1000 must then add them again to the bare word.
    char label[12] = "Undo (9999)";
    for (auto [n, text] : std::vector<std::pair<int32_t, const char*>>{
             {12345, "Undo (9999)"}, {7, "Undo (7)"}, {0, "Undo"}, {1000, "Undo (1000)"}}) {
        QvlWriteCountLabel(label, n);
        EXPECT_STREQ(label, text) << n;
    }
}

TEST_F(StudioMenus, TheSelectionSwitchAndItsItemsFollowTheSelection) {
    // Three states: no selection layer at all, a layer that is hidden, and a visible one. The box
    // is enabled as soon as a layer exists, while its tick and the items of tag 5 need a visible
    // one. The last row goes back to no layer, to show that a refresh also takes the states away
    // again.
    enum Sel { kNone, kHidden, kShown };
    struct Case {
        Sel sel;
        int32_t boxOn, ticked, tag5On;
    } cases[] = {{kNone, 0, 0, 0}, {kHidden, 1, 0, 0}, {kShown, 1, 1, 1}, {kNone, 0, 0, 0}};
    for (intptr_t level : {0, 2}) {
        EditMenuList menu(level);
        // Without this the loop over the tagged items would pass on an empty list.
        ASSERT_FALSE(Tagged(menu, 5).empty());
        for (const Case& c : cases) {
            if (c.sel == kNone) {
                // The box may still hold the address of this layer's visible field from the row
                // before. The picture's pointer is cleared and the menu refreshed before anything
                // follows that address.
                delete pic_->selectionLayer;
                pic_->selectionLayer = nullptr;
            } else {
                ASSERT_NE(pic_->GetOrCreateSelectionLayer(), nullptr);
                pic_->selectionLayer->visible = c.sel == kShown;
            }
            menu.RefreshChecks();
            // A separator may carry the tag too, but its enabled state means nothing here.
            for (const KivMenuItem* it : Tagged(menu, 5))
                if (it->kind != kKivMenuSeparator) {
                    EXPECT_EQ(it->enabled, c.tag5On) << level << " " << Label(it);
                }
            // Only level 0 is checked for the box of tag 4; level 2 is here for its tag 5 items.
            if (level != 0) continue;
            const KivMenuItem* box = Tagged(menu, 4).at(0);
            EXPECT_EQ(box->enabled, c.boxOn) << c.sel;
            EXPECT_EQ(box->checked, c.ticked) << c.sel;
            EXPECT_EQ(box->argument, c.sel == kNone ? 0 : intptr_t(&pic_->selectionLayer->visible));
        }
    }
    // The modifiers' sub-menu item is one of them.
    EditMenuList top(0);
    EXPECT_EQ(Labelled(top, "All Selection Modifiers")->tag, 5);
}

TEST_F(StudioMenus, TheSelectionSwitchHidesAndShowsTheSelection) {
    ASSERT_NE(pic_->GetOrCreateSelectionLayer(), nullptr);
    pic_->selectionLayer->visible = 1;
    EditMenuList menu(0);
    // The refresh binds the box to the layer's visible field; before it there is no address to
    // hand to the callback.
    menu.RefreshChecks();
    const KivMenuItem* box = Tagged(menu, 4).at(0);
    Call(box->callback, box->argument);
    EXPECT_EQ(pic_->selectionLayer->visible, 0);
    // The callback flips the variable, not the item: the tick follows only with the next refresh.
    menu.RefreshChecks();
    EXPECT_EQ(box->checked, 0);
}

TEST_F(StudioMenus, WithoutAPictureNoCheckBoxPointsIntoOne) {
    ASSERT_NE(pic_->GetOrCreateSelectionLayer(), nullptr);
    EditMenuList edit(0);
    ViewMenuList view(0);
    edit.RefreshChecks();
    view.RefreshChecks();
    // Both menus must first be bound to the picture, or the zeros expected further down would
    // prove nothing.
    ASSERT_NE(Tagged(edit, 4).at(0)->argument, 0);
    ASSERT_EQ(Tagged(view, 3).at(1)->argument, intptr_t(&pic_->repeatY));
    // From here the addresses in both menus point into destroyed objects, so the refresh has to
    // replace them without reading through them.
    portfolio_->DestroyAllForTests();
    pic_ = nullptr;
    ASSERT_EQ(c_QvlPortfolio::CurrentPic(), nullptr);
    edit.RefreshChecks();
    view.RefreshChecks();
    EXPECT_EQ(Tagged(edit, 4).at(0)->argument, 0);
    EXPECT_EQ(Tagged(edit, 4).at(0)->enabled, 0);
    for (const KivMenuItem* it : Tagged(view, 3)) {
        EXPECT_EQ(it->argument, 0);
        EXPECT_EQ(it->checked, 0);
        Call(it->callback, it->argument); // a click does nothing
    }
}

TEST_F(StudioMenus, ASavepointTurnsCreateIntoReplaceAndEnablesTheOtherTwo) {
    // The second level can start from "Create Savepoint" again only because the first round ends
    // by destroying its savepoint.
    for (intptr_t level : {0, 3}) {
        EditMenuList menu(level);
        menu.RefreshChecks();
        std::vector<const KivMenuItem*> sp = Tagged(menu, 3);
        ASSERT_EQ(sp.size(), 3u);
        EXPECT_EQ(Label(sp[0]), "Create Savepoint");
        EXPECT_EQ(sp[1]->enabled + sp[2]->enabled, 0);
        // Each item carries its savepoint operation as its argument. The first creates or replaces
        // and the third destroys; the second is checked for its state only.
        ASSERT_TRUE(QvlSavepoint_Do(int32_t(sp[0]->argument)));
        menu.RefreshChecks();
        EXPECT_EQ(Label(sp[0]), "Replace Savepoint");
        EXPECT_EQ(sp[1]->enabled + sp[2]->enabled, 2);
        ASSERT_TRUE(QvlSavepoint_Do(int32_t(sp[2]->argument)));
        menu.RefreshChecks();
        EXPECT_EQ(Label(sp[0]), "Create Savepoint") << level;
    }
}

TEST_F(StudioMenus, TheQuickItemsCarryTheirOperationAndARecordMadeOnce) {
    struct Case {
        const char* label;
        QvlSelectionApplier applier;
        QvlSelectionOpPars* (*init)();
    } cases[] = {{"Grow medium", GrowSelection, InitSelectionGrowPars},
                 {"Shrink medium", ShrinkSelection, InitSelectionShrinkPars},
                 {"Blur medium", BlurSelection, InitSelectionBlurPars},
                 {"Invert", InvertSelection, InitSelectionInvertPars}};
    // The quick items stand both in the top menu and in the modifiers' sub-menu, and both copies
    // must lead to the same operation and record.
    EditMenuList top(0), modifiers(2);
    for (const Case& c : cases) {
        for (const MenuList* m :
             {static_cast<MenuList*>(&top), static_cast<MenuList*>(&modifiers)}) {
            const KivMenuItem* it = Labelled(*m, c.label);
            ASSERT_NE(it, nullptr) << c.label;
            EXPECT_EQ(it->callback, ApplySelectionOperation);
            EXPECT_EQ(it->argument, reinterpret_cast<intptr_t>(c.applier));
            // The record's address is compared, not its content: calling init again must return
            // the one the two menus already hold.
            EXPECT_EQ(it->data, intptr_t(c.init())) << c.label;
        }
    }
    // Paste waits for something to paste; the other four do not.
    top.RefreshChecks();
    EXPECT_EQ(Labelled(top, "Paste")->enabled, 0);
    EXPECT_EQ(Labelled(top, "Copy")->enabled, 1);
}

// ---- View

TEST_F(StudioMenus, ZoomItemsFollowTheViewMode) {
    // Only the current mode's factor decides the tick. Magnified by 4 ticks index 1 of 2, 4, 8 and
    // 16; reduced by 8 ticks index 2; reduced by 3 matches no item and ticks none. Modes without a
    // factor show "n/a", disabled, and the last row's factors of 16 tick nothing there.
    struct Case {
        uint8_t mode;
        int32_t magnify, reduce;
        const char* labels[4];
        int32_t enabled, ticked; // ticked: index of the ticked item, -1 none
    } cases[] = {
        {kQvlViewFitWhole, 4, 4, {"n/a", "n/a", "n/a", "n/a"}, 0, -1},
        {kQvlViewMagnified, 4, 2, {"2:1 (200%)", "4:1 (400%)", "8:1 (800%)", "16:1 (1600%)"}, 1, 1},
        {kQvlViewReduced, 4, 8, {"1:2 (50%)", "1:4 (25%)", "1:8 (12.5%)", "1:16 (6.25%)"}, 1, 2},
        {kQvlViewReduced, 4, 3, {"1:2 (50%)", "1:4 (25%)", "1:8 (12.5%)", "1:16 (6.25%)"}, 1, -1},
        {kQvlViewActualSize, 16, 16, {"n/a", "n/a", "n/a", "n/a"}, 0, -1},
    };
    ViewMenuList menu(0);
    for (const Case& c : cases) {
        pic_->viewMode = c.mode;
        pic_->magnifyFactor = c.magnify, pic_->reduceFactor = c.reduce;
        menu.RefreshChecks();
        std::vector<const KivMenuItem*> zoom = Tagged(menu, 2);
        ASSERT_EQ(zoom.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Label(zoom[i]), c.labels[i]) << int(c.mode) << " " << i;
            EXPECT_EQ(zoom[i]->enabled, c.enabled);
            EXPECT_EQ(zoom[i]->checked, int32_t(i) == c.ticked ? 1 : 0) << int(c.mode) << " " << i;
        }
        int32_t modes = 0;
        for (const KivMenuItem* it : Tagged(menu, 1)) {
            EXPECT_EQ(it->checked, it->argument == c.mode ? 1 : 0);
            modes += it->checked;
        }
        // Exactly one view mode is ticked, whatever the factors are.
        EXPECT_EQ(modes, 1);
    }
}

TEST_F(StudioMenus, AZoomItemChangesOnlyTheModesOwnFactor) {
    struct Case {
        uint8_t mode;
        intptr_t arg;
        int32_t magnify, reduce, dirty;
    } cases[] = {
        {kQvlViewReduced, 8, 4, 8, 1},
        {kQvlViewReduced, 8, 4, 8, 0}, // the same value: nothing to save
        {kQvlViewMagnified, 16, 16, 8, 1},
        {kQvlViewFitSide, 2, 16, 8, 0},
    };
    // The factors are set once and carry over from row to row: the 8 stored by the first row is
    // why the second changes nothing, and it is still there after the magnified row sets the other
    // factor to 16.
    pic_->magnifyFactor = pic_->reduceFactor = 4;
    for (const Case& c : cases) {
        pic_->viewMode = c.mode;
        // Cleared for each row, so that the flag tells about this one call.
        pic_->dirty = 0;
        Call(QvlSetZoomFactorAction, c.arg);
        EXPECT_EQ(pic_->magnifyFactor, c.magnify);
        EXPECT_EQ(pic_->reduceFactor, c.reduce);
        EXPECT_EQ(pic_->dirty, c.dirty);
    }
}

TEST_F(StudioMenus, TheSchemeListTicksTheCurrentSchemeAlsoAfterAFavourite) {
    QvlStudio_ColorScheme = 3;
    auto studio = std::make_unique<QvlStudio>(nullptr);
    ViewMenuList top(0), schemes(1);
    EXPECT_STREQ(schemes.GetTitle(), "UI Color Schemes");
    ASSERT_EQ(Tagged(schemes, 5).size(), 5u);
    const KivMenuItem* darkness = Labelled(top, "Darkness");
    ASSERT_NE(darkness, nullptr);
    Call(darkness->callback, darkness->argument);
    EXPECT_EQ(QvlStudio_ColorScheme, kQvlSchemeDarkness);
    // The favourite in the top menu and the full list must agree, so the tick has to come from the
    // current scheme and not from the item that was clicked.
    for (MenuList* m : {static_cast<MenuList*>(&top), static_cast<MenuList*>(&schemes)}) {
        m->RefreshChecks();
        for (const KivMenuItem* it : Tagged(*m, 5))
            EXPECT_EQ(it->checked, it->argument == kQvlSchemeDarkness ? 1 : 0) << Label(it);
    }
    // Destroyed by hand: left to the end of the scope, its destructor would run after the
    // services' reset.
    studio.reset();
    QvlServices_ResetForTests();
}

TEST_F(StudioMenus, TheRepeatAndPanelBoxesFlipTheirOwnInt) {
    ViewMenuList menu(0);
    menu.RefreshChecks();
    std::vector<const KivMenuItem*> repeat = Tagged(menu, 3);
    Call(repeat[1]->callback, repeat[1]->argument);
    EXPECT_EQ(pic_->repeatX, 0);
    EXPECT_EQ(pic_->repeatY, 1);
    menu.RefreshChecks();
    EXPECT_EQ(repeat[0]->checked, 0);
    EXPECT_EQ(repeat[1]->checked, 1);
    const KivMenuItem* extra = Labelled(menu, "Extra Panels");
    ASSERT_NE(extra, nullptr);
    // The panel switch outlives the test, so its value is saved and put back. No ASSERT may come
    // between the two, as it would return early and leave the switch flipped.
    const int32_t before = QvlStudio_ShowExtraPanels;
    Call(extra->callback, extra->argument);
    EXPECT_EQ(QvlStudio_ShowExtraPanels, !before);
    QvlStudio_ShowExtraPanels = before;
}

// ---- Portfolio

TEST_F(StudioMenus, TheAllPicturesLabelCarriesTheCount) {
    // One shared buffer is rewritten by each row, so a shorter label must leave nothing of a
    // longer one. A count of 1 shows no number, and 12345 keeps its first four digits.
    struct Case {
        int32_t count;
        const char* label;
    } cases[] = {{12, "All 12 Pictures"},
                 {1, "All Pictures"},
                 {12345, "All 1234 Pictures"},
                 {2, "All 2 Pictures"},
                 {9999, "All 9999 Pictures"}};
    for (const Case& c : cases) {
        QvlWriteAllPicturesLabel(c.count);
        EXPECT_STREQ(QvlAllPicturesLabel, c.label) << c.count;
    }
    // Through the refresh: one picture, then three; the level-1 title is the same text.
    PortfolioMenuList all(1);
    all.Refresh(1);
    EXPECT_STREQ(all.GetTitle(), "All Pictures");
    AddPic("Second");
    AddPic("Third");
    all.Refresh(1);
    EXPECT_STREQ(all.GetTitle(), "All 3 Pictures");
    // Three entries and not four: the second refresh replaces the entry made by the first.
    EXPECT_EQ(all.GetCount(), 3);
}

TEST_F(StudioMenus, TheSourceItemsFollowTheSourcePicture) {
    c_QvlPic* second = AddPic("Second");
    ASSERT_TRUE(portfolio_->SelectPic(pic_));
    PortfolioMenuList menu(0);
    menu.Refresh(0);
    // These two pointers are read again after each refresh below.
    std::vector<const KivMenuItem*> src = Tagged(menu, 2);
    ASSERT_EQ(src.size(), 2u);
    EXPECT_EQ(src[0]->enabled, 1);
    EXPECT_EQ(Label(src[1]), "Go To Source Pic");
    EXPECT_STREQ(src[1]->help, "No source pic selected.");
    EXPECT_EQ(src[1]->enabled, 0);

    // The current picture becomes the source. Selecting it again, or going to it, would then do
    // nothing, so both items are disabled until another picture is current.
    Call(src[0]->callback, src[0]->argument); // Select Source Pic
    menu.Refresh(0);
    EXPECT_EQ(portfolio_->sourcePicId, pic_->uniqueId);
    EXPECT_EQ(src[0]->enabled, 0);
    EXPECT_EQ(Label(src[1]), "This pic is selected.");
    EXPECT_EQ(src[1]->enabled, 0);

    ASSERT_TRUE(portfolio_->SelectPic(second));
    menu.Refresh(0);
    EXPECT_EQ(src[0]->enabled, 1);
    EXPECT_EQ(Label(src[1]), "Go To Source Pic");
    // The help line names the picture the item would lead to.
    EXPECT_STREQ(src[1]->help, "First");
    EXPECT_EQ(src[1]->enabled, 1);
    EXPECT_EQ(src[1]->argument, pic_->uniqueId) << "the picture travels as its id";
}

TEST_F(StudioMenus, ABookmarkShowsAfterTheMarkerTickedOnTheCurrentPicture) {
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // escape before it. In the label the second of the two equal bytes becomes a space, which
    // breaks up the pair that starts a mark-up code.
    c_QvlPic* second = AddPic("Se\xA4\xA4"
                              "Cond");
    ASSERT_TRUE(portfolio_->SelectPic(second));
    PortfolioMenuList menu(0);
    menu.Refresh(0);
    // The count without bookmarks. The marker is the last fixed item, so the first bookmark
    // appears at exactly this index.
    const int32_t built = menu.GetCount();
    EXPECT_EQ(menu.ItemAt(built - 1)->kind, kKivMenuMarker);
    std::vector<const KivMenuItem*> marks = Tagged(menu, 4);
    EXPECT_EQ(marks[0]->enabled, 1);
    EXPECT_EQ(marks[1]->enabled, 0);

    Call(marks[0]->callback, marks[0]->argument); // Bookmark Current Pic
    EXPECT_TRUE(second->IsBookmarked());
    menu.Refresh(0);
    ASSERT_EQ(menu.GetCount(), built + 1);
    const KivMenuItem* entry = menu.ItemAt(built);
    EXPECT_STREQ(entry->label, "Se\xA4 Cond") << "mark-up in a name shows as text";
    EXPECT_EQ(entry->argument, second->uniqueId);
    EXPECT_EQ(entry->checked, 1);
    EXPECT_EQ(marks[0]->enabled, 0);
    EXPECT_EQ(marks[1]->enabled, 1);

    ASSERT_TRUE(portfolio_->SelectPic(pic_));
    menu.Refresh(0);
    ASSERT_EQ(menu.GetCount(), built + 1) << "rebuilt, not added again";
    EXPECT_EQ(menu.ItemAt(built)->checked, 0);

    // Level 1 lists every picture, the current one ticked.
    PortfolioMenuList all(1);
    all.Refresh(1);
    ASSERT_EQ(all.GetCount(), 2);
    EXPECT_EQ(all.ItemAt(0)->checked, 1);
    EXPECT_EQ(all.ItemAt(1)->checked, 0);
    EXPECT_EQ(all.ItemAt(1)->callback, QvlGoToPicture);
}

TEST_F(StudioMenus, NeighbourAndLastViewedItemsNeedSomewhereToGo) {
    PortfolioMenuList menu(0);
    // An id of 0 stands for no last viewed picture. With a single picture there is no neighbour
    // either, so all these items are off.
    portfolio_->lastViewedId = 0;
    menu.Refresh(0);
    for (const KivMenuItem* it : Tagged(menu, 3)) EXPECT_EQ(it->enabled, 0);
    EXPECT_EQ(Tagged(menu, 1).at(0)->enabled, 0);
    AddPic("Second");
    portfolio_->lastViewedId = pic_->uniqueId;
    menu.Refresh(0);
    for (const KivMenuItem* it : Tagged(menu, 3)) EXPECT_EQ(it->enabled, 1);
    EXPECT_EQ(Tagged(menu, 1).at(0)->enabled, 1);
}

// ---- File

TEST_F(StudioMenus, TheFileMenuHasItsTwelveItemsAndTheQuickExportsStayOn) {
    FileMenuList menu(0);
    menu.RefreshChecks();
    ASSERT_EQ(menu.GetCount(), 12);
    // The kinds are written as plain numbers and in menu order, so a new or moved item needs a
    // change here. The window test also relies on the order: it tells Quit from Destroy Picture by
    // index 11.
    const int32_t kinds[] = {4, 4, 2, 4, 1, 1, 1, 2, 4, 2, 1, 1};
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(menu.ItemAt(i)->kind, kinds[i]) << i;
    for (int32_t i : {4, 5, 6}) {
        EXPECT_EQ(menu.ItemAt(i)->enabled, 1);
        EXPECT_NE(menu.ItemAt(i)->data, 0) << "the export block";
    }
}

// Counters at namespace scope, because the hooks are plain functions and a lambda passed as one
// cannot capture.
int32_t gHidden = 0, gQuit = 0;
void FakeHide(cKiv_Window*, KivMouseZone*) {
    ++gHidden;
}

TEST_F(StudioMenus, HideAndQuitGoThroughTheApplicationsHooks) {
    FileMenuList menu(0);
    const KivMenuItem* hide = Labelled(menu, "Hide");
    const KivMenuItem* quit = Labelled(menu, "Quit");
    gHidden = gQuit = 0;
    // The hooks are set after the menu was built, so the items must look them up at the click and
    // not store them when they are made.
    QvlStudio_SetAppHooks(FakeHide, [](cKiv_Window*, KivMouseZone*) { ++gQuit; });
    Call(hide->callback, 0);
    Call(quit->callback, 0);
    EXPECT_EQ(gHidden, 1);
    EXPECT_EQ(gQuit, 1);
    // The default quit: the desktop's quit sequence.
    QvlStudio_SetAppHooks(nullptr, nullptr);
    desk_->SetActive(0);
    Call(quit->callback, 0);
    EXPECT_TRUE(desk_->IsQuitting());
}

// ---- Help

TEST_F(StudioMenus, AHelpSectionFoldsAndUnfoldsWithTheMenuOpen) {
    cKiv_Window_Lite* menu = cKiv_Window_Lite::OpenMenu(desk_, HelpMenuList::Create, 0, 0);
    ASSERT_NE(menu, nullptr);
    Frames(2);
    const MenuList* list = menu->GetMenuList();
    // Holds a zone id, which is the item's index plus 1; that leaves 0 free to mean not found.
    int32_t header = 0;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        if (Label(list->ItemAt(i)) == "User Interface") header = i + 1;
    ASSERT_NE(header, 0);
    auto shown = [&] {
        int32_t n = 0;
        for (const KivMenuItem* it : Tagged(*list, 2)) n += !it->hidden;
        return n;
    };
    EXPECT_EQ(shown(), 0);
    // The first activation unfolds the section's four articles and the second folds them away
    // again.
    for (int32_t expect : {4, 0}) {
        ASSERT_EQ(menu->GetMouseSurface()->ActivateZone(header), 1);
        Frames(2);
        EXPECT_FALSE(menu->GetDeleteRequest() || menu->IsClosed());
        EXPECT_EQ(shown(), expect);
    }
    // The articles of tag 1 belong to another section and must stay folded.
    for (const KivMenuItem* it : Tagged(*list, 1)) EXPECT_EQ(it->hidden, 1);
}

TEST_F(StudioMenus, EveryArticleOpensWithItsYellowHeadingAndHasABody) {
    // The heading is the text between this lead and the closing codes searched for below. Here too
    // a literal is split so that the letter C does not join the hex escape.
    const std::string lead = "\xA4\xA4"
                             "C\xFF\xFF\x01\xA4\xA4WS\xA4\xA4HS";
    // Indexed directly by an article's section, so a sixth section needs a longer array as well as
    // a new expected count.
    int32_t perSection[5] = {};
    for (const QvlHelpArticle& a : QvlHelpArticles()) {
        ++perSection[a.section];
        const std::string text = a.text;
        ASSERT_EQ(text.compare(0, lead.size(), lead), 0) << a.title;
        const size_t end = text.find("\xA4\xA4h\xA4\xA4w\xA4\xA4"
                                     "c\r");
        ASSERT_NE(end, std::string::npos) << a.title;
        // About is left out because its heading need not repeat its title.
        if (std::strcmp(a.title, "About") != 0) {
            EXPECT_EQ(text.substr(lead.size(), end - lead.size()), a.title);
        }
        // The closing codes take 10 bytes from end, so this asks for more than 10 bytes of body
        // after them.
        EXPECT_GT(text.size(), end + 20) << a.title;
    }
    EXPECT_EQ(std::vector<int32_t>(perSection, perSection + 5),
              (std::vector<int32_t>{4, 5, 4, 7, 3}));
    HelpMenuList menu(0);
    for (int32_t i = 0; i < menu.GetCount(); ++i)
        if (menu.ItemAt(i)->kind == kKivMenuAction) {
            EXPECT_EQ(menu.ItemAt(i)->callback, cKiv_PopupHelp::HelpZoneCallback);
        }
}

} // namespace
