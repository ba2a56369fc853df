#include "host/HostFiles.h"
#include "host/HostFolders.h"

#include "host/testing/KivTestDiskFaults.h"
#include "host/testing/KivTestFatDisk.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestFifo.h"
#include "host/testing/KivTestPowerCut.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

size_t CountEntries(const std::string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

} // namespace

TEST(HostFolders, XdgMappingWithDefaults) {
    KivTestHome home;
    const std::string& r = home.Root();
    struct Case {
        int kind;
        std::string folder;
    } cases[] = {
        {0, r + "/Data"},
        {1, r + "/Documents"},
        {2, r + "/Pictures"},
        {3, r + "/.local/share"},
        {4, r + "/.local/share"},
        {5, r + "/.local/share"},
        {7, r + "/.config"},
        {6, KivHost_ExecutableFolder()},
        {8, ""},
        {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(KivHost_StandardFolder(c.kind), c.folder) << c.kind;

    unsetenv("XDG_DATA_HOME");
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(KivHost_StandardFolder(3), r + "/.local/share");
    EXPECT_EQ(KivHost_StandardFolder(7), r + "/.config");
}

TEST(HostFolders, UserFoldersFromEnvironmentThenUserDirsFile) {
    KivTestHome home;
    KivTestHome::Put(home.Path(".config/user-dirs.dirs"),
                     "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
                     "XDG_PICTURES_DIR=\"/srv/pics/\"\n");
    EXPECT_EQ(KivHost_StandardFolder(1), home.Path("Docs"));
    EXPECT_EQ(KivHost_StandardFolder(2), "/srv/pics");
    setenv("XDG_DOCUMENTS_DIR", "/elsewhere/docs", 1);
    EXPECT_EQ(KivHost_StandardFolder(1), "/elsewhere/docs");
}

TEST(HostFolders, DataFolderBesideTheExecutable) {
    KivTestHome home;
    unsetenv("KIV_DATA_DIR");
    const std::string exeDir = KivHost_ExecutableFolder();
    ASSERT_FALSE(exeDir.empty());
    const std::string data = exeDir + "/Data";
    const bool made = !fs::exists(data) && fs::create_directory(data);
    EXPECT_EQ(KivHost_DataFolder(), data);
    if (made && fs::remove(data) &&
        !fs::exists(fs::path(exeDir).parent_path() / "share/wimblecraw/Data")) {
        // No Data folder anywhere: the program's own folder stands in for it.
        EXPECT_EQ(KivHost_DataFolder(), exeDir);
    }
}

TEST(HostFiles, WriteReplacesWholeFileAndLeavesNoTemporary) {
    KivTestHome home;
    const std::string f = home.Path("a.bin");
    ASSERT_TRUE(KivHost_WriteWholeFile(f, "long old contents", 17));
    ASSERT_TRUE(KivHost_WriteWholeFile(f, "new", 3));
    EXPECT_EQ(KivTestHome::Get(f), "new");
    EXPECT_EQ(CountEntries(home.Root()), 1u);
    EXPECT_FALSE(KivHost_WriteWholeFile(home.Path("missing/a.bin"), "x", 1));
}

// The temporary file cannot be written whole (file size limit): the old file stays intact.
TEST(HostFiles, FailedWriteKeepsOldFile) {
    KivTestHome home;
    const std::string f = home.Path("keep.bin");
    ASSERT_TRUE(KivHost_WriteWholeFile(f, "precious", 8));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(100000, 'x');
    const bool ok = KivHost_WriteWholeFile(f, big.data(), big.size());
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    EXPECT_EQ(KivTestHome::Get(f), "precious");
    EXPECT_EQ(CountEntries(home.Root()), 1u);
}

TEST(HostFiles, FailedWriteIntoReadOnlyFolderOrOverFolder) {
    KivTestHome home;
    const std::string dir = home.Path("ro");
    fs::create_directory(dir);
    const std::string f = dir + "/keep.bin";
    ASSERT_TRUE(KivHost_WriteWholeFile(f, "precious", 8));
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(dir.c_str(), W_OK) == 0) {
        GTEST_LOG_(INFO)
            << "running with privileges that ignore folder modes; read-only part skipped";
    } else {
        EXPECT_FALSE(KivHost_WriteWholeFile(f, "lost", 4));
        EXPECT_EQ(KivTestHome::Get(f), "precious");
    }
    fs::permissions(dir, fs::perms::owner_all);
    // A folder that is not empty stands where the file would go: rename fails, folder kept.
    KivTestHome::Put(home.Path("occupied/inner"), "inner");
    EXPECT_FALSE(KivHost_WriteWholeFile(home.Path("occupied"), "x", 1));
    EXPECT_EQ(KivTestHome::Get(home.Path("occupied/inner")), "inner");
    EXPECT_EQ(CountEntries(home.Root()), 2u);
}

// Later failures of the same save say nothing new: the error and the path stay those of the
// first, whatever step failed next and whatever it was about.
TEST(HostFiles, TheFirstFailedWriteKeepsItsErrorAndPath) {
    KivTestHome home;
    KivTestHome::Put(home.Path("a file"), "x");
    KivTestHome::Put(home.Path("a folder/inner"), "inner");
    const std::string first = home.Path("a file/inside");
    const struct {
        const char* what;
        std::function<bool()> fail;
    } later[] = {
        {"a write over a folder",
         [&] { return KivHost_WriteWholeFile(home.Path("a folder"), "x", 1); }},
        {"a folder made inside a file",
         [&] { return KivHost_MakeFolders(home.Path("a file/sub")); }},
        {"a move of nothing",
         [&] { return KivHost_MoveItem(home.Path("missing"), home.Path("moved")); }},
        {"a folder noted in the way",
         [&] {
             KivHost_NoteWriteError(EISDIR, home.Path("a folder"));
             return false;
         }},
    };
    for (const auto& c : later) {
        SCOPED_TRACE(c.what);
        KivHost_ClearWriteError();
        EXPECT_EQ(KivHost_FirstWriteError(), 0);
        EXPECT_EQ(KivHost_FirstWriteErrorPath(), "");
        ASSERT_FALSE(KivHost_WriteWholeFile(first, "x", 1));
        ASSERT_EQ(KivHost_FirstWriteError(), ENOTDIR);
        EXPECT_FALSE(c.fail());
        EXPECT_EQ(KivHost_FirstWriteError(), ENOTDIR);
        EXPECT_EQ(KivHost_FirstWriteErrorPath(), first) << "a later failure took the path over";
    }
    KivHost_ClearWriteError();
}

// The folder's sync after the rename: a disk that reports the entry lost (EIO, ENOSPC) has
// not saved the file, though it reads back as written, and the file counts as not kept until a
// write of it is synced; a file system that cannot sync folders at all (EINVAL) saves.
TEST(HostFiles, AWriteWhoseFolderSyncTheDiskLosesIsNoSaveAndItsFileIsNotKept) {
    const struct {
        int error;
        bool saved;
    } cases[] = {{EIO, false}, {ENOSPC, false}, {EINVAL, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        KivTestHome home;
        const std::string folder = home.Path("d"), f = folder + "/f";
        ASSERT_TRUE(KivHost_MakeFolders(folder));
        ASSERT_TRUE(KivHost_WriteWholeFile(f, "old", 3));
        KivHost_ClearWriteError();
        KivTestFileFaults faults(KivTestFileFaults::SyncOf(folder, c.error));
        EXPECT_EQ(KivHost_WriteWholeFile(f, "new", 3), c.saved)
            << (c.saved ? "a file system that cannot sync folders fails every write"
                        : "a write whose folder sync the disk reported lost counts as saved");
        EXPECT_EQ(KivTestHome::Get(f), "new") << "the renamed file is at its name";
        EXPECT_EQ(KivHost_FirstWriteError(), c.saved ? 0 : c.error);
        EXPECT_EQ(KivHost_FirstWriteErrorPath(), c.saved ? "" : folder);
        EXPECT_EQ(KivHost_WrittenButNotKept(f), !c.saved)
            << "whether the file at the name is a save the disk kept";
        // A later write that fails before its rename leaves the file as unkept as it was.
        KivHost_ClearWriteError();
        const std::string big(100000, 'x');
        {
            KivTestFileSizeLimit full;
            full.Set(4096);
            EXPECT_FALSE(KivHost_WriteWholeFile(f, big.data(), big.size()));
        }
        EXPECT_EQ(KivHost_WrittenButNotKept(f), !c.saved) << "after a write that failed first";
        faults.Lift();
        EXPECT_TRUE(KivHost_WriteWholeFile(f, "kept", 4));
        EXPECT_FALSE(KivHost_WrittenButNotKept(f)) << "a synced write keeps it";
        KivHost_ClearWriteError();
    }
}

// A folder renamed away (and back) while a file is written in it: the file's create fails with
// ENOENT, which is that folder moved from under the write, named by its path (the highest one
// that went), never a fault of the disk. A file missing for another cause stays ENOENT.
TEST(HostFiles, AFileWhoseFolderWentAwayUnderItsWriteIsThatFolderMoved) {
    const struct {
        const char* what;
        const char* moved; // below the home; "" moves nothing
        int error;
        const char* named; // below the home
    } cases[] = {
        {"its own folder renamed away", "a/b", ESTALE, "a/b"},
        {"the folder above it renamed away", "a", ESTALE, "a"},
        {"nothing moved, the source of a move missing", "", ENOENT, "a/b/f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KivTestHome home;
        fs::create_directories(home.Path("a/b"));
        const std::string moved = home.Path(c.moved), away = home.Path("away");
        bool renamed = false;
        KivTestFileFaults faults([&](KivHostFaultCall call, const std::string&) {
            if (call == KivHostFaultCall::kCreateTemporary && *c.moved && !renamed)
                renamed = ::rename(moved.c_str(), away.c_str()) == 0;
            return 0;
        });
        KivHost_ClearWriteError();
        if (*c.moved) {
            EXPECT_FALSE(KivHost_WriteWholeFile(home.Path("a/b/f"), "new", 3));
            ASSERT_TRUE(renamed) << "the folder was not moved under the write";
            ASSERT_EQ(::rename(away.c_str(), moved.c_str()), 0) << "the folder was not put back";
        } else {
            EXPECT_FALSE(KivHost_MoveItem(home.Path("missing"), home.Path("a/b/f")));
        }
        EXPECT_EQ(KivHost_FirstWriteError(), c.error)
            << "told as " << std::strerror(KivHost_FirstWriteError());
        EXPECT_EQ(KivHost_FirstWriteErrorPath(), home.Path(c.named)) << "not the folder that went";
        KivHost_ClearWriteError();
    }
}

// FAT32 through fusefat reports no size (statvfs: every block count 0): that is no full disk,
// and a volume that does report its size is measured as before.
TEST(HostFiles, AFileSystemThatReportsNoSizeIsNotKnownToBeShort) {
    KivTestHome home;
    KivTestFatDisk disk(home.Root());
    if (!disk.Mounted()) GTEST_SKIP() << "no FAT disk through FUSE here: " << disk.Why();
    ASSERT_TRUE(disk.ReportsNoSize()) << "fusefat reports a size here; the case is not shown";
    EXPECT_EQ(KivHost_FreeBytes(disk.Root()), kKivHostFreeBytesUnknown)
        << "a disk that reports no size counts as one with no room";
    ASSERT_TRUE(KivHost_WriteWholeFile(disk.Root() + "/f", "kept", 4)) << "no write there";
    EXPECT_EQ(KivTestHome::Get(disk.Root() + "/f"), "kept");
    const uint64_t here = KivHost_FreeBytes(home.Root());
    EXPECT_GT(here, 0u) << "the home's own disk measured no room";
    EXPECT_LT(here, kKivHostFreeBytesUnknown) << "the home's own disk was not measured";
    EXPECT_EQ(KivHost_FreeBytes(home.Path("nothing/here")), 0u) << "a path that is not there";
    KivHost_ClearWriteError();
}

// Keeping the old file's permission bits is a courtesy: where the file system has none (chmod
// fails with EPERM on FAT, ENOSYS through FUSE, ENOTSUP on some network mounts) a whole-file
// write and a replacement go on; any other failure of it fails them, the old file kept.
TEST(HostFiles, AFileSystemWithoutPermissionBitsStillReplacesFiles) {
    const struct {
        int error;
        bool replaced;
    } cases[] = {
        {EPERM, true}, {ENOSYS, true}, {ENOTSUP, true}, {EOPNOTSUPP, true}, {EIO, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        KivTestHome home;
        const std::string f = home.Path("f"), staged = home.Path("f.new");
        ASSERT_TRUE(KivHost_WriteWholeFile(f, "old", 3));
        ASSERT_TRUE(KivHost_WriteWholeFile(staged, "staged", 6));
        KivHost_ClearWriteError();
        KivTestFileFaults faults(KivTestFileFaults::EveryModeCopy(c.error));
        EXPECT_EQ(KivHost_WriteWholeFile(f, "new", 3), c.replaced)
            << "a whole-file write where the mode cannot be copied";
        EXPECT_EQ(KivTestHome::Get(f), c.replaced ? "new" : "old");
        EXPECT_EQ(KivHost_ReplaceFile(staged, f), c.replaced)
            << "a replacement where the mode cannot be copied";
        EXPECT_EQ(KivTestHome::Get(f), c.replaced ? "staged" : "old");
        EXPECT_EQ(KivHost_FirstWriteError(), c.replaced ? 0 : c.error);
        EXPECT_EQ(CountEntries(home.Root()), c.replaced ? 1u : 2u) << "a temporary left";
        KivHost_ClearWriteError();
    }
}

TEST(HostFiles, ReadWholeFileRefusals) {
    KivTestHome home;
    KivTestHome::Put(home.Path("ten"), "0123456789");
    fs::create_directory(home.Path("folder"));
    std::string got;
    auto into = [&](uint64_t n) -> void* {
        got.assign(n, '\0');
        return got.data();
    };
    EXPECT_TRUE(KivHost_ReadWholeFile(home.Path("ten"), 10, into));
    EXPECT_EQ(got, "0123456789");
    bool asked = false;
    auto never = [&](uint64_t) -> void* {
        asked = true;
        return nullptr;
    };
    EXPECT_FALSE(KivHost_ReadWholeFile(home.Path("ten"), 9, never)); // too long for the caller
    EXPECT_FALSE(asked);
    EXPECT_FALSE(KivHost_ReadWholeFile(home.Path("folder"), 100, never));
    EXPECT_FALSE(KivHost_ReadWholeFile(home.Path("none"), 100, never));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(KivHost_ReadWholeFile(home.Path("ten"), 100, never)); // no room given
}

// A pipe with no writer (one a user made in a folder the program reads) is refused at once:
// opening it for reading must not wait for a writer that never comes.
TEST(HostFiles, ReadWholeFileRefusesAPipeWithoutWaiting) {
    KivTestHome home;
    const std::string pipe = home.Path("pipe.png");
    ASSERT_TRUE(KivTest_MakePipe(pipe));
    bool read = true;
    const auto work = [&] {
        read = KivHost_ReadWholeFile(pipe, 100, [](uint64_t) -> void* { return nullptr; });
    };
    EXPECT_TRUE(KivTest_RunsWithoutWaitingOnPipes(work, {pipe}))
        << "the read waited in open for a writer of the pipe";
    EXPECT_FALSE(read);
}

TEST(HostFiles, RemoveEntryRefusesUnsafeNamesAndNeverFollowsLinks) {
    KivTestHome home;
    const std::string dir = home.Path("here");
    KivTestHome::Put(dir + "/sub/file", "f");
    KivTestHome::Put(home.Path("outside/keep"), "k");
    fs::create_directory_symlink(home.Path("outside"), dir + "/link");
    for (const char* bad : {"", ".", "..", "sub/file", "/", "../outside"})
        EXPECT_FALSE(KivHost_RemoveEntry(dir, bad)) << bad;
    EXPECT_TRUE(fs::exists(dir + "/sub/file"));

    EXPECT_TRUE(KivHost_RemoveEntry(dir, "link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/link")));
    EXPECT_EQ(KivTestHome::Get(home.Path("outside/keep")), "k");

    EXPECT_TRUE(KivHost_RemoveEntry(dir, "sub")); // a folder goes with its contents
    EXPECT_FALSE(fs::exists(dir + "/sub"));
    EXPECT_TRUE(KivHost_RemoveEntry(dir, "never-there"));
}

// Folders made and moved, then a file written in them, replayed as a power cut just after the
// calls returned would leave the disk: the file is at its place with its bytes, and a moved
// folder is no longer at its old place.
TEST(HostFiles, FoldersMadeOrMovedSurviveAPowerCutOnceTheCallsReturned) {
    struct Case {
        const char* name;
        std::function<bool(const KivTestHome&)> run;
        const char* file; // where the written file must be
        const char* gone; // what must not be there any more, or null
    };
    const Case cases[] = {
        {"three missing levels made",
         [](const KivTestHome& h) {
             return KivHost_MakeFolders(h.Path("a/b/c")) &&
                    KivHost_WriteWholeFile(h.Path("a/b/c/f"), "bytes", 5);
         },
         "a/b/c/f", nullptr},
        {"a folder moved into another",
         [](const KivTestHome& h) {
             return KivHost_MakeFolders(h.Path("x")) && KivHost_MakeFolders(h.Path("y")) &&
                    KivHost_WriteWholeFile(h.Path("x/f"), "bytes", 5) &&
                    KivHost_MoveItem(h.Path("x"), h.Path("y/x"));
         },
         "y/x/f", "x"},
    };
    for (const Case& c : cases)
        for (KivTestCut cut : kKivTestCuts) {
            KivTestHome home;
            KivTestDiskTrace trace(home.Root());
            ASSERT_TRUE(c.run(home)) << c.name;
            trace.Stop();
            trace.Rebuild(trace.Steps() - 1, cut);
            EXPECT_EQ(KivTestHome::Get(home.Path(c.file)), "bytes")
                << c.name << ": " << c.file << " lost by " << KivTest_CutName(cut);
            if (c.gone) {
                EXPECT_FALSE(fs::exists(home.Path(c.gone)))
                    << c.name << ": " << c.gone << " back after " << KivTest_CutName(cut);
            }
        }
}
