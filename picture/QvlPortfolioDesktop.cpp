// Least bodies until the desktop has busy messages and window states (docs/seams.md).
#include "picture/QvlPortfolioDesktop.h"

void QvlDesktop_ShowBusyMessage(int32_t) {}

bool QvlDesktop_IsWindowOpening(cKiv_Window*) {
    return false;
}
