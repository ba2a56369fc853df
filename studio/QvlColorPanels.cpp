#include "studio/QvlColorPanels.h"

void QvlDrawBasicColorsPanel(cKiv_Window*) {}
void QvlDrawClassicShadesPanel(cKiv_Window*) {}
void QvlOpenShadesMenu(cKiv_Window*, KivMouseZone*) {}
void QvlPickColorItem(cKiv_Window*, KivMouseZone*) {}
const float* QvlBasicColors() {
    return nullptr;
}
