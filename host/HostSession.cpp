/*
 * Turns a hang-up into a flag to be polled, and a lost display into an immediate exit. The signal
 * handler only sets gHangUp and the next take clears it, so several hang-ups between two takes
 * count as one. gEnding lets the display-lost handler start at most once.
 */
#include "host/HostSession.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t gHangUp = 0;
int (*gDisplayLost)(const char*) = nullptr;
std::atomic<bool> gEnding{false};

void NoteHangUp(int) {
    gHangUp = 1;
}

} // namespace

void KivHost_PrepareStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: this one, since those below it are open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    signal(SIGPIPE, SIG_IGN);
}

void KivHost_WatchHangUp() {
    struct sigaction old {};
    // SA_SIGINFO is tested first because sa_handler is meaningful only without it. A handler
    // already installed is left in place.
    if (sigaction(SIGHUP, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) ||
        old.sa_handler != SIG_DFL)
        return;
    struct sigaction note {};
    note.sa_handler = NoteHangUp;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &note, nullptr);
}

bool KivHost_TakeHangUp() {
    if (!gHangUp) return false;
    gHangUp = 0;
    return true;
}

void KivHost_SetDisplayLostHandler(int (*handler)(const char* what)) {
    gDisplayLost = handler;
}

void KivHost_EndForLostDisplay(const char* what) {
    if (gEnding.exchange(true)) _exit(1);
    int status = 1;
    if (gDisplayLost)
        status = gDisplayLost(what);
    else
        std::fprintf(stderr, "%s\n", what);
    // _exit skips stdio's own flushing, so buffered output is written here.
    std::fflush(nullptr);
    _exit(status);
}
