// The Edit menu's clipboard commands on the current picture P and its current layer L.
#include "picture/QvlClipboard.h"

#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <memory>

using kiv::tool::qvl::Clipboard;

namespace {

struct Rect {
    int32_t x, y, w, h;
    bool Empty() const { return w <= 0 || h <= 0; }
};

Rect BoundsOf(const c_QvlLayer* mask, const c_QvlPic* p) {
    Rect r{0, 0, p->width, p->height};
    if (mask) mask->GetMaskBounds(&r.x, &r.y, &r.w, &r.h);
    return r;
}

// Copy and Copy Merged. False when nothing was copied: the clone or merge failed, or a
// visible selection selects nothing (an empty copy would paste as nothing, so the clipboard
// keeps what it had).
bool Copy(c_QvlPic* p, bool merged) {
    c_QvlLayer* l = p->currentLayer;
    if (!merged && !l) return false;
    cQvl_Layer_Selection* s = p->selectionLayer;
    if (s && s->IsHidden()) s = nullptr;
    Rect r{0, 0, p->width, p->height};
    if (s) {
        s->Pack(false);
        r = BoundsOf(s, p);
        if (r.Empty()) return false;
    }
    std::unique_ptr<c_QvlLayer> copy =
        merged ? std::unique_ptr<c_QvlLayer>(p->MergeVisible(false, -1)) : l->Clone();
    if (!copy) return false;
    auto n = std::make_unique<c_QvlPic>(p->width, p->height);
    copy->pic = nullptr;
    c_QvlLayer* c = copy.release();
    n->InsertLayer(c, kQvlInsertAbove);
    n->SetNameFromFolder(p->GetName());
    n->paperR = p->paperR;
    n->paperG = p->paperG;
    n->paperB = p->paperB;
    n->paperOn = p->paperOn;
    if (s) {
        c->Pack(false);
        c->AlphaTimesOneMinusMaskRect(r.x, r.y, r.w, r.h, s);
        n->AddMargins(-r.x, r.x + r.w - p->width, -r.y, r.y + r.h - p->height);
    }
    if (!Clipboard::Get()->Set(std::move(n))) cKiv_Window_Info::Open(kQvlClipboardWriteFailed, 0);
    return true;
}

// Clears L's alpha where the mask selects (everywhere without a mask), as one undo step.
void Delete(c_QvlPic* p, c_QvlLayer* mask, const Rect& r) {
    c_QvlLayer* l = p->currentLayer;
    if (!l || r.Empty()) return;
    l->AddChangedRect(r.x, r.y, r.w, r.h);
    if (p->undo) p->undo->AddStep(1, 0);
    l->AlphaTimesMaskRect(r.x, r.y, r.w, r.h, mask);
    QvlPicView_InvalidatePicRect(r.x, r.y, r.w, r.h);
}

void Paste(c_QvlPortfolio* portfolio, c_QvlPic* p) {
    Clipboard* clipboard = Clipboard::Get();
    const bool fromMemory = clipboard->HoldsPicture();
    std::unique_ptr<c_QvlPic> taken = clipboard->Take();
    // Nothing, or a file that held no layer: refused before anything is recorded.
    if (!taken || !taken->currentLayer || !taken->bottomLayer) return;
    const int32_t kind = taken->bottomLayer->kind;
    int32_t w = p->width, h = p->height;
    if (!portfolio->FitsInMemory(0, 0, nullptr, p, 1, kind) &&
        !QvlClipboard_PasteSize(p->width, p->height, portfolio->PixelsThatFit(p, kind), &w, &h)) {
        cKiv_Window_Info::Open(kQvlClipboardNoMemory, 0);
        if (fromMemory) clipboard->Hold(std::move(taken));
        return;
    }
    if (p->undo) p->undo->AddStep(2, 0);
    if (w != p->width || h != p->height) p->Scale(w, h);
    if (c_QvlLayer* l = portfolio->TransferCurrentLayer(taken.get(), 0))
        l->SetName(taken->GetName());
    // Only memory holds this copy: it stays for the next paste.
    if (fromMemory) clipboard->Hold(std::move(taken));
    QvlPicView_SetRebuild();
}

void ClipboardJob(cKiv_Window* window, KivMouseZone*, intptr_t command) {
    ClipboardAction(int32_t(command));
    if (window) window->Close();
}

// Queues the command behind the busy message; false when it is to run now.
bool Queue(cKiv_Window* window, int32_t command) {
    if (!gKiv_Desktop) return false;
    // The command travels as the job's value: the menu's zone may be gone when it runs.
    return gKiv_Desktop->RunWithBusyMessage(ClipboardJob, window, command, 2) != kKivBusyRunNow;
}

} // namespace

bool QvlClipboard_PasteSize(int32_t w, int32_t h, int64_t fit, int32_t* newW, int32_t* newH) {
    if (w <= 0 || h <= 0 || fit <= 0) return false;
    double f = MathSqrt(double(fit) / (double(w) * double(h)));
    if (f > 0.85) f = 0.8;
    const int64_t w2 = int64_t(double(w) * f + 0.5) / 10 * 10;
    if (w2 < 10) return false;
    *newW = int32_t(std::min<int64_t>(w2, w));
    *newH = int32_t(std::max<int64_t>(1, (int64_t(*newW) * h + w / 2) / w));
    return true;
}

void RunClipboardCommand(int32_t command) {
    if (command < kQvlClipCut || command > kQvlClipDelete) return;
    c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    c_QvlPic* p = portfolio ? portfolio->GetCurrentPic() : nullptr;
    if (!p) return;
    if (p->currentLayer) p->currentLayer->DropBackup();
    p->DropWorkMap();
    switch (command) {
    case kQvlClipCopy:
        Copy(p, false);
        break;
    case kQvlClipCopyMerged:
        Copy(p, true);
        break;
    case kQvlClipPaste:
        Paste(portfolio, p);
        break;
    case kQvlClipDelete: {
        c_QvlLayer* mask = p->GetMaskLayer();
        Delete(p, mask, BoundsOf(mask, p));
        break;
    }
    case kQvlClipCut: {
        // The mask and its bounds as they are before the copy is stored.
        c_QvlLayer* mask = p->GetMaskLayer();
        const Rect r = BoundsOf(mask, p);
        if (Copy(p, false)) Delete(p, mask, r);
        break;
    }
    default:
        break;
    }
}

void ClipboardAction(int32_t command) {
    if (Queue(nullptr, command)) return;
    RunClipboardCommand(command);
}

void ClipboardAction(cKiv_Window* window, KivMouseZone* zone) {
    if (!zone) return;
    const int32_t command = zone->intArg != 0 ? int32_t(zone->intArg) : zone->id;
    if (Queue(window, command)) return;
    RunClipboardCommand(command);
    if (window) window->Close();
}
