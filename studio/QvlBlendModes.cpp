#include "studio/QvlBlendModes.h"

#include "studio/QvlMenuSections.h"

const std::array<QvlBlendModeRow, 55> QvlBlendModeTable{};

const char* QvlBlendModeText(int32_t, int32_t) {
    return nullptr;
}
int32_t QvlBlendModeScanCount() {
    return 0;
}
void QvlSetBlendModeAction(cKiv_Window*, KivMouseZone*) {}

namespace kiv::tool::qvl {

BlendModesMenuList::BlendModesMenuList(intptr_t level) : MenuList(level) {
    if (level == 0) SetTitle("Blend Modes");
}
kiv::ui::MenuList* BlendModesMenuList::Create(intptr_t level) {
    return QvlMakeMenu<BlendModesMenuList>(level);
}
void BlendModesMenuList::Refresh(intptr_t) {}

} // namespace kiv::tool::qvl
