// Hit zones: the record every interactive element registers each frame, its ids and the
// cursor pairs zones and windows ask for.
#pragma once

#include <cstdint>

class cKiv_Window;
struct KivMouseZone;

// Cursors shown over a zone or window (normal) and while it is held (pressed); -1: no change.
struct KivCursorPair {
    int32_t normal = -1;
    int32_t pressed = -1;
    bool IsSet() const { return normal != -1 || pressed != -1; }
};
void KivCursorPair_Init(KivCursorPair* pair);

// Called when a zone fires, with the surface's window and the zone's record.
using KivZoneCallback = void (*)(cKiv_Window* window, KivMouseZone* zone);

// KivZoneState.
enum : uint8_t {
    kKivZoneIdle = 0,
    kKivZoneHot = 1,    // hovered, held or activated
    kKivZoneLinked = 2, // shown pressed because a linked zone is active (buttons)
};

// KivZoneIds: below 100000000 chosen by dialogs and panels (menu items 1..n, tabs 42000 + i);
// from 100000000 on the window controls and the layout builder's automatic ids.
enum : int32_t {
    kKivZoneTabBase = 42000,
    kKivZoneLastChosen = 99999999,
    kKivZoneOk = 100000000,
    kKivZoneCancel = 100000001,
    kKivZoneThird = 100000002,
    kKivZoneKeepOpen = 100000003,
    kKivZoneMinimise = 100000004,
    kKivZoneBody = 100000005,
    kKivZoneTitle = 100000006,
};

struct KivMouseZone {
    KivZoneCallback callback = nullptr; // null: hovered only, never fires, never consumes
    intptr_t intArg = 0;                // free for the callback (may carry an address)
    void* ptrArg = nullptr;             // free for the callback
    float x = 0, y = 0;                 // centre, relative to the surface's centre, y up
    float w = 0, h = 0;
    int32_t id = 0;         // identity across frames; 0 is never registered
    int32_t clickSound = 0; // sound bank number played when a press fires it; 0 silent
    int32_t hoverSound = 0; // non-zero: entering plays the surface's hover sound
    uint8_t state = 0;      // KivZoneState
    uint8_t firesOnWheel = 0;
    uint8_t firesWhileHeld = 0; // drags and the release of its press call the callback
    double press = 0;           // animation values kept for the zone's owner across frames
    double glow = 0;
    // Kept by value: a pair on the caller's stack cannot dangle.
    KivCursorPair cursor;
};
