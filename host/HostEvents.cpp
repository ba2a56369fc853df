/*
 * Turns SDL events into host events, one at a time, through a converter that remembers a little
 * between calls. Mouse and window events map directly, except that wheel events borrow the
 * position kept from the last button or motion event. Keys take one of two paths: a key in the
 * table, or one pressed with Ctrl, reports on its key-down and has its text dropped, while other
 * keys are parked until their text event supplies the character. The parked key and the drop flag
 * tie key-down, text and key-up together, so events must be passed in the order SDL delivers them.
 */
#include "host/HostEvents.h"

#include "host/HostText.h"

#include <string>

namespace {

constexpr uint8_t kNoKey = 0xFF;

// A row here puts its key on the immediate path: ConvertKeyDown reports it at once and drops its
// text. Letters and main-row digits have no row, so they wait for their text and carry kNoKey as
// virtual key. Keypad rows give their fixed character whatever the modifiers.
constexpr struct {
    SDL_Scancode scancode;
    uint8_t virtualKey;
    uint8_t character; // the key's own character, 0 none
} kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x35, 27},
    {SDL_SCANCODE_F1, 0x7A, 0},
    {SDL_SCANCODE_F2, 0x78, 0},
    {SDL_SCANCODE_F3, 0x63, 0},
    {SDL_SCANCODE_F4, 0x76, 0},
    {SDL_SCANCODE_F5, 0x60, 0},
    {SDL_SCANCODE_F6, 0x61, 0},
    {SDL_SCANCODE_F7, 0x62, 0},
    {SDL_SCANCODE_F8, 0x64, 0},
    {SDL_SCANCODE_F9, 0x65, 0},
    {SDL_SCANCODE_F10, 0x6D, 0},
    {SDL_SCANCODE_F11, 0x67, 0},
    {SDL_SCANCODE_F12, 0x6F, 0},
    {SDL_SCANCODE_F13, 0x69, 0},
    {SDL_SCANCODE_F14, 0x6B, 0},
    {SDL_SCANCODE_F15, 0x71, 0},
    {SDL_SCANCODE_UP, 0x7E, 0},
    {SDL_SCANCODE_DOWN, 0x7D, 0},
    {SDL_SCANCODE_LEFT, 0x7B, 0},
    {SDL_SCANCODE_RIGHT, 0x7C, 0},
    {SDL_SCANCODE_PAGEUP, 0x74, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x79, 0},
    {SDL_SCANCODE_HOME, 0x73, 0},
    {SDL_SCANCODE_END, 0x77, 0},
    // Insert sits where the Help key is on the keyboards the engine was made for.
    {SDL_SCANCODE_INSERT, 0x72, 0},
    {SDL_SCANCODE_HELP, 0x72, 0},
    {SDL_SCANCODE_DELETE, 0x75, 0},
    {SDL_SCANCODE_BACKSPACE, 0x33, 127},
    {SDL_SCANCODE_RETURN, 0x24, 13},
    {SDL_SCANCODE_TAB, 0x30, 9},
    {SDL_SCANCODE_KP_0, 0x52, '0'},
    {SDL_SCANCODE_KP_1, 0x53, '1'},
    {SDL_SCANCODE_KP_2, 0x54, '2'},
    {SDL_SCANCODE_KP_3, 0x55, '3'},
    {SDL_SCANCODE_KP_4, 0x56, '4'},
    {SDL_SCANCODE_KP_5, 0x57, '5'},
    {SDL_SCANCODE_KP_6, 0x58, '6'},
    {SDL_SCANCODE_KP_7, 0x59, '7'},
    {SDL_SCANCODE_KP_8, 0x5B, '8'},
    {SDL_SCANCODE_KP_9, 0x5C, '9'},
    {SDL_SCANCODE_KP_PLUS, 0x45, '+'},
    {SDL_SCANCODE_KP_MINUS, 0x4E, '-'},
    {SDL_SCANCODE_KP_MULTIPLY, 0x43, '*'},
    {SDL_SCANCODE_KP_DIVIDE, 0x4B, '/'},
    {SDL_SCANCODE_KP_EQUALS, 0x51, '='},
    {SDL_SCANCODE_KP_PERIOD, 0x41, '.'},
    {SDL_SCANCODE_KP_ENTER, 0x4C, 3},
};

struct KeyEntry {
    uint8_t virtualKey = kNoKey;
    uint8_t character = 0;
    bool known = false;
};

