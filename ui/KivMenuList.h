// Menu lists: the content of a menu window. A derived menu fills a fixed-capacity list of
// items (usually in its constructor and again in Refresh); the menu window walks it every
// frame, one row and one zone per item. Menus are made by factories from an integer level.
#pragma once

#include "ui/KivMouseZone.h"

#include <array>
#include <cstdint>

class cKiv_Window;
namespace kiv::ui {
class MenuList;
}

// Makes a new list for a level; the menu window owns and deletes it.
using KivMenuFactory = kiv::ui::MenuList* (*)(intptr_t level);
// A dialog's content callback (and its identity).
using KivDialogContent = void (*)(cKiv_Window* window);

// KivMenuItemKind.
enum : int32_t {
    kKivMenuAction = 1,
    kKivMenuSeparator = 2,
    kKivMenuMarker = 3, // a short separator
    kKivMenuDialog = 4,
    kKivMenuSubmenu = 5,
    kKivMenuCheckbox = 6,
};
// Widths of a check box's bound variable.
enum : int32_t { kKivCheckInt = -1, kKivCheckNone = 0, kKivCheckByte = 1 };

struct KivMenuItem {
    int32_t kind = 0;
    const char* label = nullptr; // Mac Roman, may hold mark-up
    const char* help = nullptr;
    KivMenuFactory submenuFactory = nullptr; // sub-menus
    KivZoneCallback callback = nullptr;      // actions, dialogs, check boxes
    // Actions: the zone's int argument; dialogs: the content callback; sub-menus: the level;
    // check boxes: the address of the bound variable.
    intptr_t argument = 0;
    // Actions: the zone's pointer argument (an address); check boxes: the variable's width.
    intptr_t data = 0;
    int32_t checked = 0; // actions: left marker; check boxes: the check mark
    int32_t extra = 0;   // actions: right marker
    int32_t tag = 0;     // free for searches; check boxes hand it to the zone
    int32_t enabled = 1;
    int32_t hidden = 0; // not shown, but its position still counts for the zone ids
};

namespace kiv::ui {

class MenuList {
public:
    static constexpr int32_t kCapacity = 2500;

    explicit MenuList(intptr_t level = 0) : level_(level) {}
    // Virtual: menu windows delete derived lists through this base.
    virtual ~MenuList() = default;
    MenuList(const MenuList&) = delete;
    MenuList& operator=(const MenuList&) = delete;

    virtual MenuList* SetTitle(const char* title);
    virtual const char* GetTitle() const { return title_; }
    // Rebuilds or updates the items; nothing in the base.
    virtual void Refresh(intptr_t level);

    // --- Adders: each appends one item and makes it current (a full list overwrites its last)

    void AddAction(const char* label, const char* help, int32_t tag, KivZoneCallback callback,
                   intptr_t argument, intptr_t data);
    void AddItem(const char* label, const char* help, KivZoneCallback callback, intptr_t argument,
                 intptr_t data, int32_t tag, int32_t checked, int32_t extra, int32_t enabled);
    void AddSeparator(int32_t tag);
    void AddMarker(int32_t tag);
    void AddDialog(const char* label, const char* help, KivDialogContent content, int32_t tag);
    void AddSubmenu(const char* label, const char* help, KivMenuFactory factory, intptr_t level,
                    int32_t tag);
    // `variable` is an int32_t (width -1) or a byte (width 1); null callback: the default.
    void AddCheckbox(const char* label, const char* help, void* variable, int32_t tag,
                     int32_t width, KivZoneCallback callback);

    // --- The cursor (on an empty list it stays at 0 and field access does nothing)

    void Rewind() { cursor_ = 0; }
    void Next();
    void Clear() { count_ = 0, cursor_ = 0; }
    void TruncateAfterCurrent();
    int32_t GetCount() const { return count_; }
    int32_t GetCursor() const { return cursor_; }
    intptr_t GetLevel() const { return level_; }
    // Item `index` (0-based) or null.
    const KivMenuItem* ItemAt(int32_t index) const;

    void SetLabel(const char* label);
    void SetHelp(const char* help);
    void SetArg(intptr_t argument);
    void SetArgPtr(void* pointer) { SetArg(intptr_t(pointer)); }
    void SetChecked(int32_t on);
    void SetExtra(int32_t on);
    void SetEnabled(int32_t on);
    void SetHidden(int32_t on);
    int32_t GetKind() const { return Current().kind; }
    const char* GetLabel() const { return Current().label; }
    const char* GetHelp() const { return Current().help; }
    KivMenuFactory GetSubmenuFactory() const { return Current().submenuFactory; }
    KivZoneCallback GetCallback() const { return Current().callback; }
    intptr_t GetArg() const { return Current().argument; }
    intptr_t GetData() const { return Current().data; }
    int32_t GetChecked() const { return Current().checked; }
    int32_t GetExtra() const { return Current().extra; }
    int32_t GetTag() const { return Current().tag; }
    int32_t GetEnabled() const { return Current().enabled; }
    int32_t GetHidden() const { return Current().hidden; }

    // --- Search by tag: t non-zero finds that tag, 0 any non-zero tag; returns it or 0
    // (then the cursor rests on the last item)

    int32_t FindFirst(int32_t tag);
    int32_t FindNext(int32_t tag);

    // Refresh with the list's level, then the check marks from the bound variables.
    void RefreshChecks();

    // Zone callback of check boxes: flips the bound variable (see the .cpp).
    static void DefaultCheckboxCallback(cKiv_Window* window, KivMouseZone* zone);

private:
    KivMenuItem& Append();
    // The current item; a blank when the list is empty (writes to it are dropped).
    KivMenuItem& Current();
    const KivMenuItem& Current() const;
    int32_t Scan(int32_t tag);

    const char* title_ = nullptr;
    int32_t count_ = 0;
    int32_t cursor_ = 0;
    std::array<KivMenuItem, kCapacity> items_{};
    KivMenuItem blank_{};
    intptr_t level_;
};

} // namespace kiv::ui

// Zone callback: asks for the opposite of the full-screen wish and stores the new wish (0 or
// 1) in the int32_t that the zone's int argument points to.
void KivUi_FullscreenCheckbox(cKiv_Window* window, KivMouseZone* zone);
