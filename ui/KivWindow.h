// Windows: a rectangle in world units with a layer, an animated open and close, a mouse
// surface of hit zones and a content callback that draws it every frame.
//
// Showing, changing and closing are one operation, the content switch: the old content
// animates closed, then the new one opens. During a frame a window is deleted only by its
// delete request (the desktop deletes it after its update). Main thread only.
#pragma once

#include "ui/KivMouseSurface.h"
#include "ui/KivWindowFields.h"

#include <cstdint>

class cKiv_Desktop;
class cKiv_InterfaceGadget;
class cKiv_Keyboard;
class cKiv_SoundBank;
struct KivMenuEntry;
struct KivTourItem;

using KivWindowContent = void (*)(cKiv_Window* window);
// A panel page's content builder, called with its window every frame.
using KivPanelCallback = void (*)(cKiv_Window* window);
// Keys the value fields did not use; non-zero means used.
using KivWindowKeyCallback = int32_t (*)(cKiv_Window* window, cKiv_Keyboard* keyboard);

// KivWindowKind.
enum : int32_t {
    kKivWindowPlain = 1,
    kKivWindowPanel = 2,
    kKivWindowDialog = 3,
    kKivWindowMenu = 4,
    kKivWindowMessageBox = 5,
};
// KivWindowLayers: the sort key of the desktop's list, back to front.
enum : int32_t {
    kKivLayerPanel = 10000,
    kKivLayerPlain = 100000,
    kKivLayerPopup = 500000, // menus, dialogs, message boxes
    kKivLayerOverlay = 1000000,
};
// KivWindowState.
enum : int32_t {
    kKivWindowSteady = 0,
    kKivWindowSwitchRequested = 1,
    kKivWindowClosing = 2,
    kKivWindowOpenRequested = 3,
    kKivWindowOpening = 4,
};
// The event of an update: 0 nothing, 1 closing started or opening finished, 2 opening started.
enum : int32_t { kKivWindowEventNone = 0, kKivWindowEventEdge = 1, kKivWindowEventOpened = 2 };

class cKiv_Window {
public:
    // A window of `kind` on `desktop` (may be null), not yet linked: cKiv_Desktop::AddWindow
    // (or CreateWindow) links it.
    explicit cKiv_Window(cKiv_Desktop* desktop, int32_t kind = kKivWindowPlain);
    // Unlinks the window and lets the desktop forget every reference to it.
    virtual ~cKiv_Window();
    cKiv_Window(const cKiv_Window&) = delete;
    cKiv_Window& operator=(const cKiv_Window&) = delete;

    // Slot 2: the default animation time of the kind; slot 3: a time of the caller's until
    // the end of the next opening (0 is stored as 1e-7).
    virtual void SetDefaultAnimationTime();
    virtual void SetAnimationTime(double seconds);

    // --- Content

    // Starts the switch to `content` (null closes); it takes effect in the next update.
    void SwitchContent(KivWindowContent content);
    // A switch to no content, unless the window is pinned or kept open.
    void Close();
    void Hide() { hidden_ = 1; }
    void Unhide() { hidden_ = 0; }
    int32_t IsHidden() const { return hidden_; }
    // Asks the desktop to delete the window after its next update.
    void RequestDelete() { deleteRequest_ = 1; }
    int32_t GetDeleteRequest() const { return deleteRequest_; }
    KivWindowContent GetContent() const { return content_; }
    void SetKeyCallback(KivWindowKeyCallback callback) { keyCallback_ = callback; }

    // --- Geometry (world units; centre and size)

    void SetPosition(float x, float y);
    void SetPositionRel(float xFraction, float y);
    void SetSize(float w, float h);
    void GetSize(float* w, float* h) const;
    float GetWidth() const { return w_; }
    void SetRect(float x, float y, float w, float h);
    void GetRect(float* x, float* y, float* w, float* h) const;
    void KeepOnScreen(int32_t centre);
    void GrowHorizontally(float left, float right);
    void GrowVertically(float up, float down);
    void Grow(float left, float right, float up, float down);
    int32_t IsMouseInside() const;
    int32_t IsFullScreenSized() const { return fullScreenSized_; }

    // --- Order and identity

    void SetLayer(int32_t layer);
    int32_t GetLayer() const { return layer_; }
    // Asks the desktop to raise the window at the end of the frame.
    void BringToFront();
    int32_t IsFrontmost() const;
    cKiv_Window* GetBackMost();
    cKiv_Window* GetNextInFront() const { return inFront_; }
    cKiv_Window* GetNextBehind() const { return behind_; }
    int32_t GetSerial() const { return serial_; }
    int32_t GetKind() const { return kind_; }
    int32_t IsDialog() const { return kind_ == kKivWindowDialog; }
    int32_t IsPanelWindow() const { return kind_ == kKivWindowPanel; }
    int32_t IsMenuWindow() const { return kind_ == kKivWindowMenu; }
    cKiv_Desktop* GetDesktop() const { return desktop_; }

