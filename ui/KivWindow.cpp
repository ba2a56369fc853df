/*
 * Runs a window from creation to destruction: its rectangle, its neighbours and its animated
 * change of content. SwitchContent just records a request; Update carries it through closing and
 * opening, derives the fades and calls the content in the window's own coordinates. Growth, the
 * front test and tours walk the behind_/inFront_ links, which are null in a window not yet added.
 * A null desktop is allowed and replaced by fixed defaults. Between frames ClearUpdated has to
 * run, or Update returns early without drawing.
 */
#include "ui/KivWindow.h"

#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "ui/KivDesktop.h"
#include "ui/KivPopupHelp.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int32_t gNextSerial = 1;

// Animation times of a window without a desktop.
constexpr double kPlainTime = 1.5, kDialogTime = 1.0, kPanelTimeAlone = 1.0;
// 0 would divide the fades by zero: the shortest time there is.
constexpr double kShortestTime = 1e-7;
// Panels that overlap by less than this many pixels only touch.
constexpr float kGrowTolerancePixels = 0.01f;

// The window's top, bottom, left and right edges in world units.
struct Edges {
    // EdgesOf fills these by position, so a reordering here must be made there too. y grows
    // upward, so top is the larger value.
    float left, right, top, bottom;
};
Edges EdgesOf(const cKiv_Window* w) {
    float x, y, ww, hh;
    w->GetRect(&x, &y, &ww, &hh);
    return {x - ww / 2, x + ww / 2, y + hh / 2, y - hh / 2};
}

// The growth allowed toward one side: at most `wanted`, the smallest gap to a panel on that
// side, or the distance to the screen's limit when no panel lies there.
float Allowed(float wanted, bool haveGap, float gap, float toLimit) {
    if (wanted <= 0) return 0;
    // A negative gap passes through: with 2 wanted and a neighbour overlapping by 0.5 the result
    // is -0.5, which pulls the edge back out of the overlap.
    return std::min(wanted, haveGap ? gap : toLimit);
}

} // namespace

float KivWindow_ScreenWidth() {
    return KivGL_ViewPlane.width;
}

float KivWindow_ScreenHeight() {
    return KivGL_ViewPlane.height;
}

void KivWindow_ResetSerialsForTests() {
    // Windows still alive keep their serials, so new ones can repeat them after this.
    gNextSerial = 1;
}

// Members are set in declaration order, so the surface receives `this` before desktop_ and kind_
// have values; its constructor cannot use them yet.
cKiv_Window::cKiv_Window(cKiv_Desktop* desktop, int32_t kind)
    : serial_(gNextSerial++), surface_(new cKiv_MouseSurface(this)), desktop_(desktop),
      kind_(kind) {
    w_ = KivWindow_ScreenWidth();
    h_ = KivWindow_ScreenHeight();
    surface_->SetHoverSound(1);
    // Reads desktop_ and kind_, both set by now. A derived override cannot run while the base is
    // being built, which the qualified call makes plain.
    cKiv_Window::SetDefaultAnimationTime();
    if (desktop_) {
        desktop_->Wake();
        altPlatform_ = desktop_->GetPlatformFlag();
        narrowScreen_ = desktop_->GetNarrowFlag();
    }
}

cKiv_Window::~cKiv_Window() {
    if (desktop_) desktop_->Forget(this);
    // Update points this global at the surface while the content runs, so a window destroyed in
    // that time must not leave it dangling.
    if (gKiv_MouseSurface == surface_) gKiv_MouseSurface = nullptr;
    delete surface_;
}

