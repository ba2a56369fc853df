// The chain of undo steps: recording, dropping, the two moves across the present with their
// re-recording, and restoring a step's file.
//
// The undo side runs from the newest undo step (nearest the present) through `further` links
// into the past; the redo side from the next redo step into the future. After a move, the
// step that crossed the present holds the present state; re-recording rewrites it over the
// region of its new neighbour, so that the step nearest the present on either side always
// holds what that side's next move needs.
#include "picture/QvlUndo.h"

#include "foundation/KivFil.h"
#include "host/HostFiles.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlServices.h"
#include "picture/QvlWholePicture.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

c_QvlLayer* StepLayer(c_QvlPic* pic, const QvlUndoStep& s) {
    if (!pic) return nullptr;
    if (s.selection) return pic->selectionLayer;
    return pic->FindLayer(s.layerId);
}

// The kinds whose rectangles a step can hold.
bool HasStepData(int32_t kind) {
    return kind == kQvlLayerGfx || kind == kQvlLayerFilter || kind == kQvlLayerWax ||
           kind == kQvlLayerTexture || kind == kQvlLayerSelection;
}

bool SameRect(const QvlUndoStep& a, const QvlUndoStep& b) {
    return a.rectX == b.rectX && a.rectY == b.rectY && a.rectW == b.rectW && a.rectH == b.rectH;
}

// Whether a kind-1 record describes a file `bytes` long that fits a layer: the packed rect
// inside the rect, pixels of 4 or 16 bytes, and exactly their bytes.
bool RectStepFits(const QvlUndoStep& s, uint64_t bytes, const c_QvlLayer* target) {
    const int64_t px = int64_t(s.components) * s.bytesPerComponent;
    if (px != 4 && px != 16) return false;
    if (s.rectW < 1 || s.rectH < 1 || s.rectW > target->width || s.rectH > target->height)
        return false;
    if (s.packedW < 1 || s.packedH < 1 || s.packedX < 0 || s.packedY < 0) return false;
    if (int64_t(s.packedX) + s.packedW > s.rectW || int64_t(s.packedY) + s.packedH > s.rectH)
        return false;
    if (uint64_t(s.rectW) * uint64_t(s.rectH) * uint64_t(px) > kKivHandleMaxSize) return false;
    return uint64_t(s.packedW) * uint64_t(s.packedH) * uint64_t(px) == bytes;
}

} // namespace

// ---- Slots ------------------------------------------------------------------------------

int32_t c_QvlUndo::TakeFreeSlot() const {
    for (int32_t i = 0; i < kQvlUndoCapacity; ++i)
        if (steps[size_t(i)].id == 0) return i;
    return -1;
}

void c_QvlUndo::FreeSlot(int32_t slot) {
    steps[size_t(slot)] = QvlUndoStep{};
}

void c_QvlUndo::ForgetSteps() {
    for (QvlUndoStep& step : steps) step = QvlUndoStep{};
    undoCount = redoCount = 0;
    newestUndo = nextRedo = oldestUndo = -1;
    lastRestoredId = 0;
    lastMoveWasRedo = 0;
}

void c_QvlUndo::DropStep(int32_t slot) {
    if (undoCount == 0 || slot < 0 || slot >= kQvlUndoCapacity || steps[size_t(slot)].id == 0)
        return;
    const QvlUndoStep& s = steps[size_t(slot)];
    if (s.further >= 0)
        steps[size_t(s.further)].nearer = s.nearer;
    else
        oldestUndo = s.nearer;
    if (s.nearer >= 0)
        steps[size_t(s.nearer)].further = s.further;
    else
        newestUndo = s.further;
    DeleteStepFile(s.id);
    FreeSlot(slot);
    --undoCount;
}

