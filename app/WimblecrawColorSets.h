// The five colour sets of 64 linear RGBA colours, a selected index per set and the current
// set: kept by the settings file. Only the storage is here so far; filling and choosing
// colours join this module (docs/seams.md).
#pragma once

#include <cstdint>

namespace wimblecraw {

struct ColorSets {
    static constexpr int32_t kSets = 5;
    static constexpr int32_t kColors = 64;
    static constexpr int32_t kSelectedWords = 10; // the first five are used
    // A set whose first colour has alpha 0 was never filled.
    static float colors[kSets][kColors][4];
    static int32_t selected[kSelectedWords]; // -1: none chosen yet
    static int32_t current;                  // 0..4
};

} // namespace wimblecraw
