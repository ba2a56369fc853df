/*
 * Keeps the windows in a doubly linked list from back_ to front_, updates them back to front in
 * each drawn frame, and offers mouse reports and keys front to back until a window takes them.
 * Handlers may delete windows during a walk, so the next window is held in a member that Forget
 * corrects. Raise requests and busy jobs wait until the frame's walk is over. A busy job takes two
 * frames, one to show its message and one to run; quitting lasts until no visible window is still
 * marked for closing.
 */
#include "ui/KivDesktop.h"

#include "foundation/KivFil.h"
#include "foundation/KivTime.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "ui/KivDialog.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivPopupHelp.h"
#include "ui/KivSoundBank.h"
#include "ui/KivFont.h"
#include "ui/KivTextDisplay.h"

#include <cstdio>

cKiv_Desktop* gKiv_Desktop = nullptr;
cKiv_Keyboard* gKiv_Keyboard = nullptr;

namespace {

// A window covers the screen when it is at least this close to the screen's size.
constexpr float kCoverTolerance = 0.0001f;
// Frames during which input is ignored after a busy request: the message frame, the job's
// frame and one more.
constexpr int32_t kBusyInputBlock = 3;
constexpr float kShadowDepths[5] = {-0.15f, -0.12f, -0.09f, -0.06f, -0.03f};
constexpr const char* kQuitText = "\xA4\xA4HLNow quitting program...";

} // namespace

cKiv_Desktop::cKiv_Desktop(cKiv_Font* font)
    : font_(font), soundBank_(new cKiv_SoundBank), popupHelp_(new cKiv_PopupHelp(font)),
      messageDisplay_(new cKiv_TextDisplay_SpriteQuad(0x00ff00, nullptr, 0, 0.035f, 0)),
      idleLimit_(windowTime_ + 0.1) {
    narrowScreen_ = IsNarrowScreen();
    altPlatform_ = KivGrund_AltPlatformUi();
    // OnMouseReport is static and reaches a desktop only through this pointer, so the desktop
    // built last gets the reports.
    gKiv_Desktop = this;
    // F10 shows the system menu bar's menus in the window; a message box opened from a menu
    // row leaves the menu open.
    KivMenuBar_RegisterPresenter();
    KivMouseSurface_ExemptFromMenuRule(cKiv_Window_Info::OpenFromZone);
    for (uint8_t h : {kKivMouseMove, kKivMouseDown, kKivMouseDrag, kKivMouseUp, kKivMouseWheel})
        KivInput_SetMouseHandler(OnMouseReport, 1, h);
    // The keyboard outlives the desktop: the destructor leaves it, and a later desktop takes it
    // over.
    if (!gKiv_Keyboard) gKiv_Keyboard = new cKiv_Keyboard;
    gKiv_PopupHelp = popupHelp_;
    messageDisplay_->SetFont(font);
    KivInput_SetCursorFromFile(1, nullptr);
    KivInput_SelectCursor(0);
}

cKiv_Desktop::~cKiv_Desktop() {
    // The windows are not deleted here. They stay alive and lose their pointer to the desktop, so
    // none of them can call into a dead one.
    for (cKiv_Window* w = back_; w; w = w->inFront_) w->desktop_ = nullptr;
    delete soundBank_;
    delete messageDisplay_;
    if (gKiv_Desktop == this) gKiv_Desktop = nullptr;
}

void KivDesktop_ResetForTests() {
    // Windows go first, while there is still a desktop to leave. The loop relies on each delete
    // taking its window off the list, or it would not end.
    if (cKiv_Desktop* d = gKiv_Desktop) {
        while (cKiv_Window* w = d->GetFrontMost()) delete w;
        // The destructor does not delete the popup help, so its pointer is fetched while the
        // desktop still exists and deleted afterwards.
        cKiv_PopupHelp* help = d->GetPopupHelp();
        delete d;
        if (gKiv_PopupHelp == help) gKiv_PopupHelp = nullptr;
        delete help;
    }
    delete gKiv_Keyboard;
    gKiv_Keyboard = nullptr;
    gKiv_MouseSurface = nullptr;
    cKiv_Window_Lite::ResetForTests();
    cKiv_Window_Info::ResetForTests();
    KivInput_ClearMouseHandlers();
}

// --- Settings

