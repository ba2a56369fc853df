/*
 * Holds the parameter records of the picture commands and the operations that read them. An
 * operation casts the untyped pointer to its own record type, so the two must be paired correctly
 * by whoever starts it. Operations that edit a picture in place check their input first, then add
 * an undo step and only then change the picture, so the step holds the earlier state. Destroy and
 * duplicate act on the portfolio and add no step.
 */
#include "studio/QvlPictureOps.h"

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "ui/KivDesktop.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

QvlTurnRecord gQvlTurnRecord;
QvlCropRecord gQvlCropRecord;
QvlDestroyRecord gQvlDestroyRecord;
QvlRenameRecord gQvlRenameRecord;
QvlFlipRecord gQvlFlipHorizontally{1, 0};
QvlFlipRecord gQvlFlipVertically{0, 1};
QvlPalettesRecord gQvlResetPalettes{kQvlPalettesReset, 0};
QvlPalettesRecord gQvlPalettesFromSource{1, kQvlFromSourcePic};
QvlDuplicateRecord gQvlDuplicateHandedPic{kQvlFromHandedPic, nullptr};

namespace {

// A picture without an undo record is still changed, just without a step.
void Step(c_QvlPic* pic, int32_t kind) {
    if (pic->undo) pic->undo->AddStep(kind, 0);
}

// Sources are stored as a kind and resolved when the command runs. Null means there is no such
// picture, and the callers then stop before changing anything.
c_QvlPic* PicFrom(c_QvlPic* handed, int32_t source) {
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    switch (source) {
    case kQvlFromSourcePic:
        return pf ? pf->FindPic(pf->sourcePicId) : nullptr;
    case kQvlFromLastViewed:
        return pf ? pf->FindPic(pf->lastViewedId) : nullptr;
    case kQvlFromHandedPic:
        return handed;
    default:
        return nullptr;
    }
}

// The model's selection, cloned with its pixels, as the new picture's own.
void CopySelection(const c_QvlPic* model, c_QvlPic* copy) {
    cQvl_Layer_Selection* sel = model->selectionLayer;
    if (!sel || !const_cast<c_QvlPic*>(model)->EnterFolder(false)) return;
    std::unique_ptr<c_QvlLayer> clone = sel->Clone();
    if (!clone) return;
    clone->pic = nullptr;
    // Pixels that aren't in memory are loaded under the original selection's id, after the model's
    // folder has been entered. The clone may get its id in the new picture only after that.
    if (!clone->pixels) {
        clone->id = sel->id;
        clone->LoadPixels();
    }
    clone->id = uint32_t(++copy->nextLayerId);
    clone->pic = copy;
    // The copy owns its selection, so the old one is deleted before the clone's ownership passes
    // over.
    delete copy->selectionLayer;
    copy->selectionLayer = static_cast<cQvl_Layer_Selection*>(clone.release());
    copy->selectionLayer->SetChanged(true);
}

} // namespace

cKiv_Window* QvlLiveWindow(cKiv_Window* window) {
    if (!window || !gKiv_Desktop) return window;
    // Compares addresses only and never touches the window asked about, which may have been closed
    // since the pointer was kept.
    for (cKiv_Window* w = gKiv_Desktop->GetBackMost(); w; w = w->GetNextInFront())
        if (w == window) return window;
    return nullptr;
}

void QvlTurnPictureOp(c_QvlPic* pic, void* record) {
    const auto* r = static_cast<const QvlTurnRecord*>(record);
    if (!pic || !r) return;
    Step(pic, kQvlUndoWhole);
    pic->Turn(r->quarterTurns);
}

void QvlFlipPictureOp(c_QvlPic* pic, void* record) {
    const auto* r = static_cast<const QvlFlipRecord*>(record);
    if (!pic || !r) return;
    Step(pic, kQvlUndoWhole);
    // Bit 0 is horizontal and bit 1 vertical, so a record with both set passes 3.
    pic->Flip((r->vertical ? 2 : 0) + (r->horizontal ? 1 : 0));
}

void QvlCropOp(c_QvlPic* pic, void* record) {
    const auto* r = static_cast<const QvlCropRecord*>(record);
    if (!pic || !r) return;
    Step(pic, kQvlUndoWhole);
    pic->Trim(r->method != 0, r->margin);
}

