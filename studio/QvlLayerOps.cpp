/*
 * Carries out the layer commands on one layer or picture, taking the settings from a process-wide
 * record that arrives as an untyped pointer. An operation first checks its layer or picture and
 * its source, then records an undo step, and only then changes anything, so a refused command
 * leaves no step behind. Commands that add a layer find the source picture, may shrink the target
 * to make room, and then add and name the layer. Merging and destroying share one helper that
 * removes a layer's files together with the object.
 */
#include "studio/QvlLayerOps.h"

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "studio/QvlViewRebuild.h"
#include "ui/KivMouseZone.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <cmath>

QvlNewLayerRecord gQvlNewStandardLayer;
// The braces fill source, kind, shrink and window by position, so reordering the fields would
// change these values without an error.
QvlCopyLayerRecord gQvlDuplicateLayer{0, 0, 0, nullptr};
QvlCopyLayerRecord gQvlTransferFromSourcePic{kQvlLayerFromSourcePic, 0, 0, nullptr};
QvlMergeRecord gQvlMergeUp{kQvlMergeUpwards};
QvlMergeRecord gQvlMergeDown{kQvlMergeDownwards};
QvlScrollRecord gQvlScrollRecord;
QvlScaleLayerRecord gQvlScaleLayerRecord;
QvlRenameLayerRecord gQvlRenameLayerRecord;

namespace {

// Does nothing without a picture or its undo list, so callers need not check either one first.
void Step(c_QvlPic* pic, int32_t kind) {
    if (pic && pic->undo) pic->undo->AddStep(kind, 0);
}

// The layer goes with its files.
void Destroy(c_QvlLayer* layer) {
    // The files go first, because the call needs the object that the next line frees.
    layer->DeleteFiles();
    delete layer;
}

c_QvlPic* PicOfId(int32_t id) {
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    // Id 0 stands for no picture and is never looked up.
    return pf && id ? pf->FindPic(id) : nullptr;
}

// The picture a layer is taken from: the source or the last viewed one, else `own`.
c_QvlPic* SourcePic(int32_t source, c_QvlPic* own, int32_t* id) {
    // *id becomes nonzero only for the source or last viewed picture. It can be nonzero while the
    // result is null, so callers must test the picture as well.
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    *id = 0;
    if (pf && source == kQvlLayerFromSourcePic) *id = pf->sourcePicId;
    if (pf && source == kQvlLayerFromLastViewed) *id = pf->lastViewedId;
    if (source == kQvlLayerFromSourcePic || source == kQvlLayerFromLastViewed) return PicOfId(*id);
    return own;
}

bool HasCurrentOfKind(const c_QvlPic* pic, int32_t kind) {
    // Kind 0 accepts a current layer of whatever kind.
    return pic && pic->currentLayer && (kind == 0 || pic->currentLayer->kind == kind);
}

void MakeRoom(c_QvlPic* pic, int32_t kind) {
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    // QvlRoomSize divides by both sides, so an empty picture must not get that far.
    if (!pf || pic->width <= 0 || pic->height <= 0) return;
    int32_t w = 0, h = 0;
    QvlRoomSize(pf->PixelsThatFit(pic, kind), pic->width, pic->height, &w, &h);
    pic->Scale(w, h);
}

// The typed name in the record's window, else "Untitled".
const char* NewName(cKiv_Window* window) {
    cKiv_Window* w = QvlLiveWindow(window);
    const char* typed = w ? w->GetFieldText(kQvlLayerNameField) : nullptr;
    return typed && typed[0] ? typed : "Untitled";
}

} // namespace

void QvlRoomSize(int64_t fitting, int32_t w, int32_t h, int32_t* newW, int32_t* newH) {
    // Needs w and h above zero. A negative count is taken as 0, and for 1000 x 1000 with 500000
    // fitting pixels f is about 0.707.
    double f = std::sqrt(double(std::max<int64_t>(fitting, 0)) / (double(w) * double(h)));
    // Even a picture with ample room shrinks: a ratio of 0.9 or 2 becomes 0.8, so the result never
    // grows.
    if (f > 0.85) f = 0.8;
    int64_t nw = int64_t(double(w) * f + 0.5);
    nw -= nw % 10;
    // Rounding down to tens must not take a small picture to nothing.
    nw = std::max<int64_t>(nw, std::min(10, w));
    // The height follows the width already rounded, not f, which keeps the proportions: 1000 x 333
    // with a width of 700 gives (233100 + 500) / 1000 = 233.
    const int64_t nh = (nw * h + w / 2) / w;
    *newW = int32_t(nw);
    *newH = int32_t(std::max<int64_t>(nh, 1));
}

