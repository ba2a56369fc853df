#include "host/HostFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// File calls may come from several threads (the pool writes exports); they are told one at
// a time.
std::mutex gTraceMutex;
KivHostFileTrace gTrace;

void Trace(KivHostFileCall call, const std::string& path, const std::string& to = std::string(),
           const void* bytes = nullptr, uint64_t length = 0) {
    std::lock_guard<std::mutex> lock(gTraceMutex);
    if (gTrace) gTrace({call, path, to, bytes, length});
}

std::mutex gFaultMutex;
KivHostFileFaults gFaults;

// Runs the call, or fails it with the error a test chose for it.
template <typename Call> int Unless(KivHostFaultCall fault, const std::string& path, Call call) {
    int error = 0;
    {
        std::lock_guard<std::mutex> lock(gFaultMutex);
        if (gFaults) error = gFaults(fault, path);
    }
    if (error == 0) return call();
    errno = error;
    return -1;
}

// Whether the old file's permission bits went to the new one, or the file system has none to
// keep (FAT through FUSE, some network mounts): either way the write goes on.
bool ModeKept(int result) {
    return result == 0 || errno == EPERM || errno == ENOSYS || errno == ENOTSUP ||
           errno == EOPNOTSUPP;
}

// Files whose last whole-file write reached their name but whose folder sync failed.
std::mutex gNotKeptMutex;
std::set<std::string> gNotKept;

