// Loading and saving a picture in its folder: the edge cases of the load, the full disk, and
// a writer killed at random moments.
#include "picture/QvlFileCommit.h"
#include "picture/tests/QvlPortfolioTestUtil.h"
#include "picture/tests/QvlSaveFailurePrint.h"

#include "foundation/KivChunks.h"
#include "foundation/KivFil.h"
#include "host/testing/KivTestPowerCut.h"
#include "host/testing/KivTestSanitizer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <thread>

using namespace qvltest;
namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> FolderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file()) files[e.path().filename().string()] = KivTestHome::Get(e.path());
    return files;
}

// Limits the size of files this process writes, for the length of a scope.
struct FileSizeLimit {
    rlimit saved{};
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit l = saved;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};

struct PicStore : PortfolioTest {
    c_QvlPic* pic = nullptr;
    void SetUp() override {
        PortfolioTest::SetUp();
        pic = portfolio->NewPic("Store", 32, 20, 0);
        Paint(pic->NewGfxLayer(), 1.0f);
        Paint(pic->NewGfxLayer(), 2.0f);
    }
    std::string Folder() const { return PortfolioPath("Store_1"); }
    // A fresh picture object for the same folder, as the next run would see it.
    std::unique_ptr<c_QvlPic> Reread() {
        KivHandle h = nullptr;
        // As the portfolio's folder scan does: an interrupted save is settled first. A scan
        // of the next start knows no folder yet: a tree rebuilt in place is its own.
        pic->onDisk.known = false;
        if (pic->EnterFolder(false) && QvlFileCommit_Recover()) h = KivFil_ReadFile("Pic.Head");
        std::unique_ptr<c_QvlPic> p = c_QvlPic::ParseHeaderHandle(h);
        KivHandle_Free(&h);
        if (!p) return nullptr;
        p->portfolio = portfolio.get();
        p->SetName("Store");
        p->number = 1;
        p->BuildFolderPath(nullptr); // its folder, as the scan found it
        p->Load();
        return p;
    }
};

TEST_F(PicStore, ASecondLoadReadsNoHeaderAndOnlyBringsPixelsBack) {
    const PicState before = StateOf(pic);
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kUnload));
    EXPECT_EQ(pic->bottomLayer->pixels, nullptr);
    fs::remove(Folder() + "/Pic.Head");
    pic->Load();
    EXPECT_EQ(StateOf(pic), before);
    EXPECT_EQ(portfolio->loadedCalls, 1);
}

TEST_F(PicStore, HeaderEdgeCasesOfTheFirstLoad) {
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    const uint32_t top = pic->topLayer->id, bottom = pic->bottomLayer->id;
    // A header naming the bottom layer twice and a current id that names no layer.
    KivHandle h = KivHandle_AllocZeroed(1024);
    uint8_t* pos = KivHandle_Ptr<uint8_t>(h);
    uint8_t size[8], ids[16];
    KivBytes_PutLE32(size, 32), KivBytes_PutLE32(size + 4, 20);
    KivBytes_PutLE32(ids, bottom), KivBytes_PutLE32(ids + 4, bottom);
    KivBytes_PutLE32(ids + 8, top), KivBytes_PutLE32(ids + 12, 0);
    ASSERT_TRUE(KivChunks_Append(h, &pos, kQvlHeadSize, size, 8));
    ASSERT_TRUE(KivChunks_Append(h, &pos, kQvlHeadLayerIds, ids, 16));
    ASSERT_TRUE(KivChunks_AppendU32(h, &pos, kQvlHeadCurrentLayer, 999));
    KivHandle_Resize(h, uint32_t(pos - KivHandle_Ptr<uint8_t>(h)));
    ASSERT_TRUE(pic->EnterFolder(false));
    ASSERT_TRUE(KivFil_WriteFile(h, "Pic.Head"));
    KivHandle_Free(&h);
    std::unique_ptr<c_QvlPic> p = Reread();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CountLayers(), 2);
    EXPECT_EQ(p->currentLayer, p->topLayer);
    EXPECT_EQ(p->topLayer->id, top);
    // The savepoint flag follows the disk.
    EXPECT_EQ(p->savepoint, 0);
    fs::create_directory(Folder() + "/Savepoints");
    p->Load();
    EXPECT_EQ(p->savepoint, 1);
}

