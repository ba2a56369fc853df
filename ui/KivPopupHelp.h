// The popup help: the desktop's delayed tooltip, drawn after every window.
//
// Only what the desktop, the windows, the zones and the buttons ask of it exists so far: its
// per-frame clearing, its hold and force flags, the shown id and the request of the frame.
// Timing and drawing come with the popup help itself (docs/seams.md).
#pragma once

#include <cstdint>
#include <string>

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
    // A hovered element asks for its help: its plane position, size and depth, three lines
    // (null ones empty, copied here) and its zone id. Kept until the next frame starts.
    void Request(float x, float y, float w, float h, float depth, const char* const lines[3],
                 int32_t id);
    int32_t GetRequestedId() const { return requestedId_; }
    const std::string& GetRequestedLine(int32_t i) const { return requestedLines_[i % 3]; }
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
    int32_t requestedId_ = 0;
    std::string requestedLines_[3];
    float requestedRect_[5] = {}; // x, y, w, h, depth
};

// The desktop's popup help (null before the desktop exists).
extern cKiv_PopupHelp* gKiv_PopupHelp;
