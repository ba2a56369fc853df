// The grid vector font.
#pragma once

// Once per process: builds the grid and the font's default state.
void KivCyberFont_Init();