TEST_F(PicStore, AFullDiskDuringSaveLosesNoPixelsAndLeavesTheOldFiles) {
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    const auto onDisk = FolderFiles(Folder());
    Paint(pic->bottomLayer, 9.0f);
    pic->SetName("Store"); // the same folder
    pic->dirty = 1;
    const PicState painted = StateOf(pic);
    {
        FileSizeLimit limit(2000); // the header fits, a layer map does not
        EXPECT_FALSE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kUnload));
    }
    EXPECT_EQ(FolderFiles(Folder()), onDisk);
    EXPECT_EQ(StateOf(pic), painted);
    EXPECT_EQ(pic->bottomLayer->pixelsChanged, 1);
    EXPECT_EQ(pic->dirty, 1);
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kUnload));
    EXPECT_EQ(StateOf(Reread().get()), painted);
}

TEST_F(PicStore, AFullDiskDuringSelectKeepsThePictureCurrentAndSaysSo) {
    c_QvlPic* other = portfolio->NewPic("Other", 8, 8, 0);
    other->NewGfxLayer();
    ASSERT_TRUE(portfolio->SelectPic(pic));
    Paint(pic->topLayer, 5.0f);
    const PicState painted = StateOf(pic);
    const auto onDisk = FolderFiles(Folder());
    {
        FileSizeLimit limit(2000);
        EXPECT_FALSE(portfolio->SelectPic(other));
    }
    EXPECT_EQ(portfolio->currentPic, pic);
    EXPECT_EQ(StateOf(pic), painted);
    EXPECT_EQ(FolderFiles(Folder()), onDisk);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    EXPECT_EQ(std::string(KivWindowInfo_LastTextForTests()),
              QvlSaveFailure_Message({"Store", false, KivFilFailure::kFull}));
    ASSERT_TRUE(portfolio->SelectPic(other));
    EXPECT_EQ(pic->topLayer->pixels, nullptr);
    EXPECT_EQ(StateOf(Reread().get()), painted);
}

// A folder where "Pic.Head" goes: nothing is replaced, and the failure names that folder
// with its path rather than a read or write error.
TEST_F(PicStore, AFolderWherePicHeadGoesIsToldWithItsPath) {
    ASSERT_TRUE(portfolio->SelectPic(pic));
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    const std::string head = Folder() + "/Pic.Head";
    fs::remove(head);
    fs::create_directory(head);
    Paint(pic->topLayer, 4.0f);
    pic->dirty = 1;
    const PicState painted = StateOf(pic);
    const auto onDisk = FolderFiles(Folder());
    EXPECT_FALSE(portfolio->SaveCurrentPic(true));
    EXPECT_EQ(portfolio->LastSaveFailure(),
              (QvlSaveFailure{"Store", false, KivFilFailure::kIsAFolder, head}));
    const std::string lines = QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    EXPECT_TRUE(lines.starts_with("The drawing \"Store\" could not be saved.\rThe folder\r\""))
        << lines;
    const std::string end = "/Pic.Head\"\rstands where a file belongs.";
    EXPECT_TRUE(lines.size() > end.size() && lines.ends_with(end)) << lines;
    EXPECT_EQ(FolderFiles(Folder()), onDisk);
    EXPECT_EQ(StateOf(pic), painted);
    EXPECT_EQ(pic->dirty, 1);
    EXPECT_TRUE(fs::is_directory(head)) << "the folder is left alone";
}

