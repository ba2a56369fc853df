/*
 * Runs the file calls against a test home and checks the outcome on disk with std::filesystem. The
 * calls share one current folder: KivFil_SelectFolder and KivFil_ChangeDir move it, and the names
 * given to read, write, move, delete and scan are looked up from there, so a test selects its
 * folder first. Names are Mac Roman on the caller's side and UTF-8 on disk. Failures are shared
 * state as well: the first one is kept, with the path it concerns, until KivFil_ClearFailure.
 */
#include "foundation/KivFil.h"
#include "foundation/KivFolderScan.h"
#include "foundation/tests/KivFilFailurePrint.h"
#include "host/testing/KivTestHome.h"
#include "host/HostFiles.h"
#include "host/HostText.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Takes the length from the handle, since file contents carry no terminating zero.
std::string Text(KivHandle h) {
    return std::string(KivHandle_Ptr<char>(h), KivHandle_GetSize(h));
}

// The caller frees the result. An empty string would not give an empty handle, because the
// shortest handle has length 1.
KivHandle HandleOf(const std::string& s) {
    KivHandle h = KivHandle_Alloc(uint32_t(s.size()));
    std::memcpy(h->data, s.data(), s.size());
    return h;
}

// Lists with one scan; folders or files, names as the scan hands them back.
std::set<std::string> List(bool folders) {
    std::set<std::string> names;
    // A new scan for each call, so listing folders does not use up entries of the listing of
    // files.
    c_KivFil_FolderScan scan;
    while (folders ? scan.NextFolder() : scan.NextFile()) names.insert(scan.GetName());
    // After the last entry there is no current name, and GetName answers null instead of repeating
    // the last one.
    EXPECT_EQ(scan.GetName(), nullptr);
    return names;
}

// The home is a member, so it is set up before KivFil_Init runs and goes away only after
// KivFil_Release.
class KivFilTest : public ::testing::Test {
protected:
    void SetUp() override { KivFil_Init(); }
    void TearDown() override { KivFil_Release(); }
    KivTestHome home;
};

} // namespace

TEST_F(KivFilTest, InitEntersDataFolderAndKindsSelectTheirFolders) {
    fs::create_directory(home.Path("Data"));
    KivFil_Init(); // again, now that the Data folder exists
    EXPECT_EQ(KivHost_CurrentFolder(), home.Path("Data"));
    struct Case {
        KivFolderKind kind;
        std::string folder;
    } cases[] = {{kKivFolder_Documents, "Documents"},     {kKivFolder_Pictures, "Pictures"},
                 {kKivFolder_AppSupport, ".local/share"}, {kKivFolder_AppSupport2, ".local/share"},
                 {kKivFolder_Preferences, ".config"},     {kKivFolder_Data, "Data"}};
    for (const Case& c : cases) {
        const std::string before = KivHost_CurrentFolder();
        // Rows whose folder already exists, such as Data and the second .local/share, skip this
        // part. For the others a select without create must fail, make nothing and stay where it
        // was.
        if (!fs::exists(home.Path(c.folder))) {
            EXPECT_FALSE(KivFil_SelectFolder(c.kind, false)) << c.kind;
            EXPECT_FALSE(fs::exists(home.Path(c.folder))) << c.kind << ": made without create";
            EXPECT_EQ(KivHost_CurrentFolder(), before) << c.kind;
        }
        EXPECT_TRUE(KivFil_SelectFolder(c.kind)) << c.kind;
        EXPECT_EQ(KivHost_CurrentFolder(), home.Path(c.folder)) << c.kind; // created when missing
        // Moves away first, so that the select without create below has to change the folder again
        // to pass.
        ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Data));
        EXPECT_TRUE(KivFil_SelectFolder(c.kind, false)) << c.kind;
        EXPECT_EQ(KivHost_CurrentFolder(), home.Path(c.folder)) << c.kind;
    }
}

TEST_F(KivFilTest, UnknownKindsLeaveTheCurrentFolder) {
    // Starts from a folder other than Data, so that a silent fallback to Data would show.
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Pictures));
    for (KivFolderKind k : {8, -1, 1000}) {
        EXPECT_FALSE(KivFil_SelectFolder(k));
        EXPECT_EQ(KivHost_CurrentFolder(), home.Path("Pictures"));
    }
}

