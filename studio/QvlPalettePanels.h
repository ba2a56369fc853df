// The Box Palette and Color Stacks panels: colours kept with the picture's palette data.
#pragma once

#include "platform/KivGLTexture.h"

#include <cstdint>

class cKiv_Window;

// One record per panel kind, handed to the panel as its user data.
struct QvlPalettePanelData {
    int32_t paletteNumber;          // the group of the picture's palette data shown
    int32_t refresh;                // the colours changed: rebuild the gradient
    int32_t pictureId;              // the picture whose gradient is cached
    KivTiledTexture cachedGradient; // the Box Palette's gradient, or none
};

// Content builders; the desktop finds the open pages by these functions.
void QvlDrawBoxPalettePanel(cKiv_Window* window);
void QvlDrawColorStacksPanel(cKiv_Window* window);
