/*
 * Turns mouse reports into hover states, cursor requests, sounds and zone callbacks for one
 * window. BeginFrame swaps the two zone lists and empties the current one; the content then
 * registers its zones again and gets back their states from the frame before. A report is stored
 * with the pointer relative to the surface's centre and run against the current list from the last
 * registered zone down, first for hover, then for a press. A press sets the held zone, which
 * receives the following drags and the release while the desktop names this surface as the pressed
 * one.
 */
#include "ui/KivMouseSurface.h"

#include "platform/KivGL.h"
#include "foundation/KivTime.h"
#include "ui/KivDesktop.h"
#include "ui/KivPopupHelp.h"
#include "ui/KivSoundBank.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <array>
#include <cmath>

cKiv_MouseSurface* gKiv_MouseSurface = nullptr;

namespace {

// Presses that follow each other within this time count as one multiple click.
constexpr double kMultiClickSeconds = 0.4;
// Zones this close to a window edge reach half a window further out (panel windows).
constexpr float kEdgeReach = 0.01f;
// Pointer history steps while no report arrives.
constexpr double kHistoryStep = 0.01;

std::array<KivZoneCallback, 4> gMenuRuleExempt{};

bool ExemptFromMenuRule(KivZoneCallback cb) {
    return std::find(gMenuRuleExempt.begin(), gMenuRuleExempt.end(), cb) != gMenuRuleExempt.end();
}

bool IsPress(uint8_t m) {
    return m == kKivMouseDown;
}
bool IsDragOrRelease(uint8_t m) {
    return m == kKivMouseDrag || m == kKivMouseUp;
}

// Tours stop on every press and every activation.
void StopAllTours(cKiv_Window* window) {
    if (window) window->SetTour(nullptr, 0);
}

} // namespace

void KivCursorPair_Init(KivCursorPair* pair) {
    *pair = KivCursorPair{};
}

// Slots fill from the front, so the first free one ends the search and a repeated registration
// changes nothing. With four different callbacks stored, a fifth is ignored.
void KivMouseSurface_ExemptFromMenuRule(KivZoneCallback callback) {
    for (auto& slot : gMenuRuleExempt) {
        if (slot == callback) return;
        if (!slot) {
            slot = callback;
            return;
        }
    }
}

cKiv_MouseSurface::cKiv_MouseSurface(cKiv_Window* window) : window_(window) {
    w_ = KivGL_ViewPlane.width;
    h_ = KivGL_ViewPlane.height;
}

cKiv_Desktop* cKiv_MouseSurface::Desktop() const {
    return window_ ? window_->GetDesktop() : nullptr;
}

// --- Registration

int32_t cKiv_MouseSurface::RegisterZone(const KivMouseZone& t, KivMouseZone** stored) {
    if (stored) *stored = nullptr;
    if (t.id == 0) return 0;
    int32_t previousState = 0;
    // The list holds just the frame before, so a zone that skips one frame counts as new: idle,
    // with its animation values at zero.
    const auto found = previousIndex_.find(t.id);
    if (found != previousIndex_.end()) {
        // The state, the held flag, the animation values and the cursor stay from the first
        // registration; what the element draws follows the latest one.
        KivMouseZone z = previous_[found->second];
        previousState = z.state;
        z.callback = t.callback;
        z.intArg = t.intArg;
        z.ptrArg = t.ptrArg;
        z.x = t.x, z.y = t.y, z.w = t.w, z.h = t.h;
        z.clickSound = t.clickSound;
        z.hoverSound = t.hoverSound;
        z.firesOnWheel = t.firesOnWheel;
        // An activated zone starts idle although the return value still carries its old state;
        // ApplyPendingActivation marks it hot again once input is enabled.
        if (t.id == pendingActivation_) z.state = kKivZoneIdle;
        current_.push_back(z);
    } else {
        KivMouseZone z = t;
        z.state = kKivZoneIdle;
        z.press = z.glow = 0;
        current_.push_back(z);
    }
    // emplace keeps an existing key, so with duplicate ids the index stays on the first record.
    // Later duplicates are still listed and can be hit.
    currentIndex_.emplace(t.id, uint32_t(current_.size() - 1));
    if (stored) *stored = &current_.back();
    return previousState;
}

