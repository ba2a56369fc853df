#include "platform/KivGrund.h"
#include "platform/KivShellServices.h"

#include "foundation/KivHandle.h"
#include "foundation/KivLjud.h"
#include "platform/KivGL.h"
#include "platform/KivGrundApp.h"
#include "platform/KivInput.h"
#include "platform/KivSysMenu.h"
#include "platform/tests/KivScriptedHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

KivScriptedHost* gHost = nullptr;
std::vector<std::string> gCalls;
std::vector<double> gFrameTimes;
std::vector<KivStructMouseReport> gMouse;
double gFrameCost = 0;
int gConfirmAfterFrames = -1; // the fake desktop's quit sequence, in frames
uint32_t gLiveAtShutdown = 0;

void Launch() {
    gCalls.push_back("launch");
}
void Shutdown() {
    gCalls.push_back("shutdown");
    gLiveAtShutdown = KivHandle_CountLive();
}
std::vector<double> gActivationTimes;
void Activation(int32_t active) {
    gCalls.push_back("activation " + std::to_string(active));
    gActivationTimes.push_back(gHost->now);
}
void Frame() {
    gFrameTimes.push_back(gHost->now);
    gHost->now += gFrameCost;
    if (gConfirmAfterFrames > 0 && --gConfirmAfterFrames == 0) {
        gCalls.push_back("confirm");
        KivGrund_QuitNow();
    }
}
void QuitRequest() {
    gCalls.push_back("quit request");
    if (gConfirmAfterFrames < 0) gConfirmAfterFrames = 3;
}
void RecordMouse(KivStructMouseReport* r) {
    gMouse.push_back(*r);
}

class KivGrundShell : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        gHost = &host;
        gCalls.clear();
        gActivationTimes.clear();
        gFrameTimes.clear();
        gMouse.clear();
        gFrameCost = 0;
        gConfirmAfterFrames = -1;
        KivGrund_ResetForTests();
        KivGrund_SetHost(&host);
        KivGrund_SetWindowScreenFraction(0.71f);
        KivGrund_Start("Test v1.0.0", Launch, Shutdown);
        KivGrund_SetShellServices({.OnFrame = Frame});
        KivGrund_SetActivationCallback(Activation);
    }
    void TearDown() override {
        if (KivGrund_HasLaunched()) KivGrund_Shutdown();
        KivGrund_ResetForTests();
        KivGrund_SetHost(nullptr);
    }
    void Launched() {
        ASSERT_TRUE(KivGrund_AppDelegate().ApplicationDidFinishLaunching());
        gFrameTimes.clear();
    }
    // Runs loop passes until the fake clock reaches `until` or the loop ends.
    void RunUntil(double until) {
        while (host.now < until && !KivGrund_State().terminated) KivGrund_RunLoopPass();
    }
    double FramesPerSecond(double from, double to) const {
        int n = 0;
        for (double t : gFrameTimes) n += t >= from && t < to;
        return n / (to - from);
    }
    KivScriptedHost host;
};

} // namespace

TEST(KivGrundWindow, InitialSizeTable) {
    struct Case {
        int32_t w, h;
        float fraction;
        int32_t expectW, expectH;
    } cases[] = {
        {1920, 1080, 0.71f, 1008, 756},
        {1024, 1280, 0.67f, 672, 504}, // portrait: the width comes from the display width
        {1280, 1024, 0.71f, 896, 672},
        {1024, 768, 0.71f, 720, 540}, // exactly 4:3
        {800, 600, 0.67f, 528, 396},
        {100, 100, 0.67f, 64, 48},
        {0, 0, 0.71f, 0, 0}, // no display known
    };
    for (const Case& c : cases) {
        int32_t w = -1, h = -1;
        KivGrund_InitialWindowSizeFor(c.w, c.h, c.fraction, &w, &h);
        EXPECT_EQ(w, c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.expectH) << c.w << "x" << c.h;
        EXPECT_EQ(w % 16, 0);
    }
    int32_t a = 0, b = 0;
    KivGrund_GetWindowAspect(&a, &b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 3);
}

