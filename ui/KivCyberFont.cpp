#include "ui/KivCyberFont.h"

// The font's grid does not exist yet: nothing to build.
void KivCyberFont_Init() {}

// No strokes are drawn yet.
void KivCyberFont_SetOpacity(float) {}
