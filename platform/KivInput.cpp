/*
 * Turns the host's mouse and key events into reports and routes them. Most mouse reports get their
 * time corrected, pass through the handler table and are then kept as the last report, from which
 * the hold-still move and the view change take their position. The converter also remembers which
 * buttons it reported down and which presses it ended itself, and uses both to choose what to
 * send. Key presses keep their own time rule and go to the desktop's entry or the test observer.
 * Handlers run inside these calls and may change the report they are given.
 */
#include "platform/KivInput.h"

#include "platform/KivShellServices.h"

#include <array>
#include <memory>

namespace {

// One entry for each uint8_t value, so a lookup needs no range check; 0 means the key has no code.
struct KeyTables {
    std::array<uint16_t, 256> first{};
    std::array<uint16_t, 256> second{};
};

// The platform's virtual key codes of the keys with an engine code.
constexpr struct {
    uint8_t virtualKey;
    uint16_t code;
} kKeyTable[] = {
    {0x35, kKivKeyEscape},
    {0x7A, 2},
    {0x78, 3},
    {0x63, 4},
    {0x76, 5},
    {0x60, 6},
    {0x61, 7},
    {0x62, 8},
    {0x64, 9},
    {0x65, 10},
    {0x6D, 11},
    {0x67, 12},
    {0x6F, 13},
    {0x69, 14},
    {0x6B, 15},
    {0x71, kKivKeyF15},
    {0x7E, kKivKeyUp},
    {0x7D, kKivKeyDown},
    {0x7B, kKivKeyLeft},
    {0x7C, kKivKeyRight},
    {0x74, kKivKeyPageUp},
    {0x79, kKivKeyPageDown},
    {0x73, kKivKeyHome},
    {0x77, kKivKeyEnd},
    {0x72, kKivKeyHelp},
    {0x75, kKivKeyForwardDelete},
    {0x33, kKivKeyBackspace},
    {0x24, kKivKeyReturn},
    {0x52, 38},
    {0x53, 39},
    {0x54, 40},
    {0x55, 41},
    {0x56, 42},
    {0x57, 43},
    {0x58, 44},
    {0x59, 45},
    {0x5B, 46},
    {0x5C, 47},
    {0x45, kKivKeyPadPlus},
    {0x4E, kKivKeyPadMinus},
    {0x43, kKivKeyPadTimes},
    {0x4B, kKivKeyPadDivide},
    {0x51, kKivKeyPadEquals},
    {0x41, kKivKeyPadPoint},
    {0x4C, kKivKeyPadEnter},
};

const KeyTables& Tables() {
    static const KeyTables tables = [] {
        KeyTables t;
        for (const auto& k : kKeyTable) t.first[k.virtualKey] = k.code;
        t.second[0x71] = kKivKeyF15Again;
        t.second[0x72] = kKivKeyHelpAgain;
        return t;
    }();
    return tables;
}

struct HandlerSlot {
    KivMouseHandler handler = nullptr;
    uint8_t mode = 0;
};
std::array<HandlerSlot, kKivMouseHandlerSlots> gHandlers;

std::unique_ptr<cCocoa_Events> gEvents;
void (*gKeyObserver)(const KivKeyReport*) = nullptr;

// The highest platform button whose bit (8 << n) still fits the 16-bit mods.
constexpr int32_t kMaxPlatformButton = 12;

// Asked for presses, moves and drags only: releases ignore the mode, and the remaining slots
// accept any mode but 0.
bool LiveMode(uint8_t mode) {
    return mode >= 1 && mode <= 3;
}

void Deliver(KivStructMouseReport* report, int slot) {
    if (gHandlers[slot].handler) gHandlers[slot].handler(report);
}

// The fields every mouse report shares.
KivStructMouseReport BaseReport(const KivPlatformMouseEvent& e) {
    KivStructMouseReport r{};
    r.time = e.time;
    r.x = int32_t(e.x);
    r.y = int32_t(e.y);
    // Masks off button bits, so only ApplyButton can add them; a stray one would turn a move into
    // a drag.
    r.mods = uint16_t(e.mods & (kKivModOption | kKivModCommand | kKivModShift));
    return r;
}

// Button and button bit of a press, release or drag; false for a button the mods cannot
// carry.
bool ApplyButton(const KivPlatformMouseEvent& e, KivStructMouseReport* r) {
    if (e.button < 0 || e.button > kMaxPlatformButton) return false;
    r->mods = uint16_t(r->mods | (8u << e.button));
    r->button = uint8_t(e.button + 1);
    // A control-click keeps its own bit and gains the right button's: a left click gives mods 8 +
    // 16 = 24 and button 2.
    if (e.control) {
        r->mods |= kKivModButtonRight;
        r->button = 2;
    }
    return true;
}

} // namespace

