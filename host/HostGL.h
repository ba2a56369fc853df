// The one door to the OpenGL and GLU headers, and the host's record of the current context.
//
// The GL utilities of platform/ (KivGL*.cpp) include this header, never <GL/gl.h> directly,
// so that the choice of headers stays in the host. Both context makers (the SDL window for
// the program, OSMesa for tests) report here which context is current and how it presents.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

// True while a context made by the host is current on the main thread.
bool KivHost_HasGLContext();
// Shows the drawn frame: a buffer swap for the window, a glFinish offscreen. Nothing without
// a context.
void KivHost_PresentGL();

// For the context makers: `present` shows the frame of the context just made current; null
// marks that no context is current.
void KivHost_SetCurrentGLContext(void (*present)());
