// The popup help: the desktop's delayed tooltip, drawn after every window.
//
// Every frame the element under the pointer asks for up to three lines of help for its zone
// (Request); once the same lines have been asked for, for the same zone, during 1.5 s, the
// help shows as a dark box with light edges beside the zone, with a triangle pointing at the
// zone. The help zone callback forces the help of its zone at once and holds it until a
// request for another zone or window arrives. The help copies the lines it is given, so a
// text formatted into a caller's buffer need not outlive the call.
#pragma once

#include "ui/KivMouseZone.h"

#include <cstdint>
#include <memory>
#include <string>

class cKiv_Font;
class cKiv_InterfaceShape;
class cKiv_TextDisplay;
class cKiv_Window;

// Where the last Frame put the help (for tests and callers that avoid it).
struct KivPopupPlacement {
    bool drawn = false;
    float x = 0, y = 0, width = 0, height = 0; // the box
    bool triangle = false, triangleDown = false;
    float triangleX = 0, triangleY = 0, triangleSize = 0;
    float textX = 0, textY = 0;
};

class cKiv_PopupHelp {
public:
    static constexpr double kDelay = 1.5;
    static constexpr double kForcedTimer = 10000;
    static constexpr int32_t kBufferSize = 10000;

    // The text is drawn with the desktop's font, or the vector font without one.
    explicit cKiv_PopupHelp(cKiv_Font* font);
    virtual ~cKiv_PopupHelp();
    cKiv_PopupHelp(const cKiv_PopupHelp&) = delete;
    cKiv_PopupHelp& operator=(const cKiv_PopupHelp&) = delete;

    // --- Asking for help (every frame, while the element is under the pointer)

    // Help for the zone at (x, y) of size w x h; z and the depth are not used. Lines may be
    // null; they are joined without separators (a line that wants a break carries "\r").
    void Request(float x, float y, float z, float w, float h, float d, const char* line1,
                 const char* line2, const char* line3, int32_t id);
    void Prepare(float x, float y, float w, float h, const char* line1, const char* line2,
                 const char* line3, int32_t id);
    // A tour step: one text; no triangle when the zone has no callback or the id is 0.
    void ShowTourItem(float x, float y, float w, float h, const char* text, int32_t id);
    // Zone callback: shows the zone's own help at once and keeps it up.
    static void HelpZoneCallback(cKiv_Window* window, KivMouseZone* zone);

    // --- The frame (the desktop's and the windows')

    // Start of every frame, unless held: help shows only while an element keeps asking.
    void ClearFrameRequest();
    // A window that is opening or closing suppresses the request (unless held).
    void ClearRequest();
    // After a window's content: a zone just pressed shows no help for 3 s, nor while dragging.
    void WindowUpkeep(cKiv_Window* window);
    // Once per frame after the windows: timing and drawing.
    void Frame(double dt);
    // A press restarts the hover count (unless held).
    void ResetTimer();

    // --- State

    bool IsHeld() const { return held_ != 0; }
    // The help mode set by the help zone for the event being dispatched.
    bool IsForced() const { return helpMode_ != 0; }
    void ClearForce() { helpMode_ = 0; }
    int32_t GetShownId() const { return shown_.id; }
    // The last request of this frame with a line (0 and empty lines when none); cleared when
    // the frame starts.
    int32_t GetRequestedId() const { return requested_.id; }
    const std::string& GetRequestedLine(int32_t i) const { return requested_.lines.text[i % 3]; }
    cKiv_Font* GetFont() const { return font_; }
    void SetEnabled(int32_t on) { enabled_ = on; }
    int32_t IsEnabled() const { return enabled_; }
    // On: the text height is 0.35 of the zone's height; off: the fixed height (0.02).
    void SetRelativeHeight(int32_t on) { relativeHeight_ = on; }
    double GetTimer() const { return timer_; }
    const KivPopupPlacement& LastPlacement() const { return placement_; }
    // Drops whatever is shown or held.
    void Reset();

private:
    // Up to three lines, copied; a missing line differs from an empty one.
    struct Lines {
        std::string text[3];
        bool given[3] = {false, false, false};
        bool Any() const { return given[0] || given[1] || given[2]; }
        bool operator==(const Lines&) const = default;
    };
    // A request: the zone, the anchor and side, the lines and where it came from.
    struct HelpRequest {
        float zoneX = 0, zoneY = 0, zoneW = 0, zoneH = 0;
        float anchorX = 0, anchorY = 0, textHeight = 0.05f;
        int32_t side = 0;
        Lines lines;
        int32_t id = 0, pointer = 0;
        cKiv_Window* window = nullptr;
    };
    // Joins the lines into the text buffer (cut to it) and measures the block at `height`.
    bool JoinAndMeasure(const Lines& lines, float height, float* w, float* h);
    void Draw();

    cKiv_Font* font_;
    HelpRequest shown_, pending_, requested_;
    Lines timedLines_;
    int32_t timedId_ = 0;
    std::string buffer_;
    std::unique_ptr<cKiv_TextDisplay> display_;
    std::unique_ptr<cKiv_InterfaceShape> box_;
    uint32_t fillColour_ = 0x002000, edgeColour_ = 0xffa0ffff;
    uint8_t requestPending_ = 0;
    uint8_t helpMode_ = 0;
    int32_t enabled_ = 1;
    int32_t relativeHeight_ = 0;
    float fixedTextHeight_ = 0.02f;
    int32_t forcedId_ = 0;
    cKiv_Window* forcedWindow_ = nullptr;
    double timer_ = 0;
    uint8_t held_ = 0;
    KivPopupPlacement placement_;
};

// The desktop's popup help (null before the desktop exists).
extern cKiv_PopupHelp* gKiv_PopupHelp;
