// What the studio's menus share: a sectioned menu shows every section's All item and
// favourites at level 0 and one section's whole list at the section's own level.
#pragma once

#include "ui/KivMenuList.h"

#include <cstdint>
#include <new>
#include <span>

// Adds one section's items: at level 0 its All item and favourites, at its own level its
// title and every item.
using QvlMenuSection = void (*)(kiv::ui::MenuList* list, intptr_t level);

// Level 0: `title`, then every section in order (with a separator between sections when
// `separated`); level N from 1: only section N; any other level: nothing.
void QvlBuildSectionedMenu(kiv::ui::MenuList* list, intptr_t level, const char* title,
                           std::span<const QvlMenuSection> sections, bool separated);

// The body of every menu factory: a list that cannot be allocated is null and opens nothing.
template <class T> kiv::ui::MenuList* QvlMakeMenu(intptr_t level) {
    return new (std::nothrow) T(level);
}
