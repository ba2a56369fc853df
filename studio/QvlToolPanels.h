// The Tools and Tool Settings panels: the tool list of each mouse button and the current
// tool's settings.
#pragma once

class cKiv_Window;

void QvlDrawToolsPanel(cKiv_Window* window);
void QvlDrawToolSettingsPanel(cKiv_Window* window);
