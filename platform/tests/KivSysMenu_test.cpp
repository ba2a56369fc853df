/*
 * Checks the menu records, the choosing of items by index and by key, and the application menu.
 * Chosen items call Record, which notes the item's parameter in a global vector, so a test can
 * tell which item ran and in what order. The menu bar and its presenter are global too, so the
 * fixture resets the shared state before and after each test, and the presenter test removes its
 * own presenter.
 */
#include "platform/KivSysMenu.h"

#include "platform/KivGrund.h"
#include "platform/KivInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<intptr_t> gChosen;

void Record(KivSysMenuItem* item, const char* selector, void*) {
    // Every item made with this callback must pass the same selector, so the check here covers
    // each choice in all the tests.
    EXPECT_STREQ(selector, "Action:");
    gChosen.push_back(item->parameter);
}

// Only its address matters: a test checks that the item stores it.
void Factory() {}

class KivSysMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        gChosen.clear();
        KivGrund_ResetForTests();
        menu.Init();
    }
    void TearDown() override { KivGrund_ResetForTests(); }
    cKivGrund_SysMenu menu;
};

} // namespace

// Every fifth record is a separator, at 4, 9 and so on up to 39, and titles cycle through three
// strings. Tag and parameter equal the index, so a record that is lost, moved or overwritten as
// the menu grows shows up at once.
TEST_F(KivSysMenuTest, ItemsAreKeptInOrderWithAnEndRecordAfterThem) {
    EXPECT_EQ(menu.Title(), "Menu");
    EXPECT_EQ(menu.ItemCount(), 0u);
    static const char* const kTitles[] = {"a", "b", "c"};
    for (int i = 0; i < 40; ++i) {
        KivSysMenuItem* item =
            i % 5 == 4 ? menu.AddSeparator(i)
                       : menu.AddItemWithParam(Record, Factory, i, kTitles[i % 3], i, 0);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(menu.ItemCount(), uint32_t(i + 1));
    }
    // Fetched after the last add, so the test does not rely on the records staying in place while
    // the menu grows.
    const KivSysMenuItem* items = menu.Items();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(items[i].tag, i);
        EXPECT_EQ(items[i].enabled, 1);
        if (i % 5 == 4) {
            EXPECT_EQ(items[i].kind, kKivSysMenuSeparator);
            EXPECT_STREQ(items[i].title, " ");
            EXPECT_EQ(items[i].callback, nullptr);
        } else {
            EXPECT_EQ(items[i].kind, kKivSysMenuItem);
            EXPECT_EQ(items[i].parameter, i);
            EXPECT_EQ(items[i].secondFunction, Factory);
            EXPECT_STREQ(items[i].title, kTitles[i % 3]);
        }
    }
    // The end record sits at index 40, one past the last item, and is not counted. A reader can
    // walk the records until it meets this kind.
    EXPECT_EQ(items[40].kind, kKivSysMenuEnd);
    EXPECT_EQ(menu.ItemCount(), 40u);
}

// Two items share tag 7, and enabling by tag reaches only the first of them. Choosing goes by
// index, where separators count: "second" is therefore item 2, and it still works while "first" is
// disabled.
TEST_F(KivSysMenuTest, EnableTagTakesTheFirstItemAndChoosingTakesTheItemItself) {
    menu.AddItemWithParam(Record, nullptr, 1, "first", 7, 0);
    menu.AddSeparator(0);
    menu.AddItemWithParam(Record, nullptr, 2, "second", 7, 0);
    menu.EnableTag(7, 0);
    EXPECT_EQ(menu.Items()[0].enabled, 0);
    EXPECT_EQ(menu.Items()[2].enabled, 1);
    EXPECT_FALSE(menu.Choose(0)); // disabled
    EXPECT_FALSE(menu.Choose(1)); // a separator
    EXPECT_TRUE(menu.Choose(2));
    EXPECT_FALSE(menu.Choose(3)); // past the end
    EXPECT_EQ(gChosen, std::vector<intptr_t>{2});
    menu.EnableTag(7, 1);
    EXPECT_TRUE(menu.Choose(0));
    EXPECT_EQ(gChosen, (std::vector<intptr_t>{2, 1}));
    menu.EnableTag(99, 0); // no such tag: nothing
    EXPECT_EQ(menu.FindTag(99), nullptr);
}

