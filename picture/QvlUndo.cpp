// Least bodies until the undo history is built (docs/seams.md): no step file is ever
// written yet, so there is nothing to delete and no storage to check.
#include "picture/QvlUndo.h"

#include "picture/QvlPic.h"

c_QvlUndo::c_QvlUndo(c_QvlPic* picture) : pic(picture) {}

int32_t c_QvlUndo::CheckStorage() {
    return 0;
}

void c_QvlUndo::ClearUndoFiles(bool) {}

void c_QvlUndo::ClearSavepoint(bool) {
    if (pic) pic->savepoint = 0;
}
