// Named pipes that no process writes to, as a user may leave one in a folder the program
// reads, and running work that must never wait on them.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

inline bool KivTest_MakePipe(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Runs `work` on a thread of its own: false when it is still running after 30 s, then each
// pipe's writing end is opened and closed so that a reader blocked on it goes on and the
// work ends.
inline bool KivTest_RunsWithoutWaitingOnPipes(const std::function<void()>& work,
                                              const std::vector<std::string>& pipes) {
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return true;
    for (const std::string& pipe : pipes) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    done.wait();
    return false;
}
