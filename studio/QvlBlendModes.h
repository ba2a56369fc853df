// Blend-mode names and tips, and the menu that sets the current layer's blend mode.
#pragma once

#include "picture/QvlBlend.h"
#include "ui/KivMenuList.h"

#include <span>
#include <cstdint>

// The 55 named modes in menu order (45 to 48 have no row): the picture model's table.
using QvlBlendModeRow = QvlBlendModeName;
inline constexpr std::span<const QvlBlendModeRow, kQvlBlendModeNameCount> QvlBlendModeTable{
    QvlBlendModeNameTable};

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