void c_QvlUndo::DiscardRedoSide() {
    const std::string folder = nextRedo >= 0 ? UndoFolder(false) : std::string();
    for (int32_t s = nextRedo, n = 0; s >= 0 && n < kQvlUndoCapacity; ++n) {
        const int32_t further = steps[size_t(s)].further;
        if (!folder.empty()) KivHost_RemoveEntry(folder, StepFileName(steps[size_t(s)].id));
        FreeSlot(s);
        s = further;
    }
    redoCount = 0;
    nextRedo = -1;
}

void c_QvlUndo::DiscardUndoSide() {
    for (int32_t n = 0; undoCount > 0 && newestUndo >= 0 && n < kQvlUndoCapacity; ++n)
        DropStep(newestUndo);
    undoCount = 0;
    newestUndo = oldestUndo = -1;
}

// ---- Recording --------------------------------------------------------------------------

void c_QvlUndo::AddStep(int32_t kind, int32_t onSelection) {
    Record(kind, onSelection, false);
}

void c_QvlUndo::Record(int32_t kind, int32_t onSelection, bool capture) {
    if (!pic || kind < kQvlUndoRect || kind > kQvlUndoSettings) return;
    auto layerOf = [&]() -> c_QvlLayer* {
        return onSelection ? static_cast<c_QvlLayer*>(pic->selectionLayer) : pic->currentLayer;
    };
    c_QvlLayer* layer = layerOf();
    if (!layer || (kind == kQvlUndoRect && !layer->dirtyRect.set)) return;
    QvlToolBox_EndStroke();
    // Ending a stroke records and commits it, which may have taken this rectangle with it.
    layer = layerOf();
    if (!layer || (kind == kQvlUndoRect && !layer->dirtyRect.set)) return;
    if (stepIdCounter == INT32_MAX) return;
    const int32_t id = ++stepIdCounter;
    lastRestoredId = 0;
    // New work ends the future.
    DiscardRedoSide();
    // After a redo the newest undo step holds the present state.
    if (lastMoveWasRedo) {
        DropStep(newestUndo);
        lastMoveWasRedo = 0;
    }
    const int32_t limit = std::min(capacity, kQvlUndoCapacity);
    if (undoCount >= limit) DropStep(oldestUndo);
    if (undoCount >= limit) return;
    const int32_t slot = TakeFreeSlot();
    if (slot < 0) return;
    QvlUndoStep& s = steps[size_t(slot)];
    s = QvlUndoStep{};
    s.id = id;
    s.further = newestUndo;
    s.nearer = -1;
    if (newestUndo >= 0) steps[size_t(newestUndo)].nearer = slot;
    newestUndo = slot;
    if (oldestUndo < 0) oldestUndo = slot;
    ++undoCount;
    s.kind = kind;
    s.selection = onSelection ? 1 : 0;
    KivFil_ClearFailure();
    const bool written = kind == kQvlUndoRect ? WriteRectStep(&s, layer) : WriteWholeStep(slot);
    // An undo that would restore nothing is not offered; the change itself stays. The older
    // steps were taken before it, and no undo may reach past a change it did not record. A
    // layer with nothing a step could hold has no change to cut; the capture changes nothing.
    if (!written) {
        DropStep(slot);
        if (!capture && (kind != kQvlUndoRect || HasRectData(layer))) DiscardUndoSide();
    }
    NoteStepWrite(written);
    CheckStorage();
}

bool c_QvlUndo::WriteWholeStep(int32_t slot) {
    QvlUndoStep& s = steps[size_t(slot)];
    s.layerId = 0;
    const std::string folder = UndoFolder(true);
    if (folder.empty()) return false;
    return QvlWholePicture_Write(QvlUndo_Exporter(), pic, folder + "/" + StepFileName(s.id),
                                 s.kind == kQvlUndoSettings);
}

bool c_QvlUndo::HasRectData(const c_QvlLayer* layer) {
    return layer && (layer->pixels || layer->backup) && HasStepData(layer->kind);
}

