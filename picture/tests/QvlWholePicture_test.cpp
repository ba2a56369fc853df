// Whole-picture write and restore, the savepoint, and a process killed while it restores.
#include "picture/QvlExport.h"
#include "picture/QvlFileCommit.h"
#include "picture/QvlImport.h"
#include "picture/QvlWholePicture.h"
#include "picture/tests/QvlUndoTestUtil.h"

#include "foundation/KivChunks.h"
#include "foundation/KivFil.h"
#include "host/HostText.h"
#include "ui/KivDesktop.h"
#include "ui/KivMouseZone.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace qvltest;
namespace fs = std::filesystem;

namespace {

// The picture's header records as a native file holds them.
std::vector<uint8_t> HeaderBytes(const c_QvlPic* p) {
    KivHandle h = KivHandle_AllocZeroed(1024);
    const uint32_t end = p->WriteHeader(h, 0, false);
    std::vector<uint8_t> out(KivHandle_Ptr<uint8_t>(h), KivHandle_Ptr<uint8_t>(h) + end);
    KivHandle_Free(&h);
    return out;
}

std::set<std::string> FileNames(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file()) names.insert(e.path().filename().string());
    return names;
}

struct WholePicture : UndoTest {
    // The folder read by a fresh picture object, as the next run would: an interrupted save
    // settled first. Null when it does not load.
    std::unique_ptr<c_QvlPic> Reread(const std::string& folderName) {
        KivHandle h = nullptr;
        if (portfolio->EnterPortfolioFolder(false) && KivFil_ChangeDir(folderName.c_str(), false) &&
            QvlFileCommit_Recover())
            h = KivFil_ReadFile("Pic.Head");
        std::unique_ptr<c_QvlPic> p = c_QvlPic::ParseHeaderHandle(h);
        KivHandle_Free(&h);
        if (!p) return nullptr;
        p->portfolio = portfolio.get();
        p->SetNameFromFolder(folderName.c_str() + 1);
        p->SetNumberFromFolder(folderName.c_str() + 1);
        p->BuildFolderPath(nullptr); // its folder, as the scan found it
        p->Load();
        if (!p->bottomLayer) return nullptr;
        return p;
    }
};

} // namespace

