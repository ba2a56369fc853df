// Settings variables of the painting studio that the top-level application saves and
// restores with its own settings table.
#pragma once

#include <cstdint>

// The current colour scheme number (1..5; 0 means "take the stored one").
extern int32_t QvlStudio_ColorScheme;
// 1: panel buttons tilt toward the mouse and push in when pressed.
extern int32_t QvlStudio_ButtonAnimation;
