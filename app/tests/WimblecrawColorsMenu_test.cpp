// The colour panel and its menus without a screen: the layouts, what a press on a swatch or
// a set button does per tool, the selected entry following the paint colour, the Colors
// menu's refresh, the adjust menus' colours and labels, and the transfer into the set.
#include "app/WimblecrawColorsMenu.h"

#include "app/WimblecrawColorPanel.h"
#include "app/WimblecrawColorSets.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawToolBox.h"
#include "app/WimblecrawToolChoice.h"
#include "foundation/KivRandom.h"
#include "paint/QvlDab.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlHsv.h"
#include "picture/QvlServices.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"
#include "studio/QvlColorsMenu.h"
#include "ui/KivMenuWindow.h"
#include "ui/tests/KivTestDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using namespace wimblecraw;

// A layout is a flat list of cells, row by row. Values from 0 up are colour indices, while -1, -2
// and -3 are the buttons of sets 0, 1 and 2. With the flag off, neither the units per centimetre
// nor the narrow shape changes the result.
TEST(WimblecrawColorPanelLayout, TheFiveLayouts) {
    struct Row {
        bool platform;
        float unitsPerCm;
        bool narrow;
        int32_t group, rows, perRow;
        // The narrow layout is the standard one turned on its side. Its top row takes the last
        // cell of each standard row, 2, 5, 8 up to 23 and then -3, and its second row starts with
        // 1.
        std::vector<int32_t> head; // the first cells
        int32_t count;
    } rows[] = {
        {false, 0.02f, false, 3, 9, 3, {0, 1, 2, 3}, 27},
        {false, 0.5f, true, 3, 9, 3, {0, 1, 2}, 27}, // the flag off: always the standard one
        {true, 0.02f, true, 3, 3, 9, {2, 5, 8, 11, 14, 17, 20, 23, -3, 1}, 27},
        {true, 0.02f, false, 3, 9, 3, {0, 1, 2}, 27},
        {true, 0.08f, true, 1, 1, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, -2, -3}, 12},
        {true, 0.2f, false, 1, 4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, -2, -3}, 12},
    };
    for (const Row& r : rows) {
        const ColorPanelLayout l =
            ChooseColorPanelLayout(r.platform, r.unitsPerCm, r.narrow, r.group);
        const std::string what = std::to_string(r.platform) + " " + std::to_string(r.unitsPerCm) +
                                 " " + std::to_string(r.narrow);
        EXPECT_EQ(l.rows, r.rows) << what;
        EXPECT_EQ(l.perRow, r.perRow) << what;
        // Must hold before the next check, which reads as many cells as head has and would
        // otherwise run past a short list.
        ASSERT_EQ(int32_t(l.cells.size()), r.count) << what;
        EXPECT_TRUE(std::equal(r.head.begin(), r.head.end(), l.cells.begin())) << what;
    }
    const ColorPanelLayout standard = ChooseColorPanelLayout(false, 0, false, 3);
    EXPECT_EQ(standard.cells[23], 23) << "the eighth row ends with colour 23";
    EXPECT_EQ((std::vector<int32_t>(standard.cells.end() - 3, standard.cells.end())),
              (std::vector<int32_t>{-1, -2, -3}));
    const ColorPanelLayout narrow = ChooseColorPanelLayout(true, 0.02f, true, 3);
    // By the same turn, the bottom row takes the first cell of each standard row: 0, 3 up to 21,
    // then -1.
    EXPECT_EQ(narrow.cells.back(), -1) << "set 0 ends the bottom row";
}

