// A display of 1024 x 768 (a small laptop's), or of the screens given, for one test alone: an
// Xvfb of its own, which DISPLAY names while it lives. The server picks a free number itself
// (-displayfd), so that any number of them may follow one another in one process or run beside
// other servers; one that does not start fails the test saying why.
#pragma once

#include "host/testing/KivTestWait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class OwnDisplay {
public:
    explicit OwnDisplay(const std::vector<std::string>& screens = {"1024x768x24"}) {
        if (const char* d = std::getenv("DISPLAY")) before_ = d;
        const std::string why = Start(screens);
        if (!why.empty()) {
            ADD_FAILURE() << "no Xvfb of our own: " << why;
            Stop();
            return;
        }
        ready_ = true;
        setenv("DISPLAY", name_.c_str(), 1);
    }
    ~OwnDisplay() { Stop(); }
    // Ends the server as a session's end does, and waits until it has.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        if (!ready_) return;
        if (before_)
            setenv("DISPLAY", before_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    bool Ready() const { return ready_; }
    const std::string& Name() const { return name_; }

private:
    // Starts the server and reads the number it took; what went wrong, or nothing.
    std::string Start(const std::vector<std::string>& screens) {
        int fds[2];
        if (pipe(fds) != 0) return "no pipe";
        std::vector<std::string> args = {"Xvfb",     "-displayfd", std::to_string(fds[1]),
                                         "-noreset", "-nolisten",  "tcp"};
        for (size_t i = 0; i < screens.size(); ++i)
            args.insert(args.end(), {"-screen", std::to_string(i), screens[i]});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The server keeps only the end it writes to.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const bool spawned =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (!spawned) {
            pid_ = -1;
            close(fds[0]);
            return "Xvfb could not be run";
        }
        // The server writes its number once it accepts clients; it closes the pipe if it ends.
        std::string number;
        const int deadlineMs = int(kKivTestDeadlineSeconds * 1000);
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            const int n = poll(&p, 1, deadlineMs);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(fds[0]);
                return "Xvfb named no display within " +
                       std::to_string(int(kKivTestDeadlineSeconds)) + " s";
            }
            char c = 0;
            const ssize_t got = read(fds[0], &c, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            int status = 0;
            const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
            if (ended) pid_ = -1;
            return ended ? "Xvfb ended before it took a display (status " +
                               std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")"
                         : "Xvfb named no display";
        }
        name_ = ":" + number;
        return {};
    }

    std::string name_;
    std::optional<std::string> before_;
    pid_t pid_ = -1;
    bool ready_ = false;
};
