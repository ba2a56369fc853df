// Offscreen OpenGL contexts over OSMesa, for tests and benchmarks: the same fixed-function
// GL as the program's window, drawn into memory, with no X server.
#pragma once

#include <cstdint>

struct KivHostOffscreen;

// An RGBA context of width x height pixels with a 16-bit depth buffer, made current. Null
// when OSMesa refuses it or the size is not positive.
KivHostOffscreen* KivHost_CreateOffscreenContext(int32_t width, int32_t height);
bool KivHost_MakeOffscreenCurrent(KivHostOffscreen* context);
// Releases the context (no context is current afterwards when it was) and clears *context.
void KivHost_DestroyOffscreenContext(KivHostOffscreen** context);
