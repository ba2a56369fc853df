#include "studio/QvlViewPanels.h"

// The panels draw nothing until their content is built.
void QvlDrawViewPanel(cKiv_Window*) {}
void QvlDrawNavigationPanel(cKiv_Window*) {}
void QvlDrawZoomerPanel(cKiv_Window*) {}
