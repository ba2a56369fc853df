// Blend-mode names, the lookup and its cache, the menu's sections and ticks, and the action.
#include "studio/QvlBlendModes.h"

#include "paint/QvlPicEditor.h"
#include "picture/tests/QvlUndoTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using kiv::tool::qvl::BlendModesMenuList;
using kiv::ui::MenuList;

// Only items with tag 1 are counted as modes, so separators and submenu entries drop out. The
// menu's order is kept, which the comparisons below depend on.
std::vector<int32_t> ModesOf(const MenuList& list) {
    std::vector<int32_t> modes;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.ItemAt(i)->tag == 1) modes.push_back(int32_t(list.ItemAt(i)->argument));
    return modes;
}

TEST(QvlBlendModeTable, FiftyFiveUniqueRowsEachInOneSection) {
    std::set<int32_t> numbers;
    int32_t tips = 0;
    for (const QvlBlendModeRow& row : QvlBlendModeTable) {
        // insert reports false for a number already in the set, so a duplicated row fails here
        // with its mode printed.
        EXPECT_TRUE(numbers.insert(row.mode).second) << row.mode;
        // The range 0 to 58 holds 59 numbers, and the gap 45 to 48 removes four, which leaves the
        // 55 expected below.
        EXPECT_TRUE(row.mode >= 0 && row.mode <= 58);
        EXPECT_FALSE(row.mode >= 45 && row.mode <= 48) << row.mode;
        tips += row.tip ? 1 : 0;
    }
    EXPECT_EQ(numbers.size(), 55u);
    EXPECT_EQ(tips, 20);

    std::vector<int32_t> all;
    // Levels 1 to 6 are the sections; level 0 is left out because the top menu repeats a selection
    // of the same modes.
    for (int32_t level = 1; level <= 6; ++level) {
        BlendModesMenuList menu(level);
        for (int32_t m : ModesOf(menu)) all.push_back(m);
    }
    // The sections together list the table in its own order, each mode once.
    ASSERT_EQ(all.size(), 55u);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], QvlBlendModeTable[i].mode) << i;
}

// The cases cover a name, a tip, a row without a tip (mode 1), a number inside the gap (47) and
// numbers just outside either end (59 and -1).
TEST(QvlBlendModeTable, LookupsGiveNamesTipsOrNothing) {
    struct Case {
        int32_t mode, wantTip;
        const char* text; // null: none
    } cases[] = {
        {0, 0, "Normal"},
        {1, 0, "Add (Linear Dodge)"},
        {1, 1, nullptr},
        {33, 0, "Pin Light"},
        {55, 1, "Also known as 'Hard Mix'."},
        {26, 1, "The background and blend layer will switch places during calculation."},
        {47, 0, nullptr},
        {59, 0, nullptr},
        {-1, 1, nullptr},
    };
    for (const Case& c : cases) {
        const char* t = QvlBlendModeText(c.mode, c.wantTip);
        if (c.text) {
            ASSERT_NE(t, nullptr) << c.mode;
            EXPECT_STREQ(t, c.text);
        } else {
            EXPECT_EQ(t, nullptr) << c.mode;
        }
    }
    // rfind with position 0 can match only at the start, so this checks the beginning of the tip
    // without fixing the rest of its text.
    EXPECT_EQ(std::string(QvlBlendModeText(0, 1)).rfind("This is the default blend mode", 0), 0u);
}

TEST(QvlBlendModeTable, ARepeatedLookupScansOnce) {
    // This first lookup fills the cache before the count is taken, so the result does not depend
    // on which tests ran earlier. The name and the tip of mode 40 then come from the same
    // remembered row.
    QvlBlendModeText(40, 0);
    const int32_t scans = QvlBlendModeScanCount();
    QvlBlendModeText(40, 1);
    QvlBlendModeText(40, 0);
    EXPECT_EQ(QvlBlendModeScanCount(), scans);
    QvlBlendModeText(41, 0);
    EXPECT_EQ(QvlBlendModeScanCount(), scans + 1);
    QvlBlendModeText(46, 0); // no row: scanned, and remembered
    QvlBlendModeText(46, 0);
    // Three more scans than at the start: one for mode 41 and one for each of the two lookups of
    // 46.
    EXPECT_EQ(QvlBlendModeScanCount(), scans + 3) << "a miss is not cached as a row";
}

