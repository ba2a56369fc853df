// The one road of every picture command (the File and Picture Operations menus' items and
// the command dialogs' OK buttons): the busy message first, the work on the frame after.
//
// Record conventions: a command is an operation and a parameter record. The calling zone
// carries the operation in its int argument (`QvlPictureOpArg`) and the record in its
// pointer argument; a dialog passes both to its OK button. Records are process-wide plain
// data that the dialogs register as their edit block, so Escape restores them. The runner
// keeps operation and record from the click: a menu's zone may be gone when the job runs.
#pragma once

#include <cstdint>

class c_QvlPic;
class cKiv_Window;
struct KivMouseZone;

// An operation: changes the picture as its record says; records its own undo step first.
using QvlPictureOp = void (*)(c_QvlPic* pic, void* record);

inline intptr_t QvlPictureOpArg(QvlPictureOp op) {
    return reinterpret_cast<intptr_t>(op);
}

// The zone callback. Queues itself as a busy job ("Working..."); when the job runs: drops
// the current picture's work map and its current layer's backup, runs the operation, asks
// for a recomposite and closes the window (a kept-open or pinned one stays). Without a
// current picture only the window closes. Without a desktop the work runs at once.
void QvlPictureCommandRunner(cKiv_Window* window, KivMouseZone* zone);

// The work of the runner's second call, without the busy job.
void QvlRunPictureOp(c_QvlPic* pic, QvlPictureOp op, void* record);

// The busy message kind the picture and layer commands show.
constexpr int32_t kQvlWorkingMessage = 2;