TEST_F(WholePicture, WriteAndRestoreKeepLayersIdentityAndHistory) {
    c_QvlPic* p = Pic();
    RandomStroke();
    p->SetCurrentLayer(p->bottomLayer->above);
    const PicState before = StateOf(p);
    const std::vector<uint8_t> head = HeaderBytes(p);
    c_QvlUndo* history = p->undo;
    p->savepoint = 1;
    cQvl_Export exporter(false);
    cQvl_Import importer(false);
    const std::string file = home.Path("whole.qvlp");
    KivHost_SetCurrentFolder(home.Root());
    ASSERT_TRUE(exporter.WriteNativeFile(p, "whole.qvlp", false));
    EXPECT_FALSE(p->currentLayer->packed);
    ASSERT_TRUE(p->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    // Stray files of layers the picture does not hold, and a file of someone else.
    std::ofstream(PicFolder() + "/0000000077.LayMap") << "old";
    std::ofstream(PicFolder() + "/notes.txt") << "mine";
    const auto maps = fs::last_write_time(PicFolder() + "/Pic.Head");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    KivHost_SetCurrentFolder(home.Root());
    c_QvlPic* now = importer.RestoreNative(p, "whole.qvlp");
    ASSERT_NE(now, p);
    EXPECT_EQ(now, portfolio->GetCurrentPic());
    EXPECT_TRUE(StateOf(now) == before);
    EXPECT_EQ(HeaderBytes(now), head);
    EXPECT_EQ(now->undo, history);
    EXPECT_EQ(history->pic, now);
    EXPECT_EQ(now->savepoint, 1);
    EXPECT_EQ(portfolio->firstPic, now);
    // Every layer file written afresh; only files of layers it no longer has went.
    EXPECT_NE(fs::last_write_time(PicFolder() + "/Pic.Head"), maps);
    const std::set<std::string> names = FileNames(PicFolder());
    EXPECT_EQ(names.count("0000000077.LayMap"), 0u);
    EXPECT_EQ(names.count("notes.txt"), 1u);
    std::unique_ptr<c_QvlPic> back = Reread(now->GetFolderName());
    ASSERT_NE(back, nullptr);
    PicState b = StateOf(back.get());
    EXPECT_TRUE(b.layers == before.layers);
}

TEST_F(WholePicture, MissingDamagedOrEmptyFilesLeaveTheOldPicture) {
    c_QvlPic* p = Pic();
    const PicState before = StateOf(p);
    cQvl_Export exporter(false);
    cQvl_Import importer(false);
    KivHost_SetCurrentFolder(home.Root());
    ASSERT_TRUE(exporter.WriteNativeFile(p, "good.qvlp", false));
    std::string good = KivTestHome::Get(home.Path("good.qvlp"));
    KivTestHome::Put(home.Path("cut.qvlp"), good.substr(0, good.size() / 2));
    // A whole run whose second layer container lost its tag: a layer the header lists is gone.
    std::string lost = good;
    for (uint32_t off = 0, containers = 0; off + 8 <= lost.size();) {
        const uint32_t len = KivBytes_GetLE32(lost.data() + off);
        if (KivBytes_GetLE32(lost.data() + off + 4) == kQvlFileLayer && ++containers == 2)
            KivBytes_PutLE32(lost.data() + off + 4, 0x30009);
        off += len;
    }
    KivTestHome::Put(home.Path("lost.qvlp"), lost);
    // Head and header records only: no layers.
    KivHandle h = KivHandle_AllocZeroed(1024);
    const uint32_t end = p->WriteHeader(h, 0, false);
    KivTestHome::Put(home.Path("empty.qvlp"), std::string(KivHandle_Ptr<char>(h), end));
    KivHandle_Free(&h);
    for (const char* name : {"missing.qvlp", "cut.qvlp", "lost.qvlp", "empty.qvlp"}) {
        KivHost_SetCurrentFolder(home.Root());
        EXPECT_EQ(importer.RestoreNative(p, name), p) << name;
        EXPECT_TRUE(StateOf(p) == before) << name;
        EXPECT_FALSE(p->currentLayer->packed) << name;
    }
    // A missing savepoint: nothing.
    EXPECT_EQ(importer.RestoreNative(p, nullptr), p);
}

// A file without pixels keeps the pixels of memory; a layer no longer in the picture comes
// back without them.
TEST_F(WholePicture, AFileWithoutPixelsMovesTheBuffersOfMemory) {
    c_QvlPic* p = Pic();
    cQvl_Export exporter(false);
    cQvl_Import importer(false);
    KivHost_SetCurrentFolder(home.Root());
    ASSERT_TRUE(exporter.WriteNativeFile(p, "settings.qvlp", true));
    const uint32_t goneId = p->topLayer->id;
    KivHandle kept = p->bottomLayer->pixels;
    delete p->topLayer;
    const auto before = FileNames(PicFolder());
    KivHost_SetCurrentFolder(home.Root());
    c_QvlPic* now = importer.RestoreNative(p, "settings.qvlp");
    ASSERT_NE(now, p);
    EXPECT_EQ(now->bottomLayer->pixels, kept);
    c_QvlLayer* gone = now->FindLayer(goneId);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->pixels, nullptr);
    EXPECT_EQ(FileNames(PicFolder()), before); // nothing rewritten
}

