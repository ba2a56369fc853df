/*
 * Makes the File, Edit, View, Portfolio and Help menu lists for a requested level. The factories
 * allocate through QvlMakeMenu, and the constructors hand their level to one helper that sets the
 * title.
 */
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
        // Section N has its title at index N - 1: for Edit, level 2 gives "Selection Modifiers"
        // and level 4 sets nothing. Testing for at least 1 first keeps negative levels out of the
        // unsigned cast.
        list->SetTitle(sectionTitles[size_t(level) - 1]);
    }
}

constexpr const char* kEditSections[] = {"Selection Creators", "Selection Modifiers", "Savepoint"};
constexpr const char* kViewSections[] = {"UI Color Schemes"};

} // namespace

// The four menus without sections build their whole list at any level.
FileMenuList::FileMenuList(intptr_t level) : MenuList(level) {
    // Passing 0 instead of the level gives the list its title at every level.
    TitleOnly(this, 0, "File");
}
MenuList* FileMenuList::Create(intptr_t level) {
    return QvlMakeMenu<FileMenuList>(level);
}

EditMenuList::EditMenuList(intptr_t level) : MenuList(level) {
    TitleOnly(this, level, "Edit", kEditSections);
}
MenuList* EditMenuList::Create(intptr_t level) {
    return QvlMakeMenu<EditMenuList>(level);
}
void EditMenuList::Refresh(intptr_t) {}

ViewMenuList::ViewMenuList(intptr_t level) : MenuList(level) {
    TitleOnly(this, level, "View", kViewSections);
}
MenuList* ViewMenuList::Create(intptr_t level) {
    return QvlMakeMenu<ViewMenuList>(level);
}
void ViewMenuList::Refresh(intptr_t) {}

PortfolioMenuList::PortfolioMenuList(intptr_t level) : MenuList(level) {
    // No section titles are passed, so levels other than 0 leave the title unset.
    TitleOnly(this, level, "Portfolio");
}
MenuList* PortfolioMenuList::Create(intptr_t level) {
    return QvlMakeMenu<PortfolioMenuList>(level);
}
void PortfolioMenuList::Refresh(intptr_t) {}


HelpMenuList::HelpMenuList(intptr_t level) : MenuList(level) {
    TitleOnly(this, 0, "Help");
}
MenuList* HelpMenuList::Create(intptr_t level) {
    return QvlMakeMenu<HelpMenuList>(level);
}
void HelpMenuList::Refresh(intptr_t) {}

} // namespace kiv::tool::qvl
