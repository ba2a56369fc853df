// The offscreen desktop the UI benchmarks draw on: a 400 x 300 Mesa context, the drawing
// state started, and a desktop that animates nothing and clears every frame.
#pragma once

#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"
#include "platform/KivGL.h"
#include "ui/KivDesktop.h"

struct KivBenchDesktop {
    KivHostOffscreen* context = nullptr;
    cKiv_Desktop* desk = nullptr;
    void (*afterReset)() = nullptr; // state of a window kind to reset once the windows are gone
    explicit KivBenchDesktop(void (*present)()) {
        context = KivHost_CreateOffscreenContext(400, 300);
        KivHost_SetCurrentGLContext(present);
        KivGL_Reset();
        KivGL_CreateViewOrientation();
        KivGL_ViewSize = {400, 300};
        KivGL_Init(0);
        desk = new cKiv_Desktop(nullptr);
        desk->SetAnimationTime(0);
        desk->SetManageFrame(1);
        desk->SetClearEachFrame(1);
    }
    ~KivBenchDesktop() {
        KivDesktop_ResetForTests();
        if (afterReset) afterReset();
        KivGL_Reset();
        KivHost_DestroyOffscreenContext(&context);
    }
    KivBenchDesktop(const KivBenchDesktop&) = delete;
    KivBenchDesktop& operator=(const KivBenchDesktop&) = delete;
};
