// SDL2 events into the shell's host events: buttons, modifiers, virtual key codes, Mac Roman
// characters and times on the monotonic clock.
//
// Ctrl is the command modifier (and, on a mouse button, the control that makes it button
// 2), Alt is option, Shift is shift. A key that types text reports the character of the
// text event that follows its key-down; keys without text, and keys pressed with Ctrl,
// report at once with a character of their own, and their text event (if any) is dropped.
#pragma once

#include "host/HostApp.h"

#include <SDL.h>

#include <cstdint>

// The platform virtual key code of an SDL scancode; 0xFF for a key without one.
uint8_t KivHost_VirtualKeyOf(SDL_Scancode scancode);
// The character a key reports by itself (not through text): Return 13, keypad Enter 3, Tab 9,
// Escape 27, Backspace 127, the keypad's characters; with Ctrl the key's own character
// (upper case with Shift). 0 when the key waits for its text or has no character.
uint8_t KivHost_OwnCharacterOf(SDL_Keycode key, SDL_Scancode scancode, uint16_t mods);
// The engine's modifier bits of SDL's key modifiers (option 1, command 2, shift 4).
uint16_t KivHost_ModsOf(uint16_t sdlMods);

class KivHostEventConverter {
public:
    // SDL ticks (ms since SDL_Init) plus this offset give monotonic seconds.
    void SetTimeOffset(double seconds) { mTimeOffset = seconds; }
    double TimeOf(uint32_t ticks) const { return mTimeOffset + ticks / 1000.0; }
    // One SDL event, with the keyboard's modifiers at that moment; false when it makes no
    // host event (a key-up, a dropped text event, an event of no interest).
    bool Convert(const SDL_Event& e, uint16_t sdlMods, KivHostEvent* out);

private:
    bool ConvertMouse(const SDL_Event& e, uint16_t sdlMods, KivHostEvent* out);
    bool ConvertKeyDown(const SDL_KeyboardEvent& k, uint16_t sdlMods, KivHostEvent* out);
    bool ConvertText(const SDL_TextInputEvent& t, KivHostEvent* out);
    bool ConvertWindow(const SDL_WindowEvent& w, KivHostEvent* out);
    double mTimeOffset = 0;
    float mLastX = 0, mLastY = 0;
    // A key-down waiting for its text event.
    bool mPendingText = false;
    KivHostEvent mPending;
    SDL_Keycode mPendingKey = 0;
    // The key-down reported at once: its text event is dropped.
    bool mDropText = false;
};
