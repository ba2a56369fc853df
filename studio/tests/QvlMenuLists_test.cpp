// The studio's menu lists: levels and sections, opening through the desktop, refreshes,
// the Colors menu's labels and items, and colour picking.
#include "studio/QvlColorPanels.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlMenuSections.h"
#include "studio/QvlNamedColors.h"

#include "paint/QvlPicEditor.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlMath.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivTextDisplay.h"
#include "ui/tests/KivUiTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using kiv::tool::qvl::ColorsMenuList;
using kiv::ui::MenuList;

// A toy menu of two sections: "One" (items 11, 12; favourite 11) and "Two" (21; no favourite).
int32_t gToyMade = 0;
// The "flag" checkbox holds the address of this variable, so a test can change it behind the
// menu's back.
int32_t gToyFlag = 0;
void ToyOne(MenuList* list, intptr_t level);
void ToyTwo(MenuList* list, intptr_t level);
// The sections are declared ahead of the class because they and the class need each other: the
// constructor reads this table, and the section bodies pass ToyMenu::Create.
constexpr QvlMenuSection kToySections[] = {ToyOne, ToyTwo};

// A small menu that goes through the same section builder and factory helper as a real one. Level
// 0 runs both sections into one list, level 1 or 2 runs just that section, and another level
// leaves the list without title or items.
class ToyMenu : public MenuList {
public:
    explicit ToyMenu(intptr_t level) : MenuList(level) {
        // Counts constructions, which lets a test tell a reused list from one that was built
        // again.
        ++gToyMade;
        QvlBuildSectionedMenu(this, level, "Toy", kToySections, true);
    }
    static MenuList* Create(intptr_t level) { return QvlMakeMenu<ToyMenu>(level); }
};

void ToyOne(MenuList* list, intptr_t level) {
    if (level == 0) {
        // The argument 1 is the level that the submenu opens, so it has to match this section's
        // place in kToySections, counted from one.
        list->AddSubmenu("All One", nullptr, ToyMenu::Create, 1, 0);
        list->AddAction("a11", nullptr, 1, nullptr, 11, 0);
        return;
    }
    list->SetTitle("One");
    list->AddAction("a11", nullptr, 1, nullptr, 11, 0);
    list->AddAction("a12", nullptr, 1, nullptr, 12, 0);
}
void ToyTwo(MenuList* list, intptr_t level) {
    if (level == 0) {
        list->AddSubmenu("All Two", nullptr, ToyMenu::Create, 2, 0);
        // Passes the variable's address together with kKivCheckInt, so the item can read the int
        // again on a refresh.
        list->AddCheckbox("flag", nullptr, &gToyFlag, 0, kKivCheckInt, nullptr);
        return;
    }
    list->SetTitle("Two");
    list->AddAction("a21", nullptr, 1, nullptr, 21, 0);
}

// Packs a list into one line for comparison: the title, or "-" for none, then each item's kind,
// with "@" and the level for a submenu and "#" and the argument for an action. Level 1 of the toy
// menu gives "One 1#11 1#12".
std::string Summary(const MenuList& list) {
    std::string s = list.GetTitle() ? list.GetTitle() : "-";
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const KivMenuItem* it = list.ItemAt(i);
        s += " " + std::to_string(it->kind);
        if (it->kind == kKivMenuSubmenu) s += "@" + std::to_string(it->argument);
        if (it->kind == kKivMenuAction) s += "#" + std::to_string(it->argument);
    }
    return s;
}

// In the level 0 summary the lone 2 is a separator. Neither section adds one, so it comes from the
// builder, which puts it between the sections and not after the last.
TEST(QvlMenuSections, EachLevelBuildsItsSectionsOrNothing) {
    struct Case {
        intptr_t level;
        const char* summary;
    } cases[] = {
        {0, "Toy 5@1 1#11 2 5@2 6"}, {1, "One 1#11 1#12"}, {2, "Two 1#21"}, {7, "-"}, {-1, "-"},
    };
    for (const Case& c : cases) {
        ToyMenu menu(c.level);
        EXPECT_EQ(Summary(menu), c.summary) << c.level;
    }
}