void cKiv_Window::SetDefaultAnimationTime() {
    double t;
    switch (kind_) {
    case kKivWindowDialog:
        t = desktop_ ? desktop_->GetDialogTime() : kDialogTime;
        break;
    case kKivWindowMenu:
        // A quarter of the dialog time: 0.25 without a desktop.
        t = (desktop_ ? desktop_->GetDialogTime() : kDialogTime) / 4;
        break;
    case kKivWindowPanel:
        t = desktop_ ? desktop_->GetPanelTime() : kPanelTimeAlone;
        break;
    // Message boxes have no case of their own and take the plain time.
    default:
        t = desktop_ ? desktop_->GetAnimationTime() : kPlainTime;
        break;
    }
    animationTime_ = t;
}

void cKiv_Window::SetAnimationTime(double seconds) {
    animationTime_ = seconds == 0 ? kShortestTime : seconds;
}

// --- Content

void cKiv_Window::SwitchContent(KivWindowContent content) {
    // Existing content has to animate closed first; an empty window goes straight to opening. Of
    // several calls before the next update the last content wins.
    state_ = content_ ? kKivWindowSwitchRequested : kKivWindowOpenRequested;
    nextContent_ = content;
    surface_->ResetDrag(0);
}

void cKiv_Window::Close() {
    // pinned_ starts as 1, so Close does nothing on a new window until SetPinned(0).
    // SwitchContent(nullptr) closes regardless of both flags.
    if (pinned_ || keepOpen_) return;
    SwitchContent(nullptr);
}

// --- Geometry

void cKiv_Window::SetPosition(float x, float y) {
    x_ = x;
    y_ = y;
}

void cKiv_Window::SetPositionRel(float xFraction, float y) {
    // The origin is the screen's centre: on a screen 16 wide, 0.25 gives x = 4 and -0.5 the left
    // edge.
    x_ = xFraction * KivWindow_ScreenWidth();
    y_ = y;
}

void cKiv_Window::SetSize(float w, float h) {
    w_ = w;
    h_ = h;
}

void cKiv_Window::GetSize(float* w, float* h) const {
    *w = w_;
    *h = h_;
}

void cKiv_Window::SetRect(float x, float y, float w, float h) {
    x_ = x, y_ = y, w_ = w, h_ = h;
    // While this flag is set, Update overwrites w_ and h_ with the screen's size. SetSize leaves
    // the flag alone.
    fullScreenSized_ = 0;
}

void cKiv_Window::GetRect(float* x, float* y, float* w, float* h) const {
    *x = x_, *y = y_, *w = w_, *h = h_;
}

void cKiv_Window::KeepOnScreen(int32_t centre) {
    const float hw = KivWindow_ScreenWidth() / 2, hh = KivWindow_ScreenHeight() / 2;
    const float w2 = w_ / 2, h2 = h_ / 2;
    bool movedX = false, movedY = false;
    if (x_ - w2 < -hw) {
        x_ = w2 - hw;
        movedX = true;
    } else if (x_ + w2 > hw) {
        x_ = hw - w2;
        movedX = true;
    }
    if (y_ + h2 > hh) {
        y_ = hh - h2;
        movedY = true;
    } else if (y_ - h2 < -hh) {
        y_ = h2 - hh;
        movedY = true;
    }
    if (!centre) return;
    // Larger than the screen: it sticks out on one side whatever the push, so centre it.
    const float e = 0.001f;
    // Screen 16 wide, window 20 wide at x = 0: the left edge -10 is pushed to -8, giving x = 2,
    // but the right edge is then 12, past 8, so x returns to 0. The tolerance keeps rounding from
    // centring a window that just fits.
    if (movedX && (x_ - w2 < -hw - e || x_ + w2 > hw + e)) x_ = 0;
    if (movedY && (y_ + h2 > hh + e || y_ - h2 < -hh - e)) y_ = 0;
}

