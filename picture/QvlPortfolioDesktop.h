// What the portfolio's start-up asks of the desktop: the busy message shown while it works,
// and whether the picture view's window is still opening.
#pragma once

#include <cstdint>

class cKiv_Window;

// Shows the desktop's busy message of a kind (1 loading, 3 loading and converting) with no
// job, so that only the message is drawn before the next frame does the work.
void QvlDesktop_ShowBusyMessage(int32_t kind);
// Whether the window is in its opening animation.
bool QvlDesktop_IsWindowOpening(cKiv_Window* window);
// Whether a message box showing this text is open and not closing.
bool QvlDesktop_IsMessageShown(const char* text);
