// The main window's OpenGL drawable until the OpenGL view takes it over: the pixel format
// before the window exists, and a context made current on it.
#pragma once

// Compatibility profile, RGB 8/8/8, depth 16, double buffered; call before the window is
// made. False when SDL refuses an attribute.
bool KivHost_PrepareWindowGL();
// A context on the native window (an SDL_Window*), made current; false when none can be made.
bool KivHost_CreateWindowGLContext(void* nativeWindow);
void KivHost_DestroyWindowGLContext();
