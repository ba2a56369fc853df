// The popup help: the desktop's delayed tooltip, drawn after every window.
//
// Only what the desktop, the windows and the zones ask of it exists so far: its per-frame
// clearing, its hold and force flags and the shown id. Requests, timing and drawing come
// with the popup help itself (docs/seams.md).
#pragma once

#include <cstdint>

class cKiv_Font;
class cKiv_Window;

class cKiv_PopupHelp {
public:
    explicit cKiv_PopupHelp(cKiv_Font* font) : font_(font) {}
    virtual ~cKiv_PopupHelp() = default;

    // Keeps the help and its request across frames (forced help).
    bool IsHeld() const { return held_ != 0; }
    // Start of every frame, unless held: help shows only while an element keeps asking.
    void ClearFrameRequest();
    // A window that is opening or closing suppresses the request (unless held).
    void ClearRequest();
    // The per-window suppression after a window's content has run.
    void WindowUpkeep(cKiv_Window* window);
    // Once per frame after the windows.
    void Frame(double dt);
    // A press restarts the hover count (unless held).
    void ResetTimer();
    // The help mode set by the help zone for the event being dispatched.
    bool IsForced() const { return helpMode_ != 0; }
    void ClearForce() { helpMode_ = 0; }
    int32_t GetShownId() const { return shownId_; }
    cKiv_Font* GetFont() const { return font_; }
    // Drops whatever is shown or held.
    void Reset();

private:
    cKiv_Font* font_;
    uint8_t held_ = 0;
    uint8_t helpMode_ = 0;
    uint8_t requestPending_ = 0;
    int32_t shownId_ = 0;
    double timer_ = 0;
};

// The desktop's popup help (null before the desktop exists).
extern cKiv_PopupHelp* gKiv_PopupHelp;
