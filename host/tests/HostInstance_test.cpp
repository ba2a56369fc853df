// The one-run lock: held by one process at a time, its holder's id readable by the next
// start, dropped by the system when the holder dies however it dies, never resting on nor
// writing into what stands at the lock file's place, and unavailable with its reason where
// the file system has no locks; and the display check of the SDL host, which runs on a
// window-less video driver only where one is asked for.
#include "host/HostApp.h"
#include "host/HostInstance.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestOtherDisk.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The answer another process gets, with the holder id it read.
struct Answer {
    int lock = -1;
    int32_t holder = -1;
};

Answer AskFromAnotherProcess(const std::string& folder, const char* pidName = "Running.lock") {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // As a process of its own: the copy of the parent's descriptor is no lock of its own.
        KivHost_UnlockInstance();
        Answer a;
        a.lock = int(KivHost_LockInstance(folder, pidName, &a.holder));
        (void)!write(fds[1], &a, sizeof a);
        _exit(0);
    }
    close(fds[1]);
    Answer a;
    if (read(fds[0], &a, sizeof a) != sizeof a) a = {};
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return a;
}

} // namespace

TEST(HostInstance, OneProcessHoldsTheLockAndTheNextStartReadsItsId) {
    KivTestHome home;
    const std::string folder = home.Path(".local/share/Kivlane/Wbc");
    int32_t holder = -1;
    ASSERT_EQ(KivHost_LockInstance(folder, "Running.lock", &holder), KivHostInstanceLock::Taken)
        << "the folder is made for the lock";
    EXPECT_EQ(KivHost_LockInstance(folder, "Running.lock", &holder), KivHostInstanceLock::Taken)
        << "taken again by its holder";

    const Answer other = AskFromAnotherProcess(folder);
    EXPECT_EQ(other.lock, int(KivHostInstanceLock::HeldByAnother));
    EXPECT_EQ(other.holder, int32_t(getpid()));

    KivHost_UnlockInstance();
    EXPECT_EQ(AskFromAnotherProcess(folder).lock, int(KivHostInstanceLock::Taken));

    // A folder that cannot be made gives no lock, and says why.
    KivTestHome::Put(home.Path("file"), "x");
    int error = 0;
    EXPECT_EQ(KivHost_LockInstance(home.Path("file/Wbc"), "Running.lock", &holder, &error),
              KivHostInstanceLock::NoFolder);
    EXPECT_NE(error, 0);
}

namespace fs = std::filesystem;

