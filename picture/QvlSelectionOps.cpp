// The apply step every selection operation goes through, the records of the dialogs and
// quick items, the deselect toggle and the Scroll dialog's direction boxes.
#include "picture/QvlSelectionOps.h"

#include "picture/FxRow.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "ui/KivDesktop.h"
#include "ui/KivWindow.h"

#include <cstring>

namespace {

QvlSelectionOpPars gDialogPars[kQvlSelDialogCount];
bool gDialogParsReady = false;
QvlSelectionOpPars gGrowPars, gShrinkPars, gBlurPars, gInvertPars;
bool gGrowReady = false, gShrinkReady = false, gBlurReady = false, gInvertReady = false;

// The operation a queued busy job will run: its window's zone may be gone by then (a menu
// closes after its item), so the applier and record are kept from the click. The desktop
// runs one busy job at a time, so one slot serves.
QvlSelectionApplier gPendingApplier = nullptr;
const QvlSelectionOpPars* gPendingPars = nullptr;

void InitBase(QvlSelectionOpPars* p) {
    if (QvlToolBox_InitSelectionOpBasePars(p)) return;
    // No tool box yet: the same start values.
    p->mode = 0;
    p->strength = 100;
    p->modeRow = 0;
    p->strengthRow = 1;
}

void InitRecord(QvlSelectionOpPars* p, uint8_t modeRow, uint8_t strengthRow,
                std::initializer_list<int32_t> fields) {
    *p = QvlSelectionOpPars{};
    InitBase(p);
    p->modeRow = modeRow;
    p->strengthRow = strengthRow;
    int32_t i = 0;
    for (int32_t v : fields) p->fields[i++] = v;
}

void InitDialogRecords() {
    QvlSelectionOpPars* d = gDialogPars;
    InitRecord(&d[kQvlSelGrow], 0, 1, {5});
    InitRecord(&d[kQvlSelShrink], 0, 1, {5});
    InitRecord(&d[kQvlSelBlur], 0, 1, {10});
    InitRecord(&d[kQvlSelContrast], 0, 0, {250, 50});
    InitRecord(&d[kQvlSelFlip], 1, 1, {1, 0});
    InitRecord(&d[kQvlSelScroll], 1, 1, {20, 0, 0, 1, 0});
    InitRecord(&d[kQvlSelSplash], 1, 1, {60, 70, 25, 50});
    gDialogParsReady = true;
}

QvlSelectionOpPars* Quick(QvlSelectionOpPars* p, bool* ready, int32_t field0, uint8_t strengthRow) {
    if (!*ready) {
        InitRecord(p, 0, strengthRow, {field0});
        *ready = true;
    }
    return p;
}

bool NothingSelected(c_QvlLayer* sel) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    sel->GetMaskBounds(&x, &y, &w, &h);
    return w <= 0;
}

void ApplyJob(cKiv_Window* window, KivMouseZone* zone, intptr_t) {
    ApplySelectionOperation(window, zone);
}

} // namespace

QvlSelectionOpPars* QvlSelectionDialogPars(QvlSelectionDialog which) {
    if (which < 0 || which >= kQvlSelDialogCount) return nullptr;
    if (!gDialogParsReady) InitDialogRecords();
    return &gDialogPars[which];
}

void QvlSelectionOps_Reset() {
    InitDialogRecords();
    gGrowReady = gShrinkReady = gBlurReady = gInvertReady = false;
    gPendingApplier = nullptr;
    gPendingPars = nullptr;
}

QvlSelectionOpPars* InitSelectionGrowPars() {
    return Quick(&gGrowPars, &gGrowReady, 5, 1);
}
QvlSelectionOpPars* InitSelectionShrinkPars() {
    return Quick(&gShrinkPars, &gShrinkReady, 5, 1);
}
QvlSelectionOpPars* InitSelectionBlurPars() {
    return Quick(&gBlurPars, &gBlurReady, 10, 1);
}
QvlSelectionOpPars* InitSelectionInvertPars() {
    return Quick(&gInvertPars, &gInvertReady, 0, 0);
}

// ---- The apply step -------------------------------------------------------------------

