// The entries the platform shell calls through its service table (ui/KivUiShell.h): its
// terminate request and its key reports.
#include "platform/KivGrund.h"
#include "ui/KivDesktop.h"

// Before the desktop exists nobody runs a quit sequence: confirm at once.
void cKiv_Desktop::OnQuitRequest() {
    if (gKiv_Desktop)
        gKiv_Desktop->Quit();
    else
        KivGrund_QuitNow();
}

void cKiv_Desktop::OnKeyReport(KivKeyReport* report) {
    if (!gKiv_Desktop || !gKiv_Keyboard || !report) return;
    gKiv_Keyboard->Set(report->character, report->keyCode, report->mods);
    gKiv_Desktop->RouteKey(gKiv_Keyboard, report->time);
}
