#include "ui/KivUiShell.h"

#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "ui/KivCyberFont.h"
#include "ui/KivDesktop.h"

namespace {

// Before the application has made its desktop nobody can run a quit sequence.
void QuitRequest() {
    if (gKiv_Desktop)
        cKiv_Desktop::OnQuitRequest();
    else
        KivGrund_QuitNow();
}

} // namespace

void KivUi_FillShellServices(KivShellServices* services) {
    services->OnQuitRequest = QuitRequest;
    services->OnKeyReport = cKiv_Desktop::OnKeyReport;
    services->KivCyberFont_Init = KivCyberFont_Init;
}
