/*
 * Keeps the menus as arrays of records and runs an item's callback when it is chosen by index or
 * by command key. Each menu owns its record array, while the bar holds only pointers to menus, in
 * the order they were added. Both ways of choosing end in Choose, which calls the callback
 * directly, so a callback may change menus while its caller is still running. The bar must exist
 * before a menu is added to it, and replacing it empties the list.
 */
#include "platform/KivSysMenu.h"

#include "platform/KivGrund.h"
#include "platform/KivInput.h"

#include <memory>

namespace {

std::unique_ptr<cKivCocoa_MenuBar> gMenuBar;
void (*gPresenter)() = nullptr;

constexpr uint32_t kGrowBytes = kKivSysMenuGrowItems * sizeof(KivSysMenuItem);

// Counts allocated records, spare ones included; ItemCount gives the number in use.
uint32_t RecordCount(KivHandle h) {
    return h ? KivHandle_GetSize(h) / uint32_t(sizeof(KivSysMenuItem)) : 0;
}

void ToggleFullscreenItem(KivSysMenuItem*, const char*, void*) {
    KivGrund_ToggleFullscreen();
}

void HideItem(KivSysMenuItem*, const char*, void*) {
    KivGrund_HideApp();
}

void QuitItem(KivSysMenuItem*, const char*, void*) {
    KivGrund_Terminate();
}

} // namespace

cKivGrund_SysMenu::~cKivGrund_SysMenu() {
    KivHandle_Free(&mItems);
}

void cKivGrund_SysMenu::Init() {
    mTitle = "Menu";
}

// The menu's title is copied, whereas item titles are kept by pointer and must outlive the menu.
void cKivGrund_SysMenu::SetTitle(const char* macRoman) {
    mTitle = macRoman ? macRoman : "";
}

// Takes the first end record as the new slot and keeps an end record behind it. With 16 records
// and 15 items the slot is 15, and 15 + 1 >= 16 makes the array grow before anything is written.
KivSysMenuItem* cKivGrund_SysMenu::Append() {
    uint32_t slot = 0;
    if (!mItems || !mItems->data) {
        mItems = KivHandle_AllocZeroed(kGrowBytes);
        if (!mItems) return nullptr;
    } else {
        const uint32_t n = RecordCount(mItems);
        auto* records = KivHandle_Ptr<KivSysMenuItem>(mItems);
        slot = n;
        for (uint32_t i = 0; i < n; ++i)
            if (records[i].kind == kKivSysMenuEnd) {
                slot = i;
                break;
            }
        // The record after the new item must stay an end record.
        if (slot + 1 >= n && !KivHandle_GrowZeroed(mItems, kGrowBytes)) return nullptr;
    }
    // Fetched again, since growing may have moved the records; pointers returned by earlier adds
    // go stale the same way.
    auto* records = KivHandle_Ptr<KivSysMenuItem>(mItems);
    // Leaves kind at 0, which still reads as the end, so the caller must set the kind for the item
    // to count.
    records[slot] = KivSysMenuItem{};
    records[slot].enabled = 1;
    records[slot + 1].kind = kKivSysMenuEnd;
    return &records[slot];
}

KivSysMenuItem* cKivGrund_SysMenu::AddItemWithParam(KivSysMenuCallback callback, void (*second)(),
                                                    intptr_t parameter, const char* title,
                                                    int32_t tag, uint8_t key) {
    KivSysMenuItem* item = Append();
    if (!item) return nullptr;
    item->kind = kKivSysMenuItem;
    item->callback = callback;
    item->secondFunction = second;
    item->parameter = parameter;
    item->title = title;
    item->tag = tag;
    item->key = key;
    return item;
}

KivSysMenuItem* cKivGrund_SysMenu::AddItem(KivSysMenuCallback callback, void (*second)(),
                                           const char* title, int32_t tag, uint8_t key) {
    return AddItemWithParam(callback, second, 0, title, tag, key);
}

KivSysMenuItem* cKivGrund_SysMenu::AddSeparator(int32_t tag) {
    KivSysMenuItem* item = AddItemWithParam(nullptr, nullptr, 0, " ", tag, 0);
    // Changed from the item kind, so that neither Choose nor a key equivalent picks it.
    if (item) item->kind = kKivSysMenuSeparator;
    return item;
}

