// The Picture Operations and Layer Operations menus over stack fixtures: which items the
// refreshes enable, the room flags they write, and every item chosen once.
#include "studio/QvlLayerCommandRunner.h"
#include "studio/QvlLayerDialogs.h"
#include "studio/QvlLayerOps.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlPictureCommandRunner.h"
#include "studio/QvlPictureDialogs.h"
#include "studio/QvlPictureOps.h"
#include "studio/QvlPictureSize.h"

#include "foundation/KivMemoryBudget.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlUndoTestUtil.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kiv::tool::qvl;

// Builds layer stacks for both menus and reads back what a refresh enables. The memory budget and
// the operation records are global, so they are put back around every test.
struct OpsMenus : qvltest::UndoTest {
    void SetUp() override {
        UndoTest::SetUp();
        QvlLayerOps_ResetForTests();
        QvlPictureOps_ResetForTests();
    }
    void TearDown() override {
        // Lifts the 1 MB budget that the room test sets. Done here, it also happens when an
        // assertion ends that test early.
        KivGrund_SetMemoryBudgetForTests(0);
        QvlLayerOps_ResetForTests();
        QvlPictureOps_ResetForTests();
        UndoTest::TearDown();
    }
    // Counts from the bottom layer, which is 0. An index past the top gives null, and a negative
    // one gives the bottom layer.
    static c_QvlLayer* LayerAt(c_QvlPic* p, int index) {
        c_QvlLayer* l = p->bottomLayer;
        while (l && index-- > 0) l = l->above;
        return l;
    }
    // Label to enabled state after a refresh.
    static std::map<std::string, int32_t> Enabled(kiv::ui::MenuList& m) {
        // The enabled states are only as fresh as the last refresh, so it has to come before the
        // items are read. The map is keyed by label, so two items with the same label in one menu
        // would fall together into one entry.
        m.Refresh(0);
        std::map<std::string, int32_t> on;
        for (int32_t i = 0; i < m.GetCount(); ++i)
            if (const KivMenuItem* it = m.ItemAt(i); it->kind != kKivMenuSeparator)
                on[it->label] = it->enabled;
        return on;
    }
    c_QvlPic* SecondPic() {
        c_QvlPic* keep = Pic();
        c_QvlPic* second = portfolio->NewPic("Second", 6, 4, kQvlPicAtEnd);
        second->NewGfxLayer();
        // Puts the earlier picture back as the current one, so callers can go on using Pic() for
        // the picture under test and the new one as its source.
        portfolio->SelectPic(keep);
        return second;
    }
    // A fresh stack of colour, colour and wax; the middle one current.
    static void Restack(c_QvlPic* p) {
        std::vector<c_QvlLayer*> old;
        // The old layers are gathered first, because a loop that deleted as it walked would read
        // the above link of a layer that is already gone.
        for (c_QvlLayer* l = p->bottomLayer; l; l = l->above) old.push_back(l);
        p->SetCurrentLayer(p->topLayer);
        p->NewGfxLayer();
        p->NewGfxLayer();
        p->NewWaxLayer();
        // The old layers go only after the three new ones exist, so the picture is never left
        // without a layer on the way.
        for (c_QvlLayer* l : old) delete l;
        p->SetCurrentLayer(LayerAt(p, 1));
    }
    // A visible selection with its left half selected.
    void SelectLeftHalf() {
        cQvl_Layer_Selection* s = Pic()->GetOrCreateSelectionLayer();
        s->Show();
        s->Pack(false);
        // The pointer is fetched after Pack, when the layer is in the form of one float per pixel
        // that the loop writes. 0.0 marks a pixel as selected. The halving is in whole numbers: a
        // width of 7 selects 3 columns.
        float* v = KivHandle_Ptr<float>(s->pixels);
        for (int32_t y = 0; y < s->height; ++y)
            for (int32_t x = 0; x < s->width / 2; ++x) v[y * s->width + x] = 0.0f;
    }
};

