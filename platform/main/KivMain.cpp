// The program's entry: the start the application registered, then the event loop.
//
// Kept out of the platform library so that test programs keep their own main. It names no
// layer above the shell: the application registers its start (app/program/).

#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"
#include "host/HostSession.h"

#include <cstdio>

int main() {
    KivHost_PrepareStandardStreams();
    if (!KivGrund_RunProgramStart()) {
        std::fprintf(stderr, "wimblecraw: no application is linked into this program\n");
        return 1;
    }
    return KivGrund_RunApplication();
}