uint16_t KivInput_KeyCodeOf(uint8_t virtualKey) {
    return Tables().first[virtualKey];
}

uint16_t KivInput_SecondKeyCodeOf(uint8_t virtualKey) {
    return Tables().second[virtualKey];
}

void KivInput_SetMouseHandler(KivMouseHandler handler, uint8_t mode, uint8_t happening) {
    if (happening >= kKivMouseHandlerSlots) return;
    gHandlers[happening] = {handler, mode};
}

void KivInput_ClearMouseHandlers() {
    gHandlers.fill({});
}

void KivInput_DispatchMouseReport(KivStructMouseReport* report) {
    const uint8_t h = report->happening;
    if (h >= kKivMouseHandlerSlots) return;
    switch (h) {
    case kKivMouseUp:
        Deliver(report, kKivMouseUp);
        return;
    case kKivMouseMove:
        // The modifiers fill bits 0 to 2, so a value above 7 carries a button. The new happening
        // is written into the caller's report, and HandleMouseReport keeps it that way.
        if (report->mods > 7) {
            report->happening = kKivMouseDrag;
            if (LiveMode(gHandlers[kKivMouseDrag].mode)) Deliver(report, kKivMouseDrag);
        } else if (LiveMode(gHandlers[kKivMouseMove].mode)) {
            Deliver(report, kKivMouseMove);
        }
        return;
    case kKivMouseDown:
        if (LiveMode(gHandlers[kKivMouseDown].mode)) Deliver(report, kKivMouseDown);
        return;
    default:
        if (gHandlers[h].mode != 0) Deliver(report, h);
        return;
    }
}

void KivInput_PostKey(KivKeyReport* report) {
    if (gKeyObserver)
        gKeyObserver(report);
    else if (auto entry = KivGrund_GetShellServices().OnKeyReport)
        entry(report);
}

void KivInput_SetKeyObserverForTests(void (*observer)(const KivKeyReport* report)) {
    gKeyObserver = observer;
}

void KivInput_SelectCursor(int32_t) {}

void KivInput_SetCursorFromFile(int32_t, const char*) {}

double KivEventTimeRule::Adjust(double t) {
    // With last at 5.0, a time of 4.9 becomes 5.0001 and a second 4.9 becomes 5.0002. A step back
    // of 10 s or more is accepted as it is, and later times are measured from it.
    if (t < last && last - t < 10.0) t = last + 0.0001;
    last = t;
    return t;
}

void cCocoa_Events::HandleMouseReport(KivStructMouseReport* report) {
    report->time = rMouseTime.Adjust(report->time);
    KivInput_DispatchMouseReport(report);
    // Kept after dispatch, so it includes the drag happening and whatever the handler changed.
    rLastMouseReport = *report;
}

void cCocoa_Events::MouseDown(const KivPlatformMouseEvent& e) {
    KivStructMouseReport r = BaseReport(e);
    if (!ApplyButton(e, &r)) return;
    r.happening = kKivMouseDown;
    // Copied before dispatch, because the handler may write to the report and the bookkeeping and
    // key report below need the values as pressed.
    const uint16_t mods = r.mods;
    const uint8_t button = r.button;
    // A new press of this button is live again, so its drags and release must not be swallowed as
    // leftovers of an ended one.
    rEndedButtonBits &= ~(8u << (button - 1));
    HandleMouseReport(&r);
    rMouseReportedDownButtonBits |= 8u << (button - 1);
    if (button >= 1 && button <= 5) {
        // Button 1 gives 67 - 1 + 1 = 67 and button 5 gives 71.
        KivKeyReport key{e.time, mods, uint16_t(kKivKeyMouseButton1 - 1 + button), 0};
        KivInput_PostKey(&key);
    }
}

void cCocoa_Events::MouseUp(const KivPlatformMouseEvent& e) {
    KivStructMouseReport r = BaseReport(e);
    if (!ApplyButton(e, &r)) return;
    r.happening = kKivMouseUp;
    const uint8_t button = r.button;
    const uint32_t bit = 8u << (button - 1);
    // EndPressesForViewChange has already sent this press's release; a second one would reach the
    // handler without a press.
    if (rEndedButtonBits & bit) {
        rEndedButtonBits &= ~bit;
        return;
    }
    HandleMouseReport(&r);
    rMouseReportedDownButtonBits &= ~(8u << (button - 1));
}

