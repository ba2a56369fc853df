// The painting studio's eleven menus. Each is a menu list made by its own factory from a
// level (0: the top menu; a sectioned menu shows section N as a menu of its own at level N).
#pragma once

#include "studio/QvlBlendModes.h"
#include "studio/QvlColorsMenu.h"
#include "ui/KivMenuList.h"

#include <cstdint>

namespace kiv::tool::qvl {

class FileMenuList : public kiv::ui::MenuList {
public:
    explicit FileMenuList(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
};

// Sections: 1 "Selection Creators", 2 "Selection Modifiers", 3 "Savepoint".
class EditMenuList : public kiv::ui::MenuList {
public:
    explicit EditMenuList(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;
};

// Section 1 "UI Color Schemes".
class ViewMenuList : public kiv::ui::MenuList {
public:
    explicit ViewMenuList(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;

    // The full-screen state its check box shows.
    int32_t fullscreen = 0;
};

// Section 1: every picture of the portfolio.
class PortfolioMenuList : public kiv::ui::MenuList {
public:
    explicit PortfolioMenuList(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;
};

class PicOpsMenuList : public kiv::ui::MenuList {
public:
    explicit PicOpsMenuList(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;
};

class LayerOpsMenuList : public kiv::ui::MenuList {
public:
    explicit LayerOpsMenuList(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;
};

// Sections: 1 "Adjustment Effects", 2 "Classic Effects", 3 "Modern Effects".
class EffectsMenuList : public kiv::ui::MenuList {
public:
    explicit EffectsMenuList(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
};

// Sections 1..11: the tool families, "Drawing Tools" to "Misc. Tools".
class ToolsMenuList : public kiv::ui::MenuList {
public:
    explicit ToolsMenuList(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;
};

class HelpMenuList : public kiv::ui::MenuList {
public:
    explicit HelpMenuList(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;
};

} // namespace kiv::tool::qvl