void cKiv_Desktop::SetAnimationTime(double seconds) {
    windowTime_ = seconds == 0 ? 1e-7 : seconds;
}

void cKiv_Desktop::SetActive(int32_t active) {
    active_ = active;
    // Inactive frames draw nothing, so windows still closing could never finish: the work is
    // saved already, confirm now.
    if (!active && quitting_ && !quitAnswered_) ConfirmQuit();
}

int32_t cKiv_Desktop::IsNarrowScreen() {
    return KivGL_ViewPlane.width <= 1 ? 1 : 0;
}

void cKiv_Desktop::LoadCursors(const char* const* names) {
    if (!names) return;
    KivFil_SelectFolder(kKivFolder_Data);
    if (!KivFil_ChangeDir("/Cursors", false)) return;
    // Cursor numbers start at 1 and the list ends with a null: names[2] becomes cursor 3.
    for (int32_t n = 1; names[n - 1]; ++n) {
        char file[256];
        std::snprintf(file, sizeof file, "%s.png", names[n - 1]);
        KivInput_SetCursorFromFile(n, file);
    }
}

// --- The frame

cKiv_Window* cKiv_Desktop::FindStartWindow() const {
    // The first visible opaque window from the front that covers the plane hides everything behind
    // it, so drawing can start there. On a plane 1.6 wide, a window of 1.59995 still counts.
    // Without such a window the walk starts at the back.
    const float sw = KivGL_ViewPlane.width - kCoverTolerance;
    const float sh = KivGL_ViewPlane.height - kCoverTolerance;
    for (cKiv_Window* w = front_; w; w = w->behind_)
        if (!w->hidden_ && w->opaque_ && w->x_ == 0 && w->y_ == 0 && w->w_ >= sw && w->h_ >= sh)
            return w;
    return back_;
}

// The early returns decide what goes on without a picture: cursor requests and the quit check run
// even when no frame is wanted, while windows, raise requests and busy jobs advance only in frames
// that are drawn.
void cKiv_Desktop::Frame(double dt) {
    if (quitAnswered_) {
        // A terminate that did not end the process leaves the desktop working again.
        quitAnswered_ = 0;
        quitting_ = 0;
    }
    altPlatform_ = KivGrund_AltPlatformUi();
    narrowScreen_ = IsNarrowScreen();
    if (requestedCursor_ != -1) {
        if (requestedCursor_ != currentCursor_) {
            currentCursor_ = requestedCursor_;
            KivInput_SelectCursor(currentCursor_);
        }
        requestedCursor_ = -1;
    }
    if (!popupHelp_->IsHeld()) popupHelp_->ClearFrameRequest();
    gKiv_PopupHelp = popupHelp_;

    if (quitting_) {
        idleTime_ = 0;
        // The quit is confirmed in the first frame that finds no visible window marked. Hidden
        // windows lose their mark, since nothing would ever close them and the quit would wait for
        // good.
        bool marked = false;
        for (cKiv_Window* w = back_; w; w = w->inFront_) {
            if (w->hidden_) w->closeOnQuit_ = 0;
            marked = marked || w->closeOnQuit_;
        }
        if (!marked) {
            ConfirmQuit();
            return;
        }
    }
    if (!WantsFrame() || KivGL_ViewSize.width == 0 || KivGL_ViewSize.height == 0) return;
    if (busyState_ != 0 || jobToShow_) idleTime_ = 0;
    jobToShow_ = 0;
    // Sleep begins once the quiet time reaches idleLimit_; a changed redraw count or input sets it
    // back to 0. A single step as long as the limit is not counted, and its frame is drawn.
    if (idleSleep_ && dt < idleLimit_) {
        idleTime_ += dt;
        const int32_t redraws = KivGL_GetRedrawCount();
        if (redraws != redrawSeen_) {
            redrawSeen_ = redraws;
            idleTime_ = 0;
        }
        if (idleTime_ >= idleLimit_) return;
    }
    if (inputBlock_ > 0) --inputBlock_;
    if (!front_) return;
    for (cKiv_Window* w = back_; w; w = w->inFront_) w->ClearUpdated();

    cKiv_Window* start = FindStartWindow();
    // Windows behind the start window are not updated, so they could not finish closing; their
    // marks are dropped to keep them from holding up the quit.
    if (quitting_)
        for (cKiv_Window* w = start->behind_; w; w = w->behind_) w->closeOnQuit_ = 0;
    if (manageFrame_) KivGL_ResetState();
    if (clearEachFrame_) KivGL_ClearDepth();

    // A window is deleted only after its Update has returned. The next window is read from the
    // member, not from w, which may be gone by then.
    for (cKiv_Window* w = start; w;) {
        w->Update(dt); // leaves the window in front in frameWalkNext_
        if (w->deleteRequest_ == -1) delete w;
        w = frameWalkNext_;
    }
    frameWalkNext_ = nullptr;

    for (cKiv_Window* w = front_; w; w = w->behind_)
        if (!w->hidden_ && w->cursorPreference_ >= 0) {
            KivGrund_SetCursorLevel(w->cursorPreference_);
            break;
        }
    popupHelp_->Frame(dt);
    ApplyRaiseRequest();
    StepBusyJob();
    if (manageFrame_) {
        KivGL_PresentHook();
        KivGL_Present();
    }
    // With a job, the count is set to 2 in the frame that runs it and falls to 1 at once. The next
    // frame shows the result and brings it to 0, and only input made from that moment on is
    // accepted early.
    if (framesToShowJob_ > 0 && --framesToShowJob_ == 0) inputFrom_ = KivTime_Now();
}