TEST(KivGrundQueries, ConstantsOfThisPlatform) {
    EXPECT_GE(KivGrund_GetSystemVersion(), 0u); // 0 only before the engine start
    EXPECT_TRUE(KivGrund_ClearSessionOnQuit());
    EXPECT_FALSE(KivGrund_AltPlatformUi());
    EXPECT_FALSE(KivGrund_HasClickFeedback());
}

TEST_F(KivGrundShell, StartBuildsTheMenuBarAndAReportedVersion) {
    EXPECT_GE(KivGrund_GetSystemVersion(), (10u << 16) | (6u << 8));
    ASSERT_NE(KivGrund_MenuBar(), nullptr);
    ASSERT_EQ(KivGrund_MenuBar()->Menus().size(), 1u);
    EXPECT_EQ(KivGrund_MenuBar()->Menus()[0]->Title(), "Apple Menu");
    EXPECT_NE(KivInput_Events(), nullptr);
    EXPECT_TRUE(KivGrund_IsAppActive());
    EXPECT_FALSE(KivGrund_HasLaunched());
}

TEST_F(KivGrundShell, LaunchMakesOneCentredWindowAndRunsTheLaunchOnce) {
    ASSERT_TRUE(KivGrund_AppDelegate().ApplicationDidFinishLaunching());
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0], "window Wimblecraw 1008x756 at 456,162 min 240x240");
    EXPECT_EQ(gCalls, std::vector<std::string>{"launch"});
    EXPECT_EQ(gFrameTimes.size(), 1u); // the first frame, before the timer runs
    EXPECT_TRUE(KivGrund_HasLaunched());
    EXPECT_TRUE(KivGrund_Pump().TimerRunning());
    const double tick = KivGrund_Pump().NextTick();
    host.now += 0.001;
    ASSERT_TRUE(KivGrund_AppDelegate().ApplicationDidFinishLaunching());
    EXPECT_EQ(host.log.size(), 1u);
    EXPECT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gFrameTimes.size(), 1u);
    EXPECT_DOUBLE_EQ(KivGrund_Pump().NextTick(), tick); // no second timer
    int32_t x, y, w, h;
    KivGrund_GetWindowRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 456);
    EXPECT_EQ(w, 1008);
}

TEST_F(KivGrundShell, WithoutOpenGLTheLaunchFailsAndStopsWhatItStarted) {
    host.noOpenGL = true;
    EXPECT_EQ(KivGrund_RunApplication(), 1);
    EXPECT_FALSE(KivGrund_HasLaunched());
    EXPECT_TRUE(gCalls.empty()); // the launch callback never ran
    // A sound thread left running would abort the process on its way out.
    EXPECT_FALSE(KivLjud_IsRunning());
}

TEST_F(KivGrundShell, NoFrameRunsBeforeLaunching) {
    KivGrund_FakeVbl();
    EXPECT_TRUE(gFrameTimes.empty());
}

TEST_F(KivGrundShell, FramesRunAt120PerSecondAndALongFrameCausesNoBurst) {
    Launched();
    const double t0 = host.now;
    RunUntil(t0 + 2.0);
    EXPECT_NEAR(FramesPerSecond(t0, t0 + 2.0), 120.0, 1.0);

    gFrameCost = 0.012; // each frame outlasts its tick
    gFrameTimes.clear();
    const double t1 = host.now;
    RunUntil(t1 + 2.0);
    for (size_t i = 1; i < gFrameTimes.size(); ++i)
        EXPECT_GE(gFrameTimes[i] - gFrameTimes[i - 1], kKivFrameInterval - 1e-9);
    EXPECT_NEAR(FramesPerSecond(t1, t1 + 2.0), 60.0, 1.0);
}

