// The apply road every effect goes through, its estimate and wait messages.
#include "paint/QvlFxBox.h"

#include "picture/FxRow.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivMouseZone.h"
#include "ui/KivWindow.h"

namespace {

cQvl_FxBox* gFxBox = nullptr;

// The effect a queued busy job will run: the zone that asked may be gone by then (a menu
// closes after its item), so driver and record are kept from the click. The desktop runs
// one busy job at a time, so one slot serves.
cQvl_FxBox::Driver gPendingDriver = nullptr;
const cQvl_FxBox::s_BasePars_Gfx* gPendingPars = nullptr;

#define QVL_FX_WAIT "\xA4\xA4HLApplying effect...\rPlease wait."
#define QVL_FX_MORE "\r\xA4\xA4HsThis may take "

// The mask the merge reads: its pixels, or a value for every pixel when it has none.
struct MaskSource {
    float* pixels = nullptr;
    float uniform = 0.0f;
};

// The mask layer's values over the layer; false when nothing is selected or the mask does
// not fit the layer.
bool TakeMask(c_QvlLayer* mask, int32_t W, int32_t H, MaskSource* out) {
    *out = MaskSource{};
    if (!mask) return true;
    if (!mask->GetPixels()) {
        // A mask without pixels is its background everywhere: 1.0 selects nothing.
        out->uniform = mask->background;
        return mask->background < 1.0f;
    }
    if (mask->packed || mask->bytesPerComponent != 4 || mask->components != 1 || mask->width != W ||
        mask->height != H || !mask->HoldsBuffer(mask->pixels))
        return false;
    out->pixels = KivHandle_Ptr<float>(mask->pixels);
    return true;
}

c_QvlLayer* ColourLayer(c_QvlPic* pic) {
    c_QvlLayer* layer = pic ? pic->GetCurrentLayer() : nullptr;
    if (!layer || layer->GetKind() != kQvlLayerGfx) return nullptr;
    layer->Pack(false);
    if (layer->packed || layer->bytesPerComponent != 4 || layer->components != 4 ||
        !layer->HoldsBuffer(layer->pixels))
        return nullptr;
    return layer;
}

// Puts back what the driver may have written outside the rectangle: everything outside it,
// or only the ring of the driver's reach around it.
void RestoreOutside(c_QvlLayer* l, int32_t W, int32_t H, int32_t x, int32_t y, int32_t w, int32_t h,
                    int32_t reach) {
    if (reach < 0 || w + 2 * int64_t(reach) >= W || h + 2 * int64_t(reach) >= H) {
        // On the wrapping canvas the rows below the rectangle are all rows outside it.
        l->SyncBackupRect(0, y + h, W, H - h);
        l->SyncBackupRect(x + w, y, W - w, h);
        return;
    }
    if (reach == 0) return;
    l->SyncBackupRect(x - reach, y - reach, w + 2 * reach, reach);
    l->SyncBackupRect(x - reach, y + h, w + 2 * reach, reach);
    l->SyncBackupRect(x - reach, y, reach, h);
    l->SyncBackupRect(x + w, y, reach, h);
}

void Merge(c_QvlLayer* l, const cQvl_FxBox::s_BasePars_Gfx& pars, const QvlFxRegion& region,
           const MaskSource& mask) {
    FxMergeParams merge{pars.offersStrength ? float(pars.strength) / 100.0f : 1.0f, pars.mode};
    auto* old = KivHandle_Ptr<QvlRgbaPixel>(l->backup);
    auto* now = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    if (mask.pixels) {
        FxForEachRgbaSpan(FxRow_MergeResultMasked, &merge, region, old, now, mask.pixels, nullptr);
        return;
    }
    merge.strength *= 1.0f - mask.uniform;
    // Replace at full strength is the result itself; the mix would only round it (and carry
    // a NaN of the old pixel into it).
    if (merge.mode == kFxMergeReplace && merge.strength == 1.0f) return;
    FxForEachRgbaSpan(FxRow_MergeResult, &merge, region, old, now, nullptr, nullptr);
}

void ApplyJob(cKiv_Window* window, KivMouseZone* zone, intptr_t) {
    cQvl_FxBox::ApplyEffect(window, zone);
}

} // namespace

const char kQvlFxNoMemoryText[] = "\xA4\xA4HLThere is not enough free memory\r"
                                  "to apply this effect.";

cQvl_FxBox::cQvl_FxBox() {
    gFxBox = this;
}

cQvl_FxBox::~cQvl_FxBox() {
    if (gFxBox == this) gFxBox = nullptr;
}

cQvl_FxBox* cQvl_FxBox::GetGlobal() {
    return gFxBox;
}

