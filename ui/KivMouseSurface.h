// The mouse surface of a window: the zones its content registered in this frame and the
// last, and the dispatch of mouse reports to them between frames.
//
// Immediate mode: the content registers every zone again each frame and gets back the state
// the same id had in the previous frame. Coordinates are world units relative to the
// surface's centre (the window's), y up. Main thread only.
#pragma once

#include "platform/KivInput.h"
#include "ui/KivMouseZone.h"

#include <cstdint>
#include <deque>
#include <unordered_map>

class cKiv_Desktop;

// A drag binding of one axis (stored; it acts only on the alternative platform, which this
// build never is).
struct KivDragBinding {
    bool on = false;
    void (*step)(cKiv_Window* window, int32_t direction) = nullptr;
    float rangeA = 0, rangeB = 0;
    float threshold1 = 0.04f, threshold2 = 0.08f;
};

class cKiv_MouseSurface {
public:
    explicit cKiv_MouseSurface(cKiv_Window* window);
    virtual ~cKiv_MouseSurface() = default;
    cKiv_MouseSurface(const cKiv_MouseSurface&) = delete;
    cKiv_MouseSurface& operator=(const cKiv_MouseSurface&) = delete;

    // --- Registration while the content draws

    // Stores a copy of `zone` (id 0 stores nothing: null and 0). Returns the state the id had
    // in the previous frame; `stored` gets the record, which stays put until the list is
    // dropped two frames later.
    int32_t RegisterZone(const KivMouseZone& zone, KivMouseZone** stored = nullptr);
    void ClearZones() {
        current_.clear();
        currentIndex_.clear();
    }
    int32_t HasZones() const { return current_.empty() ? 0 : 1; }
    void ClearStates();
    // The first record of the current list with this id, or null.
    KivMouseZone* FindZone(int32_t id);
    // The first record of the previous frame's list with this id, or null.
    const KivMouseZone* FindPreviousZone(int32_t id) const;
    int32_t ZoneCount() const { return int32_t(current_.size()); }

    // --- The frame (driven by the window's update)

    void SetRect(float x, float y, float w, float h);
    void GetSize(float* w, float* h) const;
    // Follow-view size, pointer history, and the swap of the two lists.
    void BeginFrame(double dt);
    void SetInputEnabled(int32_t on) { inputEnabled_ = on; }
    int32_t IsInputEnabled() const { return inputEnabled_; }
    void SetOpaque(int32_t on) { opaque_ = on; }
    void SetHoverSound(int32_t n) { hoverSoundNumber_ = n; }
    double GetFrameStep() const { return frameStep_; }

    // --- Reports and dispatch

    // Takes the report and dispatches it; 1 when it was taken.
    int32_t OnMouseReport(KivStructMouseReport* report);
    int32_t DispatchZones();
    // Whether a plane point (world units) lies inside the surface: left and bottom edges
    // open, right edge open, top edge closed.
    bool ContainsPlanePoint(float px, float py) const;

    // --- Activation by keys and menus

    // Fires the first zone with this id as a plain left press; 1 when a callback ran.
    int32_t ActivateZone(int32_t id);
    // Shows a pending activation in this frame's zones; 1 when one was applied.
    int32_t ApplyPendingActivation();
    int32_t IsPlainLeftPress() const;

    // --- Queries for elements and callbacks

    void LocalToPlane(float* x, float* y) const;
    void PlaneToLocal(float* x, float* y) const;
    // The current report's position in the plane, relative to the surface's centre.
    void MouseLocal(float* x, float* y) const;
    // MouseLocal relative to the first zone with this id (the surface's centre when none).
    void MouseInZone(int32_t id, float* x, float* y) const;
    void ResetDrag(int32_t keepBindings);
    void SetPassOn(uint8_t on) { passOn_ = on; }
    // The zone the current press started on (0 when none) and how many quick presses hit it.
    int32_t GetPressedZoneId() const { return pressedId_; }
    int32_t GetHeldZoneId() const { return heldId_; }
    int32_t GetClickCount() const { return clickCount_; }
    int32_t GetHoveredZoneId() const { return hoveredId_; }
    const KivStructMouseReport& GetPressReport() const { return pressReport_; }
    const KivStructMouseReport& GetCurrentReport() const { return currentReport_; }
    bool IsPointerInside() const { return inside_; }
    void GetPointer(float* x, float* y) const;
    void GetPressPosition(float* x, float* y) const;
    void GetPressOffset(float* x, float* y) const;
    KivDragBinding& DragBinding(int axis) { return drag_[axis & 1]; }
    cKiv_Window* GetWindow() const { return window_; }

private:
    cKiv_Desktop* Desktop() const;
    void TakeReport(const KivStructMouseReport& r);
    bool Hits(const KivMouseZone& z, float px, float py) const;
    void Fire(KivMouseZone& z);
    void RequestCursor(int32_t cursor);
    void PlaySound(int32_t n);
    void PushHistory(float x, float y);

    double frameStep_ = 0;
    // Both lists are kept and reused; a deque never moves its records when it grows.
    std::deque<KivMouseZone> current_, previous_;
    // id -> index of its first record in the previous list: registration is a lookup, not a
    // scan per row.
    std::unordered_map<int32_t, uint32_t> previousIndex_;
    // The same for the list being registered, so an element finds its own record at once.
    std::unordered_map<int32_t, uint32_t> currentIndex_;
    int32_t inputEnabled_ = 0;
    int32_t opaque_ = 0;
    int32_t pendingActivation_ = 0;
    KivStructMouseReport pressReport_{}, currentReport_{};
    int32_t heldId_ = 0;
    int32_t pressedId_ = 0, pressedFiresWhileHeld_ = 0, clickCount_ = 0;
    float pressX_ = 0, pressY_ = 0, pressOffX_ = 0, pressOffY_ = 0, recordedX_ = 0, recordedY_ = 0;
    int32_t hoveredId_ = 0;
    float hoverOffX_ = 0, hoverOffY_ = 0;
    float pointerX_ = 0, pointerY_ = 0;
    cKiv_Window* window_;
    int32_t hoverSoundNumber_ = 0;
    double historyAccum_ = 0;
    uint8_t passOn_ = 0, followView_ = 1;
    bool inside_ = false;
    double lastPressTime_ = -1e300;
    KivDragBinding drag_[2];
    int32_t gestureSteps_[2] = {3, 4}; // step sounds of the drag gesture
    float x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    float historyX_[100] = {}, historyY_[100] = {};
    int32_t historyWrite_ = 0, historyFrameEnd_ = 0;
};

// The surface the window being updated registers into (null between updates).
extern cKiv_MouseSurface* gKiv_MouseSurface;

// Zone callbacks after which a menu window stays open (the popup help's help zone, the
// message box opened from a zone); their owners register them.
void KivMouseSurface_ExemptFromMenuRule(KivZoneCallback callback);