void QvlClearLayerOp(c_QvlLayer* layer, void*) {
    if (!layer) return;
    Step(layer->GetPic(), kQvlUndoRect);
    layer->Clear();
}

// The cast is unchecked, so the caller must hand over the record type that belongs to the
// operation.
void QvlFlipLayerOp(c_QvlLayer* layer, void* record) {
    const auto* r = static_cast<const QvlFlipRecord*>(record);
    if (!layer || !r) return;
    Step(layer->GetPic(), kQvlUndoRect);
    // Packs both flags into one code: with flags of 0 or 1, horizontal alone is 1, vertical alone
    // 2 and both 3.
    layer->Flip(r->vertical * 2 + r->horizontal);
}

void QvlScrollLayerOp(c_QvlLayer* layer, void* record) {
    const auto* r = static_cast<const QvlScrollRecord*>(record);
    if (!layer || !r) return;
    Step(layer->GetPic(), kQvlUndoRect);
    // The distance is kept within a billion, so the products stay in range.
    const int64_t dx = int64_t(r->distance) * (r->right - r->left);
    // Right and down count as positive. Opposite directions that are both set cancel out, and the
    // initial record (10, right) gives dx = 10, dy = 0.
    const int64_t dy = int64_t(r->distance) * (r->down - r->up);
    layer->Scroll(int32_t(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX)),
                  int32_t(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX)));
}

void QvlScaleLayerOp(c_QvlLayer* layer, void* record) {
    const auto* r = static_cast<const QvlScaleLayerRecord*>(record);
    if (!layer || !r) return;
    Step(layer->GetPic(), kQvlUndoRect);
    int32_t w0 = 0, h0 = 0;
    layer->GetSize(&w0, &h0);
    // If ScaleBy refuses, the size is worked out here by cutting off fractions, within 1 and the
    // old side: 1000 x 50 at 1.25 percent gives 12 x 1.
    const double fx = double(float(r->xPercent) / 100.0f), fy = double(float(r->yPercent) / 100.0f);
    // The smallest percentages would leave no pixel: such a layer keeps one.
    if (!layer->ScaleBy(fx, fy))
        layer->ScaleTo(std::max(1, int32_t(std::min(double(w0), std::trunc(w0 * fx)))),
                       std::max(1, int32_t(std::min(double(h0), std::trunc(h0 * fy)))));
    int32_t w1 = 0, h1 = 0;
    layer->GetSize(&w1, &h1);
    // The lost size is split over both sides to restore the old canvas. An odd pixel goes to the
    // second half: 101 shrunk to 50 leaves 51, split into 25 and 26. For a layer that grew, the
    // differences are negative.
    const int32_t dw = w0 - w1, dh = h0 - h1;
    layer->ChangeCanvas(dw / 2, dw - dw / 2, dh / 2, dh - dh / 2);
}

void QvlRenameLayerOp(c_QvlLayer* layer, void* record) {
    const auto* r = static_cast<const QvlRenameLayerRecord*>(record);
    if (!layer || !r) return;
    Step(layer->GetPic(), kQvlUndoSettings);
    cKiv_Window* w = QvlLiveWindow(r->window);
    // A null text leaves the name alone, but an empty one is passed on as the new name.
    const char* text = w ? w->GetFieldText(kQvlRenameField) : nullptr;
    if (text) layer->SetName(text);
}

void QvlDestroyLayerOp(c_QvlLayer* layer, void*) {
    if (!layer) return;
    // Either neighbour search may succeed; when both fail this is the last colour layer and it
    // stays.
    if (!layer->FindNextOfKind(kQvlLayerGfx, false) && !layer->FindPrevOfKind(kQvlLayerGfx)) return;
    Step(layer->GetPic(), kQvlUndoWhole);
    Destroy(layer);
}

