/*
 * Moves bytes through bare open, read and write calls and counts folder entries, with no state
 * shared between calls; a transfer that fails just stops its loop.
 */
#include "host/testing/HostBenchBaselines.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

void KivBaseline_WriteRead(const std::string& path, const char* bytes, char* back, uint64_t n) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A single write may take fewer bytes than asked, so the loop resumes at off.
    for (uint64_t off = 0; off < n;) {
        const ssize_t k = ::write(fd, bytes + off, n - off);
        if (k <= 0) break;
        off += uint64_t(k);
    }
    ::close(fd);
    fd = ::open(path.c_str(), O_RDONLY);
    for (uint64_t off = 0; off < n;) {
        const ssize_t k = ::read(fd, back + off, n - off);
        if (k <= 0) break;
        off += uint64_t(k);
    }
    ::close(fd);
}

void KivBaseline_WriteSynced(const std::string& path, const char* bytes, uint64_t n) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (uint64_t off = 0; fd >= 0 && off < n;) {
        const ssize_t k = ::write(fd, bytes + off, n - off);
        if (k <= 0) break;
        off += uint64_t(k);
    }
    // Flushing after the last write and before the close makes the file's data durable.
    if (fd >= 0) ::fsync(fd);
    ::close(fd);
}

int KivBaseline_CountEntries(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    // A folder that cannot be opened counts as 0, like an empty one.
    if (!d) return 0;
    int n = 0;
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
    return n;
}