TEST_F(KivFilTest, ChangeDirIsRelativeAndCreatesOnlyWhenAsked) {
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    const std::string docs = home.Path("Documents");
    fs::create_directory(docs + "/Portfolio");
    EXPECT_TRUE(KivFil_ChangeDir("/Portfolio", false)); // leading '/' is dropped
    EXPECT_EQ(KivHost_CurrentFolder(), docs + "/Portfolio");
    EXPECT_TRUE(KivFil_ChangeDir("..", false));
    EXPECT_EQ(KivHost_CurrentFolder(), docs);

    // None of the three levels exists. Without create the call must not leave a partial path
    // behind or stop halfway down it.
    EXPECT_FALSE(KivFil_ChangeDir("A/B/C", false));
    EXPECT_EQ(KivHost_CurrentFolder(), docs);
    EXPECT_FALSE(fs::exists(docs + "/A"));
    EXPECT_TRUE(KivFil_ChangeDir("/A/B/C", true));
    EXPECT_EQ(KivHost_CurrentFolder(), docs + "/A/B/C");
    // From Documents/A/B/C the two steps up lead to Documents/A, and B/C leads back to where it
    // began.
    EXPECT_TRUE(KivFil_ChangeDir("../../B/C", false));

    KivTestHome::Put(docs + "/plain", "x");
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    EXPECT_FALSE(KivFil_ChangeDir("plain", true)); // a file is no folder, even with create
    EXPECT_FALSE(KivFil_ChangeDir(nullptr, true));
    EXPECT_EQ(KivHost_CurrentFolder(), docs);
}

TEST_F(KivFilTest, ReadAndWriteWholeFiles) {
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    KivHandle h = HandleOf("a longer first version");
    // 0x8E is the Mac Roman é. On disk the name must hold the UTF-8 bytes C3 A9, as the check
    // below reads it.
    EXPECT_TRUE(KivFil_WriteFile(h, "Caf\x8E.txt"));
    KivHandle_Free(&h);
    // Shorter than the first version on purpose: a write that did not truncate would leave the old
    // tail behind the new text.
    h = HandleOf("short");
    EXPECT_TRUE(KivFil_WriteFile(h, "/Caf\x8E.txt")); // replaces the whole contents
    KivHandle_Free(&h);
    EXPECT_EQ(KivTestHome::Get(home.Path("Documents/Caf\xC3\xA9.txt")), "short");

    KivHandle back = KivFil_ReadFile("Caf\x8E.txt");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Text(back), "short");
    KivHandle_Free(&back);

    KivTestHome::Put(home.Path("Documents/empty"), "");
    KivHandle empty = KivFil_ReadFile("empty");
    ASSERT_NE(empty, nullptr);
    // A handle has at least one byte, so an empty file reads as length 1. Only null means that the
    // read failed; the size alone does not tell an empty file from one of a single byte.
    EXPECT_EQ(KivHandle_GetSize(empty), 1u);
    KivHandle_Free(&empty);

    EXPECT_EQ(KivFil_ReadFile("missing"), nullptr);
    EXPECT_EQ(KivFil_ReadFile(nullptr), nullptr);
    EXPECT_FALSE(KivFil_WriteFile(nullptr, "x"));
    // A refused write must not leave an empty file behind either.
    EXPECT_FALSE(fs::exists(home.Path("Documents/x")));
}