void QvlDestroyPictureOp(c_QvlPic* pic, void* record) {
    auto* r = static_cast<QvlDestroyRecord*>(record);
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    if (!pic || !r || !r->confirmed || !pf) return;
    // The successor is chosen before the destroy: the last viewed picture, else the source
    // picture. If the choice is the destroyed picture itself, the comparison below skips the
    // selection; it compares addresses only, as that picture is gone by then.
    c_QvlPic* next = pf->FindPic(pf->lastViewedId);
    if (!next) next = pf->FindPic(pf->sourcePicId);
    pf->DestroyPic(pic);
    // Each destroy needs a fresh Yes.
    r->confirmed = 0;
    // Selecting straight away saves and unloads the neighbour the destroy made current.
    if (next && next != pic) pf->SelectPic(next);
}

void QvlRenamePictureOp(c_QvlPic* pic, void* record) {
    auto* r = static_cast<QvlRenameRecord*>(record);
    // The name lives in the dialog's text field, so if that window has gone there is nothing to
    // rename to and the picture stays as it is.
    cKiv_Window* w = r ? QvlLiveWindow(r->window) : nullptr;
    if (!pic || !w) return;
    Step(pic, kQvlUndoSettings);
    // A dialog that stays open then refills its field with the name the picture really got.
    r->lastPicId = 0;
    pic->SetNameFromFolder(w->GetFieldText(kQvlRenameField));
    pic->dirty = 1;
    // Not written, the name stays marked for the next save; the user is told why.
    c_QvlPortfolio* pf = pic->portfolio;
    if (pf && !pf->SavePicNoted(pic, QvlSaveLayers::kSkip, QvlUnload::kKeep)) pf->TellSaveFailure();
}

void QvlPalettesOp(c_QvlPic* pic, void* record) {
    const auto* r = static_cast<const QvlPalettesRecord*>(record);
    if (!pic || !r) return;
    if (r->action == kQvlPalettesReset) {
        Step(pic, kQvlUndoSettings);
        pic->FreePalettes();
        pic->dirty = 1;
    } else {
        // The handed picture is refused as a source, since it is also the target. The lookup comes
        // before the step, so a missing source leaves no empty undo entry.
        c_QvlPic* from = r->source == kQvlFromHandedPic ? nullptr : PicFrom(pic, r->source);
        if (!from) return;
        Step(pic, kQvlUndoSettings);
        pic->CopyPalettes(from);
    }
    QvlRefreshPalettePanels();
}

void QvlDuplicateName(const char* model, char* out, int32_t capacity) {
    if (capacity <= 0) return;
    // At most 15 bytes of the model's name are kept: "Mountain Sunrise" gives "Mountain Sunris
    // Copy". The result is then cut to the capacity less one for the terminator.
    const size_t n = std::min<size_t>(std::strlen(model ? model : ""), 15);
    std::string name = std::string(model ? model : "", n) + " Copy";
    const size_t k = std::min<size_t>(name.size(), size_t(capacity - 1));
    std::memcpy(out, name.data(), k);
    out[k] = 0;
}

void QvlDuplicatePictureOp(c_QvlPic* pic, void* record) {
    const auto* r = static_cast<const QvlDuplicateRecord*>(record);
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    if (!r || !pf) return;
    c_QvlPic* model = PicFrom(pic, r->source);
    if (!model) return;
    char name[kQvlPicNameLength + 8] = {};
    // A closed window, or an empty field, falls back to the name derived from the model.
    cKiv_Window* w = QvlLiveWindow(r->window);
    const char* typed = w ? w->GetFieldText(kQvlDuplicateNameField) : nullptr;
    if (typed && typed[0])
        std::snprintf(name, sizeof name, "%s", typed);
    else
        QvlDuplicateName(model->GetName(), name, int32_t(sizeof name));
    c_QvlPic* copy = pf->NewPic(name, model->width, model->height, kQvlPicAfterCurrent);
    if (!copy) return;
    // Layers are handed over from the bottom up. One that fails to transfer is passed over and the
    // rest still follow.
    for (c_QvlLayer* l = model->bottomLayer; l; l = l->above)
        if (pf->TransferLayer(l) && copy->currentLayer) copy->currentLayer->RefreshThumbnail();
    CopySelection(model, copy);
    copy->paperR = model->paperR, copy->paperG = model->paperG, copy->paperB = model->paperB;
    copy->paperOn = model->paperOn;
    copy->CopyPalettes(model);
}

// Only the records that dialogs edit are reset. The preset ones are read as const by their
// operations, and clearing them would wipe their presets.
void QvlPictureOps_ResetForTests() {
    gQvlTurnRecord = {};
    gQvlCropRecord = {};
    gQvlDestroyRecord = {};
    gQvlRenameRecord = {};
}