void cKiv_Desktop::ApplyRaiseRequest() {
    cKiv_Window* r = raiseRequest_;
    raiseRequest_ = nullptr;
    if (!r || r == front_) return;
    bool inList = false;
    // Until the window is found in the list its pointer is only compared, never followed, so a
    // request for a window that is not here is dropped.
    for (cKiv_Window* w = back_; w && !inList; w = w->inFront_) inList = w == r;
    if (!inList) return;
    // Overlays stay in front: the raise ends below the first of them.
    cKiv_Window* last = r;
    while (last->inFront_ && last->inFront_->layer_ < kKivLayerOverlay) last = last->inFront_;
    // Hidden windows and those without zones are passed over, so the raised window lands in front
    // of the nearest one that can take the mouse, and zoneless windows further forward stay there.
    cKiv_Window* target = last;
    while (target && (target->hidden_ || !target->surface_->HasZones())) target = target->behind_;
    if (!target || target == r) return;
    target->ClearWasFrontmost();
    // Unlink, then link directly in front of the target.
    if (r->behind_) r->behind_->inFront_ = r->inFront_;
    if (r->inFront_) r->inFront_->behind_ = r->behind_;
    r->behind_ = target;
    r->inFront_ = target->inFront_;
    if (target->inFront_) target->inFront_->behind_ = r;
    target->inFront_ = r;
    SortFrontWindow(r);
}

// --- Window order

void cKiv_Desktop::AddWindow(cKiv_Window* window) {
    window->desktop_ = this;
    window->behind_ = front_;
    window->inFront_ = nullptr;
    if (front_) front_->inFront_ = window;
    SortFrontWindow(window);
}

// The new window goes in front of the caller and of the windows above it, up to the first overlay:
// caller, X, overlay becomes caller, X, new, overlay.
void cKiv_Desktop::AddWindowAfter(cKiv_Window* window, cKiv_Window* caller) {
    if (!caller || caller->desktop_ != this) {
        AddWindow(window);
        return;
    }
    cKiv_Window* after = caller;
    while (after->inFront_ && after->inFront_->layer_ < kKivLayerOverlay) after = after->inFront_;
    window->desktop_ = this;
    window->behind_ = after;
    window->inFront_ = after->inFront_;
    if (after->inFront_) after->inFront_->behind_ = window;
    after->inFront_ = window;
    SortFrontWindow(window);
}

cKiv_Window* cKiv_Desktop::CreateWindow() {
    auto* w = new cKiv_Window(this);
    AddWindow(w);
    return w;
}

cKiv_Window* cKiv_Desktop::OpenWindow(KivWindowContent content) {
    cKiv_Window* w = CreateWindow();
    w->SwitchContent(content);
    return w;
}