TEST(QvlMenuSections, EveryClassHasItsTitleAndSectionTitles) {
    using namespace kiv::tool::qvl;
    struct Case {
        KivMenuFactory factory;
        intptr_t level;
        const char* title;
    } cases[] = {
        {FileMenuList::Create, 0, "File"},
        {FileMenuList::Create, 3, "File"}, // no sections: the whole list at any level
        {EditMenuList::Create, 3, "Savepoint"},
        {ViewMenuList::Create, 1, "UI Color Schemes"},
        {PortfolioMenuList::Create, 0, "Portfolio"},
        {PicOpsMenuList::Create, 0, "Picture Operations"},
        {LayerOpsMenuList::Create, 2, "Layer Operations"},
        {EffectsMenuList::Create, 2, "Classic Effects"},
        {ToolsMenuList::Create, 11, "Misc. Tools"},
        {ToolsMenuList::Create, 12, nullptr},
        {BlendModesMenuList::Create, 5, "Darkroom Blend Modes"},
        {ColorsMenuList::Create, 0, "Colors"},
        {HelpMenuList::Create, 0, "Help"},
    };
    for (const Case& c : cases) {
        // The factory hands over ownership of a new list, so it is held in a unique_ptr.
        std::unique_ptr<MenuList> list(c.factory(c.level));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetLevel(), c.level);
        if (c.title) {
            EXPECT_STREQ(list->GetTitle(), c.title) << c.level;
        } else {
            // Level 12 is one past the last tools section: the list is still made, but it has
            // neither title nor items.
            EXPECT_EQ(list->GetTitle(), nullptr);
            EXPECT_EQ(list->GetCount(), 0);
        }
    }
}

// Runs the toy and Colors menus on a test desktop. The toy globals outlive a test, so they are
// cleared here; the counts of lists made depend on starting at 0.
class QvlMenuDesktop : public KivUiTest {
protected:
    void SetUp() override {
        KivUiTest::SetUp();
        gToyMade = 0;
        gToyFlag = 0;
    }
    // Walks the windows from back to front. A closed window can still be in the chain with its
    // delete request set, so those are passed over.
    std::vector<cKiv_Window_Lite*> Menus() const {
        std::vector<cKiv_Window_Lite*> menus;
        for (cKiv_Window* w = desk_->GetBackMost(); w; w = w->GetNextInFront())
            if (w->IsMenuWindow() && !w->GetDeleteRequest())
                menus.push_back(static_cast<cKiv_Window_Lite*>(w));
        return menus;
    }
};

TEST_F(QvlMenuDesktop, OpeningTwiceMakesOneListAndAnAllItemOpensItsLevel) {
    cKiv_Window_Lite* first = cKiv_Window_Lite::OpenMenu(desk_, ToyMenu::Create, 0, 0);
    Frames(2);
    cKiv_Window_Lite* again = cKiv_Window_Lite::OpenMenu(desk_, ToyMenu::Create, 0, 0);
    EXPECT_EQ(first, again);
    // The second OpenMenu found the open window and never called the factory; a fresh list would
    // have raised the count to 2.
    EXPECT_EQ(gToyMade, 1);
    ASSERT_EQ(Menus().size(), 1u);

    // The All item of section two (the fourth row), clicked.
    ASSERT_EQ(first->GetMenuList()->ItemAt(3)->kind, kKivMenuSubmenu);
    // Zone ids count rows from one, separators included, so the item at index 3 is zone 4.
    EXPECT_EQ(first->GetMouseSurface()->ActivateZone(4), 1);
    Frames(2);
    bool found = false;
    for (cKiv_Window_Lite* m : Menus()) {
        if (m->GetMenuList() && m->GetMenuList()->GetLevel() == 2) {
            found = true;
            EXPECT_STREQ(m->GetMenuList()->GetTitle(), "Two");
        }
    }
    EXPECT_TRUE(found);
    // Opening level 2 built exactly one more list; the parent menu was not built again.
    EXPECT_EQ(gToyMade, 2);
}

