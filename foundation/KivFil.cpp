/*
 * Maps the engine's Mac Roman names onto host paths and passes the work to the host layer, most of
 * it relative to one process-wide current folder. Selecting or entering a folder changes that
 * folder and records in gFil whether it worked, and the bulk delete consults that record. File
 * contents travel as handles, read through one size-limited helper. The failure functions turn the
 * host's first recorded write error into a reason and a path for the user, so they depend on the
 * record being cleared before the operation of interest.
 */
#include "foundation/KivFil.h"

#include "foundation/KivFolderScan.h"
#include "host/HostFiles.h"
#include "host/HostFolders.h"
#include "host/HostText.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

struct FilState {
    bool initialised = false;
    std::string dataFolder;        // kind 0, remembered at launch
    std::string applicationFolder; // kind 6, remembered at launch
    // Set by a successful selection or entry, cleared by a failed one: DeleteAllFilesHere
    // acts only on a folder its caller really reached.
    bool folderChosen = false;
};

FilState gFil;

// Leading '/'s dropped: every engine path is relative to the current folder.
std::string RelativeUtf8(const char* macRoman) {
    while (*macRoman == '/') ++macRoman;
    return KivHost_MacRomanToUtf8(macRoman);
}

std::string Resolve(const char* macRoman) {
    while (*macRoman == '/') ++macRoman;
    // A name that is empty once its slashes are dropped means the current folder, so
    // KivFil_ChangeDir("/", false) re-enters where it already is, while "/a/b" resolves as "a/b".
    return *macRoman ? KivHost_ResolvePath(macRoman) : KivHost_CurrentFolder();
}

// Makes an absolute folder current; false (nothing changed) when it is not a folder.
bool Enter(const std::string& absolute) {
    // This call doubles as the folder test: an empty result means there is no such folder, and the
    // current one is left untouched.
    const std::string canonical = KivHost_CanonicalFolder(absolute);
    if (canonical.empty()) return false;
    KivHost_SetCurrentFolder(canonical);
    return true;
}

std::string FolderOfKind(KivFolderKind kind) {
    // Before KivFil_Init and after KivFil_Release the remembered paths are empty, so the host is
    // asked instead.
    if (kind == kKivFolder_Data && gFil.initialised) return gFil.dataFolder;
    if (kind == kKivFolder_Application && gFil.initialised) return gFil.applicationFolder;
    return KivHost_StandardFolder(kind);
}

// Hands ok back, so each return of a selection or entry also records its outcome; a new early
// return there must go through it too, or a stale true would let KivFil_DeleteAllFilesHere act on
// the wrong folder.
bool Chosen(bool ok) {
    gFil.folderChosen = ok;
    return ok;
}

} // namespace

void KivFil_Init() {
    gFil.applicationFolder = KivHost_StandardFolder(kKivFolder_Application);
    gFil.dataFolder = KivHost_StandardFolder(kKivFolder_Data);
    gFil.initialised = true;
    // Init enters the Data folder through Enter, not Chosen, so the flag stays false and
    // KivFil_DeleteAllFilesHere refuses until a caller selects a folder itself.
    gFil.folderChosen = false;
    Enter(gFil.dataFolder);
}

void KivFil_Release() {
    if (!gFil.initialised) return;
    // This also drops folderChosen, but the host's current folder stays as it is.
    gFil = FilState{};
}

bool KivFil_SelectFolder(KivFolderKind kind) {
    return KivFil_SelectFolder(kind, true);
}

bool KivFil_SelectFolder(KivFolderKind kind, bool create) {
    if (kind < kKivFolder_Data || kind > kKivFolder_Preferences) return Chosen(false);
    const std::string path = FolderOfKind(kind);
    // An empty path and "/" alone are refused, so the root is never selected or handed to
    // KivHost_MakeFolders as a standard folder.
    if (path.size() <= 1) return Chosen(false);
    if (Enter(path)) return Chosen(true);
    // The order matters: without create nothing is made, and the folder is entered only after it
    // was made.
    return Chosen(create && KivHost_MakeFolders(path) && Enter(path));
}

bool KivFil_ChangeDir(const char* path, bool create) {
    if (!path) return Chosen(false);
    const std::string target = Resolve(path);
    if (Enter(target)) return Chosen(true);
    return Chosen(create && KivHost_MakeFolders(target) && Enter(target));
}

namespace {

KivHandle ReadHostPathAtMost(const std::string& utf8Path, uint64_t maxBytes) {
    KivHandle h = nullptr;
    // Clamping maxBytes keeps a caller's 64-bit limit within what a handle can hold. The callback
    // receives the file's length and supplies the buffer, so the bytes land directly in the new
    // handle.
    const bool ok = KivHost_ReadWholeFile(utf8Path, std::min<uint64_t>(maxBytes, kKivHandleMaxSize),
                                          [&](uint64_t n) {
                                              h = KivHandle_Alloc(uint32_t(n));
                                              return KivHandle_Ptr<void>(h);
                                          });
    // A read can fail after the callback has allocated h, so the handle is released here and no
    // partly filled one reaches the caller.
    if (!ok) KivHandle_Free(&h);
    return h;
}

} // namespace

KivHandle KivFil_ReadFile(const char* name) {
    return name ? KivFil_ReadHostPath(Resolve(name)) : nullptr;
}

KivHandle KivFil_ReadFileAtMost(const char* name, uint64_t maxBytes) {
    return name ? ReadHostPathAtMost(Resolve(name), maxBytes) : nullptr;
}

KivHandle KivFil_ReadHostPath(const std::string& utf8Path) {
    return ReadHostPathAtMost(utf8Path, kKivHandleMaxSize);
}