KivSysMenuItem* cKivGrund_SysMenu::Items() {
    return KivHandle_Ptr<KivSysMenuItem>(mItems);
}

uint32_t cKivGrund_SysMenu::ItemCount() {
    const uint32_t n = RecordCount(mItems);
    const KivSysMenuItem* records = Items();
    for (uint32_t i = 0; i < n; ++i)
        if (records[i].kind == kKivSysMenuEnd) return i;
    return n;
}

// Tags need not be unique: the records of the application menu all have tag 0, so a search for 0
// there finds only "Go Fullscreen".
KivSysMenuItem* cKivGrund_SysMenu::FindTag(int32_t tag) {
    KivSysMenuItem* records = Items();
    const uint32_t n = ItemCount();
    for (uint32_t i = 0; i < n; ++i)
        if (records[i].tag == tag) return &records[i];
    return nullptr;
}

void cKivGrund_SysMenu::EnableTag(int32_t tag, uint8_t value) {
    if (KivSysMenuItem* item = FindTag(tag)) item->enabled = value;
}

bool cKivGrund_SysMenu::Choose(uint32_t index) {
    if (index >= ItemCount()) return false;
    KivSysMenuItem* item = &Items()[index];
    if (item->kind != kKivSysMenuItem || !item->enabled || !item->callback) return false;
    // The callback may add items and so move the records; item must not be used after this call.
    item->callback(item, "Action:", this);
    return true;
}

void cKivGrund_SysMenu::AddToMenuBar() {
    if (cKivCocoa_MenuBar* bar = KivGrund_MenuBar()) bar->AddMenu(this);
}

cKivCocoa_MenuBar::cKivCocoa_MenuBar() {
    mAppleMenu.Init();
}

// Meant to run once per bar and before other menus are added: a second call would repeat the items
// and list the menu twice.
void cKivCocoa_MenuBar::ProduceAppleMenu() {
    mAppleMenu.SetTitle("Apple Menu");
    mAppleMenu.AddItem(ToggleFullscreenItem, nullptr, "Go Fullscreen", 0, 'f');
    mAppleMenu.AddSeparator(0);
    mAppleMenu.AddItem(HideItem, nullptr, "Hide", 0, 'h');
    mAppleMenu.AddSeparator(0);
    mAppleMenu.AddItem(QuitItem, nullptr, "Quit", 0, 'q');
    AddMenu(&mAppleMenu);
}

void cKivCocoa_MenuBar::AddMenu(cKivGrund_SysMenu* menu) {
    // Only the pointer is stored, so the menu must live as long as the bar uses it.
    if (menu) mBar.push_back(menu);
}

bool cKivCocoa_MenuBar::PerformKeyEquivalent(uint8_t character, uint16_t mods) {
    if (character == 0 || !(mods & kKivModCommand) || (mods & kKivModOption)) return false;
    for (cKivGrund_SysMenu* menu : mBar) {
        const uint32_t n = menu->ItemCount();
        for (uint32_t i = 0; i < n; ++i) {
            const KivSysMenuItem& item = menu->Items()[i];
            // Compares the exact character and does not read the shift bit: 'F' does not match an
            // item whose key is 'f'.
            if (item.kind != kKivSysMenuItem || !item.enabled || item.key != character) continue;
            menu->Choose(i);
            // Leaves at once, since the callback may have changed the menus being walked. The key
            // is consumed even when the item has no callback.
            return true;
        }
    }
    return false;
}

cKivCocoa_MenuBar* KivGrund_MenuBar() {
    return gMenuBar.get();
}

void KivGrund_ResetMenuBar() {
    // The new bar starts with no menus, not even the application menu, until ProduceAppleMenu and
    // AddMenu run again.
    gMenuBar = std::make_unique<cKivCocoa_MenuBar>();
}

void KivGrund_SetMenuBarPresenter(void (*presenter)()) {
    gPresenter = presenter;
}

bool KivGrund_PresentMenuBar() {
    if (!gPresenter) return false;
    gPresenter();
    return true;
}
