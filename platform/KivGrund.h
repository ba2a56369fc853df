// The engine shell: start-up, the frame pump, activation, quit and shutdown; full screen,
// the display and the window's placement; platform queries.
//
// main calls the application's start function, which calls KivGrund_Start; then main runs
// KivGrund_RunApplication, which creates the window when launching has finished, runs a
// frame every 1/120 s and returns when the quit is confirmed and shut down. Main thread only.
#pragma once

#include "foundation/KivMemoryBudget.h"

#include <cstdint>
#include <functional>

class KivHostApp;

// The application-active flag (true at start).
bool KivGrund_IsAppActive();
void KivGrund_SetAppActiveFlag(bool active);

// The memory budget (KivGrund_GetMemoryBudgetMB) is kept in foundation/KivMemoryBudget.h.

// --- Start-up and the application's callbacks

// Stores the callbacks (the name text is not used), then builds the engine's objects:
// the frame pump, the system version, the menu bar with its application menu, the clock's
// reference, the event converter, the handle table, the random seed and the mouse
// handlers.
void KivGrund_Start(const char* nameAndVersion, void (*launch)(), void (*shutdown)());
void KivGrund_SetActivationCallback(void (*callback)(int32_t active));
// The host the shell runs on (the SDL one unless a test sets another).
void KivGrund_SetHost(KivHostApp* host);
KivHostApp* KivGrund_Host();
// Runs the event loop until the program has shut down; the exit status when it ended
// normally (0 unless set), 1 when no display or no window could be had, the program
// already runs or the start was refused.
int KivGrund_RunApplication();
// A start that cannot run (a file it needs is missing, and the caller has told so):
// KivGrund_RunApplication then ends with 1 at once, before it opens the display or takes the
// run lock, so nothing of the home is read or written.
void KivGrund_RefuseToRun();
// The program runs once per user: a run holds the lock of the data folder `subfolder` of the
// standard-folder kind `folderKind`, and that of its drawings' folder (below), from before it
// reads any of its files until it ends. A start that finds either held touches none of them:
// it says that `appName` already runs (in a box and on standard error), brings the running
// window forward and ends with 1. Where a folder cannot be locked (no locks on its file
// system) the run goes on unguarded and says so, naming the folder, in a box and on standard
// error. Where the data folder cannot be made or opened (what stands in its way named) the
// start says so in a box and on standard error while the drawings' folder is fine, else on
// standard error only (the start's message about saving tells the user).
void KivGrund_SetSingleRun(int32_t folderKind, const char* subfolder, const char* appName);
// The drawings' folder, locked besides the data folder, so that a data folder renamed or
// deleted under a run still leaves its drawings to it alone.
void KivGrund_SetSingleRunDrawings(int32_t folderKind, const char* subfolder);
// Takes those locks (true when there is none to take, or none can be had and the box telling
// so was answered); false, once told, when another run holds it or a request to end the
// process closed that box.
bool KivGrund_TakeRunLock();
// Whether the last KivGrund_TakeRunLock told in its box that the data folder cannot be made or
// opened: what fails to be saved there for that reason is told already.
bool KivGrund_DataFolderToldAtStart();
void KivGrund_ReleaseRunLock();
// Whether the drawings' folder this run locked still stands at its path. False where the path
// names another folder or none since (the folder was moved, deleted or replaced under the run):
// what stands there now is no folder this run read, so nothing is to be read from it or written
// into it, and the folder of the path that moved is kept as the reason of the failed write
// (KivFilFailure::kMoved). True where no lock on it was taken.
bool KivGrund_DrawingsFolderInPlace();
// The same for the data folder. Moved from under the run, it is taken back where a folder at
// its path again holds this run's mark (no other run held it since; its files are written
// whole, each replacing the last); where nothing stands at its path it is safe to make anew
// while the drawings' folder stands at its path, since no other run can start then. Another
// folder there is not written into.
bool KivGrund_DataFolderInPlace();
// Takes the drawings' folder, moved from under the run and at its path again (put back, or
// copied back from another disk), as this run's own: locked anew where no other run holds it
// and it holds this run's mark, and only where `drawingsHoldWhatWasRead`, asked under its new
// lock, says it holds the drawings as this run last read or wrote them. True where it stands at
// its path (taken back or never moved); false, with nothing noted, where it is still not this
// run's. `takenBack` tells whether it was taken back by this call.
bool KivGrund_TakeBackMovedFolders(const std::function<bool()>& drawingsHoldWhatWasRead,
                                   bool* takenBack = nullptr);
