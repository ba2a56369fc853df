// The View menu: the repeat views, the view modes and zoom factors of the current picture,
// the UI colour schemes (level 1), the button animation, the panel groups and full screen.
#include "studio/QvlMenuActions.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlMenuSections.h"
#include "studio/QvlStudio.h"
#include "studio/QvlStudioLayout.h"
#include "studio/QvlStudioSettings.h"
#include "studio/QvlViewPanels.h"

#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGrund.h"

namespace kiv::tool::qvl {

namespace {

using kiv::ui::MenuList;

// Refresh finds items again through these tags with FindFirst and FindNext, so one tag covers a
// whole group, and within a group the items are told apart by their argument or by their order.
// The panel group boxes carry 0 because Refresh never looks for them.
enum ViewTag : int32_t {
    kTagViewMode = 1,
    kTagZoom = 2,
    kTagRepeat = 3,
    kTagFullscreen = 4,
    kTagScheme = 5,
};

// Both label tables are indexed by a zoom item's position, so their four entries must stay in the
// order in which AddViewModeItems adds the factors 2, 4, 8 and 16.
constexpr const char* kMagnifyLabels[] = {"2:1 (200%)", "4:1 (400%)", "8:1 (800%)", "16:1 (1600%)"};
constexpr const char* kReduceLabels[] = {"1:2 (50%)", "1:4 (25%)", "1:8 (12.5%)", "1:16 (6.25%)"};
constexpr const char kSchemeHelp[] = "Click to select this color scheme/theme.";
constexpr const char kGroupHelp[] = "Left-click to toggle this panel group.\r\rA right-click "
                                    "will hide ALL panel groups\r(or show all, if already hidden).";

// The boxes start with a null variable because the picture they belong to can change; BindRepeat
// supplies the address on each refresh. Both share one tag, so their order is the only thing that
// tells them apart: X must be added before Y.
void AddRepeatItems(MenuList* list) {
    list->AddCheckbox("X-Repeat Pic",
                      "View and edit the picture as horizontally repeating tiles.\r\rAll tools "
                      "and effects support this mode!",
                      nullptr, kTagRepeat, kKivCheckInt, QvlToggleBoundVariable<QvlToggleRepeat>);
    list->AddCheckbox("Y-Repeat Pic",
                      "View and edit the picture as vertically repeating tiles.\r\rAll tools and "
                      "effects support this mode!",
                      nullptr, kTagRepeat, kKivCheckInt, QvlToggleBoundVariable<QvlToggleRepeat>);
}

// Each mode item's argument is the mode itself. QvlSetViewMode stores it in the picture, and
// Refresh compares it with the picture's mode to place the tick.
void AddViewModeItems(MenuList* list) {
    list->AddAction("View Actual Size", "Display the picture in 1:1 (100%).", kTagViewMode,
                    QvlSetViewMode, kQvlViewActualSize, 0);
    list->AddAction("View Magnified",
                    "Display the picture in the chosen magnification below.\rIf you change the "
                    "view mode, the zoom level will\rbe remembered the next time you choose View "
                    "Magnified.",
                    kTagViewMode, QvlSetViewMode, kQvlViewMagnified, 0);
    list->AddAction("View Reduced",
                    "Display the picture in the chosen reduction below.\rIf you change the view "
                    "mode, the zoom level will\rbe remembered the next time you choose View "
                    "Reduced.",
                    kTagViewMode, QvlSetViewMode, kQvlViewReduced, 0);
    list->AddAction("View Fit Whole", "Display the whole picture.", kTagViewMode, QvlSetViewMode,
                    kQvlViewFitWhole, 0);
    list->AddAction("View Fit Side", "Display all of the shortest side of the picture.",
                    kTagViewMode, QvlSetViewMode, kQvlViewFitSide, 0);
    list->AddMarker(0);
    // The zoom labels here are placeholders: RefreshZoom replaces them with a ratio or "n/a" once
    // there is a picture. The argument is the factor itself, so it can be both stored and compared
    // directly.
    list->AddAction("Zoom 2", "Set zoom level, if applicable.", kTagZoom, QvlSetZoomFactorAction, 2,
                    0);
    list->AddAction("Zoom 4", "Set zoom level, if applicable.", kTagZoom, QvlSetZoomFactorAction, 4,
                    0);
    list->AddAction("Zoom 8", "Set zoom level, if applicable.", kTagZoom, QvlSetZoomFactorAction, 8,
                    0);
    list->AddAction("Zoom 16", "Set zoom level, if applicable.", kTagZoom, QvlSetZoomFactorAction,
                    16, 0);
}

// The scheme number travels as the item's argument to QvlSelectColorSchemeAction, and Refresh
// compares the same number with QvlStudio_ColorScheme. Since every scheme row has the same tag,
// one loop ticks them at either menu level.
void AddScheme(MenuList* list, const char* name, int32_t number) {
    list->AddAction(name, kSchemeHelp, kTagScheme, QvlSelectColorSchemeAction, number, 0);
}

// These boxes are bound to studio-wide variables, which do not depend on a picture, so their
// addresses can be given once while the list is built.
void AddPanelItems(MenuList* list) {
    list->AddCheckbox("Button Animation",
                      "Toggle the the animation of\ruser interface buttons on/off.",
                      &QvlStudio_ButtonAnimation, 0, kKivCheckInt,
                      QvlToggleBoundVariable<QvlTogglePanelGroupFlag>);
    list->AddSeparator(0);
    list->AddCheckbox("Menu Bar Panel", kGroupHelp, &QvlStudio_ShowMenuBar, 0, kKivCheckInt,
                      QvlToggleBoundVariable<QvlTogglePanelGroupTab>);
    list->AddCheckbox("Main Panels", kGroupHelp, &QvlStudio_ShowMainPanels, 0, kKivCheckInt,
                      QvlToggleBoundVariable<QvlTogglePanelGroupTab>);
    list->AddCheckbox("Extra Panels", kGroupHelp, &QvlStudio_ShowExtraPanels, 0, kKivCheckInt,
                      QvlToggleBoundVariable<QvlTogglePanelGroupTab>);
}

// This takes the derived list type, unlike the other helpers, because the Fullscreen box is bound
// to a member of the list itself. That variable therefore lives exactly as long as the menu that
// points to it.
void BuildTop(ViewMenuList* list) {
    list->SetTitle("View");
    AddRepeatItems(list);
    list->AddSeparator(0);
    AddViewModeItems(list);
    list->AddSeparator(0);
    list->AddSubmenu("All UI Color Schemes",
                     "You can change the look of\rthe user interface (panels, windows etc),\rby "
                     "choosing a different color scheme/theme.",
                     ViewMenuList::Create, 1, 0);
    AddScheme(list, "Classic Grey", kQvlSchemeClassicGrey);
    AddScheme(list, "Darkness", kQvlSchemeDarkness);
    list->AddMarker(0);
    AddPanelItems(list);
    list->AddSeparator(0);
    list->AddCheckbox("Fullscreen", "Toggle fullscreen mode.", &list->fullscreen, kTagFullscreen,
                      kKivCheckNone, KivUi_FullscreenCheckbox);
}

void BuildSchemes(MenuList* list) {
    list->SetTitle("UI Color Schemes");
    AddScheme(list, "Quarvel", kQvlSchemeQuarvel);
    AddScheme(list, "Classic Grey", kQvlSchemeClassicGrey);
    AddScheme(list, "Deep Sea", kQvlSchemeDeepSea);
    AddScheme(list, "Darkness", kQvlSchemeDarkness);
    AddScheme(list, "Cappuccino", kQvlSchemeCappuccino);
}

// With the mode magnified and a factor of 4, the second item reads "4:1 (400%)" and is ticked;
// reduced with 4, it reads "1:4 (25%)". In the other modes all of them are disabled, unticked and
// read "n/a". A factor set by the panel's slider, such as 3, matches no item, so none is ticked.
void RefreshZoom(MenuList* list, const c_QvlPic* pic) {
    const bool magnify = pic->viewMode == kQvlViewMagnified;
    const bool reduce = pic->viewMode == kQvlViewReduced;
    const int32_t factor = magnify ? pic->magnifyFactor : pic->reduceFactor;
    size_t n = 0;
    // SetEnabled, GetArg, SetChecked and SetLabel act on the item the last find stopped at, so
    // nothing in the loop may start another search. The limit on n keeps the index inside the
    // label tables.
    for (int32_t t = list->FindFirst(kTagZoom); t && n < 4; t = list->FindNext(kTagZoom), ++n) {
        list->SetEnabled(magnify || reduce);
        list->SetChecked((magnify || reduce) && list->GetArg() == factor);
        list->SetLabel(magnify ? kMagnifyLabels[n] : reduce ? kReduceLabels[n] : "n/a");
    }
}

// Without a picture both repeat boxes are bound to nothing, never into a picture that may
// have been unloaded since.
void BindRepeat(MenuList* list, c_QvlPic* pic) {
    // The colour scheme level has no repeat items, so the search fails there and nothing is bound.
    if (!list->FindFirst(kTagRepeat)) return;
    list->SetArg(pic ? intptr_t(&pic->repeatX) : 0);
    if (list->FindNext(kTagRepeat)) list->SetArg(pic ? intptr_t(&pic->repeatY) : 0);
}

} // namespace

// Level 0 is the View menu and level 1 its scheme submenu, matching the 1 that BuildTop hands to
// AddSubmenu. Other levels get no items here.
ViewMenuList::ViewMenuList(intptr_t level) : MenuList(level) {
    if (level == 0) BuildTop(this);
    if (level == 1) BuildSchemes(this);
}

MenuList* ViewMenuList::Create(intptr_t level) {
    return QvlMakeMenu<ViewMenuList>(level);
}

void ViewMenuList::Refresh(intptr_t) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    // Binding comes before the test for a picture, because the case without one is exactly when
    // the old addresses must be cleared.
    BindRepeat(this, pic);
    if (!pic) return;
    for (int32_t t = FindFirst(kTagViewMode); t; t = FindNext(kTagViewMode))
        SetChecked(GetArg() == pic->viewMode);
    RefreshZoom(this, pic);
    // Only the top level has this item. The member is set first, so the variable the box is bound
    // to and its tick agree.
    if (FindFirst(kTagFullscreen)) {
        fullscreen = KivGrund_GetFullscreenWish() ? 1 : 0;
        SetChecked(fullscreen);
    }
    for (int32_t t = FindFirst(kTagScheme); t; t = FindNext(kTagScheme))
        SetChecked(GetArg() == QvlStudio_ColorScheme);
}

} // namespace kiv::tool::qvl

// Only the factor that belongs to the current mode is changed: choosing 8 while magnified sets
// magnifyFactor and leaves reduceFactor for later. Modes without a factor leave the pointer null
// and nothing happens.
void QvlSetZoomFactorAction(cKiv_Window*, KivMouseZone* zone) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic || !zone) return;
    int32_t* factor = pic->viewMode == kQvlViewMagnified ? &pic->magnifyFactor
                      : pic->viewMode == kQvlViewReduced ? &pic->reduceFactor
                                                         : nullptr;
    // Choosing the factor already in use must not mark the picture as changed.
    if (!factor || *factor == zone->intArg) return;
    *factor = int32_t(zone->intArg);
    pic->dirty = 1;
}

// The zone's integer is the scheme number given in AddScheme; the studio applies it, so without a
// studio the click does nothing.
void QvlSelectColorSchemeAction(cKiv_Window*, KivMouseZone* zone) {
    if (QvlStudio_Instance && zone) QvlStudio_Instance->SetColorScheme(int32_t(zone->intArg));
}