TEST_F(OpsMenus, BothMenusHoldTheirItemsInOrder) {
    PicOpsMenuList pic(0);
    LayerOpsMenuList layer(0);
    EXPECT_STREQ(pic.GetTitle(), "Picture Operations");
    EXPECT_STREQ(layer.GetTitle(), "Layer Operations");
    // The counts include separators: 15 here is 13 commands and 2 separators, and 19 below is 16
    // commands and 3 separators. The last test checks the 13 and the 16.
    EXPECT_EQ(pic.GetCount(), 15);
    EXPECT_EQ(layer.GetCount(), 19);
    EXPECT_STREQ(pic.ItemAt(14)->label, "Turn 90\xA1");
    EXPECT_STREQ(pic.ItemAt(14)->help, "Turn the current picture in full 90\xA1 steps.");
    EXPECT_EQ(pic.ItemAt(4)->kind, kKivMenuSeparator);
    EXPECT_EQ(layer.ItemAt(4)->kind, kKivMenuSeparator);
    EXPECT_EQ(layer.ItemAt(14)->kind, kKivMenuSeparator);
    EXPECT_STREQ(layer.ItemAt(2)->help,
                 "Make a copy of the source picture's current layer\rand add to this picture.\r"
                 "If there's insufficient memory, this operation\rmay reduce the size of the "
                 "whole picture,\rbut only as a last resort.\r\rTo select a source picture, go "
                 "to the Portfolio menu.");
}