// Each side grows by its own allowance, then the centre shifts by half the difference so the other
// edge stays put. Example: edges -2 and 2, limit 8, a panel starting at 5, 1 wanted low and 10
// high. The allowances are 1 and 3, so the size goes from 4 to 8, the centre from 0 to 1, and the
// edges become -3 and 5.
void cKiv_Window::GrowAlong(bool vertical, float towardLow, float towardHigh) {
    // Both axes measure the tolerance by the view's height.
    const float viewH = float(KivGL_ViewSize.height);
    const float e = viewH > 0 ? kGrowTolerancePixels / viewH : kGrowTolerancePixels;
    // Spans along the axis of growth and across it.
    auto along = [vertical](const Edges& g) {
        return vertical ? std::pair{g.bottom, g.top} : std::pair{g.left, g.right};
    };
    auto across = [vertical](const Edges& g) {
        return vertical ? std::pair{g.left, g.right} : std::pair{g.bottom, g.top};
    };
    const Edges me = EdgesOf(this);
    const auto [lo, hi] = along(me);
    const auto [crossLo, crossHi] = across(me);
    const float centre = vertical ? y_ : x_;
    bool haveLow = false, haveHigh = false;
    float gapLow = 0, gapHigh = 0;
    for (cKiv_Window* o = GetBackMost(); o; o = o->inFront_) {
        if (o == this || o->hidden_ || !o->IsPanelWindow()) continue;
        const Edges other = EdgesOf(o);
        const auto [oLo, oHi] = along(other);
        const auto [oCrossLo, oCrossHi] = across(other);
        // A panel blocks the growth only if it overlaps this window across the axis by more than
        // the tolerance; otherwise rounding could make panels stacked edge to edge block each
        // other.
        if (crossLo >= oCrossHi - e || oCrossLo + e >= crossHi) continue; // only touching
        // Sides are judged from the centre, not the edge, so a neighbour that slightly overlaps
        // still counts. A panel spanning the centre counts for neither side.
        if (oHi <= centre) {
            gapLow = haveLow ? std::min(gapLow, lo - oHi) : lo - oHi;
            haveLow = true;
        }
        if (oLo >= centre) {
            gapHigh = haveHigh ? std::min(gapHigh, oLo - hi) : oLo - hi;
            haveHigh = true;
        }
    }
    const float half = (vertical ? KivWindow_ScreenHeight() : KivWindow_ScreenWidth()) / 2;
    // A framed window may pass the screen's edge by a quarter of its frame margin.
    const float limit = half + (framed_ ? GetFrameMargin() / 4 : 0);
    const float growLow = Allowed(towardLow, haveLow, gapLow, lo + limit);
    const float growHigh = Allowed(towardHigh, haveHigh, gapHigh, limit - hi);
    (vertical ? h_ : w_) += growLow + growHigh;
    (vertical ? y_ : x_) += (growHigh - growLow) / 2;
    fullScreenSized_ = 0;
}

void cKiv_Window::GrowVertically(float up, float down) {
    GrowAlong(true, down, up);
}

void cKiv_Window::GrowHorizontally(float left, float right) {
    GrowAlong(false, left, right);
}

void cKiv_Window::Grow(float left, float right, float up, float down) {
    // The order matters: the vertical step sees the widened window, so panels it newly faces above
    // or below stop it too.
    GrowHorizontally(left, right);
    GrowVertically(up, down);
}

int32_t cKiv_Window::IsMouseInside() const {
    float px = 0, py = 0;
    if (desktop_) desktop_->GetPointer(&px, &py);
    surface_->PlaneToLocal(&px, &py);
    // The local origin is the window's centre, hence the half sizes; the edges count as inside.
    return std::fabs(px) <= w_ / 2 && std::fabs(py) <= h_ / 2 ? 1 : 0;
}

// --- Order

void cKiv_Window::SetLayer(int32_t layer) {
    // Stored before sorting because it is the sort key. A window alone in the list has no
    // neighbours, so being front-most is what shows that it is linked.
    layer_ = layer;
    // A window not linked yet is sorted when it is added; sorting from it would lose the list.
    const bool linked = behind_ || inFront_ || (desktop_ && desktop_->GetFrontMost() == this);
    if (desktop_ && linked) desktop_->SortFrontWindow(this);
}

