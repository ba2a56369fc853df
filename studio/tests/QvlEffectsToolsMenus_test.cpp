// The Effects and Tools menus: their items at every level, the fixed effects' own records,
// the tools the tool box has, the buttons' ticks and marks, and the Sub-Pixel Coords switch.
#include "studio/QvlMenuLists.h"

#include "paint/QvlFxDialogs.h"
#include "paint/QvlFxPars.h"
#include "paint/QvlPicEditor.h"
#include "paint/QvlTool.h"
#include "paint/QvlToolBox.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using kiv::tool::qvl::EffectsMenuList;
using kiv::tool::qvl::ToolsMenuList;
using kiv::ui::MenuList;

// The rows of a list: labels, "--" for a separator and ".." for a marker.
std::vector<std::string> Rows(const MenuList& list) {
    // A null label becomes "?" because building a std::string from a null pointer is undefined;
    // the row then shows up as a plain mismatch in the comparison.
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const KivMenuItem* it = list.ItemAt(i);
        if (it->kind == kKivMenuSeparator)
            rows.push_back("--");
        else if (it->kind == kKivMenuMarker)
            rows.push_back("..");
        else
            rows.push_back(it->label ? it->label : "?");
    }
    return rows;
}

// The factory returns a raw pointer that the caller owns, so it is wrapped at once. The level is
// the same number a submenu item carries in its argument, with 0 for the top menu.
std::unique_ptr<MenuList> Make(KivMenuFactory factory, intptr_t level) {
    return std::unique_ptr<MenuList>(factory(level));
}

// The comparison covers the whole row list, so order, separators and markers count as much as the
// labels. A favourite added to or moved in the top menu needs the same change here.
TEST(QvlEffectsMenu, TheTopMenuShowsEachSectionsFavourites) {
    const std::vector<std::string> want = {"All Adjustment Effects",
                                           "Brightness 125%",
                                           "Brightness 80%",
                                           "Contrast",
                                           "Contrast 125%",
                                           "..",
                                           "Saturation 125%",
                                           "Saturation 80%",
                                           "Gaussian Blur",
                                           "Gaussian Blur medium",
                                           "Sharpen",
                                           "--",
                                           "All Classic Effects",
                                           "Motion Blur",
                                           "Roughen",
                                           "Noise",
                                           "Completely Erase",
                                           "Laplace",
                                           "--",
                                           "All Modern Effects",
                                           "Tropical Splash",
                                           "Mother Of Pearl Splash",
                                           "Frost"};
    auto menu = Make(EffectsMenuList::Create, 0);
    EXPECT_STREQ(menu->GetTitle(), "Effects");
    EXPECT_EQ(Rows(*menu), want);
    // The All items open their own levels.
    for (int32_t i = 0; i < menu->GetCount(); ++i) {
        const KivMenuItem* it = menu->ItemAt(i);
        // Only submenu rows carry a level in their argument. The range 1 to 3 matches the levels
        // the next test walks; a 0 here would make the menu open itself again.
        if (it->kind != kKivMenuSubmenu) continue;
        EXPECT_EQ(it->submenuFactory, EffectsMenuList::Create);
        EXPECT_GE(it->argument, 1);
        EXPECT_LE(it->argument, 3);
    }
}

// The sections together hold each of the 24 dialogs once; every fixed item runs the road
// with its effect's driver.
TEST(QvlEffectsMenu, TheSectionsHoldEveryDialogOnce) {
    // Keyed by the item's argument, which for a dialog item is its content function cast to an
    // integer, so the same dialog in two sections counts 2 under one key.
    std::map<intptr_t, int> dialogs;
    int fixed = 0;
    for (intptr_t level = 1; level <= 3; ++level) {
        auto menu = Make(EffectsMenuList::Create, level);
        for (int32_t i = 0; i < menu->GetCount(); ++i) {
            const KivMenuItem* it = menu->ItemAt(i);
            if (it->kind == kKivMenuDialog) ++dialogs[it->argument];
            if (it->kind == kKivMenuAction) {
                ++fixed;
                // Every fixed item shares this callback. What sets one apart is the driver in its
                // argument and the address of its parameter record in data, so neither may be
                // zero.
                EXPECT_EQ(it->callback, cQvl_FxBox::ApplyEffect) << it->label;
                EXPECT_NE(it->argument, 0) << it->label;
                EXPECT_NE(it->data, 0) << it->label;
            }
        }
    }
    EXPECT_EQ(fixed, 8);
    // The size has to be checked before the loop below, since operator[] adds an entry of 0 for a
    // dialog that no section holds. Equal sizes with a count of 1 for each table entry also rule
    // out a menu dialog that the table lacks.
    ASSERT_EQ(dialogs.size(), size_t(kQvlFxDialogCount));
    const QvlFxDialogEntry* table = QvlFx_Dialogs();
    for (int32_t i = 0; i < kQvlFxDialogCount; ++i)
        EXPECT_EQ(dialogs[reinterpret_cast<intptr_t>(table[i].content)], 1) << table[i].title;
    EXPECT_EQ(Rows(*Make(EffectsMenuList::Create, 3)),
              (std::vector<std::string>{"Neon Splash", "Tropical Splash", "Funky Splash",
                                        "Mother Of Pearl Splash", "--", "Frost", "Fantasy Look"}));
}

