#include "studio/QvlMenuLists.h"

#include "studio/QvlMenuSections.h"

#include <span>

namespace kiv::tool::qvl {

using kiv::ui::MenuList;

namespace {

// The menus whose items are still to come show their titles only.
void TitleOnly(kiv::ui::MenuList* list, intptr_t level, const char* title,
               std::span<const char* const> sectionTitles = {}) {
    if (level == 0) {
        list->SetTitle(title);
    } else if (level >= 1 && size_t(level) <= sectionTitles.size()) {
        list->SetTitle(sectionTitles[size_t(level) - 1]);
    }
}

} // namespace

// The menus without sections build their whole list at any level.
PicOpsMenuList::PicOpsMenuList(intptr_t level) : MenuList(level) {
    TitleOnly(this, 0, "Picture Operations");
}
MenuList* PicOpsMenuList::Create(intptr_t level) {
    return QvlMakeMenu<PicOpsMenuList>(level);
}
void PicOpsMenuList::Refresh(intptr_t) {}

LayerOpsMenuList::LayerOpsMenuList(intptr_t level) : MenuList(level) {
    TitleOnly(this, 0, "Layer Operations");
}
MenuList* LayerOpsMenuList::Create(intptr_t level) {
    return QvlMakeMenu<LayerOpsMenuList>(level);
}
void LayerOpsMenuList::Refresh(intptr_t) {}

} // namespace kiv::tool::qvl
