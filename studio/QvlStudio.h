// The painting studio. Only the parts the picture model calls are here so far; the studio
// itself follows (docs/seams.md).
#pragma once

class cKiv_Window;

// Content builders of the Box Palette and Color Stacks panel pages; the desktop finds the
// open pages by these functions.
void QvlDrawBoxPalettePanel(cKiv_Window* window);
void QvlDrawColorStacksPanel(cKiv_Window* window);

// Registers the studio's entries (the two panel builders) with the picture model.
void QvlStudio_RegisterServices();