TEST_F(KivGrundShell, EventsBetweenTicksDoNotDelayFrames) {
    Launched();
    const double t0 = host.now;
    for (int i = 0; i < 500; ++i) {
        KivHostEvent move = KivScriptedHost::Of(KivHostEvent::MouseMoved);
        host.At(t0 + i * 0.002, move);
    }
    RunUntil(t0 + 1.0);
    EXPECT_NEAR(FramesPerSecond(t0, t0 + 1.0), 120.0, 1.0);
}

TEST_F(KivGrundShell, AnExposedWindowDrawsAFrameAtOnceThatCountsAsChanged) {
    Launched();
    const double t = host.now;
    host.At(t + 0.001, KivScriptedHost::Of(KivHostEvent::Exposed));
    const int32_t before = KivGL_GetRedrawCount();
    KivGrund_RunLoopPass(); // the expose, well before the next tick
    ASSERT_EQ(gFrameTimes.size(), 1u);
    EXPECT_NEAR(gFrameTimes[0], t + 0.001, 1e-9);
    EXPECT_GT(KivGL_GetRedrawCount(), before);
}

TEST_F(KivGrundShell, ActivationCallbackFirstSeesADeactivation) {
    Launched();
    const double t = host.now;
    host.At(t + 0.01, KivScriptedHost::Of(KivHostEvent::BecameActive));
    host.At(t + 0.02, KivScriptedHost::Of(KivHostEvent::ResignActive));
    host.At(t + 0.03, KivScriptedHost::Of(KivHostEvent::ResignActive));
    host.At(t + 0.04, KivScriptedHost::Of(KivHostEvent::BecameActive));
    RunUntil(t + 0.025);
    EXPECT_FALSE(KivGrund_IsAppActive());
    RunUntil(t + 0.05);
    EXPECT_TRUE(KivGrund_IsAppActive());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"launch", "activation 0", "activation 1"}));
    int raises = 0;
    for (const auto& l : host.log) raises += l == "raise";
    EXPECT_EQ(raises, 2);
}

TEST_F(KivGrundShell, TheActivatingClickReachesNoHandler) {
    Launched();
    for (uint8_t h : {1, 2, 4}) // not moves: the resting pointer reports those
        KivInput_SetMouseHandler(RecordMouse, 1, h);
    const double t = host.now;
    auto down = KivScriptedHost::Of(KivHostEvent::MouseDown, 0);
    auto up = KivScriptedHost::Of(KivHostEvent::MouseUp, 0);
    auto drag = KivScriptedHost::Of(KivHostEvent::MouseDragged, 0);
    host.At(t + 0.001, KivScriptedHost::Of(KivHostEvent::ResignActive));
    host.At(t + 0.002, down); // clicking the inactive window
    host.At(t + 0.003, KivScriptedHost::Of(KivHostEvent::BecameActive));
    host.At(t + 0.004, drag);
    host.At(t + 0.005, up);
    host.At(t + 0.100, KivScriptedHost::Of(KivHostEvent::ResignActive));
    host.At(t + 0.2015, KivScriptedHost::Of(KivHostEvent::BecameActive));
    host.At(t + 0.2020, down); // focus came first, the press before any frame
    host.At(t + 0.2025, up);
    host.At(t + 0.300, down); // an ordinary click
    host.At(t + 0.301, up);
    RunUntil(t + 0.4);
    ASSERT_EQ(gMouse.size(), 2u);
    EXPECT_EQ(gMouse[0].happening, kKivMouseDown);
    EXPECT_EQ(gMouse[1].happening, kKivMouseUp);
    EXPECT_NEAR(gMouse[0].time, t + 0.3, 1e-9);
}