namespace {
// A window in front of `w` (below the overlays) that is visible and registered zones in its
// latest update.
bool InteractiveWindowInFront(const cKiv_Window* w) {
    // Stopping at the first overlay relies on the list being sorted by layer. Hidden windows and
    // those without zones do not count as being in front.
    for (const cKiv_Window* o = w->GetNextInFront(); o && o->GetLayer() < kKivLayerOverlay;
         o = o->GetNextInFront())
        if (!o->IsHidden() && o->GetMouseSurface()->HasZones()) return true;
    return false;
}
} // namespace

int32_t cKiv_Window::IsFrontmost() const {
    return InteractiveWindowInFront(this) ? 0 : 1;
}

void cKiv_Window::BringToFront() {
    // Noted before the raise, so GetWasFrontmost tells whether the window was already in front
    // when asked.
    wasFrontmost_ = IsFrontmost();
    if (wasFrontmost_ || !desktop_) return;
    // There is one request slot: a later call in the same frame replaces this one.
    desktop_->raiseRequest_ = this;
    desktop_->Wake();
}

cKiv_Window* cKiv_Window::GetBackMost() {
    cKiv_Window* w = this;
    while (w->behind_) w = w->behind_;
    return w;
}

// --- State

void cKiv_Window::GetState(int32_t* state, int32_t* event) const {
    *state = state_;
    *event = event_;
}

void cKiv_Window::GetFade(double* openness, double* closedness) const {
    *openness = openness_;
    *closedness = closedness_;
}

cKiv_SoundBank* cKiv_Window::GetSoundBank() const {
    return desktop_ ? desktop_->GetSoundBank() : nullptr;
}

void cKiv_Window::SetTour(const KivTourItem* tour, int32_t wholeWindow) {
    for (cKiv_Window* o = GetBackMost(); o; o = o->inFront_)
        if (o != this) o->tour_ = nullptr;
    tour_ = tour;
    tourWholeWindow_ = wholeWindow ? 1 : 0;
    tourIndex_ = 0;
    tourTimer_ = 7.0;
}

void cKiv_Window::BindDragX(void (*step)(cKiv_Window*, int32_t), float a, float b) {
    surface_->DragBinding(0) = {true, step, a, b, 0.04f, 0.08f};
}

void cKiv_Window::BindDragY(void (*step)(cKiv_Window*, int32_t), float a, float b) {
    surface_->DragBinding(1) = {true, step, a, b, 0.04f, 0.08f};
}

// --- The update

void cKiv_Window::RefreshFlags() {
    const uint8_t alt = desktop_ ? desktop_->GetPlatformFlag() : KivGrund_AltPlatformUi();
    const uint8_t narrow = desktop_ ? desktop_->GetNarrowFlag() : cKiv_Desktop::IsNarrowScreen();
    // Changing either flag withdraws the placed mark, which belonged to the previous layout.
    if (alt != altPlatform_ || narrow != narrowScreen_) placed_ = 0;
    altPlatform_ = alt;
    narrowScreen_ = narrow;
}

