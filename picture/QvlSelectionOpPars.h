// The settings record of one selection operation (Grow, Shrink, Blur, Contrast, Flip,
// Scroll, Splash, Invert): the part every operation shares, which the effects tier fills in
// (InitSelectionOpBasePars, through QvlToolBoxServices), then the operation's own numbers,
// named by QvlSelectionOpField. The dialogs snapshot the record whole, so it stays plain.
#pragma once

#include <cstdint>

struct QvlSelectionOpPars {
    int32_t mode = 0;        // how the result merges: 0 Replace, 10 Add, 11 Subtract, 9 And
    int32_t strength = 100;  // percent
    uint8_t modeRow = 0;     // the dialog offers the mode; the operation may make a selection
    uint8_t strengthRow = 1; // the dialog offers the strength and the merge uses it
    int32_t fields[5] = {};  // the operation's own numbers, in its dialog's order
};

// Where each operation keeps its own numbers in `fields`.
enum QvlSelectionOpField : int32_t {
    kSelOpPixels = 0, // Grow, Shrink; Blur's radius
    kSelOpContrast = 0,
    kSelOpMidLevel = 1,
    kSelOpFlipHorizontally = 0,
    kSelOpFlipVertically = 1,
    kSelOpScrollDistance = 0,
    kSelOpScrollLeft = 1,
    kSelOpScrollRight = 2,
    kSelOpScrollUp = 3,
    kSelOpScrollDown = 4,
    kSelOpSplashSizeX = 0,
    kSelOpSplashSizeY = 1,
    kSelOpSplashSoftness = 2,
    kSelOpSplashCoverage = 3,
};