void cKiv_MouseSurface::ClearStates() {
    for (KivMouseZone& z : current_) z.state = kKivZoneIdle;
}

KivMouseZone* cKiv_MouseSurface::FindZone(int32_t id) {
    if (id == 0) return nullptr;
    const auto found = currentIndex_.find(id);
    return found == currentIndex_.end() ? nullptr : &current_[found->second];
}

const KivMouseZone* cKiv_MouseSurface::FindPreviousZone(int32_t id) const {
    const auto found = previousIndex_.find(id);
    return found == previousIndex_.end() ? nullptr : &previous_[found->second];
}

// --- The frame

void cKiv_MouseSurface::SetRect(float x, float y, float w, float h) {
    const bool moved = std::fabs(x - x_) > 0.001f || std::fabs(y - y_) > 0.001f ||
                       std::fabs(w - w_) > 0.001f || std::fabs(h - h_) > 0.001f;
    x_ = x, y_ = y, w_ = w, h_ = h;
    if (!moved) return;
    ResetDrag(1);
    // A window dragged by its own held zone keeps the press while it moves.
    const bool draggedByHeldZone = heldId_ != 0 && heldId_ == pressedId_ && pressedFiresWhileHeld_;
    if (!draggedByHeldZone)
        if (cKiv_Desktop* d = Desktop()) d->ReleaseCapture(this);
}

void cKiv_MouseSurface::GetSize(float* w, float* h) const {
    *w = w_;
    *h = h_;
}

void cKiv_MouseSurface::PushHistory(float x, float y) {
    historyWrite_ = (historyWrite_ + 1) % 100;
    historyX_[historyWrite_] = x;
    historyY_[historyWrite_] = y;
}

void cKiv_MouseSurface::BeginFrame(double dt) {
    followView_ = window_ ? window_->IsFullScreenSized() : 1;
    if (followView_) {
        w_ = KivGL_ViewPlane.width;
        h_ = KivGL_ViewPlane.height;
    }
    // An unmoved write index means no report came since the last frame, so the last position is
    // repeated in steps of 0.01. A dt of 0.025 leaves 0.015, 0.005 and -0.005, which gives three
    // samples; the loop writes at least one. The frame step is updated in this case alone.
    if (historyWrite_ == historyFrameEnd_) {
        historyAccum_ += dt;
        frameStep_ = dt;
        const float lx = historyX_[historyWrite_], ly = historyY_[historyWrite_];
        do {
            PushHistory(lx, ly);
            historyAccum_ -= kHistoryStep;
        } while (historyAccum_ > 0);
    }
    historyAccum_ = 0;
    historyFrameEnd_ = historyWrite_;
    // The lists trade places; both keep their storage.
    std::swap(previous_, current_);
    current_.clear();
    // The maps hold positions in the lists, so they must be swapped and cleared together with
    // them.
    std::swap(previousIndex_, currentIndex_);
    currentIndex_.clear();
}

// --- Reports

bool cKiv_MouseSurface::ContainsPlanePoint(float px, float py) const {
    // The left and top edges belong to the surface, the right and bottom ones do not, so a point
    // on the border of two adjoining surfaces lies in one of them. With a width of 2 around 0, x =
    // -1 is inside and x = 1 is outside.
    const float x = px - x_, y = py - y_;
    return -w_ / 2 <= x && x < -w_ / 2 + w_ && h_ / 2 - h_ < y && y <= h_ / 2;
}

