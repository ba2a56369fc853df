// SDL windows for tests above the host: made, resized and asked about without the test
// seeing SDL itself.
#pragma once

struct SDL_Window;

struct KivTestGLAttributes {
    int depth = 0, doubleBuffer = 0, red = 0;
};

// Starts SDL video (with `videoDriver` when not null, e.g. "dummy") and makes a window at
// (0, 0); with `opengl` the view's pixel format is asked for first. Null, with the reason in
// KivTestWindow_Error, when it cannot be made.
SDL_Window* KivTestWindow_Create(const char* title, int w, int h, bool opengl,
                                 const char* videoDriver = nullptr);
// Destroys the window (null is fine) and stops SDL video.
void KivTestWindow_Destroy(SDL_Window* window);
void KivTestWindow_SetSize(SDL_Window* window, int w, int h);
// The current GL context's pixel format as SDL reports it.
KivTestGLAttributes KivTestWindow_GLAttributes();
const char* KivTestWindow_Error();
// Whether a window of this process has SDL's keyboard focus, which SDL takes a moment after X
// gives the window the keys.
bool KivTestWindow_HasKeyboard();
