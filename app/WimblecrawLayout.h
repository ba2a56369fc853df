// Where the drawing application's panel column stands and whether it shows. The studio's
// layout joins this module (docs/seams.md).
#pragma once

#include <cstdint>

namespace wimblecraw {

extern int32_t gPanelSide;    // 0 left, 1 right; kept by the settings file
extern int32_t gPanelsHidden; // 0 shown, 1 hidden; not kept
// The alternative narrow layouts: 1 the band lies at the top edge, 0 at the bottom edge.
extern int32_t gVerticalSide;

} // namespace wimblecraw
