// Mouse and key reports: the records, the key tables, the handler table and the
// conversion of the host's events into reports.
//
// Every mouse event becomes a KivStructMouseReport handed to the handler registered for its
// happening; every key press (and every press of mouse buttons 1 to 5) becomes a
// KivKeyReport for the desktop. Main thread only.
#pragma once

#include <cstdint>

// KivModifierBits: bit 0 option, bit 1 command, bit 2 shift; bit 3 + n while platform
// mouse button n is involved (a control-click also sets bit 4).
constexpr uint16_t kKivModOption = 1;
constexpr uint16_t kKivModCommand = 2;
constexpr uint16_t kKivModShift = 4;
constexpr uint16_t kKivModButtonLeft = 8;
constexpr uint16_t kKivModButtonRight = 16;

// KivMouseHappening, also the index into the handler table.
enum KivMouseHappening : uint8_t {
    kKivMouseDown = 1,
    kKivMouseUp = 2,
    kKivMouseMove = 3,
    kKivMouseDrag = 4,
    kKivMouseRelative = 5,
    kKivMouseWheel = 6,
};
constexpr int kKivMouseHandlerSlots = 7;

struct KivStructMouseReport {
    double time;          // monotonic seconds, never running backwards (time rule)
    int32_t x;            // view pixels from the left; horizontal motion for happening 5
    int32_t y;            // view pixels from the top; vertical motion for happening 5
    int32_t wheelSteps_y; // happening 6 only
    uint16_t mods;        // KivModifierBits
    uint8_t button;       // 1 left, 2 right or control-click, 3 and up others, 0 none
    uint8_t happening;    // KivMouseHappening
    uint8_t isRobotic;    // always 0 here
};

struct KivKeyReport {
    double time;
    uint16_t mods;     // option, command and shift bits only
    uint16_t keyCode;  // KivKeyCode, 0 for a key without an engine code
    uint8_t character; // Mac Roman, 0 when none
};

// KivKeyCode: engine codes of the keys that have one.
enum KivKeyCode : uint16_t {
    kKivKeyEscape = 1,
    kKivKeyF1 = 2, // F1..F15 are 2..16
    kKivKeyF15 = 16,
    kKivKeyUp = 26,
    kKivKeyDown = 27,
    kKivKeyLeft = 28,
    kKivKeyRight = 29,
    kKivKeyPageUp = 30,
    kKivKeyPageDown = 31,
    kKivKeyHome = 32,
    kKivKeyEnd = 33,
    kKivKeyHelp = 34,
    kKivKeyForwardDelete = 35,
    kKivKeyBackspace = 36,
    kKivKeyReturn = 37,
    kKivKeyPad0 = 38, // keypad 0..9 are 38..47
    kKivKeyPadPlus = 54,
    kKivKeyPadMinus = 55,
    kKivKeyPadTimes = 56,
    kKivKeyPadDivide = 57,
    kKivKeyPadEquals = 58,
    kKivKeyPadPoint = 59,
    kKivKeyPadEnter = 60,
    kKivKeyF15Again = 61,
    kKivKeyHelpAgain = 62,
    kKivKeyMouseButton1 = 67, // mouse buttons 1..5 pressed are 67..71
};

// The engine code of a platform virtual key (0 for none), and the extra code that F15
// and Help report a second time (0 for every other key).
uint16_t KivInput_KeyCodeOf(uint8_t virtualKey);
uint16_t KivInput_SecondKeyCodeOf(uint8_t virtualKey);

// The handler table.
using KivMouseHandler = void (*)(KivStructMouseReport* report);
// Stores handler and mode (0 off) in the slot of `happening`; above 6 is ignored.
void KivInput_SetMouseHandler(KivMouseHandler handler, uint8_t mode, uint8_t happening);
void KivInput_ClearMouseHandlers();
// Routes a report to its slot; a move with a button bit becomes a drag.
void KivInput_DispatchMouseReport(KivStructMouseReport* report);
// Hands a key report to the desktop.
void KivInput_PostKey(KivKeyReport* report);
// Cursor requests of the UI: the platform cursor is never changed.
void KivInput_SelectCursor(int32_t cursor);
void KivInput_SetCursorFromFile(int32_t cursor, const char* name);

// The time rule: a time earlier than the last by less than 10 s becomes last + 0.0001;
// anything else stays. Each source of reports keeps its own last time.
struct KivEventTimeRule {
    double last = 0;
    double Adjust(double t);
};

// A platform mouse or key event, already in the engine's terms (the host builds these).
struct KivPlatformMouseEvent {
    enum Kind : uint8_t { Down, Up, Moved, Dragged, Wheel };
    Kind kind;
    int32_t button; // platform number: 0 left, 1 right, 2 middle, 3.. others; -1 none
    float x, y;     // view pixels from the top left
    float dx, dy;   // relative motion (Moved, Dragged) or wheel steps (Wheel, dy)
    uint16_t mods;  // option, command, shift bits
    bool control;   // the control modifier (makes a press button 2)
    double time;    // monotonic seconds
};
struct KivPlatformKeyEvent {
    uint8_t virtualKey; // platform virtual key code
    uint8_t character;  // Mac Roman, 0 when none
    uint16_t mods;      // option, command, shift bits
    double time;
};

// Turns platform events into reports (one instance, created by the engine start).
class cCocoa_Events {
public:
    void MouseDown(const KivPlatformMouseEvent& e);
    void MouseUp(const KivPlatformMouseEvent& e);
    void MouseMoved(const KivPlatformMouseEvent& e); // moves and drags
    void ScrollWheel(const KivPlatformMouseEvent& e);
    void KeyDown(const KivPlatformKeyEvent& e);
    // Adjusts the time, dispatches, and keeps the report as the last one.
    void HandleMouseReport(KivStructMouseReport* report);
    uint32_t GetMouseReportedDownButtonBits() const { return rMouseReportedDownButtonBits; }
    // Once per frame: a move report at the last position when the pointer has rested for
    // 0.05 s to 10 s and no mouse event waits. `mouseEventWaiting` and `now` come from the
    // host.
    void MyFakeEvent_PointerHoldStill(bool mouseEventWaiting, double now);
    const KivStructMouseReport& LastMouseReport() const { return rLastMouseReport; }
    // The view changed under the pointer (full screen on or off): a press held across it is
    // released where it last was, and its drags and release after it reach no handler, so
    // that no point after the change is joined to one before it.
    void EndPressesForViewChange();

private:
    // An up report at `at` for each button recorded down, dispatched directly; none recorded
    // after.
    void ReleaseRecordedButtons(const KivStructMouseReport& at);
    uint32_t rMouseReportedDownButtonBits = 0;
    uint32_t rEndedButtonBits = 0; // presses EndPressesForViewChange released, same bits
    KivStructMouseReport rLastMouseReport{};
    KivEventTimeRule rMouseTime; // mouse reports
    KivEventTimeRule rKeyTime;   // key reports (the view's own last time)
};

// For tests: key reports go to `observer` instead of the desktop (null: the desktop again).
void KivInput_SetKeyObserverForTests(void (*observer)(const KivKeyReport* report));

// The one converter (null before the engine start); created and reset by the shell.
cCocoa_Events* KivInput_Events();
void KivInput_ResetEvents();
