// The event loop: one flat loop that waits for host events until the next tick of the
// frame timer, then runs one frame. A quit confirmed inside a frame is finished after it.

#include "foundation/KivFil.h"
#include "foundation/KivLjud.h"
#include "platform/KivGL.h"
#include "platform/KivGLView.h"
#include "platform/KivGrund.h"
#include "platform/KivGrundApp.h"
#include "platform/KivInput.h"
#include "platform/KivShellServices.h"
#include "platform/KivSysMenu.h"
#include "host/HostGLWindow.h"
#include "host/HostSession.h"
#include "host/HostText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The application bundle's name: the window's title.
constexpr const char* kBundleName = "Wimblecraw";
constexpr uint8_t kVirtualKeyF10 = 0x6D;

KivHostApp* Host() {
    return KivGrund_Host();
}

void FinishPendingTerminate() {
    KivGrundState& s = KivGrund_State();
    if (!s.terminatePending || s.terminated) return;
    s.terminatePending = false;
    KivGrund_Terminate();
}

// The host ends the process with the status this answers. A quit that has run saved all.
// Why it ends is said once the save is done: standard error may be a pipe that blocks.
int OnDisplayLost(const char* what) {
    const KivGrundState& s = KivGrund_State();
    auto save = KivGrund_GetShellServices().OnDisplayLost;
    const int status = s.quitConfirmed      ? std::max(s.exitStatus, kKivDisplayLostExitStatus)
                       : s.launched && save ? save()
                                            : kKivDisplayLostExitStatus;
    std::fprintf(stderr, "wimblecraw: %s\n", what);
    return status;
}

KivPlatformMouseEvent MouseEventOf(const KivHostEvent& e) {
    KivPlatformMouseEvent m{};
    m.button = e.button;
    m.x = e.x;
    m.y = e.y;
    m.dx = e.dx;
    m.dy = e.dy;
    m.mods = e.mods;
    m.control = e.control;
    m.time = e.time;
    switch (e.kind) {
    case KivHostEvent::MouseDown:
        m.kind = KivPlatformMouseEvent::Down;
        break;
    case KivHostEvent::MouseUp:
        m.kind = KivPlatformMouseEvent::Up;
        break;
    case KivHostEvent::MouseDragged:
        m.kind = KivPlatformMouseEvent::Dragged;
        break;
    case KivHostEvent::MouseWheel:
        m.kind = KivPlatformMouseEvent::Wheel;
        break;
    default:
        m.kind = KivPlatformMouseEvent::Moved;
        break;
    }
    return m;
}

// The click that activates the window, its drags and its release reach no handler, as
// where the platform does not pass an activating click on.
bool SwallowActivationClick(const KivHostEvent& e) {
    KivGrundState& s = KivGrund_State();
    if (e.button < 0 || e.button > 31) return false;
    const uint32_t bit = 1u << e.button;
    switch (e.kind) {
    case KivHostEvent::MouseDown:
        if (KivGrund_IsAppActive() && !s.justActivated) return false;
        s.swallowedButtons |= bit;
        return true;
    case KivHostEvent::MouseDragged:
        return (s.swallowedButtons & bit) != 0;
    case KivHostEvent::MouseUp:
        if (!(s.swallowedButtons & bit)) return false;
        s.swallowedButtons &= ~bit;
        return true;
    default:
        return false;
    }
}

void DispatchMouse(const KivHostEvent& e) {
    cCocoa_Events* events = KivInput_Events();
    if (!events || SwallowActivationClick(e)) return;
    const KivPlatformMouseEvent m = MouseEventOf(e);
    switch (m.kind) {
    case KivPlatformMouseEvent::Down:
        events->MouseDown(m);
        break;
    case KivPlatformMouseEvent::Up:
        events->MouseUp(m);
        break;
    case KivPlatformMouseEvent::Wheel:
        events->ScrollWheel(m);
        break;
    default:
        events->MouseMoved(m);
        break;
    }
}

// The menu bar sees a key before the windows do: its key equivalents, and F10 for the
// menus shown in the window.
void DispatchKey(const KivHostEvent& e) {
    cKivCocoa_MenuBar* bar = KivGrund_MenuBar();
    if (bar && bar->PerformKeyEquivalent(e.character, e.mods)) return;
    if (e.virtualKey == kVirtualKeyF10 && e.mods == 0 && KivGrund_PresentMenuBar()) return;
    if (cCocoa_Events* events = KivInput_Events())
        events->KeyDown({e.virtualKey, e.character, e.mods, e.time});
}

