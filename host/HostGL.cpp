/*
 * Holds a single present callback, which doubles as the record of whether a context is current.
 */
#include "host/HostGL.h"

namespace {
void (*gPresent)() = nullptr;
}

bool KivHost_HasGLContext() {
    return gPresent != nullptr;
}

void KivHost_PresentGL() {
    if (gPresent) gPresent();
}

void KivHost_SetCurrentGLContext(void (*present)()) {
    gPresent = present;
}
