// The drawing application's own menus, opened by the main menu panel's buttons, the
// current-drawing menu and the colour menus: options, the clear, export and leave menus,
// the layers menu, the manual with its help texts and the paper-colour menu.
#pragma once

#include "foundation/KivHandle.h"
#include "ui/KivMenuList.h"

#include <cstdint>

namespace wimblecraw {

// "Options". Refresh ticks the full-screen item from the full-screen wish.
class MainMenu : public kiv::ui::MenuList {
public:
    explicit MainMenu(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;

    int32_t fullscreen = 0; // what the check box shows
};

// Level 1 "Clear", 2 "Export", 3 "Leave This App"; other levels stay empty.
class StandardMenu : public kiv::ui::MenuList {
public:
    explicit StandardMenu(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
};

// "Layers": the three layers of a drawing; Refresh ticks the current one.
class LayersMenu : public kiv::ui::MenuList {
public:
    explicit LayersMenu(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;
};

// "Manual": the help section of its level (0 all sections).
class ManualMenu : public kiv::ui::MenuList {
public:
    explicit ManualMenu(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
};

// "Paper Color": seventeen named paper colours and the selected colour; Refresh puts the
// paper's and the selected colour's bullets into the title and the last item.
class BackgroundMenu : public kiv::ui::MenuList {
public:
    static constexpr uint32_t kLabelBytes = 3200;

    explicit BackgroundMenu(intptr_t level);
    ~BackgroundMenu() override;
    // Null when the label block cannot be allocated.
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;
    // Adds the action for named palette colour n; left out when its label does not fit.
    void AddColorItem(int32_t n);

private:
    KivHandle labels_ = nullptr;
    uint32_t used_ = 0;
    char title_[40] = {};
    char useSelected_[48] = {};
};

// Help section types.
enum HelpSection : int32_t {
    kHelpAll = 0,
    kHelpDrawing = 1,
    kHelpLayers = 2,
    kHelpColorSets = 3,
    kHelpSaving = 4,
    kHelpPopup = 5,
    kHelpMenus = 6,
};

// Appends the manual's help items of one section (0: one item per section; 1..6: a separator
// and "Need Help?"; other types: the separator only).
void AddHelpSection(int32_t type, kiv::ui::MenuList* menu);
// The message-box text of section 1..6 (7: the first-run tip); null for other types.
const char* HelpText(int32_t section);
// The text the "About" item shows.
const char* AboutText();

} // namespace wimblecraw