void cKiv_MouseSurface::TakeReport(const KivStructMouseReport& r) {
    if (window_) window_->LatchClickThrough();
    currentReport_ = r;
    hoveredId_ = 0;
    hoverOffX_ = hoverOffY_ = 0;
    float px, py;
    if (cKiv_Desktop* d = Desktop()) {
        d->GetPointer(&px, &py);
    } else {
        KivGL_PixelToPlane(KivGL_GetViewOrientationRecord(), r.x, r.y, &px, &py);
    }
    pointerX_ = px - x_;
    pointerY_ = py - y_;
    PushHistory(pointerX_, pointerY_);
    inside_ = ContainsPlanePoint(px, py);
    // The press is handed to the desktop because DispatchZones accepts later drags and releases
    // only while GetPressedSurface returns this surface. A press outside leaves the last press
    // report in place.
    if (IsPress(r.happening) && inside_) {
        if (cKiv_Desktop* d = Desktop()) d->CapturePress(this, r, px, py);
        pressReport_ = r;
    }
}

int32_t cKiv_MouseSurface::OnMouseReport(KivStructMouseReport* report) {
    TakeReport(*report);
    if (IsPress(report->happening) && inside_) {
        recordedX_ = pointerX_;
        recordedY_ = pointerY_;
        if (gKiv_PopupHelp && !gKiv_PopupHelp->IsForced()) gKiv_PopupHelp->ResetTimer();
        StopAllTours(window_);
    }
    // The drag bindings act only on the alternative platform, which this build never is.
    return DispatchZones();
}

bool cKiv_MouseSurface::Hits(const KivMouseZone& z, float px, float py) const {
    float left = z.x - z.w / 2, right = left + z.w;
    float top = z.y + z.h / 2, bottom = top - z.h;
    // In a window 0.5 wide, a zone whose left side is at -0.245 is beyond the -0.24 limit and gets
    // widened to -0.5, so a pointer at -0.3, past the window's edge, can still hit it.
    if (window_ && window_->GetEdgeFlagX()) {
        if (left < -w_ / 2 + kEdgeReach) left = -w_;
        if (right > w_ / 2 - kEdgeReach) right = w_;
    }
    if (window_ && window_->GetEdgeFlagY()) {
        if (top > h_ / 2 - kEdgeReach) top = h_;
        if (bottom < -h_ / 2 + kEdgeReach) bottom = -h_;
    }
    return left <= px && px < right && bottom < py && py <= top;
}

void cKiv_MouseSurface::RequestCursor(int32_t cursor) {
    if (cursor == -1) return;
    if (cKiv_Desktop* d = Desktop()) d->RequestCursor(cursor);
}

void cKiv_MouseSurface::PlaySound(int32_t n) {
    if (cKiv_SoundBank* bank = window_ ? window_->GetSoundBank() : nullptr) bank->Play(n);
}

// Calls the zone's callback; a menu window then closes unless the item asked it to stay.
void cKiv_MouseSurface::Fire(KivMouseZone& z) {
    // The callback gets the live record, so a cursor or animation value it writes carries over to
    // the next frame. It must not clear the zones, because z is read again below.
    z.callback(window_, &z);
    if (!window_ || !window_->IsMenuWindow()) return;
    // The close flag is read after the callback, so an item can clear it to keep its menu open.
    // Window controls, with ids from 100000000 on, do not trigger the close.
    if (z.id <= kKivZoneLastChosen && !ExemptFromMenuRule(z.callback) &&
        window_->GetCloseAfterUse())
        window_->Close();
    window_->SetCloseAfterUse(1);
}