TEST_F(QvlMenuDesktop, ACheckBoxOfAnIntFollowsItEveryFrame) {
    cKiv_Window_Lite* menu = cKiv_Window_Lite::OpenMenu(desk_, ToyMenu::Create, 0, 0);
    // Index 4 is the checkbox: submenu, action, separator and submenu come before it.
    const KivMenuItem* box = menu->GetMenuList()->ItemAt(4);
    ASSERT_EQ(box->kind, kKivMenuCheckbox);
    // The 7 shows that the state is normalised: a value other than zero gives checked 1, not a
    // copy of the int.
    for (int32_t v : {1, 0, 7}) {
        gToyFlag = v; // changed elsewhere, as by a key
        Frames(1);
        EXPECT_EQ(box->checked, v != 0 ? 1 : 0) << v;
    }
}

TEST_F(QvlMenuDesktop, AListThatCannotBeMadeOpensNothing) {
    // Use up the handle table so that the Colors menu cannot have its label buffer.
    std::vector<KivHandle> held;
    while (KivHandle h = KivHandle_Alloc(1)) held.push_back(h);
    // With the handle table full the factory has to return null instead of a list without its
    // label buffer, and both ways of opening a menu must cope with that null.
    EXPECT_EQ(ColorsMenuList::Create(0), nullptr);
    EXPECT_EQ(cKiv_Window_Lite::OpenMenu(desk_, ColorsMenuList::Create, 0, 0), nullptr);
    KivMouseZone zone;
    // A submenu zone carries its factory as an integer in intArg.
    zone.intArg = intptr_t(ColorsMenuList::Create);
    cKiv_Window_Lite::OpenSubmenuFromZone(nullptr, &zone);
    Frames(2);
    EXPECT_TRUE(Menus().empty());
    // Once the handles are back the same call succeeds, which shows that the full table alone
    // caused the failures above.
    for (KivHandle& h : held) KivHandle_Free(&h);
    std::unique_ptr<MenuList> made(ColorsMenuList::Create(0));
    EXPECT_NE(made, nullptr);
}

// ---- The Colors menu

struct ColorsMenuTest : ::testing::Test {
    // These tests run without a desktop, so the handle table that the label buffers come from has
    // to be set up here.
    void SetUp() override { KivHandle_InitTable(); }
    void TearDown() override {
        cQvl_PicEditor::ResetForTests();
        KivHandle_FreeAll();
    }
    // The name starts after 24 bytes of display codes. Bytes 11 to 13 of those are the colour,
    // which may be zero, so the label can't be searched as an ordinary C string.
    static std::string LabelName(const KivMenuItem& it) { return it.label + 24; }
};

TEST_F(ColorsMenuTest, TheTopMenuHoldsElevenAllItemsAndTwentyEightFavourites) {
    std::unique_ptr<MenuList> menu(ColorsMenuList::Create(0));
    int32_t all = 0, colours = 0, other = 0;
    std::vector<std::string> names;
    for (int32_t i = 0; i < menu->GetCount(); ++i) {
        const KivMenuItem& it = *menu->ItemAt(i);
        if (it.kind == kKivMenuSubmenu) {
            ++all;
            // The argument is the level to open. Comparing it with the running count proves that
            // the families appear as 1, 2, 3 and so on without a gap.
            EXPECT_EQ(it.argument, all) << "family order";
            EXPECT_EQ(it.submenuFactory, ColorsMenuList::Create);
        } else if (it.kind == kKivMenuAction && it.tag == 1) {
            ++colours;
            names.push_back(LabelName(it));
        } else {
            ++other;
        }
    }
    EXPECT_EQ(all, 11);
    EXPECT_EQ(colours, 28);
    EXPECT_EQ(other, 0) << "no separators";
    EXPECT_EQ(names.front(), "Cerise");
    EXPECT_EQ(names.back(), "Brown");
    // The literal is split on purpose. A hex escape swallows every hex digit that follows, so
    // "\xA4" directly before "C" or "c" would be read as one longer number.
    EXPECT_EQ(std::string(menu->ItemAt(0)->label), "All \xA4\xA4"
                                                   "C\xE5\x2B\x50Red\xA4\xA4"
                                                   "c Colors");
    EXPECT_STREQ(menu->ItemAt(0)->help, "More red hues here.");
}

