// The View, Navigation and Zoomer panels: view modes, moving the view and the magnifier.
#pragma once

class cKiv_Window;

void QvlDrawViewPanel(cKiv_Window* window);
void QvlDrawNavigationPanel(cKiv_Window* window);
void QvlDrawZoomerPanel(cKiv_Window* window);