void cCocoa_Events::ScrollWheel(const KivPlatformMouseEvent& e) {
    KivStructMouseReport r = BaseReport(e);
    r.happening = kKivMouseWheel;
    // The cast drops the fraction before scaling: dy 1.0 gives -20, -2.7 gives 40, and 0.5 gives 0
    // steps but still a report.
    r.wheelSteps_y = int32_t(e.dy) * -20;
    HandleMouseReport(&r);
}

void cCocoa_Events::MouseMoved(const KivPlatformMouseEvent& e) {
    KivStructMouseReport r = BaseReport(e);
    if (e.kind == KivPlatformMouseEvent::Dragged && !ApplyButton(e, &r)) return;
    // A drag of an ended press stops here, its relative report included.
    if (r.button != 0 && (rEndedButtonBits & (8u << (r.button - 1)))) return;
    if (r.button == 0) rEndedButtonBits = 0; // released while the pointer was away
    if (r.button == 0 && rMouseReportedDownButtonBits != 0) {
        // Buttons released while the pointer was away: their ups, and no move.
        ReleaseRecordedButtons(r);
    } else {
        r.happening = kKivMouseMove;
        HandleMouseReport(&r);
    }
    // Relative motion goes straight to dispatch, so it does not replace the last report, whose x
    // and y must stay a pointer position.
    KivStructMouseReport rel = r;
    rel.happening = kKivMouseRelative;
    rel.x = int32_t(e.dx);
    rel.y = int32_t(e.dy);
    KivInput_DispatchMouseReport(&rel);
}

void cCocoa_Events::ReleaseRecordedButtons(const KivStructMouseReport& at) {
    for (uint8_t b = 1; b <= 5; ++b) {
        const uint32_t bit = 8u << (b - 1);
        if (!(rMouseReportedDownButtonBits & bit)) continue;
        KivStructMouseReport up = at;
        up.button = b;
        up.happening = kKivMouseUp;
        // Each release carries the bits of all recorded buttons: with left and right down, both go
        // out with 8 + 16 = 24 plus the modifiers.
        up.mods = uint16_t(rMouseReportedDownButtonBits | at.mods);
        KivInput_DispatchMouseReport(&up);
    }
    rMouseReportedDownButtonBits = 0;
}

void cCocoa_Events::EndPressesForViewChange() {
    // Read first, because ReleaseRecordedButtons zeroes the recorded bits.
    const uint32_t held = rMouseReportedDownButtonBits;
    KivStructMouseReport at = rLastMouseReport;
    at.mods &= 7u; // the modifier keys; the buttons come from the recorded bits
    ReleaseRecordedButtons(at);
    rEndedButtonBits |= held;
}

void cCocoa_Events::KeyDown(const KivPlatformKeyEvent& e) {
    KivKeyReport r{};
    r.time = rKeyTime.Adjust(e.time);
    r.mods = uint16_t(e.mods & (kKivModOption | kKivModCommand | kKivModShift));
    r.keyCode = KivInput_KeyCodeOf(e.virtualKey);
    r.character = e.character;
    if (r.keyCode != 0 || r.character != 0) KivInput_PostKey(&r);
    // Help, for example, posts code 34 and then 62; the repeat has no character, so the text is
    // not entered twice.
    if (const uint16_t second = KivInput_SecondKeyCodeOf(e.virtualKey)) {
        KivKeyReport again = r;
        again.keyCode = second;
        again.character = 0;
        KivInput_PostKey(&again);
    }
}

void cCocoa_Events::MyFakeEvent_PointerHoldStill(bool mouseEventWaiting, double now) {
    if (mouseEventWaiting) return;
    const double d = now - rLastMouseReport.time;
    // Each report sent here becomes the last one, so a resting pointer repeats at intervals of at
    // least 0.05 s. Before the first mouse report the last time is 0, so d is simply now.
    if (d < 0.05 || d > 10.0) return;
    KivStructMouseReport r{};
    r.time = now;
    r.x = rLastMouseReport.x;
    r.y = rLastMouseReport.y;
    r.happening = kKivMouseMove;
    // Without a recorded press mods stay 0: after a view change the last report may still hold
    // button bits, which would make this move a drag.
    if (rMouseReportedDownButtonBits != 0) {
        r.mods = rLastMouseReport.mods;
        r.button = 1;
    }
    HandleMouseReport(&r);
}

cCocoa_Events* KivInput_Events() {
    return gEvents.get();
}

// Destroys the old converter with its recorded buttons, last report and times, so pointers from
// KivInput_Events must be fetched again. The handler table is kept.
void KivInput_ResetEvents() {
    gEvents = std::make_unique<cCocoa_Events>();
}
