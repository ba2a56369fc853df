// The drawings' folder, or a folder above it, moved from under a run that holds its locks:
// no save goes into whatever stands at the path now (nothing, the path made again, another
// run's folders, a copy put back), each fails naming the folder that moved, and the strokes
// stay; the settings are written while the data folder's lock still stands at its path, and
// refused where it moved too. Once the folder is put back, the drawing is saved whole with
// every stroke.
//
// A drawing's own folder moved, deleted or replaced: its undo step makes nothing, and the quit
// writes the whole drawing into a new folder at its path, or nothing into another folder there.
// The drawings' folder copied back from another disk: the quit takes it back where it holds what
// the run read, and a power cut anywhere in those saves loses no saved stroke.
#include "app/tests/WimblecrawMovedFolders.h"
#include "app/tests/WimblecrawPortfolioScene.h"

#include "host/HostInstance.h"
#include "host/HostText.h"
#include "host/testing/KivTestOtherDisk.h"
#include "host/testing/KivTestPowerCut.h"
#include "picture/QvlUndo.h"
#include "picture/QvlSaveFailure.h"
#include "picture/tests/QvlSaveFailurePrint.h"
#include "platform/KivGrund.h"
#include "ui/tests/KivTestDesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What stands at the path once the folder moved.
enum class AtThePath {
    Nothing,
    AnotherRun,
    ACopy,                  // holding what the run last wrote
    AnOlderCopy,            // made before the run's last save
    ACopyWithAnotherStroke, // one layer file's bytes changed, the headers as the run wrote them
    ACopyAnotherRunHeld,    // another run locked it since: its mark there
};

// The files of a folder put back ending in `suffix`, by path.
std::vector<std::string> FilesEndingIn(const std::string& root, const std::string& suffix) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = e.path().string();
        if (path.size() > suffix.size() && path.ends_with(suffix)) files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Case {
    const char* name;
    KivMovedFolder moved;
    AtThePath there;
    bool settingsSaved; // the data folder's lock still stands at its path
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// A run holding its locks as the program does, on a portfolio of small drawings.
class LockedRun : public WimblecrawPortfolio {
public:
    KivScriptedHost host;
    void SetUp() override {
        WimblecrawPortfolio::SetUp();
        Launch(&host);
        // The locks the program takes before its launch reads any file.
        KivGrund_SetSingleRun(kKivFolder_AppSupport2, wimblecraw::kSettingsFolder, "Wimblecraw");
        KivGrund_SetSingleRunDrawings(kKivFolder_AppSupport, wimblecraw::kPortfolioFolder);
        ASSERT_TRUE(KivGrund_TakeRunLock());
        Restart();
    }
    void TearDown() override {
        KivGrund_ReleaseRunLock();
        KivGrund_SetSingleRun(-1, "", "");
        KivGrund_SetSingleRunDrawings(-1, "");
        KivTest_DeleteDesktop();
        Unlaunch();
        WimblecrawPortfolio::TearDown();
    }
    void Restart() {
        NewProcess();
        KivHost_SetCurrentFolder(home.Root());
    }
    // A stroke as one opaque pixel at `x` of the first row of the top layer.
    static void Paint(c_QvlPic* pic, int32_t x) {
        c_QvlLayer* l = pic->GetTopLayer();
        l->Pack(false);
        KivHandle_Ptr<float>(l->pixels)[4 * x + 3] = 1.0f;
        l->SetChanged(true);
        l->Pack(true);
    }
    static bool Painted(c_QvlPic* pic, int32_t x) {
        c_QvlLayer* l = pic->GetTopLayer();
        l->Pack(false);
        return KivHandle_Ptr<float>(l->pixels)[4 * x + 3] > 0.0f;
    }
    std::string PortfolioFolder() const {
        return home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
    }
    // A first run's drawing, stroked at x 1 and saved by its quit, read by the next start and
    // stroked at x 2 (not saved); null when there is none.
    c_QvlPic* DrawingReadAtTheStart() {
        StartUpWithSettings();
        if (!portfolio->currentPic) return nullptr;
        Paint(portfolio->currentPic, 1);
        EXPECT_EQ(wimblecraw::OnQuit(), 1);
        Restart();
        StartUpWithSettings();
        if (c_QvlPic* pic = portfolio->currentPic) Paint(pic, 2);
        return portfolio->currentPic;
    }
    // The next start on the same home: its one drawing shows the strokes at `xs`.
    void NextStartShows(std::initializer_list<int32_t> xs) {
        Restart();
        StartUpWithSettings();
        ASSERT_NE(portfolio->currentPic, nullptr);
        EXPECT_EQ(portfolio->CountPics(), 1);
        for (int32_t x : xs)
            EXPECT_TRUE(Painted(portfolio->currentPic, x)) << "the stroke at " << x << " is lost";
    }
};

class MovedFolders : public LockedRun, public ::testing::WithParamInterface<Case> {};

} // namespace

