// The Box Palette and Color Stacks panels: colours kept with the picture's palette data.
// The Box Palette is a gradient spanned by four corner colours; the Color Stacks are four
// stacks of five recent colours. Every change records a settings undo step first.
#pragma once

#include "platform/KivGLTexture.h"

#include <cstdint>

class cKiv_Window;
struct KivMouseZone;

// One record per panel kind, handed to the panel as its user data.
struct QvlPalettePanelData {
    int32_t paletteNumber;          // the group of the picture's palette data shown
    int32_t refresh;                // the colours changed: rebuild the gradient
    int32_t pictureId;              // the picture whose gradient is cached
    KivTiledTexture cachedGradient; // the Box Palette's gradient, or none
};

// Content builders; the desktop finds the open pages by these functions.
void QvlDrawBoxPalettePanel(cKiv_Window* window);
void QvlDrawColorStacksPanel(cKiv_Window* window);

// Deletes the cached gradient (it belongs to the GL context of the studio that drew it).
void QvlReleasePaletteTexture(QvlPalettePanelData* data);

// Zone callbacks. They do nothing outside a panel window or without a current picture.
void QvlPickFromBoxPalette(cKiv_Window* window, KivMouseZone* zone);
void QvlDropPaintColorInCorner(cKiv_Window* window, KivMouseZone* zone); // int: the corner
void QvlPickFromColorStack(cKiv_Window* window, KivMouseZone* zone);    // int: stack, ptr: position
void QvlPushPaintColorOnStack(cKiv_Window* window, KivMouseZone* zone); // int: the stack

// The colour at (u, v) of the square spanned by four corners (top left, top right, bottom
// left, bottom right; three floats each), u from left to right and v from top to bottom,
// each clamped to 0..1 (NaN counts as 0).
void QvlBoxPaletteMix(const float* corners, float u, float v, float* out);
// One channel to a display byte through a display curve of `count` entries (truncated);
// without a curve, value x 255 truncated and clamped.
uint8_t QvlGradientByte(float value, const float* curve, int32_t count);
// The gradient's v x w pixels as 0x00RRGGBB words, rows top to bottom (v, w > 1).
void QvlBuildBoxGradient(const float* corners, int32_t v, int32_t w, const float* curve,
                         int32_t count, uint32_t* out);