cKiv_Window* cKiv_Window::Update(double dt) {
    RefreshFlags();
    if (fullScreenSized_) {
        w_ = KivWindow_ScreenWidth();
        h_ = KivWindow_ScreenHeight();
    }
    // The desktop keeps the remembered window, so a direct delete of it cannot leave a
    // freed pointer behind.
    cKiv_Window* localNext = inFront_;
    cKiv_Window*& next = desktop_ ? desktop_->frameWalkNext_ : localNext;
    next = inFront_;
    // A window met again in the same frame just passes the walk on, without a second time step or
    // drawing.
    if (updatedThisFrame_) return next;
    updatedThisFrame_ = 1;

    const int32_t activated = surface_->ApplyPendingActivation();
    fields_.Pulse(dt);

    KivGL_PushMatrix();
    // The content draws around the window's centre. If it moves the window, this translation
    // follows in the next update.
    KivGL_Translate(x_, y_, 0);
    surface_->SetRect(x_, y_, w_, h_);
    gKiv_MouseSurface = surface_;
    surface_->BeginFrame(dt);

    event_ = kKivWindowEventNone;
    // Taken off before a request sets the time, so an animation's first frame has its full length
    // and opening starts at openness 0.
    remaining_ -= dt;
    if (state_ == kKivWindowOpenRequested || state_ == kKivWindowSwitchRequested) {
        surface_->SetInputEnabled(0);
        if (state_ == kKivWindowOpenRequested) {
            state_ = kKivWindowOpening;
            event_ = kKivWindowEventOpened;
            surface_->ClearZones();
            content_ = nextContent_;
            closed_ = 0;
        } else {
            state_ = kKivWindowClosing;
            event_ = kKivWindowEventEdge;
        }
        remaining_ = animationTime_;
    }
    if (remaining_ <= 0) {
        if (state_ == kKivWindowOpening) {
            state_ = kKivWindowSteady;
            SetDefaultAnimationTime();
            surface_->SetInputEnabled(1);
            event_ = kKivWindowEventEdge;
            closedness_ = 0;
            openness_ = 1;
        } else if (state_ == kKivWindowClosing) {
            // remaining_ is zero or negative here: with 0.04 left and a step of 0.1 it is -0.06,
            // and the content is told 0.04.
            dt += remaining_; // the overshoot is not this frame's
            closed_ = 1;
            SetTour(nullptr, 0);
            openness_ = 0;
            closedness_ = 1;
        }
    } else if (state_ == kKivWindowOpening) {
        closedness_ = remaining_ / animationTime_;
        openness_ = 1 - closedness_;
    } else if (state_ == kKivWindowClosing) {
        openness_ = remaining_ / animationTime_;
        closedness_ = 1 - openness_;
    }
    frameTime_ = dt;

    // A hidden window still advances its state. When closing ends, the old content gets one last
    // call with openness 0, as content_ is replaced further down.
    if (content_ && !hidden_) {
        // The text display draws the caret and selection of this window's focused field.
        KivText_SetDrawnField(&fields_);
        content_(this);
        KivText_SetDrawnField(nullptr);
    }
    // Tours: nothing in this program starts one.
    if (gKiv_PopupHelp) gKiv_PopupHelp->WindowUpkeep(this);
    if (activated) surface_->ClearStates();
    if (state_ != kKivWindowSteady) {
        if (gKiv_PopupHelp) gKiv_PopupHelp->ClearRequest();
        if (state_ == kKivWindowClosing && remaining_ <= 0) {
            // The next update begins the opening. After a close, the null content runs through the
            // same states with nothing drawn until the window is steady.
            state_ = kKivWindowOpenRequested;
            content_ = nextContent_;
        }
    }
    gKiv_MouseSurface = nullptr;
    KivGL_PopMatrix();

    // The step from 1 to -1 records that the update the deletion waits for has passed; a request
    // made by this update's own content counts at once.
    if (deleteRequest_)
        deleteRequest_ = -1;
    else if (closed_)
        fields_.Clear();
    // Read through the reference, so a change to the desktop's slot during the content call is
    // respected.
    return next;
}

int32_t cKiv_Window::HandleKey(cKiv_Keyboard* keyboard) {
    if (hidden_) return 0;
    // Keys are held back here as the mouse surface's input is during the animation, so windows
    // behind do not receive them.
    if (state_ != kKivWindowSteady) return 1; // swallowed while it animates
    if (fields_.EditFieldKey(keyboard)) return 1;
    const int32_t used = keyCallback_ ? keyCallback_(this, keyboard) : 0;
    // Without passKeys_ even unused keys stop here; with it, the callback's answer decides, and no
    // callback means unused.
    return passKeys_ ? used : 1;
}
