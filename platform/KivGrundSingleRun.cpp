// One run of the program per user, as the desktop it was made for starts an application once
// and brings the running one forward: two runs on one portfolio would each rewrite its files
// over the other's.

#include "platform/KivGrund.h"

#include "host/HostFolders.h"
#include "host/HostInstance.h"
#include "host/HostText.h"

#include <cstdio>
#include <cstring>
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
    int error = 0;
    switch (KivHost_LockInstance(folder, kLockFileName, &holder, &error)) {
    case KivHostInstanceLock::Taken:
        return true;
    case KivHostInstanceLock::HeldByAnother:
        std::fprintf(stderr, "wimblecraw: %s is already running (%s is locked); this start ends\n",
                     gAppName.c_str(), folder.c_str());
        KivHost_TellAlreadyRunning(holder, gAppName.c_str(),
                                   (gAppName + " is already running.").c_str());
        return false;
    case KivHostInstanceLock::NoFolder:
        // A data folder out of reach (a drive not there, a home that cannot be written) is
        // told by the start's own message about saving, once; a box of ours before it would
        // tell the same trouble twice.
        std::fprintf(stderr,
                     "wimblecraw: the folder %s cannot be made or opened (%s), so it is not "
                     "locked: a second start of %s will not see that this one runs\n",
                     folder.c_str(), std::strerror(error), gAppName.c_str());
        return true;
    case KivHostInstanceLock::Unavailable:
        break;
    }
    // The run goes on unguarded, and says so: a second start would not see this one, and the
    // two would each save over the other's drawings.
    const std::string why = std::strerror(error);
    std::fprintf(stderr,
                 "wimblecraw: the folder %s cannot be locked (%s): a second start of %s will "
                 "not see that this one runs\n",
                 folder.c_str(), why.c_str(), gAppName.c_str());
    const std::string text = "The folder\n" + folder + "\ncannot be locked (" + why +
                             "),\nso a second start of " + gAppName +
                             " will not see that this one runs.\nStart it only once, or two " +
                             "runs will save over each other's drawings.";
    return KivHost_TellInBox(gAppName.c_str(), text.c_str(), true) == KivHostBoxEnd::Answered;
}

void KivGrund_ReleaseRunLock() {
    KivHost_UnlockInstance();
}
