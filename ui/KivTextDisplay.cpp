#include "ui/KivTextDisplay.h"

// The glyphs come with the text display: count the block only.
void cKiv_TextDisplay::DrawBlockInColour(const char*, uint32_t) {
    ++blocks_;
}