// Starts each case with a panel already made and the pen as both the current and the last colour
// tool. The desktop is left to the cases that open menus, yet TearDown always deletes it, so that
// call has to cope with none.
class ColorMenusTest : public ::testing::Test {
protected:
    KivScriptedHost host;
    std::unique_ptr<ToolColorsPanel> panel;
    void SetUp() override {
        KivHandle_InitTable();
        QvlServices_ResetForTests();
        QvlDab_ResetForTests();
        KivGrund_ResetForTests();
        host.displayW = 1024, host.displayH = 768;
        KivGrund_SetHost(&host);
        (new ToolBox)->Init();
        std::memset(ColorSets::colors, 0, sizeof ColorSets::colors);
        std::fill(std::begin(ColorSets::selected), std::end(ColorSets::selected), -1);
        ColorSets::current = 0;
        gCurrentToolId = kToolPen, gLastColorToolId = kToolPen;
        // Set before the panel is made, because its constructor fills the empty sets from the
        // random state.
        KivRandom_SetState(0x5eed5eed12345678ull);
        panel = std::make_unique<ToolColorsPanel>();
        SelectCurrentTool();
    }
    void TearDown() override {
        // The panel goes first, while the tool box it paints through still exists.
        panel.reset();
        KivTest_DeleteDesktop();
        cKiv_ToolBox::ResetForTests();
        cQvl_PicEditor::ResetForTests();
        gCurrentToolId = kDefaultToolId, gLastColorToolId = 0;
        KivGrund_ResetForTests();
        KivGrund_SetHost(nullptr); // the fake host dies with the fixture
        QvlServices_ResetForTests();
        KivHandle_FreeAll();
    }
    // Looks the set up on each call, so after a switch the same index means an entry of the new
    // set.
    static float* Entry(int32_t i) { return ColorSets::colors[ColorSets::current][i]; }
    static const float* Paint() { return ToolBox::Get()->paint.primary; }
    // Writes straight into the set behind the panel's back. The paint keeps its old colour until
    // SelectColor is called for the entry.
    static void SetEntry(int32_t i, float r, float g, float b) {
        float* e = Entry(i);
        e[0] = r, e[1] = g, e[2] = b, e[3] = 1;
    }
    // Stands in for a press: button and menu callbacks read their argument, and sometimes a
    // pointer, from the mouse zone.
    static KivMouseZone Zone(intptr_t argument, void* ptr = nullptr) {
        KivMouseZone z;
        z.intArg = argument;
        z.ptrArg = ptr;
        return z;
    }
    // Identifies the open menu by the factory that made it. The result is null when nothing is in
    // front or the front window is not a menu.
    static KivMenuFactory FrontMenu() {
        auto* m = dynamic_cast<cKiv_Window_Lite*>(gKiv_Desktop->GetFrontMost());
        return m ? m->GetFactory() : nullptr;
    }
};

TEST_F(ColorMenusTest, PressingTheSelectedSwatchPerTool) {
    KivTest_MakeDesktop();
    struct Row {
        int32_t tool;
        KivMenuFactory opens; // null: the swatch is selected again
    } rows[] = {{kToolEraser, nullptr},
                {kToolSmudge, nullptr},
                {kToolDrag, nullptr},
                {kToolPen, ColorsMenu::Create}};
    for (const Row& r : rows) {
        KivTest_DeleteDesktop();
        // A fresh desktop for each row, so a menu opened by one row cannot be found in front by
        // the next.
        KivTest_MakeDesktop();
        // Only the current id is set. The last colour tool stays the pen, and that is where the
        // press returns to.
        gCurrentToolId = r.tool;
        SelectCurrentTool();
        // -1 asks for the selected index of the current set.
        const int32_t sel = panel->GetSelectedIndex(-1);
        KivMouseZone z = Zone(sel);
        OnColorButton(nullptr, &z);
        // The same press has two meanings. With a tool that does not use the colour it selects the
        // swatch again, and with the pen already active it opens the Colors menu.
        EXPECT_EQ(FrontMenu(), r.opens) << r.tool;
        EXPECT_EQ(gCurrentToolId, kToolPen) << "back to the last colour tool";
        EXPECT_EQ(ToolBox::Get()->primaryTool->id, kToolPen);
        EXPECT_EQ(panel->GetSelectedIndex(-1), sel);
    }
    // Another swatch just selects, whatever the tool.
    KivMouseZone z = Zone((panel->GetSelectedIndex(-1) + 1) % 24);
    OnColorButton(nullptr, &z);
    EXPECT_EQ(panel->GetSelectedIndex(-1), z.intArg);
    EXPECT_EQ(std::memcmp(Paint(), Entry(int32_t(z.intArg)), 3 * sizeof(float)), 0);
    KivMouseZone outside = Zone(99);
    OnColorButton(nullptr, &outside);
    // An argument outside the set selects colour 0. It is not brought to the nearest end, which
    // would be 63.
    EXPECT_EQ(panel->GetSelectedIndex(-1), 0);
}

