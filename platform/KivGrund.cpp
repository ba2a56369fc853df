/*
 * Holds the application's process-wide state and moves it through start, activation changes,
 * quitting and shutdown. KivGrund_Start stores the launch and shutdown callbacks and prepares
 * handles, menus, input and random numbers. Termination is agreed with the app delegate, while
 * KivGrund_Shutdown releases the subsystems once after a launch. The window functions work on a
 * rectangle kept in gState, which can be set before a window exists and is read back from the host
 * while the window is in its normal state. Host access goes through KivGrund_Host, so another host
 * can be substituted.
 */
#include "platform/KivGrund.h"

#include "foundation/KivFil.h"
#include "foundation/KivHandle.h"
#include "foundation/KivLjud.h"
#include "foundation/KivRandom.h"
#include "platform/KivGL.h"
#include "platform/KivGrundApp.h"
#include "platform/KivInput.h"
#include "platform/KivShellServices.h"
#include "platform/KivSysMenu.h"
#include "host/HostClock.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {
std::atomic<bool> gAppActive{true};
KivGrundState gState;
cKiv_Grund gPump;
cKiv_GrundAppDelegate gAppDelegate;
cKivCocoa_MainWinDelegate gMainWinDelegate;
KivHostApp* gHost = nullptr;
KivShellServices gServices;

// Mac OS X 10.6.8: the current colour paths are taken.
constexpr uint32_t kSystemVersion = (10u << 16) | (6u << 8) | 8u;
} // namespace

KivGrundState& KivGrund_State() {
    return gState;
}

cKiv_Grund& KivGrund_Pump() {
    return gPump;
}

cKiv_GrundAppDelegate& KivGrund_AppDelegate() {
    return gAppDelegate;
}

cKivCocoa_MainWinDelegate& KivGrund_MainWinDelegate() {
    return gMainWinDelegate;
}

bool KivGrund_IsAppActive() {
    return gAppActive.load(std::memory_order_relaxed);
}

void KivGrund_SetAppActiveFlag(bool active) {
    // Relaxed order makes the flag itself atomic but orders no other memory, so a reader must not
    // conclude from it that other state has been updated.
    gAppActive.store(active, std::memory_order_relaxed);
    KivLjud_SetAppActive(active);
}

void KivGrund_SetHost(KivHostApp* host) {
    gHost = host;
}

KivHostApp* KivGrund_Host() {
    // The SDL host is chosen on first use; setting a null host brings it back at the next call.
    if (!gHost) gHost = KivHost_SdlApp();
    return gHost;
}

void KivGrund_Start(const char*, void (*launch)(), void (*shutdown)()) {
    gState.launch = launch;
    gState.shutdown = shutdown;
    gState.activation = nullptr;
    gPump = cKiv_Grund{};
    // The version is packed so that it compares as a plain integer: 10.6.8 becomes 0x0A0608.
    gState.systemVersion = kSystemVersion;
    // The menu records live in handles, so the table comes before the menu bar.
    KivHandle_InitTable();
    KivGrund_ResetMenuBar();
    KivGrund_MenuBar()->ProduceAppleMenu();
    // The clock's reference date is a constant (kKivReferenceDateUnix): nothing to fix.
    KivInput_ResetEvents();
    KivGL_CreateViewOrientation();
    KivRandom_Seed();
    KivInput_ClearMouseHandlers();
}

void KivGrund_RefuseToRun() {
    gState.runRefused = true;
}

void KivGrund_SetActivationCallback(void (*callback)(int32_t active)) {
    gState.activation = callback;
}

uint64_t KivGrund_FrameCount() {
    return gState.frames;
}

void KivGrund_OnActivationChange(int32_t active) {
    KivGL_BumpRedrawCount();
    // Without a callback the value is not recorded, so a callback installed later still hears of
    // the next change. Repeated values count a redraw but go no further.
    if (!gState.activation || active == gState.lastReportedActivation) return;
    gState.activation(active);
    if (active == 0) KivLjud_StopAll();
    gState.lastReportedActivation = active;
}