// Takes any window of the list, or null for an empty one, and finds both ends from its links. Only
// the front-most window is moved, so the others must already be in layer order. With layers 0, 1,
// 2 and a new 1 in front, the new one steps behind the 2 and ends as 0, 1, new 1, 2.
void cKiv_Desktop::SortFrontWindow(cKiv_Window* member) {
    if (!member) {
        front_ = back_ = nullptr;
        return;
    }
    front_ = back_ = member;
    while (front_->inFront_) front_ = front_->inFront_;
    while (back_->behind_) back_ = back_->behind_;
    cKiv_Window* f = front_;
    if (!f->behind_ || f->layer_ >= f->behind_->layer_) return;
    // Take the front-most window out and walk back to the first window of its layer or
    // lower: among equal layers the newest is in front.
    cKiv_Window* below = f->behind_;
    below->inFront_ = nullptr;
    front_ = below;
    f->behind_ = nullptr;
    while (below && below->layer_ > f->layer_) below = below->behind_;
    if (below) {
        f->behind_ = below;
        f->inFront_ = below->inFront_;
        // below has a window in front of it here, because the early return guarantees that the
        // loop passed at least one higher layer.
        below->inFront_->behind_ = f;
        below->inFront_ = f;
    } else {
        f->inFront_ = back_;
        back_->behind_ = f;
        back_ = f;
    }
}

void cKiv_Desktop::Forget(cKiv_Window* w) {
    // Both walks are moved on before the links are cut: the frame walk goes toward the front, the
    // mouse walk toward the back. The surface must still exist, since its address is compared
    // further down.
    if (frameWalkNext_ == w) frameWalkNext_ = w->inFront_;
    if (mouseWalkNext_ == w) mouseWalkNext_ = w->behind_;
    cKiv_Window* neighbour = w->inFront_ ? w->inFront_ : w->behind_;
    if (w->behind_) w->behind_->inFront_ = w->inFront_;
    if (w->inFront_) w->inFront_->behind_ = w->behind_;
    w->behind_ = w->inFront_ = nullptr;
    if (front_ == w || back_ == w) SortFrontWindow(neighbour);
    if (raiseRequest_ == w) raiseRequest_ = nullptr;
    // A job queued for the window runs without it; a press it held is over.
    if (busyWindow_ == w) busyWindow_ = nullptr;
    if (pressedSurface_ == w->surface_) pressedSurface_ = nullptr;
    idleTime_ = 0;
}

// --- Lookups

cKiv_Window* cKiv_Desktop::FindMenuWindow(const KivMenuEntry* table) const {
    for (cKiv_Window* w = back_; w; w = w->inFront_)
        if (w->IsMenuWindow() && w->GetMenuEntries() == table) return w;
    return nullptr;
}

cKiv_Window* cKiv_Desktop::FindDialog(KivWindowContent content) const {
    for (cKiv_Window* w = back_; w; w = w->inFront_)
        if (w->IsDialog() && w->GetDialogContent() == content) return w;
    return nullptr;
}

cKiv_Window* cKiv_Desktop::FindMouseWindow(int32_t excludeDrags) const {
    // The window is remembered by serial, not by pointer, so one deleted since then gives null.
    const int32_t serial = excludeDrags ? windowUnderPointerNoDrags_ : windowUnderPointer_;
    for (cKiv_Window* w = front_; w; w = w->behind_)
        if (w->serial_ == serial) return w;
    return nullptr;
}

void cKiv_Desktop::FlagPanels(int32_t value, KivPanelCallback callback) {
    for (cKiv_Window* w = back_; w; w = w->inFront_)
        if (w->IsPanelWindow()) w->FlagHelpPages(callback, value);
}

// --- The pointer

void cKiv_Desktop::GetPointer(float* x, float* y) const {
    *x = pointerX_;
    *y = pointerY_;
}

void cKiv_Desktop::GetPointerPixels(int32_t* x, int32_t* y) const {
    *x = lastReport_.x;
    *y = lastReport_.y;
}

void cKiv_Desktop::GetLastPressPosition(float* x, float* y) const {
    *x = pressX_;
    *y = pressY_;
}

void cKiv_Desktop::CapturePress(cKiv_MouseSurface* surface, const KivStructMouseReport& r, float x,
                                float y) {
    pressedSurface_ = surface;
    lastPressReport_ = r;
    pressX_ = x;
    pressY_ = y;
}

void cKiv_Desktop::ReleaseCapture(cKiv_MouseSurface* surface) {
    if (pressedSurface_ == surface) pressedSurface_ = nullptr;
}

// --- Mouse and keys