TEST_F(WholePicture, SavepointSetChangeGoBackDestroyBitForBit) {
    c_QvlPic* p = Pic();
    const PicState atSet = StateOf(p);
    const std::vector<uint8_t> headAtSet = HeaderBytes(p);
    ASSERT_TRUE(QvlSavepoint_Do(1));
    EXPECT_EQ(Pic()->savepoint, 1);
    EXPECT_TRUE(fs::exists(PicFolder() + "/Savepoints/1.qvlp"));
    // Change pixels and header.
    RandomStroke();
    RepaintAll();
    Pic()->paperR = 0.125f;
    Pic()->bottomLayer->SetName("Changed");
    const PicState changed = StateOf(Pic());
    ASSERT_FALSE(changed == atSet);
    ASSERT_TRUE(QvlSavepoint_Do(2));
    EXPECT_TRUE(StateOf(Pic()) == atSet);
    EXPECT_EQ(HeaderBytes(Pic()), headAtSet);
    EXPECT_EQ(Pic()->savepoint, 1);
    // Going back is itself undone.
    Undo()->UndoRedo(0);
    EXPECT_TRUE(StateOf(Pic()) == changed);
    Undo()->UndoRedo(1);
    EXPECT_TRUE(StateOf(Pic()) == atSet);
    // Destroyed: the flag, the file and its folder go; going back does nothing then.
    ASSERT_TRUE(QvlSavepoint_Do(3));
    EXPECT_EQ(Pic()->savepoint, 0);
    EXPECT_FALSE(fs::exists(PicFolder() + "/Savepoints"));
    c_QvlPic* before = Pic();
    const int32_t undos = Undo()->undoCount, redos = Undo()->redoCount;
    ASSERT_TRUE(QvlSavepoint_Do(2));
    EXPECT_EQ(Pic(), before);
    EXPECT_EQ(Undo()->undoCount, undos);
    EXPECT_EQ(Undo()->redoCount, redos);
}

TEST_F(WholePicture, ASavepointThatCannotBeWrittenLeavesTheFlagClearAndSaysSo) {
    KivWindowInfo_ResetForTests();
    std::ofstream(PicFolder() + "/Savepoints") << "in the way";
    EXPECT_FALSE(QvlSavepoint_Do(1));
    EXPECT_EQ(Pic()->savepoint, 0);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    EXPECT_STREQ(KivWindowInfo_LastTextForTests(), kQvlSavepointFailedMessage);
}

