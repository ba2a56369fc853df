// The program's OpenGL view on an SDL2 window, and the main display's measures.
//
// The application shell creates the window; the host gives it the view's pixel format and
// context: compatibility profile, RGB 8/8/8, depth 16, double buffered, swap interval 1
// where the driver offers it. A context that cannot be made is a start-up failure.
#pragma once

#include <cstdint>

struct SDL_Window;

// The view's pixel format; call after SDL_Init(SDL_INIT_VIDEO) and before
// SDL_CreateWindow(..., SDL_WINDOW_OPENGL). False (with KivHost_GLWindowError) when SDL
// refuses an attribute.
bool KivHost_SetGLWindowAttributes();
// Creates the window's context and makes it current (the present call becomes a buffer
// swap). False, with the reason in KivHost_GLWindowError, when no context can be made.
bool KivHost_CreateGLWindowContext(SDL_Window* window);
void KivHost_DestroyGLWindowContext();
// The drawable's size in pixels as the window really has it (not what SDL expects after a
// full-screen switch); 0 x 0 without a window context.
void KivHost_GetGLDrawableSize(int32_t* width, int32_t* height);
// Why the last attribute or context call failed ("" when none did).
const char* KivHost_GLWindowError();

// Start-up cannot go on: prints "wimblecraw: <what>: <reason>" on stderr and exits with
// status 1. The shell calls it when the view's context cannot be made.
[[noreturn]] void KivHost_FailStartup(const char* what, const char* reason);

// The main display's size in pixels and its physical height in millimetres. False when the
// display is unknown (no SDL video); *heightMM is 0 when the physical size is unknown.
bool KivHost_GetMainDisplaySize(int32_t* width, int32_t* height, float* heightMM);
