// A folder on another file system than a test's home, for the moves a user makes through a
// stick or a backup: a copy there and a delete, then a copy back, which gives every folder
// and file a new identity at its old path.
#pragma once

#include "host/testing/KivTestHome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A new empty folder on a file system other than that of `beside`: a memory file system
// (/dev/shm) beside a home on the disk, the disk beside a home in memory. "" when none is
// writable here, with *why saying so.
inline std::string KivTest_FolderOnAnotherDisk(const std::string& beside, std::string* why) {
    struct stat home {};
    if (stat(beside.c_str(), &home) != 0) {
        *why = beside + " cannot be looked at";
        return {};
    }
    for (const char* place : {"/dev/shm", "/tmp", "/var/tmp"}) {
        struct stat st {};
        if (stat(place, &st) != 0 || st.st_dev == home.st_dev || access(place, W_OK) != 0) continue;
        std::string pattern = std::string(place) + "/kivdisk.XXXXXX";
        if (mkdtemp(pattern.data())) return pattern;
    }
    *why = "no writable folder here is on another file system than " + beside +
           " (/dev/shm, /tmp and /var/tmp tried)";
    return {};
}

// Moves the folder as a move to another disk does: a copy, then the original deleted.
inline void KivTest_MoveByCopy(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove_all(from);
}

// Removes the folder it was made for when it ends.
struct KivTestOtherDisk {
    std::string folder, why;
    explicit KivTestOtherDisk(const std::string& beside)
        : folder(KivTest_FolderOnAnotherDisk(beside, &why)) {}
    ~KivTestOtherDisk() {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    KivTestOtherDisk(const KivTestOtherDisk&) = delete;
    KivTestOtherDisk& operator=(const KivTestOtherDisk&) = delete;
};
