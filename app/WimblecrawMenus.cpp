#include "app/WimblecrawMenus.h"

namespace wimblecraw {

MainMenu::MainMenu(intptr_t level) : kiv::ui::MenuList(level) {
    SetTitle("Options");
}

kiv::ui::MenuList* MainMenu::Create(intptr_t level) {
    return new MainMenu(level);
}

StandardMenu::StandardMenu(intptr_t level) : kiv::ui::MenuList(level) {
    static const char* const kTitles[] = {"Clear", "Export", "Leave This App"};
    SetTitle(level >= 1 && level <= 3 ? kTitles[level - 1] : "");
}

kiv::ui::MenuList* StandardMenu::Create(intptr_t level) {
    return new StandardMenu(level);
}

LayersMenu::LayersMenu(intptr_t level) : kiv::ui::MenuList(level) {
    SetTitle("Layers");
}

kiv::ui::MenuList* LayersMenu::Create(intptr_t level) {
    return new LayersMenu(level);
}

void AddHelpSection(int32_t, kiv::ui::MenuList*) {}

} // namespace wimblecraw
