// A small FAT32 disk mounted through FUSE (fusefat), for tests on a real file system that
// reports no size: its statvfs counts every block as 0, as a FAT stick through FUSE does.
// Made in a folder of the caller's; unmounted and removed when it ends, also after a failure.
#pragma once

#include "host/testing/KivTestWait.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class KivTestFatDisk {
public:
    // The disk's mount point under `beside`; Mounted() false with Why() saying what failed
    // (no /dev/fuse, no fusefat, not permitted).
    explicit KivTestFatDisk(const std::string& beside)
        : image_(beside + "/fat.img"), mount_(beside + "/fat") {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "/dev/fuse cannot be opened here";
            return;
        }
        std::error_code ec;
        std::filesystem::create_directories(mount_, ec);
        // 64 MB, the least that mkfs.fat makes FAT32 of without complaint; sparse.
        if (!Run("truncate -s 64M '" + image_ + "'") ||
            !Run("mkfs.fat -F 32 '" + image_ + "' >/dev/null 2>&1")) {
            why_ = "no FAT image could be made (mkfs.fat of dosfstools missing?)";
            return;
        }
        if (!Run("fusefat -o rw+ '" + image_ + "' '" + mount_ + "' >/dev/null 2>&1")) {
            why_ = "fusefat could not mount the image (fusefat missing, or FUSE not permitted)";
            return;
        }
        mounted_ = KivTest_PollUntil([&] { return OtherDevice(); }, kKivTestDeadlineSeconds);
        if (!mounted_) why_ = "fusefat ran, but no file system came at " + mount_;
    }
    ~KivTestFatDisk() {
        if (mounted_) {
            // A lazy unmount where something still holds it, so the folder can always go.
            if (!Run("fusermount -u '" + mount_ + "' 2>/dev/null"))
                Run("fusermount -uz '" + mount_ + "' 2>/dev/null || umount -l '" + mount_ +
                    "' 2>/dev/null");
            KivTest_PollUntil([&] { return !OtherDevice(); }, kKivTestEndSeconds);
        }
        std::error_code ec;
        if (!OtherDevice()) std::filesystem::remove(mount_, ec);
        std::filesystem::remove(image_, ec);
    }
    KivTestFatDisk(const KivTestFatDisk&) = delete;
    KivTestFatDisk& operator=(const KivTestFatDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    const std::string& Root() const { return mount_; }

    // Whether statvfs at the mount reports no size at all, the case the disk is for.
    bool ReportsNoSize() const {
        struct statvfs sv {};
        return statvfs(mount_.c_str(), &sv) == 0 && sv.f_blocks == 0 && sv.f_bavail == 0;
    }

private:
    static bool Run(const std::string& command) {
        const int status = std::system(command.c_str());
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    bool OtherDevice() const {
        struct stat here {
        }, above{};
        return stat(mount_.c_str(), &here) == 0 &&
               stat(std::filesystem::path(mount_).parent_path().c_str(), &above) == 0 &&
               here.st_dev != above.st_dev;
    }

    std::string image_, mount_, why_;
    bool mounted_ = false;
};