void cKiv_Desktop::OnMouseReport(KivStructMouseReport* report) {
    if (gKiv_Desktop) gKiv_Desktop->WalkMouse(report);
}

void cKiv_Desktop::WalkMouse(KivStructMouseReport* report) {
    windowUnderPointer_ = 0;
    KivGL_PixelToPlane(KivGL_GetViewOrientationRecord(), report->x, report->y, &pointerX_,
                       &pointerY_);
    const uint8_t m = report->happening;
    const bool insideScreen = report->x >= 0 && report->y >= 0 &&
                              report->x < KivGL_ViewSize.width && report->y < KivGL_ViewSize.height;
    const bool movedPixel = report->x != lastReport_.x || report->y != lastReport_.y;
    // A move report that stays on the same pixel does not wake the desktop.
    if (m == kKivMouseDown || m == kKivMouseUp || m == kKivMouseWheel || report->mods != 0 ||
        (m == kKivMouseMove && insideScreen && movedPixel))
        idleTime_ = 0;
    if (front_ && !InputBlocked(report->time)) {
        // Stored before the walk, so that a handler calling GetPointerPixels gets this report, but
        // after movedPixel, which needs the previous one.
        lastReport_ = *report;
        cKiv_Window* ender = nullptr;
        for (cKiv_Window* w = front_; w; w = mouseWalkNext_) {
            mouseWalkNext_ = w->behind_;
            if (w->hidden_) continue;
            if (!windowUnderPointer_ && w->surface_->ContainsPlanePoint(pointerX_, pointerY_))
                windowUnderPointer_ = w->serial_;
            // Left alone during a drag, so it still names the window from the last report that was
            // not one.
            if (m != kKivMouseDrag) windowUnderPointerNoDrags_ = windowUnderPointer_;
            // A modal window ends the walk even when it does not take the report, which keeps the
            // mouse from the windows behind it.
            if (w->surface_->OnMouseReport(report) || w->modal_) {
                ender = w;
                break;
            }
        }
        // The windows behind the one that took the report show no hover.
        for (cKiv_Window* w = ender ? mouseWalkNext_ : nullptr; w; w = w->behind_)
            if (!w->hidden_) w->surface_->ClearStates();
        mouseWalkNext_ = nullptr;
    }
    if (m == kKivMouseUp) pressedSurface_ = nullptr;
    if (m != kKivMouseRelative) lastReport_ = *report;
}

bool cKiv_Desktop::InputBlocked(double time) const {
    // With inputFrom_ at 12.0, a click made at 11.5 is dropped and one at 12.1 passes while the
    // counter still runs; at 0 everything passes. The negated comparison also blocks a NaN time.
    return inputBlock_ > 0 && !(time >= inputFrom_);
}

void cKiv_Desktop::RouteKey(cKiv_Keyboard* keyboard, double time) {
    if (!keyboard || InputBlocked(time)) return;
    // The hook sees the key first, and a key it handles reaches no window.
    bool handled = keyHook_ && keyHook_(this, keyboard);
    for (cKiv_Window* w = front_; w && !handled; w = mouseWalkNext_) {
        mouseWalkNext_ = w->behind_;
        handled = w->HandleKey(keyboard) != 0;
    }
    mouseWalkNext_ = nullptr;
    if (handled) idleTime_ = 0;
}

// --- Busy jobs

const char* cKiv_Desktop::BusyTextOfKind(int32_t kind) {
    switch (kind) {
    case 1:
        return "\xA4\xA4HLLoading...\rPlease wait.";
    case 2:
        return "\xA4\xA4HLWorking...\rPlease wait.";
    case 3:
        return "\xA4\xA4HLLoading and converting...\rPlease wait.\r\xA4\xA4HsThis may take "
               "several minutes, so please be patient.";
    default:
        return "\xA4\xA4HLPlease wait.";
    }
}

int32_t cKiv_Desktop::RunWithBusyMessage(KivBusyJob job, cKiv_Window* window, intptr_t value,
                                         int32_t kind) {
    return Request(job, window, value, BusyTextOfKind(kind));
}

int32_t cKiv_Desktop::RunWithBusyText(KivBusyJob job, cKiv_Window* window, intptr_t value,
                                      const char* text) {
    return Request(job, window, value, text);
}