// A scancode without a row yields the defaults, kNoKey and known false, which lets callers tell it
// from a listed key whose character is 0, such as an arrow.
KeyEntry EntryOf(SDL_Scancode scancode) {
    for (const auto& k : kKeys)
        if (k.scancode == scancode) return {k.virtualKey, k.character, true};
    return {};
}

// The first character of UTF-8 text in Mac Roman; 0 when it has none.
uint8_t FirstMacRoman(const std::string& utf8) {
    if (utf8.empty()) return 0;
    const uint8_t lead = uint8_t(utf8[0]);
    // The lead byte gives the sequence length, so only one whole character is converted: "é"
    // starts with 0xC3, which is below 0xE0, so two bytes are taken.
    const size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    bool lossless = false;
    const std::string mac = KivHost_Utf8ToMacRoman(utf8.substr(0, len), &lossless);
    // A character outside Mac Roman counts as none instead of turning into a substitute.
    return lossless && mac.size() == 1 ? uint8_t(mac[0]) : 0;
}

// Platform button number of an SDL button: left 0, right 1, middle 2, then the others.
int32_t PlatformButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        // SDL counts buttons from 1, so its button 4 becomes 3, the first number after middle.
        return int32_t(sdlButton) - 1;
    }
}

// The button a drag reports: the lowest platform-numbered button held.
int32_t DragButtonOf(uint32_t state) {
    if (state & SDL_BUTTON_LMASK) return 0;
    if (state & SDL_BUTTON_RMASK) return 1;
    // SDL numbers middle 2 and right 3, so the scan starts at 2 and skips right, which was tested
    // above. SDL_BUTTON(b) is bit b - 1.
    for (uint8_t b = SDL_BUTTON_MIDDLE; b <= 31; ++b)
        if (b != SDL_BUTTON_RIGHT && (state & SDL_BUTTON(b))) return PlatformButtonOf(b);
    return -1;
}

} // namespace

uint8_t KivHost_VirtualKeyOf(SDL_Scancode scancode) {
    return EntryOf(scancode).virtualKey;
}

// Left and right keys count alike: left Ctrl with right Shift gives 2 | 4 = 6. Lock keys leave no
// bit.
uint16_t KivHost_ModsOf(uint16_t sdlMods) {
    uint16_t m = 0;
    if (sdlMods & KMOD_ALT) m |= 1;
    if (sdlMods & KMOD_CTRL) m |= 2;
    if (sdlMods & KMOD_SHIFT) m |= 4;
    return m;
}

uint8_t KivHost_OwnCharacterOf(SDL_Keycode key, SDL_Scancode scancode, uint16_t mods) {
    const KeyEntry entry = EntryOf(scancode);
    // Returned even when it is 0, so a listed key keeps its table character with Ctrl too:
    // Ctrl+Return is still 13.
    if (entry.known) return entry.character;
    if (!(mods & 2)) return 0; // waits for its text
    // With Ctrl no text comes: the key's own character, upper case with Shift.
    if (key >= 'a' && key <= 'z' && (mods & 4)) return uint8_t(key - 'a' + 'A');
    if (key > 0 && key < 0x80) return uint8_t(key);
    // Keycodes with SDLK_SCANCODE_MASK set stand for keys without a character; the rest are
    // Unicode code points, so 0xE9 goes through UTF-8 to its Mac Roman byte.
    if (key >= 0x80 && !(key & SDLK_SCANCODE_MASK)) {
        std::string utf8;
        KivHost_AppendUtf8(utf8, uint32_t(key));
        return FirstMacRoman(utf8);
    }
    return 0;
}

bool KivHostEventConverter::Convert(const SDL_Event& e, uint16_t sdlMods, KivHostEvent* out) {
    *out = KivHostEvent{};
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
        return ConvertMouse(e, sdlMods, out);
    case SDL_KEYDOWN:
        return ConvertKeyDown(e.key, sdlMods, out);
    case SDL_KEYUP:
        mDropText = false;
        if (!mPendingText) return false;
        // The key's text never came: report it with its own character.
        mPendingText = false;
        *out = mPending;
        // The event keeps the key-down's time and modifiers. A lone Shift press also ends here:
        // its keycode lies above 0x80, the character becomes 0 and nothing is reported.
        out->character = uint8_t(mPendingKey > 0 && mPendingKey < 0x80 ? mPendingKey : 0);
        return out->character != 0;
    case SDL_TEXTINPUT:
        return ConvertText(e.text, out);
    case SDL_WINDOWEVENT:
        return ConvertWindow(e.window, out);
    case SDL_QUIT:
        out->kind = KivHostEvent::QuitRequested;
        out->time = TimeOf(e.common.timestamp);
        return true;
    default:
        return false;
    }
}