// The status of an end forced by the display or the window going from under the program
// (the X server ended, the window was destroyed from outside), once what needs no display
// is saved; a quit that had already finished keeps its own status when that is higher.
constexpr int kKivDisplayLostExitStatus = 1;
// The status a normal end returns: the application sets one when it quits with work it
// could not save.
void KivGrund_SetExitStatus(int status);
int KivGrund_ExitStatus();

// --- The frame pump

// One frame: a pending full-screen switch, the pointer-rest check, the application's frame
// function. Nothing before launching has finished.
void KivGrund_FakeVbl();
// Frames run so far (the frame function's calls).
uint64_t KivGrund_FrameCount();
constexpr double kKivFrameInterval = 1.0 / 120.0;

// --- Activation, hiding and quitting

// Reports a change of activation to the application's callback; the first call it makes
// is a deactivation (the last reported state starts at 1).
void KivGrund_OnActivationChange(int32_t active);
// The terminate request (window close, the Quit item, a signal): hands it to the desktop
// until the quit is confirmed.
void KivGrund_Terminate();
// The desktop has finished quitting: confirm, and terminate after the current frame.
void KivGrund_QuitNow();
bool KivGrund_IsQuitConfirmed();
// Once, and only after launching: the shutdown callback, GL, sound, files, handles.
void KivGrund_Shutdown();
void KivGrund_ShutdownHook();
void KivGrund_ReleaseCore();
bool KivGrund_HasLaunched();
bool KivGrund_HasShutDown();

// --- Platform queries

// (major << 16) + (minor << 8) + patch level; always 10.6 or later here.
uint32_t KivGrund_GetSystemVersion();
bool KivGrund_ClearSessionOnQuit();
bool KivGrund_AltPlatformUi();
bool KivGrund_HasClickFeedback();
void KivGrund_ClickFeedback();

// --- The main window

void KivGrund_SetWindowScreenFraction(float fraction);
void KivGrund_GetWindowAspect(int32_t* w, int32_t* h);
// The initial content size: 4:3 at the screen fraction of the main display, the width a
// multiple of 16 (1920 x 1080 at 0.71 gives 1008 x 756).
void KivGrund_InitialWindowSize(int32_t* w, int32_t* h);
void KivGrund_InitialWindowSizeFor(int32_t displayW, int32_t displayH, float fraction, int32_t* w,
                                   int32_t* h);
constexpr int32_t kKivMinWindowSide = 240;
// The remembered content rectangle (top-left screen coordinates), refreshed from the window
// unless it is zoomed or full screen.
void KivGrund_GetWindowRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
// Remembers and applies a rectangle, clamped onto the display most of it lies on (the main
// display when none) and to the minimum size; a width or height of 0 or less is ignored.
void KivGrund_SetWindowRect(int32_t x, int32_t y, int32_t w, int32_t h);
void KivGrund_SetZoomed(bool zoomed);
bool KivGrund_IsZoomed();

// --- Full screen

// Remembers the wish and applies it: on from the start of the next frame, off at once. A
// switch the host refuses clears the wish.
void KivGrund_SetFullscreen(int32_t wish);
int32_t KivGrund_GetFullscreenWish();
// As KivGrund_SetFullscreen without changing the wish.
void KivGrund_ApplyFullscreen(bool on);
void KivGrund_ReapplyFullscreen();
// The "Go Fullscreen" item: the opposite of the wish.
void KivGrund_ToggleFullscreen();
bool KivGrund_IsInFullScreenMode();
// Leaves full screen at once, then hides the application (unless a hide is under way).
void KivGrund_HideApp();

// --- The display

void KivGrund_GetScreenSize(int32_t* w, int32_t* h);
struct KivGrund_DisplayMode {
    int32_t width, height;
    uint8_t bitsPerPixel, bitsPerPixelAgain;
};
void KivGrund_ReadDisplayMode(KivGrund_DisplayMode* mode);
// Shows or hides the system cursor by the change of level; level 1 always shows it.
void KivGrund_SetCursorLevel(int32_t level);

// --- For tests

// Every piece of shell state back to its process-start value (the host stays).
void KivGrund_ResetForTests();