bool QvlFx_FindTarget(c_QvlPic* pic, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    c_QvlLayer* layer = ColourLayer(pic);
    if (!layer) return false;
    int32_t W = 0, H = 0;
    layer->GetSize(&W, &H);
    MaskSource mask;
    c_QvlLayer* maskLayer = pic->GetMaskLayer();
    if (!TakeMask(maskLayer, W, H, &mask)) return false;
    *x = 0, *y = 0, *w = W, *h = H;
    if (mask.pixels) maskLayer->GetMaskBounds(x, y, w, h);
    return *w > 0 && *h > 0;
}

float QvlFx_EstimateSeconds(float cost, int32_t w, int32_t h) {
    const float pixels = float(w) * 9.5367431640625e-07f * float(h);
    return float((double(cost) * 0.3 + 0.5) * double(pixels));
}

const char* QvlFx_WaitMessage(float e) {
    if (e < 5) return QVL_FX_WAIT;
    if (e < 30) return QVL_FX_WAIT QVL_FX_MORE "about 5-30 seconds.";
    if (e < 90) return QVL_FX_WAIT QVL_FX_MORE "a minute or two, so please be patient.";
    if (e < 1200) return QVL_FX_WAIT QVL_FX_MORE "several minutes, so please be patient.";
    if (e < 4800) return QVL_FX_WAIT QVL_FX_MORE "an hour or two, so please be really patient.";
    return QVL_FX_WAIT QVL_FX_MORE "several hours, so please be incredibly patient.";
}

QvlFxResult QvlFx_RunEffectOn(c_QvlPic* pic, cQvl_FxBox::Driver driver,
                              const cQvl_FxBox::s_BasePars_Gfx& pars) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    if (!driver || !QvlFx_FindTarget(pic, &x, &y, &w, &h)) return kQvlFxNothing;
    c_QvlLayer* layer = pic->GetCurrentLayer();
    int32_t W = 0, H = 0;
    layer->GetSize(&W, &H);
    MaskSource mask;
    TakeMask(pic->GetMaskLayer(), W, H, &mask);
    pic->DropWorkMap();
    if (!layer->GetBackup() || !layer->HoldsBuffer(layer->backup)) return kQvlFxNothing;

    const uint8_t wrapX = pic->repeatX != 0, wrapY = pic->repeatY != 0;
    const QvlFxApplyRecord rec{layer, x, y, w, h, wrapX, wrapY};
    if (!driver(rec, pars)) {
        // Whatever the driver wrote goes; nothing was marked, so no undo step is due.
        layer->SyncBackupRect(0, 0, W, H);
        return kQvlFxNoMemory;
    }
    // The backup still holds the old pixels, so the step is the same as one taken before.
    layer->AddChangedRect(x, y, w, h);
    QvlPicView_InvalidatePicRect(x, y, w, h);
    if (pic->undo) pic->undo->AddStep(1, 0);

    const QvlFxRegion region{W, H, x, y, w, h, wrapX, wrapY, nullptr};
    Merge(layer, pars, region, mask);
    RestoreOutside(layer, W, H, x, y, w, h, pars.reach);
    layer->CommitChanges();
    return kQvlFxApplied;
}

void cQvl_FxBox::ApplyEffect(cKiv_Window* window, KivMouseZone* zone) {
    Driver driver = zone ? reinterpret_cast<Driver>(zone->intArg) : nullptr;
    const s_BasePars_Gfx* pars = zone ? static_cast<const s_BasePars_Gfx*>(zone->ptrArg) : nullptr;
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    int32_t x = 0, y = 0, w = 0, h = 0;
    if (gKiv_Desktop) {
        if (gKiv_Desktop->GetRunningJob() == ApplyJob) {
            driver = gPendingDriver;
            pars = gPendingPars;
        }
        if (!driver || !pars || !QvlFx_FindTarget(pic, &x, &y, &w, &h)) return;
        const char* text = QvlFx_WaitMessage(QvlFx_EstimateSeconds(pars->Cost(), w, h));
        switch (gKiv_Desktop->RunWithBusyText(ApplyJob, window, zone ? zone->id : 0, text)) {
        case kKivBusyQueued:
            gPendingDriver = driver;
            gPendingPars = pars;
            return;
        case kKivBusyRunNow:
            gPendingDriver = nullptr;
            gPendingPars = nullptr;
            break;
        default:
            return; // another job waits or runs
        }
    }
    if (!driver || !pars) return;
    const QvlFxResult result = QvlFx_RunEffectOn(pic, driver, *pars);
    if (result == kQvlFxNoMemory) cKiv_Window_Info::Open(kQvlFxNoMemoryText, 0);
    if (result == kQvlFxApplied && window) window->Close();
}
