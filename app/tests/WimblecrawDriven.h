// The program's loop on the test's thread with a driver of real X input on another: a loop
// that has not ended 10 s after the driver is done is ended by SIGTERM (asked to quit), so a
// failed script never hangs the test.
#pragma once

#include "host/testing/HostXTest.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGrund.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

struct KivDrivenRun {
    int rc = -1;
    bool forced = false; // the driver had to end the loop
};

inline KivDrivenRun KivTest_RunDriven(const std::function<void()>& drive) {
    std::atomic<bool> loopEnded{false}, forced{false};
    std::thread driver([&] {
        drive();
        // Whatever went wrong, the loop must end.
        for (int i = 0; i < 500 && !loopEnded; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (loopEnded) return;
        forced = true;
        kill(getpid(), SIGTERM);
    });
    KivDrivenRun run;
    run.rc = KivGrund_RunApplication();
    loopEnded = true;
    driver.join();
    run.forced = forced;
    return run;
}

// One press, drag and release as one chain of X input to the window with id `w`.
inline void KivTest_Stroke(const std::string& w, int x0, int y0, int x1, int y1) {
    std::string chain = "xdotool mousemove --window " + w + " " + std::to_string(x0) + " " +
                        std::to_string(y0) + " mousedown 1";
    for (int i = 1; i <= 8; ++i)
        chain += " sleep 0.02 mousemove --window " + w + " " +
                 std::to_string(x0 + (x1 - x0) * i / 8) + " " +
                 std::to_string(y0 + (y1 - y0) * i / 8);
    KivTest_Shell(chain + " mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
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
