/*
 * Defines the two saved settings, starting with scheme 3 and no animation.
 */
#include "studio/QvlStudioSettings.h"

int32_t QvlStudio_ColorScheme = 3;
int32_t QvlStudio_ButtonAnimation = 0;
