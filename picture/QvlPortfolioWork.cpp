// The portfolio's start-up step, layer transfers between pictures, the memory budget and
// the caches.
#include "picture/QvlPortfolio.h"

#include "foundation/KivFil.h"
#include "foundation/KivMemoryBudget.h"
#include "host/HostBigBlocks.h"
#include "picture/FxBlur.h"
#include "picture/QvlImport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolioDesktop.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "ui/KivDialog.h"

namespace {

uint64_t BudgetBytes() {
    return uint64_t(KivGrund_GetMemoryBudgetMB()) << 20;
}

// The bytes one pixel of the layer costs in its format.
uint64_t LayerBytesPerPixel(const c_QvlLayer* l) {
    return uint64_t(l->components > 0 ? l->components : 0) *
           uint64_t(l->bytesPerComponent > 0 ? l->bytesPerComponent : 0);
}

void LayerFullSize(const c_QvlLayer* l, int32_t* w, int32_t* h) {
    *w = l->packed ? l->fullWidth : l->width;
    *h = l->packed ? l->fullHeight : l->height;
}

bool UndoStorageShort(c_QvlPic* pic) {
    return pic && pic->undo && pic->undo->CheckStorage() != 0;
}

// While the import report waits for an answer no storage warning opens over or under it: the
// user would answer one box without seeing the other.
bool ImportReportOpen() {
    const cQvl_Import* importer = cQvl_Import::Get();
    return importer && importer->ReportPending();
}

} // namespace

// ---- Start-up -------------------------------------------------------------------------

void c_QvlPortfolio::StartupStep(cKiv_Window* window) {
    if (QvlDesktop_IsWindowOpening(window)) return;
    if (startupCounter == 1) {
        if (ImportReportOpen()) return;
        // Once after every change of the current picture, and the start-up's own check once
        // the import report is answered.
        c_QvlPic* pic = currentPic;
        const bool due = storageCheckDue_ && storageOK;
        storageCheckDue_ = false;
        if (pic && (due || (!viewed && lastViewedId != pic->uniqueId)) && UndoStorageShort(pic))
            storageOK = 0;
        return;
    }
    const int32_t n = CountPics();
    // Free space where the pictures are kept, when that folder is there yet.
    EnterPortfolioFolder(false);
    storageOK =
        KivFil_GetFreeSpace() >= (uint64_t(MinFreeStorageMB() > 0 ? MinFreeStorageMB() : 0) << 20)
            ? 1
            : 0;
    cQvl_Import* importer = cQvl_Import::Get();
    if (storageOK && importer && importer->ScanImportFolder(true))
        QvlDesktop_ShowBusyMessage(3);
    else if (n == 0)
        QvlDesktop_ShowBusyMessage(1);
    if (startupCounter < 0) {
        // The message is on screen when the work of the next call runs.
        startupCounter = 0;
        return;
    }
    // Damage found while loading is told once, after the step's work.
    holdDamage_ = true;
    if (n == 0) LoadHeader();
    // Drawings that a run ended without a quit left in no place are reached again, before
    // imported pictures take the free places.
    QvlApp_PlaceDrawings();
    if (storageOK) {
        if (importer) importer->ScanImportFolder(false);
    } else {
        cKiv_Window_Info::Open(kQvlStorageWarning, 0);
    }
    if (firstPic) {
        // Without a remembered current picture the first is loaded, never shown unloaded.
        if (!currentPic)
            SelectPic(firstPic);
        else
            currentPic->Load();
        // The one left unread was where the strokes went: the user is told where they go now.
        if (currentKeptUnread_ && currentPic) NoteDamage(TakesTheStrokesLine(currentPic));
        currentKeptUnread_ = false;
    } else {
        NewDefaultPic();
    }
    storageCheckDue_ = ImportReportOpen();
    if (!storageCheckDue_ && currentPic && storageOK && UndoStorageShort(currentPic)) storageOK = 0;
    holdDamage_ = false;
    TellDamage();
    QvlPicView_SetRebuild();
    startupCounter = 1;
}

// ---- Layers between pictures ----------------------------------------------------------

