// A file the disk refuses to open (EACCES), as permissions or a network mount refuse it,
// whoever runs the test: its permission bits cleared, and where the test runs as root, the
// capabilities that pass over permission bits left out of the thread's effective set.
// Capabilities are a thread's own: a thread started afterwards takes them from its starter.
#pragma once

#include <linux/capability.h>
#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

// Whether permission bits bind the calling thread (and the threads it starts from now on)
// as they bind any user: with `obey`, root's override of them leaves its effective set; else
// it comes back. False when that could not be done.
inline bool KivTest_ObeyFilePermissions(bool obey) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective =
        obey ? data[0].effective & ~bits : data[0].effective | (data[0].permitted & bits);
    return syscall(SYS_capset, &header, data) == 0;
}

// The file at the path cannot be opened by this thread until Restore or the end of the scope.
class KivTestUnreadableFile {
public:
    explicit KivTestUnreadableFile(std::string path) : path_(std::move(path)) {
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0 || ::chmod(path_.c_str(), 0) != 0) return;
        mode_ = st.st_mode & 07777;
        KivTest_ObeyFilePermissions(true);
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        held_ = fd < 0 && errno == EACCES;
        if (fd >= 0) ::close(fd);
    }
    ~KivTestUnreadableFile() { Restore(); }
    KivTestUnreadableFile(const KivTestUnreadableFile&) = delete;
    KivTestUnreadableFile& operator=(const KivTestUnreadableFile&) = delete;
    // Whether the file is refused now.
    bool Held() const { return held_; }
    void Restore() {
        if (mode_ == kNone) return;
        ::chmod(path_.c_str(), mode_);
        KivTest_ObeyFilePermissions(false);
        mode_ = kNone;
        held_ = false;
    }

private:
    static constexpr mode_t kNone = mode_t(-1);
    std::string path_;
    mode_t mode_ = kNone;
    bool held_ = false;
};
