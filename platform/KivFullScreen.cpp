// Full-screen mode, the display queries and the cursor level.
//
// Full screen is the host's desktop full screen of the same window, so the OpenGL context
// and its textures survive. While it lasts the frame timer stops and the event loop paces
// frames itself: events for at most 0.1 s, a frame, and a 0.05 s sleep when less than 5 ms
// passed since the previous pass.

#include "platform/KivGrund.h"
#include "platform/KivGrundApp.h"
#include "platform/KivInput.h"

namespace {

KivHostApp* Host() {
    return KivGrund_Host();
}

// How long the focus may stay away once the manager is done with a switch before that counts
// as the user's leaving, and how long a manager may take over a switch at most.
constexpr double kFocusBackSeconds = 1.0;
constexpr double kSettleDeadlineSeconds = 5.0;

// The host switched: whatever the manager now does to the focus is its own doing until it has
// carried the switch out. A press held across the switch would join points of two views.
void Switched(bool on) {
    KivGrundState& s = KivGrund_State();
    if (!s.switchSettling) {
        s.heldFocus = 0;
        s.heldMinimize = false;
    }
    s.switchSettling = true;
    s.settlingOn = on;
    s.settleStart = Host()->Now();
    s.settledSince = 0;
    if (cCocoa_Events* events = KivInput_Events()) events->EndPressesForViewChange();
}

} // namespace

void KivGrund_GoFullScreen() {
    KivGrundState& s = KivGrund_State();
    if (s.inFullScreen || !s.windowCreated) return;
    // Remember the window's own rectangle before the display's size replaces it.
    int32_t x, y, w, h;
    KivGrund_GetWindowRect(&x, &y, &w, &h);
    // Refused (no window manager to carry it out, say): the window stays as it is and so does
    // its layout; the wish goes, so that neither the menu nor the next start keeps asking.
    if (!Host()->SetFullscreen(true)) {
        s.fullscreenWish = 0;
        return;
    }
    Switched(true);
    KivGrund_Pump().StopVblTimer();
    s.inFullScreen = true;
    s.stayInFullScreen = true;
    s.fullScreenLoop = true;
    s.fullScreenLast = Host()->Now();
}

void KivGrund_GoWindowed() {
    KivGrundState& s = KivGrund_State();
    s.stayInFullScreen = false;
    if (!s.inFullScreen) return;
    if (Host()->SetFullscreen(false)) Switched(false);
    s.inFullScreen = false;
}

bool KivGrund_HoldWhileSwitchSettles(const KivHostEvent& e) {
    KivGrundState& s = KivGrund_State();
    if (!s.switchSettling) return false;
    switch (e.kind) {
    case KivHostEvent::BecameActive:
        s.heldFocus = 1;
        s.heldFocusNoClick = e.noClick;
        return true;
    case KivHostEvent::ResignActive:
        s.heldFocus = -1;
        return true;
    case KivHostEvent::Minimized:
        s.heldMinimize = true;
        return true;
    default:
        return false;
    }
}

void KivGrund_SettleFullscreenSwitch() {
    KivGrundState& s = KivGrund_State();
    if (!s.switchSettling) return;
    const double now = Host()->Now();
    const bool done = Host()->FullscreenSettled(s.settlingOn);
    if (!done)
        s.settledSince = 0;
    else if (s.settledSince == 0)
        s.settledSince = now;
    const bool focusBack = s.heldFocus >= 0 || now - s.settledSince >= kFocusBackSeconds;
    if (!(done && focusBack) && now - s.settleStart < kSettleDeadlineSeconds) return;
    s.switchSettling = false;
    const int8_t focus = s.heldFocus;
    const bool minimized = s.heldMinimize;
    s.heldFocus = 0;
    s.heldMinimize = false;
    // Only what still holds counts: the user's own leaving or hiding meanwhile.
    if (minimized && Host()->IsHidden()) KivGrund_MainWinDelegate().WindowWillMiniaturize();
    if (s.switchSettling) {
        // The hide left full screen: that switch settles in turn, the focus held for it.
        if (focus != 0) s.heldFocus = focus;
        return;
    }
    if (focus < 0 && KivGrund_IsAppActive()) {
        KivGrund_AppDelegate().ApplicationWillResignActive();
    } else if (focus > 0 && !KivGrund_IsAppActive()) {
        KivGrund_AppDelegate().ApplicationDidBecomeActive();
        if (s.heldFocusNoClick) s.justActivated = false;
    }
}

void KivGrund_ApplyFullscreen(bool on) {
    if (on)
        KivGrund_Pump().GoFullscreenNextVbl();
    else
        KivGrund_GoWindowed();
}

void KivGrund_SetFullscreen(int32_t wish) {
    KivGrund_State().fullscreenWish = wish ? 1 : 0;
    KivGrund_ApplyFullscreen(wish != 0);
}

int32_t KivGrund_GetFullscreenWish() {
    return KivGrund_State().fullscreenWish;
}

void KivGrund_ReapplyFullscreen() {
    KivGrund_ApplyFullscreen(KivGrund_State().fullscreenWish != 0);
}

void KivGrund_ToggleFullscreen() {
    KivGrund_SetFullscreen(KivGrund_State().fullscreenWish ? 0 : 1);
}

bool KivGrund_IsInFullScreenMode() {
    return KivGrund_State().inFullScreen;
}

void KivGrund_HideApp() {
    KivGrundState& s = KivGrund_State();
    if (s.hideInProgress) return;
    s.hideInProgress = true;
    KivGrund_ApplyFullscreen(false);
    KivGrund_AppDelegate().ApplicationWillHide();
    if (s.windowCreated) Host()->Hide();
    s.hideInProgress = false;
}

void KivGrund_GetScreenSize(int32_t* w, int32_t* h) {
    *w = *h = 0;
    if (!Host()->MainDisplaySize(w, h)) *w = *h = 0;
}

void KivGrund_ReadDisplayMode(KivGrund_DisplayMode* mode) {
    KivGrund_GetScreenSize(&mode->width, &mode->height);
    mode->bitsPerPixel = mode->bitsPerPixelAgain = uint8_t(Host()->MainDisplayBitsPerPixel());
}

void KivGrund_SetCursorLevel(int32_t level) {
    KivGrundState& s = KivGrund_State();
    if (level > 1) level = 1;
    int32_t d = level - s.cursorLevel;
    s.cursorLevel = level;
    if (level == 1) d += 3;
    // The host's cursor does not count hides: keep the count here, never below 0 (more
    // shows than hides leave it shown), and tell the host only when visibility changes.
    const bool wasVisible = s.cursorHides == 0;
    s.cursorHides = d < 0 ? s.cursorHides - d : (d >= s.cursorHides ? 0 : s.cursorHides - d);
    const bool visible = s.cursorHides == 0;
    if (visible != wasVisible && s.windowCreated) Host()->ShowCursor(visible);
}
