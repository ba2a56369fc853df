// Mouse events on the picture: the queue, the dispatch of each event to the current tool
// (the anchor road of two-point tools, the freehand road of stroke tools), and the end of a
// stroke from outside.
#include "paint/QvlToolBox.h"

#include "paint/QvlSelectionOpBase.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "picture/QvlUndo.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivWindow.h"

namespace {
QvlToolBoxViewHooks gViewHooks;
// The stroke paints into the portfolio's current picture unless a test names another.
c_QvlPic* (*gCurrentPic)() = c_QvlPortfolio::CurrentPic;

void SetPreviewKind(int32_t kind) {
    if (gViewHooks.SetPreviewKind) gViewHooks.SetPreviewKind(kind);
}

// Pixels of a layer as floats, only when it holds a whole unpacked float buffer of w x h.
float* FloatPixels(KivHandle h, int32_t components, int32_t w, int32_t h2) {
    const uint64_t need = uint64_t(w) * uint64_t(h2) * uint64_t(components) * 4u;
    return h && KivHandle_GetSize(h) >= need ? KivHandle_Ptr<float>(h) : nullptr;
}

// Sets a flag for as long as the tool box is inside its own dispatch.
struct DispatchGuard {
    uint8_t& flag;
    uint8_t old;
    explicit DispatchGuard(uint8_t& f) : flag(f), old(f) { flag = 1; }
    ~DispatchGuard() { flag = old; }
};
} // namespace

void QvlToolBox_SetViewHooks(const QvlToolBoxViewHooks& hooks) {
    gViewHooks = hooks;
}

void QvlToolBox_SetCurrentPicSource(c_QvlPic* (*source)()) {
    gCurrentPic = source ? source : c_QvlPortfolio::CurrentPic;
}

// ---- Queuing ----

void cKiv_ToolBox::OnPictureMouse(cKiv_Window* window, KivMouseZone*) {
    cKiv_ToolBox* box = GetGlobal();
    if (!box || !window || !window->GetMouseSurface()) return;
    float x = 0, y = 0;
    if (!gViewHooks.MouseToPicF || !gViewHooks.MouseToPicF(window, &x, &y)) return;
    const KivStructMouseReport& press = window->GetMouseSurface()->GetPressReport();
    const KivStructMouseReport& now = window->GetMouseSurface()->GetCurrentReport();
    box->OnPictureInput(press.button == 2 ? 2 : 1, uint8_t(press.mods & 7), now.time, now.happening,
                        x, y);
}

void cKiv_ToolBox::OnPictureInput(int32_t button, uint8_t mods, double time, int32_t happening,
                                  float x, float y) {
    if (!inputQueue) return;
    buttonInUse = button;
    int32_t kind = kQvlInputDrag;
    if (happening == 1) {
        kind = kQvlInputPress;
        prevTime = time;
        readIndex = eventCount = 0; // a press starts a new queue
        inputClosed_ = refusalTold_ = 0;
    } else if (happening == 2) {
        kind = kQvlInputRelease;
        prevTime = time;
    }
    if (inputClosed_) return; // the stroke was ended from outside: wait for a new press
    if (eventCount >= queueCapacity) {
        const int32_t grown = queueCapacity + kQvlInputQueueGrowth;
        const uint64_t bytes = uint64_t(grown + 1) * sizeof(QvlInputEvent);
        // A queue that cannot grow drops the event rather than write past its block.
        if (bytes > kKivHandleMaxSize || !KivHandle_Resize(inputQueue, uint32_t(bytes))) return;
        queueCapacity = grown;
        ++queueResizes;
    }
    QvlInputEvent* e = Events();
    e[eventCount] = {x, y, float(time - prevTime), kind, uint8_t(mods & 7)};
    e[++eventCount].kind = kQvlInputEnd;
    DispatchInput();
    prevTime = time;
}

// ---- Dispatch ----

bool cKiv_ToolBox::FillContext(QvlStrokeContext* ctx, cQvl_Tool** toolOut) {
    c_QvlPic* pic = gCurrentPic();
    c_QvlLayer* layer = pic ? pic->GetCurrentLayer() : nullptr;
    if (!layer) return false;
    // Damaged files kept as they were take no stroke; the user hears why once a press.
    if (layer->KeepsDamagedFiles()) {
        if (!refusalTold_) QvlApp_TellLayerNotDrawable(pic, layer);
        refusalTold_ = 1;
        return false;
    }
    layer->Pack(false);
    // A layer that stayed packed, or is not of the picture's size, would be indexed with the
    // picture's work map and mask: no stroke on it.
    if (layer->packed || layer->GetKind() != kQvlLayerGfx || layer->bytesPerComponent != 4 ||
        layer->width != pic->width || layer->height != pic->height)
        return false;
    QvlResolvedSettings s;
    ResolveSettings(buttonInUse, &s);
    if (!s.tool) return false;
    ctx->toolBox = this;
    ctx->pic = pic;
    ctx->layer = layer;
    ctx->width = layer->width;
    ctx->height = layer->height;
    ctx->pixels = FloatPixels(layer->pixels, 4, ctx->width, ctx->height);
    ctx->backup = FloatPixels(layer->GetBackup(), 4, ctx->width, ctx->height);
    ctx->workMap = FloatPixels(pic->GetWorkMap(), 1, ctx->width, ctx->height);
    if (!ctx->pixels || !ctx->backup || !ctx->workMap) return false;
    ctx->wrapX = pic->repeatX ? 1 : 0;
    ctx->wrapY = pic->repeatY ? 1 : 0;
    ctx->size = s.size, ctx->hardness = s.hardness, ctx->profile = s.profile;
    ctx->strength = s.strength, ctx->flow = s.flow, ctx->tolerance = s.tolerance;
    for (int32_t i = 0; i < kQvlColorSlots; ++i) ctx->colors[i] = s.colors[i];
    ctx->drawMode = s.drawMode, ctx->blendMode = s.blendMode;
    ctx->selectionMode = s.selectionMode;
    ctx->subPixel = 1, ctx->stop = 0, ctx->mask = nullptr;
    *toolOut = s.tool;
    return true;
}