void QvlMergeLayerOp(c_QvlLayer* layer, void* record) {
    const auto* r = static_cast<const QvlMergeRecord*>(record);
    if (!layer || !r) return;
    const bool down = r->direction == kQvlMergeDownwards;
    // Both directions reduce to the same pair, upper into lower, so the rest needs no further
    // case. A missing neighbour or a lower layer of another kind ends the command.
    c_QvlLayer* upper = down ? layer : layer->above;
    c_QvlLayer* lower = down ? layer->below : layer;
    if (!upper || !lower || lower->kind != kQvlLayerGfx) return;
    c_QvlPic* pic = layer->GetPic();
    Step(pic, kQvlUndoWhole);
    // Read before the merge so that the last line can hide the lower layer again.
    const bool hidden = lower->IsHidden();
    upper->Show();
    // The lower layer becomes current before the upper one is deleted, so the picture is not left
    // pointing at a freed layer. In a downward merge the deleted layer is `layer` itself, which
    // must not be used afterwards.
    if (pic) pic->SetCurrentLayer(lower);
    upper->MergeInto(lower);
    lower->SetChanged(true);
    Destroy(upper);
    if (hidden) lower->Hide();
}

void QvlNewLayerOp(c_QvlPic* pic, void* record) {
    const auto* r = static_cast<const QvlNewLayerRecord*>(record);
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    if (!pic || !r) return;
    const bool other =
        r->kind == kQvlLayerFilter || r->kind == kQvlLayerWax || r->kind == kQvlLayerTexture;
    int32_t id = 0;
    // Decides whether a layer will come about before anything is touched; the transfers below rely
    // on the test of pf made here.
    bool adds = other;
    if (r->kind == kQvlLayerGfx) {
        if (r->source == kQvlNewBlankLayer)
            adds = true;
        else if (r->source == kQvlLayerFromHandedPic)
            adds = pf && HasCurrentOfKind(pic, kQvlLayerGfx);
        else if (r->source == kQvlLayerFromSourcePic || r->source == kQvlLayerFromLastViewed)
            adds = pf && HasCurrentOfKind(SourcePic(r->source, pic, &id), kQvlLayerGfx);
    }
    // Only what will be added is worth a step and a smaller picture.
    if (!adds) return;
    Step(pic, kQvlUndoWhole);
    // The shrink comes after the undo step and before the new layer is created.
    if (r->shrink) MakeRoom(pic, r->kind);
    if (r->kind == kQvlLayerFilter) pic->NewFilterLayer();
    if (r->kind == kQvlLayerWax) pic->NewWaxLayer();
    if (r->kind == kQvlLayerTexture) pic->NewTextureLayer();
    // Filter, wax and texture layers are finished here; only colour layers get the typed name.
    if (other) return;
    c_QvlLayer* added = nullptr;
    if (r->source == kQvlNewBlankLayer)
        added = pic->NewGfxLayer();
    else if (r->source == kQvlLayerFromHandedPic)
        added = pf->TransferCurrentLayer(pic, kQvlLayerGfx);
    else
        added = pf->TransferFromPic(id, kQvlLayerGfx);
    if (added) added->SetName(NewName(r->window));
}

void QvlCopyLayerOp(c_QvlPic* pic, void* record) {
    const auto* r = static_cast<const QvlCopyLayerRecord*>(record);
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    if (!pic || !r || !pf) return;
    int32_t id = 0;
    c_QvlPic* from = SourcePic(r->source, pic, &id);
    if (!HasCurrentOfKind(from, 0)) return;
    Step(pic, kQvlUndoWhole);
    if (r->shrink) MakeRoom(pic, r->kind);
    // id is 0 just when the picture copies its own current layer, since a failed lookup has
    // already returned above.
    c_QvlLayer* added = id ? pf->TransferFromPic(id, 0) : pf->TransferCurrentLayer(pic, 0);
    if (added && pic->currentLayer) pic->currentLayer->SetName(NewName(r->window));
}

void QvlMoveLayerAction(cKiv_Window*, KivMouseZone* zone) {
    const int32_t code = zone ? int32_t(zone->intArg) : 0;
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    // Code 0 means no move, which also covers a missing zone.
    if (code == 0 || !pic || !pic->currentLayer) return;
    Step(pic, kQvlUndoSettings);
    pic->currentLayer->MoveInStack(code);
    QvlRequestViewRebuild();
}

// Repeats the initial values given at the top; a change to one has to be made in both places.
void QvlLayerOps_ResetForTests() {
    gQvlNewStandardLayer = {};
    gQvlDuplicateLayer = {0, 0, 0, nullptr};
    gQvlTransferFromSourcePic = {kQvlLayerFromSourcePic, 0, 0, nullptr};
    gQvlMergeUp = {kQvlMergeUpwards};
    gQvlMergeDown = {kQvlMergeDownwards};
    gQvlScrollRecord = {};
    gQvlScaleLayerRecord = {};
    gQvlRenameLayerRecord = {};
}
