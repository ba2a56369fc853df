// The 195 named colours of the eleven hue families, shared by the Classic Shades menus and
// the Colors menu.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

struct QvlNamedColor {
    const char* name;
    uint32_t rgb; // 0xRRGGBB, sRGB bytes
};

struct QvlColorFamily {
    const char* word; // "Red" .. "Brown"
    uint8_t bytes[3]; // the colour of the family's word in the Colors menu
    bool separated;   // a no-op mark-up separator follows the colour bytes
    std::span<const QvlNamedColor> colors;
    std::span<const int32_t> favourites; // indexes into colors
};

// Levels 1..11 are families 0..10.
extern const std::array<QvlColorFamily, 11> QvlColorFamilies;

// 0xRRGGBB in sRGB bytes to three linear-light floats.
void QvlRgbToLinear(uint32_t rgb, float* out);
// The colour as the picture view shows it, 0xRRGGBB (the sRGB bytes themselves while there is
// no view).
uint32_t QvlRgbToDisplay(uint32_t rgb);
uint32_t QvlLinearToDisplay(const float* rgb);
// The family's word in its colour: "\xA4\xA4C", the three bytes, the no-op separator where
// the family has one, the word, "\xA4\xA4c".
std::string QvlColoredWord(const QvlColorFamily& family);