bool c_QvlUndo::WriteRectStep(QvlUndoStep* step, c_QvlLayer* layer) {
    if (!pic || !step || !layer) return false;
    const std::string folder = UndoFolder(true);
    if (folder.empty() || (!layer->pixels && !layer->backup)) return false;
    step->layerId = layer->id;
    if (!HasStepData(layer->kind)) return false;
    std::unique_ptr<c_QvlLayer> temp = QvlNewLayerOfKind(layer->kind);
    if (!temp) return false;
    const bool wasPacked = layer->packed != 0;
    if (wasPacked) layer->Pack(false);
    const QvlChangedRect d = layer->dirtyRect;
    const int32_t w = std::min(d.w, layer->width), h = std::min(d.h, layer->height);
    KivHandle block = layer->CopyDirtyRect();
    if (wasPacked) layer->Pack(true);
    if (!block) return false;
    step->rectX = d.x;
    step->rectY = d.y;
    step->rectW = w;
    step->rectH = h;
    // A layer of the rectangle's size, cropped to its content with a background.
    temp->pixels = block;
    temp->bytesPerComponent = layer->bytesPerComponent;
    temp->components = layer->components;
    temp->dataX = temp->dataY = 0;
    temp->width = w;
    temp->height = h;
    temp->packed = 0;
    temp->Pack(true);
    step->layerKind = temp->kind;
    step->components = temp->components;
    step->bytesPerComponent = temp->bytesPerComponent;
    step->packedX = temp->storedX;
    step->packedY = temp->storedY;
    step->packedW = temp->storedWidth;
    step->packedH = temp->storedHeight;
    step->background = temp->background;
    const uint64_t bytes =
        uint64_t(step->packedW) * uint64_t(step->packedH) * uint64_t(temp->PixelBytes());
    if (bytes == 0 || bytes > KivHandle_GetSize(temp->pixels)) return false;
    return KivHost_WriteWholeFile(folder + "/" + StepFileName(step->id),
                                  KivHandle_Ptr<void>(temp->pixels), bytes);
}

// ---- Moving across the present ----------------------------------------------------------

bool c_QvlUndo::MoveToRedo() {
    const int32_t p = newestUndo;
    if (p < 0) return true;
    QvlUndoStep& P = steps[size_t(p)];
    const int32_t r = P.further;
    if (oldestUndo == p) oldestUndo = -1;
    P.further = nextRedo;
    if (nextRedo >= 0) steps[size_t(nextRedo)].nearer = p;
    P.nearer = -1;
    nextRedo = p;
    newestUndo = r;
    if (r >= 0) steps[size_t(r)].nearer = -1;
    --undoCount;
    ++redoCount;
    if (r < 0 || ReRecord(p, r)) return true;
    // P would come back without what its redo needs, and every redo beyond it follows P.
    DiscardRedoSide();
    lastRestoredId = 0;
    return false;
}

bool c_QvlUndo::MoveToUndo() {
    const int32_t p = nextRedo;
    if (p < 0) return true;
    QvlUndoStep& P = steps[size_t(p)];
    const int32_t r = P.further;
    P.further = newestUndo;
    if (newestUndo >= 0)
        steps[size_t(newestUndo)].nearer = p;
    else
        oldestUndo = p;
    P.nearer = -1;
    newestUndo = p;
    nextRedo = r;
    if (r >= 0) steps[size_t(r)].nearer = -1;
    --redoCount;
    ++undoCount;
    if (r >= 0 && !ReRecord(p, r)) {
        // The mirror: no undo can pass P any more.
        DiscardUndoSide();
        lastRestoredId = 0;
        return false;
    }
    return true;
}