// Why a write failed, from the first failing write, folder creation or move since the
// clear: the error numbers a user's disk gives, then real failures that need no privilege.
TEST_F(KivFilTest, TheFirstFailedWriteSaysWhy) {
    // Several error numbers share one kind. EFBIG counts as kFull, which lets the file size limit
    // further down stand in for a full disk.
    const struct {
        int error;
        KivFilFailure failure;
    } errors[] = {
        {0, KivFilFailure::kNone},
        {EACCES, KivFilFailure::kDenied},
        {EPERM, KivFilFailure::kDenied},
        {EROFS, KivFilFailure::kReadOnly},
        {ENAMETOOLONG, KivFilFailure::kNameTooLong},
        {ENOSYS, KivFilFailure::kUnsupported},
        {ENOTSUP, KivFilFailure::kUnsupported},
        {EOPNOTSUPP, KivFilFailure::kUnsupported},
        {ENOSPC, KivFilFailure::kFull},
        {EDQUOT, KivFilFailure::kFull},
        {EFBIG, KivFilFailure::kFull},
        {ENOTDIR, KivFilFailure::kNotAFolder},
        {EEXIST, KivFilFailure::kNotAFolder},
        {EISDIR, KivFilFailure::kIsAFolder},
        {EIO, KivFilFailure::kReadWrite},
    };
    for (const auto& e : errors) EXPECT_EQ(KivFil_FailureOf(e.error), e.failure) << e.error;

    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    KivTestHome::Put(home.Path("Documents/a file"), "x");
    // Far above the 4096-byte limit set below, so the write cannot complete.
    KivHandle big = HandleOf(std::string(100000, 'x'));
    // Passing the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Lowers only the soft limit, since an unprivileged process could not raise the hard one
    // again. The old limit returns right after the write, so that other output of the process is
    // not cut off.
    const auto fullDisk = [&] {
        rlimit small = saved;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool written = KivFil_WriteFile(big, "big.bin");
        setrlimit(RLIMIT_FSIZE, &saved);
        return written;
    };
    KivFil_ClearFailure();
    EXPECT_FALSE(KivFil_ChangeDir("a file/inside", true));
    EXPECT_EQ(KivFil_FirstFailure(), KivFilFailure::kNotAFolder);
    // This write fails as kFull, yet the earlier kNotAFolder has to remain.
    EXPECT_FALSE(fullDisk());
    EXPECT_EQ(KivFil_FirstFailure(), KivFilFailure::kNotAFolder) << "the first one is kept";
    KivFil_ClearFailure();
    EXPECT_EQ(KivFil_FirstFailure(), KivFilFailure::kNone);
    EXPECT_FALSE(fullDisk());
    EXPECT_EQ(KivFil_FirstFailure(), KivFilFailure::kFull);
    KivFil_ClearFailure();
    // A missing source is reported as the general kReadWrite; kMissing is what a path through a
    // dead link gives in the next test.
    EXPECT_FALSE(KivFil_MoveFile("missing", "moved"));
    EXPECT_EQ(KivFil_FirstFailure(), KivFilFailure::kReadWrite);
    KivHandle_Free(&big);
}

