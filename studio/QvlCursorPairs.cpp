/*
 * Defines the cursor pairs that the palette code shares.
 */
#include "studio/QvlCursorPairs.h"

KivCursorPair FillCursorPair;
KivCursorPair PickCursorPair;
