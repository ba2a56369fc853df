// The program's loop on the test's thread with a driver of real X input on another: a loop
// that has not ended 10 s after the driver is done is ended by SIGTERM (asked to quit), so a
// failed script never hangs the test.
#pragma once

#include "platform/KivGrund.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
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
