#include "host/HostGLWindow.h"

#include "host/HostGL.h"
#include "host/HostX11.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;
std::string gError;

void PresentWindow() {
    SDL_GL_SwapWindow(gWindow);
}

bool Fail(const char* what) {
    gError = std::string(what) + ": " + SDL_GetError();
    return false;
}
} // namespace

bool KivHost_SetGLWindowAttributes() {
    gError.clear();
    // The compatibility profile carries the fixed-function pipeline. "Accelerated" is left
    // at don't-care: requiring it would refuse the software visuals of Xvfb.
    const struct {
        SDL_GLattr attribute;
        int value;
    } wanted[] = {
        {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY},
        {SDL_GL_RED_SIZE, 8},
        {SDL_GL_GREEN_SIZE, 8},
        {SDL_GL_BLUE_SIZE, 8},
        {SDL_GL_DEPTH_SIZE, 16},
        {SDL_GL_DOUBLEBUFFER, 1},
    };
    for (const auto& w : wanted)
        if (SDL_GL_SetAttribute(w.attribute, w.value) != 0) return Fail("OpenGL attribute");
    return true;
}

bool KivHost_CreateGLWindowContext(SDL_Window* window) {
    gError.clear();
    if (!window) {
        gError = "no window";
        return false;
    }
    KivHost_DestroyGLWindowContext();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return Fail("OpenGL context");
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        return Fail("OpenGL context");
    }
    gWindow = window;
    gContext = context;
    // Presentation waits for the vertical retrace where the driver offers it; a refusal
    // (Xvfb, some drivers) only means frames are paced by the frame pump alone.
    SDL_GL_SetSwapInterval(1);
    KivHost_SetCurrentGLContext(PresentWindow);
    return true;
}

void KivHost_DestroyGLWindowContext() {
    if (!gContext) return;
    SDL_GL_MakeCurrent(gWindow, nullptr);
    SDL_GL_DeleteContext(gContext);
    gContext = nullptr;
    gWindow = nullptr;
    KivHost_SetCurrentGLContext(nullptr);
}

void KivHost_GetGLDrawableSize(int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    if (gContext) KivHostX11_DrawableSize(gWindow, &w, &h);
    *width = w;
    *height = h;
}

const char* KivHost_GLWindowError() {
    return gError.c_str();
}

void KivHost_FailStartup(const char* what, const char* reason) {
    std::fprintf(stderr, "wimblecraw: %s: %s\n", what, reason && *reason ? reason : "unknown");
    std::fflush(stderr);
    std::exit(1);
}

bool KivHost_GetMainDisplaySize(int32_t* width, int32_t* height, float* heightMM) {
    *width = *height = 0;
    *heightMM = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    float vdpi = 0;
    // SDL gives the density, not the size; a display that does not know its size reports
    // no density (or a failure), which leaves the height at 0 mm.
    if (SDL_GetDisplayDPI(0, nullptr, nullptr, &vdpi) == 0 && vdpi > 0 && std::isfinite(vdpi))
        *heightMM = float(mode.h) / vdpi * 25.4f;
    return true;
}
