#include "studio/QvlLayerControls.h"

void QvlDrawLayerControlsPanel(cKiv_Window*) {}
void QvlDrawEffectsPanel(cKiv_Window*) {}
void QvlTogglePaper(cKiv_Window*, KivMouseZone*) {}
void QvlToggleAlphaLock(cKiv_Window*, KivMouseZone*) {}
void QvlToggleLayerBlend(cKiv_Window*, KivMouseZone*) {}
void QvlToggleLayerVisible(cKiv_Window*, KivMouseZone*) {}
void QvlSelectLayer(cKiv_Window*, KivMouseZone*) {}
void QvlSetFilterType(cKiv_Window*, KivMouseZone*) {}
void QvlUsePaintColorAsPaper(cKiv_Window*, KivMouseZone*) {}
int32_t QvlCommitLayerOpacity(cKiv_Window*, int32_t, int32_t) {
    return 0;
}
void QvlBuildFilterChooser(cKiv_Window*) {}
void QvlFilterChooserEntries(cKiv_Window*, int32_t, const char**) {}
c_QvlLayer* QvlLayerRowsStart(c_QvlLayer* current) {
    return current;
}