// Returns the first row with this label, or null if there is none. Rows without a label are
// skipped before the string comparison.
const KivMenuItem* Find(const MenuList& list, const char* label) {
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.ItemAt(i)->label && std::string(list.ItemAt(i)->label) == label)
            return list.ItemAt(i);
    return nullptr;
}

// A fixed item's record is its own, and its fields are set again on every build.
TEST(QvlEffectsMenu, FixedItemsKeepTheirOwnPresets) {
    QvlFxPars_ResetForTests();
    // 33 differs from every value the cases use (125, 80, 0 and the 7 written below), so finding
    // it at the end shows that neither the builds nor the writes reached the dialog's record.
    ns_GfxLayFx_BrightnessRgb::gPars.r = 33;
    struct Case {
        const char* label;
        cQvl_FxBox::Driver driver;
        int32_t value;
    } cases[] = {
        {"Brightness 125%", ns_GfxLayFx_BrightnessRgb::Apply, 125},
        {"Brightness 80%", ns_GfxLayFx_BrightnessRgb::Apply, 80},
        {"Saturation 125%", ns_GfxLayFx_SaturationRgb::Apply, 125},
        {"Saturation 80%", ns_GfxLayFx_SaturationRgb::Apply, 80},
        {"Black & White", ns_GfxLayFx_SaturationRgb::Apply, 0},
    };
    // The first round leaves 7 in each record. A record that outlives its menu still holds that 7
    // when the second menu is built, so the second round passes only if the build writes 125, 80
    // or 0 again.
    for (int round = 0; round < 2; ++round) {
        auto menu = Make(EffectsMenuList::Create, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            const KivMenuItem* it = Find(*menu, c.label);
            ASSERT_NE(it, nullptr);
            EXPECT_EQ(it->argument, reinterpret_cast<intptr_t>(c.driver));
            // The saturation records are read through the brightness type as well, so one table
            // can serve both drivers. This holds only while the two structs keep r, g and b in the
            // same places.
            auto* p = reinterpret_cast<ns_GfxLayFx_BrightnessRgb::s_Pars*>(it->data);
            EXPECT_NE(static_cast<void*>(p), static_cast<void*>(&ns_GfxLayFx_BrightnessRgb::gPars));
            EXPECT_NE(static_cast<void*>(p), static_cast<void*>(&ns_GfxLayFx_SaturationRgb::gPars));
            EXPECT_EQ(p->r, c.value);
            EXPECT_EQ(p->b, c.value);
            // Writing after the checks also exposes a record shared by two items: if 125% and 80%
            // used the same one, the later case would read 7 in place of its own value.
            p->r = p->g = p->b = 7; // changed between builds
        }
        // Contrast stands outside the table because its record has a single contrast field in
        // place of r, g and b.
        const auto* contrast = reinterpret_cast<const ns_GfxLayFx_Contrast::s_Pars*>(
            Find(*menu, "Contrast 125%")->data);
        EXPECT_EQ(contrast->contrast, 125);
    }
    EXPECT_EQ(ns_GfxLayFx_BrightnessRgb::gPars.r, 33); // the dialog's record is left alone
    auto classic = Make(EffectsMenuList::Create, 2);
    const auto* erase = reinterpret_cast<const ns_GfxLayFx_Erase::s_Pars*>(
        Find(*classic, "Completely Erase")->data);
    EXPECT_EQ(erase->amount, 100);
    QvlFxPars_ResetForTests();
}

// ---- Tools ----------------------------------------------------------------------------

struct FakeTool : cQvl_Tool {
    // Owns the text that name points to, so the name stays valid as long as the tool does. Copying
    // a FakeTool would leave the copy's name pointing into the first one's label.
    std::string label;
    explicit FakeTool(QvlToolId number) : label("Tool " + std::to_string(number)) {
        id = number;
        name = label.c_str();
    }
};

