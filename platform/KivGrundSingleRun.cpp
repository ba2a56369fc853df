// One run of the program per user, as the desktop it was made for starts an application once
// and brings the running one forward: two runs on one portfolio would each rewrite its files
// over the other's.

#include "platform/KivGrund.h"

#include "host/HostFolders.h"
#include "host/HostInstance.h"
#include "host/HostText.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kLockFileName = "Running.lock";

int32_t gFolderKind = -1;
std::string gSubfolder, gAppName;

} // namespace

void KivGrund_SetSingleRun(int32_t folderKind, const char* subfolder, const char* appName) {
    gFolderKind = folderKind;
    gSubfolder = KivHost_MacRomanToUtf8(subfolder);
    gAppName = KivHost_MacRomanToUtf8(appName);
}

bool KivGrund_TakeRunLock() {
    if (gFolderKind < 0) return true;
    const std::string base = KivHost_StandardFolder(gFolderKind);
    if (base.empty()) return true;
    const std::string folder = base + "/" + gSubfolder;
    int32_t holder = 0;
    if (KivHost_LockInstance(folder, kLockFileName, &holder) != KivHostInstanceLock::HeldByAnother)
        return true;
    std::fprintf(stderr, "wimblecraw: %s is already running (%s/%s is held); this start ends\n",
                 gAppName.c_str(), folder.c_str(), kLockFileName);
    KivHost_TellAlreadyRunning(holder, gAppName.c_str(),
                               (gAppName + " is already running.").c_str());
    return false;
}

void KivGrund_ReleaseRunLock() {
    KivHost_UnlockInstance();
}
