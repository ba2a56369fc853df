// A desktop registered with the shell on a 400 x 300 view with no GL context (the GL calls are
// no-ops), reports built at world positions and dispatched through the platform's handler table,
// and content callbacks that register scripted zones and log their runs.
#pragma once

#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "platform/KivInput.h"
#include "platform/KivShellServices.h"
#include "ui/KivDesktop.h"
#include "ui/KivUiShell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct KivUiLog {
    std::vector<std::string> runs;    // "<serial>:<event>" per content run
    std::vector<int32_t> fired;       // zone ids in callback order
    std::vector<int32_t> clickCounts; // the surface's click count at each callback
    std::map<cKiv_Window*, std::vector<KivMouseZone>> zones; // registered every frame
};
inline KivUiLog gKivUiLog;

// Registers the window's scripted zones and logs the run with its event.
inline void KivUiTest_Content(cKiv_Window* w) {
    int32_t state, event;
    w->GetState(&state, &event);
    gKivUiLog.runs.push_back(std::to_string(w->GetSerial()) + ":" + std::to_string(event));
    for (const KivMouseZone& z : gKivUiLog.zones[w]) gKiv_MouseSurface->RegisterZone(z);
}
inline void KivUiTest_Fire(cKiv_Window* w, KivMouseZone* z) {
    gKivUiLog.fired.push_back(z->id);
    gKivUiLog.clickCounts.push_back(w->GetMouseSurface()->GetClickCount());
}

inline KivMouseZone KivUiTest_Zone(int32_t id, float x, float y, float w, float h,
                                   KivZoneCallback cb = KivUiTest_Fire) {
    KivMouseZone z;
    z.id = id;
    z.x = x, z.y = y, z.w = w, z.h = h;
    z.callback = cb;
    return z;
}

class KivUiTest : public ::testing::Test {
protected:
    static constexpr int32_t kViewW = 400, kViewH = 300;
    void SetUp() override {
        gKivUiLog = {};
        KivGrund_ResetForTests();
        // The desktop's entries, as main registers them: keys reach it through the shell.
        KivShellServices services;
        KivUi_FillShellServices(&services);
        KivGrund_SetShellServices(services);
        KivGL_Reset();
        KivGL_CreateViewOrientation();
        KivGL_ViewSize = {kViewW, kViewH};
        KivGL_SetProjection();
        KivWindow_ResetSerialsForTests();
        desk_ = new cKiv_Desktop(nullptr);
    }
    void TearDown() override {
        KivDesktop_ResetForTests();
        KivGL_Reset();
        KivGrund_ResetForTests();
    }
    // A report at a world position (the pixel whose centre lies just past it).
    KivStructMouseReport At(uint8_t happening, float x, float y, double t = 0, uint16_t mods = 0) {
        KivStructMouseReport r{};
        r.time = t;
        r.x = int32_t(std::floor(x * kViewH + kViewW / 2.0f));
        r.y = int32_t(std::floor(-y * kViewH + kViewH / 2.0f));
        r.happening = happening;
        r.mods = mods;
        if (happening == kKivMouseDown || happening == kKivMouseUp) {
            r.button = 1;
            r.mods = uint16_t(mods | kKivModButtonLeft);
        }
        if (happening == kKivMouseDrag) {
            r.happening = kKivMouseMove; // the platform makes a move with a button a drag
            r.mods = uint16_t(mods | kKivModButtonLeft);
        }
        return r;
    }
    void Send(KivStructMouseReport r) { KivInput_DispatchMouseReport(&r); }
    void Press(float x, float y, double t = 0, uint16_t mods = 0) {
        Send(At(kKivMouseDown, x, y, t, mods));
    }
    void Release(float x, float y, double t = 0) { Send(At(kKivMouseUp, x, y, t)); }
    void Key(uint16_t code, uint8_t ch = 0) {
        KivKeyReport k{0, 0, code, ch};
        KivInput_PostKey(&k);
    }
    // A steady, open window with the scripted content.
    cKiv_Window* OpenSteady(float x, float y, float w, float h, int32_t layer = kKivLayerPlain) {
        cKiv_Window* win = desk_->CreateWindow();
        win->SetRect(x, y, w, h);
        win->SetLayer(layer);
        win->SetAnimationTime(0);
        win->SwitchContent(KivUiTest_Content);
        return win;
    }
    void Frames(int n, double dt = 1.0 / 120) {
        for (int i = 0; i < n; ++i) desk_->Frame(dt);
    }

    cKiv_Desktop* desk_ = nullptr;
};
