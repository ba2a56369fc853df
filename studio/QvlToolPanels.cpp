#include "studio/QvlToolPanels.h"

// The panels draw nothing until their content is built.
void QvlDrawToolsPanel(cKiv_Window*) {}
void QvlDrawToolSettingsPanel(cKiv_Window*) {}