// What the first failure is about, by its full path: a file where a folder of the path
// belongs, a folder where the file goes, a link on the path to a drive that is not there
// (told as missing, not as a file in the way), the folder that may not be written; nothing
// for another failure.
TEST_F(KivFilTest, TheFirstFailedWriteNamesWhatStandsInTheWay) {
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    KivTestHome::Put(home.Path("Documents/a file"), "x");
    fs::create_directories(home.Path("Documents/a folder"));
    // The target is never created, so the link itself exists but leads nowhere.
    fs::create_directory_symlink(home.Path("no drive/Pictures"), home.Path("Documents/a link"));
    KivHandle h = HandleOf("bytes");
    // Each write returns false when it fails, and inTheWay is the full path expected afterwards,
    // empty where no single item is to blame. The path names the item that blocks, not the one
    // asked for: "a file/inside/deeper" reports "a file".
    const struct {
        const char* what;
        std::function<bool()> write;
        KivFilFailure failure;
        std::string inTheWay;
    } cases[] = {
        {"a folder inside a file", [] { return KivFil_ChangeDir("a file/inside/deeper", true); },
         KivFilFailure::kNotAFolder, home.Path("Documents/a file")},
        {"a file inside a file", [&] { return KivFil_WriteFile(h, "a file/inside"); },
         KivFilFailure::kNotAFolder, home.Path("Documents/a file")},
        {"a file over a folder", [&] { return KivFil_WriteFile(h, "a folder"); },
         KivFilFailure::kIsAFolder, home.Path("Documents/a folder")},
        {"a file over a folder, found before writing",
         [] {
             // This call only records the failure. The false stands for the write that a caller
             // would then not attempt.
             KivFil_NoteFolderInTheWay("a folder");
             return false;
         },
         KivFilFailure::kIsAFolder, home.Path("Documents/a folder")},
        {"a move of nothing", [] { return KivFil_MoveFile("missing", "moved"); },
         KivFilFailure::kReadWrite, ""},
        {"a folder through a link to nothing",
         [] { return KivFil_ChangeDir("a link/inside", true); }, KivFilFailure::kMissing,
         home.Path("Documents/a link")},
        // Root writes anywhere: the errors a folder that may not be written gives are noted as
        // the host notes them.
        {"a file in a folder without permission to write",
         [&] {
             // The path noted is that of the new file, but the one reported is its parent, the
             // folder that refuses the write.
             KivHost_NoteWriteError(EACCES, home.Path("Documents/a folder/new file"));
             return false;
         },
         KivFilFailure::kDenied, home.Path("Documents/a folder")},
        {"a file on a read-only disk",
         [&] {
             KivHost_NoteWriteError(EROFS, home.Path("Documents/a folder/new file"));
             return false;
         },
         KivFilFailure::kReadOnly, home.Path("Documents/a folder")},
        {"a name too long", [&] { return KivFil_WriteFile(h, std::string(300, 'n').c_str()); },
         KivFilFailure::kNameTooLong, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
        // Only the first failure since a clear is kept, so without this each later row would still
        // see the result of the first.
        KivFil_ClearFailure();
        EXPECT_EQ(KivFil_FirstFailurePath(), "");
        EXPECT_FALSE(c.write());
        EXPECT_EQ(KivFil_FirstFailure(), c.failure);
        EXPECT_EQ(KivFil_FirstFailurePath(), c.inTheWay);
    }
    // None of the failed writes may have replaced the file or the folder that stood in the way.
    EXPECT_EQ(KivTestHome::Get(home.Path("Documents/a file")), "x");
    EXPECT_TRUE(fs::is_directory(home.Path("Documents/a folder")));
    KivFil_ClearFailure();
    KivHandle_Free(&h);
}

TEST_F(KivFilTest, ScansSkipDotNamesAndFilterFoldersFromFiles) {
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    const std::string d = home.Path("Documents");
    // The last name is a Chinese character, which Mac Roman lacks, so the scan hands it back as
    // "?.png". Such a name no longer identifies the file on disk.
    for (const char* f : {"a.png", ".hidden", "Caf\xC3\xA9.png", "\xE4\xB8\xAD.png"})
        KivTestHome::Put(d + "/" + f, f);
    // The literal is split because the "e" would otherwise be read as a further hex digit of the
    // escape before it.
    for (const char* sub : {"sub", ".git",
                            "Stra\xC3\x9F"
                            "e"})
        fs::create_directory(d + "/" + sub);
    // A link without a target is neither folder nor file, so it must be missing from both lists.
    fs::create_symlink(d + "/nothing-here", d + "/dangling");

    EXPECT_EQ(List(true), (std::set<std::string>{"sub", "Stra\xA7"
                                                        "e"}));
    EXPECT_EQ(List(false), (std::set<std::string>{"a.png", "Caf\x8E.png", "?.png"}));
}

// An accented name is listed, read (by the kept path and by its name) and deleted.
TEST_F(KivFilTest, AccentedNameListedReadAndDeleted) {
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    ASSERT_TRUE(KivFil_ChangeDir("Import", true));
    KivTestHome::Put(home.Path("Documents/Import/Caf\xC3\xA9.png"), "pixels");
    c_KivFil_FolderScan scan;
    ASSERT_TRUE(scan.NextFile());
    const std::string name = scan.GetName();
    EXPECT_EQ(name, "Caf\x8E.png");
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Pictures)); // callers move about meanwhile
    // The entry is read by the path the scan kept. Looking up its bare name would fail here, as
    // the current folder is now Pictures.
    KivHandle h = scan.ReadEntry();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Text(h), "pixels");
    KivHandle_Free(&h);
    EXPECT_FALSE(scan.NextFile());
    // With the scan at its end there is no entry left to read, and the previous one is not read
    // again.
    EXPECT_EQ(scan.ReadEntry(), nullptr);

    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    ASSERT_TRUE(KivFil_ChangeDir("Import", false));
    // Reading by name depends on the current folder, hence the return to Import above. The Mac
    // Roman name from the scan must lead back to the UTF-8 file.
    h = KivFil_ReadFile(name.c_str());
    ASSERT_NE(h, nullptr);
    KivHandle_Free(&h);
    EXPECT_TRUE(KivFil_DeleteFile(name.c_str()));
    EXPECT_TRUE(fs::is_empty(home.Path("Documents/Import")));
}

