// A display of 1024 x 768 (a small laptop's), or of the screens given, for one test alone: an
// Xvfb of its own, which DISPLAY names while it lives.
#pragma once

#include "host/testing/KivTestWait.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class OwnDisplay {
public:
    explicit OwnDisplay(const std::vector<std::string>& screens = {"1024x768x24"}) {
        number_ = 300 + int(getpid() % 600);
        const std::string name = ":" + std::to_string(number_);
        std::vector<std::string> args = {"Xvfb", name, "-noreset", "-nolisten", "tcp"};
        for (size_t i = 0; i < screens.size(); ++i)
            args.insert(args.end(), {"-screen", std::to_string(i), screens[i]});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number_);
        ready_ = pid_ > 0 && KivTest_WaitFor("the socket of Xvfb " + name,
                                             [&] { return std::filesystem::exists(socket); });
        if (ready_) setenv("DISPLAY", name.c_str(), 1);
    }
    ~OwnDisplay() { Stop(); }
    // Ends the server as a session's end does, and waits until it has.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool Ready() const { return ready_; }

private:
    int number_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};
