/*
 * Checks the menu list as a container with a cursor, then the callback that flips a checkbox's
 * variable. Adders append an item and leave the cursor on it, and getters, setters and the
 * searches all work through that cursor, so the order of calls decides which item an expectation
 * reads. The last test puts a list into a menu window and passes the callback a mouse zone built
 * by hand, because there the item's width has to come from the list.
 */
#include "ui/KivMenuList.h"

#include "ui/KivDialog.h"
#include "ui/KivMenuWindow.h"
#include "ui/tests/KivUiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kiv::ui::MenuList;

namespace {
void Noop(cKiv_Window*, KivMouseZone*) {}

// Item n carries tags[n]. The cursor ends on the last item added, so a search that must see the
// whole list has to begin with FindFirst.
std::unique_ptr<MenuList> ListWithTags(const std::vector<int32_t>& tags) {
    auto list = std::make_unique<MenuList>(3);
    for (int32_t t : tags) list->AddAction("a", nullptr, t, Noop, 0, 0);
    return list;
}
} // namespace

TEST(KivMenuList, AddersWriteWholeItems) {
    auto list = std::make_unique<MenuList>(7);
    int32_t flag = 0;
    list->AddItem("x", "h", Noop, 5, 6, 9, 1, 1, 0);
    list->AddSeparator(4);
    EXPECT_EQ(list->GetKind(), kKivMenuSeparator);
    EXPECT_EQ(list->GetLabel(), nullptr);
    EXPECT_EQ(list->GetEnabled(), 1);
    list->AddDialog("d", nullptr, nullptr, 0);
    EXPECT_EQ(list->GetCallback(), &cKiv_Window_Dialog::OpenFromZone);
    // With no factory given the callback stays null, but the argument 12 is still stored.
    list->AddSubmenu("s", nullptr, nullptr, 12, 0);
    EXPECT_EQ(list->GetArg(), 12);
    EXPECT_EQ(list->GetCallback(), nullptr);
    list->AddCheckbox("c", nullptr, &flag, 0, kKivCheckInt, nullptr);
    EXPECT_EQ(list->GetCallback(), &MenuList::DefaultCheckboxCallback);
    // The variable's address travels as the item's integer argument and its width as the data
    // value.
    EXPECT_EQ(list->GetArg(), intptr_t(&flag));
    EXPECT_EQ(list->GetData(), kKivCheckInt);
    EXPECT_EQ(list->GetCount(), 5);
    // Back to the first item, whose tag 9 shows that the later adders left it untouched.
    list->Rewind();
    EXPECT_EQ(list->GetTag(), 9);
    EXPECT_EQ(list->GetEnabled(), 0);
    EXPECT_EQ(list->GetExtra(), 1);
}

TEST(KivMenuList, FullListOverwritesItsLastItemAndNextStaysOnIt) {
    auto list = std::make_unique<MenuList>(0);
    for (int32_t i = 1; i <= MenuList::kCapacity + 2; ++i)
        list->AddAction("a", nullptr, i, Noop, 0, 0);
    // Tags 1 to kCapacity fill the list; the two further adds each replace the last slot, so it
    // ends with tag kCapacity + 2 while the count stands still.
    EXPECT_EQ(list->GetCount(), MenuList::kCapacity);
    EXPECT_EQ(list->GetTag(), MenuList::kCapacity + 2);
    list->Next();
    EXPECT_EQ(list->GetCursor(), MenuList::kCapacity - 1);
    list->Rewind();
    list->Next();
    // The cursor is on index 1 here, so items 0 and 1 remain.
    list->TruncateAfterCurrent();
    EXPECT_EQ(list->GetCount(), 2);
}

// A result of 0 means not found, and a search for tag 0 matches any tagged item. For tag 5 with
// two nexts the cursor goes 1, then 3, then finds nothing and rests on the last item, 3.
TEST(KivMenuList, FindFirstAndFindNextTable) {
    struct Case {
        std::vector<int32_t> tags;
        int32_t tag;
        int32_t nexts; // FindNext calls after FindFirst
        int32_t found, cursor;
    } cases[] = {
        {{0, 5, 7, 5}, 0, 0, 5, 1}, // any non-zero tag
        {{0, 5, 7, 5}, 0, 1, 7, 2}, // continues after the current item
        {{0, 5, 7, 5}, 5, 1, 5, 3}, // the same tag again
        {{0, 5, 7, 5}, 5, 2, 0, 3}, // at the end: the last item
        {{0, 5, 7, 5}, 9, 0, 0, 3}, // missing
        {{}, 5, 0, 0, 0},           // empty list: the cursor stays valid
        {{}, 0, 3, 0, 0},           {{4}, 4, 0, 4, 0},
    };
    for (const Case& c : cases) {
        auto list = ListWithTags(c.tags);
        int32_t found = list->FindFirst(c.tag);
        for (int32_t i = 0; i < c.nexts; ++i) found = list->FindNext(c.tag);
        EXPECT_EQ(found, c.found) << c.tag << " " << c.nexts;
        EXPECT_EQ(list->GetCursor(), c.cursor) << c.tag << " " << c.nexts;
    }
}