TEST_F(KivFilTest, DeleteAllFilesHereTakesDotFilesAndKeepsFolders) {
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    ASSERT_TRUE(KivFil_ChangeDir("Clip", true));
    const std::string d = home.Path("Documents/Clip");
    for (const char* f : {"one", ".dot", "Caf\xC3\xA9", "sub/inner", ".subdot/inner"})
        KivTestHome::Put(d + "/" + f, "x");
    KivTestHome::Put(home.Path("Documents/outside"), "keep");
    // A link to a file outside the folder: deleting has to remove the link without following it.
    fs::create_symlink(home.Path("Documents/outside"), d + "/link");

    EXPECT_TRUE(KivFil_DeleteAllFilesHere());
    std::set<std::string> left;
    // Lists with std::filesystem, because the folder scan skips dot names and would hide a ".dot"
    // left behind.
    for (auto& e : fs::directory_iterator(d)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"sub", ".subdot"}));
    EXPECT_TRUE(fs::exists(d + "/sub/inner"));
    EXPECT_EQ(KivTestHome::Get(home.Path("Documents/outside")), "keep"); // only the link went
}

// After a failed entry the current folder is still the one above: nothing there is touched.
TEST_F(KivFilTest, DeleteAllFilesHereRefusesAfterFailedChangeDir) {
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    KivTestHome::Put(home.Path("Documents/letter.txt"), "keep");
    EXPECT_FALSE(KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Clipboard", false));
    // A caller that ignored the false from ChangeDir would otherwise empty Documents, where the
    // current folder still is.
    EXPECT_FALSE(KivFil_DeleteAllFilesHere());
    EXPECT_FALSE(KivFil_SelectFolder(8));
    // A failed SelectFolder blocks the deletion in the same way as a failed ChangeDir.
    EXPECT_FALSE(KivFil_DeleteAllFilesHere());
    KivFil_Init();
    EXPECT_FALSE(KivFil_DeleteAllFilesHere()); // the Data folder is nobody's to empty
    EXPECT_EQ(KivTestHome::Get(home.Path("Documents/letter.txt")), "keep");
}

TEST_F(KivFilTest, DeleteMoveAndFreeSpaceReportRealResults) {
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    const std::string d = home.Path("Documents");
    KivTestHome::Put(d + "/Pic_1/Pic.Head", "h");
    KivTestHome::Put(d + "/file", "f");
    // A name must denote one item directly in the current folder. Empty names, the folder itself,
    // its parent and paths with a further slash inside are refused; a single leading slash before
    // a plain name is accepted, as "/Renamed_1" shows below.
    for (const char* bad : {"", ".", "..", "/", "Pic_1/Pic.Head", "../Documents"})
        EXPECT_FALSE(KivFil_DeleteFile(bad)) << bad;
    EXPECT_FALSE(KivFil_DeleteFile(nullptr));
    EXPECT_TRUE(fs::exists(d + "/Pic_1/Pic.Head"));

    EXPECT_TRUE(KivFil_MoveFile("Pic_1", "Renamed_1"));
    EXPECT_TRUE(fs::exists(d + "/Renamed_1/Pic.Head"));
    EXPECT_FALSE(KivFil_MoveFile("Pic_1", "Again_1")); // gone already
    EXPECT_FALSE(KivFil_MoveFile(nullptr, "x"));

    EXPECT_TRUE(KivFil_DeleteFile("/Renamed_1")); // a folder with its contents
    KivFil_RemoveItem("file");
    EXPECT_TRUE(fs::is_empty(d));
    // Deleting something that does not exist counts as success, since the name is free afterwards.
    EXPECT_TRUE(KivFil_DeleteFile("never-there"));
    EXPECT_GT(KivFil_GetFreeSpace(), 0u);
}

// A sparse file one byte longer than a handle can hold: refused before any allocation.
TEST_F(KivFilTest, ReadRefusesFileTooLargeForAHandle) {
    ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_Documents));
    const std::string f = home.Path("Documents/huge.LayMap");
    // resize_file needs an existing file, so an empty one is made first.
    KivTestHome::Put(f, "");
    std::error_code ec;
    // The sum is made in 64 bits, so it cannot wrap. Extending the file this way writes no data,
    // which is why its size costs little disk space where sparse files are supported.
    fs::resize_file(f, uint64_t(kKivHandleMaxSize) + 1, ec);
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    // The same count afterwards shows that the refused read left no handle behind in the table.
    const uint32_t live = KivHandle_CountLive();
    EXPECT_EQ(KivFil_ReadFile("huge.LayMap"), nullptr);
    EXPECT_EQ(KivHandle_CountLive(), live);
}
