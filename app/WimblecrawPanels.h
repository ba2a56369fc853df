// The choices of the drawing application's panels that the settings file keeps: the brush
// size index and the strength. The panels themselves join this module (docs/seams.md).
#pragma once

#include <cstdint>

namespace wimblecraw {

constexpr int32_t kBrushSizes = 6;
extern int32_t gBrushSizeIndex; // 0..5
extern int32_t gStrength;       // 25, 50, 75 or 100

} // namespace wimblecraw