int32_t cKiv_Desktop::Request(KivBusyJob job, cKiv_Window* window, intptr_t value,
                              const char* text) {
    // The job asking again from inside its own run does its work now.
    if (runningJob_ && job == runningJob_) return kKivBusyRunNow;
    // A waiting request is never replaced: its caller was told it would run.
    if (busyState_ != 0 || runningJob_) return kKivBusyRefused;
    busyJob_ = job;
    busyWindow_ = window;
    busyValue_ = value;
    // Only the pointer is kept, so the text must stay valid until the message frame has drawn it.
    busyText_ = text;
    busyState_ = 2;
    inputBlock_ = kBusyInputBlock;
    inputFrom_ = kInputNever;
    framesToShowJob_ = 0;
    return kKivBusyQueued;
}

void cKiv_Desktop::StepBusyJob() {
    // The message gets a frame of its own, so it is on the screen before the job holds up the
    // program.
    if (busyState_ == 2) {
        DrawBusyMessage(busyText_);
        busyState_ = 1;
        return;
    }
    if (busyState_ != 1) return;
    // A message without a job of its own stood for work this frame's windows did and drew.
    framesToShowJob_ = busyJob_ ? 2 : 1;
    if (KivBusyJob job = busyJob_) {
        cKiv_Window* window = busyWindow_;
        KivMouseZone* zone = window ? window->surface_->FindZone(int32_t(busyValue_)) : nullptr;
        // While this is set, Request answers the same job with "run now" and refuses any other.
        runningJob_ = job;
        job(window, zone, busyValue_);
        runningJob_ = nullptr;
        // The hover and press states date from before the job. The list is walked afresh because
        // the job may have opened or deleted windows.
        for (cKiv_Window* w = back_; w; w = w->inFront_) w->surface_->ClearStates();
        KivGL_BumpRedrawCount();
    }
    busyJob_ = nullptr;
    busyWindow_ = nullptr;
    busyText_ = nullptr;
    busyState_ = 0;
    // The message is gone: drawn again also where the desktop is not active.
    jobToShow_ = 1;
}

void cKiv_Desktop::DrawBusyMessage(const char* text) {
    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    KivGL_EnableBlend(1);
    // With the depth test off the drawing order decides, so the shadow copies go from the farthest
    // to the nearest, and the text comes last.
    for (float z : kShadowDepths) {
        KivGL_PushMatrix();
        KivGL_Translate(0, 0, z);
        messageDisplay_->DrawBlockInColour(text, busyShadowColour_);
        KivGL_PopMatrix();
    }
    messageDisplay_->DrawBlockInColour(text, busyColour_);
    KivGL_EnableLighting(1);
    KivGL_SetDepthMode(1);
    KivGL_EnableBlend(0);
}

// --- Quitting

void cKiv_Desktop::ConfirmQuit() {
    KivGrund_QuitNow();
    // Reached only if the call returned. Until the next Frame clears it, SetActive will not
    // confirm a second time.
    quitAnswered_ = 1;
}

bool cKiv_Desktop::BeginQuit() {
    // Set before the callback runs, so that a Quit called from inside it returns at once. A
    // callback result of 0 takes it back.
    quitting_ = 1;
    const bool go = !quitCallback_ || quitCallback_() != 0;
    if (!go) quitting_ = 0;
    idleTime_ = 0;
    return go;
}

void cKiv_Desktop::Quit() {
    if (quitting_) return;
    idleTime_ = 0;
    // The callback runs before any window starts closing, so that a held quit leaves the
    // desktop as it was.
    if (!BeginQuit()) return;
    if (!active_) {
        ConfirmQuit();
        return;
    }
    // Windows are switched to content that hides them, not deleted, so they still exist if the
    // process does not end.
    for (cKiv_Window* w = back_; w; w = w->inFront_) {
        if (w->hidden_) w->closeOnQuit_ = 0;
        if (w->closeOnQuit_) w->SwitchContent(HideWhenClosed);
    }
    if (font_) OpenWindow(DrawQuitMessage)->SetTransparent(1);
}

void cKiv_Desktop::HideWhenClosed(cKiv_Window* window) {
    // Clearing the mark is what lets Frame see that this window is done.
    window->SetCloseOnQuit(0);
    window->Hide();
}

void cKiv_Desktop::DrawQuitMessage(cKiv_Window* window) {
    if (cKiv_Desktop* d = window->GetDesktop()) d->DrawBusyMessage(kQuitText);
}
