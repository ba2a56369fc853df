// The View, Navigation and Zoomer panels: the current picture's zoom mode and repetition,
// moving the visible part of the picture, and the pixels around the pointer enlarged with
// the pointer's coordinates and the size of the box or line being drawn.
#pragma once

#include <cstdint>

class cKiv_Window;
struct KivMouseZone;

void QvlDrawViewPanel(cKiv_Window* window);
void QvlDrawNavigationPanel(cKiv_Window* window);
void QvlDrawZoomerPanel(cKiv_Window* window);

// Zone callbacks.
void QvlSetViewMode(cKiv_Window* window, KivMouseZone* zone);  // int: the picture's mode byte
void QvlToggleRepeat(cKiv_Window* window, KivMouseZone* zone); // ptr: the repeat int
// int: dx, ptr: dy (an intptr_t value), in picture pixels; 0, 0 centres the picture. A click
// other than the left one goes to the picture's edge in the direction.
void QvlMoveViewer(cKiv_Window* window, KivMouseZone* zone);

// Field check of the Zoomer's window: the magnification (500) is kept in 1..100.
int32_t QvlCommitZoomerField(cKiv_Window* window, int32_t id, int32_t how);

// Zoomer pixels shown across `pixels` screen pixels at magnification e: the whole ones and
// the partial ones at the edges, so that the pointer's pixel stays centred.
int32_t QvlZoomerShownCount(int32_t pixels, int32_t e);
// The first picture pixel the Zoomer shows on one axis and where it stuck: -1 at the low
// edge, 1 at the high one, 0 nowhere. A picture smaller than `shown` starts at 0.
struct QvlZoomerSpan {
    int32_t start, count, stuck;
};
QvlZoomerSpan QvlZoomerAxis(int32_t size, int32_t pointer, int32_t shown, bool repeats);