    // --- What the kinds answer for the desktop's lookups (none in a plain window)

    virtual const KivMenuEntry* GetMenuEntries() const { return nullptr; }
    virtual KivWindowContent GetDialogContent() const { return nullptr; }
    // Sets the flag word of every help page built by `callback`.
    virtual void FlagHelpPages(KivPanelCallback, int32_t) {}
    // The frame margin of the window's layout builder (0 without one).
    virtual float GetFrameMargin() const { return 0; }
    // The layout builder of a dialog or panel window (a dialog's normal one), else null.
    virtual cKiv_InterfaceGadget* GetNormalGadget() const { return nullptr; }
    cKiv_InterfaceGadget* GetGadget() const { return GetNormalGadget(); }

    // --- Flags

    void SetFramed(int32_t on) { framed_ = on; }
    int32_t IsFramed() const { return framed_; }
    void SetPassKeys(int32_t on) { passKeys_ = on; }
    void SetTransparent(int32_t on) { opaque_ = !on; }
    int32_t IsOpaque() const { return opaque_; }
    void SetCloseOnQuit(int32_t on) { closeOnQuit_ = on; }
    int32_t GetCloseOnQuit() const { return closeOnQuit_; }
    void SetModal(int32_t on) { modal_ = on; }
    int32_t IsModal() const { return modal_; }
    void SetCursor(int32_t preference) { cursorPreference_ = preference; }
    int32_t GetCursor() const { return cursorPreference_; }
    void SetCursorPair(const KivCursorPair* pair) { cursorPair_ = pair; }
    const KivCursorPair* GetCursorPair() const { return cursorPair_; }
    void SetClickThrough(int32_t on) { clickThrough_ = on; }
    void LatchClickThrough() { latchedClickThrough_ = clickThrough_; }
    int32_t GetClickThrough() const { return latchedClickThrough_; }
    int32_t GetLiveClickThrough() const { return clickThrough_; }
    void SetMargin(float m) { margin_ = m; }
    float GetMargin() const { return margin_; }
    void SetHoverSound(int32_t n) { surface_->SetHoverSound(n); }
    void SetPinned(int32_t on) { pinned_ = on; }
    int32_t IsPinned() const { return pinned_; }
    void SetKeepOpen(int32_t on) { keepOpen_ = on; }
    int32_t GetKeepOpen() const { return keepOpen_; }
    void SetMinimised(int32_t on) { minimised_ = on; }
    int32_t IsMinimised() const { return minimised_; }
    void SetPlaced(int32_t on) { placed_ = on; }
    int32_t IsPlaced() const { return placed_; }
    void SetEdgeFlags(int32_t x, int32_t y) { edgeX_ = x, edgeY_ = y; }
    int32_t GetEdgeFlagX() const { return edgeX_; }
    int32_t GetEdgeFlagY() const { return edgeY_; }
    void SetDefaultButton(int32_t id) { defaultButton_ = id; }
    int32_t GetDefaultButton() const { return defaultButton_; }
    // Menu windows: close after an item's callback unless it cleared this.
    void SetCloseAfterUse(int32_t on) { closeAfterUse_ = on; }
    int32_t GetCloseAfterUse() const { return closeAfterUse_; }
    int32_t GetWasFrontmost() const { return wasFrontmost_; }
    // The layout builder's notes: sized to its rows once; a drag by the frame under way, and
    // whether it moved the window.
    void SetFitted(int32_t on) { fitted_ = on; }
    int32_t IsFitted() const { return fitted_; }
    void SetFrameDrag(int32_t dragging, int32_t moved) {
        frameDragging_ = dragging, moved_ = moved;
    }
    int32_t IsFrameDragging() const { return frameDragging_; }
    int32_t WasMoved() const { return moved_; }
    // A dialog closed by a cancelling control (its deletion then restores what it edited).
    void SetCancelled(int32_t on) { cancelled_ = on; }
    int32_t IsCancelled() const { return cancelled_; }
    void ClearWasFrontmost() { wasFrontmost_ = 0; }

    // --- State

    void GetState(int32_t* state, int32_t* event) const;
    void GetFade(double* openness, double* closedness) const;
    int32_t IsClosed() const { return closed_; }
    double GetFrameTime() const { return frameTime_; }
    double GetAnimationTime() const { return animationTime_; }
    cKiv_MouseSurface* GetMouseSurface() const { return surface_; }
    cKiv_SoundBank* GetSoundBank() const;
    int32_t GetPlatformFlag() const { return altPlatform_; }
    int32_t IsNarrowScreen() const { return narrowScreen_; }
    // Stops the tours of all other windows and starts this one (nothing starts one here).
    void SetTour(const KivTourItem* tour, int32_t wholeWindow);
    void BindDragX(void (*step)(cKiv_Window*, int32_t), float a, float b);
    void BindDragY(void (*step)(cKiv_Window*, int32_t), float a, float b);