TEST(QvlBlendModesMenu, TopMenuAndSections) {
    BlendModesMenuList top(0);
    EXPECT_STREQ(top.GetTitle(), "Blend Modes");
    std::string kinds;
    // Writes each item's kind as one digit, so the whole layout can be compared as a string. Each
    // "5" is a submenu entry followed by its modes as "1", and "2" stands between the six groups;
    // the fourteen "1" digits match the fourteen modes listed next.
    for (int32_t i = 0; i < top.GetCount(); ++i) kinds += char('0' + top.ItemAt(i)->kind);
    EXPECT_EQ(kinds, "5111"
                     "2"
                     "511"
                     "2"
                     "511"
                     "2"
                     "511"
                     "2"
                     "5111"
                     "2"
                     "511");
    EXPECT_EQ(ModesOf(top),
              (std::vector<int32_t>{0, 1, 3, 41, 42, 8, 9, 14, 15, 21, 28, 30, 35, 36}));
    EXPECT_STREQ(top.ItemAt(0)->label, "All Basic Blend Modes");
    EXPECT_EQ(top.ItemAt(0)->argument, 1);

    BlendModesMenuList darkroom(5);
    const std::vector<int32_t> d = ModesOf(darkroom);
    // The count has to hold before the entries at 12 and 13 are read, so this one is an assertion
    // that ends the test.
    ASSERT_EQ(d.size(), 14u);
    EXPECT_EQ(d[12], 32);
    EXPECT_EQ(d[13], 33);
    EXPECT_STREQ(darkroom.ItemAt(13)->label, "Pin Light");
    EXPECT_STREQ(darkroom.ItemAt(0)->help, "Click to select this blend mode.");
}

// ---- With a picture

struct BlendActionTest : qvltest::UndoTest {
    std::unique_ptr<cQvl_PicEditor> view;
    // The picture and its undo history come from the base fixture, so the editor is created after
    // them and destroyed before them. The reset then clears the editor's global state for the next
    // test.
    void SetUp() override {
        UndoTest::SetUp();
        view = std::make_unique<cQvl_PicEditor>();
    }
    void TearDown() override {
        view.reset();
        cQvl_PicEditor::ResetForTests();
        UndoTest::TearDown();
    }
    void Choose(int32_t mode) {
        KivMouseZone zone;
        zone.intArg = mode;
        // Cleared before each action, so a set flag afterwards can come only from this choice.
        view->rebuild = 0;
        QvlSetBlendModeAction(nullptr, &zone);
    }
};

TEST_F(BlendActionTest, ChoosingAModeCanBeUndoneAndRecompositesOnlyAVisibleLayer) {
    // The second pass hides the layer the first pass used. The first pass has undone its change by
    // then, so both start from the same blend mode, and each picks a different new one.
    for (bool hidden : {false, true}) {
        c_QvlLayer* l = Pic()->currentLayer;
        if (hidden) l->Hide();
        const int32_t undos = Undo()->UndoCount();
        const int32_t before = l->blendMode;
        Choose(hidden ? 21 : 30);
        // The current layer is fetched again after the action, and once more after the undo, so
        // that the checks do not rely on an older pointer.
        l = Pic()->currentLayer;
        EXPECT_EQ(l->blendMode, hidden ? 21 : 30);
        EXPECT_EQ(l->blendOn, 1);
        EXPECT_EQ(l->headerChanged, 1);
        EXPECT_EQ(view->rebuild, hidden ? 0 : 1) << hidden;
        EXPECT_EQ(Undo()->UndoCount(), undos + 1);
        Undo()->UndoRedo(0);
        EXPECT_EQ(Pic()->currentLayer->blendMode, before) << hidden;
    }
}

TEST_F(BlendActionTest, WithoutACurrentLayerNoStepIsRecorded) {
    Choose(3);
    const int32_t undos = Undo()->UndoCount();
    // Undoing the first choice leaves one redo step and one undo step fewer than counted. Had the
    // second choice recorded a step, the undo count would be back at the earlier number.
    Undo()->UndoRedo(0);
    ASSERT_EQ(Undo()->RedoCount(), 1);
    Pic()->currentLayer = nullptr;
    Choose(5);
    EXPECT_EQ(Undo()->UndoCount(), undos - 1);
    EXPECT_EQ(Undo()->RedoCount(), 1) << "the redo step stays";
}

TEST_F(BlendActionTest, TheTickFollowsTheCurrentLayer) {
    BlendModesMenuList menu(1);
    c_QvlLayer* bottom = Pic()->bottomLayer;
    c_QvlLayer* next = bottom->above;
    bottom->blendMode = 3, bottom->blendOn = 0; // ticked also while blending is off
    next->blendMode = 58;
    // Collects the arguments of all ticked items, so the comparisons also fail when an old tick
    // stays behind.
    auto ticked = [&] {
        std::vector<int32_t> t;
        for (int32_t i = 0; i < menu.GetCount(); ++i)
            if (menu.ItemAt(i)->checked) t.push_back(int32_t(menu.ItemAt(i)->argument));
        return t;
    };
    menu.RefreshChecks();
    EXPECT_EQ(ticked(), std::vector<int32_t>{3});
    // Both modes are in this section, so after the switch the tick has to move from 3 to 58 within
    // the same menu.
    Pic()->SetCurrentLayer(next);
    menu.RefreshChecks();
    EXPECT_EQ(ticked(), std::vector<int32_t>{58});
}

// This test uses no fixture, so there is no current picture. The tick is set by hand first,
// because a refresh that cleared the items would otherwise go unnoticed.
TEST(QvlBlendModesMenuAlone, WithoutAPictureTheRefreshLeavesTheItems) {
    BlendModesMenuList menu(1);
    menu.FindFirst(1);
    menu.SetChecked(1);
    menu.RefreshChecks();
    EXPECT_EQ(menu.ItemAt(0)->checked, 1);
}

} // namespace
