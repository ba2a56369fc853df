// A desktop for tests that run its frames without a window system: a 400 x 300 view and one
// window, since a desktop without windows runs no busy job.
#pragma once

#include "platform/KivGL.h"
#include "ui/KivDesktop.h"

inline cKiv_Desktop* KivTest_MakeDesktop() {
    KivGL_Reset();
    KivGL_CreateViewOrientation();
    KivGL_ViewSize = {400, 300};
    KivGL_SetProjection();
    auto* desktop = new cKiv_Desktop(nullptr);
    desktop->CreateWindow();
    return desktop;
}

inline void KivTest_DeleteDesktop() {
    KivDesktop_ResetForTests();
    KivGL_Reset();
}
