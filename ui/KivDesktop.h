// The desktop: the window manager that owns every window of the program.
//
// Only the entries the platform shell and the picture model call exist so far; the windows,
// frame and quit sequence follow with the desktop itself (docs/seams.md).
#pragma once

#include <cstdint>

struct KivKeyReport;
class cKiv_Window;

// A panel page's content builder, called with its window every frame.
using KivPanelCallback = void (*)(cKiv_Window* window);

class cKiv_Desktop {
public:
    virtual ~cKiv_Desktop() = default;
    // The platform's terminate request, while the quit is not yet confirmed: starts the
    // desktop's quit sequence, which confirms with KivGrund_QuitNow when it has finished.
    static void OnQuitRequest();
    // The platform's key entry.
    static void OnKeyReport(KivKeyReport* report);
    // Sets the flag word of every open panel page built by `callback` to `value`.
    void FlagPanels(int32_t value, KivPanelCallback callback);
};

// The one desktop, null until the application creates it.
extern cKiv_Desktop* gKiv_Desktop;