// The mask layer's pixels; false when there is a mask that does not fit the layer (the
// stroke stops then rather than read past it).
static bool TakeMask(QvlStrokeContext* ctx) {
    c_QvlLayer* mask = ctx->pic->GetMaskLayer();
    ctx->mask = nullptr;
    if (!mask || !mask->GetPixels()) return true;
    if (mask->packed || mask->bytesPerComponent != 4 || mask->width != ctx->width ||
        mask->height != ctx->height)
        return false;
    ctx->mask = FloatPixels(mask->pixels, 1, ctx->width, ctx->height);
    return ctx->mask != nullptr;
}

void cKiv_ToolBox::DispatchInput() {
    DispatchGuard guard(dispatching_);
    QvlStrokeContext ctx;
    cQvl_Tool* tool = nullptr;
    if (!FillContext(&ctx, &tool)) return;
    const int32_t smooth = tool->noSmoothing ? 0 : 1;
    tool->Prepare(&ctx);
    const int32_t needed = ctx.drawMode == 1 ? 2 : tool->anchorsNeeded;
    if (needed == 0) {
        SetPreviewKind(0);
    } else {
        const int32_t start = readIndex;
        RunAnchorRoad(tool, &ctx, needed);
        if (ctx.drawMode == 1) return;
        if (tool->continuesFreehand) readIndex = start; // the freehand road sees the same events
    }
    RunFreehandRoad(tool, &ctx, smooth);
}

void cKiv_ToolBox::RunAnchorRoad(cQvl_Tool* tool, QvlStrokeContext* ctx, int32_t needed) {
    QvlAnchorPoint* a = Anchors();
    if (!a) return;
    int32_t count = 0;
    while (count < kQvlAnchorCapacity && a[count].w >= 0) ++count;
    const QvlInputEvent* e = Events();
    for (int32_t i = readIndex < 0 ? 0 : readIndex; i < eventCount; ++i) {
        QvlToolEvent te = {ctx, {e[i].x, e[i].y, 1.0f, 0, 0, e[i].mods, 0}, ctx->layer, a, 0};
        const bool adds = e[i].kind == kQvlInputPress ||
                          (e[i].kind == kQvlInputRelease && tool->releaseAddsAnchor);
        if (adds) {
            SetPreviewKind(tool->previewKind);
            if (e[i].kind == kQvlInputPress && tool->releaseAddsAnchor && (count & 1)) --count;
            // A full list takes no more anchors; the last slot stays the end mark.
            if (count < kQvlAnchorCapacity) {
                a[count++] = {e[i].x, e[i].y, ctx->strength};
                lastPress[0] = e[i].x, lastPress[1] = e[i].y, lastPress[2] = ctx->strength;
            }
            a[count] = {e[i].x, e[i].y, -1}; // the rubber band's end
            readIndex = i;
        } else {
            a[count].x = e[i].x, a[count].y = e[i].y;
        }
        te.anchorCount = count;
        tool->OnEvent(&te);
        if (adds && count >= needed && !ctx->stop) {
            ApplyAnchorsNow(tool, ctx);
            readIndex = i + 1;
            return;
        }
    }
}

