// The catalogue of the painting studio's panels, from which OpenPanelGroup assembles its
// group windows: each entry's id, titles, content builder, UI colour index and user data.
#pragma once

#include "ui/KivWindow.h"

#include <cstdint>

struct QvlPalettePanelData;

struct QvlPanelCatalogEntry {
    int32_t id;
    const char* title;
    const char* shortTitle; // the tab label when the title does not fit
    KivPanelCallback builder;
    int32_t colourIndex; // into the UI colour table
    QvlPalettePanelData* data;
};

// The entry of a catalogue id (2..18 but 13), or null: 0, 1, 13 and others are no panel.
const QvlPanelCatalogEntry* QvlPanelCatalog_Find(int32_t id);

// The user data records of the Box Palette and the Color Stacks.
QvlPalettePanelData& QvlPanelCatalog_BoxPaletteData();
QvlPalettePanelData& QvlPanelCatalog_ColorStacksData();
