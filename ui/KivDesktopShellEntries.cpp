#include "platform/KivGrund.h"
#include "ui/KivDesktop.h"

// No quit sequence exists yet: confirm at once.
void cKiv_Desktop::OnQuitRequest() {
    KivGrund_QuitNow();
}

// No window takes keys yet.
void cKiv_Desktop::OnKeyReport(KivKeyReport*) {}