TEST_F(ColorMenusTest, TheSetButtonsSwitchOrOpenTheReplaceMenu) {
    KivTest_MakeDesktop();
    KivMouseZone other = Zone(2);
    // Set 0 is current, so the first press on set 2 only switches. The second press finds it
    // current and opens the menu.
    OnColorSetButton(nullptr, &other);
    EXPECT_EQ(ColorSets::current, 2);
    // Set 2 had no stored selection, so switching to it also chose one of its colours.
    EXPECT_EQ(std::memcmp(Paint(), Entry(panel->GetSelectedIndex(2)), 3 * sizeof(float)), 0)
        << "paints with that set's selected colour";
    EXPECT_EQ(FrontMenu(), nullptr);
    KivMouseZone same = Zone(2);
    OnColorSetButton(nullptr, &same);
    EXPECT_EQ(FrontMenu(), ColorSetMenu::Create);
    EXPECT_STREQ(
        dynamic_cast<cKiv_Window_Lite*>(gKiv_Desktop->GetFrontMost())->GetMenuList()->GetTitle(),
        "Replace Color Set");
}

TEST_F(ColorMenusTest, AColourPickedByNameIsKeptInTheSet) {
    const int32_t sel = panel->GetSelectedIndex(-1);
    const float picked[3] = {0.2f, 0.4f, 0.6f};
    ToolBox::Get()->SetPaintColor(picked, nullptr); // as the Colors menu's items do
    // SetPaintColor changes only the tool box. This call carries the colour back into the selected
    // entry, without which the set and the paint would disagree.
    FollowPaintColor();
    EXPECT_EQ(panel->GetSelectedIndex(-1), sel);
    EXPECT_EQ(std::memcmp(Entry(sel), picked, sizeof picked), 0);
    EXPECT_EQ(Entry(sel)[3], 1.0f);
    // A tool that does not paint leaves the set alone.
    gCurrentToolId = kToolEraser;
    const float other[3] = {0.9f, 0.1f, 0.1f};
    ToolBox::Get()->SetPaintColor(other, nullptr);
    FollowPaintColor();
    EXPECT_EQ(std::memcmp(Entry(sel), picked, sizeof picked), 0);
}

TEST_F(ColorMenusTest, PasteStaysDisabledUntilCopy) {
    // The menu label shows the copied colour as the picture view displays it, so a view has to
    // exist.
    cQvl_PicEditor view;
    ColorsMenu menu(0);
    // Finding an item also makes it the one that GetEnabled, GetLabel and GetArg read, so a search
    // has to come before them.
    ASSERT_TRUE(menu.FindFirst(1));
    EXPECT_EQ(menu.GetEnabled(), 0);
    EXPECT_STREQ(menu.GetLabel(), "Paste Color");
    ColorsMenu picks(1);
    picks.Refresh(1);
    EXPECT_STREQ(picks.GetTitle(), "Pick New Color");
    ASSERT_EQ(picks.GetCount(), 11);
    EXPECT_EQ(picks.ItemAt(0)->submenuFactory, kiv::tool::qvl::ColorsMenuList::Create);
    EXPECT_EQ(picks.ItemAt(10)->argument, 11);
    EXPECT_STREQ(picks.ItemAt(9)->help, "Grey hues.");

    CopyColorAction(nullptr, nullptr);
    // The menu was built before the copy. Its items take up the new state only on a refresh, and
    // the item must then be found again.
    menu.Refresh(0);
    ASSERT_TRUE(menu.FindFirst(1));
    EXPECT_EQ(menu.GetEnabled(), 1);
    // Compares a fixed length, since raw colour bytes follow the words in the label.
    EXPECT_EQ(std::string(menu.GetLabel(), 11), "Paste Color");
    const uint32_t d = view.ColorToDisplayRgb(Paint());
    // The words take 11 characters and another 11 follow them, so byte 22 holds red, bits 16 to 23
    // of the display colour.
    EXPECT_EQ(uint8_t(menu.GetLabel()[11 + 11]), uint8_t(d >> 16));
    // The adjust submenus open for the selected colour's key.
    for (int32_t t = menu.FindFirst(2); t; t = menu.FindNext(2))
        EXPECT_EQ(menu.GetArg(), intptr_t(GetSelectedColorKey()));
    // Paste puts the copied colour over another selection.
    const float copied[3] = {Paint()[0], Paint()[1], Paint()[2]};
    // Moves three entries on and wraps within the 24 swatches, so paste has a different entry to
    // write.
    panel->SelectColor((panel->GetSelectedIndex(-1) + 3) % 24);
    PasteColorAction(nullptr, nullptr);
    EXPECT_EQ(std::memcmp(Entry(panel->GetSelectedIndex(-1)), copied, sizeof copied), 0);
}

