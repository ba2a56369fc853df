// The desktop: the window manager that owns every window of the program.
//
// Only the entries the platform shell calls exist so far.
#pragma once

struct KivKeyReport;
class cKiv_Desktop;

// The one desktop, null until the application creates it.
extern cKiv_Desktop* gKiv_Desktop;

class cKiv_Desktop {
public:
    // The platform's terminate request, while the quit is not yet confirmed: starts the
    // desktop's quit sequence, which confirms with KivGrund_QuitNow when it has finished.
    static void OnQuitRequest();
    // The platform's key entry.
    static void OnKeyReport(KivKeyReport* report);
};