TEST_F(ColorsMenuTest, FamilyLevelsListTheirColoursInOrder) {
    // Colours in each family for levels 1 to 11. They add up to the 195 checked below, and the
    // shades tables must reach the same total.
    const int32_t counts[] = {19, 16, 18, 20, 12, 15, 23, 16, 18, 15, 23};
    int32_t total = 0;
    for (int32_t level = 1; level <= 11; ++level) {
        std::unique_ptr<MenuList> menu(ColorsMenuList::Create(level));
        EXPECT_EQ(menu->GetCount(), counts[level - 1]) << level;
        total += menu->GetCount();
    }
    EXPECT_EQ(total, 195);

    std::unique_ptr<MenuList> blue(ColorsMenuList::Create(6));
    EXPECT_EQ(std::string(blue->GetTitle()), "Shades Of \xA4\xA4"
                                             "C\x64\x95\xED\xA4\xA4"
                                             "0Blue\xA4\xA4"
                                             "c");
    EXPECT_EQ(LabelName(*blue->ItemAt(5)), "Cerulean Blue");
    EXPECT_EQ(LabelName(*blue->ItemAt(6)), "Cobalt Blue");
    EXPECT_EQ(LabelName(*blue->ItemAt(7)), "Blue");
    std::unique_ptr<MenuList> pink(ColorsMenuList::Create(8));
    // This menu spells the name with two spaces, while the shades table further down has one; the
    // two are separate texts.
    EXPECT_EQ(LabelName(*pink->ItemAt(1)), "Pastel  Pink");
}

TEST_F(ColorsMenuTest, ALabelIsTheTemplateWithTheDisplayBytesThenTheName) {
    // Made before the menu, because the labels get their colour bytes while the list is being
    // built.
    cQvl_PicEditor view; // the display curve
    std::unique_ptr<MenuList> red(ColorsMenuList::Create(1));
    const KivMenuItem& it = *red->ItemAt(9); // "Red" 0xFF0000
    const uint8_t expected[] = {0xA4, 0xA4, 'W',  'M',  0xA4, 0xA4, 'H',  'L', 0xA4, 0xA4,
                                'C',  0xFF, 0x00, 0x00, 0xA5, 0xA4, 0xA4, 'c', 0xA4, 0xA4,
                                'h',  0xA4, 0xA4, 'w',  'R',  'e',  'd',  0};
    // memcmp is needed because the colour FF 00 00 holds zero bytes, where a string compare would
    // stop before reaching the name. The final 0 in the array also checks that the label ends
    // after "Red".
    EXPECT_EQ(std::memcmp(it.label, expected, sizeof expected), 0);
    EXPECT_EQ(it.argument, 0xFF0000);
    EXPECT_STREQ(it.help, "Select this color.");
    EXPECT_EQ(it.callback, QvlPickColorItem);
    EXPECT_EQ(it.tag, 1);
}

TEST_F(ColorsMenuTest, ALabelWithZeroColourBytesShowsItsName) {
    std::unique_ptr<MenuList> grey(ColorsMenuList::Create(10));
    const KivMenuItem& black = *grey->ItemAt(14);
    const auto* b = reinterpret_cast<const uint8_t*>(black.label);
    // Makes sure the case is a real one: all three colour bytes are zero, so a plain string read
    // would end at byte 11, before the name.
    ASSERT_EQ(b[11] | b[12] | b[13], 0);
    cKiv_TextDisplay text;
    const char* p = black.label;
    std::string shown;
    while (uint8_t ch = text.ReadChar(p, true)) shown += char(ch);
    // The reader has to take the three bytes after the colour code as data, not as the end of the
    // text. What remains is the 0xA5 character and the name.
    EXPECT_EQ(shown, "\xA5"
                     "Black");
}

