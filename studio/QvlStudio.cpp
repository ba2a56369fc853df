#include "studio/QvlStudio.h"

// The panels draw nothing until the studio is built.
void QvlDrawBoxPalettePanel(cKiv_Window*) {}
void QvlDrawColorStacksPanel(cKiv_Window*) {}