TEST(KivMenuList, EmptyListFieldAccessDoesNothing) {
    auto list = std::make_unique<MenuList>(0);
    list->FindFirst(3);
    list->SetLabel("x");
    list->SetChecked(1);
    EXPECT_EQ(list->GetLabel(), nullptr);
    EXPECT_EQ(list->GetChecked(), 0);
    EXPECT_EQ(list->GetCursor(), 0);
    EXPECT_EQ(list->GetCount(), 0);
}

namespace {
struct CountingList : MenuList {
    using MenuList::MenuList;
    // Records the level handed to the virtual hook; -1 would mean that RefreshChecks never called
    // it.
    void Refresh(intptr_t level) override { seenLevel = level; }
    intptr_t seenLevel = -1;
};
} // namespace

TEST(KivMenuList, RefreshChecksReadsIntsAndBytes) {
    auto list = std::make_unique<CountingList>(42);
    int32_t i = 3;
    // The neighbouring 1 would show up as a checked item if more than one byte were read.
    uint8_t b[2] = {0, 1};
    list->AddCheckbox("i", nullptr, &i, 0, kKivCheckInt, nullptr);
    list->AddCheckbox("b", nullptr, &b[0], 0, kKivCheckByte, nullptr);
    list->AddCheckbox("n", nullptr, nullptr, 0, kKivCheckInt, nullptr);
    // Ticks the item without a variable first, so that the expected 0 proves the refresh clears
    // it.
    list->SetChecked(1);
    list->AddCheckbox("w", nullptr, &i, 0, kKivCheckNone, nullptr);
    list->RefreshChecks();
    EXPECT_EQ(list->seenLevel, 42);
    // The refresh walks with the cursor and leaves it one past the last of the four items.
    EXPECT_EQ(list->GetCursor(), 4);
    // The int 3 becomes a plain 1, not 3.
    const int32_t want[] = {1, 0, 0, 0};
    for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(list->ItemAt(n)->checked, want[n]) << n;
}

class KivMenuCheckbox : public KivUiTest {};

// The default callback on an int and a byte, tagged and untagged, in a menu window or not.
TEST_F(KivMenuCheckbox, DefaultCallbackTable) {
    struct Case {
        bool inMenu;
        int32_t tag;
        int32_t width; // of the tagged item in the menu's list
        int32_t intAfter;
        uint8_t bytesAfter[2];
    } cases[] = {
        {false, 0, kKivCheckInt, 1, {0, 0}}, // untagged: flips the int anywhere
        {false, 8, kKivCheckInt, 0, {0, 0}}, // tagged outside a menu: nothing
        {true, 8, kKivCheckInt, 1, {0, 0}},  // tagged int in a menu
        {true, 8, kKivCheckByte, 0, {1, 0}}, // tagged byte: only that byte
        {true, 8, kKivCheckNone, 0, {0, 0}}, // no width: nothing
        {true, 9, kKivCheckInt, 0, {0, 0}},  // tag not in the list: nothing
    };
    for (const Case& c : cases) {
        union {
            int32_t i;
            uint8_t b[4];
        } var{};
        void* address = c.width == kKivCheckByte ? static_cast<void*>(&var.b[0]) : &var.i;
        cKiv_Window* window = nullptr;
        if (!c.inMenu) {
            window = desk_->CreateWindow();
        } else {
            auto* menu = cKiv_Window_Lite::Create(desk_);
            auto* list = new MenuList(0);
            // An untagged item comes first, so the checkbox sits at index 1 and must be found by
            // its tag.
            list->AddAction("other", nullptr, 0, Noop, 0, 0);
            list->AddCheckbox("c", nullptr, address, 8, c.width, nullptr);
            menu->SetList(nullptr, 0, list);
            window = menu;
        }
        KivMouseZone zone;
        zone.intArg = intptr_t(address);
        // The zone holds only the address and the tag, not the width. A tagged click therefore
        // depends on the menu's list, while an untagged one is treated as an int.
        zone.ptrArg = reinterpret_cast<void*>(intptr_t(c.tag));
        MenuList::DefaultCheckboxCallback(window, &zone);
        if (c.width == kKivCheckByte) {
            EXPECT_EQ(var.b[0], c.bytesAfter[0]);
            EXPECT_EQ(var.b[1], c.bytesAfter[1]);
        } else {
            EXPECT_EQ(var.i, c.intAfter) << c.inMenu << " " << c.tag << " " << c.width;
        }
        delete window;
    }
    KivMouseZone none;
    MenuList::DefaultCheckboxCallback(nullptr, &none); // a null variable: nothing
}