void RunFullScreenPass() {
    KivGrundState& s = KivGrund_State();
    KivHostEvent e;
    while (s.stayInFullScreen && !s.terminated && Host()->Now() - s.fullScreenLast < 0.1 &&
           Host()->WaitEvent(0, &e)) {
        KivGrund_DispatchHostEvent(e);
        FinishPendingTerminate();
    }
    if (s.terminated) return;
    KivGrund_FakeVbl();
    const double now = Host()->Now();
    if (now - s.fullScreenLast < 0.005) Host()->Sleep(0.05);
    s.fullScreenLast = now;
    if (!s.stayInFullScreen) {
        // The loop has ended: back to the frame timer.
        s.fullScreenLoop = false;
        KivGrund_Pump().StartVblTimer();
    }
    FinishPendingTerminate();
}

} // namespace

void cKiv_Grund::StartVblTimer() {
    if (mTimerRunning) return;
    mTimerRunning = true;
    mNextTick = Host()->Now() + kKivFrameInterval;
}

void cKiv_Grund::StopVblTimer() {
    mTimerRunning = false;
}

void cKiv_Grund::VblTimerFired() {
    FakeVbl();
    if (!mTimerRunning) return;
    // Ticks stay on their grid; those a long frame missed are skipped.
    mNextTick += kKivFrameInterval;
    const double now = Host()->Now();
    if (mNextTick <= now)
        mNextTick += std::ceil((now - mNextTick) / kKivFrameInterval + 1e-9) * kKivFrameInterval;
}

void cKiv_Grund::FakeVbl() {
    KivGrundState& s = KivGrund_State();
    if (!s.launched) return;
    KivGrund_SettleFullscreenSwitch();
    if (rGoFullscreenNextVblF) {
        rGoFullscreenNextVblF = false;
        KivGrund_GoFullScreen();
    }
    s.justActivated = false;
    if (cCocoa_Events* events = KivInput_Events())
        events->MyFakeEvent_PointerHoldStill(Host()->MouseEventPending(), Host()->Now());
    ++s.frames;
    if (auto frame = KivGrund_GetShellServices().OnFrame) frame();
}

void KivGrund_FakeVbl() {
    KivGrund_Pump().FakeVbl();
}

bool cKiv_GrundAppDelegate::ApplicationDidFinishLaunching() {
    KivGrundState& s = KivGrund_State();
    int32_t w = 0, h = 0;
    KivGrund_InitialWindowSize(&w, &h);
    KivHostRect main;
    KivGrund_MainDisplayRect(&main);
    if (!s.windowCreated) {
        const KivHostRect content{main.x + (main.w - w) / 2, main.y + (main.h - h) / 2, w, h};
        const std::string title = KivHost_MacRomanToUtf8(kBundleName);
        KivHost_SetDisplayLostHandler(OnDisplayLost);
        if (!Host()->CreateMainWindow(content, title.c_str(), kKivMinWindowSide,
                                      kKivMinWindowSide)) {
            std::fprintf(stderr, "wimblecraw: the main window could not be made\n");
            return false;
        }
        // A host without a native window (the tests') makes its context itself.
        if (void* native = Host()->NativeWindow()) {
            if (!cKiv_OurGLView::InitWithFrame(static_cast<SDL_Window*>(native))) {
                std::fprintf(stderr, "wimblecraw: no OpenGL view: %s\n", KivHost_GLWindowError());
                return false;
            }
        }
        s.windowCreated = true;
        int32_t x, y;
        KivGrund_GetWindowRect(&x, &y, &w, &h);
    }
    if (!s.launched) {
        KivFil_Init();
        KivLjud_Start();
        if (KivGL_Init(0) != 0) {
            std::fprintf(stderr, "wimblecraw: OpenGL could not be started\n");
            // A sound thread still running at exit would abort the process.
            KivLjud_Stop();
            return false;
        }
        if (auto init = KivGrund_GetShellServices().KivCyberFont_Init) init();
        if (s.launch) s.launch();
        s.launched = true;
        KivGrund_FakeVbl();
    }
    KivGrund_Pump().StartVblTimer();
    return true;
}

void cKiv_GrundAppDelegate::ApplicationDidBecomeActive() {
    KivGrund_SetAppActiveFlag(true);
    KivGrund_State().justActivated = true;
    Host()->Raise();
    KivGrund_OnActivationChange(1);
    KivGrund_ReapplyFullscreen();
}

void cKiv_GrundAppDelegate::ApplicationWillResignActive() {
    KivGrund_SetAppActiveFlag(false);
    KivGrund_ApplyFullscreen(false);
    KivGrund_OnActivationChange(0);
}

void cKiv_GrundAppDelegate::ApplicationWillHide() {
    KivGrund_ApplyFullscreen(false);
}