TEST_F(ColorsMenuTest, EveryArgumentIsWhatTheDisplayCurveMakesOfTheColour) {
    cQvl_PicEditor view;
    std::vector<std::string> differ;
    for (int32_t level = 1; level <= 11; ++level) {
        std::unique_ptr<MenuList> menu(ColorsMenuList::Create(level));
        // Levels count from one and families from zero, so level 6 reads entry 5.
        const auto& colors = QvlColorFamilies[size_t(level - 1)].colors;
        for (int32_t i = 0; i < menu->GetCount(); ++i) {
            const KivMenuItem& it = *menu->ItemAt(i);
            const uint32_t rgb = colors[size_t(i)].rgb;
            float linear[3];
            QvlRgbToLinear(rgb, linear);
            const uint32_t display = view.ColorToDisplayRgb(linear);
            EXPECT_EQ(uint32_t(it.argument), display) << colors[size_t(i)].name;
            const auto* b = reinterpret_cast<const uint8_t*>(it.label);
            // The bytes lie in the order red, green, blue: FF 00 00 at 11 to 13 gives 0xFF0000.
            EXPECT_EQ(uint32_t(b[11] << 16 | b[12] << 8 | b[13]), display);
            // Names are collected rather than checked one by one, so a failure lists every colour
            // that changed.
            if (display != rgb) differ.push_back(colors[size_t(i)].name);
        }
    }
    // The round trip through the display curve gives back every colour's own bytes, so the
    // shades menus' sRGB values and these arguments pick the same paint colour.
    EXPECT_TRUE(differ.empty()) << ::testing::PrintToString(differ);
}

TEST_F(ColorsMenuTest, AFullBufferLeavesTheItemOut) {
    ColorsMenuList menu(99);         // no family: an empty list with an empty buffer
    const std::string name(75, 'x'); // 24 + 75 + 1 = 100 bytes a label
    for (int32_t i = 0; i < 40; ++i) menu.AddColorItem(name.c_str(), 0x123456);
    // 40 labels of 100 bytes are asked for and 32 are taken, which fills 3200 bytes exactly. An
    // item whose label does not fit is dropped whole, never cut short.
    EXPECT_EQ(menu.GetCount(), 32);
    menu.AddColorItem("", 0); // 25 bytes no longer fit the 0 left
    EXPECT_EQ(menu.GetCount(), 32);
}

TEST_F(ColorsMenuTest, ShadesTablesKeepTheirOwnPinksAndTakeTheDisplayBytesOnOpening) {
    cQvl_PicEditor view;
    int32_t total = 0;
    for (int32_t f = 0; f < 11; ++f) {
        const KivMenuEntry* t = QvlShadesTable(f);
        const auto& colors = QvlColorFamilies[size_t(f)].colors;
        int32_t n = 0;
        // A table has no stored length; an entry with id -1 ends it.
        for (; t[n].id != -1; ++n) {
            EXPECT_EQ(t[n].id, 50);
            EXPECT_EQ(t[n].kind, 3);
            EXPECT_EQ(t[n].callback, QvlPickColorItem);
            EXPECT_EQ(uint32_t(t[n].intArg), colors[size_t(n)].rgb) << "sRGB bytes";
        }
        EXPECT_EQ(size_t(n), colors.size());
        total += n;
    }
    EXPECT_EQ(total, 195);
    const KivMenuEntry* pink = QvlShadesTable(7);
    // Six bytes of colour code come before the 0xA5 here: two marks, "C" and the three colour
    // bytes. Four more bytes lead to the name, hence the offset 10 below.
    EXPECT_STREQ(pink[0].text + 6, "\xA5\xA4\xA4"
                                   "cPale  Pink");
    EXPECT_STREQ(pink[1].text + 10, "Pastel Pink");
    // The families are numbered 0 to 10, so 11 is the first number out of range.
    EXPECT_EQ(QvlShadesTable(11), nullptr);

    KivMouseZone zone;
    zone.intArg = intptr_t(QvlShadesTable(9)); // grey
    // Opening writes the display bytes into the table's own text. The table therefore has to be
    // writable, and it is read again below, after the call.
    QvlOpenShadesMenu(nullptr, &zone);
    const KivMenuEntry* grey = QvlShadesTable(9);
    float linear[3];
    QvlRgbToLinear(0x674C47, linear); // "Medium Taupe"
    const uint32_t display = view.ColorToDisplayRgb(linear);
    // In a shades text the colour follows two marks and "C", so it sits at bytes 3 to 5, not at 11
    // to 13 as in the Colors menu.
    const auto* b = reinterpret_cast<const uint8_t*>(grey[8].text);
    EXPECT_EQ(uint32_t(b[3] << 16 | b[4] << 8 | b[5]), display);
}