bool KivHostEventConverter::ConvertMouse(const SDL_Event& e, uint16_t sdlMods, KivHostEvent* out) {
    out->mods = KivHost_ModsOf(sdlMods);
    out->control = (sdlMods & KMOD_CTRL) != 0;
    out->time = TimeOf(e.common.timestamp);
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out->kind = e.type == SDL_MOUSEBUTTONDOWN ? KivHostEvent::MouseDown : KivHostEvent::MouseUp;
        out->button = PlatformButtonOf(e.button.button);
        mLastX = out->x = float(e.button.x);
        mLastY = out->y = float(e.button.y);
        return true;
    case SDL_MOUSEMOTION:
        out->button = DragButtonOf(e.motion.state);
        // DragButtonOf gives -1 when no button is held, and that value stays in the event of a
        // plain move.
        out->kind = out->button >= 0 ? KivHostEvent::MouseDragged : KivHostEvent::MouseMoved;
        mLastX = out->x = float(e.motion.x);
        mLastY = out->y = float(e.motion.y);
        out->dx = float(e.motion.xrel);
        out->dy = float(e.motion.yrel);
        return true;
    default: // wheel: at the pointer's last position
        out->kind = KivHostEvent::MouseWheel;
        out->x = mLastX;
        out->y = mLastY;
        out->dy = float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        // A purely horizontal scroll makes no event.
        return e.wheel.y != 0;
    }
}

bool KivHostEventConverter::ConvertKeyDown(const SDL_KeyboardEvent& k, uint16_t sdlMods,
                                           KivHostEvent* out) {
    // Each key-down starts afresh: a parked key that got no text is discarded, and an unused drop
    // flag cannot swallow this key's text.
    mDropText = false;
    mPendingText = false;
    const uint16_t mods = KivHost_ModsOf(sdlMods | k.keysym.mod);
    out->kind = KivHostEvent::KeyDown;
    out->virtualKey = KivHost_VirtualKeyOf(k.keysym.scancode);
    out->mods = mods;
    out->time = TimeOf(k.timestamp);
    const bool known = out->virtualKey != kNoKey;
    if (known || (mods & 2)) {
        out->character = KivHost_OwnCharacterOf(k.keysym.sym, k.keysym.scancode, mods);
        mDropText = true;
        // A listed key reports even without a character, as F1 does; an unlisted one pressed with
        // Ctrl needs a character, so pressing Ctrl alone gives nothing.
        return out->character != 0 || known;
    }
    // A key that types text: wait for the text event.
    mPendingText = true;
    mPending = *out;
    mPendingKey = k.keysym.sym;
    return false;
}

bool KivHostEventConverter::ConvertText(const SDL_TextInputEvent& t, KivHostEvent* out) {
    if (mDropText) {
        mDropText = false;
        return false;
    }
    if (mPendingText) {
        *out = mPending;
        mPendingText = false;
    } else { // text with no key of its own (an input method)
        out->kind = KivHostEvent::KeyDown;
        out->time = TimeOf(t.timestamp);
    }
    // Only the first character of the text is reported. The parked key is already released, so
    // when that character has no Mac Roman form the later key-up stays silent too.
    out->character = FirstMacRoman(t.text);
    return out->character != 0;
}

bool KivHostEventConverter::ConvertWindow(const SDL_WindowEvent& w, KivHostEvent* out) {
    out->time = TimeOf(w.timestamp);
    switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out->kind = KivHostEvent::BecameActive;
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out->kind = KivHostEvent::ResignActive;
        return true;
    case SDL_WINDOWEVENT_MINIMIZED:
        out->kind = KivHostEvent::Minimized;
        return true;
    case SDL_WINDOWEVENT_CLOSE:
        out->kind = KivHostEvent::CloseRequested;
        return true;
    // SDL sends this for every size change, whether made by the user or by the program, so
    // SDL_WINDOWEVENT_RESIZED is left out to avoid a second report. The new size is not carried in
    // the event.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out->kind = KivHostEvent::Resized;
        return true;
    case SDL_WINDOWEVENT_MOVED:
        out->kind = KivHostEvent::Moved;
        return true;
    case SDL_WINDOWEVENT_EXPOSED:
        out->kind = KivHostEvent::Exposed;
        return true;
    default:
        return false;
    }
}
