// One run of the program per user, as the desktop it was made for starts an application once
// and brings the running one forward: two runs on one portfolio would each rewrite its files
// over the other's.
//
// A run locks its drawings' folder first and its data folder after: a lock rests on the
// folder, not its path, so either renamed or deleted under the run (a sync tool, a settings
// reset, a restored backup) leaves the other still guarding the drawings. A start that finds
// the drawings' folder held stops there, before it makes or writes anything.

#include "platform/KivGrund.h"
#include "platform/KivGrundApp.h"

#include "host/HostFiles.h"
#include "host/HostFolders.h"
#include "host/HostInstance.h"
#include "host/HostText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kLockFileName = "Running.lock";

struct Guarded {
    int32_t kind = -1;
    std::string subfolder;
    // The folder it names now, "" when none.
    std::string Path() const {
        if (kind < 0) return std::string();
        const std::string base = KivHost_StandardFolder(kind);
        return base.empty() ? base : base + "/" + subfolder;
    }
};

Guarded gData, gDrawings;
std::string gAppName;

struct Outcome {
    std::string folder;
    KivHostInstanceLock lock = KivHostInstanceLock::Taken;
    int error = 0;
    int32_t holder = 0;
};

Outcome Lock(const std::string& folder, const char* pidName) {
    Outcome o;
    o.folder = folder;
    if (!folder.empty()) o.lock = KivHost_LockInstance(folder, pidName, &o.holder, &o.error);
    return o;
}

bool TellRunning(const std::string& folder, int32_t holder) {
    std::fprintf(stderr, "wimblecraw: %s is already running (%s is locked); this start ends\n",
                 gAppName.c_str(), folder.c_str());
    KivHost_TellAlreadyRunning(holder, gAppName.c_str(),
                               (gAppName + " is already running.").c_str());
    return false;
}

// The run goes on unguarded, and says so: a second start would not see this one, and the two
// would each save over the other's drawings.
bool TellNoLocks(const Outcome& o) {
    const std::string why = std::strerror(o.error);
    std::fprintf(stderr,
                 "wimblecraw: the folder %s cannot be locked (%s): a second start of %s will "
                 "not see that this one runs\n",
                 o.folder.c_str(), why.c_str(), gAppName.c_str());
    const std::string text = "The folder\n" + o.folder + "\ncannot be locked (" + why +
                             "),\nso a second start of " + gAppName +
                             " will not see that this one runs.\nStart it only once, or two " +
                             "runs will save over each other's drawings.";
    return KivHost_TellInBox(gAppName.c_str(), text.c_str(), true) == KivHostBoxEnd::Answered;
}

// The data folder out of reach while the drawings can be saved: its settings and list of
// drawings would fail unseen, so every start says so before the run.
bool TellNoDataFolder(const Outcome& o, const std::string& inTheWay) {
    std::fprintf(stderr,
                 "wimblecraw: the folder %s cannot be made or opened (%s): %s cannot save its "
                 "settings there\n",
                 o.folder.c_str(), inTheWay.c_str(), gAppName.c_str());
    const std::string text = "The folder\n" + o.folder + "\ncannot be made or opened:\n" +
                             inTheWay + ".\n" + gAppName +
                             " cannot save its settings there.\nMove what stands in the way " +
                             "or mend it, then start " + gAppName + " again.";
    KivGrund_State().dataFolderTold = true;
    return KivHost_TellInBox(gAppName.c_str(), text.c_str(), true) == KivHostBoxEnd::Answered;
}

} // namespace

void KivGrund_SetSingleRun(int32_t folderKind, const char* subfolder, const char* appName) {
    gData = {folderKind, KivHost_MacRomanToUtf8(subfolder)};
    gAppName = KivHost_MacRomanToUtf8(appName);
}

void KivGrund_SetSingleRunDrawings(int32_t folderKind, const char* subfolder) {
    gDrawings = {folderKind, KivHost_MacRomanToUtf8(subfolder)};
}

bool KivGrund_TakeRunLock() {
    KivGrund_State().dataFolderTold = false;
    const std::string dataFolder = gData.Path();
    if (dataFolder.empty()) return true;
    const Outcome drawings = Lock(gDrawings.Path(), nullptr);
    if (drawings.lock == KivHostInstanceLock::HeldByAnother)
        return TellRunning(drawings.folder,
                           KivHost_InstanceHolder(dataFolder + "/" + kLockFileName));
    const Outcome data = Lock(dataFolder, kLockFileName);
    if (data.lock == KivHostInstanceLock::HeldByAnother)
        return TellRunning(data.folder, data.holder);
    if (data.lock == KivHostInstanceLock::Unavailable) return TellNoLocks(data);
    if (drawings.lock == KivHostInstanceLock::Unavailable) return TellNoLocks(drawings);
    if (data.lock != KivHostInstanceLock::NoFolder) return true;
    const std::string inTheWay = KivHost_FolderInTheWay(data.folder, data.error);
    if (drawings.lock == KivHostInstanceLock::Taken && !drawings.folder.empty())
        return TellNoDataFolder(data, inTheWay);
    // The drawings cannot be saved either: the start's own message about saving tells the
    // user, once; a box of ours before it would tell the same trouble twice.
    std::fprintf(stderr,
                 "wimblecraw: the folder %s cannot be made or opened (%s), so it is not "
                 "locked: a second start of %s will not see that this one runs\n",
                 data.folder.c_str(), inTheWay.c_str(), gAppName.c_str());
    return true;
}

bool KivGrund_DataFolderToldAtStart() {
    return KivGrund_State().dataFolderTold;
}

void KivGrund_ReleaseRunLock() {
    KivHost_UnlockInstance();
}

namespace {

bool InPlace(const Guarded& guarded) {
    const std::string moved = KivHost_LockedFolderMoved(guarded.Path());
    if (moved.empty()) return true;
    KivHost_NoteWriteError(ESTALE, moved);
    return false;
}

} // namespace

bool KivGrund_DrawingsFolderInPlace() {
    return InPlace(gDrawings);
}

bool KivGrund_DataFolderInPlace() {
    const std::string data = gData.Path();
    if (KivHost_LockedFolderMoved(data).empty()) return true;
    // Taken back where it holds this run's mark; where nothing stands at its path, made anew
    // and locked while the drawings' folder stands at its path (no other run can start then).
    if (KivHost_RelockInstance(data, {}, KivHost_LockedFolderMoved(gDrawings.Path()).empty()))
        return true;
    return InPlace(gData);
}

bool KivGrund_TakeBackMovedFolders(const std::function<bool()>& drawingsHoldWhatWasRead,
                                   bool* takenBack) {
    const std::string drawings = gDrawings.Path();
    const bool moved = !KivHost_LockedFolderMoved(drawings).empty();
    const bool ours = !moved || KivHost_RelockInstance(drawings, drawingsHoldWhatWasRead);
    if (takenBack) *takenBack = moved && ours;
    return ours;
}
