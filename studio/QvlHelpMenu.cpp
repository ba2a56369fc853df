// The Help menu: four sections that fold and unfold in place (the menu stays open), then
// the information articles. Clicking an article shows its text as popup help.
#include "studio/QvlHelpArticles.h"
#include "studio/QvlMenuActions.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlMenuSections.h"

#include "ui/KivPopupHelp.h"
#include "ui/KivWindow.h"

namespace kiv::tool::qvl {

int32_t QvlHelpSectionFlags[4] = {0, 0, 0, 0};

// No sections of the shared kind: the whole list at any level.
HelpMenuList::HelpMenuList(intptr_t level) : MenuList(level) {
    SetTitle("Help");
    const auto sections = QvlHelpSections();
    const auto articles = QvlHelpArticles();
    for (size_t s = 0; s < sections.size(); ++s) {
        if (s > 0) AddSeparator(0);
        AddCheckbox(sections[s].label, sections[s].help, &QvlHelpSectionFlags[s], 0, kKivCheckInt,
                    QvlToggleHelpSection);
        for (const QvlHelpArticle& a : articles)
            if (a.section == int32_t(s) + 1)
                AddAction(a.title, a.text, a.section, cKiv_PopupHelp::HelpZoneCallback, 0, 0);
    }
    AddSeparator(0);
    for (const QvlHelpArticle& a : articles)
        if (a.section == 0) AddAction(a.title, a.text, 0, cKiv_PopupHelp::HelpZoneCallback, 0, 0);
}

kiv::ui::MenuList* HelpMenuList::Create(intptr_t level) {
    return QvlMakeMenu<HelpMenuList>(level);
}

void HelpMenuList::Refresh(intptr_t) {
    for (int32_t n = 1; n <= 4; ++n)
        for (int32_t t = FindFirst(n); t; t = FindNext(n)) SetHidden(!QvlHelpSectionFlags[n - 1]);
}

} // namespace kiv::tool::qvl

void QvlToggleHelpSection(cKiv_Window* window, KivMouseZone* zone) {
    if (!zone || !zone->intArg) return;
    auto* flag = reinterpret_cast<int32_t*>(zone->intArg);
    *flag = *flag ? 0 : 1;
    if (window && window->IsMenuWindow()) window->SetCloseAfterUse(0);
}