    // --- Value fields (KivWindowFields.h)

    void AddValueField(int32_t id, int32_t capacity, void* value, int32_t type, const char* unit) {
        fields_.AddValueField(id, capacity, value, type, unit);
    }
    void AddDecimalField(int32_t id, int32_t capacity, double* value, const char* unit) {
        fields_.AddDecimalField(id, capacity, value, unit);
    }
    void AddTextField(int32_t id, int32_t capacity, const char* text, void* data) {
        fields_.AddTextField(id, capacity, text, data);
    }
    KivWindowField* FindField(int32_t id) { return fields_.FindField(id); }
    const char* GetFieldText(int32_t id) { return fields_.GetFieldText(id); }
    void BindField(int32_t id, void* value) { fields_.BindField(id, value); }
    void RefreshField(int32_t id) { fields_.RefreshField(id); }
    void CommitField(int32_t id, int32_t how) { fields_.CommitField(id, how); }
    void FocusField(int32_t id, int32_t zoneId = 0) { fields_.FocusField(id, zoneId); }
    void FocusNextField() { fields_.FocusNextField(); }
    void SelectFieldText() { fields_.SelectFieldText(); }
    void InsertFieldText(const char* text) { fields_.InsertFieldText(text); }
    void CopyFieldSelection() { fields_.CopyFieldSelection(); }
    void SetFieldCallback(KivFieldCallback callback) { fields_.SetFieldCallback(callback); }
    int32_t EditFieldKey(const cKiv_Keyboard* keyboard) { return fields_.EditFieldKey(keyboard); }
    cKiv_WindowFields& Fields() { return fields_; }

    // --- Per frame and keys (the desktop's)

    // Updates and draws the window; returns the window that was in front of it.
    cKiv_Window* Update(double dt);
    void ClearUpdated() { updatedThisFrame_ = 0; }
    // 1 when the key was used (or swallowed); 0 lets it go on to the windows behind.
    int32_t HandleKey(cKiv_Keyboard* keyboard);

private:
    friend class cKiv_Desktop;
    void RefreshFlags();
    // Growth toward the low (left, bottom) and high (right, top) ends of one axis, stopped by
    // the panel windows beside it and by the screen.
    void GrowAlong(bool vertical, float towardLow, float towardHigh);

    int32_t framed_ = 1;
    int32_t serial_;
    int32_t wasFrontmost_ = 0;
    int32_t state_ = kKivWindowSteady;
    int32_t event_ = kKivWindowEventNone;
    int32_t closed_ = 0;
    double remaining_ = 0;
    double animationTime_ = 0;
    double closedness_ = 0, openness_ = 0;
    double frameTime_ = 0;
    KivWindowContent content_ = nullptr, nextContent_ = nullptr;
    KivWindowKeyCallback keyCallback_ = nullptr;
    cKiv_MouseSurface* surface_;
    cKiv_Window* behind_ = nullptr;
    cKiv_Window* inFront_ = nullptr;
    cKiv_Desktop* desktop_;
    int32_t passKeys_ = 0;
    int32_t hidden_ = 0;
    int32_t opaque_ = 1;
    int32_t cursorPreference_ = 1;
    const KivTourItem* tour_ = nullptr;
    int32_t tourIndex_ = 0;
    double tourTimer_ = 7.0;
    float x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    int32_t clickThrough_ = 0, latchedClickThrough_ = 0;
    int32_t updatedThisFrame_ = 0;
    int32_t deleteRequest_ = 0;
    float margin_ = 0;
    int32_t defaultButton_ = 0;
    int32_t modal_ = 0;
    int32_t kind_;
    int32_t closeOnQuit_ = 0;
    int32_t keepOpen_ = 0;
    int32_t pinned_ = 1;
    int32_t minimised_ = 0;
    int32_t placed_ = 0;
    const KivCursorPair* cursorPair_ = nullptr;
    uint8_t fullScreenSized_ = 1;
    uint8_t altPlatform_ = 0, narrowScreen_ = 0;
    uint8_t tourWholeWindow_ = 0;
    int32_t edgeX_ = 0, edgeY_ = 0;
    int32_t layer_ = kKivLayerPlain;
    int32_t closeAfterUse_ = 1;
    int32_t fitted_ = 0, frameDragging_ = 0, moved_ = 0, cancelled_ = 0;
    cKiv_WindowFields fields_{this};
};

// The screen in world units (the view's plane; 0 before the view has a size).
float KivWindow_ScreenWidth();
float KivWindow_ScreenHeight();
// The next window serial; back to 1 for tests.
void KivWindow_ResetSerialsForTests();
