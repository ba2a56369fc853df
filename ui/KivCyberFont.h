// The grid vector font.
//
// Not built yet (docs/seams.md): its text display lays out like every display and draws
// nothing, and its drawing state has nothing to set.
#pragma once

#include "ui/KivTextDisplay.h"

// Once per process: builds the grid and the font's default state.
void KivCyberFont_Init();
// The opacity the font's strokes are drawn with.
void KivCyberFont_SetOpacity(float opacity);

// The text display of the vector font (labels drawn without a bitmap font).
class cKiv_TextDisplay_Cyber : public cKiv_TextDisplay {
public:
    using cKiv_TextDisplay::cKiv_TextDisplay;
    cKiv_TextDisplay* Clone() const override { return new cKiv_TextDisplay_Cyber(*this); }
};
