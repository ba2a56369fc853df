#include "studio/QvlUndoRedo.h"

#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "platform/KivSysMenu.h"
#include "ui/KivDesktop.h"

namespace {

constexpr int32_t kWorkingMessage = 2;

// Redo or undo, as the job's arguments say. The zone is found again by its id when the job
// runs; when it has gone (its window closed), its id is the command tag.
bool IsRedo(cKiv_Window* window, const KivMouseZone* zone, intptr_t value) {
    if (window && zone) return zone->intArg != 0;
    return value == kQvlCommandRedo;
}

} // namespace

void QvlUndoRedoAction(cKiv_Window* window, KivMouseZone* zone, intptr_t value) {
    if (!gKiv_Desktop) return;
    const int32_t asked =
        gKiv_Desktop->RunWithBusyMessage(QvlUndoRedoAction, window, value, kWorkingMessage);
    if (asked != kKivBusyRunNow) return;
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic || !pic->undo) return;
    pic->undo->UndoRedo(IsRedo(window, zone, value) ? 1 : 0);
}

void QvlUndoRedoAction(cKiv_Window* window, KivMouseZone* zone) {
    QvlUndoRedoAction(window, zone, zone ? zone->id : 0);
}

void QvlUndoRedoMenuItem(KivSysMenuItem* item, const char*, void*) {
    if (!gKiv_Desktop || !item) return;
    gKiv_Desktop->RunWithBusyMessage(QvlUndoRedoAction, nullptr, item->tag, kWorkingMessage);
}
