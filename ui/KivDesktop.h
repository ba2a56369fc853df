// The desktop: the one window manager. It owns the list of windows back to front by layer;
// every frame it updates and draws the windows that can be seen, draws the popup help, runs
// at most one busy job and presents. Between frames it routes mouse reports and keys to the
// windows from the front, and it runs the quit sequence before the platform may terminate.
//
// The platform, which lies below, reaches it through its service table (ui/KivUiShell.h:
// cKiv_Desktop::OnQuitRequest, cKiv_Desktop::OnKeyReport) and through the mouse handler
// cKiv_Desktop::OnMouseReport that the constructor registers. Main thread only.
#pragma once

#include "platform/KivInput.h"
#include "ui/KivWindow.h"

#include <cstdint>
#include <limits>

class cKiv_Font;
class cKiv_InterfaceGadget;
class cKiv_Window_Dialog;
class cKiv_Window_Panel;
class cKiv_PopupHelp;
class cKiv_SoundBank;
class cKiv_TextDisplay_SpriteQuad;

// The current key: one record for the whole process, made by the first desktop.
class cKiv_Keyboard {
public:
    virtual ~cKiv_Keyboard() = default;
    uint8_t GetChar() const { return character_; }
    int32_t GetKey() const { return key_; }
    int32_t GetModifiers() const { return modifiers_; }
    void Set(uint8_t character, int32_t key, int32_t modifiers) {
        character_ = character, key_ = key, modifiers_ = modifiers;
    }

private:
    uint8_t character_ = 0; // Mac Roman, 0 when none
    int32_t key_ = 0;       // KivKeyCode
    int32_t modifiers_ = 0; // KivModifierBits
};
extern cKiv_Keyboard* gKiv_Keyboard;

// A deferred job: called two frames after it was queued, with its window (null when it had
// none or the window has gone), that window's zone whose id is the value (null when gone)
// and the value itself.
using KivBusyJob = void (*)(cKiv_Window* window, KivMouseZone* zone, intptr_t value);
// Results of RunWithBusyMessage and RunWithBusyText.
enum : int32_t {
    kKivBusyRefused = 0, // another request waits or runs: do nothing
    kKivBusyQueued = 1,  // return at once; the job is called two frames later
    kKivBusyRunNow = 2,  // the caller is the job being run: do the work now
};
// Run when a quit begins: 1 goes on with the quit; 0 holds it (the application has told the
// user why, say work it could not save), and the desktop goes on working as before.
using KivQuitCallback = int32_t (*)();
using KivKeyHook = int32_t (*)(class cKiv_Desktop* desktop, cKiv_Keyboard* keyboard);

class cKiv_Desktop {
public:
    // The one desktop: stores itself in gKiv_Desktop, registers the mouse handler, makes the
    // keyboard record (once), the popup help, the sound bank and the message display.
    explicit cKiv_Desktop(cKiv_Font* font);
    // Deletes the sound bank and the message display; windows stay (they lose their desktop).
    virtual ~cKiv_Desktop();
    cKiv_Desktop(const cKiv_Desktop&) = delete;
    cKiv_Desktop& operator=(const cKiv_Desktop&) = delete;

    // --- Settings

    void SetAnimationTime(double seconds); // 0 is stored as 1e-7
    double GetAnimationTime() const { return windowTime_; }
    double GetDialogTime() const { return dialogTime_; }
    double GetPanelTime() const { return panelTime_; }
    void SetQuitCallback(KivQuitCallback callback) { quitCallback_ = callback; }
    void SetKeyHook(KivKeyHook hook) { keyHook_ = hook; }
    void SetManageFrame(uint8_t on) { manageFrame_ = on; }
    void SetClearEachFrame(int32_t on) { clearEachFrame_ = on; }
    void SetIdleSleep(uint8_t on) { idleSleep_ = on; }
    // The application's activation; a deactivation while quitting confirms the quit.
    void SetActive(int32_t active);
    int32_t IsActive() const { return active_; }
    // Whether a frame has work: the desktop is active, or a job queued while it was not (an
    // undo by the keys with the pointer off the window) is still to run and be shown.
    bool WantsFrame() const { return active_ || busyState_ != 0 || jobToShow_; }
    void SetDefaultCursorPair(const KivCursorPair* pair) { defaultCursorPair_ = pair; }
    const KivCursorPair* GetDefaultCursorPair() const { return defaultCursorPair_; }
    cKiv_SoundBank* GetSoundBank() const { return soundBank_; }
    cKiv_Font* GetFont() const { return font_; }
    cKiv_PopupHelp* GetPopupHelp() const { return popupHelp_; }
    cKiv_TextDisplay_SpriteQuad* GetMessageDisplay() const { return messageDisplay_; }
    int32_t IsQuitting() const { return quitting_; }
    // Draw the next frame (the picture view calls it when it invalidates).
    void Wake() { idleTime_ = 0; }
    double GetIdleTime() const { return idleTime_; }
    double GetIdleLimit() const { return idleLimit_; }
    static int32_t IsNarrowScreen();
    int32_t GetPlatformFlag() const { return altPlatform_; }
    int32_t GetNarrowFlag() const { return narrowScreen_; }
    // Loads the cursors of the Data folder's "Cursors" (numbered from 1); stops quietly when
    // the folder is missing. `names` ends with a null.
    void LoadCursors(const char* const* names);