// The item is enabled, yet Choose returns false, so a true result means that a callback was there
// to run.
TEST_F(KivSysMenuTest, AnItemWithoutCallbackDoesNothing) {
    menu.AddItem(nullptr, nullptr, "inert", 3, 0);
    EXPECT_FALSE(menu.Choose(0));
}

TEST_F(KivSysMenuTest, TheApplicationMenu) {
    KivGrund_MenuBar()->ProduceAppleMenu();
    ASSERT_EQ(KivGrund_MenuBar()->Menus().size(), 1u);
    cKivGrund_SysMenu* apple = KivGrund_MenuBar()->Menus()[0];
    EXPECT_EQ(apple->Title(), "Apple Menu");
    struct Row {
        uint8_t kind;
        const char* title;
        uint8_t key;
    } rows[] = {{kKivSysMenuItem, "Go Fullscreen", 'f'},
                {kKivSysMenuSeparator, " ", 0},
                {kKivSysMenuItem, "Hide", 'h'},
                {kKivSysMenuSeparator, " ", 0},
                {kKivSysMenuItem, "Quit", 'q'}};
    ASSERT_EQ(apple->ItemCount(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(apple->Items()[i].kind, rows[i].kind);
        EXPECT_STREQ(apple->Items()[i].title, rows[i].title);
        EXPECT_EQ(apple->Items()[i].key, rows[i].key);
    }
}

// The character's case tells Undo from Redo: 'z' and 'Z' are separate keys, and the shifted one
// arrives as 'Z' together with the shift bit. Command is required, and option rules a match out.
TEST_F(KivSysMenuTest, KeyEquivalents) {
    cKivGrund_SysMenu edit;
    edit.Init();
    edit.SetTitle("Edit");
    edit.AddItemWithParam(Record, nullptr, 317, "Undo", 317, 'z');
    edit.AddItemWithParam(Record, nullptr, 318, "Redo", 318, 'Z');
    edit.AddItemWithParam(Record, nullptr, 325, "Clear The Drawing", 325, 0);
    edit.AddToMenuBar();
    struct Case {
        uint8_t character;
        uint16_t mods;
        bool undoEnabled;
        bool consumed;
        intptr_t chosen; // 0: none
    } cases[] = {
        {'z', kKivModCommand, true, true, 317},
        {'z', kKivModCommand, false, false, 0}, // disabled: the key goes on to the windows
        {'Z', kKivModCommand | kKivModShift, true, true, 318},
        {'z', 0, true, false, 0},                              // no command
        {'z', kKivModCommand | kKivModOption, true, false, 0}, // with option
        {'x', kKivModCommand, true, false, 0},
        {0, kKivModCommand, true, false, 0}, // no character: never the cleared item
    };
    for (const Case& c : cases) {
        gChosen.clear();
        // Set again in every row, because the disabled state of the second row would otherwise
        // last into the following ones.
        edit.EnableTag(317, c.undoEnabled);
        EXPECT_EQ(KivGrund_MenuBar()->PerformKeyEquivalent(c.character, c.mods), c.consumed)
            << c.character << " " << c.mods;
        EXPECT_EQ(gChosen, c.chosen ? std::vector<intptr_t>{c.chosen} : std::vector<intptr_t>{});
    }
}

// With no presenter set the call returns false, which tells the caller that nothing was drawn. The
// counter is static so that the lambda can use it without a capture.
TEST_F(KivSysMenuTest, TheInWindowPresenterIsOptional) {
    EXPECT_FALSE(KivGrund_PresentMenuBar());
    static int shown = 0;
    KivGrund_SetMenuBarPresenter([] { ++shown; });
    EXPECT_TRUE(KivGrund_PresentMenuBar());
    EXPECT_EQ(shown, 1);
    KivGrund_SetMenuBarPresenter(nullptr);
}