// ---- Picking

TEST(QvlPickColor, BytesBecomeLinearLight) {
    // The curve is the sRGB one, not a plain division. 0x80 is 128 / 255 = 0.50196, and ((0.50196
    // + 0.055) / 1.055) to the power 2.4 is about 0.21586.
    struct Case {
        uint32_t rgb;
        float r, g, b;
    } cases[] = {
        {0xFFFFFF, 1, 1, 1},
        {0x808080, 0.2158605f, 0.2158605f, 0.2158605f},
        {0x000000, 0, 0, 0},
        {0xFF0000, 1, 0, 0},
    };
    for (const Case& c : cases) {
        float v[3];
        QvlRgbToLinear(c.rgb, v);
        EXPECT_FLOAT_EQ(v[0], c.r) << std::hex << c.rgb;
        EXPECT_NEAR(v[1], c.g, 1e-6);
        EXPECT_NEAR(v[2], c.b, 1e-6);
    }
}

// Sends real mouse reports to a window with one colour zone and looks at what arrives in the
// toolbox. The toolbox is reset before the desktop is taken down.
class QvlPickDesktop : public KivUiTest {
protected:
    void SetUp() override {
        KivUiTest::SetUp();
        tools_ = new cKiv_ToolBox();
    }
    void TearDown() override {
        cKiv_ToolBox::ResetForTests();
        KivUiTest::TearDown();
    }
    void Click(cKiv_Window* w, int32_t button) {
        gKivUiLog.zones[w] = {KivUiTest_Zone(7, 0, 0, 0.2f, 0.2f, QvlPickColorItem)};
        // The zone's intArg is the colour to pick, here pure red, just as a menu item passes its
        // argument.
        gKivUiLog.zones[w][0].intArg = 0xFF0000;
        // The zone has to be taken up by the window in these frames before the press is sent.
        Frames(2);
        KivStructMouseReport down = At(kKivMouseDown, 0, 0, t_);
        KivStructMouseReport up = At(kKivMouseUp, 0, 0, t_);
        // Moves the clock on, so that a second click in the same test does not share the time of
        // the first.
        t_ += 1;
        if (button == 2) {
            down.button = up.button = 2;
            // The right button is told in two ways: as the button number on both reports, and as a
            // modifier on the press alone.
            down.mods = kKivModButtonRight;
        }
        Send(down);
        Send(up);
        Frames(2);
    }
    cKiv_ToolBox* tools_ = nullptr;
    double t_ = 10;
};

TEST_F(QvlPickDesktop, ALeftClickSetsThePrimaryAndARightClickSplits) {
    cKiv_Window* w = OpenSteady(0, 0, 0.4f, 0.4f);
    tools_->splitMode = 0;
    const float before[3] = {tools_->paint.secondary[0], tools_->paint.secondary[1],
                             tools_->paint.secondary[2]};
    Click(w, 1);
    EXPECT_FLOAT_EQ(tools_->paint.primary[0], 1);
    EXPECT_FLOAT_EQ(tools_->paint.primary[1], 0);
    EXPECT_EQ(tools_->splitMode, 0);
    EXPECT_FLOAT_EQ(tools_->paint.secondary[0], before[0]);

    // The first click left the primary at 1, the same red the second click picks. The 0.25 makes a
    // wrong write to the primary visible.
    tools_->paint.primary[0] = 0.25f;
    cKiv_Window* w2 = OpenSteady(0, 0, 0.4f, 0.4f);
    Click(w2, 2);
    // The right click turns split on in both places that keep it, the toolbox mode and the paint,
    // besides setting the secondary colour.
    EXPECT_EQ(tools_->splitMode, 1);
    EXPECT_EQ(tools_->paint.split, 1);
    EXPECT_FLOAT_EQ(tools_->paint.secondary[0], 1);
    EXPECT_FLOAT_EQ(tools_->paint.secondary[2], 0);
    EXPECT_FLOAT_EQ(tools_->paint.primary[0], 0.25f) << "the primary stays";
}

} // namespace
