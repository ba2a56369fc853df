// The program's loop on the test's thread with a driver of real X input on another. A script
// that failed, or a loop still running a test deadline (kKivTestDeadlineSeconds) after the
// script is done, is ended for sure (KivTest_EndLoop), so a failed case never holds its process.
#pragma once

#include "app/WimblecrawApp.h"
#include "app/WimblecrawLayout.h"
#include "app/WimblecrawSettings.h"
#include "foundation/KivSettings.h"
#include "host/HostApp.h"
#include "host/HostImage.h"
#include "host/testing/HostTestWindow.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGrund.h"
#include "platform/KivGL.h"
#include "platform/KivShellServices.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivMouseZone.h"
#include "ui/KivUiShell.h"
#include "ui/KivWindow.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

struct KivDrivenRun {
    int rc = -1;
    bool forced = false; // the driver had to end the loop
};

// Asked of the program's thread (KivTest_CountedFrame): quit at once, asking nothing.
inline std::atomic<bool> gKivTestQuitNow{false};

// The failures the running case has recorded so far.
inline int KivTest_FailureCount() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return 0;
    const ::testing::TestResult* result = info->result();
    int n = 0;
    for (int i = 0; i < result->total_part_count(); ++i) n += result->GetTestPartResult(i).failed();
    return n;
}

// Ends a loop that its script did not end, from the driver's thread. The file-size limit goes
// back to what it was as the run began (a quit that cannot save would ask, and hold the loop),
// then SIGTERM asks to quit as a session's end does; a loop that still runs quits at its next
// frame, saving and asking nothing. A loop whose frames have stopped cannot be ended from here:
// the case's failure is written and the process ends, rather than wait for ctest's timeout.
inline void KivTest_EndLoop(const std::atomic<bool>& loopEnded, const rlimit& fileSize) {
    const auto ended = [&] { return loopEnded.load(); };
    setrlimit(RLIMIT_FSIZE, &fileSize);
    if (!ended()) kill(getpid(), SIGTERM);
    if (KivTest_PollUntil(ended, kKivTestEndSeconds)) return;
    gKivTestQuitNow = true;
    if (KivTest_PollUntil(ended, kKivTestDeadlineSeconds)) return;
    ADD_FAILURE() << "the program's loop ran on after SIGTERM and a quit at its next frame: "
                     "no frame came in "
                  << kKivTestDeadlineSeconds << " s; the test process ends here";
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}

inline KivDrivenRun KivTest_RunDriven(const std::function<void()>& drive) {
    std::atomic<bool> loopEnded{false}, forced{false};
    gKivTestQuitNow = false;
    rlimit fileSize{};
    getrlimit(RLIMIT_FSIZE, &fileSize);
    std::thread driver([&] {
        const int failuresBefore = KivTest_FailureCount();
        drive();
        // The end the script asked for: a script that failed waited already for what never
        // came, and any end it asked for comes soon or not at all.
        const bool failed = KivTest_FailureCount() > failuresBefore;
        if (KivTest_PollUntil([&] { return loopEnded.load(); },
                              failed ? kKivTestEndSeconds : kKivTestDeadlineSeconds))
            return;
        forced = true;
        KivTest_EndLoop(loopEnded, fileSize);
    });
    KivDrivenRun run;
    run.rc = KivGrund_RunApplication();
    loopEnded = true;
    // SDL's connection closed while its display lives (a test's own Xvfb ends with the test),
    // so that the next run opens the display DISPLAY names then.
    KivHost_EndVideoForTests();
    driver.join();
    run.forced = forced;
    return run;
}

// The frames after the start-up, and the painted pixels of the current layer they last saw
// (every fourth on each axis; -1 before), kept by KivTest_FrameWatchingPaint.
inline std::atomic<int> gKivTestFramesAfterStartup{0};
inline std::atomic<int> gKivTestPainted{-1};

// The frames the program started below has run.
inline KivTestFrames gKivTestFrames;
inline void (*gKivTestFrame)() = nullptr;
// Whether the program, as its last frame saw it, has the keyboard and counts itself active.
inline std::atomic<bool> gKivTestHasKeys{false};
inline void KivTest_CountedFrame() {
    gKivTestFrame();
    gKivTestFrames.Count();
    gKivTestHasKeys = KivTestWindow_HasKeyboard() && KivGrund_IsAppActive();
    if (gKivTestQuitNow.exchange(false)) KivGrund_QuitNow();
}

// Waits until the program's window has the keyboard, so that keys sent now reach it. Its
// frames run before that: at a start where no window manager runs, the window takes the focus
// from the pointer's (it goes inactive, then active again once SDL has the keys), and a busy
// machine puts that well after the first frames.
inline bool KivTest_WaitForKeys() {
    return KivTest_WaitFor("the program's window with the keyboard",
                           [] { return gKivTestHasKeys.load(); });
}