// P crossed the present and holds it; rewritten to hold the present over R's region. False
// when that could not be written.
bool c_QvlUndo::ReRecord(int32_t p, int32_t r) {
    QvlUndoStep& P = steps[size_t(p)];
    const QvlUndoStep R = steps[size_t(r)];
    if (P.kind == R.kind && P.kind != kQvlUndoRect) return true;
    // Only two rectangle steps can cover the same region; whole-picture steps keep no rect.
    if (P.kind == kQvlUndoRect && R.kind == kQvlUndoRect && P.layerId == R.layerId &&
        P.selection == R.selection && SameRect(P, R))
        return true;
    if (R.kind == kQvlUndoRect) {
        if (c_QvlLayer* layer = StepLayer(pic, R)) {
            P.kind = kQvlUndoRect;
            P.selection = R.selection;
            const QvlChangedRect saved = layer->dirtyRect;
            layer->dirtyRect = {1, R.rectX, R.rectY, R.rectW, R.rectH};
            KivFil_ClearFailure();
            const bool written = WriteRectStep(&P, layer);
            layer->dirtyRect = saved;
            // A stale file would restore the wrong pixels; none restores nothing.
            if (!written) DeleteStepFile(P.id);
            NoteStepWrite(written);
            return written;
        }
        // R's layer is gone, so no rectangle step could ever be restored: the whole picture.
        P.kind = kQvlUndoWhole;
    } else {
        P.kind = R.kind;
    }
    P.layerId = 0;
    P.selection = 0;
    KivFil_ClearFailure();
    const bool written = WriteWholeStep(p);
    if (!written) DeleteStepFile(P.id);
    NoteStepWrite(written);
    return written;
}

// ---- Undo and redo ----------------------------------------------------------------------

QvlUndoRestore c_QvlUndo::RestoreRect(const QvlUndoStep& s, KivHandle bytes, bool undoing) {
    c_QvlLayer* target = StepLayer(pic, s);
    if (!target) {
        KivHandle_Free(&bytes);
        return QvlUndoRestore::kNoLayer;
    }
    // Anything but the exact bytes of the step, for a layer of the same format, restores
    // nothing: a missing or short file, or a layer converted since.
    const bool sameFormat = target->kind == s.layerKind && target->components == s.components &&
                            target->bytesPerComponent == s.bytesPerComponent;
    target->Pack(false);
    std::unique_ptr<c_QvlLayer> temp;
    if (bytes && sameFormat && !target->packed && RectStepFits(s, KivHandle_GetSize(bytes), target))
        temp = QvlNewLayerOfKind(s.layerKind);
    if (!temp) {
        KivHandle_Free(&bytes);
        return QvlUndoRestore::kUnreadable;
    }
    temp->pixels = bytes;
    temp->components = s.components;
    temp->bytesPerComponent = s.bytesPerComponent;
    temp->fullWidth = s.rectW;
    temp->fullHeight = s.rectH;
    temp->packed = 1;
    temp->dataX = temp->storedX = s.packedX;
    temp->dataY = temp->storedY = s.packedY;
    temp->width = temp->storedWidth = s.packedW;
    temp->height = temp->storedHeight = s.packedH;
    temp->background = s.background;
    temp->Pack(false);
    if (temp->packed) return QvlUndoRestore::kUnreadable;
    if (!s.selection) pic->SetCurrentLayer(target);
    target->blank = (target->blank && temp->blank) ? 1 : 0;
    target->PutRect(s.rectX, s.rectY, temp->pixels, s.rectW, s.rectH);
    target->DropBackup();
    QvlPicView_SetRebuild();
    if (undoing && s.selection) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        target->GetMaskBounds(&x, &y, &w, &h);
        if (w == 0) target->Hide();
    }
    target->SetChanged(true);
    return QvlUndoRestore::kDone;
}

std::string c_QvlUndo::StepPath(int32_t id) const {
    const std::string folder = UndoFolder(true);
    return folder.empty() ? std::string() : folder + "/" + StepFileName(id);
}