c_QvlLayer* c_QvlPortfolio::TransferLayer(c_QvlLayer* layer) {
    c_QvlPic* target = currentPic;
    if (!layer || !target || !layer->pic) return nullptr;
    std::unique_ptr<c_QvlLayer> copy = layer->Clone();
    if (!copy) return nullptr;
    copy->pic = nullptr;
    if (!copy->pixels && copy->bytesPerComponent != 0) {
        // The source picture is not loaded: its pixels are on disk.
        if (!layer->pic->EnterFolder(false)) return nullptr;
        copy->id = layer->id;
        copy->LoadPixels();
        copy->id = 0;
    }
    c_QvlLayer* l = copy.release();
    target->InsertLayer(l, kQvlInsertAbove);
    l->SetChanged(true);
    int32_t a = 0, c = 0;
    LayerFullSize(l, &a, &c);
    const int64_t b = target->width, d = target->height;
    if (a == b && c == d) return l;
    if (a > 0 && c > 0) {
        // The largest size of the layer's aspect inside the picture; never enlarged.
        int64_t tw, th;
        if (double(d) / c > double(b) / a) {
            tw = b;
            th = (a / 2 + b * c) / a;
        } else {
            tw = (c / 2 + a * d) / c;
            th = d;
        }
        if (tw < a || th < c) l->ScaleTo(int32_t(tw), int32_t(th));
        LayerFullSize(l, &a, &c);
    }
    const int32_t left = int32_t((b - a) / 2), top = int32_t((d - c) / 2);
    l->ChangeCanvas(left, int32_t(b - a - left), top, int32_t(d - c - top));
    return l;
}

c_QvlLayer* c_QvlPortfolio::TransferCurrentLayer(c_QvlPic* pic, int32_t kind) {
    if (!pic || !pic->currentLayer) return nullptr;
    if (kind != 0 && pic->currentLayer->kind != kind) return nullptr;
    return TransferLayer(pic->currentLayer);
}

c_QvlLayer* c_QvlPortfolio::TransferFromPic(int32_t uniqueId, int32_t kind) {
    return TransferCurrentLayer(FindPic(uniqueId), kind);
}

// ---- Memory ---------------------------------------------------------------------------

int32_t c_QvlPortfolio::FitsInMemory(int32_t w, int32_t h, c_QvlLayer* layers, c_QvlPic* pic,
                                     int32_t extraLayers, int32_t extraKind) {
    c_QvlLayer* bottom = layers;
    while (bottom && bottom->below) bottom = bottom->below;
    if (w == 0 || h == 0) {
        if (pic)
            pic->GetSize(&w, &h);
        else if (bottom)
            LayerFullSize(bottom, &w, &h);
    }
    const c_QvlLayer* first = bottom ? bottom : pic ? pic->bottomLayer : nullptr;
    uint64_t layerBytes = 0;
    int32_t counted = 0;
    for (const c_QvlLayer* l = first; l; l = l->above, ++counted)
        layerBytes += LayerBytesPerPixel(l);
    const uint64_t extraBytes = (extraKind == 0 || extraKind == 1) ? 16 : 4;
    if (counted == 0 && extraLayers == 0) extraLayers = 1;
    const uint64_t pixels = uint64_t(w > 0 ? w : 0) * uint64_t(h > 0 ? h : 0);
    const uint64_t extra = uint64_t(extraLayers > 0 ? extraLayers : 0) * extraBytes;
    const uint64_t need = pixels * (44 + layerBytes) + pixels * extra;
    return BudgetBytes() >= need ? 1 : 0;
}

int64_t c_QvlPortfolio::PixelsThatFit(c_QvlPic* pic, int32_t extraKind) {
    uint64_t bytes = 44 + (extraKind == 0 ? 0 : extraKind == 1 ? 16 : 4);
    if (pic)
        for (const c_QvlLayer* l = pic->bottomLayer; l; l = l->above)
            bytes += LayerBytesPerPixel(l);
    return int64_t(BudgetBytes() / bytes);
}

// ---- Caches ---------------------------------------------------------------------------

void c_QvlPortfolio::FreeCaches() {
    QvlToolBox_FreeTipTables();
    if (QvlToolBox_IsInputPending()) return;
    if (c_QvlPic* pic = GetCurrentPic()) {
        pic->DropWorkMap();
        pic->DropLayerBackups();
    }
    c_QvlPic::DropSpareComposite();
    FxFreeBlurLanes();
    KivHost_BigBlockRelease(); // the large blocks just freed wait there for reuse
}