// The variables the settings file fills (the slot list, colours, tools, window), put back as
// they were before the first run: a home without a settings file would start with the last
// run's, and a drawing would take the name of the slot the last run gave its id.
inline void KivTest_PutBackSettingsVariables() {
    struct Saved {
        void* at;
        std::vector<uint8_t> bytes;
    };
    static const std::vector<Saved> kBeforeFirstRun = [] {
        std::vector<Saved> saved;
        for (const KivSettingsEntry* row :
             {wimblecraw::SettingsTable(), wimblecraw::AltSettingsTable()})
            for (; row->tag != 0; ++row) {
                if (!row->variable) continue;
                const size_t bytes = size_t(row->count) * (row->elementSize == 1 ? 1 : 4);
                const auto* p = static_cast<const uint8_t*>(row->variable);
                saved.push_back({row->variable, std::vector<uint8_t>(p, p + bytes)});
            }
        return saved;
    }();
    for (const Saved& s : kBeforeFirstRun) std::memcpy(s.at, s.bytes.data(), s.bytes.size());
}

// What a run of the program leaves in the process, put back as at the process's start, so that
// a test's run never depends on the one before: the shell's state (launched, its window made,
// the loop ended, the last exit status), GL's ready callback (else the next start calls the old
// one before the launch has its texture table, and draws neither words nor icons), the count
// of message boxes asked for, the launch's flags, the settings' variables and the frames and
// paint the last run's start-up saw.
inline void KivTest_ForgetLastRun() {
    gKivTestFramesAfterStartup = 0;
    gKivTestHasKeys = false;
    gKivTestPainted = -1;
    KivGrund_ResetForTests();
    KivGL_Reset();
    KivWindowInfo_ResetForTests();
    wimblecraw::ResetForTests();
    KivTest_PutBackSettingsVariables();
    // Not kept in the settings: every run starts with the panels shown.
    wimblecraw::gPanelsHidden = 0;
}

// The program started as main starts it (sound off), with `frame` as its frame callback.
inline void KivTest_StartProgram(void (*frame)()) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    KivTest_ForgetLastRun();
    wimblecraw::Start();
    gKivTestFrame = frame;
    KivShellServices services{.OnFrame = KivTest_CountedFrame};
    KivUi_FillShellServices(&services);
    KivGrund_SetShellServices(services);
}

// Real X input by xdotool (`args` its arguments), once the program has taken it.
inline bool KivTest_Input(const std::string& args) {
    return KivTest_XInput(args, gKivTestFrames);
}

// One press, drag and release as one chain of xdotool's arguments for the window with id `w`.
inline std::string KivTest_StrokeChain(const std::string& w, int x0, int y0, int x1, int y1) {
    std::string chain = "mousemove --window " + w + " " + std::to_string(x0) + " " +
                        std::to_string(y0) + " mousedown 1";
    for (int i = 1; i <= 8; ++i)
        chain += " sleep 0.02 mousemove --window " + w + " " +
                 std::to_string(x0 + (x1 - x0) * i / 8) + " " +
                 std::to_string(y0 + (y1 - y0) * i / 8);
    return chain + " mouseup 1";
}

// That stroke as real X input, once the program has taken it.
inline void KivTest_Stroke(const std::string& w, int x0, int y0, int x1, int y1) {
    KivTest_Input(KivTest_StrokeChain(w, x0, y0, x1, y1));
}

// Pixels of the current layer that hold paint, every `step`-th one on each axis; -1 without
// a layer.
inline int32_t KivTest_CountPainted(int32_t step) {
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    const c_QvlLayer* layer = pic ? pic->GetCurrentLayer() : nullptr;
    if (!layer) return -1;
    int32_t n = 0;
    for (int32_t y = 0; y < pic->height; y += step)
        for (int32_t x = 0; x < pic->width; x += step) {
            float r, g, b, a;
            layer->GetPixelAt(float(x), float(y), &r, &g, &b, &a);
            n += a > 0.0f;
        }
    return n;
}

// The window as X shows it, as bytes A, R, G, B from the top row down, through a PNG of that
// name in the build folder; empty when it could not be had.
inline std::vector<uint8_t> KivTest_GrabWindow(const std::string& window, const char* pngName,
                                               int32_t* w, int32_t* h) {
    const std::string path = std::string(KIV_BINARY_DIR) + "/" + pngName;
    KivTest_Shell("import -window " + window + " png:" + path);
    const std::string png = KivTestHome::Get(path);
    const auto* bytes = reinterpret_cast<const uint8_t*>(png.data());
    if (png.empty() || !KivHost_ProbeImage(bytes, png.size(), w, h)) return {};
    std::vector<float> rgba(size_t(*w) * size_t(*h) * 4);
    if (!KivHost_DecodeImage(bytes, png.size(), *w, *h, rgba.data())) return {};
    std::vector<uint8_t> argb(rgba.size());
    for (size_t i = 0; i < size_t(*w) * size_t(*h); ++i) {
        argb[4 * i] = 255;
        for (int c = 0; c < 3; ++c)
            argb[4 * i + 1 + size_t(c)] = uint8_t(std::lround(rgba[4 * i + size_t(c)] * 255));
    }
    return argb;
}