// The menu factory is given only a level, yet the menus show what this box holds, so creating the
// box in SetUp is enough to connect them. The fixture deletes the box but not the tools handed to
// it.
struct QvlToolsMenu : testing::Test {
    cKiv_ToolBox* box = nullptr;
    void SetUp() override { box = new cKiv_ToolBox(); }
    void TearDown() override {
        cQvl_PicEditor::ResetForTests();
        delete box;
    }
    void Give(std::initializer_list<QvlToolId> ids) {
        for (QvlToolId id : ids) box->AddTool(new FakeTool(id));
    }
    void GiveAll() {
        for (QvlToolId id = 1; id <= 54; ++id) box->AddTool(new FakeTool(id));
    }
    // The ids of the tool rows in menu order. Tool items are recognised by tag 42 and keep the
    // tool's id in their argument; separators, markers, submenus and the checkbox (tag 1) are
    // passed over.
    static std::vector<intptr_t> ToolIds(const MenuList& list) {
        std::vector<intptr_t> ids;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (list.ItemAt(i)->tag == 42) ids.push_back(list.ItemAt(i)->argument);
        return ids;
    }
};

TEST_F(QvlToolsMenu, EveryToolAppearsOnceInTheSections) {
    GiveAll();
    std::map<intptr_t, int> seen;
    // Starts at 1 because the top menu, level 0, repeats favourites from the sections: Tool 1 is
    // in both level 0 and level 1 and would be counted twice.
    for (intptr_t level = 1; level <= 11; ++level) {
        auto menu = Make(ToolsMenuList::Create, level);
        for (int32_t i = 0; i < menu->GetCount(); ++i) {
            const KivMenuItem* it = menu->ItemAt(i);
            if (it->tag != 42) continue;
            ++seen[it->argument];
            EXPECT_EQ(it->kind, kKivMenuAction);
            EXPECT_EQ(it->callback, cKiv_ToolBox::OnToolButton);
            EXPECT_EQ(std::string(it->label), "Tool " + std::to_string(it->argument));
            EXPECT_NE(it->help, nullptr);
        }
    }
    ASSERT_EQ(seen.size(), 54u);
    for (auto [id, n] : seen) EXPECT_EQ(n, 1) << id;
    EXPECT_EQ(Rows(*Make(ToolsMenuList::Create, 7)),
              (std::vector<std::string>{"Tool 39", "Tool 41", "Tool 43", "..", "Tool 38", "Tool 40",
                                        "Tool 42", "--", "Tool 33", "Tool 35", "Tool 37", "..",
                                        "Tool 32", "Tool 34", "Tool 36"}));
}

TEST_F(QvlToolsMenu, TheTopMenuHasAllItemsOnlyWhereSectionsHaveThem) {
    GiveAll();
    const std::vector<std::string> want = {"All Adjustment Tools",
                                           "--",
                                           "All Drawing Tools",
                                           "Tool 1",
                                           "Tool 3",
                                           "--",
                                           "Tool 14",
                                           "Tool 13",
                                           "--",
                                           "Tool 16",
                                           "--",
                                           "All Fill Tools",
                                           "Tool 29",
                                           "--",
                                           "Tool 11",
                                           "Tool 12",
                                           "--",
                                           "All Eraser Tools",
                                           "Tool 2",
                                           "--",
                                           "All Shape Tools",
                                           "--",
                                           "All Photo Tools",
                                           "Tool 22",
                                           "--",
                                           "All Selection Tools",
                                           "Tool 45",
                                           "Tool 48",
                                           "--",
                                           "Tool 51",
                                           "Tool 52",
                                           "Tool 54",
                                           "Tool 53",
                                           "--",
                                           "..",
                                           "--",
                                           "Sub-Pixel Coords"};
    auto menu = Make(ToolsMenuList::Create, 0);
    EXPECT_STREQ(menu->GetTitle(), "Tools");
    EXPECT_EQ(Rows(*menu), want);
    // Level numbers do not follow the order of the rows. Levels 2, 3, 6 and 11 have no All row, so
    // a submenu with a label not listed here makes at() throw and the test fail.
    const std::map<std::string, intptr_t> levels = {
        {"All Adjustment Tools", 4}, {"All Drawing Tools", 1}, {"All Fill Tools", 8},
        {"All Eraser Tools", 5},     {"All Shape Tools", 7},   {"All Photo Tools", 10},
        {"All Selection Tools", 9}};
    for (int32_t i = 0; i < menu->GetCount(); ++i) {
        const KivMenuItem* it = menu->ItemAt(i);
        if (it->kind != kKivMenuSubmenu) continue;
        EXPECT_EQ(it->submenuFactory, ToolsMenuList::Create);
        EXPECT_EQ(it->argument, levels.at(it->label)) << it->label;
    }
}

