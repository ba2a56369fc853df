/*
 * Pairs each OSMesa context with the memory it draws into, and keeps the host's present callback
 * in step with it. Creation also makes the context current; destruction unbinds it first if it is
 * the current one.
 */
#include "host/HostGLOffscreen.h"

#include "host/HostGL.h"

#include <GL/osmesa.h>

#include <cstddef>
#include <vector>

struct KivHostOffscreen {
    OSMesaContext context = nullptr;
    std::vector<uint8_t> pixels; // the colour buffer OSMesa draws into
    int32_t width = 0;
    int32_t height = 0;
};

namespace {
// Offscreen there is nothing to swap: waiting for GL makes the frame readable.
void PresentOffscreen() {
    glFinish();
}
} // namespace

KivHostOffscreen* KivHost_CreateOffscreenContext(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    if (!context) return nullptr;
    auto* offscreen = new KivHostOffscreen;
    offscreen->context = context;
    // Four bytes per RGBA pixel: at the 16384 x 16384 limit this is 1 GiB. The vector must not be
    // resized while the context is bound, as OSMesa holds its address.
    offscreen->pixels.resize(size_t(width) * size_t(height) * 4);
    offscreen->width = width;
    offscreen->height = height;
    // Destroying through the address of the local pointer sets it to null, so the return below
    // reports the failure.
    if (!KivHost_MakeOffscreenCurrent(offscreen)) KivHost_DestroyOffscreenContext(&offscreen);
    return offscreen;
}

bool KivHost_MakeOffscreenCurrent(KivHostOffscreen* offscreen) {
    if (!offscreen) return false;
    if (!OSMesaMakeCurrent(offscreen->context, offscreen->pixels.data(), GL_UNSIGNED_BYTE,
                           offscreen->width, offscreen->height))
        return false;
    KivHost_SetCurrentGLContext(PresentOffscreen);
    return true;
}

void KivHost_DestroyOffscreenContext(KivHostOffscreen** offscreen) {
    if (!offscreen || !*offscreen) return;
    // Another context that is current keeps its binding and its present callback.
    if (OSMesaGetCurrentContext() == (*offscreen)->context) {
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        KivHost_SetCurrentGLContext(nullptr);
    }
    OSMesaDestroyContext((*offscreen)->context);
    delete *offscreen;
    *offscreen = nullptr;
}