TEST_F(ColorMenusTest, LightnessOfAGreyAndTheChosenVariant) {
    SetEntry(10, 0.5f, 0.5f, 0.5f);
    panel->SelectColor(10);
    AdjustLightnessMenu menu(0);
    // The lightness of variant i is (i / 10) squared, so variant 4 has 0.16. The base lightness of
    // 0.5 falls between variants 7 and 8.
    const float want[] = {0, 0.01f, 0.04f, 0.09f, 0.16f, 0.25f, 0.36f, 0.49f, 0.64f, 0.81f, 1.0f};
    for (int32_t i = 0; i < 11; ++i) {
        float h, s, l, scale, offset;
        const float* c = menu.Variant(i);
        RgbToHsl(c[0], c[1], c[2], h, s, l, scale, offset);
        EXPECT_NEAR(l, want[i], 1e-5f) << i;
    }
    // Refresh, eleven variants, then the wide and tight transfers at 12 and 13.
    ASSERT_EQ(menu.GetCount(), 14);
    EXPECT_STREQ(menu.ItemAt(0)->label, "Refresh");
    EXPECT_EQ(menu.ItemAt(0)->enabled, 0) << "the key has not changed";
    // The variants are listed from the last to the first, so variant i is item 1 + 10 - i. The
    // argument is the variant's address, which is valid only while the menu lives.
    EXPECT_EQ(menu.ItemAt(1)->argument, reinterpret_cast<intptr_t>(menu.Variant(10)));
    EXPECT_EQ(menu.ItemAt(13)->enabled, 0) << "no variant is the selected colour";

    // Choosing a variant selects it; the menu then offers Refresh, ticks it with "L" and lets
    // the tight range take it and its neighbours.
    KivMouseZone z = Zone(reinterpret_cast<intptr_t>(menu.Variant(4)));
    // Selecting a variant changes the selected colour but not the menu's base, and that difference
    // is what enables Refresh.
    OnAdjustedColorItem(nullptr, &z);
    menu.Refresh(0);
    EXPECT_EQ(menu.ItemAt(0)->enabled, 1);
    const KivMenuItem* chosen = menu.ItemAt(1 + 10 - 4);
    EXPECT_EQ(chosen->label[3], 'L');
    EXPECT_EQ(menu.ItemAt(1)->label[3], 'M');
    EXPECT_EQ(std::string(chosen->label, 3), "\xA4\xA4W");
    EXPECT_EQ(menu.TightIndex(), 4);
    EXPECT_EQ(menu.ItemAt(13)->enabled, 1);
    // The tight item carries the index of the chosen variant, which becomes the middle of the
    // three that are transferred.
    EXPECT_EQ(menu.ItemAt(13)->data, 4);
    // Entry 10 belongs to the group 9 to 11, so variants 3, 4 and 5 go there. The middle one is
    // the colour already selected, and the selection stays at 10.
    TransferToSet(reinterpret_cast<const float(*)[4]>(menu.Variant(0)), 4);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(std::memcmp(Entry(9 + k), menu.Variant(3 + k), 4 * sizeof(float)), 0) << k;
    EXPECT_EQ(panel->GetSelectedIndex(-1), 10);

    // Refresh takes the new base colour.
    KivMouseZone refresh = Zone(reinterpret_cast<intptr_t>(&menu.rebuild));
    OnAdjustRefresh(nullptr, &refresh);
    menu.Refresh(0);
    EXPECT_EQ(menu.ItemAt(0)->enabled, 0);
    EXPECT_EQ(std::memcmp(menu.base, Entry(10), 4 * sizeof(float)), 0);
}