// Switching drawings while a folder stands where one layer's map goes: the drawing stays
// current with every layer's pixels, those of the layers written too, and the switch is told
// with the folder. Once the folder is gone the switch saves the held layer.
TEST_F(PicStore, AFolderHoldingOneLayerKeepsTheDrawingCurrentWithAllItsPixels) {
    c_QvlPic* other = portfolio->NewPic("Other", 8, 8, 0);
    other->NewGfxLayer();
    ASSERT_TRUE(portfolio->SelectPic(pic));
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    c_QvlLayer* bottom = pic->bottomLayer;
    c_QvlLayer* top = pic->topLayer;
    char map[32];
    std::snprintf(map, sizeof map, "%010u.LayMap", top->id);
    const std::string folder = Folder() + "/" + map;
    fs::remove(folder);
    fs::create_directory(folder);
    Paint(bottom, 6.0f);
    Paint(top, 7.0f);
    const PicState painted = StateOf(pic);

    EXPECT_FALSE(portfolio->SelectPic(other));
    EXPECT_EQ(portfolio->currentPic, pic);
    EXPECT_NE(bottom->pixels, nullptr) << "the written layer gave its pixels up";
    EXPECT_NE(top->pixels, nullptr) << "the held layer gave its pixels up";
    EXPECT_EQ(StateOf(pic), painted) << "the drawing does not show what was painted";
    EXPECT_EQ(bottom->pixelsChanged, 0) << "the rest of the drawing was not written";
    EXPECT_EQ(top->pixelsChanged, 1);
    EXPECT_EQ(portfolio->LastSaveFailure(),
              (QvlSaveFailure{"Store", false, KivFilFailure::kIsAFolder, folder}));
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    const std::string told = KivWindowInfo_LastTextForTests();
    EXPECT_NE(told.find("The folder\r\""), std::string::npos) << told;
    EXPECT_NE(told.find(std::string("/") + map + "\"\rstands where a file belongs."),
              std::string::npos)
        << told;

    fs::remove(folder);
    ASSERT_TRUE(portfolio->SelectPic(other));
    EXPECT_EQ(top->pixels, nullptr);
    EXPECT_EQ(StateOf(Reread().get()), painted);
}

TEST_F(PicStore, SavesKeepPermissionsAndRecoveryFinishesACommittedSet) {
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    fs::permissions(Folder() + "/Pic.Head", fs::perms(0640));
    pic->dirty = 1;
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    EXPECT_EQ(fs::status(Folder() + "/Pic.Head").permissions() & fs::perms::all, fs::perms(0640));
    // A set recorded but not moved into place is finished; staged files no record names go.
    ASSERT_TRUE(pic->EnterFolder(false));
    // A whole layer 99: a header and the map it describes.
    c_QvlLayer* src = pic->bottomLayer;
    src->Pack(true);
    KivHandle head = KivHandle_Alloc(1024);
    KivHandle_Resize(head, src->WriteHeader(head, 0, false));
    KivHandle a = KivHandle_Alloc(KivHandle_GetSize(src->pixels)), b = KivHandle_Alloc(3);
    std::memcpy(a->data, src->pixels->data, KivHandle_GetSize(a)), std::memcpy(b->data, "old", 3);
    const std::string newMap(KivHandle_Ptr<char>(a), KivHandle_GetSize(a));
    {
        QvlFileCommit c;
        ASSERT_TRUE(c.Stage(head, "0000000099.LayHead"));
        ASSERT_TRUE(c.Stage(a, "0000000099.LayMap"));
        // Killed after the record: emulated by writing the record of the same names.
        KivHandle rec = KivHandle_AllocZeroed(96);
        uint8_t* pos = KivHandle_Ptr<uint8_t>(rec);
        KivChunks_Append(rec, &pos, 0x20010,
                         "0000000099.LayHead\0"
                         "0000000099.LayMap\0../x\0\0",
                         44);
        KivHandle_Resize(rec, uint32_t(pos - KivHandle_Ptr<uint8_t>(rec)));
        KivFil_WriteFile(rec, kQvlCommitRecordName);
        KivHandle_Free(&rec);
        c.Stage(b, "0000000098.LayMap");
        KivFil_MoveFile("0000000098.LayMap.new", "0000000098.LayMap.new.keep");
        KivFil_MoveFile("0000000098.LayMap.new.keep", "0000000098.LayMap.new");
        // The object must not abandon what the record names.
        fs::copy_file(Folder() + "/0000000099.LayMap.new", Folder() + "/keep");
        fs::copy_file(Folder() + "/0000000099.LayHead.new", Folder() + "/keephead");
    }
    fs::rename(Folder() + "/keep", Folder() + "/0000000099.LayMap.new");
    fs::rename(Folder() + "/keephead", Folder() + "/0000000099.LayHead.new");
    KivTestHome::Put(Folder() + "/0000000097.LayHead.new", "stale");
    KivTestHome::Put(Folder() + "/.~Pic.Head.999999999.1.tmp", "stale");
    ASSERT_TRUE(QvlFileCommit_Recover());
    const auto files = FolderFiles(Folder());
    EXPECT_EQ(files.at("0000000099.LayMap"), newMap);
    EXPECT_EQ(files.count("0000000099.LayHead"), 1u);
    EXPECT_EQ(files.count("0000000098.LayMap"), 0u);
    EXPECT_EQ(files.count("0000000098.LayMap.new"), 0u);
    EXPECT_EQ(files.count("0000000097.LayHead.new"), 0u);
    EXPECT_EQ(files.count(".~Pic.Head.999999999.1.tmp"), 0u);
    EXPECT_EQ(files.count(kQvlCommitRecordName), 0u);
    KivHandle_Free(&a);
    KivHandle_Free(&b);
    KivHandle_Free(&head);
}

