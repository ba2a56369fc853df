// The system menu bar: the application menu and the menus the application adds.
//
// Items are plain records in a handle, ended by a record of kind 0. This platform has no
// global menu bar: the model is kept here, key equivalents are matched by the event loop,
// and an in-window presenter (registered by the UI) shows the menus on F10. Choosing an
// item dispatches by the item itself, so items that share a tag stay apart.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>
#include <string>
#include <vector>

struct KivSysMenuItem;
class cKivGrund_SysMenu;

// The callback gets the item, the selector name and the menu the item belongs to.
using KivSysMenuCallback = void (*)(KivSysMenuItem* item, const char* selector, void* sender);

enum : uint8_t { kKivSysMenuEnd = 0, kKivSysMenuSeparator = 1, kKivSysMenuItem = 2 };

struct KivSysMenuItem {
    KivSysMenuCallback callback; // null: choosing does nothing
    void (*secondFunction)();    // data for the callback (a menu factory, say)
    intptr_t parameter;          // data for the callback
    const char* title;           // Mac Roman, kept by pointer
    int32_t tag;
    uint8_t kind;    // end, separator or item
    uint8_t enabled; // non-zero: can be chosen; new items start enabled
    uint8_t key;     // key equivalent with command (upper case adds shift); 0 none
};

// Records are added 16 at a time.
constexpr uint32_t kKivSysMenuGrowItems = 16;

class cKivGrund_SysMenu {
public:
    ~cKivGrund_SysMenu();
    // A menu titled "Menu" with no items.
    void Init();
    void SetTitle(const char* macRoman);
    KivSysMenuItem* AddItem(KivSysMenuCallback callback, void (*second)(), const char* title,
                            int32_t tag, uint8_t key);
    KivSysMenuItem* AddItemWithParam(KivSysMenuCallback callback, void (*second)(),
                                     intptr_t parameter, const char* title, int32_t tag,
                                     uint8_t key);
    KivSysMenuItem* AddSeparator(int32_t tag);
    // Sets the enabled byte of the first item with `tag`.
    void EnableTag(int32_t tag, uint8_t value);
    void AddToMenuBar();

    // The first record with `tag`, or null.
    KivSysMenuItem* FindTag(int32_t tag);
    // The records up to the end record (the handle may move: do not keep the pointer).
    KivSysMenuItem* Items();
    uint32_t ItemCount();
    // Runs the callback of the item at `index` when it exists, is an enabled item and has
    // one; false otherwise.
    bool Choose(uint32_t index);
    const std::string& Title() const { return mTitle; }

private:
    KivSysMenuItem* Append();
    std::string mTitle;
    KivHandle mItems = nullptr;
};

// The menu bar: the application menu first, then the added menus in order.
class cKivCocoa_MenuBar {
public:
    cKivCocoa_MenuBar();
    // The application menu "Apple Menu": "Go Fullscreen" (f), "Hide" (h), "Quit" (q).
    void ProduceAppleMenu();
    void AddMenu(cKivGrund_SysMenu* menu);
    const std::vector<cKivGrund_SysMenu*>& Menus() const { return mBar; }
    // The first enabled item whose key equivalent is `character` with command held and
    // option not: chosen, and true (the key is consumed). False leaves the key to the
    // windows.
    bool PerformKeyEquivalent(uint8_t character, uint16_t mods);

private:
    std::vector<cKivGrund_SysMenu*> mBar;
    cKivGrund_SysMenu mAppleMenu;
};

// The one menu bar (null before the engine start); created and reset by the shell.
cKivCocoa_MenuBar* KivGrund_MenuBar();
void KivGrund_ResetMenuBar();

// The UI registers the function that shows the menus inside the window (F10); null: none.
void KivGrund_SetMenuBarPresenter(void (*presenter)());
// Shows the menus in the window; false when no presenter is registered.
bool KivGrund_PresentMenuBar();
