#include "studio/QvlPalettePanels.h"

// The panels draw nothing until their content is built.
void QvlDrawBoxPalettePanel(cKiv_Window*) {}
void QvlDrawColorStacksPanel(cKiv_Window*) {}