TEST_P(MovedFolders, NoSaveGoesWhereTheFolderWasAndOnceItIsBackEveryStrokeIsSaved) {
    const Case& c = GetParam();
    const std::string share = home.Path(".local/share");
    const std::string folder = share + "/" + c.moved.folder;
    const std::string older = home.Path("older");
    StartUpWithSettings();
    c_QvlPic* pic = portfolio->currentPic;
    ASSERT_NE(pic, nullptr);
    Paint(pic, 1);
    ASSERT_TRUE(portfolio->SaveHeader(false)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    if (c.there == AtThePath::AnOlderCopy) fs::copy(folder, older, fs::copy_options::recursive);
    Paint(pic, 4);
    ASSERT_TRUE(portfolio->SaveHeader(false)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    ASSERT_TRUE(wimblecraw::SaveSettings());
    Paint(pic, 2);

    fs::rename(folder, folder + ".moved");
    if (c.there == AtThePath::AnotherRun) {
        KivTestHome::Put(share + "/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1/Pic.Head", "its");
        KivTestHome::Put(share + "/Kivlane/Wbc/DATA2.BIN", "its");
    }
    if (c.there == AtThePath::AnOlderCopy) fs::rename(older, folder);
    if (c.there == AtThePath::ACopy || c.there == AtThePath::ACopyWithAnotherStroke ||
        c.there == AtThePath::ACopyAnotherRunHeld)
        fs::copy(folder + ".moved", folder, fs::copy_options::recursive);
    if (c.there == AtThePath::ACopyWithAnotherStroke) {
        const std::vector<std::string> maps = FilesEndingIn(folder, ".LayMap");
        ASSERT_FALSE(maps.empty());
        std::string bytes = KivTestHome::Get(maps.front());
        bytes.back() = char(bytes.back() ^ 1);
        KivTestHome::Put(maps.front(), bytes);
    }
    if (c.there == AtThePath::ACopyAnotherRunHeld)
        KivTestHome::Put(folder + "/" + kKivHostRunMarkName, "another run's\n");
    std::map<std::string, std::string> before = KivTest_Tree(share);

    if (c.there == AtThePath::ACopy) {
        // Holding what the run last wrote, no other run having held it: taken back by the
        // first save that meets it, and locked.
        EXPECT_TRUE(portfolio->SaveHeader(false))
            << "a copy holding what the run wrote was refused: "
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
        EXPECT_EQ(KivHost_LockedFolderMoved(folder), "") << "the copy at its path is not locked";
        EXPECT_TRUE(wimblecraw::SaveSettings());
        fs::remove_all(folder + ".moved");
        NextStartShows({1, 2, 4});
        return;
    }

    EXPECT_FALSE(portfolio->SaveHeader(false)) << "a save went into the folder at the path";
    const QvlSaveFailure failure = portfolio->LastSaveFailure();
    EXPECT_EQ(failure.picture, "Drawing 1");
    EXPECT_EQ(failure.reason, KivFilFailure::kMoved) << QvlSaveFailure_Lines(failure);
    EXPECT_EQ(failure.inTheWay, KivHost_Utf8ToMacRoman(folder)) << "not the folder that moved";
    EXPECT_TRUE(Painted(pic, 2)) << "the stroke not saved was dropped";
    if (c.there != AtThePath::Nothing && c.there != AtThePath::AnotherRun) {
        // Nor does the quit take a copy holding other files: it asks.
        KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
        EXPECT_EQ(wimblecraw::OnQuit(), 0) << "the quit took the folder at the path and went on";
        EXPECT_TRUE(wimblecraw::UnsavedWorkFailure().notTheOneRead)
            << wimblecraw::UnsavedWorkQuestionText();
    }
    EXPECT_EQ(wimblecraw::SaveSettings(), c.settingsSaved);
    if (!c.settingsSaved) {
        const QvlSaveFailure settings = wimblecraw::SettingsFailure();
        EXPECT_EQ(settings.reason, KivFilFailure::kMoved);
        EXPECT_EQ(settings.inTheWay, KivHost_Utf8ToMacRoman(folder));
    }
    std::map<std::string, std::string> after = KivTest_Tree(share);
    // The settings' own folder, where they are written.
    if (c.settingsSaved)
        for (auto* tree : {&before, &after})
            std::erase_if(
                *tree, [](const auto& entry) { return entry.first.rfind("Kivlane/Wbc", 0) == 0; });
    EXPECT_TRUE(after == before) << "something was written at the moved folder's path or into it";

    if (c.there != AtThePath::Nothing) fs::remove_all(folder);
    fs::rename(folder + ".moved", folder);
    EXPECT_TRUE(portfolio->SaveHeader(true)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    EXPECT_TRUE(wimblecraw::SaveSettings());
    NextStartShows({1, 2, 4});
}

namespace {

const Case kCases[] = {
    {"ItsParentMoved", kKivMovedStuff, AtThePath::Nothing, true},
    {"KivlaneMoved", kKivMovedKivlane, AtThePath::Nothing, false},
    {"KivlaneMovedAndAnotherRunThere", kKivMovedKivlane, AtThePath::AnotherRun, false},
    {"ReplacedByACopy",
     {"the drawings' folder replaced by a copy", "Kivlane/Wimblecraw_Stuff/Portfolio"},
     AtThePath::ACopy,
     true},
    {"ReplacedByAnOlderCopy",
     {"the drawings' folder replaced by an older copy", "Kivlane/Wimblecraw_Stuff/Portfolio"},
     AtThePath::AnOlderCopy,
     true},
    {"ReplacedByACopyWithAnotherStroke",
     {"the drawings' folder replaced by a copy with another stroke",
      "Kivlane/Wimblecraw_Stuff/Portfolio"},
     AtThePath::ACopyWithAnotherStroke,
     true},
    {"ReplacedByACopyAnotherRunHeld",
     {"the drawings' folder replaced by a copy another run held",
      "Kivlane/Wimblecraw_Stuff/Portfolio"},
     AtThePath::ACopyAnotherRunHeld,
     true},
};

// A case's name as the test's.
template <typename C> std::string CaseName(const ::testing::TestParamInfo<C>& info) {
    return info.param.name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(, MovedFolders, ::testing::ValuesIn(kCases), CaseName<Case>);

namespace {

// What happens to the drawing's own folder, "Portfolio/Noname_1", under the run.
enum class DrawingFolder {
    kMoved,                // moved into the home
    kDeleted,              // deleted with all it held
    kAnother,              // moved, and another drawing's folder put at its path
    kAnotherWithItsHeader, // moved, and another home's of the same header put at its path
    kCopy,                 // moved, and a copy of it put at its path
};

struct DrawingCase {
    const char* name;
    DrawingFolder change;
    bool headerDirty; // the stroke after the change comes with a change of the header too
};

void PrintTo(const DrawingCase& c, std::ostream* os) {
    *os << c.name;
}

class MovedDrawingFolder : public LockedRun, public ::testing::WithParamInterface<DrawingCase> {};

} // namespace

// The drawing read at the start from its own folder, a stroke, the folder moved, deleted or
// replaced, a stroke (its undo step) and the quit. The undo step never makes the folder again;
// gone or copied back, the quit writes the whole drawing into the folder at its path, which the
// next start shows with every stroke, and leaves the moved folder as it was. Another drawing's
// folder at the path is written into by nothing: the quit asks, saying that folder is not the
// one the program used.
TEST_P(MovedDrawingFolder, TheQuitWritesTheWholeDrawingOrNothingIntoAnotherFolderAtItsPath) {
    const DrawingCase& c = GetParam();
    const std::string folder = PortfolioFolder() + "/Noname_1";
    const std::string away = home.Path("Noname_1.moved");
    c_QvlPic* pic = DrawingReadAtTheStart();
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->GetFolderName(), "/Noname_1");

    switch (c.change) {
    case DrawingFolder::kMoved:
        fs::rename(folder, away);
        break;
    case DrawingFolder::kDeleted:
        fs::remove_all(folder);
        break;
    case DrawingFolder::kAnother:
        fs::rename(folder, away);
        KivTestHome::Put(folder + "/Pic.Head", "another drawing's");
        break;
    case DrawingFolder::kAnotherWithItsHeader: {
        // A drawing of the same size made with the defaults has the same header; a stroke
        // of its own is in one layer file.
        fs::rename(folder, away);
        fs::copy(away, folder, fs::copy_options::recursive);
        const std::vector<std::string> maps = FilesEndingIn(folder, ".LayMap");
        ASSERT_FALSE(maps.empty());
        std::string bytes = KivTestHome::Get(maps.back());
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x40);
        KivTestHome::Put(maps.back(), bytes);
        ASSERT_EQ(KivTestHome::Get(folder + "/Pic.Head"), KivTestHome::Get(away + "/Pic.Head"));
        break;
    }
    case DrawingFolder::kCopy:
        fs::rename(folder, away);
        fs::copy(away, folder, fs::copy_options::recursive);
        break;
    }
    const bool gone = c.change == DrawingFolder::kMoved || c.change == DrawingFolder::kDeleted;
    const bool another =
        c.change == DrawingFolder::kAnother || c.change == DrawingFolder::kAnotherWithItsHeader;
    const std::map<std::string, std::string> awayBefore = KivTest_Tree(away);
    const std::map<std::string, std::string> atThePathBefore = KivTest_Tree(folder);
    Paint(pic, 3);
    QvlUndo_ResetForTests(); // nothing told yet by an earlier case
    pic->undo->AddStep(kQvlUndoSettings, 0);
    if (gone) {
        EXPECT_FALSE(fs::exists(folder)) << "the undo step made the folder again";
        // The box says what the next save does, not to put back a folder it does not need.
        const std::string told =
            KivWindowInfo_LastTextForTests() ? KivWindowInfo_LastTextForTests() : "";
        EXPECT_NE(told.find("writes it whole\rinto a new folder there"), std::string::npos)
            << "the undo step's box does not say the drawing is written anew: " << told;
        EXPECT_EQ(told.find("put that folder back"), std::string::npos)
            << "the undo step's box asks for a folder the quit does not need: " << told;
    } else if (another) {
        EXPECT_TRUE(KivTest_Tree(folder) == atThePathBefore) << "the undo step wrote into it";
    }
    if (c.headerDirty) pic->SetCloneSource(5.0f, 6.0f);

    // Asked in the window where the quit cannot save.
    if (another) KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
    const int32_t quit = wimblecraw::OnQuit();
    EXPECT_TRUE(KivTest_Tree(away) == awayBefore) << "the quit wrote into the moved folder";
    if (another) {
        EXPECT_EQ(quit, 0) << "the quit went on";
        const QvlSaveFailure& failure = wimblecraw::UnsavedWorkFailure();
        EXPECT_EQ(failure.reason, KivFilFailure::kMoved) << QvlSaveFailure_Lines(failure);
        EXPECT_EQ(failure.inTheWay, KivHost_Utf8ToMacRoman(folder)) << "not the drawing's folder";
        EXPECT_NE(wimblecraw::UnsavedWorkQuestionText().find(
                      "\rwas replaced while the program ran\rby a folder holding other files."),
                  std::string::npos)
            << wimblecraw::UnsavedWorkQuestionText();
        EXPECT_TRUE(KivTest_Tree(folder) == atThePathBefore) << "the quit wrote into it";
        return;
    }
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(KivGrund_ExitStatus(), 0) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    NextStartShows({1, 2, 3});
    ASSERT_NE(portfolio->currentPic, nullptr);
    EXPECT_FALSE(KivWindowInfo_LastTextForTests()) << KivWindowInfo_LastTextForTests();
    EXPECT_EQ(portfolio->currentPic->GetFolderName(), "/Noname_1");
    EXPECT_EQ(portfolio->currentPic->CountLayers(), wimblecraw::kDrawingLayers);
    if (c.headerDirty) {
        float cx = 0, cy = 0;
        portfolio->currentPic->GetCloneSource(&cx, &cy);
        EXPECT_EQ(cx, 5.0f) << "the header's change is lost";
        EXPECT_EQ(cy, 6.0f);
    }
}

namespace {

const DrawingCase kDrawingCases[] = {
    {"Moved", DrawingFolder::kMoved, false},
    {"MovedWithTheHeaderChanged", DrawingFolder::kMoved, true},
    {"Deleted", DrawingFolder::kDeleted, false},
    {"DeletedWithTheHeaderChanged", DrawingFolder::kDeleted, true},
    {"AnotherDrawingsFolderAtItsPath", DrawingFolder::kAnother, true},
    {"AnotherHomesFolderOfTheSameHeaderAtItsPath", DrawingFolder::kAnotherWithItsHeader, false},
    {"ACopyAtItsPath", DrawingFolder::kCopy, false},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(, MovedDrawingFolder, ::testing::ValuesIn(kDrawingCases),
                         CaseName<DrawingCase>);

namespace {

struct PutBackCase {
    const char* name;
    bool holdsWhatWasRead; // else one drawing's header there is another's
};

void PrintTo(const PutBackCase& c, std::ostream* os) {
    *os << c.name;
}

class PortfolioFromAnotherDisk : public LockedRun,
                                 public ::testing::WithParamInterface<PutBackCase> {};

} // namespace

// A stroke saved on leaving the window, the drawings' folder moved to another disk and copied
// back (a stick, a backup), a stroke and the quit. Holding what the run read, the folder is
// taken as the run's own again, locked against another start, and the quit saves every stroke;
// holding other files, nothing is written into it and the quit asks, saying so.
TEST_P(PortfolioFromAnotherDisk, TheQuitTakesItBackOnlyWhereItHoldsWhatTheRunRead) {
    const PutBackCase& c = GetParam();
    KivTestOtherDisk disk(home.Root());
    if (disk.folder.empty()) GTEST_SKIP() << disk.why;
    const std::string folder = PortfolioFolder();
    KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
    StartUpWithSettings();
    c_QvlPic* pic = portfolio->currentPic;
    ASSERT_NE(pic, nullptr);
    Paint(pic, 1);
    ASSERT_TRUE(portfolio->SaveHeader(true)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    pic->Load();

    KivTest_MoveByCopy(folder, disk.folder + "/Portfolio");
    KivTest_MoveByCopy(disk.folder + "/Portfolio", folder);
    if (!c.holdsWhatWasRead) KivTestHome::Put(folder + "/Noname_1/Pic.Head", "another's");
    const std::map<std::string, std::string> before = KivTest_Tree(folder);
    Paint(pic, 2);
    gKiv_Desktop->Quit();
    if (!c.holdsWhatWasRead) {
        EXPECT_FALSE(gKiv_Desktop->IsQuitting()) << "the quit went on";
        EXPECT_EQ(wimblecraw::UnsavedWorkFailure().reason, KivFilFailure::kMoved);
        EXPECT_TRUE(wimblecraw::UnsavedWorkFailure().notTheOneRead)
            << wimblecraw::UnsavedWorkQuestionText();
        EXPECT_TRUE(KivTest_Tree(folder) == before) << "the quit wrote into the folder there";
        return;
    }
    EXPECT_TRUE(gKiv_Desktop->IsQuitting())
        << "the quit asked: " << wimblecraw::UnsavedWorkQuestionText();
    EXPECT_EQ(KivGrund_ExitStatus(), 0);
    EXPECT_EQ(KivHost_LockedFolderMoved(folder), "") << "the folder at its path is not locked";
    NextStartShows({1, 2});
}

namespace {

const PutBackCase kPutBackCases[] = {
    {"HoldingWhatTheRunRead", true},
    {"HoldingADrawingOfAnother", false},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(, PortfolioFromAnotherDisk, ::testing::ValuesIn(kPutBackCases),
                         CaseName<PutBackCase>);

namespace {

// What the quit's save meets.
enum class CutChange {
    kDrawingDeleted,         // the drawing's folder deleted: written whole into a new one
    kPortfolioCopiedBack,    // the drawings' folder copied back from another disk: taken back
    kDrawingFolderCopiedBack // the drawing's own folder copied away and back: taken back
};

struct CutCase {
    const char* name;
    CutChange change;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

// The quit's save after a folder went from under the run, replayed as a power cut (or a kill
// of a run on a disk that keeps its cache) after each of its file calls would leave the disk.
class FolderSaveCut : public LockedRun, public ::testing::WithParamInterface<CutCase> {
public:
    static void SetUpTestSuite() { KivTest_HomesInMemory(); } // a start after every call
    // The next start, after the disk was rebuilt in place: its locks taken anew.
    void NextStart() {
        KivGrund_ReleaseRunLock();
        ASSERT_TRUE(KivGrund_TakeRunLock());
        Restart();
        StartUpWithSettings();
    }
};

} // namespace

// A drawing read at the start, a stroke, its folder deleted (the quit writes it whole into a new
// folder), or the drawings' folder copied back from another disk or the drawing's own folder
// copied away and back (the quit takes it back, writing the run's mark into the drawings'
// folder, and saves there), and the quit: after every cut the next start finds the drawing whole
// or, where the disk held none of it, none; with the stroke saved before, and with the quit's once
// the quit returned.
TEST_P(FolderSaveCut, AnywhereInTheQuitsSaveLosesNoSavedStroke) {
    const CutCase& c = GetParam();
    const bool takenBack = c.change != CutChange::kDrawingDeleted;
    KivTestOtherDisk disk(home.Root());
    if (c.change == CutChange::kPortfolioCopiedBack && disk.folder.empty())
        GTEST_SKIP() << disk.why;
    const std::string portfolioFolder = PortfolioFolder();
    c_QvlPic* pic = DrawingReadAtTheStart();
    ASSERT_NE(pic, nullptr);
    const int32_t id = pic->uniqueId;
    switch (c.change) {
    case CutChange::kPortfolioCopiedBack:
        KivTest_MoveByCopy(portfolioFolder, disk.folder + "/Portfolio");
        KivTest_MoveByCopy(disk.folder + "/Portfolio", portfolioFolder);
        break;
    case CutChange::kDrawingFolderCopiedBack:
        // Kept away while the copy is made, so that the copy is another folder.
        fs::rename(portfolioFolder + "/Noname_1", home.Path("Noname_1.away"));
        fs::copy(home.Path("Noname_1.away"), portfolioFolder + "/Noname_1",
                 fs::copy_options::recursive);
        break;
    case CutChange::kDrawingDeleted:
        fs::remove_all(portfolioFolder + "/Noname_1");
        break;
    }
    KivTestDiskTrace trace(home.Root());
    EXPECT_EQ(wimblecraw::OnQuit(), 1);
    trace.Mark("the quit");
    trace.Stop();
    ASSERT_EQ(KivGrund_ExitStatus(), 0) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    for (size_t at = 0; at < trace.Steps(); ++at)
        for (KivTestCut cut : kKivTestCuts) {
            trace.Rebuild(at, cut);
            NextStart();
            const std::string when = "after " + trace.Describe(at) + ", " + KivTest_CutName(cut);
            const bool quit = trace.MarkedBy(at, "the quit");
            c_QvlPic* drawing = portfolio->FindPic(id);
            if (takenBack || quit) {
                ASSERT_NE(drawing, nullptr) << when << ": it is gone";
            }
            if (!drawing) continue;
            ASSERT_TRUE(portfolio->SelectPic(drawing)) << when;
            EXPECT_TRUE(Painted(drawing, 1)) << when << ": the stroke saved before is lost";
            if (quit || !takenBack) {
                EXPECT_TRUE(Painted(drawing, 2)) << when << ": the quit's stroke is lost";
            }
        }
}

namespace {

const CutCase kCutCases[] = {
    {"TheDrawingsFolderDeleted", CutChange::kDrawingDeleted},
    {"TheDrawingsFolderCopiedBackFromAnotherDisk", CutChange::kPortfolioCopiedBack},
    {"TheDrawingsOwnFolderCopiedAwayAndBack", CutChange::kDrawingFolderCopiedBack},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(, FolderSaveCut, ::testing::ValuesIn(kCutCases), CaseName<CutCase>);

namespace {

struct AnewCase {
    const char* name;
    bool copiedBack; // the folder copied away and back (taken back), else deleted
};

void PrintTo(const AnewCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawingWrittenWhole : public LockedRun, public ::testing::WithParamInterface<AnewCase> {};

} // namespace

// A drawing read at the start with a savepoint and an undo step; its folder deleted (the save
// makes it anew) or copied away and back (the save takes it back); a save on leaving the
// window. The drawing is written whole there, and the undo steps and savepoint of the folder
// the run had are forgotten: none is read from a folder that does not hold them as written.
TEST_P(DrawingWrittenWhole, ItsUndoStepsAndSavepointAreForgotten) {
    const AnewCase& c = GetParam();
    const std::string folder = PortfolioFolder() + "/Noname_1";
    c_QvlPic* pic = DrawingReadAtTheStart();
    ASSERT_NE(pic, nullptr);
    ASSERT_TRUE(QvlSavepoint_Do(1)) << "no savepoint could be made";
    ASSERT_EQ(pic->savepoint, 1);
    Paint(pic, 3);
    pic->undo->AddStep(kQvlUndoSettings, 0);
    ASSERT_GT(pic->undo->UndoCount(), 0) << "no undo step was written";
    if (c.copiedBack) {
        // Kept away while the copy is made, so that the copy is another folder.
        fs::rename(folder, home.Path("Noname_1.away"));
        fs::copy(home.Path("Noname_1.away"), folder, fs::copy_options::recursive);
    } else {
        fs::remove_all(folder);
    }
    EXPECT_TRUE(portfolio->SaveHeader(false)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    EXPECT_EQ(pic->undo->UndoCount(), 0) << "undo still offers the steps of the folder it had";
    EXPECT_EQ(pic->savepoint, 0) << "the savepoint of the folder it had is still offered";
    EXPECT_TRUE(KivHost_LockedFolderMoved(PortfolioFolder()).empty());
    NextStartShows({1, 2, 3});
}

namespace {

const AnewCase kAnewCases[] = {
    {"ItsFolderDeleted", false},
    {"ItsFolderCopiedAwayAndBack", true},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(, DrawingWrittenWhole, ::testing::ValuesIn(kAnewCases),
                         CaseName<AnewCase>);

namespace {

struct FirstEntryCase {
    const char* name;
    bool readAtTheStart; // else made by this run and not saved yet
};

void PrintTo(const FirstEntryCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplacedBeforeItsFirstEntry : public LockedRun,
                                    public ::testing::WithParamInterface<FirstEntryCase> {};

} // namespace

// A drawing whose folder is replaced before this run first enters it: one read at the start and
// not opened yet (another home's folder of the same header put at its path), or one this run
// added and has not opened (another drawing's folder put there). Its folder's identity is the
// one the start's read or the making took: going to it and saving it write nothing into the
// folder at its path, and the save fails.
TEST_P(ReplacedBeforeItsFirstEntry, NothingIsWrittenIntoTheFolderAtItsPath) {
    const FirstEntryCase& c = GetParam();
    c_QvlPic* second = nullptr;
    if (c.readAtTheStart) {
        StartUpWithSettings();
        c_QvlPic* first = portfolio->currentPic;
        ASSERT_NE(first, nullptr);
        c_QvlPic* made = Picture(48, 32, false);
        ASSERT_TRUE(portfolio->SelectPic(made));
        Paint(made, 1);
        ASSERT_TRUE(portfolio->SelectPic(first))
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
        const int32_t id = made->uniqueId;
        EXPECT_EQ(wimblecraw::OnQuit(), 1);
        Restart();
        StartUpWithSettings();
        second = portfolio->FindPic(id);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(second, portfolio->currentPic) << "the second drawing is open already";
    } else {
        StartUpWithSettings();
        // Added as the import adds one, not opened.
        second = new c_QvlPic(48, 32);
        portfolio->AddPic(second, kQvlPicAtEnd);
        ASSERT_NE(portfolio->currentPic, second);
    }
    const std::string folder = PortfolioFolder() + second->GetFolderName();
    const std::string away = home.Path("away");
    fs::rename(folder, away);
    if (c.readAtTheStart) {
        fs::copy(away, folder, fs::copy_options::recursive);
        const std::vector<std::string> maps = FilesEndingIn(folder, ".LayMap");
        ASSERT_FALSE(maps.empty());
        for (const std::string& map : maps) {
            std::string bytes = KivTestHome::Get(map);
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x40);
            KivTestHome::Put(map, bytes);
        }
    } else {
        KivTestHome::Put(folder + "/Pic.Head", "another drawing's");
    }
    const std::map<std::string, std::string> there = KivTest_Tree(folder);
    portfolio->SelectPic(second);
    const bool current = portfolio->currentPic == second;
    if (current) second->dirty = 1;
    if (current && second->GetTopLayer() && second->GetTopLayer()->pixels) Paint(second, 5);
    const bool saved = portfolio->SaveHeader(false);
    EXPECT_TRUE(KivTest_Tree(folder) == there)
        << "the folder at the drawing's path was written into";
    if (current) {
        EXPECT_FALSE(saved) << "the drawing was saved into the folder at its path";
        EXPECT_EQ(portfolio->LastSaveFailure().reason, KivFilFailure::kMoved)
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    }
}

namespace {

const FirstEntryCase kFirstEntryCases[] = {
    {"ReadAtTheStart", true},
    {"AddedByThisRun", false},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(, ReplacedBeforeItsFirstEntry, ::testing::ValuesIn(kFirstEntryCases),
                         CaseName<FirstEntryCase>);

namespace {

class RevertedDrawing : public LockedRun {};

} // namespace

// A drawing read at the start, a settings step and a change of its settings undone (a
// whole-picture restore, which makes a new picture object); its folder moved away and another
// drawing's put at its path: the restored picture keeps the folder's identity, so its save
// writes nothing into the other folder and fails naming it.
TEST_F(RevertedDrawing, TheRestoredPictureWritesNothingIntoAnotherFolderAtItsPath) {
    const std::string folder = PortfolioFolder() + "/Noname_1";
    c_QvlPic* pic = DrawingReadAtTheStart();
    ASSERT_NE(pic, nullptr);
    ASSERT_TRUE(portfolio->SaveHeader(false)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    pic->undo->AddStep(kQvlUndoSettings, 0);
    pic->SetCloneSource(5.0f, 6.0f);
    pic->undo->UndoRedo(0);
    c_QvlPic* restored = portfolio->currentPic;
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored, pic) << "the undo made no whole-picture restore";
    fs::rename(folder, home.Path("Noname_1.moved"));
    KivTestHome::Put(folder + "/Pic.Head", "another drawing's");
    const std::map<std::string, std::string> there = KivTest_Tree(folder);
    restored->dirty = 1;
    EXPECT_FALSE(portfolio->SaveHeader(false)) << "the restored picture saved into another folder";
    EXPECT_EQ(portfolio->LastSaveFailure().reason, KivFilFailure::kMoved);
    EXPECT_TRUE(KivTest_Tree(folder) == there) << "the other folder at its path was written into";
}

namespace {

class OlderCopyPutBack : public LockedRun {};

} // namespace

// Two drawings; the drawings' folder copied (a backup); a stroke on the second saved by going
// back to the first, which gives the second's pixels up; the folder moved away and the backup
// put at its path (restored); a stroke on the first and the quit. The backup's headers are the
// run's, but it holds the second drawing's older layer: nothing is written into it, the quit
// asks, saying it holds other files, and once the folder is back every stroke is saved.
TEST_F(OlderCopyPutBack, ADrawingNotInMemoryKeepsTheStrokeSavedBeforeTheCopyWasPutBack) {
    const std::string folder = PortfolioFolder(), backup = home.Path("backup"),
                      away = home.Path("moved");
    StartUpWithSettings();
    c_QvlPic* first = portfolio->currentPic;
    ASSERT_NE(first, nullptr);
    Paint(first, 1);
    c_QvlPic* second = Picture(48, 32, false);
    ASSERT_TRUE(portfolio->SelectPic(second));
    Paint(second, 1);
    ASSERT_TRUE(portfolio->SelectPic(first)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    ASSERT_TRUE(portfolio->SaveHeader(false)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    fs::copy(folder, backup, fs::copy_options::recursive);
    ASSERT_TRUE(portfolio->SelectPic(second));
    Paint(second, 2);
    ASSERT_TRUE(portfolio->SelectPic(first)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    ASSERT_FALSE(second->WholeInMemory());
    const int32_t secondId = second->uniqueId;

    fs::rename(folder, away);
    fs::rename(backup, folder);
    const std::map<std::string, std::string> before = KivTest_Tree(folder),
                                             awayBefore = KivTest_Tree(away);
    Paint(first, 3);
    KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
    EXPECT_EQ(wimblecraw::OnQuit(), 0) << "the quit took the older copy and went on";
    EXPECT_TRUE(KivTest_Tree(folder) == before) << "the quit wrote into the older copy";
    EXPECT_TRUE(KivTest_Tree(away) == awayBefore) << "the quit wrote into the moved folder";
    EXPECT_TRUE(wimblecraw::UnsavedWorkFailure().notTheOneRead)
        << wimblecraw::UnsavedWorkQuestionText();

    fs::remove_all(folder);
    fs::rename(away, folder);
    EXPECT_EQ(wimblecraw::OnQuit(), 1) << wimblecraw::UnsavedWorkQuestionText();
    Restart();
    StartUpWithSettings();
    c_QvlPic* read = portfolio->FindPic(secondId);
    ASSERT_NE(read, nullptr) << "the second drawing is gone";
    ASSERT_TRUE(portfolio->SelectPic(read));
    EXPECT_TRUE(Painted(read, 2)) << "the stroke saved before the copy was put back is lost";
}

namespace {

// What stands at the data folder's path once it moved, the drawings' folder staying.
enum class DataAtThePath { kNothing, kACopy, kAnotherHomes };

struct DataCase {
    const char* name;
    DataAtThePath there;
};

void PrintTo(const DataCase& c, std::ostream* os) {
    *os << c.name;
}

class MovedDataFolder : public LockedRun, public ::testing::WithParamInterface<DataCase> {};

} // namespace

// The data folder `Wbc` moved away under the run while the drawings' folder stays. Nothing at
// its path: the settings make it anew, locked. A copy of it (its mark this run's): taken back and
// locked, the settings written. Another home's (another run's mark): nothing is written into
// it, the settings' save fails naming it.
TEST_P(MovedDataFolder, TheSettingsGoOnlyIntoADataFolderThisRunHeld) {
    const DataCase& c = GetParam();
    const std::string data = home.Path(".local/share/Kivlane/Wbc"), away = home.Path("Wbc.moved");
    StartUpWithSettings();
    ASSERT_TRUE(wimblecraw::SaveSettings());
    fs::rename(data, away);
    if (c.there == DataAtThePath::kACopy) fs::copy(away, data, fs::copy_options::recursive);
    if (c.there == DataAtThePath::kAnotherHomes) {
        KivTestHome::Put(data + "/DATA2.BIN", "another home's settings");
        KivTestHome::Put(data + "/" + kKivHostRunMarkName, "another run's\n");
    }
    const std::map<std::string, std::string> awayBefore = KivTest_Tree(away),
                                             there = KivTest_Tree(data);
    WipSlots::ids[3] = 77; // a change the settings file must take
    const bool saved = wimblecraw::SaveSettings();
    EXPECT_TRUE(KivTest_Tree(away) == awayBefore) << "the settings went into the moved folder";
    if (c.there == DataAtThePath::kAnotherHomes) {
        EXPECT_FALSE(saved) << "the settings were written into another run's data folder";
        EXPECT_EQ(wimblecraw::SettingsFailure().reason, KivFilFailure::kMoved);
        EXPECT_EQ(wimblecraw::SettingsFailure().inTheWay, KivHost_Utf8ToMacRoman(data));
        EXPECT_TRUE(KivTest_Tree(data) == there) << "another run's data folder was written into";
        return;
    }
    EXPECT_TRUE(saved) << QvlSaveFailure_Lines(wimblecraw::SettingsFailure());
    EXPECT_TRUE(KivTest_Tree(data) != there) << "the settings were not written";
    EXPECT_EQ(KivHost_LockedFolderMoved(data), "") << "the folder at its path is not locked";
    // And the next write goes there too.
    EXPECT_TRUE(wimblecraw::SaveSettings()) << QvlSaveFailure_Lines(wimblecraw::SettingsFailure());
}

namespace {

const DataCase kDataCases[] = {
    {"NothingThere", DataAtThePath::kNothing},
    {"ACopyPutBack", DataAtThePath::kACopy},
    {"AnotherHomesDataFolder", DataAtThePath::kAnotherHomes},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(, MovedDataFolder, ::testing::ValuesIn(kDataCases), CaseName<DataCase>);

namespace {

class ReplacedDrawingFolder : public LockedRun {};

} // namespace

// A drawing deleted from the portfolio whose folder was moved away and another put at its
// path: its folder goes with it only where it is the one the run read or made, so neither the
// folder at the path nor the moved one loses a file.
TEST_F(ReplacedDrawingFolder, DeletingTheDrawingDeletesNothingOfAnotherFolderAtItsPath) {
    StartUpWithSettings();
    ASSERT_NE(portfolio->currentPic, nullptr);
    c_QvlPic* second = Picture(48, 32, true);
    ASSERT_TRUE(portfolio->SaveHeader(false)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    const std::string folder = PortfolioFolder() + second->GetFolderName();
    const std::string away = home.Path("moved");
    fs::rename(folder, away);
    KivTestHome::Put(folder + "/Pic.Head", "another drawing's");
    const std::map<std::string, std::string> there = KivTest_Tree(folder),
                                             moved = KivTest_Tree(away);
    portfolio->DestroyPic(second);
    EXPECT_EQ(portfolio->CountPics(), 1);
    EXPECT_TRUE(KivTest_Tree(folder) == there) << "the folder at its path lost files";
    EXPECT_TRUE(KivTest_Tree(away) == moved) << "the moved folder lost files";
}
