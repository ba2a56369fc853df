// The road of every command that changes the current layer (the Layer Operations menu's
// items and the layer dialogs' OK buttons), with the conventions of the picture runner
// (studio/QvlPictureCommandRunner.h): the zone's int argument is the operation
// (`QvlLayerOpArg`), its pointer argument the record, both kept from the click.
#pragma once

#include <cstdint>

class c_QvlLayer;
class c_QvlPic;
class cKiv_Window;
struct KivMouseZone;

// An operation on one layer; records its own undo step first.
using QvlLayerOp = void (*)(c_QvlLayer* layer, void* record);

inline intptr_t QvlLayerOpArg(QvlLayerOp op) {
    return reinterpret_cast<intptr_t>(op);
}

// The zone callback. Queues itself as a busy job ("Working..."); when the job runs it drops
// the work map, and with a current layer marks the whole layer changed (for the undo step),
// runs the operation, lets go of the backup of the layer then current, asks for a
// recomposite and closes the window. Without a current layer the window stays open. Without
// a desktop the work runs at once.
void QvlLayerCommandRunner(cKiv_Window* window, KivMouseZone* zone);

// The work of the runner's second call, without the busy job and the window; false when
// there was no current layer.
bool QvlRunLayerOp(c_QvlPic* pic, QvlLayerOp op, void* record);