// A restored backup, a synced or shared folder: whatever stands at the lock file's place is
// left exactly as it was, so is anything it leads to, and the folder still guards the run.
TEST(HostInstance, WhatStandsAtTheLockFilesPlaceIsLeftAsItWasAndTheLockStillHolds) {
    struct Case {
        const char* what;
        void (*make)(const std::string& place, const std::string& elsewhere);
        bool holderKnown; // the place is the program's own file, which it replaces
    };
    const Case kCases[] = {
        {"a link to a file elsewhere",
         [](const std::string& place, const std::string& elsewhere) {
             KivTestHome::Put(elsewhere, std::string(2200, 'w'));
             fs::create_symlink(elsewhere, place);
         },
         false},
        {"a link to nothing",
         [](const std::string& place, const std::string& elsewhere) {
             fs::create_symlink(elsewhere, place);
         },
         false},
        {"a folder",
         [](const std::string& place, const std::string&) {
             KivTestHome::Put(place + "/inside", "kept");
         },
         false},
        {"a read-only file",
         [](const std::string& place, const std::string&) {
             KivTestHome::Put(place, "a restored copy");
             chmod(place.c_str(), 0444);
         },
         false},
        {"a second name of a file elsewhere",
         [](const std::string& place, const std::string& elsewhere) {
             KivTestHome::Put(elsewhere, std::string(2200, 'w'));
             fs::create_hard_link(elsewhere, place);
         },
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome home;
        const std::string folder = home.Path(".local/share/Kivlane/Wbc");
        const std::string place = folder + "/Running.lock", elsewhere = home.Path("elsewhere");
        fs::create_directories(folder);
        c.make(place, elsewhere);
        const std::string placeBefore = KivTestHome::Describe(place),
                          elsewhereBefore = KivTestHome::Describe(elsewhere);

        int32_t holder = -1;
        ASSERT_EQ(KivHost_LockInstance(folder, "Running.lock", &holder),
                  KivHostInstanceLock::Taken);
        const Answer other = AskFromAnotherProcess(folder);
        EXPECT_EQ(other.lock, int(KivHostInstanceLock::HeldByAnother));
        EXPECT_EQ(other.holder, c.holderKnown ? int32_t(getpid()) : 0);
        KivHost_UnlockInstance();

        EXPECT_EQ(KivTestHome::Describe(elsewhere), elsewhereBefore);
        if (!c.holderKnown) {
            EXPECT_EQ(KivTestHome::Describe(place), placeBefore);
        }
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_TRUE(e.path().filename() == "Running.lock" ||
                        e.path().filename() == kKivHostRunMarkName)
                << "a file was left in the folder: " << e.path();
    }
}

// A sync tool, a settings reset or a restored backup renames or deletes the data folder
// under its holder: the lock goes with the folder, off its path, and the drawings' folder,
// locked too, still keeps a second start out. Its id is read from the data folder's file.
TEST(HostInstance, WithTheDataFolderRenamedOrDeletedTheDrawingsFolderStillRefusesAnother) {
    struct Case {
        const char* what;
        void (*change)(const std::string& data);
        bool holderKnown; // the holder's file is back at its place
    };
    const Case kCases[] = {
        {"renamed", [](const std::string& data) { fs::rename(data, data + ".moved"); }, false},
        {"deleted", [](const std::string& data) { fs::remove_all(data); }, false},
        {"renamed and a copy put back",
         [](const std::string& data) {
             fs::rename(data, data + ".moved");
             fs::copy(data + ".moved", data, fs::copy_options::recursive);
         },
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome home;
        const std::string data = home.Path(".local/share/Kivlane/Wbc");
        const std::string drawings = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
        int32_t holder = -1;
        ASSERT_EQ(KivHost_LockInstance(drawings, nullptr, &holder), KivHostInstanceLock::Taken);
        ASSERT_EQ(KivHost_LockInstance(data, "Running.lock", &holder), KivHostInstanceLock::Taken);
        for (const auto& e : fs::directory_iterator(drawings))
            EXPECT_EQ(e.path().filename(), kKivHostRunMarkName)
                << "the drawings' folder got a file of the lock's besides the run's mark";
        c.change(data);

        const Answer other = AskFromAnotherProcess(drawings, nullptr);
        EXPECT_EQ(other.lock, int(KivHostInstanceLock::HeldByAnother))
            << "locking the data folder let go of the drawings' folder";
        EXPECT_EQ(KivHost_InstanceHolder(data + "/Running.lock"),
                  c.holderKnown ? int32_t(getpid()) : 0);
        KivHost_UnlockInstance();
        EXPECT_EQ(AskFromAnotherProcess(drawings, nullptr).lock, int(KivHostInstanceLock::Taken))
            << "the unlock kept a lock";
    }
}

// A sync tool, a clean-up or a restore moves the drawings' folder, or a folder above it, from
// under its holder: the holder learns that its path no longer names the folder it locked, and
// which folder of the path moved; put back, the folder counts as in place again. A copy or a
// new folder at the path is not the locked one.
TEST(HostInstance, ALockedFolderMovedDeletedOrReplacedIsToldByTheFolderThatMoved) {
    using Change = void (*)(const std::string& root);
    struct Case {
        const char* what;
        Change change;
        const char* moved; // under the home's Kivlane parent; "" for none
    };
    static const std::string kStuff = "/Kivlane/Wimblecraw_Stuff";
    const Case kCases[] = {
        {"left alone", [](const std::string&) {}, ""},
        {"renamed",
         [](const std::string& r) {
             fs::rename(r + kStuff + "/Portfolio", r + kStuff + "/Portfolio.moved");
         },
         "/Kivlane/Wimblecraw_Stuff/Portfolio"},
        {"renamed and put back",
         [](const std::string& r) {
             fs::rename(r + kStuff, r + kStuff + ".moved");
             fs::rename(r + kStuff + ".moved", r + kStuff);
         },
         ""},
        {"its parent renamed",
         [](const std::string& r) { fs::rename(r + kStuff, r + kStuff + ".moved"); },
         "/Kivlane/Wimblecraw_Stuff"},
        {"its parent renamed and the path made again",
         [](const std::string& r) {
             fs::rename(r + kStuff, r + kStuff + ".moved");
             fs::create_directories(r + kStuff + "/Portfolio");
         },
         "/Kivlane/Wimblecraw_Stuff"},
        {"the folder above its parent renamed",
         [](const std::string& r) { fs::rename(r + "/Kivlane", r + "/Kivlane.moved"); },
         "/Kivlane"},
        {"renamed and a copy put back",
         [](const std::string& r) {
             fs::rename(r + kStuff + "/Portfolio", r + kStuff + "/Portfolio.moved");
             fs::copy(r + kStuff + "/Portfolio.moved", r + kStuff + "/Portfolio",
                      fs::copy_options::recursive);
         },
         "/Kivlane/Wimblecraw_Stuff/Portfolio"},
        {"deleted with its parent", [](const std::string& r) { fs::remove_all(r + kStuff); },
         "/Kivlane/Wimblecraw_Stuff"},
        {"deleted", [](const std::string& r) { fs::remove_all(r + kStuff + "/Portfolio"); },
         "/Kivlane/Wimblecraw_Stuff/Portfolio"},
        // Moved into another folder: only what left its place is named, not the folders
        // above the one it went into.
        {"moved into another folder of the home",
         [](const std::string& r) {
             fs::create_directories(r + "/Desktop");
             fs::rename(r + kStuff + "/Portfolio", r + "/Desktop/Portfolio");
         },
         "/Kivlane/Wimblecraw_Stuff/Portfolio"},
        {"its parent moved into a folder below the home's",
         [](const std::string& r) {
             fs::create_directories(r + "/Desktop/old");
             fs::rename(r + kStuff, r + "/Desktop/old/Wimblecraw_Stuff");
         },
         "/Kivlane/Wimblecraw_Stuff"},
        {"moved into a folder beside it",
         [](const std::string& r) {
             fs::create_directories(r + kStuff + "/Backup");
             fs::rename(r + kStuff + "/Portfolio", r + kStuff + "/Backup/Portfolio");
         },
         "/Kivlane/Wimblecraw_Stuff/Portfolio"},
        // The steps that fail on them tell a file in the way and a drive that is not there.
        {"renamed and a file put at its place",
         [](const std::string& r) {
             fs::rename(r + kStuff, r + kStuff + ".moved");
             KivTestHome::Put(r + kStuff, "in the way");
         },
         ""},
        {"behind a link to a drive that is not there",
         [](const std::string& r) {
             fs::rename(r + "/Kivlane", r + "/Kivlane.moved");
             fs::create_directory_symlink(r + "/drive/Kivlane", r + "/Kivlane");
         },
         ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome home;
        const std::string root = home.Path(".local/share");
        const std::string drawings = root + kStuff + "/Portfolio";
        int32_t holder = -1;
        ASSERT_EQ(KivHost_LockInstance(drawings, nullptr, &holder), KivHostInstanceLock::Taken);
        KivTestHome::Put(drawings + "/Noname_1/Pic.Head", "head");
        c.change(root);
        EXPECT_EQ(KivHost_LockedFolderMoved(drawings), *c.moved ? root + c.moved : "");
        EXPECT_EQ(KivHost_LockedFolderMoved(root + "/Kivlane/Wbc"), "") << "a folder not locked";
        KivHost_UnlockInstance();
        EXPECT_EQ(KivHost_LockedFolderMoved(drawings), "") << "the lock dropped";
    }
}

// What keeps the data folder from being made or opened is named by its path and its kind.
TEST(HostInstance, WhatStandsInTheWayOfTheFolderIsNamedByItsPathAndKind) {
    struct Case {
        const char* what;
        const char* blocker; // under the home
        void (*make)(const std::string& blocker, const std::string& elsewhere);
        const char* told; // after the blocker's path; "%" stands for the elsewhere path
    };
    const Case kCases[] = {
        {"a file at the folder's place", ".local/share/Kivlane/Wbc",
         [](const std::string& b, const std::string&) { KivTestHome::Put(b, "x"); }, " is a file"},
        {"a file where a parent goes", ".local/share/Kivlane",
         [](const std::string& b, const std::string&) { KivTestHome::Put(b, "x"); }, " is a file"},
        {"a link that leads nowhere", ".local/share/Kivlane/Wbc",
         [](const std::string& b, const std::string& e) {
             fs::create_directories(fs::path(b).parent_path());
             fs::create_symlink(e, b);
         },
         " is a link to %, which is not there"},
        {"a link to a file", ".local/share/Kivlane/Wbc",
         [](const std::string& b, const std::string& e) {
             KivTestHome::Put(e, "x");
             fs::create_directories(fs::path(b).parent_path());
             fs::create_symlink(e, b);
         },
         " is a link to a file (%)"},
        {"a pipe", ".local/share/Kivlane/Wbc",
         [](const std::string& b, const std::string&) {
             fs::create_directories(fs::path(b).parent_path());
             mkfifo(b.c_str(), 0600);
         },
         " is a pipe"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome home;
        const std::string folder = home.Path(".local/share/Kivlane/Wbc");
        const std::string blocker = home.Path(c.blocker), elsewhere = home.Path("drive/Wbc");
        c.make(blocker, elsewhere);
        int32_t holder = -1;
        int error = 0;
        ASSERT_EQ(KivHost_LockInstance(folder, "Running.lock", &holder, &error),
                  KivHostInstanceLock::NoFolder);
        std::string told = c.told;
        if (const size_t at = told.find('%'); at != std::string::npos)
            told.replace(at, 1, elsewhere);
        EXPECT_EQ(KivHost_FolderInTheWay(folder, error), blocker + told);
    }
    // Nothing in the way: the system's reason.
    EXPECT_EQ(KivHost_FolderInTheWay("/proc/kiv-none", EACCES), std::strerror(EACCES));
}

namespace {

int gNoLockError = 0;
int NoLocks(int, int) {
    errno = gNoLockError;
    return -1;
}

} // namespace

// Some network homes have no locks: nothing is written, and the reason is told.
TEST(HostInstance, WithoutLocksOnTheFileSystemTheLockIsUnavailableAndNothingIsWritten) {
    for (int error : {ENOLCK, ENOSYS}) {
        SCOPED_TRACE(error);
        KivTestHome home;
        const std::string folder = home.Path(".local/share/Kivlane/Wbc");
        gNoLockError = error;
        KivHost_SetInstanceLockCallForTests(NoLocks);
        int32_t holder = -1;
        int told = 0;
        EXPECT_EQ(KivHost_LockInstance(folder, "Running.lock", &holder, &told),
                  KivHostInstanceLock::Unavailable);
        KivHost_SetInstanceLockCallForTests(nullptr);
        EXPECT_EQ(told, error);
        EXPECT_EQ(holder, 0);
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

TEST(HostInstance, AKilledHolderLeavesTheLockFree) {
    KivTestHome home;
    const std::string folder = home.Path(".local/share/Kivlane/Wbc");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        int32_t holder = 0;
        const char taken =
            KivHost_LockInstance(folder, "Running.lock", &holder) == KivHostInstanceLock::Taken;
        (void)!write(ready[1], &taken, 1);
        for (;;) pause();
    }
    close(ready[1]);
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    close(ready[0]);
    EXPECT_TRUE(taken);
    EXPECT_EQ(AskFromAnotherProcess(folder).lock, int(KivHostInstanceLock::HeldByAnother));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(AskFromAnotherProcess(folder).lock, int(KivHostInstanceLock::Taken));
}

namespace {

// A process of its own holding the folder's lock until it is ended; 0 when it could not.
pid_t HoldInAnotherProcess(const std::string& folder) {
    int ready[2];
    if (pipe(ready) != 0) return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        KivHost_UnlockInstance();
        int32_t holder = 0;
        const char taken =
            KivHost_LockInstance(folder, nullptr, &holder) == KivHostInstanceLock::Taken;
        (void)!write(ready[1], &taken, 1);
        for (;;) pause();
    }
    close(ready[1]);
    char taken = 0;
    const bool ok = read(ready[0], &taken, 1) == 1 && taken;
    close(ready[0]);
    if (ok) return pid;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 0;
}

} // namespace

// The data folder moved to another disk and copied back (a stick, a backup): the copy at its
// path is another folder, which the holder takes as its own again only where it is there, no
// other run holds it and the holder's check finds its files in it; refused, the old lock stays
// and the folder still counts as moved. Taken, it is locked against another start and tells
// the holder's id.
TEST(HostInstance, AFolderPutBackFromAnotherDiskIsLockedAgainWhereItHoldsWhatTheHolderRead) {
    struct Case {
        const char* what;
        bool putBack;
        bool anotherHoldsIt;
        bool anotherHeldIt; // another run locked it and ended before the holder looks
        bool holdsItsFiles; // the holder's check
        bool relocked;
    };
    const Case kCases[] = {
        {"put back", true, false, false, true, true},
        {"not put back", false, false, false, true, false},
        {"put back and another run holds it", true, true, false, true, false},
        {"put back after another run held it", true, false, true, true, false},
        {"put back holding something else", true, false, false, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome home;
        KivTestOtherDisk disk(home.Root());
        if (disk.folder.empty()) GTEST_SKIP() << disk.why;
        const std::string folder = home.Path(".local/share/Kivlane/Wbc");
        int32_t holder = -1;
        ASSERT_EQ(KivHost_LockInstance(folder, "Running.lock", &holder),
                  KivHostInstanceLock::Taken);
        KivTestHome::Put(folder + "/DATA2.BIN", "settings");
        KivTest_MoveByCopy(folder, disk.folder + "/Wbc");
        if (c.putBack) KivTest_MoveByCopy(disk.folder + "/Wbc", folder);
        if (c.putBack) fs::remove(folder + "/Running.lock");
        const pid_t other = c.anotherHoldsIt || c.anotherHeldIt ? HoldInAnotherProcess(folder) : 0;
        if (c.anotherHoldsIt || c.anotherHeldIt) {
            ASSERT_GT(other, 0);
        }
        if (c.anotherHeldIt) {
            kill(other, SIGKILL);
            waitpid(other, nullptr, 0);
        }
        ASSERT_EQ(KivHost_LockedFolderMoved(folder), folder);
        bool asked = false;
        EXPECT_EQ(KivHost_RelockInstance(folder,
                                         [&] {
                                             asked = true;
                                             return c.holdsItsFiles;
                                         }),
                  c.relocked);
        if (c.anotherHoldsIt) {
            kill(other, SIGKILL);
            waitpid(other, nullptr, 0);
        }
        EXPECT_EQ(asked, c.putBack && !c.anotherHoldsIt && !c.anotherHeldIt)
            << (asked ? "the files were judged in a folder another run held since"
                      : "the check was not asked under the lock");
        EXPECT_EQ(KivHost_LockedFolderMoved(folder), c.relocked ? "" : folder);
        if (c.putBack) {
            EXPECT_EQ(
                AskFromAnotherProcess(folder).lock,
                int(c.relocked ? KivHostInstanceLock::HeldByAnother : KivHostInstanceLock::Taken))
                << "the folder at the path is locked as it should not be, or not as it should";
        }
        if (c.relocked) {
            EXPECT_EQ(KivHost_InstanceHolder(folder + "/Running.lock"), int32_t(getpid()));
        }
        KivHost_UnlockInstance();
    }
}

TEST(HostAppSdl, AWindowLessVideoDriverServesOnlyWhereItIsAskedFor) {
    struct Case {
        const char* display; // null: unset
        const char* driver;  // SDL_VIDEODRIVER, null: unset
        bool runs;
    };
    const Case kCases[] = {
        {nullptr, nullptr, false},
        {":999", nullptr, false},
        {nullptr, "offscreen", true},
    };
    const std::optional<std::string> display =
        std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                     " SDL_VIDEODRIVER=" + (c.driver ? c.driver : "(unset)"));
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        c.driver ? setenv("SDL_VIDEODRIVER", c.driver, 1) : unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(KivHost_SdlApp()->Init(), c.runs);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    unsetenv("SDL_VIDEODRIVER");
    display ? setenv("DISPLAY", display->c_str(), 1) : unsetenv("DISPLAY");
}

// `Kivlane` moved to another disk and copied back, the drawings' folder in it taken back; then
// the folder above it moved away: the folder named is that one, by the identities the path had
// when it was taken back, not those of the folders that went to the other disk.
TEST(HostInstance, AFolderTakenBackNamesTheFolderAboveItThatMovesLater) {
    KivTestHome home;
    KivTestOtherDisk disk(home.Root());
    if (disk.folder.empty()) GTEST_SKIP() << disk.why;
    const std::string kivlane = home.Path(".local/share/Kivlane");
    const std::string stuff = kivlane + "/Wimblecraw_Stuff", folder = stuff + "/Portfolio";
    int32_t holder = -1;
    ASSERT_EQ(KivHost_LockInstance(folder, nullptr, &holder), KivHostInstanceLock::Taken);
    KivTest_MoveByCopy(kivlane, disk.folder + "/Kivlane");
    KivTest_MoveByCopy(disk.folder + "/Kivlane", kivlane);
    ASSERT_TRUE(KivHost_RelockInstance(folder)) << "the copy was not taken back";
    fs::rename(stuff, home.Path("Wimblecraw_Stuff.moved"));
    EXPECT_EQ(KivHost_LockedFolderMoved(folder), stuff)
        << "the folder that moved is not named: the folders above were not recorded anew";
    KivHost_UnlockInstance();
}
