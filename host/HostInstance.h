// One run of the program per user: a lock on a file in its data folder, which the system
// drops when the process ends however it ends (flock), so a killed run never blocks the next
// start; and what a second start tells the user before it ends.
#pragma once

#include <cstdint>
#include <string>

enum class KivHostInstanceLock : uint8_t {
    Taken,         // this process holds it until KivHost_UnlockInstance or its end
    HeldByAnother, // another run of the program holds it
    Unavailable,   // the lock file cannot be made: the run goes on unguarded
};

// Locks the file `name` in `folder` (made, with its parents, when missing). `holderPid`
// gets the process id the holder wrote into it (0 when unknown). Taking the lock this process
// already holds answers Taken.
KivHostInstanceLock KivHost_LockInstance(const std::string& folder, const char* name,
                                         int32_t* holderPid);
void KivHost_UnlockInstance();

// Brings the running program's window forward where the window system allows, then tells in
// a box with the title `utf8Title` that it already runs (`utf8Text`), until the box is closed.
void KivHost_TellAlreadyRunning(int32_t holderPid, const char* utf8Title, const char* utf8Text);
