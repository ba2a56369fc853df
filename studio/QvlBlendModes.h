// Blend-mode names and tips, and the menu that sets the current layer's blend mode.
#pragma once

#include "ui/KivMenuList.h"

#include <array>
#include <cstdint>

struct QvlBlendModeRow {
    int32_t mode;
    const char* name;
    const char* tip; // null: none
};

// The 55 named modes in menu order (45 to 48 have no row).
extern const std::array<QvlBlendModeRow, 55> QvlBlendModeTable;

// The mode's tip (`wantTip` non-zero) or name; null for a mode without a row or a row
// without a tip. Remembers the last mode looked up.
const char* QvlBlendModeText(int32_t mode, int32_t wantTip);
// How many times the lookup scanned the table; for tests.
int32_t QvlBlendModeScanCount();

// Zone callback of every mode item: the int argument is the mode number.
void QvlSetBlendModeAction(cKiv_Window* window, KivMouseZone* zone);

namespace kiv::tool::qvl {

// Sections: 1 "Basic", 2 "Component", 3 "Selective", 4 "Brightness Difference",
// 5 "Darkroom", 6 "Special". Each mode item has tag 1 and its mode as argument.
class BlendModesMenuList : public kiv::ui::MenuList {
public:
    explicit BlendModesMenuList(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    // Ticks the current layer's mode.
    void Refresh(intptr_t level) override;
};

} // namespace kiv::tool::qvl
