// The program's entry: the shell's upward entries, the application's start function, then
// the event loop.
//
// Kept out of the platform library so that test programs keep their own main; the program
// links the whole tower, so this is where the layers above the shell are registered with it.

#include "app/WimblecrawApp.h"
#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "ui/KivUiShell.h"

int main() {
    KivShellServices services;
    services.OnFrame = wimblecraw::OnFrame;
    KivUi_FillShellServices(&services);
    KivGrund_SetShellServices(services);
    wimblecraw::Start();
    return KivGrund_RunApplication();
}
