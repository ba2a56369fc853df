#include "app/WimblecrawApp.h"

#include "foundation/KivAppInfo.h"
#include "foundation/KivFil.h"
#include "picture/QvlMath.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "foundation/KivTime.h"
#include "studio/QvlStudio.h"
#include "ui/KivDesktop.h"

namespace wimblecraw {

uint32_t gLaunchTime[2] = {0, 0};

namespace {
// The name-and-version text handed to the engine: "Wimblecraw v" and the version 100 as
// three digits separated by points.
char gTitle[] = "Wimblecraw v1.0.0";
App* gApp = nullptr;
bool gActivationRunning = false;
double gPreviousFrameTime = 0;
double gFrameDelta = 0;
} // namespace

void Start() {
    KivGrund_SetWindowScreenFraction(0.71f);
    if (!gApp) gApp = new App;
    KivGrund_Start(gTitle, Launch, OnShutdown);
}

App* GetApp() {
    return gApp;
}

void Launch() {
    // The parts of the launch whose subsystems exist so far, in their order.
    InitMathTables(gTitle);
    (void)KivGrund_AltPlatformUi();
    auto* info = new cKiv_AppInfo("Wimblecraw", "Wbc", 100, 0);
    info->SetKind(2);
    gLaunchTime[0] = gLaunchTime[1] = KivTime_SecondsSinceReference();
    KivGrund_SetActivationCallback(OnActivation);
    // The desktop, without a text font until the fonts exist; windows open and close at once.
    auto* desktop = new cKiv_Desktop(nullptr);
    desktop->SetAnimationTime(0);
    desktop->SetManageFrame(1);
    desktop->SetClearEachFrame(1);
    desktop->SetIdleSleep(1);
    static const char* const kCursors[] = {"cross1515", "fill0661", "pick0860", nullptr};
    desktop->LoadCursors(kCursors);
    KivFil_SelectFolder(kKivFolder_Data);
    QvlStudio_RegisterServices();
}

void OnShutdown() {
    delete gKiv_AppInfo;
    gKiv_AppInfo = nullptr;
}

void OnActivation(int32_t active) {
    if (gActivationRunning) return;
    gActivationRunning = true;
    // The portfolio's start-up step joins here once it exists.
    if (active) {
        KivGrund_SuspendHook(1);
        if (gKiv_Desktop) gKiv_Desktop->SetActive(1);
    } else {
        if (gKiv_Desktop) gKiv_Desktop->SetActive(0);
        KivGrund_SuspendHook(0);
    }
    gActivationRunning = false;
}

void OnFrame() {
    const double now = KivTime_Now();
    gFrameDelta = gPreviousFrameTime == 0 ? 0 : now - gPreviousFrameTime;
    gPreviousFrameTime = now;
    // Inactive: nothing to draw. The studio and its layout join here once they exist.
    if (!gKiv_Desktop || !gKiv_Desktop->IsActive()) return;
    gKiv_Desktop->Frame(gFrameDelta);
}

double FrameDelta() {
    return gFrameDelta;
}

} // namespace wimblecraw
