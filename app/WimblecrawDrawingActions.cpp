#include "app/WimblecrawDrawingActions.h"

#include "app/WimblecrawNamedPalette.h"
#include "app/WimblecrawPortfolio.h"
#include "foundation/KivFil.h"
#include "foundation/KivTime.h"
#include "picture/QvlExport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolioDesktop.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivTextDisplay.h"

#include <string>

namespace wimblecraw {

namespace {

constexpr int32_t kWorkingMessage = 2;

// Queues the job; true when the caller is the job being run and must do the work now. The
// job is queued without the window: it needs only its value, and the menu closes at once.
bool RunNow(KivBusyJob job, intptr_t value) {
    return gKiv_Desktop &&
           gKiv_Desktop->RunWithBusyMessage(job, nullptr, value, kWorkingMessage) == kKivBusyRunNow;
}

intptr_t ZoneValue(const KivMouseZone* zone) {
    return zone ? zone->id : 0;
}

} // namespace

// --- Clear and export

void ClearLayerAction(cKiv_Window*, KivMouseZone* zone) {
    ClearLayerJob(nullptr, nullptr, ZoneValue(zone));
}

void ClearDrawingAction(cKiv_Window*, KivMouseZone* zone) {
    ClearDrawingJob(nullptr, nullptr, ZoneValue(zone));
}

void ExportDrawingAction(cKiv_Window*, KivMouseZone* zone) {
    ExportDrawingJob(nullptr, nullptr, ZoneValue(zone));
}

void ClearLayerJob(cKiv_Window*, KivMouseZone*, intptr_t value) {
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic || !pic->GetCurrentLayer()) return;
    if (RunNow(ClearLayerJob, value)) ClearCurrentLayer();
}

void ClearDrawingJob(cKiv_Window*, KivMouseZone*, intptr_t value) {
    if (!c_QvlPortfolio::CurrentPic()) return;
    if (RunNow(ClearDrawingJob, value)) ClearCurrentDrawing();
}

void ExportDrawingJob(cKiv_Window*, KivMouseZone*, intptr_t value) {
    if (!RunNow(ExportDrawingJob, value)) return;
    KivFil_ClearFailure();
    if (ExportCurrentDrawing(KivTime_SecondsSinceReference())) return;
    // Nothing to export says nothing; an export that was not written is told.
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (pic && cQvl_Export::Get())
        cKiv_Window_Info::Open(
            ExportFailureMessage(pic, KivFil_FirstFailure(), KivFil_FirstFailurePath()).c_str(), 0);
}

void ClearCurrentLayer() {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    c_QvlLayer* layer = pic ? pic->GetCurrentLayer() : nullptr;
    if (!layer) return;
    layer->AddChangedRect(0, 0, pic->width, pic->height);
    if (pic->undo) pic->undo->AddStep(kQvlUndoRect, 0);
    // Recording may end a stroke, which can change the current layer's pointer.
    layer = pic->GetCurrentLayer();
    if (!layer) return;
    layer->Clear();
    layer->SetChanged(true);
    pic->dirty = 1;
    pic->DropWorkMap();
    layer->DropBackup();
    layer->dirtyRect.set = 0;
    layer->alphaLockRect.set = 0;
    QvlPicView_SetRebuild();
}

void ClearCurrentDrawing() {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic) return;
    if (pic->undo) pic->undo->AddStep(kQvlUndoWhole, 0);
    // A whole-picture step may end a stroke; the picture object stays the same.
    pic = c_QvlPortfolio::CurrentPic();
    if (!pic || !pic->GetFirstLayer()) return;
    for (c_QvlLayer* l = pic->GetFirstLayer(); l; l = l->GetNext()) {
        l->Clear();
        l->SetChanged(true);
    }
    pic->dirty = 1;
    pic->DropWorkMap();
    if (c_QvlLayer* l = pic->GetCurrentLayer()) l->DropBackup();
    // Fits the blank drawing to this screen and restores its three colour layers.
    if (pic->portfolio) pic->portfolio->OnPicLoaded(pic);
    QvlPicView_SetRebuild();
}