QvlUndoRestore c_QvlUndo::RestoreStep(int32_t slot, bool undoing) {
    const QvlUndoStep s = steps[size_t(slot)];
    const std::string path = StepPath(s.id);
    if (s.kind == kQvlUndoRect) {
        if (!StepLayer(pic, s)) return QvlUndoRestore::kNoLayer;
        return RestoreRect(s, path.empty() ? nullptr : KivFil_ReadHostPath(path), undoing);
    }
    if (path.empty()) return QvlUndoRestore::kUnreadable;
    // Replaces the picture: from here on only `pic`, which follows it, is valid. The picture
    // stays the same object only when nothing could be read.
    const c_QvlPic* before = pic;
    return QvlWholePicture_Restore(QvlUndo_Importer(), pic, path) != before
               ? QvlUndoRestore::kDone
               : QvlUndoRestore::kUnreadable;
}

void c_QvlUndo::UndoRedo(int32_t redo) {
    if (!pic) return;
    QvlToolBox_EndStroke();
    KivFil_ClearFailure();
    if (UndoFolder(true).empty()) {
        NoteStepWrite(false);
        return;
    }
    // A step that cannot be read back restores nothing, and no step beyond it can be applied
    // without it: they are given up, as after a rewrite that failed.
    const auto restore = [&](int32_t s) {
        const QvlUndoStep step = steps[size_t(s)];
        const QvlUndoRestore done = RestoreStep(s, !redo);
        if (done == QvlUndoRestore::kUnreadable) {
            redo ? DiscardRedoSide() : DiscardUndoSide();
            NoteStepUnreadable(StepPath(step.id));
        }
        return done == QvlUndoRestore::kDone;
    };
    if (!redo) {
        // An undo that moves nothing leaves the counts, and so the redo a redo would make, as
        // they were.
        const uint8_t wasRedo = lastMoveWasRedo;
        const auto stay = [&] { lastMoveWasRedo = wasRedo; };
        lastMoveWasRedo = 0;
        if (undoCount == 0 || newestUndo < 0) return stay();
        // First undo after new work: the present becomes the first redo step.
        if (redoCount == 0 && lastRestoredId == 0) {
            const QvlUndoStep n = steps[size_t(newestUndo)];
            c_QvlLayer* layer =
                n.selection ? static_cast<c_QvlLayer*>(pic->selectionLayer) : pic->currentLayer;
            if (!layer) return stay();
            const QvlChangedRect saved = layer->dirtyRect;
            if (n.kind == kQvlUndoRect) layer->dirtyRect = {1, n.rectX, n.rectY, n.rectW, n.rectH};
            const int32_t before = stepIdCounter;
            Record(n.kind, n.selection, true);
            layer->dirtyRect = saved;
            // Without the present saved the undo could not be redone: nothing happens.
            if (stepIdCounter == before || newestUndo < 0 ||
                steps[size_t(newestUndo)].id != stepIdCounter)
                return stay();
            if (!MoveToRedo()) return stay();
        }
        if (newestUndo >= 0 && steps[size_t(newestUndo)].id == lastRestoredId && !MoveToRedo())
            return;
        const int32_t s = newestUndo;
        if (s < 0) return;
        const int32_t id = steps[size_t(s)].id;
        if (!restore(s)) return;
        lastRestoredId = id;
        MoveToRedo();
        return;
    }
    if (redoCount == 0 || nextRedo < 0) return;
    lastMoveWasRedo = 1;
    if (steps[size_t(nextRedo)].id == lastRestoredId && !MoveToUndo()) return;
    const int32_t s = nextRedo;
    if (s < 0) return;
    const int32_t id = steps[size_t(s)].id;
    if (!restore(s)) return;
    lastRestoredId = id;
    MoveToUndo();
}

int32_t c_QvlUndo::UndoCount() const {
    return std::clamp(undoCount - (lastMoveWasRedo ? 1 : 0), 0, kQvlUndoCapacity - 1);
}

int32_t c_QvlUndo::RedoCount() const {
    return std::clamp(redoCount - (lastMoveWasRedo ? 0 : 1), 0, kQvlUndoCapacity - 1);
}