int32_t cKiv_MouseSurface::DispatchZones() {
    if (!inputEnabled_) return 1; // an opening or closing window takes every report
    const uint8_t m = currentReport_.happening;
    cKiv_Desktop* desk = Desktop();

    if (desk) {
        desk->RequestCursor(0);
        const KivCursorPair* pairs[2] = {desk->GetDefaultCursorPair(),
                                         window_ ? window_->GetCursorPair() : nullptr};
        for (const KivCursorPair* p : pairs)
            if (p) RequestCursor(p->normal);
        if (IsPress(m) || m == kKivMouseDrag)
            for (const KivCursorPair* p : pairs)
                if (p) RequestCursor(p->pressed);
    }
    if (IsPress(m) && gKiv_PopupHelp && !gKiv_PopupHelp->IsForced()) gKiv_PopupHelp->ResetTimer();

    int32_t result = opaque_ && inside_ ? 1 : 0;
    int32_t held = 0;
    if (desk && desk->GetPressedSurface() == this) {
        if (IsDragOrRelease(m)) {
            held = heldId_;
            // Cleared before the callbacks run; the local copy still routes this release to the
            // zone, even with the pointer outside the surface.
            if (m == kKivMouseUp) heldId_ = 0;
            if (held && opaque_) result = 1;
        }
    } else {
        if (!inside_) {
            ClearStates();
            return 0;
        }
        if (IsDragOrRelease(m)) return 0;
    }
    if (current_.empty()) return result;

    // Hover pass, top (last registered) to bottom.
    bool hoverSoundDue = false, fired = false, lowerMayFire = true, cursorChosen = false;
    bool firstHit = true;
    const bool clickThrough = window_ && window_->GetClickThrough();
    for (size_t i = current_.size(); i-- > 0;) {
        KivMouseZone& z = current_[i];
        const bool hit = held ? z.id == held : Hits(z, pointerX_, pointerY_);
        if (!hit) {
            z.state = kKivZoneIdle;
            continue;
        }
        if (firstHit) {
            hoveredId_ = z.id;
            hoverOffX_ = pointerX_ - z.x;
            hoverOffY_ = pointerY_ - z.y;
            firstHit = false;
        }
        // Tested before the state becomes hot, so the sound comes on entering and not on each
        // further report over the zone.
        if (z.state == kKivZoneIdle && z.callback && z.hoverSound) hoverSoundDue = true;
        z.state = kKivZoneHot;
        if (held && z.cursor.pressed != -1) {
            RequestCursor(z.cursor.pressed);
        } else if (!cursorChosen && z.cursor.IsSet()) {
            RequestCursor(z.cursor.normal);
            cursorChosen = true;
        }
        // At most one zone fires in this pass per report. The topmost hit, with or without a
        // callback, blocks the zones beneath it unless the window clicks through.
        if (!fired && lowerMayFire && z.callback &&
            ((z.firesWhileHeld && IsDragOrRelease(m)) || (z.firesOnWheel && m == kKivMouseWheel))) {
            Fire(z);
            fired = true;
        }
        if (!clickThrough) lowerMayFire = false;
    }

    // Press pass.
    bool clickPlayed = false;
    if (IsPress(m) && inside_) {
        int32_t previousId = 0;
        // Measured from the previous press, not from the first of the series: presses on one zone
        // at 1.0, 1.3 and 1.6 s count 1, 2 and 3. The initial -1e300 makes the very first press
        // count 1.
        const double since = currentReport_.time - lastPressTime_;
        if (!(since < kMultiClickSeconds))
            clickCount_ = 1;
        else
            previousId = pressedId_;
        lastPressTime_ = currentReport_.time;
        if (window_ && !window_->IsPinned()) window_->BringToFront();
        pressedId_ = 0;
        pressedFiresWhileHeld_ = 0;
        for (size_t i = current_.size(); i-- > 0;) {
            KivMouseZone& z = current_[i];
            if (!Hits(z, pointerX_, pointerY_)) continue;
            // The press data is set before Fire so the callback can query it. Each further hit
            // overwrites it, so after a passed-on press pressedId_ names the lowest zone reached.
            clickCount_ = z.id == previousId ? clickCount_ + 1 : 1;
            pressedId_ = z.id;
            pressedFiresWhileHeld_ = z.firesWhileHeld;
            pressX_ = pointerX_, pressY_ = pointerY_;
            pressOffX_ = pointerX_ - z.x, pressOffY_ = pointerY_ - z.y;
            RequestCursor(z.cursor.pressed);
            if (!z.callback) continue;
            if (!clickPlayed) {
                PlaySound(z.clickSound);
                StopAllTours(window_);
                clickPlayed = true;
            }
            Fire(z);
            // Asked after the callback, which may have changed either answer. passOn_ lets the
            // press past one zone and is then used up.
            if ((window_ && window_->GetLiveClickThrough()) || passOn_) {
                passOn_ = 0;
                continue;
            }
            result = 1;
            break;
        }
        // Set after the callbacks, so during a press callback GetHeldZoneId still returns the
        // earlier value.
        heldId_ = pressedId_;
    }
    if (gKiv_PopupHelp) gKiv_PopupHelp->ClearForce();
    if (hoverSoundDue && !clickPlayed) PlaySound(hoverSoundNumber_);
    return result;
}