    // --- Per frame and input

    void Frame(double dt);
    // The registered mouse handler: the mouse walk on the global desktop.
    static void OnMouseReport(KivStructMouseReport* report);
    void WalkMouse(KivStructMouseReport* report);
    // The platform's key entry: fills the keyboard record and routes it.
    static void OnKeyReport(KivKeyReport* report);
    // A key made at `time` (monotonic seconds), as the mouse reports give theirs.
    void RouteKey(cKiv_Keyboard* keyboard, double time = 0);

    // --- Deferred work

    // Text by kind: 1 loading, 2 working, 3 loading and converting, else "Please wait.".
    int32_t RunWithBusyMessage(KivBusyJob job, cKiv_Window* window, intptr_t value, int32_t kind);
    int32_t RunWithBusyText(KivBusyJob job, cKiv_Window* window, intptr_t value, const char* text);
    // 0 none, 2 requested, 1 message drawn and the job waiting.
    uint8_t GetBusyState() const { return busyState_; }
    // The job being run by the busy step (null outside it).
    KivBusyJob GetRunningJob() const { return runningJob_; }
    int32_t GetInputBlock() const { return inputBlock_; }
    void DrawBusyMessage(const char* text);
    static const char* BusyTextOfKind(int32_t kind);

    // --- Windows

    cKiv_Window* CreateWindow();
    // A value dialog (either builder may be null: the defaults) linked at the front, sorted.
    cKiv_Window_Dialog* CreateDialog(cKiv_InterfaceGadget* gadget, cKiv_InterfaceGadget* compact);
    // A tabbed panel window linked at the front and sorted (behind the plain windows).
    cKiv_Window_Panel* CreatePanelWindow(cKiv_InterfaceGadget* gadget);
    cKiv_Window* OpenWindow(KivWindowContent content);
    // Links a new window in front of the front-most one and sorts it by layer.
    void AddWindow(cKiv_Window* window);
    // Recomputes the list's ends from `member` and moves the front-most window back to its
    // layer.
    void SortFrontWindow(cKiv_Window* member);
    cKiv_Window* GetFrontMost() const { return front_; }
    cKiv_Window* GetBackMost() const { return back_; }
    cKiv_Window* FindMenuWindow(const KivMenuEntry* table) const;
    cKiv_Window* FindDialog(KivWindowContent content) const;
    // The window under the pointer at the last report (drags excluded when non-zero).
    cKiv_Window* FindMouseWindow(int32_t excludeDrags) const;
    // Sets the flag word of every help page built by `callback`, in every panel window.
    void FlagPanels(int32_t value, KivPanelCallback callback);
    cKiv_Window* GetRaiseRequest() const { return raiseRequest_; }
    void SetRaiseRequest(cKiv_Window* window) { raiseRequest_ = window; }
    // Links a new window directly in front of the last window below the overlays counted
    // from `caller` (at the front without one), then sorts the list.
    void AddWindowAfter(cKiv_Window* window, cKiv_Window* caller);

    // --- The pointer

