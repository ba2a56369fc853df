#include "studio/QvlColorsMenu.h"

#include "studio/QvlMenuSections.h"

std::array<uint8_t, 24> QvlColorLabelTemplate{};

namespace kiv::tool::qvl {

ColorsMenuList::ColorsMenuList(intptr_t level) : MenuList(level) {
    if (level == 0) SetTitle("Colors");
}
ColorsMenuList::~ColorsMenuList() {
    KivHandle_Free(&labels_);
}
kiv::ui::MenuList* ColorsMenuList::Create(intptr_t level) {
    return QvlMakeMenu<ColorsMenuList>(level);
}
void ColorsMenuList::AddColorItem(const char*, uint32_t) {}

} // namespace kiv::tool::qvl