void KivGrund_Terminate() {
    if (gState.terminated) return;
    // A refusal sets no flag, so a later call asks the delegate again.
    if (!gAppDelegate.ApplicationShouldTerminate()) return;
    gAppDelegate.ApplicationWillTerminate();
    gState.terminated = true;
}

void KivGrund_QuitNow() {
    // This only raises flags; the delegate is not consulted and nothing is released here.
    gState.quitConfirmed = true;
    gState.terminatePending = true;
}

bool KivGrund_IsQuitConfirmed() {
    return gState.quitConfirmed;
}

void KivGrund_Shutdown() {
    if (!gState.launched || gState.shutDown) return;
    // Set before the callback runs, so a nested call to shut down returns at once.
    gState.shutDown = true;
    if (gState.shutdown) gState.shutdown();
    KivGL_Finish();
    KivLjud_Stop();
    KivGrund_ShutdownHook();
    KivGrund_ReleaseCore();
    KivFil_Release();
    // Handles go last, so the shutdown callback and the releases above can still use the table.
    KivHandle_FreeAll();
}

void KivGrund_ShutdownHook() {}

void KivGrund_ReleaseCore() {
    KivGL_DeleteViewOrientation();
    gPump.StopVblTimer();
}

bool KivGrund_HasLaunched() {
    return gState.launched;
}

bool KivGrund_HasShutDown() {
    return gState.shutDown;
}

uint32_t KivGrund_GetSystemVersion() {
    return gState.systemVersion;
}

bool KivGrund_ClearSessionOnQuit() {
    return true;
}

bool KivGrund_AltPlatformUi() {
    return false;
}

bool KivGrund_HasClickFeedback() {
    return false;
}

void KivGrund_ClickFeedback() {}

void KivGrund_SetWindowScreenFraction(float fraction) {
    gState.windowScreenFraction = fraction;
}

void KivGrund_GetWindowAspect(int32_t* w, int32_t* h) {
    *w = gState.aspectW;
    *h = gState.aspectH;
}

void KivGrund_InitialWindowSizeFor(int32_t displayW, int32_t displayH, float fraction, int32_t* w,
                                   int32_t* h) {
    const int64_t a = gState.aspectW, b = gState.aspectH;
    int64_t width;
    // Cross-multiplying compares the display's shape with the window's without division. For
    // aspect 4:3, display 1920 x 1080 and fraction 0.75, 5760 is not below 4320, so the height
    // decides: 810 * 4 / 3 = 1080. Rounding down to a multiple of 16 gives 1072, and the height
    // becomes 804.
    if (int64_t(displayW) * b < int64_t(displayH) * a)
        width = int64_t(float(displayW) * fraction);
    else
        width = int64_t(float(displayH) * fraction) * a / b;
    width -= width % 16;
    *w = int32_t(width);
    *h = int32_t(width * b / a);
}

void KivGrund_InitialWindowSize(int32_t* w, int32_t* h) {
    int32_t dw = 0, dh = 0;
    KivGrund_GetScreenSize(&dw, &dh);
    KivGrund_InitialWindowSizeFor(dw, dh, gState.windowScreenFraction, w, h);
}

void KivGrund_GetWindowRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    // Zoomed and full-screen sizes are the display's, not the user's window: keep the
    // rectangle from before, so the settings never store them.
    KivHostRect r;
    if (gState.windowCreated && !gState.inFullScreen && !KivGrund_IsZoomed() &&
        KivGrund_Host()->ContentRect(&r))
        gState.windowRect = r;
    *x = gState.windowRect.x;
    *y = gState.windowRect.y;
    *w = gState.windowRect.w;
    *h = gState.windowRect.h;
}