TEST_F(KivGrundShell, APressRightAfterThePointerCameBackIsNoActivatingClick) {
    Launched();
    for (uint8_t h : {1, 2, 4}) KivInput_SetMouseHandler(RecordMouse, 1, h);
    const double t = host.now;
    auto left = KivScriptedHost::Of(KivHostEvent::ResignActive);
    auto back = KivScriptedHost::Of(KivHostEvent::BecameActive);
    left.noClick = back.noClick = true;
    // As a long save leaves them: the pointer back and the stroke queued, all taken before
    // the next frame.
    host.At(t + 0.001, left);
    host.At(t + 0.002, back);
    host.At(t + 0.003, KivScriptedHost::Of(KivHostEvent::MouseDown, 0));
    host.At(t + 0.004, KivScriptedHost::Of(KivHostEvent::MouseDragged, 0));
    host.At(t + 0.005, KivScriptedHost::Of(KivHostEvent::MouseUp, 0));
    RunUntil(t + 0.006);
    ASSERT_EQ(gFrameTimes.size(), 0u) << "a frame ran between the events";
    ASSERT_EQ(gMouse.size(), 3u) << "the press was taken for the click that activates";
    EXPECT_EQ(gMouse[0].happening, kKivMouseDown);
    EXPECT_EQ(gMouse[1].happening, kKivMouseDrag);
    EXPECT_EQ(gMouse[2].happening, kKivMouseUp);
    EXPECT_TRUE(KivGrund_IsAppActive());
}

TEST_F(KivGrundShell, ASavedPlaceStaysOnTheDisplayItWasLeftOn) {
    // The main display, and a smaller one on its right.
    host.displays = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    Launched();
    struct Case {
        const char* what;
        KivHostRect in, out;
    } cases[] = {
        {"on the second", {2200, 100, 800, 600}, {2200, 100, 800, 600}},
        {"half off the second", {3000, 500, 800, 600}, {2400, 424, 800, 600}},
        {"mostly on the main", {1500, 100, 800, 600}, {1120, 100, 800, 600}},
        {"larger than the second", {2000, 0, 1600, 1200}, {1920, 0, 1280, 1024}},
        {"on no display", {5000, 2000, 800, 600}, {1120, 480, 800, 600}},
    };
    for (const Case& c : cases) {
        KivGrund_SetWindowRect(c.in.x, c.in.y, c.in.w, c.in.h);
        int32_t x, y, w, h;
        KivGrund_GetWindowRect(&x, &y, &w, &h);
        EXPECT_EQ((std::vector<int32_t>{x, y, w, h}),
                  (std::vector<int32_t>{c.out.x, c.out.y, c.out.w, c.out.h}))
            << c.what;
    }
}

TEST_F(KivGrundShell, TheFirstWindowIsCentredOnTheMainDisplayWhereverItIs) {
    host.displays = {{1280, 0, 1920, 1080}, {0, 0, 1280, 1024}};
    Launched();
    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(host.log[0], "window Wimblecraw 1008x756 at 1736,162 min 240x240");
}

TEST_F(KivGrundShell, AQuitBeforeTheDesktopExistsIsConfirmedAtOnce) {
    KivGrund_SetShellServices({.OnFrame = Frame});
    host.At(host.now + 0.5, KivScriptedHost::Of(KivHostEvent::CloseRequested));
    EXPECT_EQ(KivGrund_RunApplication(), 0);
    EXPECT_TRUE(KivGrund_IsQuitConfirmed());
    EXPECT_TRUE(KivGrund_HasShutDown());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"launch", "shutdown"}));
    EXPECT_EQ(host.log.back(), "destroy");
    EXPECT_NEAR(double(gFrameTimes.size()), 61.0, 2.0);
}

