// The painting studio's layout: picture view, menu bar, the left column of main groups with
// their substitutes, the toggle tabs and the bottom row of extra groups.
#include "studio/QvlStudioLayout.h"

#include "platform/KivGL.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlStudio.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivPanelWindow.h"

int32_t QvlStudio_ShowMenuBar = 1;
int32_t QvlStudio_ShowMainPanels = 1;
int32_t QvlStudio_ShowExtraPanels = 1;

namespace kiv::tool::qvl {

namespace {

constexpr float kColumnWidth = 0.18f;
// Width of the toggle tabs and substitutes while the main groups are hidden.
constexpr float kThinWidth = 0.015f;
constexpr float kTabHeight = 0.03f;

// Turns a flag into a window mode; any nonzero value means shown.
int32_t ShowMode(int32_t shown) {
    return shown ? kiv::ui::kStudioShown : kiv::ui::kStudioHidden;
}

// Layout runs again and again, and its PlaceWindow calls with it. The panel is made only when the
// count in pages is 0; without this test each layout would add another one.
template <class P> void AttachOnce(QvlStudio* studio, int32_t slot, int32_t pages) {
    if (pages == 0) studio->AttachPanels(slot, new P);
}

const char* const kTabHelp = "Left-click to toggle this panel group.\r\rA right-click will hide "
                             "ALL panel groups\r(or show all, if already hidden).";

// A toggle tab: its colour and one check box, on the given side, with text only while the
// main groups are shown.
void DrawToggleTab(kiv::ui::Panel* panel, cKiv_Window* window, int32_t* flag, const char* text,
                   int32_t side) {
    // The colour is read at each draw, so a new colour scheme shows without the panel being made
    // again.
    panel->SetColor(QvlStudio_UiColor(8));
    cKiv_InterfaceGadget* g = window->GetGadget();
    if (!g) return;
    g->SetRow(1);
    g->AddCheckBoxWithText(side, flag, QvlStudio_ShowMainPanels ? text : nullptr, kTabHelp,
                           QvlTogglePanelGroupTab);
}

// Prefers the studio that owns the panel window; other windows, and panel windows without a
// studio, fall back to the global one. The type test must come before the cast.
kiv::ui::Studio* StudioOf(cKiv_Window* window) {
    if (window && window->IsPanelWindow())
        if (kiv::ui::Studio* s = static_cast<cKiv_Window_Panel*>(window)->GetStudio()) return s;
    return kiv::ui::Studio::GetGlobal();
}

void FlipAndRelayout(cKiv_Window* window, KivMouseZone* zone) {
    // The result is 0 or 1 whatever nonzero value the flag held. The layout is requested even when
    // the zone brings no flag.
    if (auto* flag = static_cast<int32_t*>(zone ? zone->ptrArg : nullptr)) *flag = !*flag;
    if (kiv::ui::Studio* s = StudioOf(window)) s->RequestLayout();
}

} // namespace

void QvlStudio::Layout() {
    const float w = KivGL_ViewPlane.width;
    const float s = QvlStudio_ShowMainPanels ? kColumnWidth : kThinWidth;
    const int32_t main = ShowMode(QvlStudio_ShowMainPanels);
    // The opposite of main, so each place in the left column shows either its group or its
    // substitute.
    const int32_t substitute = ShowMode(!QvlStudio_ShowMainPanels);
    const int32_t extra =
        QvlStudio_ShowExtraPanels ? kiv::ui::kStudioHiddenWithState : kiv::ui::kStudioHidden;

    CreatePictureView();
    // Names the slot that CreatePictureView has just looked after.
    SetMainWindow(kQvlSlotPictureView);

    AttachOnce<MenuBarPanel>(this, kQvlSlotMenuBar,
                             PlaceWindow(kQvlSlotMenuBar, 0, 0.5f, kColumnWidth, kTabHeight,
                                         ShowMode(QvlStudio_ShowMenuBar), 0));

    // The left column: Layer Controls above Tool Settings, or their thin substitutes.
    const struct {
        // The group is a catalogue id, which is also its window slot; the colour is an index into
        // the UI colour table.
        int32_t group, substituteSlot, colour;
        float y;
    } column[] = {{6, kQvlSlotLayerSubstitute, 2, 0.32f}, {3, kQvlSlotToolSubstitute, 3, -0.25f}};
    for (const auto& c : column) {
        // The group and its substitute get the same x, y and height, so the strip stands where the
        // hidden group was.
        OpenPanelGroup(c.group, -0.5f, c.y, kColumnWidth, 0.3f, main, 0, 0);
        AttachOnce<MinimizedMainSubstitutePanel>(
            this, c.substituteSlot,
            PlaceWindow(c.substituteSlot, -0.5f, c.y, s, 0.3f, substitute, 0));
        // Both substitutes share one class but differ in colour, so the colour is set here rather
        // than in Draw. Setting it on every layout also picks up a changed scheme.
        if (kiv::ui::Panel* p = GetPanel(c.substituteSlot, 0)) p->SetColor(GetUiColor(c.colour));
    }

    AttachOnce<ToggleMainPanelsPanel>(
        this, kQvlSlotMainTab,
        PlaceWindow(kQvlSlotMainTab, -0.49f, -0.05f, s, kTabHeight, kiv::ui::kStudioShown, 1));
    AttachOnce<ToggleMenuBarPanel>(
        this, kQvlSlotMenuBarTab,
        PlaceWindow(kQvlSlotMenuBarTab, -0.49f, 0.5f, s, kTabHeight, kiv::ui::kStudioShown, 1));

    // The bottom row, hidden while the pointer is over the picture (all but the Zoomer).
    const float g = kColumnWidth / w;
    // The x positions are fractions of the screen width, so g is the column width in that unit.
    // With a view plane 1.6 wide, g is 0.1125, which puts group 10 at about 0.102, group 12 at
    // -0.330 and group 9 at 0.393.
    const float y = -0.5f, h = 0.14f;
    OpenPanelGroup(5, -0.15f, y, kColumnWidth, h, extra, 0, 0);
    OpenPanelGroup(10, 0.905f * g, y, kColumnWidth, h, extra, 18, 0);
    OpenPanelGroup(12, 1.51f * g - 0.5f, y, kColumnWidth, h, extra, 2, 15);
    OpenPanelGroup(9, 0.5f - 0.95f * g, y, 0.1656f, h, extra, 0, 0);
    OpenPanelGroup(8, 0.5f, y, 0.0864f, h, extra, 0, 0);
    // Group 14 takes the plain show mode, so the pointer's place does not hide it while the extra
    // groups are on.
    OpenPanelGroup(14, 0, y, 0.144f, h, ShowMode(QvlStudio_ShowExtraPanels), 0, 0);

    AttachOnce<ToggleExtraPanelsPanel>(
        this, kQvlSlotExtraTab,
        PlaceWindow(kQvlSlotExtraTab, -0.49f, -0.5f, s, kTabHeight, kiv::ui::kStudioShown, 1));
}

// --- Frame panels

void MenuBarPanel::Draw(cKiv_Window* window) {
    SetColor(QvlStudio_UiColor(7));
    cKiv_InterfaceGadget* g = window->GetGadget();
    if (!g) return;
    static const struct {
        const char* label;
        const char* help;
        // Passed as the button's integer argument, from which the submenu is opened.
        KivMenuFactory factory;
    } kMenus[] = {
        {"File", "A list of 'File' functions.", FileMenuList::Create},
        {"Edit", "A list of 'Edit' functions.", EditMenuList::Create},
        {"View", "A list of 'View' functions.", ViewMenuList::Create},
        {"Portfolio", "A list of 'Portfolio' functions.", PortfolioMenuList::Create},
        {"Picture",
         "A list of operations that affect the whole picture.\rExamples: Export, Scale, Crop "
         "and more.",
         PicOpsMenuList::Create},
        {"Layer",
         "A list of operations that affect the current layer only.\rExamples: Clear, "
         "Duplicate, Rename and more.",
         LayerOpsMenuList::Create},
        {"Effects", "Picture effects.", EffectsMenuList::Create},
        {"Tools", "Tools for drawing, painting and more.", ToolsMenuList::Create},
        {"Colors", "Pick a new paint color.", ColorsMenuList::Create},
        {"Help", "Manual, credits etc.", HelpMenuList::Create},
    };
    g->SetRow(1);
    // The 10 must match the number of entries in kMenus.
    const float column = g->ColumnWidth(10, 0, 0);
    const uint32_t face = QvlStudio_UiColor(9), text = QvlStudio_UiColor(10);
    for (const auto& m : kMenus) {
        // The last button takes the rest of the row.
        if (&m != &kMenus[std::size(kMenus) - 1]) {
            g->AllocateColumn(-1, column, 1);
        } else {
            g->AllocateFraction(-1, 1.0f);
        }
        g->AddButton(0, -1, m.label, m.help, cKiv_Window_Lite::OpenSubmenuFromZone,
                     reinterpret_cast<intptr_t>(m.factory), nullptr, 1, face, text);
    }
}

MinimizedMainSubstitutePanel::MinimizedMainSubstitutePanel() {
    SetColor(QvlStudio_UiColor(7));
}

void MinimizedMainSubstitutePanel::Draw(cKiv_Window* window) {
    // The strip is placed as shown only while the main flag is 0, so an ordinary click sets the
    // flag to 1. A right-click takes the all-groups path of the same callback.
    if (cKiv_InterfaceGadget* g = window->GetGadget())
        g->AddWindowClickZone(QvlTogglePanelGroupTab, 0, nullptr, 0, &QvlStudio_ShowMainPanels);
}

void ToggleExtraPanelsPanel::Draw(cKiv_Window* window) {
    DrawToggleTab(this, window, &QvlStudio_ShowExtraPanels, "Extra Panels -->", -1);
}

void ToggleMenuBarPanel::Draw(cKiv_Window* window) {
    DrawToggleTab(this, window, &QvlStudio_ShowMenuBar, "Menu Bar Panel -->", -1);
}

void ToggleMainPanelsPanel::Draw(cKiv_Window* window) {
    // The check box sits on the right of the full-width tab and on the left of the thin one.
    DrawToggleTab(this, window, &QvlStudio_ShowMainPanels, "<-- Main Panels",
                  QvlStudio_ShowMainPanels ? 1 : -1);
}

} // namespace kiv::tool::qvl

void QvlTogglePanelGroupTab(cKiv_Window* window, KivMouseZone* zone) {
    cKiv_MouseSurface* surface = window ? window->GetMouseSurface() : nullptr;
    if (surface && surface->GetPressReport().button == 2) {
        // Becomes 1 only when all three flags are 0, and is then given to all of them. From 1, 0,
        // 1 a right-click gives 0, 0, 0, and the next one gives 1, 1, 1.
        const int32_t none =
            !QvlStudio_ShowMenuBar && !QvlStudio_ShowMainPanels && !QvlStudio_ShowExtraPanels;
        QvlStudio_ShowMenuBar = QvlStudio_ShowMainPanels = QvlStudio_ShowExtraPanels = none;
        if (kiv::ui::Studio* s = kiv::tool::qvl::StudioOf(window)) s->RequestLayout();
        // Returns before the single flip below, which would otherwise undo the change for the
        // clicked group.
        return;
    }
    QvlTogglePanelGroupFlag(window, zone);
}

// Ignores which mouse button was used, unlike the tab form.
void QvlTogglePanelGroupFlag(cKiv_Window* window, KivMouseZone* zone) {
    kiv::tool::qvl::FlipAndRelayout(window, zone);
}
