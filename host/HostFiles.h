// The host's file manager: folders, whole-file reads and atomic whole-file writes, removal,
// moves, free space and non-recursive folder listings.
//
// Paths are absolute UTF-8 (see HostText.h for turning engine names into them). Every
// operation reports whether it worked.
#pragma once

#include <cstdint>
#include <dirent.h>
#include <functional>
#include <string>

// Existence tests; both follow symbolic links, as a folder reached through a link is a folder.
bool KivHost_IsFolder(const std::string& path);
bool KivHost_Exists(const std::string& path);
// A regular file's length and modification time (nanoseconds since the epoch); false when
// there is no regular file at the path.
// Which folder or file a path names now (its device and inode, following links), to tell it
// from another put at its path later.
struct KivHostFileId {
    uint64_t device = 0, inode = 0;
    bool operator==(const KivHostFileId&) const = default;
};
enum class KivHostAtPath : uint8_t {
    kFolder,  // a folder: *id is its identity
    kNothing, // nothing stands there
    kUnknown, // something that is no folder, or a path that cannot be looked at
};
KivHostAtPath KivHost_FolderAt(const std::string& path, KivHostFileId* id);
bool KivHost_FileStamp(const std::string& path, uint64_t* size, int64_t* modifiedNs);
// The folder with every missing parent; true when it exists afterwards and every level made
// is synced into the folder holding it, so that a power cut keeps it.
bool KivHost_MakeFolders(const std::string& path);
// Makes the folder's entries as they are now (files made, renamed or removed in it) survive
// a power cut. False, kept as the first write error, only when the disk reports it lost them;
// a folder this process cannot open or a file system that cannot sync folders counts as done.
bool KivHost_SyncFolder(const std::string& folder);
// The canonical form of an existing folder (links and ".." resolved), "" when it is none.
std::string KivHost_CanonicalFolder(const std::string& path);

// Reads a regular file whole. `destination` is called once with the file's length (at most
// maxBytes, else the read is refused first) and returns where to put the bytes, or null to
// give up. False when the file is missing, unreadable, too long, or changed length meanwhile,
// and at once, without waiting, for a pipe, a socket or a device.
bool KivHost_ReadWholeFile(const std::string& path, uint64_t maxBytes,
                           const std::function<void*(uint64_t length)>& destination);
// Writes the bytes as the whole file: a temporary file in the same folder, flushed to disk,
// then renamed over the target, which keeps its permission bits. On any failure (a full disk,
// the file-size limit: SIGXFSZ is ignored) the old file stays exactly as it was. Temporaries
// of the same target that an earlier, killed writer left are removed first. False too when
// the disk reports that it lost the rename (the folder's sync failed): the save is not done.
// Keeping the permission bits is a courtesy: where the file system has none to set (chmod
// fails with EPERM, ENOSYS or ENOTSUP) the write goes on.
bool KivHost_WriteWholeFile(const std::string& path, const void* bytes, uint64_t length);
// Whether the file at the path was last put there by a whole-file write of this process whose
// folder sync failed: it reads back as written, but a power cut may still lose it. A later
// write of it that is synced clears it.
bool KivHost_WrittenButNotKept(const std::string& path);
// The error number (errno) of the first whole-file write, folder creation or move that failed
// on this thread since the last clear; 0 when none did. A caller that must say why a save
// failed clears it first and reads it after.
int KivHost_FirstWriteError();
// The path that failing step was about (the file written or moved onto, the folder made).
const std::string& KivHost_FirstWriteErrorPath();
// Keeps an error found before any write was tried (a folder standing where a file goes)
// as if a write about the path had failed with it; the first error still wins.
void KivHost_NoteWriteError(int error, const std::string& path);
void KivHost_ClearWriteError();
// This thread's first error and its path, cleared here: a thread that writes for another
// hands them back with its result, and that one notes them (KivHost_NoteWriteError).
struct KivHostWriteError {
    int error = 0; // 0: none
    std::string path;
};
KivHostWriteError KivHost_TakeWriteError();
// The first part of an absolute path, from the root down, that exists and is no folder;
// "" when every part that exists is a folder.
std::string KivHost_FirstNonFolderOnPath(const std::string& path);
// The first part of an absolute path that is a symbolic link whose target is not there (a
// drive that is not mounted); "" when there is none.
std::string KivHost_FirstBrokenLinkOnPath(const std::string& path);
// The path itself when it is a folder, else the nearest of its ancestors that is one.
std::string KivHost_NearestFolder(const std::string& path);
// Removes the temporary files of interrupted writes from `folder`: those of one target file
// name, or of every target when `target` is empty. Only those whose writing process is gone
// go. Returns how many were removed.
int KivHost_RemoveStaleTemporaries(const std::string& folder, const std::string& target);

