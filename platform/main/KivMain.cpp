// The program's entry: the application's start function, then the event loop.
//
// Kept out of the platform library so that test programs keep their own main.

#include "app/WimblecrawApp.h"
#include "platform/KivGrund.h"

int main() {
    wimblecraw::Start();
    return KivGrund_RunApplication();
}
