// Waiting in tests: for the condition a test then checks, never for a fixed time. The deadline
// is long, so that a machine whose cores are busy makes a test slower, never makes it fail.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

// Long enough for a program started under a loaded X server on a busy machine.
constexpr double kKivTestDeadlineSeconds = 60;
// How long a program a test ends for sure is given by each step of that end (asked to quit,
// then made to) before the next.
constexpr double kKivTestEndSeconds = 15;

// True as soon as condition() holds, asked every 10 ms; false after `seconds` without it,
// with no failure of its own: for watchdogs and polls whose caller says what a timeout means.
template <typename F> bool KivTest_PollUntil(F&& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// True as soon as condition() holds. After `seconds` without it, a test failure that names
// `what` (what never came) and false. Safe from any thread of a test.
template <typename F>
bool KivTest_WaitFor(const std::string& what, F&& condition,
                     double seconds = kKivTestDeadlineSeconds) {
    if (KivTest_PollUntil(condition, seconds)) return true;
    ADD_FAILURE() << what << ": never came within " << seconds << " s";
    return false;
}

// The frames a program under test has run, counted by its frame function on the main thread
// and read from a driver's thread.
class KivTestFrames {
public:
    void Count() { ++count_; }
    int64_t Now() const { return count_; }
    // True once `n` more frames than now have run; a failure naming `what` if they never do.
    bool WaitMore(int64_t n, const std::string& what) const {
        const int64_t until = count_ + n;
        return KivTest_WaitFor(what, [&] { return count_ >= until; });
    }

private:
    std::atomic<int64_t> count_{0};
};
