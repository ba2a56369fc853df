// The panel catalogue and the panel groups built from it.
#include "studio/QvlPanelCatalog.h"

#include "picture/QvlSelectionOps.h"
#include "studio/QvlColorPanels.h"
#include "studio/QvlLayerControls.h"
#include "studio/QvlPalettePanels.h"
#include "studio/QvlPictureInfoPanels.h"
#include "studio/QvlPortfolioPanel.h"
#include "studio/QvlStudio.h"
#include "studio/QvlToolPanels.h"
#include "studio/QvlViewPanels.h"
#include "ui/KivPanelWindow.h"

#include <iterator>

namespace {

// One record per panel kind, not per window: the catalogue entries point at these two, so groups
// that show the same panel share its palette number and cached gradient.
QvlPalettePanelData gBoxPaletteData{}, gColorStacksData{};

// Entries are found by id, never by place in the array, so the gap at 13 does no harm and the
// order of rows is free.
const QvlPanelCatalogEntry kCatalog[] = {
    {2, "Tools", "Tools", QvlDrawToolsPanel, 3, nullptr},
    {3, "Tool Settings", "Tstns", QvlDrawToolSettingsPanel, 3, nullptr},
    {4, "Selection", "Sel", DrawSelectionPanel, 3, nullptr},
    {5, "Box Palette", "BxPal", QvlDrawBoxPalettePanel, 4, &gBoxPaletteData},
    {6, "Layer Controls", "LayCtrl", QvlDrawLayerControlsPanel, 2, nullptr},
    {7, "Effects", "Fx", QvlDrawEffectsPanel, 3, nullptr},
    {8, "Navigation", "Nav", QvlDrawNavigationPanel, 1, nullptr},
    {9, "View", "View", QvlDrawViewPanel, 1, nullptr},
    {10, "Current Picture", "CurrPic", QvlDrawCurrentPicturePanel, 1, nullptr},
    {11, "Portfolio", "Pfo", QvlDrawPortfolioPanel, 5, nullptr},
    {12, "Undo", "Un", QvlDrawUndoPanel, 1, nullptr},
    {14, "Zoomer", "Zoom", QvlDrawZoomerPanel, 0, nullptr},
    {15, "Basic Colors", "BasCol", QvlDrawBasicColorsPanel, 4, nullptr},
    {16, "Classic Shades", "ClSha", QvlDrawClassicShadesPanel, 4, nullptr},
    {17, "Coordinates", "Coor", QvlDrawCoordinatesPanel, 3, nullptr},
    {18, "Color Stacks", "ColStx", QvlDrawColorStacksPanel, 4, &gColorStacksData},
};

} // namespace

// Scans the table; the null for an unlisted id is what lets OpenPanelGroup skip unused positions.
const QvlPanelCatalogEntry* QvlPanelCatalog_Find(int32_t id) {
    for (const QvlPanelCatalogEntry& e : kCatalog)
        if (e.id == id) return &e;
    return nullptr;
}

QvlPalettePanelData& QvlPanelCatalog_BoxPaletteData() {
    return gBoxPaletteData;
}

QvlPalettePanelData& QvlPanelCatalog_ColorStacksData() {
    return gColorStacksData;
}

namespace kiv::tool::qvl {

void QvlStudio::OpenPanelGroup(int32_t firstId, float x, float y, float w, float h, int32_t mode,
                               int32_t secondId, int32_t thirdId) {
    // Clears both records once per process, at the first group opened. Later openings keep the
    // cached gradient.
    static bool dataZeroed = false;
    if (!dataZeroed) {
        gBoxPaletteData = {};
        gColorStacksData = {};
        dataZeroed = true;
    }
    // Asked before PlaceWindow, because afterwards the lookup no longer tells a fresh window from
    // one already open.
    const bool isNew = GetWindow(firstId) == nullptr;
    PlaceWindow(firstId, x, y, w, h, mode, 0);
    cKiv_Window_Panel* window = GetWindow(firstId);
    if (!window) return;
    const int32_t ids[] = {firstId, secondId, thirdId};
    for (int32_t position = 0; position < 3; ++position) {
        const QvlPanelCatalogEntry* e = QvlPanelCatalog_Find(ids[position]);
        if (!e) continue;
        // Panels are added only to a new window; a repeated call just places the window again and
        // refreshes the colours. The position counts arguments, not panels added, so unused ids
        // belong last: with ids 5, 18, 0 the panels sit at 0 and 1.
        if (isNew) {
            // The record is shared, so this puts the panel back on palette 0 wherever it is shown.
            if (e->data) e->data->paletteNumber = 0;
            window->AddHelpPanel(e->title, e->shortTitle, GetUiColor(e->colourIndex), e->builder,
                                 reinterpret_cast<intptr_t>(e->data));
        }
        // A window opened with fewer panels has nothing at the later positions.
        if (kiv::ui::Panel* p = GetPanel(firstId, position))
            p->SetColor(GetUiColor(e->colourIndex));
    }
}

} // namespace kiv::tool::qvl