    // The world position of the last report, and its pixels (from the view's top left).
    void GetPointer(float* x, float* y) const;
    void GetPointerPixels(int32_t* x, int32_t* y) const;
    void GetLastPressPosition(float* x, float* y) const;
    const KivStructMouseReport& GetLastReport() const { return lastReport_; }
    const KivStructMouseReport& GetLastPressReport() const { return lastPressReport_; }
    // The surface that holds the current press (drags and the release go to it).
    cKiv_MouseSurface* GetPressedSurface() const { return pressedSurface_; }
    void CapturePress(cKiv_MouseSurface* surface, const KivStructMouseReport& r, float x, float y);
    void ReleaseCapture(cKiv_MouseSurface* surface);
    void RequestCursor(int32_t cursor) { requestedCursor_ = cursor; }
    int32_t GetRequestedCursor() const { return requestedCursor_; }
    int32_t GetCurrentCursor() const { return currentCursor_; }

    // --- Quitting

    void Quit();
    // The platform's terminate request: Quit on the global desktop.
    static void OnQuitRequest();
    // Content of a window that closes on quit: clears its mark and hides it.
    static void HideWhenClosed(cKiv_Window* window);
    static void DrawQuitMessage(cKiv_Window* window);

private:
    friend class cKiv_Window;
    static constexpr double kInputNever = std::numeric_limits<double>::infinity();
    // Whether input made at `time` is ignored after a busy request.
    bool InputBlocked(double time) const;
    // The quit callback; false when it held the quit.
    bool BeginQuit();
    void ConfirmQuit();
    void StepBusyJob();
    void ApplyRaiseRequest();
    cKiv_Window* FindStartWindow() const;
    int32_t Request(KivBusyJob job, cKiv_Window* window, intptr_t value, const char* text);
    // A window is going: forget every reference to it.
    void Forget(cKiv_Window* window);

    uint32_t busyColour_ = 0xffff00;
    uint32_t busyShadowColour_ = 0x000000;
    uint8_t narrowScreen_ = 0;
    uint8_t altPlatform_ = 0;
    cKiv_Window* front_ = nullptr;
    cKiv_Window* back_ = nullptr;
    cKiv_Window* raiseRequest_ = nullptr;
    int32_t active_ = 1;
    int32_t inputBlock_ = 0;
    // Input made once the frame that shows what a busy job did is on the screen is taken,
    // though the frame after it, which ends the block, has not come yet (a long save on
    // leaving the window, or a machine whose cores are busy, may hold it).
    double inputFrom_ = kInputNever;
    uint8_t framesToShowJob_ = 0; // drawn frames whose end shows the job's result
    KivStructMouseReport lastPressReport_{};
    KivStructMouseReport lastReport_{};
    cKiv_MouseSurface* pressedSurface_ = nullptr;
    float pressX_ = 0, pressY_ = 0;
    float pointerX_ = 0, pointerY_ = 0;
    const KivCursorPair* defaultCursorPair_ = nullptr;
    int32_t currentCursor_ = 0, requestedCursor_ = -1;
    cKiv_Font* font_;
    cKiv_SoundBank* soundBank_;
    cKiv_PopupHelp* popupHelp_;
    double windowTime_ = 1.5, dialogTime_ = 1.0, panelTime_ = 0.5;
    int32_t quitting_ = 0;
    KivQuitCallback quitCallback_ = nullptr;
    KivKeyHook keyHook_ = nullptr;
    const char* busyText_ = nullptr;
    uint8_t busyState_ = 0;
    uint8_t jobToShow_ = 0; // a job ran: the next frame draws what it did
    KivBusyJob busyJob_ = nullptr;
    cKiv_Window* busyWindow_ = nullptr;
    intptr_t busyValue_ = 0;
    KivBusyJob runningJob_ = nullptr;
    cKiv_TextDisplay_SpriteQuad* messageDisplay_;
    double idleTime_ = 0;
    double idleLimit_;
    int32_t redrawSeen_ = 0;
    uint8_t manageFrame_ = 0;
    uint8_t idleSleep_ = 0;
    int32_t clearEachFrame_ = 0;
    int32_t windowUnderPointer_ = 0, windowUnderPointerNoDrags_ = 0;
    uint8_t quitAnswered_ = 0;
    // The next window of the frame's walk and of the mouse walk: a window deleted under a
    // walk hands its place on instead of leaving a freed pointer.
    cKiv_Window* frameWalkNext_ = nullptr;
    cKiv_Window* mouseWalkNext_ = nullptr;
};

// The one desktop, null until the application creates it.
extern cKiv_Desktop* gKiv_Desktop;

// For tests: deletes the desktop with every window, the popup help and the keyboard record.
void KivDesktop_ResetForTests();