// --- Activation

int32_t cKiv_MouseSurface::ActivateZone(int32_t id) {
    ClearStates();
    KivMouseZone* z = FindZone(id);
    if (!z || !z->callback) return 0;
    // Stays set over the following frames until input is enabled and ApplyPendingActivation runs,
    // so an activation made while input is disabled still shows later.
    pendingActivation_ = id;
    if (inputEnabled_)
        for (KivMouseZone& other : current_)
            if (other.id == id) other.state = kKivZoneHot;
    // The made-up press replaces the last real one for IsPlainLeftPress. The current report, the
    // click count and the pressed id stay untouched.
    pressReport_ = KivStructMouseReport{};
    pressReport_.time = KivTime_Now();
    pressReport_.button = 1;
    pressReport_.happening = kKivMouseDown;
    PlaySound(z->clickSound);
    StopAllTours(window_);
    // Called directly and not through Fire, so the closing rule of menu windows does not run here.
    z->callback(window_, z);
    if (gKiv_PopupHelp && gKiv_PopupHelp->GetShownId() == id) gKiv_PopupHelp->Reset();
    return 1;
}

int32_t cKiv_MouseSurface::ApplyPendingActivation() {
    if (!inputEnabled_ || pendingActivation_ == 0) return 0;
    // This needs the frame's zones registered, as BeginFrame empties the list. The pending id is
    // dropped even if no zone carries it.
    for (KivMouseZone& z : current_)
        if (z.id == pendingActivation_) z.state = kKivZoneHot;
    pendingActivation_ = 0;
    return 1;
}

int32_t cKiv_MouseSurface::IsPlainLeftPress() const {
    const uint16_t keys = kKivModOption | kKivModCommand | kKivModShift;
    return pressReport_.button == 1 && (pressReport_.mods & keys) == 0 ? 1 : 0;
}

// --- Queries

void cKiv_MouseSurface::LocalToPlane(float* x, float* y) const {
    *x += x_;
    *y += y_;
}

void cKiv_MouseSurface::PlaneToLocal(float* x, float* y) const {
    *x -= x_;
    *y -= y_;
}

void cKiv_MouseSurface::MouseLocal(float* x, float* y) const {
    // Uses the report's own pixel position, unlike TakeReport, which prefers the desktop's
    // pointer.
    KivGL_PixelToPlane(KivGL_GetViewOrientationRecord(), currentReport_.x, currentReport_.y, x, y);
    PlaneToLocal(x, y);
}

void cKiv_MouseSurface::MouseInZone(int32_t id, float* x, float* y) const {
    MouseLocal(x, y);
    for (const KivMouseZone& z : current_)
        if (z.id == id) {
            *x -= z.x;
            *y -= z.y;
            return;
        }
}

void cKiv_MouseSurface::ResetDrag(int32_t keepBindings) {
    // The steps return to their initial 3 and 4. SetRect passes 1 so that a moved window keeps its
    // drag bindings.
    passOn_ = 0;
    gestureSteps_[0] = 3;
    gestureSteps_[1] = 4;
    if (!keepBindings) drag_[0] = drag_[1] = KivDragBinding{};
}

void cKiv_MouseSurface::GetPointer(float* x, float* y) const {
    *x = pointerX_;
    *y = pointerY_;
}

void cKiv_MouseSurface::GetPressPosition(float* x, float* y) const {
    *x = recordedX_;
    *y = recordedY_;
}

void cKiv_MouseSurface::GetPressOffset(float* x, float* y) const {
    *x = pressOffX_;
    *y = pressOffY_;
}
