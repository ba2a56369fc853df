// F10: the system menu bar's menus as menu windows inside the program's window. The bar is a
// list of sub-menus, one per system menu; choosing a row runs what the system item runs.
#include "platform/KivSysMenu.h"
#include "ui/KivDesktop.h"
#include "ui/KivMenuWindow.h"

namespace {
// The item's index is the zone's int argument, the menu's index its pointer argument.
void ChooseItem(cKiv_Window*, KivMouseZone* zone) {
    cKivCocoa_MenuBar* bar = KivGrund_MenuBar();
    const auto menu = size_t(intptr_t(zone->ptrArg));
    if (bar && menu < bar->Menus().size()) bar->Menus()[menu]->Choose(uint32_t(zone->intArg));
}

kiv::ui::MenuList* MenuOfBar(intptr_t menuIndex) {
    auto* list = new kiv::ui::MenuList(menuIndex);
    cKivCocoa_MenuBar* bar = KivGrund_MenuBar();
    if (!bar || menuIndex < 0 || size_t(menuIndex) >= bar->Menus().size()) return list;
    cKivGrund_SysMenu* menu = bar->Menus()[size_t(menuIndex)];
    list->SetTitle(menu->Title().c_str());
    const uint32_t n = menu->ItemCount();
    for (uint32_t i = 0; i < n; ++i) {
        const KivSysMenuItem& it = menu->Items()[i];
        if (it.kind == kKivSysMenuSeparator) {
            list->AddSeparator(0);
        } else if (it.kind == kKivSysMenuItem) {
            list->AddItem(it.title, nullptr, ChooseItem, intptr_t(i), menuIndex, it.tag, 0, 0,
                          it.enabled ? 1 : 0);
        }
    }
    return list;
}

kiv::ui::MenuList* TheBar(intptr_t) {
    auto* list = new kiv::ui::MenuList(0);
    list->SetTitle("Menus");
    cKivCocoa_MenuBar* bar = KivGrund_MenuBar();
    if (!bar) return list;
    for (size_t i = 0; i < bar->Menus().size(); ++i)
        list->AddSubmenu(bar->Menus()[i]->Title().c_str(), nullptr, MenuOfBar, intptr_t(i), 0);
    return list;
}
} // namespace

void KivMenuBar_Present() {
    if (gKiv_Desktop) cKiv_Window_Lite::OpenMenu(gKiv_Desktop, TheBar, 0, 0);
}

void KivMenuBar_RegisterPresenter() {
    KivGrund_SetMenuBarPresenter(KivMenuBar_Present);
}