TEST_F(ColorMenusTest, TheWideRangesWriteTheSelectedGroup) {
    struct Row {
        const char* name;
        AdjustKind kind;
        float base[3];
        // The group is found by rounding sel down to a multiple of three, so 6, 7 and 8 all write
        // entries 6 to 8. The selection can move within the group: for the lightness row it goes
        // from 8 to 7, where variant 5 equals the base of 0.25.
        int32_t sel, wantSelected;
        // Hue uses both ends and the middle. Lightness stops at 1 and 9, since variants 0 and 10
        // would be plain black and white.
        int32_t variants[3]; // the menu colours written into entries 6, 7, 8
    } rows[] = {
        {"hue of a saturated colour", AdjustKind::kHue, {0.8f, 0.2f, 0.1f}, 7, 7, {0, 5, 10}},
        {"hue of a grey", AdjustKind::kHue, {0.3f, 0.3f, 0.3f}, 7, 8, {0, 5, 10}},
        {"saturation", AdjustKind::kSaturation, {0.8f, 0.2f, 0.1f}, 6, 7, {1, 5, 10}},
        {"lightness of a grey", AdjustKind::kLightness, {0.25f, 0.25f, 0.25f}, 8, 7, {1, 5, 9}},
    };
    for (const Row& r : rows) {
        SetEntry(r.sel, r.base[0], r.base[1], r.base[2]);
        // Comes before the menu is created, because the menu takes the selected colour as its
        // base.
        panel->SelectColor(r.sel);
        std::unique_ptr<kiv::ui::MenuList> list(
            r.kind == AdjustKind::kHue          ? AdjustHueMenu::Create(0)
            : r.kind == AdjustKind::kSaturation ? AdjustSaturationMenu::Create(0)
                                                : AdjustLightnessMenu::Create(0));
        auto* menu = static_cast<AdjustMenu*>(list.get());
        std::vector<float> kept[3];
        // Copied before the transfer, so the comparison does not depend on what the menu holds
        // afterwards.
        for (int32_t k = 0; k < 3; ++k)
            kept[k].assign(menu->Variant(r.variants[k]), menu->Variant(r.variants[k]) + 4);
        const KivMenuItem* wide = menu->ItemAt(12);
        ASSERT_STREQ(wide->label, "Wide Range To Set") << r.name;
        EXPECT_EQ(wide->data, intptr_t(r.kind));
        // Hands over the item's argument and data as a real press would: the variants as the
        // number and the adjust kind as the pointer.
        KivMouseZone z = Zone(wide->argument, reinterpret_cast<void*>(wide->data));
        TransferToSetAction(nullptr, &z);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(std::memcmp(Entry(6 + k), kept[k].data(), 4 * sizeof(float)), 0)
                << r.name << " entry " << 6 + k;
        EXPECT_EQ(panel->GetSelectedIndex(-1), r.wantSelected) << r.name;
    }
}

TEST_F(ColorMenusTest, ATransferAtTheLastEntryStaysInTheSet) {
    // Set 0 is chosen because set 1 follows it directly in memory, so a write past entry 63 would
    // land in the entry saved below.
    ColorSets::current = 0;
    SetEntry(63, 0.1f, 0.6f, 0.3f);
    panel->SelectColor(63);
    const std::vector<float> next(ColorSets::colors[1][0], ColorSets::colors[1][0] + 4);
    AdjustHueMenu menu(0);
    // -1 asks for the wide range instead of a middle variant. Rounding 63 down would give entries
    // 63 to 65, so the group is moved back to end at 63.
    TransferToSet(reinterpret_cast<const float(*)[4]>(menu.Variant(0)), -1);
    // The last group ends at entry 63: 61, 62 and 63.
    EXPECT_EQ(std::memcmp(Entry(61), menu.Variant(0), 4 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(Entry(63), menu.Variant(10), 4 * sizeof(float)), 0);
    // The selection follows the moved group to its middle entry, 62.
    EXPECT_EQ(panel->GetSelectedIndex(-1), 62);
    EXPECT_EQ(std::memcmp(ColorSets::colors[1][0], next.data(), 4 * sizeof(float)), 0)
        << "the next set is untouched";
}

TEST_F(ColorMenusTest, RandomAndComplementReplaceTheSelectedColour) {
    SetEntry(4, 1, 0, 0);
    panel->SelectColor(4);
    // Red turns to cyan in the entry, and the paint must follow, which the blue channel below
    // shows.
    ComplementAction(nullptr, nullptr);
    EXPECT_NEAR(Entry(4)[0], 0, 1e-5f);
    EXPECT_NEAR(Entry(4)[1], 1, 1e-5f);
    EXPECT_NEAR(Paint()[2], 1, 1e-5f);
    PickRandomColorAction(nullptr, nullptr);
    // The drawn colour itself is not fixed here. What counts is that the entry is opaque and that
    // the paint equals it.
    EXPECT_EQ(Entry(4)[3], 1.0f);
    EXPECT_EQ(std::memcmp(Paint(), Entry(4), 3 * sizeof(float)), 0);
    panel.reset();
    // Without the panel nothing happens.
    PickRandomColorAction(nullptr, nullptr);
    ComplementAction(nullptr, nullptr);
    CopyColorAction(nullptr, nullptr);
    // Without a panel there is no selected colour, so callers of GetSelectedColor have to be ready
    // for null.
    EXPECT_EQ(GetSelectedColor(), nullptr);
}

} // namespace
