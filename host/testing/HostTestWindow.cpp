/*
 * Wraps the life of an SDL test window in a create and destroy pair, which share the error text
 * and a note of the driver override through file-wide state. Create clears the error first, and
 * destroy removes the environment variable only if create set it. The queries in between ask SDL
 * directly.
 */
#include "host/testing/HostTestWindow.h"

#include "host/HostGLWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace {
std::string gError;
bool gDriverSet = false;
} // namespace

SDL_Window* KivTestWindow_Create(const char* title, int w, int h, bool opengl,
                                 const char* videoDriver) {
    gError.clear();
    gDriverSet = videoDriver != nullptr;
    // SDL reads this variable while video starts, so it must be set before SDL_InitSubSystem.
    if (gDriverSet) setenv("SDL_VIDEODRIVER", videoDriver, 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        gError = SDL_GetError();
        return nullptr;
    }
    // SDL applies GL attributes when it creates the window, so they are set first.
    if (opengl && !KivHost_SetGLWindowAttributes()) {
        gError = KivHost_GLWindowError();
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title, 0, 0, w, h, opengl ? SDL_WINDOW_OPENGL : 0);
    if (!window) gError = SDL_GetError();
    return window;
}

void KivTestWindow_Destroy(SDL_Window* window) {
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (gDriverSet) unsetenv("SDL_VIDEODRIVER");
    gDriverSet = false;
}

void KivTestWindow_SetSize(SDL_Window* window, int w, int h) {
    SDL_SetWindowSize(window, w, h);
}

KivTestGLAttributes KivTestWindow_GLAttributes() {
    KivTestGLAttributes a;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &a.depth);
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &a.doubleBuffer);
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &a.red);
    return a;
}

const char* KivTestWindow_Error() {
    return gError.c_str();
}

bool KivTestWindow_HasKeyboard() {
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetKeyboardFocus() != nullptr;
}
