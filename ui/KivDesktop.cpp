#include "ui/KivDesktop.h"

cKiv_Desktop* gKiv_Desktop = nullptr;

// No panel windows exist yet, so there is nothing to flag.
void cKiv_Desktop::FlagPanels(int32_t, KivPanelCallback) {}
