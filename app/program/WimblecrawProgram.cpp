// The program's registration with the shell: compiled into the wimblecraw executable only
// (not into the app library), so that its static registration always links in and runs
// before main.

#include "app/WimblecrawApp.h"
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "ui/KivUiShell.h"

namespace {

// The shell's upward entries (the frame function, the desktop's), then the application's
// start function; none where the Data folder cannot serve the start, which then ends before
// anything of the home is read or written.
void StartProgram() {
    if (!wimblecraw::DataFolderServesTheStart()) {
        KivGrund_RefuseToRun();
        return;
    }
    KivShellServices services;
    services.OnFrame = wimblecraw::OnFrame;
    services.OnDisplayLost = wimblecraw::OnDisplayLost;
    KivUi_FillShellServices(&services);
    KivGrund_SetShellServices(services);
    wimblecraw::Start();
}

const bool gRegistered = (KivGrund_SetProgramStart(StartProgram), true);

} // namespace