bool KivGrund_MainDisplayRect(KivHostRect* r) {
    std::vector<KivHostRect> displays;
    // When the host lists no displays, the plain screen size placed at (0, 0) stands in.
    if (KivGrund_Host()->DisplayRects(&displays)) {
        *r = displays[0];
        return r->w > 0 && r->h > 0;
    }
    *r = {0, 0, 0, 0};
    KivGrund_GetScreenSize(&r->w, &r->h);
    return r->w > 0 && r->h > 0;
}

namespace {
int64_t Overlap(const KivHostRect& a, const KivHostRect& b) {
    const int64_t w =
        std::min<int64_t>(int64_t(a.x) + a.w, int64_t(b.x) + b.w) - std::max<int64_t>(a.x, b.x);
    const int64_t h =
        std::min<int64_t>(int64_t(a.y) + a.h, int64_t(b.y) + b.h) - std::max<int64_t>(a.y, b.y);
    // Both sides are tested because two negative gaps would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

// The display most of a rectangle lies on, the main display when it lies on none.
bool DisplayOf(const KivHostRect& r, KivHostRect* display) {
    std::vector<KivHostRect> displays;
    if (!KivGrund_Host()->DisplayRects(&displays)) return KivGrund_MainDisplayRect(display);
    *display = displays[0];
    int64_t most = 0;
    for (const KivHostRect& d : displays) {
        const int64_t o = Overlap(r, d);
        // The strict comparison keeps the earlier display on a tie, and the first one when nothing
        // overlaps.
        if (o > most) {
            most = o;
            *display = d;
        }
    }
    return display->w > 0 && display->h > 0;
}
} // namespace

void KivGrund_SetWindowRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    // A rectangle from the settings of another display layout must still land on screen: on
    // the display it was left on when that is still there.
    w = std::max(w, kKivMinWindowSide);
    h = std::max(h, kKivMinWindowSide);
    KivHostRect d;
    if (DisplayOf({x, y, w, h}, &d)) {
        // The minimum side wins over the display size, so on a very small display the window may
        // be larger than the display.
        w = std::min(w, std::max(d.w, kKivMinWindowSide));
        h = std::min(h, std::max(d.h, kKivMinWindowSide));
        // On a display from 0 to 1920, a window 800 wide at x = 1500 moves to 1120. The inner
        // maximum keeps the clamp's bounds in order when the window is wider than the display; it
        // then starts at the display's left edge.
        x = std::clamp(x, d.x, d.x + std::max(0, d.w - w));
        y = std::clamp(y, d.y, d.y + std::max(0, d.h - h));
    }
    gState.windowRect = {x, y, w, h};
    // Before the window exists the rectangle is only stored.
    if (gState.windowCreated) KivGrund_Host()->SetContentRect(gState.windowRect);
}

void KivGrund_SetZoomed(bool zoomed) {
    if (!gState.windowCreated) return;
    if (KivGrund_Host()->IsZoomed() != zoomed) KivGrund_Host()->SetZoomed(zoomed);
}

bool KivGrund_IsZoomed() {
    return gState.windowCreated && KivGrund_Host()->IsZoomed();
}

// The host, the delegates and the program start function keep their values; the rest of the state
// returns to its defaults.
void KivGrund_ResetForTests() {
    gState = KivGrundState{};
    gServices = KivShellServices{};
    gPump = cKiv_Grund{};
    KivGrund_SetAppActiveFlag(true);
    KivInput_ResetEvents();
    KivInput_ClearMouseHandlers();
    KivGrund_ResetMenuBar();
}

namespace {
// Constant-initialised, so a registration made while the program's statics start finds it.
void (*gProgramStart)() = nullptr;
} // namespace

void KivGrund_SetProgramStart(void (*start)()) {
    gProgramStart = start;
}

bool KivGrund_RunProgramStart() {
    // False means that no start function was registered; the registration survives the call.
    if (!gProgramStart) return false;
    gProgramStart();
    return true;
}

void KivGrund_SetShellServices(const KivShellServices& services) {
    gServices = services;
}

const KivShellServices& KivGrund_GetShellServices() {
    return gServices;
}
