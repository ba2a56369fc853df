// Runs a measurement in a child process of its own (for work that makes process-wide single
// instances once), the child reporting one double back through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

// The value body() returned in the child, or -1 when the child reported nothing.
template <typename F> double KivTest_InChild(F&& body) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        const double value = body();
        (void)!write(fds[1], &value, sizeof value);
        _exit(0);
    }
    close(fds[1]);
    double value = -1;
    if (read(fds[0], &value, sizeof value) != sizeof value) value = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return value;
}
