// The desktop: the one window manager. Only what the picture model calls is here so far;
// the windows, frame and quit sequence follow with the desktop itself (docs/seams.md).
#pragma once

#include <cstdint>

class cKiv_Window;

// A panel page's content builder, called with its window every frame.
using KivPanelCallback = void (*)(cKiv_Window* window);

class cKiv_Desktop {
public:
    virtual ~cKiv_Desktop() = default;
    // Sets the flag word of every open panel page built by `callback` to `value`.
    void FlagPanels(int32_t value, KivPanelCallback callback);
};

// The one desktop; null until the application builds it.
extern cKiv_Desktop* gKiv_Desktop;
