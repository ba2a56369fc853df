// What the menus do to the current drawing: clear a layer or the drawing, export it, choose
// its layer and its paper colour. Clear and export run one frame later behind the busy
// message; the job needs only its value, never the menu's zone (the menu may be gone). An
// export that was not written is told in a message box.
#pragma once

#include "foundation/KivFil.h"

#include <cstdint>
#include <string>

class c_QvlLayer;
class c_QvlPic;
class cKiv_Window;
struct KivMouseZone;

namespace wimblecraw {

// Zone callbacks (the value is the zone's id); the system menu calls the jobs directly with
// no window and its command tag.
void ClearLayerAction(cKiv_Window* window, KivMouseZone* zone);
void ClearDrawingAction(cKiv_Window* window, KivMouseZone* zone);
void ExportDrawingAction(cKiv_Window* window, KivMouseZone* zone);
// The busy jobs: queue themselves, then do the work when the desktop runs them.
void ClearLayerJob(cKiv_Window* window, KivMouseZone* zone, intptr_t value);
void ClearDrawingJob(cKiv_Window* window, KivMouseZone* zone, intptr_t value);
void ExportDrawingJob(cKiv_Window* window, KivMouseZone* zone, intptr_t value);

// The work itself. Each changes nothing without a current picture (a layer for the first).
void ClearCurrentLayer();
void ClearCurrentDrawing();
// Writes "<slot or picture name> (<seconds>).png" into the export folder; false when nothing
// was written (no picture or exporter, or the write failed).
bool ExportCurrentDrawing(uint32_t seconds);
// The message box when the export job wrote nothing: the drawing by its name, where it was to
// go, the reason (what stands in the way named by its path, as the quit's question names it)
// and what to do about it.
std::string ExportFailureMessage(const c_QvlPic* pic, KivFilFailure reason,
                                 const std::string& inTheWay);

// Menu items: the layer at the argument's position from the bottom (the top one when there
// are fewer; one whose damaged files are kept is not chosen, a message says why); the named
// palette colour of the argument as paper.
void SelectLayerAction(cKiv_Window* window, KivMouseZone* zone);
void SetPaperColorAction(cKiv_Window* window, KivMouseZone* zone);

// The message box telling that the layer, whose damaged files are kept, cannot be drawn on,
// and where strokes go instead; not opened again while the same one shows. The Layers menu
// and a stroke begun on such a layer both tell it.
void TellLayerNotDrawable(const c_QvlPic* pic, const c_QvlLayer* layer);

} // namespace wimblecraw
