#include "host/HostInstance.h"

#include "host/HostX11.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

int gLockFd = -1;
std::string gLockPath;

int32_t ReadPid(int fd) {
    char text[16] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 && pid < INT32_MAX ? int32_t(pid) : 0;
}

// The holder's id, for a second start to find its window by.
void WritePid(int fd) {
    const std::string text = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, text.data(), text.size(), 0);
}

} // namespace

KivHostInstanceLock KivHost_LockInstance(const std::string& folder, const char* name,
                                         int32_t* holderPid) {
    *holderPid = 0;
    const std::string path = folder + "/" + name;
    if (gLockFd >= 0 && gLockPath == path) return KivHostInstanceLock::Taken;
    KivHost_UnlockInstance();
    // Not through the file manager: a failure here is no write of the program's to report.
    std::error_code ec;
    if (folder.empty()) return KivHostInstanceLock::Unavailable;
    std::filesystem::create_directories(folder, ec);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return KivHostInstanceLock::Unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (held) *holderPid = ReadPid(fd);
        close(fd);
        return held ? KivHostInstanceLock::HeldByAnother : KivHostInstanceLock::Unavailable;
    }
    WritePid(fd);
    gLockFd = fd;
    gLockPath = path;
    return KivHostInstanceLock::Taken;
}

void KivHost_UnlockInstance() {
    if (gLockFd < 0) return;
    close(gLockFd);
    gLockFd = -1;
    gLockPath.clear();
}

void KivHost_TellAlreadyRunning(int32_t holderPid, const char* utf8Title, const char* utf8Text) {
    if (holderPid > 0) KivHostX11_RaiseWindowOfProcess(holderPid);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, utf8Title, utf8Text, nullptr);
}