bool KivFil_WriteFile(KivHandle h, const char* name) {
    if (!h || !name) return false;
    const bool ok =
        KivHost_WriteWholeFile(Resolve(name), KivHandle_Ptr<void>(h), KivHandle_GetSize(h));
    KivHandle_ReleaseHook(h);
    return ok;
}

bool KivFil_WrittenButNotKept(const char* name) {
    return name && KivHost_WrittenButNotKept(Resolve(name));
}

// The codes tested in the if cannot join the switch: where two of them are the same number, the
// case labels would be duplicates and not compile. A number not listed, such as EIO, ends as
// kReadWrite.
KivFilFailure KivFil_FailureOf(int error) {
    // ENOTSUP and EOPNOTSUPP are one number here, not everywhere.
    if (error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP)
        return KivFilFailure::kUnsupported;
    switch (error) {
    case 0:
        return KivFilFailure::kNone;
    case EROFS:
        return KivFilFailure::kReadOnly;
    case EACCES:
    case EPERM:
        return KivFilFailure::kDenied;
    case ENAMETOOLONG:
        return KivFilFailure::kNameTooLong;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return KivFilFailure::kFull;
    case ENOTDIR:
    case EEXIST:
        return KivFilFailure::kNotAFolder;
    case EISDIR:
        return KivFilFailure::kIsAFolder;
    case ESTALE:
        return KivFilFailure::kMoved;
    default:
        return KivFilFailure::kReadWrite;
    }
}

KivFilFailure KivFil_FirstFailure() {
    const KivFilFailure reason = KivFil_FailureOf(KivHost_FirstWriteError());
    // A link to a drive that is not there is no file in the way, though making a folder
    // through it fails as if one were.
    if (reason == KivFilFailure::kNotAFolder &&
        !KivHost_FirstBrokenLinkOnPath(KivHost_FirstWriteErrorPath()).empty())
        return KivFilFailure::kMissing;
    return reason;
}

std::string KivFil_FirstFailurePath() {
    const std::string& path = KivHost_FirstWriteErrorPath();
    // The reason comes from KivFil_FirstFailure, not KivFil_FailureOf, because only the former
    // tells a broken link (kMissing) from a file in the way (kNotAFolder).
    const KivFilFailure reason = KivFil_FirstFailure();
    std::string inTheWay;
    if (reason == KivFilFailure::kNotAFolder)
        inTheWay = KivHost_FirstNonFolderOnPath(path);
    else if (reason == KivFilFailure::kIsAFolder && KivHost_IsFolder(path))
        inTheWay = path;
    else if (reason == KivFilFailure::kReadOnly || reason == KivFilFailure::kDenied)
        inTheWay = KivHost_NearestFolder(path);
    else if (reason == KivFilFailure::kMissing)
        inTheWay = KivHost_FirstBrokenLinkOnPath(path);
    else if (reason == KivFilFailure::kMoved)
        inTheWay = path;
    // For reasons without a branch above, such as kFull, inTheWay is still empty; so it is for
    // kIsAFolder when the folder has gone since the error.
    return KivHost_Utf8ToMacRoman(inTheWay);
}

void KivFil_NoteFolderInTheWay(const char* name) {
    // No write is attempted; EISDIR is recorded so that KivFil_FirstFailure can report kIsAFolder,
    // provided no earlier failure is still on record.
    if (name) KivHost_NoteWriteError(EISDIR, Resolve(name));
}

void KivFil_ClearFailure() {
    KivHost_ClearWriteError();
}

int KivFil_RemoveStaleTemporaries() {
    return KivHost_RemoveStaleTemporaries(KivHost_CurrentFolder(), std::string());
}

bool KivFil_DeleteFile(const char* name) {
    if (!name) return false;
    // Folder and name are passed apart, not joined by Resolve, because the name must be a single
    // entry of the current folder; "a/b" is refused.
    return KivHost_RemoveEntry(KivHost_CurrentFolder(), RelativeUtf8(name));
}

bool KivFil_RemoveSingle(const char* name) {
    if (!name) return false;
    return KivHost_RemoveSingleEntry(KivHost_CurrentFolder(), RelativeUtf8(name));
}

bool KivFil_Exists(const char* name) {
    return name && KivHost_Exists(KivHost_ResolvePath(name));
}

void KivFil_RemoveItem(const char* name) {
    KivFil_DeleteFile(name);
}

bool KivFil_MoveFile(const char* from, const char* to) {
    if (!from || !to) return false;
    return KivHost_MoveItem(Resolve(from), Resolve(to));
}

bool KivFil_ReplaceFile(const char* from, const char* to) {
    if (!from || !to) return false;
    return KivHost_ReplaceFile(Resolve(from), Resolve(to));
}

bool KivFil_SyncFolder() {
    return KivHost_SyncFolder(KivHost_CurrentFolder());
}

uint64_t KivFil_GetFreeSpace() {
    return KivHost_FreeBytes(KivHost_CurrentFolder());
}

bool KivFil_DeleteAllFilesHere() {
    if (!gFil.folderChosen) return false;
    // Collect first, delete after: removing entries while the listing runs could make it
    // skip or repeat names. Real paths are kept, so no name is lost to its Mac Roman form.
    std::vector<std::string> names;
    {
        c_KivFil_FolderScan scan;
        // With the hidden bit out of the mask, the scan's match test ignores it, so names starting
        // with '.' are listed too.
        scan.filterMask &= ~kKivScan_Hidden;
        scan.filterValue &= ~kKivScan_Hidden;
        while (scan.NextFile()) names.push_back(scan.GetEntryName());
    }
    bool all = true;
    // The removal stands left of &&, so it runs for every name even after one has failed; the
    // other order would stop deleting at the first failure. An empty folder gives true.
    for (const std::string& n : names) all = KivHost_RemoveEntry(KivHost_CurrentFolder(), n) && all;
    return all;
}