TEST_F(OpsMenus, RefreshesEnableItemsByTheStack) {
    // Each case names only the items it expects to be disabled; an item missing from want has to
    // be enabled. In the first case Destroy is off because the stack has one colour layer, and
    // Merge Downwards because a filter layer lies below, while the wax layer above still takes an
    // upward merge.
    struct Case {
        const char* name;
        std::vector<int32_t> kinds; // bottom to top
        int current;
        bool source;
        std::map<std::string, int32_t> want; // the items that differ from all enabled
    } cases[] = {
        {"only colour layer between a filter and a wax layer",
         {kQvlLayerFilter, kQvlLayerGfx, kQvlLayerWax},
         1,
         true,
         {{"Destroy", 0}, {"Merge Downwards", 0}}},
        {"top of the stack (a wax layer)",
         {kQvlLayerGfx, kQvlLayerGfx, kQvlLayerWax},
         2,
         true,
         {{"Top Of Stack", 0}, {"Move Up", 0}, {"Merge Upwards", 0}}},
        {"bottom of the stack",
         {kQvlLayerGfx, kQvlLayerGfx, kQvlLayerWax},
         0,
         true,
         {{"Move Down", 0}, {"Bottom Of Stack", 0}, {"Merge Downwards", 0}}},
        {"no source picture",
         {kQvlLayerGfx, kQvlLayerGfx, kQvlLayerWax},
         1,
         false,
         {{"Transfer From Source Pic", 0}}},
        {"a wax layer between colour layers: nothing takes the upward merge",
         {kQvlLayerGfx, kQvlLayerWax, kQvlLayerGfx},
         1,
         true,
         {{"Merge Upwards", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a picture of its own, so no layers from an earlier case can affect the
        // result.
        c_QvlPic* p = portfolio->NewPic("Stack", 12, 8, 0);
        for (int32_t k : c.kinds) {
            if (k == kQvlLayerGfx) p->NewGfxLayer();
            if (k == kQvlLayerFilter) p->NewFilterLayer();
            if (k == kQvlLayerWax) p->NewWaxLayer();
        }
        p->SetCurrentLayer(LayerAt(p, c.current));
        // The source is a different picture from the one under test, and an id of 0 stands for no
        // source.
        portfolio->sourcePicId = c.source ? first->uniqueId : 0;
        LayerOpsMenuList menu(0);
        std::map<std::string, int32_t> on = Enabled(menu);
        // The separators are left out of the map. A size of 16 also proves that the labels are all
        // different, without which the lookup by label would hide an item.
        EXPECT_EQ(on.size(), 16u);
        for (auto& [label, state] : on) {
            // An item that is not in want falls back to 1, so one that is disabled by mistake
            // fails under its own label.
            const auto w = c.want.find(label);
            EXPECT_EQ(state, w == c.want.end() ? 1 : w->second) << label;
        }
    }
}

TEST_F(OpsMenus, PictureItemsFollowTheSourceAndTheSelection) {
    struct Case {
        const char* name;
        bool source, selection, hidden;
        int32_t palettes, crop;
    } cases[] = {
        {"neither", false, false, false, 0, 0},
        {"a hidden selection", false, true, true, 0, 0},
        {"a shown selection", false, true, false, 0, 1},
        {"a source picture", true, false, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c_QvlPic* p = portfolio->NewPic("Pic", 12, 8, 0);
        p->NewGfxLayer();
        if (c.selection) {
            // A new selection counts as shown, so only the hidden case needs another call. The
            // hidden case expects Crop To Selection to be off even though a selection exists.
            cQvl_Layer_Selection* s = p->GetOrCreateSelectionLayer();
            if (c.hidden) s->Hide();
        }
        portfolio->sourcePicId = c.source ? first->uniqueId : 0;
        PicOpsMenuList menu(0);
        std::map<std::string, int32_t> on = Enabled(menu);
        EXPECT_EQ(on["Palettes From Source Pic"], c.palettes);
        EXPECT_EQ(on["Crop To Selection"], c.crop);
        EXPECT_EQ(on["Duplicate Current"], 1);
    }
}

TEST_F(OpsMenus, TheRefreshWritesKindAndRoomIntoTheAddingRecords) {
    // 140 by 110 is 15400 pixels. At 16 bytes a pixel one more colour layer takes 246400 bytes,
    // and at 4 bytes a wax layer takes 61600; the 1 MB budget has to fall between the two needs.
    c_QvlPic* p = portfolio->NewPic("Big", 140, 110, 0);
    p->NewGfxLayer();
    p->NewWaxLayer();
    portfolio->sourcePicId = SecondPic()->uniqueId;
    LayerOpsMenuList menu(0);
    struct Case {
        int32_t budgetMB;
        int32_t shrinkNew, shrinkCopy;
    } cases[] = {
        {0, 0, 0},
        // One wax layer more fits at 4 bytes a pixel, a colour layer at 16 does not.
        {1, 1, 0},
    };
    // The 1 MB case has to come last, because the item chosen after the loop relies on the budget
    // and the shrink flag it leaves behind.
    for (const Case& c : cases) {
        KivGrund_SetMemoryBudgetForTests(c.budgetMB);
        std::map<std::string, int32_t> on = Enabled(menu);
        // Lack of room does not disable the item. It only sets the shrink flag in the record that
        // the command will read.
        EXPECT_EQ(on["New Standard Layer"], 1);
        EXPECT_EQ(gQvlNewStandardLayer.shrink, c.shrinkNew) << c.budgetMB;
        // The wax layer is current, so a copy of it is a wax layer. That is why the copy is judged
        // at the lower cost and does not need to shrink.
        EXPECT_EQ(gQvlDuplicateLayer.kind, kQvlLayerWax);
        EXPECT_EQ(gQvlDuplicateLayer.shrink, c.shrinkCopy) << c.budgetMB;
        EXPECT_EQ(gQvlTransferFromSourcePic.kind, kQvlLayerWax);
        EXPECT_EQ(gQvlTransferFromSourcePic.shrink, c.shrinkCopy) << c.budgetMB;
    }
    // Chosen with the flag set, the new layer first makes room.
    KivMouseZone item;
    const KivMenuItem* it = menu.ItemAt(0);
    item.intArg = it->argument;
    // The item's data is the record the refresh has just written, so the command sees its shrink
    // flag through this pointer.
    item.ptrArg = reinterpret_cast<void*>(it->data);
    it->callback(nullptr, &item);
    // The picture went from 140 to 110 wide to make room, and the new layer then came on top of
    // the two it had.
    EXPECT_EQ(Pic()->width, 110);
    EXPECT_EQ(Pic()->CountLayers(), 3);
}

TEST_F(OpsMenus, EveryItemRunsItsCommandOrOpensItsDialog) {
    using Target = intptr_t;
    // What each label must lead to. A null callback marks a dialog item, whose target is the
    // dialog function; otherwise the pair holds the callback and its argument. Items that share an
    // operation, such as the two Scale percentages, differ only in their record, which this table
    // does not compare.
    const std::map<std::string, std::pair<KivZoneCallback, Target>> picture = {
        {"Duplicate Current", {QvlPictureCommandRunner, QvlPictureOpArg(QvlDuplicatePictureOp)}},
        {"Rename", {nullptr, Target(QvlRenamePictureDialog)}},
        {"Default Palettes", {QvlPictureCommandRunner, QvlPictureOpArg(QvlPalettesOp)}},
        {"Palettes From Source Pic", {QvlPictureCommandRunner, QvlPictureOpArg(QvlPalettesOp)}},
        {"Margins", {nullptr, Target(QvlMarginsDialog)}},
        {"Crop", {nullptr, Target(QvlCropPictureDialog)}},
        {"Crop To Selection", {QvlPictureCommandRunner, QvlPictureOpArg(QvlCropOp)}},
        {"Scale", {nullptr, Target(QvlScalePictureDialog)}},
        {"Scale 50%", {QvlPictureCommandRunner, QvlPictureOpArg(QvlScalePictureOp)}},
        {"Scale 25%", {QvlPictureCommandRunner, QvlPictureOpArg(QvlScalePictureOp)}},
        {"Flip Horizontally", {QvlPictureCommandRunner, QvlPictureOpArg(QvlFlipPictureOp)}},
        {"Flip Vertically", {QvlPictureCommandRunner, QvlPictureOpArg(QvlFlipPictureOp)}},
        {"Turn 90\xA1", {nullptr, Target(QvlTurnPictureDialog)}},
    };
    // The four stack moves go to a callback of their own and carry a direction, where the other
    // commands carry an operation.
    const std::map<std::string, std::pair<KivZoneCallback, Target>> layer = {
        {"New Standard Layer", {QvlPictureCommandRunner, QvlPictureOpArg(QvlNewLayerOp)}},
        {"Duplicate Current", {QvlPictureCommandRunner, QvlPictureOpArg(QvlCopyLayerOp)}},
        {"Transfer From Source Pic", {QvlPictureCommandRunner, QvlPictureOpArg(QvlCopyLayerOp)}},
        {"Rename", {nullptr, Target(QvlRenameLayerDialog)}},
        {"Top Of Stack", {QvlMoveLayerAction, kQvlMoveToTop}},
        {"Move Up", {QvlMoveLayerAction, kQvlMoveUp}},
        {"Move Down", {QvlMoveLayerAction, kQvlMoveDown}},
        {"Bottom Of Stack", {QvlMoveLayerAction, kQvlMoveToBottom}},
        {"Flip Horizontally", {QvlLayerCommandRunner, QvlLayerOpArg(QvlFlipLayerOp)}},
        {"Flip Vertically", {QvlLayerCommandRunner, QvlLayerOpArg(QvlFlipLayerOp)}},
        {"Scroll", {nullptr, Target(QvlScrollLayerDialog)}},
        {"Scale", {nullptr, Target(QvlScaleLayerDialog)}},
        {"Clear", {QvlLayerCommandRunner, QvlLayerOpArg(QvlClearLayerOp)}},
        {"Merge Upwards", {QvlLayerCommandRunner, QvlLayerOpArg(QvlMergeLayerOp)}},
        {"Merge Downwards", {QvlLayerCommandRunner, QvlLayerOpArg(QvlMergeLayerOp)}},
        {"Destroy", {QvlLayerCommandRunner, QvlLayerOpArg(QvlDestroyLayerOp)}},
    };
    // The source picture and the shown selection are needed by the items that are disabled without
    // them. Otherwise the check that every chosen item is enabled would fail.
    portfolio->sourcePicId = SecondPic()->uniqueId;
    SelectLeftHalf();
    std::unique_ptr<kiv::ui::MenuList> menus[] = {
        std::unique_ptr<kiv::ui::MenuList>(PicOpsMenuList::Create(0)),
        std::unique_ptr<kiv::ui::MenuList>(LayerOpsMenuList::Create(0))};
    for (int m = 0; m < 2; ++m) {
        const auto& table = m == 0 ? picture : layer;
        int32_t chosen = 0;
        for (int32_t i = 0; i < menus[m]->GetCount(); ++i) {
            const KivMenuItem* it = menus[m]->ItemAt(i);
            if (it->kind == kKivMenuSeparator) continue;
            SCOPED_TRACE(it->label);
            ++chosen;
            const auto want = table.find(it->label);
            // Stops at a label missing from the table, since the iterator is read right below. A
            // new menu item therefore needs an entry here.
            ASSERT_NE(want, table.end());
            if (!want->second.first) {
                EXPECT_EQ(it->kind, kKivMenuDialog);
                EXPECT_EQ(it->argument, want->second.second);
                // Dialog items are only compared, not opened, as there is no desktop in this test.
                continue;
            }
            EXPECT_EQ(it->callback, want->second.first);
            EXPECT_EQ(it->argument, want->second.second);
            // Chosen on a middle colour layer between a colour and a wax layer.
            Restack(Pic());
            // Earlier commands may have merged, destroyed or moved layers, so the states and
            // records have to be worked out again for the new stack.
            menus[m]->Refresh(0);
            ASSERT_EQ(it->enabled, 1);
            c_QvlPic* before = Pic();
            // Taken after the new stack is built, so that any undo steps from building it do not
            // count as the command's work.
            const int32_t pics = portfolio->CountPics(), steps = Pic()->undo->UndoCount();
            KivMouseZone zone;
            zone.intArg = it->argument;
            zone.ptrArg = reinterpret_cast<void*>(it->data);
            it->callback(nullptr, &zone);
            // A command shows itself in one of three ways: another picture is current, the number
            // of pictures changed, or an undo step was added. The order matters: once another
            // picture is current, its undo count can't be compared with the one taken before.
            const bool ran = Pic() != before || portfolio->CountPics() != pics ||
                             Pic()->undo->UndoCount() > steps;
            EXPECT_TRUE(ran);
        }
        // Guards against a loop that passes because it met too few items: 13 picture commands and
        // 16 layer commands have to be seen.
        EXPECT_EQ(chosen, m == 0 ? 13 : 16);
    }
}

} // namespace