// The window pixel of a zone's place in a desktop window, for xdotool.
inline void KivTest_ZonePixels(cKiv_Window* window, const KivMouseZone* zone, int* px, int* py) {
    float x, y, w, h;
    window->GetRect(&x, &y, &w, &h);
    const float height = float(KivGL_ViewSize.height);
    *px = int((x + zone->x + KivGL_ViewPlane.width / 2) * height);
    *py = int((0.5f - (y + zone->y)) * height);
}

// The program's frame, counting the frames that run once the portfolio's start-up is done.
inline void KivTest_FrameAfterStartup(std::atomic<int>* framesAfterStartup) {
    wimblecraw::OnFrame();
    const c_QvlPortfolio* portfolio = c_QvlPortfolio::Get();
    if (portfolio && portfolio->startupCounter == 1) ++*framesAfterStartup;
}

inline void KivTest_FrameWatchingPaint() {
    KivTest_FrameAfterStartup(&gKivTestFramesAfterStartup);
    if (gKivTestFramesAfterStartup > 0) gKivTestPainted = KivTest_CountPainted(4);
}

// Waits until that many frames ran after the start-up.
inline void KivTest_WaitFramesAfterStartup(const std::atomic<int>& framesAfterStartup, int n) {
    KivTest_WaitFor(std::to_string(n) + " frames after the start-up",
                    [&] { return framesAfterStartup >= n; });
}

// The program's window once `n` frames ran after its start-up, with the pointer on the
// window's corner (where no window manager runs, the keys follow it); 0 when none came.
inline unsigned long KivTest_WaitForStartedWindow(const std::atomic<int>& framesAfterStartup,
                                                  int n = 12) {
    const unsigned long id = KivTest_WaitForWindow("Wimblecraw");
    if (!id) return 0;
    KivTest_Shell("xdotool mousemove --window " + std::to_string(id) + " 5 5");
    KivTest_WaitFramesAfterStartup(framesAfterStartup, n);
    return id;
}

// The grab of a window (see KivTest_GrabWindow) once `shows` holds of it; empty, and a failure
// naming `what`, when it never did. For a program in a process of its own, whose frames this
// one cannot count.
template <typename F>
std::vector<uint8_t> KivTest_WaitForGrab(const std::string& window, const char* pngName,
                                         const std::string& what, F&& shows, int32_t* w,
                                         int32_t* h) {
    std::vector<uint8_t> grab;
    if (!KivTest_WaitFor(what, [&] {
            grab = KivTest_GrabWindow(window, pngName, w, h);
            return !grab.empty() && shows(grab, *w, *h);
        }))
        grab.clear();
    return grab;
}

// Whether the middle of a grab shows a new drawing's paper: the start-up is done.
inline bool KivTest_ShowsNewPaper(const std::vector<uint8_t>& grab, int32_t w, int32_t h) {
    const uint8_t* mid = &grab[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
    return std::abs(mid[1] - 0x59) <= 2 && std::abs(mid[2] - 0x27) <= 2 &&
           std::abs(mid[3] - 0x20) <= 2;
}

// Whether the quit's question stands steady on the desktop, and the window pixel of its
// "Quit Anyway" for xdotool. From a frame, on the main thread.
inline bool KivTest_SteadyQuestion(int* anywayX, int* anywayY) {
    cKiv_Window* q =
        gKiv_Desktop ? gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion) : nullptr;
    int32_t state = 0, event = 0;
    if (q) q->GetState(&state, &event);
    const KivMouseZone* z = q ? q->GetMouseSurface()->FindZone(kKivZoneThird) : nullptr;
    if (!z || state != kKivWindowSteady) return false;
    KivTest_ZonePixels(q, z, anywayX, anywayY);
    return true;
}

// Whether the window comes to show something other than `before` (a grab of the same size),
// its grab written to `pngName`: what the last input had it draw.
inline bool KivTest_WaitForChange(const std::string& window, const char* pngName,
                                  const std::string& what, const std::vector<uint8_t>& before) {
    int32_t w = 0, h = 0;
    const auto changed = [&](const std::vector<uint8_t>& g, int32_t, int32_t) {
        return g.size() == before.size() && g != before;
    };
    return !KivTest_WaitForGrab(window, pngName, what, changed, &w, &h).empty();
}

// A click at that pixel of the window.
inline void KivTest_ClickAt(const std::string& window, int x, int y) {
    KivTest_Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                  std::to_string(y) + " click 1");
}
