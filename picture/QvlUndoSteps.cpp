// Least bodies of the steps until the undo history is built (docs/seams.md): they keep the
// order of the real ones (nothing for a kind-1 step without a changed rectangle, the tool
// box's stroke ended before anything else) and count the steps in memory only.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"

namespace {
constexpr int32_t kUndoCapacity = 26;
}

void c_QvlUndo::AddStep(int32_t kind, int32_t onSelection) {
    if (!pic) return;
    c_QvlLayer* layer =
        onSelection ? static_cast<c_QvlLayer*>(pic->selectionLayer) : pic->GetCurrentLayer();
    if (!layer || (kind == 1 && !layer->dirtyRect.set)) return;
    QvlToolBox_EndStroke();
    redoCount = 0;
    if (undoCount < kUndoCapacity) ++undoCount;
}

void c_QvlUndo::UndoRedo(int32_t redo) {
    if (!pic) return;
    QvlToolBox_EndStroke();
    int32_t& from = redo ? redoCount : undoCount;
    int32_t& to = redo ? undoCount : redoCount;
    if (from > 0) --from, ++to;
}

int32_t c_QvlUndo::UndoCount() const {
    return undoCount;
}

int32_t c_QvlUndo::RedoCount() const {
    return redoCount;
}
