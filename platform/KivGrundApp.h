// The shell's objects: the frame pump, the application's delegate and the main window's
// delegate, and the state they share. Internal to platform/ (and its tests).
#pragma once

#include "host/HostApp.h"

#include <cstdint>

// The frame pump: a repeating 1/120 s timer on the event loop's clock. A late frame delays
// the next (missed ticks are skipped, never run in a burst).
class cKiv_Grund {
public:
    void StartVblTimer();
    void StopVblTimer();
    bool TimerRunning() const { return mTimerRunning; }
    // The next tick's time; meaningful while the timer runs.
    double NextTick() const { return mNextTick; }
    // The timer's tick: one frame, then the next tick.
    void VblTimerFired();
    void FakeVbl();
    void GoFullscreenNextVbl() { rGoFullscreenNextVblF = true; }
    bool rGoFullscreenNextVblF = false;

private:
    bool mTimerRunning = false;
    double mNextTick = 0;
};

class cKiv_GrundAppDelegate {
public:
    // Creates the main window, runs the first-launch initialisation once and starts the
    // frame timer; false when no window could be made.
    bool ApplicationDidFinishLaunching();
    void ApplicationDidBecomeActive();
    void ApplicationWillResignActive();
    void ApplicationWillHide();
    // The quit handshake: true to terminate now, false to cancel.
    bool ApplicationShouldTerminate();
    void ApplicationWillTerminate();
    bool ApplicationShouldTerminateAfterLastWindowClosed() { return true; }
    uint8_t mDidMainActivationF = 0;
};

class cKivCocoa_MainWinDelegate {
public:
    // Closing the window asks to quit; the window itself stays.
    bool WindowShouldClose();
    void WindowWillMiniaturize();
    void WindowDidMove();
    void WindowDidResize();
};

// The state of the shell (process globals of the engine).
struct KivGrundState {
    void (*launch)() = nullptr;
    void (*shutdown)() = nullptr;
    void (*activation)(int32_t) = nullptr;
    bool launched = false;
    bool shutDown = false;
    bool quitConfirmed = false;
    bool terminatePending = false; // QuitNow ran: terminate after the current frame
    bool terminated = false;       // the loop ends
    bool runRefused = false;       // the start found it cannot run
    bool dataFolderTold = false;   // the start's box said the data folder cannot be had
    int exitStatus = 0;            // what the loop returns when it ends normally
    int32_t lastReportedActivation = 1;
    uint32_t systemVersion = 0;
    float windowScreenFraction = 0.67f;
    int32_t aspectW = 4, aspectH = 3;
    KivHostRect windowRect{0, 0, 800, 600};
    bool windowCreated = false;
    // The click that activates the window, and its release, reach no handler.
    bool justActivated = false;
    uint32_t swallowedButtons = 0;
    uint64_t frames = 0;
    // Full screen.
    int32_t fullscreenWish = 0;
    bool inFullScreen = false; // the window is full screen
    bool stayInFullScreen = false;
    bool fullScreenLoop = false; // the event loop paces frames itself
    double fullScreenLast = 0;
    // A switch the window manager is carrying out: the focus it moves away and back meanwhile
    // (and a hide it seems to make) are held, and only the last of them counts once it is done.
    bool switchSettling = false;
    bool settlingOn = false; // the switch was to full screen
    double settleStart = 0;  // when it was asked for
    double settledSince = 0; // when the manager was first seen done with it; 0 not yet
    int8_t heldFocus = 0;    // +1 gained, -1 lost, 0 no change while it settles
    bool heldFocusNoClick = false;
    bool heldMinimize = false;
    bool hideInProgress = false;
    int32_t cursorLevel = 1;
    int32_t cursorHides = 0;
};

KivGrundState& KivGrund_State();
cKiv_Grund& KivGrund_Pump();
cKiv_GrundAppDelegate& KivGrund_AppDelegate();
cKivCocoa_MainWinDelegate& KivGrund_MainWinDelegate();

// The main display's rectangle (from the top left of the screen coordinates when the host
// knows only its size); false when not even that is known.
bool KivGrund_MainDisplayRect(KivHostRect* r);

// One pass of the event loop: a timer frame when due, else one event (waiting until the
// next tick), or one full-screen loop pass.
void KivGrund_RunLoopPass();
// Hands one host event to the delegates and the event converter.
void KivGrund_DispatchHostEvent(const KivHostEvent& e);
// Full screen on and off (the window, the pacing and the timer).
void KivGrund_GoFullScreen();
void KivGrund_GoWindowed();
// Once a frame: ends the settling of a switch once the manager has carried it out and the
// focus is back (or a while after that when it stays away, or at a deadline), then hands on
// the focus change or hide held meanwhile.
void KivGrund_SettleFullscreenSwitch();
// A focus change or hide that comes while a switch settles is held: true when `e` was.
bool KivGrund_HoldWhileSwitchSettles(const KivHostEvent& e);
