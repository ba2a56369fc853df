/*
 * Holds one OpenGL context and its SDL window in file-level state. The attributes are set before
 * the window is made, the context is created on it afterwards, and destruction clears both
 * pointers so that a repeated call does nothing.
 */
#include "platform/host/HostWindowGL.h"

#include <SDL.h>

namespace {
SDL_GLContext gContext = nullptr;
SDL_Window* gWindow = nullptr;
} // namespace

bool KivHost_PrepareWindowGL() {
    return SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY) ==
               0 &&
           SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) == 0;
}

bool KivHost_CreateWindowGLContext(void* nativeWindow) {
    auto* window = static_cast<SDL_Window*>(nativeWindow);
    if (!window) return false;
    gContext = SDL_GL_CreateContext(window);
    if (!gContext) return false;
    gWindow = window;
    // The result is ignored: a driver that refuses vertical sync still leaves a usable context.
    SDL_GL_SetSwapInterval(1);
    return true;
}

void KivHost_DestroyWindowGLContext() {
    if (!gContext) return;
    SDL_GL_MakeCurrent(gWindow, nullptr);
    SDL_GL_DeleteContext(gContext);
    gContext = nullptr;
    gWindow = nullptr;
}
