#include "app/WimblecrawApp.h"
#include "paint/QvlFxBox.h"
#include "app/WimblecrawLayout.h"

#include "foundation/KivAppInfo.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlSelectionOpPars.h"
#include "picture/QvlServices.h"
#include "platform/KivGrund.h"
#include "platform/KivGrundApp.h"
#include "platform/KivShellServices.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "platform/tests/KivScriptedHost.h"
#include "ui/KivDesktop.h"
#include "ui/KivUiShell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(WimblecrawStart, StartsTheEngineWithTheLaunchAndShutdownCallbacks) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    KivTestHome home;
    KivScriptedHost host;
    KivGrund_ResetForTests();
    KivGrund_SetHost(&host);
    // What main registers before the start.
    KivShellServices services;
    services.OnFrame = wimblecraw::OnFrame;
    KivUi_FillShellServices(&services);
    KivGrund_SetShellServices(services);
    wimblecraw::Start();
    ASSERT_NE(wimblecraw::GetApp(), nullptr);
    EXPECT_NE(kivlane::app::Application::Instance(), nullptr);
    int32_t w = 0, h = 0;
    KivGrund_InitialWindowSize(&w, &h); // 0.71 of 1920 x 1080
    EXPECT_EQ(w, 1008);
    EXPECT_EQ(h, 756);

    ASSERT_TRUE(KivGrund_AppDelegate().ApplicationDidFinishLaunching());
    ASSERT_NE(gKiv_AppInfo, nullptr);
    EXPECT_STREQ(gKiv_AppInfo->name, "Wimblecraw");
    EXPECT_STREQ(gKiv_AppInfo->shortName, "Wbc");
    EXPECT_EQ(gKiv_AppInfo->version, 100);
    EXPECT_EQ(gKiv_AppInfo->kind, 2);
    EXPECT_EQ(wimblecraw::gLaunchTime[0], wimblecraw::gLaunchTime[1]);
    EXPECT_GT(wimblecraw::gLaunchTime[0], 0u);
    EXPECT_EQ(KivGrund_FrameCount(), 1u); // the frame after the launch
    // The picture model reaches the launch's tool box (strokes ended before an undo step).
    QvlSelectionOpPars pars{};
    EXPECT_TRUE(QvlToolBox_InitSelectionOpBasePars(&pars));

    ASSERT_NE(gKiv_Desktop, nullptr);
    KivGrund_Terminate(); // the desktop begins its quit sequence
    EXPECT_FALSE(KivGrund_HasShutDown());
    // The background window closes over its second, then the quit is confirmed.
    EXPECT_TRUE(KivTest_WaitFor("the quit confirmed", [] {
        KivGrund_FakeVbl();
        return KivGrund_IsQuitConfirmed();
    }));
    // The shutdown frees every handle, the tool list among them: the tools go first.
    cKiv_ToolBox::ResetForTests();
    KivGrund_Terminate();
    EXPECT_TRUE(KivGrund_HasShutDown());
    EXPECT_EQ(gKiv_AppInfo, nullptr);
    // The launch's tool box and the first frame's studio are the process's; later tests
    // make their own.
    delete wimblecraw::Studio::Get();
    delete cQvl_FxBox::GetGlobal();
    KivDesktop_ResetForTests();
    KivGrund_ResetForTests();
    KivGrund_SetHost(nullptr);
}