bool ExportCurrentDrawing(uint32_t seconds) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    cQvl_Export* exporter = cQvl_Export::Get();
    if (!pic || !exporter) return false;
    exporter->SetOutputPath(ExportName(pic, seconds).c_str());
    static const QvlExportOptions kPng = {kQvlFilePng, 0, 0, 0, 0};
    return exporter->Export(pic, &kPng);
}

std::string ExportFailureMessage(const c_QvlPic* pic, KivFilFailure reason,
                                 const std::string& inTheWay) {
    std::string name = DrawingName(pic);
    KivText_DisarmMarkup(name.data());
    // Only the reason's lines: nothing of the portfolio is unsaved.
    const QvlSaveFailure failure{"", false, reason, inTheWay};
    return "\xA4\xA4HLThe drawing could not be exported.\r\"" + name +
           "\" was not written\rinto the Wimblecraw folder\rof your Pictures folder.\r" +
           QvlSaveFailure_Lines(failure) + "\r" + QvlSaveFailure_Advice(reason);
}

// --- Layer and paper

namespace {

// Whether no layer of the drawing takes a stroke: each one's damaged files are kept.
bool NoLayerDrawable(const c_QvlPic* pic) {
    bool any = false;
    for (const c_QvlLayer* l = pic->bottomLayer; l; l = l->above) {
        if (l == pic->selectionLayer) continue;
        if (!l->KeepsDamagedFiles()) return false;
        any = true;
    }
    return any;
}

std::string DamagedLayerMessage(const c_QvlPic* pic, const c_QvlLayer* layer) {
    // Naming one layer would send the user to the others, which fail as well.
    if (NoLayerDrawable(pic))
        return "\xA4\xA4HLNo layer of this drawing can be drawn on.\r"
               "Their files could not be read,\rand they are kept as they are.\r"
               "Another Work In Progress drawing\rcan be used.";
    const std::string name = DrawingLayerName(pic, layer);
    std::string text = "\xA4\xA4HLThe " + (name.empty() ? std::string("layer") : name) +
                       " cannot be drawn on.\rIts files could not be read,\r"
                       "and they are kept as they are.";
    const c_QvlLayer* current = pic->GetCurrentLayer();
    if (current && !current->KeepsDamagedFiles() && !DrawingLayerName(pic, current).empty())
        text += "\rStrokes go on the " + DrawingLayerName(pic, current) + ".";
    return text;
}

} // namespace

void TellLayerNotDrawable(const c_QvlPic* pic, const c_QvlLayer* layer) {
    if (!pic || !layer) return;
    const std::string text = DamagedLayerMessage(pic, layer);
    if (!QvlDesktop_IsMessageShown(text.c_str())) cKiv_Window_Info::Open(text.c_str(), 0);
}

void SelectLayerAction(cKiv_Window*, KivMouseZone* zone) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic || !zone) return;
    c_QvlLayer* layer = DrawingLayerAt(pic, int32_t(zone->intArg));
    if (!layer) return;
    // A layer whose damaged files are kept takes no stroke: the current layer stays, and
    // the user is told why.
    if (layer->KeepsDamagedFiles()) {
        TellLayerNotDrawable(pic, layer);
        return;
    }
    const bool wasHidden = layer->IsHidden();
    pic->SetCurrentLayer(layer);
    if (wasHidden) QvlPicView_SetRebuild();
}

void SetPaperColorAction(cKiv_Window*, KivMouseZone* zone) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic || !zone) return;
    if (pic->undo) pic->undo->AddStep(kQvlUndoSettings, 0);
    NamedPalette::GetRgb(NamedPalette::Get(), int32_t(zone->intArg), &pic->paperR, &pic->paperG,
                         &pic->paperB);
    QvlPicView_SetRebuild();
    pic->dirty = 1;
}

} // namespace wimblecraw