// What `ReplayASecondSave` hands each cut: the trace, the step the cut follows, the cut's
// words for a message, the picture the next load reads (null when none does) named as the one
// before, and the picture before and after the save.
using CutCheck =
    std::function<void(const KivTestDiskTrace& trace, size_t at, const std::string& when,
                       const PicState* read, const PicState& before, const PicState& after)>;

// The picture saved, then new pixels in every layer saved again, that second save replayed as
// a power cut after each of its file calls would leave the disk (its return marked "the
// save"); stops at the first fatal failure of `check`.
void ReplayASecondSave(PicStore& t, const CutCheck& check) {
    ASSERT_TRUE(t.pic->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    const PicState before = StateOf(t.pic);
    for (c_QvlLayer* l = t.pic->bottomLayer; l; l = l->above) Paint(l, 5.0f);
    t.pic->dirty = 1;
    const PicState after = StateOf(t.pic);
    KivTestDiskTrace trace(t.home.Root());
    ASSERT_TRUE(t.pic->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    trace.Mark("the save");
    trace.Stop();
    for (size_t at = 0; at < trace.Steps(); ++at)
        for (KivTestCut cut : kKivTestCuts) {
            trace.Rebuild(at, cut);
            const std::unique_ptr<c_QvlPic> back = t.Reread();
            PicState s = back ? StateOf(back.get()) : PicState{};
            s.name = before.name, s.number = before.number, s.uniqueId = before.uniqueId;
            check(trace, at, "after " + trace.Describe(at) + ", " + KivTest_CutName(cut),
                  back ? &s : nullptr, before, after);
            if (testing::Test::HasFatalFailure()) return;
        }
}

// A save replayed as a power cut after each of its file calls would leave the disk: the next
// load reads one whole version of the picture, and the new one once the save returned.
TEST_F(PicStore, APowerCutDuringASaveLeavesOneWholeVersionTheNewOnceItReturned) {
    ReplayASecondSave(*this, [](const KivTestDiskTrace& trace, size_t at, const std::string& when,
                                const PicState* s, const PicState& before, const PicState& after) {
        ASSERT_NE(s, nullptr) << when << ": the picture does not load";
        if (trace.MarkedBy(at, "the save"))
            ASSERT_TRUE(*s == after) << when << ": the save returned, and the next load "
                                     << (*s == before ? "reads the picture as before it"
                                                      : "reads neither version whole");
        else
            ASSERT_TRUE(*s == before || *s == after) << when << ": neither version whole";
    });
}

// Once the commit record is on disk the save counts, whatever a cut keeps after it: the next
// load reads the new version, never the old one from staged files that lost their record.
TEST_F(PicStore, APowerCutOnceTheCommitRecordIsOnDiskLoadsTheNewVersion) {
    const std::string record = Folder() + "/" + kQvlCommitRecordName;
    size_t committed = 0;
    ReplayASecondSave(
        *this, [&](const KivTestDiskTrace& trace, size_t at, const std::string& when,
                   const PicState* s, const PicState& before, const PicState& after) {
            if (!trace.EntrySyncedBy(at, record)) return;
            ++committed;
            ASSERT_NE(s, nullptr) << when << ": the picture does not load";
            ASSERT_TRUE(*s == after)
                << when << ": the commit record was on disk, and the next load "
                << (*s == before ? "reads the picture as before the save (the record went before "
                                   "the moves it names were synced)"
                                 : "reads neither version whole");
        });
    EXPECT_GT(committed, 0u) << "no step of the save put its commit record on disk";
}

// On a memory file system, whose saves are short enough for hundreds of rounds.
struct KilledWriter : PicStore {
    static void SetUpTestSuite() { KivTest_HomesInMemory(); }
};

// Two versions of one picture with layers of different sizes, saved again and again by a
// child that is killed at a random moment: the folder always loads as one of them, whole.
TEST_F(KilledWriter, LeavesOneWholePicture) {
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    // Not in the portfolio, so that making it leaves the first picture loaded.
    auto owned = std::make_unique<c_QvlPic>(48, 12);
    c_QvlPic* b = owned.get();
    b->portfolio = portfolio.get();
    b->uniqueId = pic->uniqueId;
    Paint(b->NewGfxLayer(), 7.0f);
    Paint(b->NewGfxLayer(), 8.0f);
    Paint(b->NewGfxLayer(), 6.0f);
    b->SetName("Store");
    b->number = 1;
    b->BuildFolderPath(nullptr);
    const PicState versions[2] = {StateOf(pic), StateOf(b)};
    c_QvlPic* writers[2] = {pic, b};
    // Kills fall anywhere in the first three saves, however long a save takes in this build.
    const auto t0 = std::chrono::steady_clock::now();
    pic->dirty = 1;
    for (c_QvlLayer* l = pic->bottomLayer; l; l = l->above) l->SetChanged(true);
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    const auto oneSave =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    const uint32_t span = uint32_t(std::max<int64_t>(3 * oneSave, 100));
    std::mt19937 rng(12345);
    int seen[2] = {0, 0};
    // Hundreds of rounds; fewer under the sanitizers, whose forked children start slowly.
    const int rounds = kUnderSanitizer ? 100 : 300;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto save = [&](c_QvlPic* w) {
                w->dirty = 1;
                for (c_QvlLayer* l = w->bottomLayer; l; l = l->above) l->SetChanged(true);
                w->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep);
            };
            // One save first: a forked child pays for its first touches of memory, which must
            // not count in the kill's timing. Then the kill is timed from the signal.
            save(writers[(round + 1) & 1]);
            if (write(fds[1], "s", 1) != 1) _exit(1);
            for (int i = 0;; ++i) save(writers[(i + round) & 1]);
        }
        char started = 0;
        ASSERT_EQ(read(fds[0], &started, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % span));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::unique_ptr<c_QvlPic> back = Reread();
        ASSERT_NE(back, nullptr) << "round " << round;
        PicState s = StateOf(back.get());
        s.name = versions[0].name; // the name is the folder's
        s.number = versions[0].number;
        const int which = s.w == versions[0].w ? 0 : 1;
        PicState expect = versions[which];
        expect.name = s.name, expect.number = s.number, expect.uniqueId = s.uniqueId;
        ASSERT_TRUE(s == expect) << "round " << round << " version " << which;
        ++seen[which];
        for (const auto& [name, bytes] : FolderFiles(Folder()))
            ASSERT_TRUE(name.find(".tmp") == std::string::npos &&
                        name.find(".new") == std::string::npos && name != kQvlCommitRecordName)
                << name << " left after round " << round;
    }
    close(fds[0]);
    close(fds[1]);
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

} // namespace