bool RunSelectionOperationOn(c_QvlPic* pic, QvlSelectionApplier applier,
                             const QvlSelectionOpPars& pars) {
    if (!pic || !applier) return false;
    cQvl_Layer_Selection* sel = pic->selectionLayer;
    if (!sel) {
        // Only Splash makes a selection: any other operation would leave an empty visible
        // one, which blocks every stroke and effect until the user deselects.
        if (!pars.modeRow || applier != SelectionSplash) return false;
        sel = pic->GetOrCreateSelectionLayer();
        if (!sel) return false;
    }
    sel->Pack(false);
    if (sel->IsHidden()) sel->Show();
    if (!sel->GetBackup()) return false;
    const int32_t w = sel->width, h = sel->height;
    if (w <= 0 || h <= 0 || !sel->HoldsBuffer(sel->pixels) || !sel->HoldsBuffer(sel->backup))
        return false;
    sel->AddChangedRect(0, 0, w, h);
    QvlPicView_InvalidateOutlineRect(0, 0, w, h);
    // The backup still holds the selection as it was.
    if (pic->undo) pic->undo->AddStep(1, 1);
    const QvlFxApplyRecord rec{
        sel, 0, 0, w, h, uint8_t(pic->repeatX != 0), uint8_t(pic->repeatY != 0)};
    float* now = KivHandle_Ptr<float>(sel->pixels);
    float* old = KivHandle_Ptr<float>(sel->backup);
    if (!applier(rec, pars)) {
        // Out of memory part way: the old selection comes back whole.
        std::memcpy(now, old, uint64_t(w) * uint64_t(h) * sizeof(float));
    } else {
        const float s = pars.strengthRow ? float(pars.strength) / 100.0f : 1.0f;
        if (pars.mode != 0 || s < 1.0f) {
            FxMonoMergeParams merge{s, pars.mode};
            const QvlWrapRect r{w, h, 0, 0, w, h, rec.wrapX, rec.wrapY, nullptr};
            FxForEachRgbaSpan(FxRow_MonoMergeBySelMode, &merge, r, nullptr, nullptr, old, now);
        }
    }
    sel->CommitChanges();
    // A visible selection that selects nothing would silently block painting: hide it, as
    // undo does.
    if (NothingSelected(sel)) {
        sel->Hide();
        QvlPicView_SetRebuild();
    }
    return true;
}

bool RunSelectionOperation(QvlSelectionApplier applier, const QvlSelectionOpPars& pars) {
    return RunSelectionOperationOn(c_QvlPortfolio::CurrentPic(), applier, pars);
}

void ApplySelectionOperation(cKiv_Window* window, KivMouseZone* zone) {
    QvlSelectionApplier applier =
        zone ? reinterpret_cast<QvlSelectionApplier>(zone->intArg) : nullptr;
    const QvlSelectionOpPars* pars =
        zone ? static_cast<const QvlSelectionOpPars*>(zone->ptrArg) : nullptr;
    if (gKiv_Desktop) {
        switch (gKiv_Desktop->RunWithBusyMessage(ApplyJob, window, zone ? zone->id : 0, 2)) {
        case kKivBusyQueued:
            gPendingApplier = applier;
            gPendingPars = pars;
            return;
        case kKivBusyRunNow:
            applier = gPendingApplier;
            pars = gPendingPars;
            gPendingApplier = nullptr;
            gPendingPars = nullptr;
            break;
        default:
            return; // another job waits or runs
        }
    }
    if (!applier || !pars) return;
    if (RunSelectionOperation(applier, *pars) && window) window->Close();
}

// ---- Toggles --------------------------------------------------------------------------

void ToggleSelectionVisible() {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic || !pic->selectionLayer) return;
    pic->selectionLayer->ToggleVisible();
    QvlPicView_SetRebuild();
}

void OnScrollDirection(cKiv_Window*, KivMouseZone* zone) {
    if (!zone) return;
    if (int32_t* v = static_cast<int32_t*>(zone->ptrArg)) *v = *v ? 0 : 1;
    int32_t* f = QvlSelectionDialogPars(kQvlSelScroll)->fields;
    switch (zone->id) {
    case 200:
        if (f[kSelOpScrollLeft]) f[kSelOpScrollRight] = 0;
        break;
    case 250:
        if (f[kSelOpScrollRight]) f[kSelOpScrollLeft] = 0;
        break;
    case 300:
        if (f[kSelOpScrollUp]) f[kSelOpScrollDown] = 0;
        break;
    case 350:
        if (f[kSelOpScrollDown]) f[kSelOpScrollUp] = 0;
        break;
    default:
        break;
    }
}

void DrawSelectionPanel(cKiv_Window*) {}
