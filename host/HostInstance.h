// One run of the program per user: locks on its folders themselves, which the system drops
// when the process ends however it ends (flock), so a killed run never blocks the next start;
// and what a second start tells the user before it ends. A lock rests on the folder's inode:
// a folder renamed or deleted under its holder takes the lock off its path, so a run locks
// every folder whose files must have one writer (its data and its drawings), and asks whether
// the path still names the folder it locked before it writes there.
//
// The lock rests on the folder, not on a file in it, so no file at the lock file's place (a
// link, a folder, a read-only file a backup restored) can stand in for it. The lock file only
// tells the holder's process id, for a second start to find its window by; it is written by
// replacing it whole, and only where nothing but the program's own writable file stands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class KivHostInstanceLock : uint8_t {
    Taken,         // this process holds it until KivHost_UnlockInstance or its end
    HeldByAnother, // another run of the program holds it
    NoFolder,      // the folder cannot be made or opened (a drive not there, a file in its way)
    Unavailable,   // the folder is there but its file system has no locks
};

// The file every lock writes into its folder, naming the run that holds it by a random token
// of the process: a later start that locks the folder replaces it, so a folder put back that
// still holds this run's mark was held by no other run since.
extern const char kKivHostRunMarkName[];

// Locks the folder `folder` (made, with its parents, when missing) and, unless `pidName` is
// null, records this process's id in its file `pidName`. `holderPid` gets the id the holder
// recorded there (0 when unknown or `pidName` is null); `error` the reason (errno) when the
// lock is NoFolder or Unavailable. Taking a lock this process already holds answers Taken;
// the locks of other folders it holds stay.
KivHostInstanceLock KivHost_LockInstance(const std::string& folder, const char* pidName,
                                         int32_t* holderPid, int* error = nullptr);
// Drops every lock this process holds.
void KivHost_UnlockInstance();
// Where the folder `folder` this process locked no longer stands at its path (moved, deleted
// or replaced under the run, which takes the lock off the path): the folder that moved, which
// is the locked one, or the outermost of the folders above it (each next one up) whose path no
// longer names the folder that stood there when it was locked (".../Kivlane" when the folder
// went with it; the folder itself when it alone was moved into another). "" while the path still
// names the locked folder, when this process holds no lock on it, and where nothing can be written
// at the path (a file in the way, a link to a drive that is not there, no permission): the step
// that fails on it tells its own.
std::string KivHost_LockedFolderMoved(const std::string& folder);
// Takes the folder now at the path of the locked folder `folder` as the one this process
// locks (a folder moved away and put back, a copy restored from another disk), in place of the
// one it locked: true once it holds the new lock, or when the path names the locked folder
// still. Refused (the old lock kept) where nothing is there, another run holds it, its run
// mark is not this run's (another run locked it since, or it never was this run's), or
// `holdsItsFiles`, asked while the new lock is held, says it holds something else. The mark
// and the holder's id are written into it anew. With `makeWhereNothing`, where nothing stands
// at the path the folder is made (with its parents) and locked.
bool KivHost_RelockInstance(const std::string& folder,
                            const std::function<bool()>& holdsItsFiles = {},
                            bool makeWhereNothing = false);
// The process id a holder recorded at `pidPath`; 0 when none can be read there.
int32_t KivHost_InstanceHolder(const std::string& pidPath);
// What keeps the folder `folder` from being made or opened, for the user, naming it by its
// path: "/h/x is a file", "/h/x is a link to /mnt/y, which is not there"; the system's reason
// for `error` where nothing stands in the way.
std::string KivHost_FolderInTheWay(const std::string& folder, int error);
// For tests: the call that locks (flock's form), to stand for a file system without locks;
// null restores flock.
void KivHost_SetInstanceLockCallForTests(int (*lock)(int fd, int operation));

// How a box of KivHost_TellInBox ended.
enum class KivHostBoxEnd : uint8_t {
    Answered, // its button, Return, Escape or its close button
    Signalled // SIGTERM, SIGINT or SIGHUP came while it was open
};

// Tells `utf8Text` in a box titled `utf8Title` until it is answered: the box takes the keyboard
// when it opens, and no key meant for it reaches another window; a request to end the process
// (SIGTERM, SIGINT, SIGHUP) closes it too. Warning style when `warning`. With `overPid`, the box
// is a dialog of that process's window and stays above it, keeping the keys, until answered.
KivHostBoxEnd KivHost_TellInBox(const char* utf8Title, const char* utf8Text, bool warning,
                                int32_t overPid = 0);

// Tells in a box that the program already runs (`utf8Text`), then brings the running
// program's window forward where the window system allows, so that it comes back drawn and
// with the keyboard.
KivHostBoxEnd KivHost_TellAlreadyRunning(int32_t holderPid, const char* utf8Title,
                                         const char* utf8Text);
