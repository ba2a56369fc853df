/*
 * Fills a sectioned menu by calling its section functions, all of them for the top menu or a
 * single one for a section's own menu.
 */
#include "studio/QvlMenuSections.h"

void QvlBuildSectionedMenu(kiv::ui::MenuList* list, intptr_t level, const char* title,
                           std::span<const QvlMenuSection> sections, bool separated) {
    if (level == 0) {
        list->SetTitle(title);
        for (size_t i = 0; i < sections.size(); ++i) {
            if (separated && i > 0) list->AddSeparator(0);
            sections[i](list, 0);
        }
        return;
    }
    // Level 1 is index 0.
    if (level >= 1 && size_t(level) <= sections.size()) sections[size_t(level) - 1](list, level);
}