void cKiv_ToolBox::ApplyAnchorsNow(cQvl_Tool* tool, QvlStrokeContext* ctx) {
    c_QvlLayer* target = ctx->layer;
    const bool onSelection = tool->targetsSelection != 0;
    if (onSelection) {
        cQvl_Layer_Selection* sel = ctx->pic->GetOrCreateSelectionLayer();
        if (!sel) return;
        target = sel;
        target->Pack(false);
        float* backup = FloatPixels(target->GetBackup(), 1, ctx->width, ctx->height);
        bool cleared = false;
        if (target->IsHidden()) {
            target->Clear();
            target->Show();
            cleared = true;
        }
        if (ctx->selectionMode == 0) {
            target->Clear();
            cleared = true;
        }
        float* pixels = FloatPixels(target->pixels, 1, ctx->width, ctx->height);
        if (!pixels || !backup || target->packed) return;
        if (cleared) {
            // The clear belongs to this operation's undo step, and the outline must follow.
            target->AddChangedRect(0, 0, ctx->width, ctx->height);
            QvlPicView_InvalidateOutlineRect(0, 0, ctx->width, ctx->height);
        }
        ctx->pixels = pixels;
        ctx->backup = backup;
        ctx->mask = nullptr;
    } else if (!TakeMask(ctx)) {
        return;
    }
    QvlAnchorRequest request = {ctx, Anchors(), target};
    tool->ApplyAnchors(&request);
    SetPreviewKind(0);
    ClearMarkers();
    if (ctx->pic->undo) ctx->pic->undo->AddStep(1, onSelection ? 1 : 0);
    target->CommitChanges();
    if (!onSelection) FreePickUpBuffer();
}

void cKiv_ToolBox::RunFreehandRoad(cQvl_Tool* tool, QvlStrokeContext* ctx, int32_t smooth) {
    if (!tool->IsKind(kQvlKindFreehand)) return;
    if (!ctx->mask && !TakeMask(ctx)) return;
    auto* freehand = static_cast<cQvl_ToolFreehand*>(tool);
    // The smoother stops when its list is full; it runs again until the queue is used up,
    // so that a release already queued always becomes its stroke's last point.
    do {
        QvlStrokePoint* points = nullptr;
        if (tool->IsKind(kQvlKindFreehandTip)) {
            points = SmoothStrokePoints(smooth, ctx->subPixel, tool->pointPerEvent);
            if (points) static_cast<cQvl_ToolFreehandTip*>(tool)->DrawPoints(points, ctx);
        } else {
            points = tool->interpolated
                         ? SmoothStrokePoints(smooth, ctx->subPixel, tool->pointPerEvent)
                         : CollectStrokePoints();
            int32_t anchors = 0;
            QvlAnchorPoint* a = GetAnchorPoints(&anchors);
            for (QvlStrokePoint* p = points; p && p->time >= 0 && !ctx->stop; ++p) {
                QvlToolEvent te = {ctx, *p, ctx->layer, a, anchors};
                freehand->OnEvent(&te);
                freehand->OnStrokePoint(&te);
            }
        }
        if (!points) return;
    } while (SmootherStoppedFull() && !ctx->stop);
}

// ---- Queries and the end from outside ----

QvlAnchorPoint* cKiv_ToolBox::GetAnchorPoints(int32_t* count) {
    QvlAnchorPoint* a = Anchors();
    int32_t n = 0;
    while (a && n < kQvlAnchorCapacity && a[n].w >= 0) ++n;
    if (count) *count = n;
    return a;
}

int32_t cKiv_ToolBox::IsInputPending() const {
    if (!inputQueue || readIndex >= eventCount) return 0;
    if (eventCount - readIndex == 1) return Events()[readIndex].kind == kQvlInputRelease ? 0 : 1;
    return 1;
}

void cKiv_ToolBox::EndStroke() {
    // Inside the dispatch the stroke ends itself (its release point records the step).
    if (dispatching_ || !IsInputPending()) return;
    DispatchGuard guard(dispatching_);
    c_QvlPic* pic = gCurrentPic();
    c_QvlLayer* layer = pic ? pic->GetCurrentLayer() : nullptr;
    if (layer && layer->GetKind() == kQvlLayerGfx && layer->HasBackup()) {
        // What the stroke painted so far becomes its own step, and the work map is cleared.
        if (pic->undo) pic->undo->AddStep(1, 0);
        layer->CommitChanges();
    }
    FreePickUpBuffer();
    ClearMarkers();
    if (QvlAnchorPoint* a = Anchors()) a[0].w = -1;
    SetPreviewKind(0);
    ResetQueue();
    ResetStrokeState();
    inputClosed_ = 1;
}

void cKiv_ToolBox::ResetQueue() {
    eventCount = readIndex = 0;
    if (QvlInputEvent* e = Events()) e[0].kind = kQvlInputEnd;
}

void cKiv_ToolBox::ResetStrokeState() {
    pointCounter = 0;
    strokeStarted = 0;
    storedReadIndex = -1;
    prevSegX = prevSegY = 0, prevSegLength = 1.0f;
    prevStepX = prevStepY = 1.0f;
    prevMajorAxis = 0;
    prevTimePerPixel = 1.0f;
}

// ---- The picture model's service table ----

void QvlToolBox_RegisterServices() {
    QvlToolBoxServices s;
    s.GetGlobal = [] { return cKiv_ToolBox::GetGlobal(); };
    s.EndStroke = [](cKiv_ToolBox* t) { t->EndStroke(); };
    s.IsInputPending = [](cKiv_ToolBox* t) { return t->IsInputPending(); };
    s.FreeTipTables = [](cKiv_ToolBox* t) { t->FreeTipTables(); };
    s.InitSelectionOpBasePars = [](QvlSelectionOpPars* p) { InitSelectionOpBasePars(p); };
    QvlServices_SetToolBox(s);
}
