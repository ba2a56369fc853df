// The Basic Colors and Classic Shades palette panels and the colour-item callback that
// sets the clicking button's paint colour.
#pragma once

#include <cstdint>

class cKiv_Window;
struct KivMenuEntry;
struct KivMouseZone;

void QvlDrawBasicColorsPanel(cKiv_Window* window);
void QvlDrawClassicShadesPanel(cKiv_Window* window);

// Zone callback of a Classic Shades button: int argument the family's entry table, pointer
// argument the menu title.
void QvlOpenShadesMenu(cKiv_Window* window, KivMouseZone* zone);
// Zone callback of a colour entry or item: int argument 0xRRGGBB (sRGB bytes). Sets the
// paint colour of the clicking button and closes the window.
void QvlPickColorItem(cKiv_Window* window, KivMouseZone* zone);

// The fifteen swatches (three groups of five, linear light); for tests.
const float* QvlBasicColors();
// The entry table of a family 0..10 (Red .. Brown), ended by id -1; for tests.
const KivMenuEntry* QvlShadesTable(int32_t family);
