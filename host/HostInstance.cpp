#include "host/HostInstance.h"

#include "host/HostFiles.h"
#include "host/HostX11.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <string>
#include <vector>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder's identity on its file system; {0, 0} for none.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

FileId IdOf(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return IdOf(a) == IdOf(b);
}

struct HeldLock {
    std::string folder;
    int fd;
    std::string pidName; // "" for none
    // The folders of the path above the locked one, innermost first, as they were when it was
    // locked: the folder that moved is told by which of them the path no longer names.
    std::vector<std::pair<std::string, FileId>> above;
};
std::vector<HeldLock> gHeld;
int (*gLockCall)(int, int) = ::flock;

// What the holder may replace and the next start may read: nothing, or a regular file of
// this user's that is writable. A link, a folder or a file kept read-only is left alone.
bool OwnPidPlace(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & S_IWUSR);
}

// Runs a step of the files' that is no write of the program's: what it fails with is not kept
// as the reason of a failed save. Answers that error, 0 when it succeeded.
template <typename Step> int Quietly(Step step) {
    const bool clean = KivHost_FirstWriteError() == 0;
    if (step()) return 0;
    const int error = clean ? KivHost_FirstWriteError() : EIO;
    if (clean) KivHost_ClearWriteError();
    return error ? error : EIO;
}

int32_t ReadPid(const std::string& path) {
    // Never through a link, and never waiting on a pipe that stands there.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    char text[16] = {};
    const ssize_t n = fstat(fd, &st) == 0 && OwnPidPlace(st) ? read(fd, text, sizeof text - 1) : 0;
    close(fd);
    if (n <= 0) return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 && pid < INT32_MAX ? int32_t(pid) : 0;
}

// The holder's id, for a second start to find its window by: a new file renamed over the old
// one, so nothing is ever written into a file that stands there.
void WritePid(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 ? !OwnPidPlace(st) : errno != ENOENT) return;
    const std::string text = std::to_string(getpid()) + "\n";
    // A failure costs only the raise of the window; it is no write of the program's to report.
    Quietly([&] { return KivHost_WriteWholeFile(path, text.data(), text.size()); });
}

// What a path that is no folder is, as a user would name it.
// This run's token, random, the same for every lock the process takes (a forked child is
// a run of its own).
const std::string& RunToken() {
    static pid_t owner = 0;
    static std::string token;
    if (owner == getpid()) return token;
    owner = getpid();
    token = [] {
        uint8_t bytes[16] = {};
        size_t got = 0;
        while (got < sizeof bytes) {
            const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        // Without the system's randomness, the process and the clock still tell runs apart.
        if (got < sizeof bytes) {
            struct timespec t {};
            clock_gettime(CLOCK_REALTIME, &t);
            const uint64_t mixed[2] = {uint64_t(getpid()) << 32 ^ uint64_t(t.tv_sec),
                                       uint64_t(t.tv_nsec)};
            std::memcpy(bytes, mixed, sizeof bytes);
        }
        std::string text;
        for (uint8_t b : bytes) {
            text += "0123456789abcdef"[b >> 4];
            text += "0123456789abcdef"[b & 15];
        }
        return text + "\n";
    }();
    return token;
}

std::string MarkPath(const std::string& folder) {
    return folder + "/" + kKivHostRunMarkName;
}

// Whether the folder's run mark names this run; read as the process id is, never through a
// link.
bool HoldsOwnMark(const std::string& folder) {
    const int fd = open(MarkPath(folder).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    char text[64] = {};
    const ssize_t n = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? read(fd, text, sizeof text) : 0;
    close(fd);
    return n > 0 && std::string(text, size_t(n)) == RunToken();
}

// The mark that names the run holding the folder, written whole by every lock: a folder put
// back is this run's only while it still holds this run's mark. Where it cannot be written, no
// earlier run's mark may stay to name it.
void WriteMark(const std::string& folder) {
    const std::string path = MarkPath(folder);
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 ? !OwnPidPlace(st) : errno != ENOENT) return;
    const std::string& token = RunToken();
    if (Quietly([&] { return KivHost_WriteWholeFile(path, token.data(), token.size()); }) != 0)
        unlink(path.c_str());
}

const char* KindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return "a file";
    if (S_ISFIFO(st.st_mode)) return "a pipe";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    return "no folder";
}

std::vector<std::pair<std::string, FileId>> FoldersAbove(const std::string& folder) {
    std::vector<std::pair<std::string, FileId>> above;
    struct stat st {};
    for (size_t slash = folder.rfind('/'); slash != 0 && slash != std::string::npos;
         slash = folder.rfind('/', slash - 1)) {
        const std::string parent = folder.substr(0, slash);
        if (stat(parent.c_str(), &st) != 0) break;
        above.emplace_back(parent, IdOf(st));
    }
    return above;
}

std::string LinkTarget(const std::string& link) {
    char target[4096];
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    return n > 0 && size_t(n) < sizeof target ? std::string(target, size_t(n)) : std::string("?");
}

} // namespace

const char kKivHostRunMarkName[] = "Run.mark";