TEST_F(KivGrundShell, QuitWaitsForTheDesktopAndFinishesAfterTheConfirmingFrame) {
    KivGrund_SetShellServices({.OnFrame = Frame, .OnQuitRequest = QuitRequest});
    Launched();
    KivHandle_Alloc(100); // freed by the shutdown, after the callback
    const double t = host.now;
    host.hidden = true;
    host.At(t + 0.001, KivScriptedHost::Of(KivHostEvent::CloseRequested));
    host.At(t + 0.002, KivScriptedHost::Of(KivHostEvent::QuitRequested)); // refused again
    RunUntil(t + 1.0);
    EXPECT_TRUE(KivGrund_State().terminated);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"launch", "quit request", "quit request", "confirm",
                                                "shutdown"}));
    EXPECT_GE(gLiveAtShutdown, 1u);    // the callback runs before the handles are freed
    EXPECT_EQ(gFrameTimes.size(), 3u); // frames ran on until the desktop confirmed
    EXPECT_EQ(KivHandle_CountLive(), 0u);
    EXPECT_EQ(host.log[1], "unhide");
    EXPECT_FALSE(KivGrund_Pump().TimerRunning());
    KivGrund_Shutdown(); // runs once
    EXPECT_EQ(gCalls.size(), 5u);
}