// A full disk while the restored picture is saved: the old files stay and load; the picture
// in memory keeps its changes for the next save.
TEST_F(WholePicture, AFullDiskDuringARestoreLeavesTheOldFolder) {
    c_QvlPic* p = Pic();
    const PicState written = StateOf(p);
    cQvl_Export exporter(false);
    cQvl_Import importer(false);
    KivHost_SetCurrentFolder(home.Root());
    ASSERT_TRUE(exporter.WriteNativeFile(p, "back.qvlp", false));
    PaintRect(p->NewGfxLayer(), rng, 0, 0, p->width, p->height);
    ASSERT_TRUE(p->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    const PicState onDisk = StateOf(p);
    const std::string folder = p->GetFolderName();
    c_QvlPic* now = nullptr;
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit l = saved;
        l.rlim_cur = 64; // below every layer file
        setrlimit(RLIMIT_FSIZE, &l);
        now = QvlWholePicture_Restore(&importer, p, home.Path("back.qvlp"));
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    ASSERT_NE(now, p);
    EXPECT_TRUE(StateOf(now).layers == written.layers);
    std::unique_ptr<c_QvlPic> back = Reread(folder);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(StateOf(back.get()).layers == onDisk.layers);
    ASSERT_TRUE(now->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    back = Reread(folder);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(StateOf(back.get()).layers == written.layers);
}

// The old picture object is gone after a whole-picture restore: the moves that follow, with
// their rewrites, use only the new one (under AddressSanitizer any touch of the old one
// fails this test).
TEST_F(WholePicture, MovesAfterARestoreTouchOnlyTheNewPicture) {
    c_QvlPic* p = Pic();
    p->undo->AddStep(kQvlUndoSettings, 0);
    p->paperG = 0.75f;
    const PicState a = SeenState(p);
    RepaintAll();
    const PicState b = SeenState(Pic());
    c_QvlPic* old = Pic();
    Undo()->UndoRedo(0); // kind 2 restored, then its neighbour (kind 3) rewrites the moved step
    EXPECT_NE(Pic(), old);
    EXPECT_TRUE(SeenState(Pic()) == a);
    old = Pic();
    Undo()->UndoRedo(0); // kind 3 restored
    EXPECT_NE(Pic(), old);
    Undo()->UndoRedo(1);
    EXPECT_TRUE(SeenState(Pic()) == a);
    Undo()->UndoRedo(1);
    EXPECT_TRUE(SeenState(Pic()) == b);
    EXPECT_EQ(Undo()->pic, Pic());
}

// A child undoing a whole-picture step and going back to the savepoint, killed at random
// moments: the folder always loads as one of the states it moves between, whole.
TEST_F(WholePicture, AKilledRestoreLeavesAFolderThatLoads) {
    c_QvlPic* p = Pic();
    ASSERT_TRUE(QvlSavepoint_Do(1));
    const PicState atSavepoint = StateOf(Pic());
    Pic()->undo->AddStep(kQvlUndoWhole, 0);
    PaintRect(Pic()->NewGfxLayer(), rng, 0, 0, p->width, p->height);
    RepaintAll();
    ASSERT_TRUE(Pic()->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    const PicState present = StateOf(Pic());
    const std::string folder = Pic()->GetFolderName();
    // One cycle of the child's work, timed, so that kills fall anywhere in the first ones.
    auto cycle = [&] {
        Undo()->UndoRedo(0);
        Undo()->UndoRedo(1);
        QvlSavepoint_Do(2);
        Undo()->UndoRedo(0);
    };
    const auto t0 = std::chrono::steady_clock::now();
    cycle();
    const auto oneCycle =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    const uint32_t span = uint32_t(std::max<int64_t>(2 * oneCycle, 100));
    std::vector<PicState> states{atSavepoint, present};
    {
        // The states the cycle passes through, in this process.
        for (int i = 0; i < 2; ++i) {
            Undo()->UndoRedo(0);
            states.push_back(StateOf(Pic()));
            Undo()->UndoRedo(1);
            states.push_back(StateOf(Pic()));
        }
        ASSERT_TRUE(Pic()->Save(QvlSaveLayers::kWrite, QvlUnload::kKeep));
    }
    std::mt19937 timing(4321);
    // Fewer under the sanitizers, whose forked children start slowly.
    const int rounds = kUnderSanitizer ? 10 : 40;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            cycle(); // first touches of memory outside the kill's timing
            if (write(fds[1], "s", 1) != 1) _exit(1);
            for (;;) cycle();
        }
        char started = 0;
        ASSERT_EQ(read(fds[0], &started, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(timing() % span));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::unique_ptr<c_QvlPic> back = Reread(folder);
        ASSERT_NE(back, nullptr) << "round " << round;
        const PicState s = StateOf(back.get());
        bool known = false;
        for (const PicState& k : states) known = known || s.layers == k.layers;
        ASSERT_TRUE(known) << "round " << round;
    }
    close(fds[0]);
    close(fds[1]);
}

// The command asks for the busy message first and works on the next call; without a desktop
// (no message to show) it works at once.
TEST_F(WholePicture, TheSavepointCommandWorksBehindTheBusyMessage) {
    KivMouseZone zone;
    zone.id = 600;
    zone.intArg = 1;
    new cKiv_Desktop(nullptr);
    SavepointAction(nullptr, &zone);
    EXPECT_EQ(gKiv_Desktop->GetBusyState(), 2);
    EXPECT_EQ(Pic()->savepoint, 0);
    KivDesktop_ResetForTests();
    SavepointAction(nullptr, &zone);
    EXPECT_EQ(Pic()->savepoint, 1);
    EXPECT_TRUE(fs::exists(PicFolder() + "/Savepoints/1.qvlp"));
}
