/*
 * Builds a menu as a list of at most kCapacity items and edits it through a cursor. Each Add
 * method goes through Append, which leaves the cursor on the new item, so the setters that follow
 * change that item; the Find methods move the cursor to an item by tag for later changes. Checkbox
 * items hold the address of a variable, which RefreshChecks reads and DefaultCheckboxCallback
 * flips.
 */
#include "ui/KivMenuList.h"

#include "platform/KivGrund.h"
#include "ui/KivDialog.h"
#include "ui/KivMenuWindow.h"

namespace kiv::ui {

MenuList* MenuList::SetTitle(const char* title) {
    title_ = title;
    return this;
}

// Does nothing here; RefreshChecks calls it with level_ before it reads the variables.
void MenuList::Refresh(intptr_t) {}

// On a full list the count stays and the last item is overwritten. Resetting the slot clears
// fields left by an earlier item, so the Add methods set only what they need.
KivMenuItem& MenuList::Append() {
    if (count_ < kCapacity) ++count_;
    cursor_ = count_ - 1;
    items_[size_t(cursor_)] = KivMenuItem{};
    return items_[size_t(cursor_)];
}

KivMenuItem& MenuList::Current() {
    if (count_ == 0) {
        // On an empty list the setters write to this scratch item, which is cleared each time so
        // that nothing carries over.
        blank_ = KivMenuItem{};
        return blank_;
    }
    return items_[size_t(cursor_)];
}

const KivMenuItem& MenuList::Current() const {
    static const KivMenuItem kNone{};
    return count_ == 0 ? kNone : items_[size_t(cursor_)];
}

const KivMenuItem* MenuList::ItemAt(int32_t index) const {
    return index >= 0 && index < count_ ? &items_[size_t(index)] : nullptr;
}

void MenuList::AddAction(const char* label, const char* help, int32_t tag, KivZoneCallback callback,
                         intptr_t argument, intptr_t data) {
    AddItem(label, help, callback, argument, data, tag, 0, 0, 1);
}

void MenuList::AddItem(const char* label, const char* help, KivZoneCallback callback,
                       intptr_t argument, intptr_t data, int32_t tag, int32_t checked,
                       int32_t extra, int32_t enabled) {
    KivMenuItem& it = Append();
    it.kind = kKivMenuAction;
    it.label = label, it.help = help, it.callback = callback;
    it.argument = argument, it.data = data, it.tag = tag;
    it.checked = checked, it.extra = extra, it.enabled = enabled;
}

void MenuList::AddSeparator(int32_t tag) {
    KivMenuItem& it = Append();
    it.kind = kKivMenuSeparator;
    it.tag = tag;
}

void MenuList::AddMarker(int32_t tag) {
    KivMenuItem& it = Append();
    it.kind = kKivMenuMarker;
    it.tag = tag;
}

void MenuList::AddDialog(const char* label, const char* help, KivDialogContent content,
                         int32_t tag) {
    KivMenuItem& it = Append();
    it.kind = kKivMenuDialog;
    it.label = label, it.help = help, it.tag = tag;
    it.callback = cKiv_Window_Dialog::OpenFromZone;
    // The content value travels as the callback's argument.
    it.argument = intptr_t(content);
}

void MenuList::AddSubmenu(const char* label, const char* help, KivMenuFactory factory,
                          intptr_t level, int32_t tag) {
    KivMenuItem& it = Append();
    it.kind = kKivMenuSubmenu;
    it.label = label, it.help = help, it.tag = tag;
    it.submenuFactory = factory;
    it.argument = level;
}

// The variable's address goes into argument and its width, kKivCheckInt or kKivCheckByte, into
// data. The variable must outlive the list's use; a null one shows as unchecked.
void MenuList::AddCheckbox(const char* label, const char* help, void* variable, int32_t tag,
                           int32_t width, KivZoneCallback callback) {
    KivMenuItem& it = Append();
    it.kind = kKivMenuCheckbox;
    it.label = label, it.help = help, it.tag = tag;
    it.callback = callback ? callback : DefaultCheckboxCallback;
    it.argument = intptr_t(variable);
    it.data = width;
}

// Bounded by the capacity, not the count, so the cursor may rest past the last item.
void MenuList::Next() {
    if (cursor_ < kCapacity - 1) ++cursor_;
}

void MenuList::TruncateAfterCurrent() {
    // With the cursor at 2, five items become three. The test keeps a cursor past the end from
    // raising the count.
    if (cursor_ < count_) count_ = cursor_ + 1;
}

void MenuList::SetLabel(const char* label) {
    Current().label = label;
}
void MenuList::SetHelp(const char* help) {
    Current().help = help;
}
void MenuList::SetArg(intptr_t argument) {
    Current().argument = argument;
}
void MenuList::SetChecked(int32_t on) {
    Current().checked = on;
}
void MenuList::SetExtra(int32_t on) {
    Current().extra = on;
}
void MenuList::SetEnabled(int32_t on) {
    Current().enabled = on;
}
void MenuList::SetHidden(int32_t on) {
    Current().hidden = on;
}

// Searches from the cursor on; tag 0 matches any item with a nonzero tag. With tags 0, 5, 0, 7,
// FindFirst(0) returns 5, FindNext(0) returns 7 and the next FindNext(0) returns 0.
int32_t MenuList::Scan(int32_t tag) {
    for (; cursor_ < count_; ++cursor_) {
        int32_t t = items_[size_t(cursor_)].tag;
        if (tag != 0 ? t == tag : t != 0) return t;
    }
    // Not found: rest on the last item, and at 0 on an empty list.
    cursor_ = count_ > 0 ? count_ - 1 : 0;
    return 0;
}

int32_t MenuList::FindFirst(int32_t tag) {
    cursor_ = 0;
    return Scan(tag);
}

int32_t MenuList::FindNext(int32_t tag) {
    ++cursor_;
    return Scan(tag);
}

void MenuList::RefreshChecks() {
    Refresh(level_);
    // Walks with the cursor itself, so a position found earlier is lost.
    for (cursor_ = 0; cursor_ < count_; ++cursor_) {
        KivMenuItem& it = items_[size_t(cursor_)];
        if (it.kind != kKivMenuCheckbox) continue;
        if (it.argument == 0) {
            it.checked = 0;
        } else if (it.data == kKivCheckInt) {
            it.checked = *reinterpret_cast<const int32_t*>(it.argument) != 0;
        } else if (it.data == kKivCheckByte) {
            it.checked = *reinterpret_cast<const uint8_t*>(it.argument) != 0;
        }
    }
    // After a full list the cursor equals kCapacity, one past the last slot.
    if (cursor_ > kCapacity - 1) cursor_ = kCapacity - 1;
}

// The zone carries the variable's address in intArg and the item's tag in ptrArg. The flip changes
// only the lowest bit, so the variable should hold 0 or 1: a 2 would become 3 and still show as
// checked.
void MenuList::DefaultCheckboxCallback(cKiv_Window* window, KivMouseZone* zone) {
    if (!zone || zone->intArg == 0) return;
    auto tag = int32_t(intptr_t(zone->ptrArg));
    // Without a tag the width cannot be looked up and int32_t is assumed, so a byte variable needs
    // a nonzero tag.
    if (tag == 0) {
        *reinterpret_cast<int32_t*>(zone->intArg) ^= 1;
        return;
    }
    if (!window || !window->IsMenuWindow()) return;
    MenuList* list = static_cast<cKiv_Window_Lite*>(window)->GetMenuList();
    // Moves the list's cursor to the first item with this tag, so checkboxes of different widths
    // must not share one.
    if (!list || list->FindFirst(tag) == 0) return;
    if (list->GetData() == kKivCheckInt) {
        *reinterpret_cast<int32_t*>(zone->intArg) ^= 1;
    } else if (list->GetData() == kKivCheckByte) {
        *reinterpret_cast<uint8_t*>(zone->intArg) ^= 1;
    }
}

} // namespace kiv::ui

// Stores the new wish instead of flipping the variable, so the checkbox follows the platform's
// state even if the two had differed. The variable must be an int32_t.
void KivUi_FullscreenCheckbox(cKiv_Window*, KivMouseZone* zone) {
    int32_t wish = KivGrund_GetFullscreenWish() ? 0 : 1;
    KivGrund_SetFullscreen(wish);
    if (zone && zone->intArg) *reinterpret_cast<int32_t*>(zone->intArg) = wish;
}
