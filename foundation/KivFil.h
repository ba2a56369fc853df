// Files and folders, relative to the engine's current folder.
//
// A caller selects a standard folder (it becomes the current folder, created when missing),
// enters or creates sub-folders, then reads, writes, lists or deletes plain names. Names and
// paths are Mac Roman; a leading '/' is dropped, so every path is relative to the current
// folder, and a path may hold several folders. The current folder is process state that
// every caller changes: select your folder again before using plain names. Main thread only.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>
#include <string>

// The argument of KivFil_SelectFolder.
using KivFolderKind = int32_t;
enum : KivFolderKind {
    kKivFolder_Data = 0,        // the Data folder of fonts, textures and sounds
    kKivFolder_Documents = 1,   // XDG documents folder
    kKivFolder_Pictures = 2,    // XDG pictures folder
    kKivFolder_AppSupport = 3,  // XDG data home (~/.local/share)
    kKivFolder_AppSupport2 = 4, // the same folder as 3
    kKivFolder_SharedData = 5,  // the same folder as 3 on this host
    kKivFolder_Application = 6, // the folder that holds the program
    kKivFolder_Preferences = 7, // XDG config home (~/.config)
};

// Remembers the Data and program folders and makes the Data folder current.
void KivFil_Init();
void KivFil_Release();

// Makes a standard folder current, creating it with its parents when missing. False for an
// unknown kind or a folder that cannot be found or made; the current folder then stays.
bool KivFil_SelectFolder(KivFolderKind kind);
// The same, making the folder only with create: a caller that only looks for something the
// user makes (the Import folder) leaves a home without that folder as it was.
bool KivFil_SelectFolder(KivFolderKind kind, bool create);
// Enters a relative path of one or several folders; with create, missing folders are made.
// False (the current folder unchanged) when it cannot be entered.
bool KivFil_ChangeDir(const char* path, bool create);

// The whole file as a new handle of the file's length (an empty file gives a handle of
// usable length 1); null when missing, unreadable, too large for a handle or out of memory.
KivHandle KivFil_ReadFile(const char* name);
// The same, refusing a file longer than maxBytes before anything of it is read.
KivHandle KivFil_ReadFileAtMost(const char* name, uint64_t maxBytes);
// The same for a file named by its real host path (UTF-8, absolute), as a listing keeps it.
KivHandle KivFil_ReadHostPath(const std::string& utf8Path);
// Writes the handle's usable length as the whole file, atomically: on failure the old file
// stays as it was. False for a null handle or a failed write; a caller that drops data after
// saving checks the result first.
bool KivFil_WriteFile(KivHandle h, const char* name);
// Whether this run's last write of the file reached its name but the disk reported it lost the
// folder's sync: the file reads back as written, yet a power cut may lose it, so its bytes on
// disk do not stand for a save.
bool KivFil_WrittenButNotKept(const char* name);

// Why a write failed, in the words a user is told.
enum class KivFilFailure : int32_t {
    kNone = 0,
    kReadOnly,    // the disk may not be written (a read-only file system)
    kFull,        // no room left (the disk, a quota, the file-size limit)
    kNotAFolder,  // a file stands where a folder must be
    kReadWrite,   // the disk reported an error, or anything else
    kIsAFolder,   // a folder stands where a file must be
    kMissing,     // a link on the way leads to a drive or folder that is not there
    kNameTooLong, // a name or path longer than the file system takes
    kUnsupported, // the file system does not offer a call the write needs
    kDenied,      // permission denied: the folder may not be written by this user
    kMoved,       // a folder the run locked and read was moved, deleted or replaced (ESTALE)
};
// How many kinds there are: every table by kind (words, counts, names) is this long.
constexpr int32_t kKivFilFailureCount = int32_t(KivFilFailure::kMoved) + 1;
// The failure behind an error number; 0 gives kNone.
KivFilFailure KivFil_FailureOf(int error);
// The failure of the first write, folder creation or move that failed since the last clear
// (kNone when none did): a caller that tells why a save failed clears it before the save.
KivFilFailure KivFil_FirstFailure();
// What that failure is about, as an absolute Mac Roman path: for kNotAFolder the file where a
// folder belongs, for kIsAFolder the folder where a file belongs, for kReadOnly and kDenied
// the folder that may not be written, for kMissing the link whose target is not there, for
// kMoved the folder that moved (the path it had); "" otherwise or when it is gone.
std::string KivFil_FirstFailurePath();
// A file of the current folder that cannot be written because a folder stands at its name,
// kept as the failure of a write of it.
void KivFil_NoteFolderInTheWay(const char* name);
void KivFil_ClearFailure();

// Removes the temporary files that interrupted writes (a killed process) left in the
// current folder; returns how many went.
int KivFil_RemoveStaleTemporaries();

// Removes a file, or a folder with its contents, of the current folder. Refuses "", ".",
// "..", and names holding '/' (after the leading '/' is dropped); never follows a symbolic
// link. True when nothing of that name is left (it was removed or never existed).
bool KivFil_DeleteFile(const char* name);
void KivFil_RemoveItem(const char* name);
// Removes a file or an empty folder of the current folder, nothing inside a folder; the same
// refusals. True when nothing of that name is left.
bool KivFil_RemoveSingle(const char* name);
// Whether anything of that name is in the current folder's tree.
bool KivFil_Exists(const char* name);
// Moves or renames within the current folder's tree; true when it moved.
bool KivFil_MoveFile(const char* from, const char* to);
// Moves a file over another, keeping the old one's permission bits; true when it moved. The
// move survives a power cut once the folder is synced (KivFil_SyncFolder).
bool KivFil_ReplaceFile(const char* from, const char* to);
// Makes the current folder's entries as they are now survive a power cut; false when the
// disk reports it lost them.
bool KivFil_SyncFolder();
// Free bytes on the volume of the current folder; 0 when it cannot be looked at, and
// UINT64_MAX on a file system that reports no size, which is not known to be full.
uint64_t KivFil_GetFreeSpace();
// Deletes every file of the current folder, hidden ones included, keeping sub-folders. Acts
// only when the last folder selection or entry succeeded, so a failed KivFil_ChangeDir can
// never turn it on the folder above; true when every file went.
bool KivFil_DeleteAllFilesHere();
