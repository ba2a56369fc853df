// A left-button mouse report at a point of the view plane, for window tests that click
// through the real input dispatch. `viewHeight` is the window's height in pixels: the plane
// is one unit high and centred on x.
#pragma once

#include "platform/KivGL.h"
#include "platform/KivInput.h"
#include "ui/KivMouseSurface.h"

inline void KivTest_SendPlaneMouse(uint8_t happening, float x, float y, double t,
                                   int32_t viewHeight, bool held = false) {
    KivStructMouseReport r{};
    r.time = t;
    r.x = int32_t((x + KivGL_ViewPlane.width / 2) * viewHeight);
    r.y = int32_t((0.5f - y) * viewHeight);
    r.happening = happening;
    if (happening != kKivMouseMove || held) r.mods = kKivModButtonLeft;
    if (happening == kKivMouseDown || happening == kKivMouseUp) r.button = 1;
    KivInput_DispatchMouseReport(&r);
}
