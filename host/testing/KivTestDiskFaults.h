// Faults of the disk that a test can make whoever runs it (root ignores permission bits):
// a file-size limit, which fails a write like a full disk, folder syncs and permission copies
// failed as some file systems fail them, and a snapshot of the files a folder's sub-folders
// hold, to show that nothing on disk changed.
#pragma once

#include "host/HostFiles.h"
#include "host/testing/KivTestHome.h"

#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

// Fails the host's folder syncs, permission copies and whole-file writes' temporaries this
// process makes as the function chooses (KivHost_SetFileFaultsForTests), until Lift or the end
// of its scope.
class KivTestFileFaults {
public:
    explicit KivTestFileFaults(KivHostFileFaults faults) {
        KivHost_SetFileFaultsForTests(std::move(faults));
    }
    ~KivTestFileFaults() { Lift(); }
    KivTestFileFaults(const KivTestFileFaults&) = delete;
    KivTestFileFaults& operator=(const KivTestFileFaults&) = delete;
    void Lift() { KivHost_SetFileFaultsForTests(nullptr); }

    // Every sync of the folder (whatever path leads to it) fails with the error.
    static KivHostFileFaults SyncOf(std::string folder, int error) {
        return [folder = std::move(folder), error](KivHostFaultCall call, const std::string& path) {
            std::error_code ec;
            return call == KivHostFaultCall::kSyncFolder &&
                           std::filesystem::equivalent(path, folder, ec)
                       ? error
                       : 0;
        };
    }
    // Every copy of a replaced file's permission bits fails with the error.
    static KivHostFileFaults EveryModeCopy(int error) {
        return [error](KivHostFaultCall call, const std::string&) {
            return call == KivHostFaultCall::kKeepMode ? error : 0;
        };
    }
};

// Limits the size of the files this process (and the programs it starts) writes, from Set
// until Lift or the end of its scope.
class KivTestFileSizeLimit {
public:
    KivTestFileSizeLimit() { getrlimit(RLIMIT_FSIZE, &saved_); }
    ~KivTestFileSizeLimit() { Lift(); }
    KivTestFileSizeLimit(const KivTestFileSizeLimit&) = delete;
    KivTestFileSizeLimit& operator=(const KivTestFileSizeLimit&) = delete;
    void Set(rlim_t bytes) {
        rlimit l = saved_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    void Lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// The regular files of every folder directly inside `folder`, as "sub/name" to their bytes.
inline std::map<std::string, std::string> KivTest_SubfolderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& sub : std::filesystem::directory_iterator(folder, ec))
        for (const auto& f : std::filesystem::directory_iterator(sub.path(), ec))
            if (f.is_regular_file())
                files[sub.path().filename().string() + "/" + f.path().filename().string()] =
                    KivTestHome::Get(f.path());
    return files;
}
