// The Tools and Tool Settings panels (QvlToolPanels.cpp). The Tools panel opens the tools
// menu by family; Tool Settings shows, for the tool of each mouse button, exactly the
// settings and colours it uses, each in its shared form or, in two-button split mode with
// its split byte set, as a left and a right control; a right-click on a setting splits or
// joins it. The panels keep no state: they read and write the tool box every frame.
#pragma once

#include <cstdint>

class cKiv_ToolBox;
class cKiv_Window;
class cQvl_Tool;
struct KivMouseZone;

// Content builders of catalogue panels 2 and 3.
void QvlDrawToolsPanel(cKiv_Window* window);
void QvlDrawToolSettingsPanel(cKiv_Window* window);

// The Tool Settings window's commit callback: both sizes into 1..maximum tip size (handled);
// -1 for every other field, which then gets the toolkit's 0..100 clamp.
int32_t QvlClampToolSizes(cKiv_Window* window, int32_t id, int32_t how);

// Zone callbacks. The mode setters store the zone's integer argument.
void QvlSetPrimaryDrawMode(cKiv_Window* window, KivMouseZone* zone);
void QvlSetSecondaryDrawMode(cKiv_Window* window, KivMouseZone* zone);
void QvlSetPrimarySelectionMode(cKiv_Window* window, KivMouseZone* zone);
void QvlSetSecondarySelectionMode(cKiv_Window* window, KivMouseZone* zone);
// The zone's pointer argument is a colour (three floats): it takes the clicking button's
// paint colour while a picture is current.
void QvlSetColorFromPaintColor(cKiv_Window* window, KivMouseZone* zone);
// The zone's pointer argument is a split byte: a right-click splits or joins that setting,
// any other click goes on to the control under the zone.
void QvlToggleSettingSplit(cKiv_Window* window, KivMouseZone* zone);

// ---- What the panel decides from the tool box ----

// t2: the tool whose settings the right button uses.
cQvl_Tool* QvlSecondButtonTool(const cKiv_ToolBox& box);
// The name under "2nd Button:".
const char* QvlSecondButtonText(const cKiv_ToolBox& box);
// Rows of the paint colour box, given the colour rows shown beside it.
int32_t QvlPaintBoxRows(bool highlight, bool innerEdge, bool outerEdge);
// The right-click of QvlToggleSettingSplit on one split byte.
void QvlSplitOrJoinSetting(cKiv_ToolBox* box, uint8_t* splitByte);
