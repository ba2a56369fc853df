// The colour panel's buttons: its layouts by platform and screen, the swatch and set-button
// callbacks, and the rule that keeps the selected swatch equal to the paint colour.
#pragma once

#include <cstdint>
#include <vector>

class cKiv_Window;
struct KivMouseZone;

namespace wimblecraw {

// Cells row after row: a colour index 0..63, or -1, -2, -3 for the buttons of sets 0, 1, 2.
struct ColorPanelLayout {
    int32_t rows = 0;
    int32_t perRow = 0;
    std::vector<int32_t> cells;
};
// The layout for the window's platform flag, the units per cm and the narrow-screen flag.
ColorPanelLayout ChooseColorPanelLayout(bool platformFlag, float unitsPerCm, bool narrow,
                                        int32_t groupSize);

// Whether the swatches select the paint colour: the current tool paints with it (also when
// there is no tool box).
bool SwatchMode();
// In swatch mode the current set's selected entry takes the paint colour (alpha 1), so a
// colour picked anywhere else is kept in the set.
void FollowPaintColor();

// A swatch (int argument: the colour index): selects it, or opens the Colors menu when it is
// already the selected one in swatch mode. Either way the last colour tool is current again.
void OnColorButton(cKiv_Window* window, KivMouseZone* zone);
// A set button (int argument: the set): switches to it, or opens "Replace Color Set" when it
// is the current one.
void OnColorSetButton(cKiv_Window* window, KivMouseZone* zone);

} // namespace wimblecraw
