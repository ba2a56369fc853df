// A content's simplest drawing for tests and benchmarks: one flat quad over the whole
// window, unlit, without depth test.
#pragma once

#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "ui/KivWindow.h"

inline void KivTest_FillWindow(const cKiv_Window* w, uint32_t rgb) {
    float x, y, ww, hh;
    w->GetRect(&x, &y, &ww, &hh);
    KivGL_EnableLighting(0);
    KivGL_SetDepthMode(0);
    const KivGL_Vec3 v[4] = {
        {-ww / 2, hh / 2, 0}, {ww / 2, hh / 2, 0}, {-ww / 2, -hh / 2, 0}, {ww / 2, -hh / 2, 0}};
    KivGL_DrawFlatQuadFacing(v, rgb);
}