bool cKiv_GrundAppDelegate::ApplicationShouldTerminate() {
    KivGrundState& s = KivGrund_State();
    if (s.windowCreated) {
        if (Host()->IsHidden()) Host()->Unhide();
        if (!KivGrund_IsAppActive()) Host()->Raise();
    }
    if (!s.quitConfirmed) {
        // Without a desktop nobody can run a quit sequence: confirm at once.
        if (auto request = KivGrund_GetShellServices().OnQuitRequest)
            request();
        else
            KivGrund_QuitNow();
        if (!s.quitConfirmed) return false;
    }
    s.terminatePending = false;
    KivGrund_Pump().StopVblTimer();
    return true;
}

void cKiv_GrundAppDelegate::ApplicationWillTerminate() {
    KivGrund_ApplyFullscreen(false);
    KivGrund_Shutdown();
}

bool cKivCocoa_MainWinDelegate::WindowShouldClose() {
    KivGrund_Terminate();
    return false;
}

void cKivCocoa_MainWinDelegate::WindowWillMiniaturize() {
    KivGrund_HideApp();
}

void cKivCocoa_MainWinDelegate::WindowDidMove() {
    int32_t x, y, w, h;
    KivGrund_GetWindowRect(&x, &y, &w, &h);
}

void cKivCocoa_MainWinDelegate::WindowDidResize() {
    int32_t x, y, w, h;
    KivGrund_GetWindowRect(&x, &y, &w, &h);
    if (cKiv_OurGLView* view = KivGL_GetView()) view->Reshape();
}

void KivGrund_DispatchHostEvent(const KivHostEvent& e) {
    // The manager's own focus changes while it carries out a switch undo no switch.
    if (KivGrund_HoldWhileSwitchSettles(e)) return;
    switch (e.kind) {
    case KivHostEvent::MouseDown:
    case KivHostEvent::MouseUp:
    case KivHostEvent::MouseMoved:
    case KivHostEvent::MouseDragged:
    case KivHostEvent::MouseWheel:
        DispatchMouse(e);
        break;
    case KivHostEvent::KeyDown:
        DispatchKey(e);
        break;
    case KivHostEvent::BecameActive:
        KivGrund_AppDelegate().ApplicationDidBecomeActive();
        // No click made it active: a press that follows (queued with it behind a save, say)
        // is the user's drawing.
        if (e.noClick) KivGrund_State().justActivated = false;
        break;
    case KivHostEvent::ResignActive:
        KivGrund_AppDelegate().ApplicationWillResignActive();
        break;
    case KivHostEvent::Minimized:
        KivGrund_MainWinDelegate().WindowWillMiniaturize();
        break;
    case KivHostEvent::CloseRequested:
        KivGrund_MainWinDelegate().WindowShouldClose();
        break;
    case KivHostEvent::QuitRequested:
        KivGrund_Terminate();
        break;
    case KivHostEvent::Resized:
        KivGrund_MainWinDelegate().WindowDidResize();
        break;
    case KivHostEvent::Moved:
        KivGrund_MainWinDelegate().WindowDidMove();
        break;
    case KivHostEvent::Exposed:
        // What was shown is gone: the frame must draw anew, not skip as unchanged.
        if (cKiv_OurGLView* view = KivGL_GetView()) {
            view->DrawRect();
        } else {
            KivGL_BumpRedrawCount();
            KivGrund_FakeVbl();
        }
        break;
    case KivHostEvent::None:
        break;
    }
}

void KivGrund_RunLoopPass() {
    KivGrundState& s = KivGrund_State();
    cKiv_Grund& pump = KivGrund_Pump();
    if (s.fullScreenLoop) {
        RunFullScreenPass();
        return;
    }
    const double now = Host()->Now();
    if (pump.TimerRunning() && now >= pump.NextTick()) {
        pump.VblTimerFired();
        FinishPendingTerminate();
        return;
    }
    const double wait = pump.TimerRunning() ? pump.NextTick() - now : 0.1;
    KivHostEvent e;
    if (Host()->WaitEvent(wait, &e)) {
        KivGrund_DispatchHostEvent(e);
        FinishPendingTerminate();
    }
}

int KivGrund_RunApplication() {
    if (KivGrund_State().runRefused) return 1;
    // The host says why when it has no display.
    if (!Host()->Init()) return 1;
    if (!KivGrund_TakeRunLock()) return 1;
    struct Release {
        ~Release() { KivGrund_ReleaseRunLock(); }
    } release;
    if (!KivGrund_AppDelegate().ApplicationDidFinishLaunching()) return 1;
    while (!KivGrund_State().terminated) KivGrund_RunLoopPass();
    delete KivGL_GetView();
    Host()->DestroyMainWindow();
    return KivGrund_State().exitStatus;
}

void KivGrund_SetExitStatus(int status) {
    KivGrund_State().exitStatus = status;
}

int KivGrund_ExitStatus() {
    return KivGrund_State().exitStatus;
}
