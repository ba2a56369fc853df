#include "picture/QvlPortfolioDesktop.h"

#include "ui/KivDesktop.h"
#include "ui/KivWindow.h"

void QvlDesktop_ShowBusyMessage(int32_t kind) {
    if (gKiv_Desktop) gKiv_Desktop->RunWithBusyMessage(nullptr, nullptr, 0, kind);
}

bool QvlDesktop_IsWindowOpening(cKiv_Window* window) {
    if (!window) return false;
    int32_t state = 0, event = 0;
    window->GetState(&state, &event);
    return state == kKivWindowOpening;
}