// The tool box of the top-level application lacks most tools: their items are left out
// (the box would otherwise name them after its first tool).
TEST_F(QvlToolsMenu, ToolsTheBoxLacksHaveNoItem) {
    Give({39, 1, 45});
    // Tool 39 is in the box but not in this result, because the top menu does not list it even
    // when the box is full; it appears at level 7 below.
    EXPECT_EQ(ToolIds(*Make(ToolsMenuList::Create, 0)), (std::vector<intptr_t>{1, 45}));
    // Only tool rows drop out; separators and markers stay. Of "39 41 43 .. 38 40 42 -- 33 35 37
    // .. 32 34 36" a box with only 39 from this section leaves "39 .. -- ..".
    EXPECT_EQ(Rows(*Make(ToolsMenuList::Create, 7)),
              (std::vector<std::string>{"Tool 39", "..", "--", ".."}));
    EXPECT_TRUE(ToolIds(*Make(ToolsMenuList::Create, 11)).empty());
    // With no box at all the menu must still build, just without tool rows. The pointer is cleared
    // at once so that TearDown could not delete the box twice if something threw before the new
    // one is made.
    delete box;
    box = nullptr;
    EXPECT_TRUE(ToolIds(*Make(ToolsMenuList::Create, 0)).empty());
    box = new cKiv_ToolBox();
}

// A pinned menu refreshed every frame: the left button's tool ticked, the right button's
// marked while split mode and the second tool are on.
TEST_F(QvlToolsMenu, TicksAndMarksFollowTheButtons) {
    GiveAll();
    auto menu = Make(ToolsMenuList::Create, 1);
    // One letter per tool row, in menu order: L for the tick alone, R for the right button's mark
    // alone, B for both and a dot for neither.
    auto state = [&] {
        std::string s;
        for (int32_t i = 0; i < menu->GetCount(); ++i) {
            const KivMenuItem* it = menu->ItemAt(i);
            if (it->tag != 42) continue;
            s += it->checked ? (it->extra ? "B" : "L") : (it->extra ? "R" : ".");
        }
        return s;
    };
    // Without a right button's tool nothing is changed.
    box->primaryTool = box->FindTool(1);
    menu->Refresh(1);
    EXPECT_EQ(state(), "........");
    // Both buttons on the pen, split off: no mark.
    box->secondaryTool = box->FindTool(1);
    ASSERT_EQ(box->splitMode, 0);
    menu->Refresh(1);
    // The pen is on both buttons, yet its letter is L and not B, because the mark also needs split
    // mode, which is still 0.
    EXPECT_EQ(state(), "L.......");
    // A right-click on another tool with split off turns split on. Order: 1 9 3 4 8 7 15 6.
    box->ChooseTool(7, 2);
    EXPECT_EQ(box->splitMode, 1);
    menu->Refresh(1);
    // Tool 7 is sixth in the order above, so the R is the sixth letter, while the tick stays on
    // Tool 1.
    EXPECT_EQ(state(), "L....R..");
    // The second argument is the button, 1 for left and 2 for right. The tick moves from Tool 1 to
    // Tool 3, the third letter, and the mark on Tool 7 stays.
    box->ChooseTool(3, 1);
    menu->Refresh(1);
    EXPECT_EQ(state(), "..L..R..");
    // Clearing the switch is enough to remove the mark; secondaryTool itself is not changed here.
    box->secondaryToolSwitch = 0;
    menu->Refresh(1);
    EXPECT_EQ(state(), "..L.....");
}

// The checkbox holds the address of the view's own field in its argument, and RefreshChecks sets
// it anew. A menu built before the view exists therefore picks it up, and lets go of it once the
// view is gone.
TEST_F(QvlToolsMenu, SubPixelCoordsIsBoundToThePictureView) {
    GiveAll();
    box->primaryTool = box->FindTool(1);
    box->secondaryTool = box->FindTool(2);
    auto menu = Make(ToolsMenuList::Create, 0);
    // The switch is the last row of the top menu. It is looked up on each call, so every check
    // sees the item as the latest refresh left it.
    auto item = [&]() -> const KivMenuItem& { return *menu->ItemAt(menu->GetCount() - 1); };
    ASSERT_EQ(item().kind, kKivMenuCheckbox);
    ASSERT_EQ(item().tag, 1);
    menu->RefreshChecks();
    EXPECT_EQ(item().argument, 0);
    EXPECT_EQ(item().checked, 0);

    // The view is not passed to the menu; creating it is enough for the next refresh to find it.
    auto* view = new cQvl_PicEditor;
    view->SetSubPixelCoords(1);
    menu->RefreshChecks();
    EXPECT_EQ(item().argument, reinterpret_cast<intptr_t>(&view->subPixelCoords));
    EXPECT_EQ(item().checked, 1);
    view->SetSubPixelCoords(0);
    menu->RefreshChecks();
    EXPECT_EQ(item().checked, 0);
    cQvl_PicEditor::ResetForTests();
    // The argument must return to 0 here. If the old address were kept, a later refresh would read
    // the tick through a pointer to a view that is no longer there.
    menu->RefreshChecks();
    EXPECT_EQ(item().argument, 0);
    EXPECT_EQ(item().checked, 0);
}

} // namespace
