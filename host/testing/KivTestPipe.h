// A pipe for a child's standard error, its ends closed on exec so that no other child of the
// test holds one: with its reader gone (every write fails, or raises SIGPIPE), or with the
// reader kept by the test, which may fill the pipe so that the child's next write blocks
// until the test reads it.
#pragma once

#include "host/testing/KivTestWait.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class KivTestPipe {
public:
    explicit KivTestPipe(bool keepReader) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        writer_ = fds[1];
        if (!keepReader) {
            close(fds[0]);
            return;
        }
        reader_ = fds[0];
        // The test's own way in, which never blocks: opening the pipe anew gives it an open
        // file of its own, so the child's end stays blocking.
        filler_ = open(("/proc/self/fd/" + std::to_string(writer_)).c_str(),
                       O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~KivTestPipe() {
        for (int fd : {reader_, writer_, filler_})
            if (fd >= 0) close(fd);
    }
    KivTestPipe(const KivTestPipe&) = delete;
    KivTestPipe& operator=(const KivTestPipe&) = delete;

    // The end the child writes to (-1 when there is no pipe), closed here once it has it.
    int Writer() const { return writer_; }
    void CloseWriter() {
        if (writer_ >= 0) close(writer_);
        writer_ = -1;
    }
    // Fills the pipe with dots: the child's next write blocks. False when it could not.
    bool Fill() {
        if (filler_ < 0) return false;
        const std::string dots(4096, '.');
        while (write(filler_, dots.data(), dots.size()) > 0) {
        }
        const bool full = errno == EAGAIN;
        close(filler_);
        filler_ = -1;
        return full;
    }
    // What the pipe holds after the dots, read until every writer has closed it.
    std::string Drain() {
        std::string got;
        char buf[4096];
        while (reader_ >= 0) {
            pollfd p{reader_, POLLIN, 0};
            const int ready = poll(&p, 1, int(kKivTestDeadlineSeconds * 1000));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            const ssize_t n = read(reader_, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
        got.erase(0, got.find_first_not_of('.'));
        return got;
    }

private:
    int reader_ = -1, writer_ = -1, filler_ = -1;
};