// Removes `name` (a file, or a folder with its contents) from `folder`. Refuses "", ".",
// ".." and names holding '/'; a symbolic link is removed itself, never followed. True when
// nothing of that name is left in the folder afterwards.
bool KivHost_RemoveEntry(const std::string& folder, const std::string& name);
// The same for one entry only: a file, a link or an empty folder; a folder that still holds
// anything stays. True when nothing of that name is left.
bool KivHost_RemoveSingleEntry(const std::string& folder, const std::string& name);
// Renames or moves a file or folder and syncs the folders on both sides; true when it moved
// and was synced.
bool KivHost_MoveItem(const std::string& from, const std::string& to);
// Moves a file over another, the new one taking the old one's permission bits first where the
// file system has them (as for a whole-file write). Not synced: a caller replacing several
// files of one folder syncs it once after them.
bool KivHost_ReplaceFile(const std::string& from, const std::string& to);
// Free bytes for an unprivileged user on the volume holding the path; 0 when the path cannot
// be looked at, kKivHostFreeBytesUnknown on a file system that reports no size (none is
// known to be short).
constexpr uint64_t kKivHostFreeBytesUnknown = UINT64_MAX;
uint64_t KivHost_FreeBytes(const std::string& path);

// What the calls above do to the disk, one event a system call that changes it, for tests
// that rebuild a run as a power cut would leave it. kCreate: a new empty file; kSyncFile: the
// file's contents (bytes, length) are on disk; kSyncFolder: the folder's entries are;
// kRename: path moved to `to`; kRemove: path gone (a folder with its contents);
// kMakeFolder: a new empty folder.
enum class KivHostFileCall { kCreate, kSyncFile, kSyncFolder, kRename, kRemove, kMakeFolder };
struct KivHostFileEvent {
    KivHostFileCall call;
    const std::string& path;
    const std::string& to;
    const void* bytes;
    uint64_t length;
};
// Called on the thread of each call, after it succeeded; an empty function ends the tracing.
using KivHostFileTrace = std::function<void(const KivHostFileEvent&)>;
void KivHost_SetFileTrace(KivHostFileTrace trace);

// Tests only: the calls a file system may refuse, failed on purpose. Called before each folder
// sync (with the folder), each copy of a replaced file's permission bits (with the file
// replaced) and each creation of a whole-file write's temporary (with the file written), on
// the thread of the call; an error number returned fails the call with it, 0 lets it run. An
// empty function ends the faults.
enum class KivHostFaultCall { kSyncFolder, kKeepMode, kCreateTemporary };
using KivHostFileFaults = std::function<int(KivHostFaultCall call, const std::string& path)>;
void KivHost_SetFileFaultsForTests(KivHostFileFaults faults);

// Hidden in the listing sense: the last path component starts with '.'.
bool KivHost_FileHiddenAtPath(const std::string& path);

// One entry of a folder listing.
struct KivHostFolderEntry {
    std::string name; // last path component, UTF-8 as the file system holds it
    std::string path; // the real absolute path, valid whatever the current folder becomes
    bool isFolder;
    bool hidden;
};

// A non-recursive listing of one folder in the file system's order, without "." and "..".
// Entries that vanish or dangle (a link to nothing) are skipped.
class KivHostFolderLister {
public:
    KivHostFolderLister() = default;
    ~KivHostFolderLister();
    KivHostFolderLister(const KivHostFolderLister&) = delete;
    KivHostFolderLister& operator=(const KivHostFolderLister&) = delete;

    bool Open(const std::string& folder);
    bool Next(KivHostFolderEntry& entry);
    void Close();

private:
    DIR* dir_ = nullptr;
    std::string folder_;
};
