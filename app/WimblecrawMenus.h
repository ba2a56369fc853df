// The drawing application's own menus, opened by the main menu panel's buttons and by the
// colour menus: options, the clear, export and leave menus, and the layers menu. So far each
// shows its title only (docs/seams.md).
#pragma once

#include "ui/KivMenuList.h"

#include <cstdint>

namespace wimblecraw {

// "Options".
class MainMenu : public kiv::ui::MenuList {
public:
    explicit MainMenu(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
};

// Level 1 "Clear", 2 "Export", 3 "Leave This App".
class StandardMenu : public kiv::ui::MenuList {
public:
    explicit StandardMenu(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
};

// "Layers".
class LayersMenu : public kiv::ui::MenuList {
public:
    explicit LayersMenu(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
};

// Appends the manual's help items of one section (0: one item per section) to a menu.
void AddHelpSection(int32_t type, kiv::ui::MenuList* menu);

} // namespace wimblecraw