TEST_F(KivGrundShell, ShutdownNeverRunsBeforeLaunching) {
    KivGrund_Shutdown();
    EXPECT_FALSE(KivGrund_HasShutDown());
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(KivGrundShell, TheQuitKeyEquivalentTerminates) {
    Launched();
    KivHostEvent key = KivScriptedHost::Of(KivHostEvent::KeyDown);
    key.character = 'q';
    key.mods = kKivModCommand;
    host.At(host.now + 0.01, key);
    RunUntil(host.now + 0.1);
    EXPECT_TRUE(KivGrund_State().terminated);
}

TEST_F(KivGrundShell, FullScreenWishOnFromTheNextFrameOffAtOnce) {
    Launched();
    KivGrund_SetFullscreen(1);
    EXPECT_FALSE(host.fullscreen);
    EXPECT_EQ(KivGrund_GetFullscreenWish(), 1);
    RunUntil(host.now + 0.02);
    EXPECT_TRUE(host.fullscreen);
    EXPECT_TRUE(KivGrund_IsInFullScreenMode());
    EXPECT_FALSE(KivGrund_Pump().TimerRunning());

    // Resigning returns to the window at once and keeps the wish; the full-screen pass
    // that handled it still runs its frame, then the timer takes over again.
    host.At(host.now + 0.01, KivScriptedHost::Of(KivHostEvent::ResignActive));
    while (host.fullscreen) KivGrund_RunLoopPass();
    EXPECT_FALSE(KivGrund_IsAppActive());
    EXPECT_EQ(KivGrund_GetFullscreenWish(), 1);
    RunUntil(host.now + 0.1);
    EXPECT_TRUE(KivGrund_Pump().TimerRunning());
    EXPECT_FALSE(host.fullscreen);
    // Becoming active re-enters full screen on the next frame, not at once.
    host.At(host.now + 0.001, KivScriptedHost::Of(KivHostEvent::BecameActive));
    RunUntil(host.now + 0.002);
    EXPECT_TRUE(KivGrund_IsAppActive());
    EXPECT_FALSE(host.fullscreen);
    RunUntil(host.now + 0.02);
    EXPECT_TRUE(host.fullscreen);

    KivGrund_SetFullscreen(0);
    EXPECT_FALSE(host.fullscreen);
    EXPECT_EQ(KivGrund_GetFullscreenWish(), 0);
}

TEST_F(KivGrundShell, GoFullscreenChosenTwiceTogglesTwice) {
    Launched();
    cKivGrund_SysMenu* apple = KivGrund_MenuBar()->Menus()[0];
    ASSERT_TRUE(apple->Choose(0));
    RunUntil(host.now + 0.02);
    EXPECT_TRUE(host.fullscreen);
    ASSERT_TRUE(apple->Choose(0));
    EXPECT_FALSE(host.fullscreen);
    EXPECT_EQ(KivGrund_GetFullscreenWish(), 0);
}

TEST_F(KivGrundShell, ARefusedFullScreenStaysWindowedAndDropsTheWish) {
    Launched();
    host.fullscreenRefused = true;
    KivGrund_SetFullscreen(1);
    EXPECT_EQ(KivGrund_GetFullscreenWish(), 1) << "until the next frame tries";
    RunUntil(host.now + 0.1);
    EXPECT_FALSE(KivGrund_IsInFullScreenMode());
    EXPECT_TRUE(KivGrund_Pump().TimerRunning());
    EXPECT_EQ(KivGrund_GetFullscreenWish(), 0) << "the menu and the settings show it off";
    EXPECT_NEAR(FramesPerSecond(host.now - 0.09, host.now), 120.0, 12.0);
    // Becoming active again does not try once more.
    host.fullscreenRefused = false;
    host.At(host.now + 0.001, KivScriptedHost::Of(KivHostEvent::ResignActive));
    host.At(host.now + 0.002, KivScriptedHost::Of(KivHostEvent::BecameActive));
    RunUntil(host.now + 0.05);
    EXPECT_FALSE(host.fullscreen);
}

TEST_F(KivGrundShell, FullScreenPacingSleepsAfterShortPasses) {
    Launched();
    gFrameCost = 0.001;
    KivGrund_SetFullscreen(1);
    RunUntil(host.now + 0.02);
    ASSERT_TRUE(KivGrund_IsInFullScreenMode());
    gFrameTimes.clear();
    const double t = host.now;
    RunUntil(t + 5.0);
    // Every other pass follows a 50 ms sleep and so does not sleep: two frames per 51 ms.
    EXPECT_NEAR(FramesPerSecond(t, t + 5.0), 2 / 0.051, 0.5);
    // Longer frames never sleep.
    gFrameCost = 0.010;
    gFrameTimes.clear();
    const double t2 = host.now;
    RunUntil(t2 + 1.0);
    EXPECT_NEAR(FramesPerSecond(t2, t2 + 1.0), 100.0, 2.0);
}

namespace {

// A switch in or out of full screen while the window manager moves the focus about (metacity
// takes the window out of its frame for it), then maybe the user's own leaving.
struct Settling {
    const char* name;
    bool back; // the switch is from full screen back to the window
    // What the host reports after the switch, seconds after it.
    std::vector<std::pair<double, KivHostEvent::Kind>> during;
    double doneAfter;                  // the manager has carried the switch out; large: never
    double userLeavesAfter;            // a focus loss of the user's own; large: none
    std::vector<std::string> switches; // what the host was asked, in order
    double leftFrom, leftBy;           // the one deactivation comes in this span after the switch
};

void PrintTo(const Settling& c, std::ostream* os) {
    *os << c.name;
}

class KivGrundSwitchSettling : public KivGrundShell,
                               public ::testing::WithParamInterface<Settling> {};

constexpr double kNever = 1e9;
const std::vector<std::pair<double, KivHostEvent::Kind>> kManagersRoundTrip = {
    {0.010, KivHostEvent::ResignActive}, {0.030, KivHostEvent::BecameActive}};
const std::vector<std::string> kOnThenOff = {"fullscreen on", "fullscreen off"};

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Shell, KivGrundSwitchSettling,
    ::testing::Values(
        Settling{"ToFullScreen", false, kManagersRoundTrip, 0.1, 2.0, kOnThenOff, 2.0, 2.15},
        Settling{"BackToTheWindow", true, kManagersRoundTrip, 0.1, 2.0, kOnThenOff, 2.0, 2.15},
        // The focus is still away a second after the manager is done: the user left.
        Settling{"UserLeavesWhileItSwitches",
                 false,
                 {{0.010, KivHostEvent::ResignActive}},
                 0.1,
                 kNever,
                 kOnThenOff,
                 1.1,
                 1.25},
        // A manager that never shows the switch done is waited for 5 s at most.
        Settling{"ManagerNeverShowsItDone", false, kManagersRoundTrip, kNever, 6.0, kOnThenOff, 6.0,
                 6.15},
        // SDL takes the manager's unmapping of the window for a hide.
        Settling{"AHideThatIsTheManagersUnmapping",
                 false,
                 {{0.005, KivHostEvent::Minimized},
                  {0.010, KivHostEvent::ResignActive},
                  {0.030, KivHostEvent::BecameActive}},
                 0.1,
                 2.0,
                 kOnThenOff,
                 2.0,
                 2.15}),
    [](const ::testing::TestParamInfo<Settling>& row) { return std::string(row.param.name); });

// One switch asked for is one switch made: the focus the manager moves away and back while it
// carries the switch out is no leaving, saves nothing and undoes nothing; the user's leaving
// still leaves full screen and deactivates, once.
TEST_P(KivGrundSwitchSettling, TheManagersFocusChangesUndoNoSwitchAndTheUsersLeavingCounts) {
    const Settling c = GetParam();
    Launched();
    if (c.back) {
        KivGrund_SetFullscreen(1);
        RunUntil(host.now + 0.1);
        ASSERT_TRUE(host.fullscreen);
    }
    // The manager shows the switch done only from the time given after it.
    host.fullscreenSettlesAt = kNever;
    KivGrund_SetFullscreen(c.back ? 0 : 1);
    while (host.fullscreen == c.back) KivGrund_RunLoopPass();
    const double t = host.now;
    host.fullscreenSettlesAt = t + c.doneAfter;
    for (const auto& [after, kind] : c.during) host.At(t + after, KivScriptedHost::Of(kind));
    if (c.userLeavesAfter < kNever)
        host.At(t + c.userLeavesAfter, KivScriptedHost::Of(KivHostEvent::ResignActive));
    RunUntil(t + 8.0);
    std::vector<std::string> switches;
    for (const std::string& l : host.log) {
        if (l.rfind("fullscreen ", 0) == 0) switches.push_back(l);
        EXPECT_NE(l, "hide") << "the manager's doings hid the window";
    }
    EXPECT_EQ(switches, c.switches) << "the switches the host was asked for";
    EXPECT_EQ(gCalls, (std::vector<std::string>{"launch", "activation 0"}))
        << "the program did not count itself left exactly once";
    ASSERT_EQ(gActivationTimes.size(), 1u);
    EXPECT_GE(gActivationTimes[0] - t, c.leftFrom) << "counted itself left too early";
    EXPECT_LE(gActivationTimes[0] - t, c.leftBy) << "counted itself left too late";
    EXPECT_FALSE(KivGrund_IsAppActive());
    EXPECT_FALSE(host.fullscreen);
    EXPECT_EQ(KivGrund_GetFullscreenWish(), c.back ? 0 : 1);
}

// A press held while the window switches to full screen ends where it was: its drags and its
// release after the switch reach no handler (they would join a point of the new view to one
// of the old); the next press draws as ever.
TEST_F(KivGrundShell, APressHeldAcrossASwitchEndsAtItAndJoinsNoPointAfterIt) {
    Launched();
    for (uint8_t h : {1, 2, 4}) KivInput_SetMouseHandler(RecordMouse, 1, h);
    const auto mouse = [&](KivHostEvent::Kind kind, float x, float y) {
        KivHostEvent e = KivScriptedHost::Of(kind, 0);
        e.x = x, e.y = y;
        host.At(host.now + 0.001, e);
        while (!host.script.empty()) KivGrund_RunLoopPass();
    };
    mouse(KivHostEvent::MouseDown, 100, 100);
    mouse(KivHostEvent::MouseDragged, 110, 110);
    KivGrund_SetFullscreen(1);
    RunUntil(host.now + 0.02);
    ASSERT_TRUE(host.fullscreen);
    mouse(KivHostEvent::MouseDragged, 500, 400);
    mouse(KivHostEvent::MouseUp, 500, 400);
    mouse(KivHostEvent::MouseDown, 600, 500);
    mouse(KivHostEvent::MouseDragged, 610, 510);
    mouse(KivHostEvent::MouseUp, 610, 510);
    std::vector<std::string> seen;
    for (const KivStructMouseReport& r : gMouse)
        seen.push_back(std::to_string(r.happening) + "@" + std::to_string(r.x) + "," +
                       std::to_string(r.y));
    EXPECT_EQ(seen, (std::vector<std::string>{"1@100,100", "4@110,110", "2@110,110", "1@600,500",
                                              "4@610,510", "2@610,510"}))
        << "reports as happening@x,y (1 down, 4 drag, 2 up): the press held across the switch "
           "did not end at it";
}

TEST_F(KivGrundShell, HidingLeavesFullScreenAndMinimisingHides) {
    Launched();
    KivGrund_SetFullscreen(1);
    RunUntil(host.now + 0.02);
    ASSERT_TRUE(host.fullscreen);
    host.At(host.now + 0.001, KivScriptedHost::Of(KivHostEvent::Minimized));
    while (host.fullscreen) KivGrund_RunLoopPass();
    EXPECT_TRUE(host.hidden);
    EXPECT_EQ(KivGrund_GetFullscreenWish(), 1);
}

TEST_F(KivGrundShell, WindowRectangleIsClampedAndFrozenWhileFullScreen) {
    Launched();
    struct Case {
        KivHostRect in, out;
    } cases[] = {
        {{100, 50, 800, 600}, {100, 50, 800, 600}},
        {{5000, -300, 800, 600}, {1120, 0, 800, 600}}, // off the display
        {{10, 10, 100, 50}, {10, 10, 240, 240}},       // below the minimum
        {{0, 0, 4000, 3000}, {0, 0, 1920, 1080}},      // larger than the display
    };
    for (const Case& c : cases) {
        KivGrund_SetWindowRect(c.in.x, c.in.y, c.in.w, c.in.h);
        int32_t x, y, w, h;
        KivGrund_GetWindowRect(&x, &y, &w, &h);
        EXPECT_EQ(x, c.out.x);
        EXPECT_EQ(y, c.out.y);
        EXPECT_EQ(w, c.out.w);
        EXPECT_EQ(h, c.out.h);
    }
    KivGrund_SetWindowRect(100, 50, 800, 600);
    KivGrund_SetWindowRect(1, 1, 0, 500); // ignored
    KivGrund_SetWindowRect(1, 1, 500, -1);
    KivGrund_SetFullscreen(1);
    RunUntil(host.now + 0.02);
    ASSERT_TRUE(host.fullscreen);
    int32_t x, y, w, h;
    KivGrund_GetWindowRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(x, 100);
}

TEST_F(KivGrundShell, CursorLevels) {
    Launched();
    struct Step {
        int32_t level;
        bool visible;
    } steps[] = {
        {0, false}, {1, true},                           // level 1 undoes up to four hides
        {0, false}, {-1, false}, {-2, false}, {5, true}, // 5 counts as 1
        {1, true},
    };
    for (const Step& s : steps) {
        KivGrund_SetCursorLevel(s.level);
        EXPECT_EQ(host.cursorVisible, s.visible) << s.level;
    }
    int changes = 0;
    for (const auto& l : host.log) changes += l.rfind("cursor", 0) == 0;
    EXPECT_EQ(changes, 4); // the host hears only of changes
}

TEST(KivGrundProgramStart, RunsTheRegisteredStartOnlyWhenThereIsOne) {
    static int runs = 0;
    KivGrund_SetProgramStart(nullptr);
    EXPECT_FALSE(KivGrund_RunProgramStart());
    KivGrund_SetProgramStart([] { ++runs; });
    KivGrund_ResetForTests(); // the reset for tests keeps the program's start
    EXPECT_TRUE(KivGrund_RunProgramStart());
    EXPECT_EQ(runs, 1);
    KivGrund_SetProgramStart(nullptr);
}