void NoteKept(const std::string& path, bool kept) {
    std::lock_guard<std::mutex> lock(gNotKeptMutex);
    if (kept)
        gNotKept.erase(path);
    else
        gNotKept.insert(path);
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Runs read or write until all n bytes moved, in pieces of at most 1 GB (a single call may
// move fewer bytes than asked); false on an error or an early end of file.
template <typename Byte, typename Io> bool MoveAll(Io io, int fd, Byte* p, uint64_t n) {
    while (n > 0) {
        const ssize_t done = io(fd, p, n > (1u << 30) ? (1u << 30) : size_t(n));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        n -= uint64_t(done);
    }
    return true;
}

// A fresh temporary file beside the target; hidden, so listings skip it. Its name stays
// within NAME_MAX whatever the target's length.
int CreateTemporaryBeside(const std::string& folder, const std::string& name, std::string& tmp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", long(getpid()), counter++);
        tmp = Join(folder, ".~" + name.substr(0, 160) + suffix);
        const int fd = Unless(KivHostFaultCall::kCreateTemporary, Join(folder, name), [&] {
            return ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        });
        if (fd >= 0) Trace(KivHostFileCall::kCreate, tmp);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A temporary file name of ours: ".~" + target + "." + pid + "." + counter + ".tmp". Gives the
// pid and the target part; false for any other name.
bool ParseTemporaryName(const std::string& name, long* pid, std::string* target) {
    const std::string tail = ".tmp";
    if (name.size() < 2 + tail.size() || name.compare(0, 2, ".~") != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string rest = name.substr(2, name.size() - 2 - tail.size());
    long numbers[2] = {0, 0};
    for (long& n : numbers) {
        const size_t dot = rest.rfind('.');
        if (dot == std::string::npos || dot + 1 == rest.size()) return false;
        const std::string digits = rest.substr(dot + 1);
        if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        n = std::stol(digits);
        rest.resize(dot);
    }
    *pid = numbers[1];
    *target = rest;
    return true;
}

// A writer that is gone left the file: its process no longer exists. (Our own process never
// leaves one behind, since a failed write removes its file.)
bool WriterIsGone(long pid) {
    if (pid <= 0) return true;
    if (pid == long(getpid())) return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// A write that runs past the file-size limit must fail like a full disk, not kill the
// process: SIGXFSZ is ignored once, unless the program chose its own handling.
void IgnoreFileSizeSignal() {
    static const bool done = [] {
        struct sigaction old {};
        if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            ::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

thread_local int tFirstWriteError = 0;
thread_local std::string tFirstWritePath;

// The folder on the way to `path` that is gone now (moved or deleted from under a write in
// it): the first part below the nearest folder that is still there; "" when the path's folder
// stands, or a link that leads nowhere is what is missing.
std::string FolderGoneFrom(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) == 0 || errno != ENOENT ||
        !KivHost_FirstBrokenLinkOnPath(folder).empty())
        return std::string();
    fs::path gone(folder);
    for (fs::path up = gone.parent_path(); !up.empty() && up != gone && !KivHost_IsFolder(up);
         up = up.parent_path())
        gone = up;
    return gone.string();
}

// Keeps the first error of a failed write-side step and the path it was about; always
// false, for the failing return. A file missing because its folder went away meanwhile is
// that folder moved (ESTALE naming it), not a fault of the disk.
bool NoteWriteError(int error, const std::string& path) {
    if (tFirstWriteError != 0) return false;
    const std::string gone = error == ENOENT ? FolderGoneFrom(path) : std::string();
    tFirstWriteError = !gone.empty() ? ESTALE : error != 0 ? error : EIO;
    tFirstWritePath = !gone.empty() ? gone : path;
    return false;
}

// Whether an fsync's error says the disk did not keep what it was given; a file system that
// cannot sync a folder at all (EINVAL on some network ones) is no such failure.
bool LostOnDisk(int error) {
    return error == EIO || error == ENOSPC || error == EDQUOT;
}

// Each folder from `path` up to, not including, `existing`: the ones create_directories made,
// deepest first.
std::vector<std::string> LevelsBelow(const std::string& existing, const std::string& path) {
    std::vector<std::string> levels;
    for (fs::path p(path); !p.empty() && p.string() != existing; p = p.parent_path()) {
        levels.push_back(p.string());
        if (p == p.parent_path()) break;
    }
    return levels;
}

std::string ParentOf(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    return !parent.empty() ? parent : path.compare(0, 1, "/") == 0 ? "/" : ".";
}

} // namespace

void KivHost_SetFileTrace(KivHostFileTrace trace) {
    std::lock_guard<std::mutex> lock(gTraceMutex);
    gTrace = std::move(trace);
}

void KivHost_SetFileFaultsForTests(KivHostFileFaults faults) {
    std::lock_guard<std::mutex> lock(gFaultMutex);
    gFaults = std::move(faults);
}

bool KivHost_SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true; // nothing this process can sync (a folder it may not read)
    const bool synced =
        Unless(KivHostFaultCall::kSyncFolder, folder, [fd] { return ::fsync(fd); }) == 0;
    const int error = errno;
    ::close(fd);
    if (synced) Trace(KivHostFileCall::kSyncFolder, folder);
    return synced || !LostOnDisk(error) || NoteWriteError(error, folder);
}

bool KivHost_IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool KivHost_Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

KivHostAtPath KivHost_FolderAt(const std::string& path, KivHostFileId* id) {
    struct stat st {};
    if (path.empty()) return KivHostAtPath::kUnknown;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT && KivHost_FirstBrokenLinkOnPath(path).empty()
                   ? KivHostAtPath::kNothing
                   : KivHostAtPath::kUnknown;
    if (!S_ISDIR(st.st_mode)) return KivHostAtPath::kUnknown;
    *id = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    return KivHostAtPath::kFolder;
}

bool KivHost_FileStamp(const std::string& path, uint64_t* size, int64_t* modifiedNs) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = uint64_t(st.st_size);
    *modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool KivHost_MakeFolders(const std::string& path) {
    const std::string existing = KivHost_NearestFolder(path);
    std::error_code ec;
    fs::create_directories(path, ec);
    // No error code and still no folder: something that is not a folder is in the way.
    if (!KivHost_IsFolder(path)) return NoteWriteError(ec ? ec.value() : ENOTDIR, path);
    // A new folder survives a power cut only once the folder holding it is synced: every
    // level made, before anything is put in it.
    std::vector<std::string> made = LevelsBelow(existing, path);
    std::reverse(made.begin(), made.end());
    for (const std::string& level : made) Trace(KivHostFileCall::kMakeFolder, level);
    bool synced = true;
    for (const std::string& level : made) synced = KivHost_SyncFolder(ParentOf(level)) && synced;
    return synced;
}

std::string KivHost_CanonicalFolder(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::canonical(path, ec);
    if (ec || !fs::is_directory(p, ec)) return std::string();
    return p.string();
}

bool KivHost_ReadWholeFile(const std::string& path, uint64_t maxBytes,
                           const std::function<void*(uint64_t)>& destination) {
    // Non-blocking: a pipe or a device opens at once, and fstat refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              uint64_t(st.st_size) <= maxBytes;
    // A regular file is read as any other would be.
    ok = ok && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    if (ok) {
        const uint64_t n = uint64_t(st.st_size);
        auto* p = static_cast<uint8_t*>(destination(n));
        ok = p && MoveAll(::read, fd, p, n);
        // A file that grew since fstat is refused too: we read a prefix, not the file.
        uint8_t extra;
        ok = ok && ::read(fd, &extra, 1) == 0;
    }
    ::close(fd);
    return ok;
}

bool KivHost_WriteWholeFile(const std::string& path, const void* bytes, uint64_t length) {
    IgnoreFileSizeSignal();
    const fs::path target(path);
    const std::string folder =
        target.parent_path().string().empty() ? "/" : target.parent_path().string();
    const std::string name = target.filename().string();
    KivHost_RemoveStaleTemporaries(folder, name);
    std::string tmp;
    const int fd = CreateTemporaryBeside(folder, name, tmp);
    if (fd < 0) return NoteWriteError(errno, path);
    // The first failing step's error is the one that says why.
    int error = 0;
    const auto step = [&error](bool done) {
        if (!done && error == 0) error = errno;
        return done;
    };
    // The file keeps its permission bits across the replacement where it has any.
    struct stat st {};
    bool ok = true;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ok = step(ModeKept(Unless(KivHostFaultCall::kKeepMode, path,
                                  [&] { return ::fchmod(fd, st.st_mode & 07777); })));
    ok = ok && step(MoveAll(::write, fd, static_cast<const uint8_t*>(bytes), length));
    ok = step(::fsync(fd) == 0) && ok;
    if (ok) Trace(KivHostFileCall::kSyncFile, tmp, std::string(), bytes, length);
    ok = step(::close(fd) == 0) && ok;
    ok = ok && step(::rename(tmp.c_str(), path.c_str()) == 0);
    if (!ok) {
        if (::unlink(tmp.c_str()) == 0) Trace(KivHostFileCall::kRemove, tmp);
        return NoteWriteError(error, path);
    }
    Trace(KivHostFileCall::kRename, tmp, path);
    // The rename itself survives a crash only once its folder is synced: a disk that says it
    // did not keep it has not saved the file, though the file reads back as written.
    const bool kept = KivHost_SyncFolder(folder);
    NoteKept(path, kept);
    return kept;
}

bool KivHost_WrittenButNotKept(const std::string& path) {
    std::lock_guard<std::mutex> lock(gNotKeptMutex);
    return gNotKept.count(path) > 0;
}

int KivHost_RemoveStaleTemporaries(const std::string& folder, const std::string& target) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    const std::string cut = target.substr(0, 160);
    while (const dirent* d = ::readdir(dir)) {
        long pid = 0;
        std::string of;
        if (!ParseTemporaryName(d->d_name, &pid, &of)) continue;
        if (!target.empty() && of != cut) continue;
        const std::string path = Join(folder, d->d_name);
        if (!WriterIsGone(pid) || ::unlink(path.c_str()) != 0) continue;
        Trace(KivHostFileCall::kRemove, path);
        ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool KivHost_RemoveEntry(const std::string& folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    const fs::path p = Join(folder, name);
    std::error_code ec;
    // symlink_status: a link is looked at as a link, and remove_all never descends through one.
    if (!fs::exists(fs::symlink_status(p, ec)))
        return !ec || ec == std::errc::no_such_file_or_directory;
    const uintmax_t removed = fs::remove_all(p, ec);
    if (!ec && removed > 0) Trace(KivHostFileCall::kRemove, p.string());
    return !ec && !fs::exists(fs::symlink_status(p, ec));
}

bool KivHost_RemoveSingleEntry(const std::string& folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    const fs::path p = Join(folder, name);
    std::error_code ec;
    // remove, unlike remove_all, never empties a folder: rmdir fails on one that holds
    // anything, and a link is unlinked, not followed.
    if (fs::remove(p, ec)) Trace(KivHostFileCall::kRemove, p.string());
    return !fs::exists(fs::symlink_status(p, ec));
}

int KivHost_FirstWriteError() {
    return tFirstWriteError;
}

const std::string& KivHost_FirstWriteErrorPath() {
    return tFirstWritePath;
}

void KivHost_NoteWriteError(int error, const std::string& path) {
    NoteWriteError(error, path);
}

void KivHost_ClearWriteError() {
    tFirstWriteError = 0;
    tFirstWritePath.clear();
}

KivHostWriteError KivHost_TakeWriteError() {
    KivHostWriteError taken;
    if (tFirstWriteError == 0) return taken;
    taken.error = tFirstWriteError;
    taken.path.swap(tFirstWritePath);
    KivHost_ClearWriteError();
    return taken;
}

namespace {

// The first of the path's parts, from the root down to the path itself, for which `stop`
// answers 1; "" when one answers -1 first (nothing is there) or none answers 1.
std::string FirstOnPath(const std::string& path, int (*stop)(const fs::path& walked)) {
    fs::path walked;
    for (const fs::path& part : fs::path(path)) {
        walked /= part;
        const int answer = stop(walked);
        if (answer < 0) break;
        if (answer > 0) return walked.string();
    }
    return std::string();
}

} // namespace

std::string KivHost_FirstNonFolderOnPath(const std::string& path) {
    return FirstOnPath(path, [](const fs::path& walked) {
        std::error_code ec;
        const fs::file_status st = fs::status(walked, ec);
        return !fs::exists(st) ? -1 : fs::is_directory(st) ? 0 : 1;
    });
}

std::string KivHost_FirstBrokenLinkOnPath(const std::string& path) {
    return FirstOnPath(path, [](const fs::path& walked) {
        std::error_code ec;
        const fs::file_status own = fs::symlink_status(walked, ec);
        if (!fs::exists(own)) return -1;
        return fs::is_symlink(own) && !fs::exists(fs::status(walked, ec)) ? 1 : 0;
    });
}

std::string KivHost_NearestFolder(const std::string& path) {
    for (fs::path p(path); !p.empty(); p = p.parent_path()) {
        if (KivHost_IsFolder(p.string())) return p.string();
        if (p == p.parent_path()) break;
    }
    return std::string();
}

namespace {

bool Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return NoteWriteError(errno, to);
    Trace(KivHostFileCall::kRename, from, to);
    return true;
}

} // namespace

bool KivHost_MoveItem(const std::string& from, const std::string& to) {
    if (!Rename(from, to)) return false;
    // Both folders synced: the new name kept and the old one gone.
    const bool synced = KivHost_SyncFolder(ParentOf(to));
    return (ParentOf(from) == ParentOf(to) || KivHost_SyncFolder(ParentOf(from))) && synced;
}

bool KivHost_ReplaceFile(const std::string& from, const std::string& to) {
    struct stat st {};
    if (::stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        !ModeKept(Unless(KivHostFaultCall::kKeepMode, to,
                         [&] { return ::chmod(from.c_str(), st.st_mode & 07777); })))
        return NoteWriteError(errno, from);
    return Rename(from, to);
}

uint64_t KivHost_FreeBytes(const std::string& path) {
    struct statvfs sv {};
    if (::statvfs(path.c_str(), &sv) != 0) return 0;
    // A file system that reports no size at all (FAT through some FUSE drivers) is not known
    // to be full: its writes' own errors tell when it is.
    if (sv.f_blocks == 0) return kKivHostFreeBytesUnknown;
    return uint64_t(sv.f_bavail) * uint64_t(sv.f_frsize);
}

bool KivHost_FileHiddenAtPath(const std::string& path) {
    const std::string last = fs::path(path).filename().string();
    return !last.empty() && last[0] == '.';
}

KivHostFolderLister::~KivHostFolderLister() {
    Close();
}

bool KivHostFolderLister::Open(const std::string& folder) {
    Close();
    dir_ = ::opendir(folder.c_str());
    folder_ = folder;
    return dir_ != nullptr;
}

bool KivHostFolderLister::Next(KivHostFolderEntry& entry) {
    if (!dir_) return false;
    while (const dirent* d = ::readdir(dir_)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = Join(folder_, name);
        // The entry's type from readdir when it tells it; links and unknown types are
        // looked up, and followed, so a link to a folder counts as a folder.
        bool isFolder = d->d_type == DT_DIR;
        if (d->d_type != DT_DIR && d->d_type != DT_REG) {
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0) continue; // gone, or a link to nothing
            isFolder = S_ISDIR(st.st_mode);
        }
        entry = {name, path, isFolder, name[0] == '.'}; // KivHost_FileHiddenAtPath's rule
        return true;
    }
    return false;
}

void KivHostFolderLister::Close() {
    if (dir_) ::closedir(dir_);
    dir_ = nullptr;
}