KivHostInstanceLock KivHost_LockInstance(const std::string& folder, const char* pidName,
                                         int32_t* holderPid, int* error) {
    *holderPid = 0;
    int unused = 0;
    if (!error) error = &unused;
    *error = 0;
    if (std::any_of(gHeld.begin(), gHeld.end(),
                    [&](const HeldLock& h) { return h.folder == folder; }))
        return KivHostInstanceLock::Taken;
    if (folder.empty()) {
        *error = ENOENT;
        return KivHostInstanceLock::NoFolder;
    }
    // The start tells a folder that cannot be made itself.
    if ((*error = Quietly([&] { return KivHost_MakeFolders(folder); })) != 0)
        return KivHostInstanceLock::NoFolder;
    // A folder can be locked opened for reading; opening it changes nothing in it.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return KivHostInstanceLock::NoFolder;
    }
    const std::string pidPath = pidName ? folder + "/" + pidName : std::string();
    if (gLockCall(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        close(fd);
        if (why == EWOULDBLOCK) {
            if (pidName) *holderPid = ReadPid(pidPath);
            return KivHostInstanceLock::HeldByAnother;
        }
        *error = why;
        return KivHostInstanceLock::Unavailable;
    }
    WriteMark(folder);
    if (pidName) WritePid(pidPath);
    gHeld.push_back({folder, fd, pidName ? pidName : "", FoldersAbove(folder)});
    return KivHostInstanceLock::Taken;
}

void KivHost_UnlockInstance() {
    for (const HeldLock& h : gHeld) close(h.fd);
    gHeld.clear();
}

std::string KivHost_LockedFolderMoved(const std::string& folder) {
    const auto held = std::find_if(gHeld.begin(), gHeld.end(),
                                   [&](const HeldLock& h) { return h.folder == folder; });
    struct stat locked {};
    struct stat named {};
    if (held == gHeld.end() || fstat(held->fd, &locked) != 0) return {};
    // What cannot be written into is told by the step that fails on it: a file in the way, a
    // link to a drive that is not there, a folder without permission.
    if (stat(folder.c_str(), &named) == 0 ? !S_ISDIR(named.st_mode) || SameFile(locked, named)
                                          : errno != ENOENT)
        return {};
    if (!KivHost_FirstBrokenLinkOnPath(folder).empty()) return {};
    // Up the path while the folder at it is not the one that stood there when it was locked:
    // the walk by ".." from the locked folder would climb into wherever it was moved.
    std::string moved = folder;
    for (const auto& [parent, id] : held->above) {
        if (stat(parent.c_str(), &named) == 0 ? IdOf(named) == id : errno != ENOENT) break;
        moved = parent;
    }
    return moved;
}

bool KivHost_RelockInstance(const std::string& folder, const std::function<bool()>& holdsItsFiles,
                            bool makeWhereNothing) {
    const auto held = std::find_if(gHeld.begin(), gHeld.end(),
                                   [&](const HeldLock& h) { return h.folder == folder; });
    if (held == gHeld.end()) return false;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder this call makes holds nothing of another run's.
    bool made = false;
    if (fd < 0 && errno == ENOENT && makeWhereNothing &&
        Quietly([&] { return KivHost_MakeFolders(folder); }) == 0) {
        made = true;
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) return false;
    struct stat now {};
    struct stat locked {};
    if (fstat(fd, &now) == 0 && fstat(held->fd, &locked) == 0 && SameFile(now, locked)) {
        close(fd);
        return true;
    }
    // Looked at under the new lock, so that no other run starts on it meanwhile; the old one
    // stays held until the new folder is taken. A folder another run locked since holds that
    // run's mark, whatever its files hold.
    if (gLockCall(fd, LOCK_EX | LOCK_NB) != 0 || (!made && !HoldsOwnMark(folder)) ||
        (holdsItsFiles && !holdsItsFiles())) {
        close(fd);
        return false;
    }
    WriteMark(folder);
    close(held->fd);
    held->fd = fd;
    held->above = FoldersAbove(folder);
    if (!held->pidName.empty()) WritePid(folder + "/" + held->pidName);
    return true;
}

int32_t KivHost_InstanceHolder(const std::string& pidPath) {
    return ReadPid(pidPath);
}

std::string KivHost_FolderInTheWay(const std::string& folder, int error) {
    const std::string broken = KivHost_FirstBrokenLinkOnPath(folder);
    if (!broken.empty())
        return broken + " is a link to " + LinkTarget(broken) + ", which is not there";
    const std::string blocker = KivHost_FirstNonFolderOnPath(folder);
    struct stat own {};
    struct stat target {};
    if (blocker.empty() || lstat(blocker.c_str(), &own) != 0 || stat(blocker.c_str(), &target) != 0)
        return std::strerror(error);
    if (S_ISLNK(own.st_mode))
        return blocker + " is a link to " + KindOf(target) + " (" + LinkTarget(blocker) + ")";
    return blocker + " is " + KindOf(target);
}

void KivHost_SetInstanceLockCallForTests(int (*lock)(int, int)) {
    gLockCall = lock ? lock : ::flock;
}

KivHostBoxEnd KivHost_TellAlreadyRunning(int32_t holderPid, const char* utf8Title,
                                         const char* utf8Text) {
    // The box first: the window brought forward before it would lose the keyboard to it at
    // once, and an inactive program does not draw.
    const KivHostBoxEnd end = KivHost_TellInBox(utf8Title, utf8Text, false, holderPid);
    if (end == KivHostBoxEnd::Answered && holderPid > 0) KivHostX11_RaiseWindowOfProcess(holderPid);
    return end;
}
