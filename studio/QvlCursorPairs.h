// The two cursor pairs of the palette panels; the application's launch sets their normal
// cursors, until then they change nothing.
#pragma once

#include "ui/KivMouseZone.h"

extern KivCursorPair FillCursorPair; // over elements that take the paint colour
extern KivCursorPair PickCursorPair; // over elements that give a paint colour
