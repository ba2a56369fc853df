// The Layer Controls panel: the current layer's opacity, blend mode, transparency lock and
// filter type, the picture's paper colour, and up to eight layers around the current one.
#pragma once

#include <cstdint>

class cKiv_Window;
struct KivMouseZone;
class c_QvlLayer;
struct KivMenuEntry;

void QvlDrawLayerControlsPanel(cKiv_Window* window);
// The effects box's panel.
void QvlDrawEffectsPanel(cKiv_Window* window);

// Zone callbacks.
void QvlTogglePaper(cKiv_Window* window, KivMouseZone* zone);        // ptr: the paper-on int
void QvlToggleAlphaLock(cKiv_Window* window, KivMouseZone* zone);    // ptr: the alpha-lock int
void QvlToggleLayerBlend(cKiv_Window* window, KivMouseZone* zone);   // ptr: the blend-on int
void QvlToggleLayerVisible(cKiv_Window* window, KivMouseZone* zone); // ptr: the layer
void QvlSelectLayer(cKiv_Window* window, KivMouseZone* zone);        // int: the layer
void QvlSetFilterType(cKiv_Window* window, KivMouseZone* zone);      // int: the filter type
// Records a settings undo step and makes the clicking button's paint colour the paper.
void QvlUsePaintColorAsPaper(cKiv_Window* window, KivMouseZone* zone);

// Commit callback of the opacity field (500): 1 when clamped to 0..100, 0 else, -1 for other
// fields.
int32_t QvlCommitLayerOpacity(cKiv_Window* window, int32_t id, int32_t how);

// Entry builder of the "Dynamic Filters" menu.
void QvlBuildFilterChooser(cKiv_Window* window);
// Sets *nameOut (when it is non-null) to the current filter's name, and with `build` gives
// the menu window its entry table.
void QvlFilterChooserEntries(cKiv_Window* window, int32_t build, const char** nameOut);

// The table the last build made, ended by id -1; for tests.
const KivMenuEntry* QvlFilterChooserTable();

// The layer's name as its row shows it: mark-up from a file shows as text (one buffer,
// rewritten by every call).
const char* QvlLayerRowName(const c_QvlLayer* layer);

// The bottom layer of the rows shown around `current` (at most eight, from it upward).
c_QvlLayer* QvlLayerRowsStart(c_QvlLayer* current);
