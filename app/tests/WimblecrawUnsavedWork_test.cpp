// A save that fails on the roads the program really runs: the quit (held, with the question
// of what to do, for the drawing and for the settings), the deactivation and choosing another
// drawing. Each fault is made so that it works for any user, root included: a file-size limit
// as a full disk, and a file put where the portfolio folder, its data folder or the settings
// folder belongs.
#include "app/WimblecrawApp.h"
#include "app/WimblecrawSettings.h"
#include "app/tests/WimblecrawPortfolioScene.h"

#include "host/testing/KivTestDiskFaults.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlSaveFailurePrint.h"
#include "picture/tests/QvlPortfolioTestUtil.h"
#include "platform/KivGrund.h"
#include "ui/KivDialog.h"
#include "ui/tests/KivTestDesktop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every pixel of the layer opaque in a grey of `v`, so its map is large.
void PaintAll(c_QvlLayer* layer, float v) {
    layer->Pack(false);
    float* p = KivHandle_Ptr<float>(layer->pixels);
    for (int64_t i = 0; i < int64_t(layer->width) * layer->height; ++i)
        p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = v, p[4 * i + 3] = 1.0f;
    layer->SetChanged(true);
}

struct Fault {
    const char* name;
    QvlSaveFailure expected;
    bool pictureKept; // its files on disk stay as they were
    const char* told; // what was not saved and why, and the advice
};

class UnsavedWork : public WimblecrawPortfolio {
protected:
    KivTestFileSizeLimit limit;
    std::string folder; // the portfolio folder
    c_QvlPic* pic = nullptr;

    void SetUp() override {
        WimblecrawPortfolio::SetUp();
        KivGrund_ResetForTests();
        KivWindowInfo_ResetForTests();
        wimblecraw::ResetFrameClockForTests(); // what an earlier case told on leaving is gone
        KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
        portfolio->screenW = 64, portfolio->screenH = 48;
        pic = portfolio->NewDefaultPic();
        WipSlots::ids[0] = pic->uniqueId; // the user knows it as "Drawing 1"
        PaintAll(pic->GetTopLayer(), 0.25f);
        ASSERT_TRUE(portfolio->SaveHeader(false)) << "the drawing as it is on disk";
        folder = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
        PaintAll(pic->GetTopLayer(), 0.75f); // the session's work
    }
    void TearDown() override {
        Lift();
        wimblecraw::TakeQuitAnyway();
        KivGrund_ResetForTests();
        WimblecrawPortfolio::TearDown();
    }
    void Make(const Fault& f) {
        if (f.expected.reason == KivFilFailure::kFull) {
            limit.Set(2000); // "Pfo.Head" fits, a layer map does not
        } else {
            moved = f.expected.picture.empty() ? folder + "/Portfolio_Data" : folder;
            fs::rename(moved, moved + ".kept");
            KivTestHome::Put(moved, "in the way");
        }
    }
    void Lift() {
        limit.Lift();
        if (moved.empty()) return;
        fs::remove(moved);
        fs::rename(moved + ".kept", moved);
        moved.clear();
    }
    // The work is in memory as painted, loaded, and (when its own save failed) still marked
    // as changed for the next save.
    void ExpectWorkKept(const qvltest::PicState& painted, bool unsaved) {
        EXPECT_EQ(portfolio->currentPic, pic);
        EXPECT_NE(pic->GetTopLayer()->pixels, nullptr);
        EXPECT_EQ(qvltest::StateOf(pic), painted);
        EXPECT_EQ(pic->GetTopLayer()->pixelsChanged, unsaved ? 1 : 0);
    }
    // Where the portfolio's files are while a fault is in place.
    std::string Where() const { return moved == folder ? folder + ".kept" : folder; }
    // The failure the fault makes: a file put in the way is named by its path.
    QvlSaveFailure Expected(const Fault& f) const {
        QvlSaveFailure expected = f.expected;
        if (expected.reason == KivFilFailure::kNotAFolder) expected.inTheWay = moved;
        return expected;
    }
    // The words told, the file in the way ('@') named as a message shows a path.
    std::string Told(const Fault& f) const {
        std::string told = f.told;
        const size_t at = told.find('@');
        if (at != std::string::npos) told.replace(at, 1, QvlSaveFailure_ShownPath(moved));
        return told;
    }
    std::string moved;
};

const Fault kFaults[] = {
    {"a full disk",
     {"Drawing 1", false, KivFilFailure::kFull},
     true,
     "The drawing \"Drawing 1\" could not be saved.\r"
     "The disk is full.\r"
     "Its changes are kept while the program runs.\r"
     "Please free some room on the disk\rand try again."},
    {"a file for the portfolio folder",
     {"Drawing 1", true, KivFilFailure::kNotAFolder},
     true,
     "The drawing \"Drawing 1\" could not be saved.\r"
     "The portfolio's list of drawings could not be saved.\r"
     "The file\r@\rstands where a folder belongs.\r"
     "Its changes are kept while the program runs.\r"
     "Please move that file away\rand try again."},
    {"a file for its data folder",
     {"", true, KivFilFailure::kNotAFolder},
     false,
     "The portfolio's list of drawings could not be saved.\r"
     "The file\r@\rstands where a folder belongs.\r"
     "Its changes are kept while the program runs.\r"
     "Please move that file away\rand try again."},
};

// The quit is held with the question open and nothing lost; "Try Again" once the fault is
// gone quits with everything saved; "Quit Anyway" quits with the failure's status.
TEST_F(UnsavedWork, AFailedSaveHoldsTheQuitAndAsks) {
    float grey = 0.0f;
    for (const Fault& f : kFaults) {
        for (const bool tryAgain : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (tryAgain ? ", try again" : ", quit anyway"));
            KivGrund_ResetForTests();
            PaintAll(pic->GetTopLayer(), grey += 0.0625f); // never what the disk holds
            const auto onDisk = KivTest_SubfolderFiles(Where());
            const qvltest::PicState painted = qvltest::StateOf(pic);
            Make(f);
            gKiv_Desktop->Quit();
            EXPECT_FALSE(gKiv_Desktop->IsQuitting());
            EXPECT_FALSE(KivGrund_IsQuitConfirmed());
            cKiv_Window* question = gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion);
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(portfolio->LastSaveFailure(), Expected(f));
            ExpectWorkKept(painted, f.pictureKept);
            if (f.pictureKept) EXPECT_TRUE(KivTest_SubfolderFiles(Where()) == onDisk);
            // A second quit while it asks asks with the same window.
            gKiv_Desktop->Quit();
            EXPECT_EQ(gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion), question);
            EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0) << "told by the question only";
            if (tryAgain) {
                Lift();
                wimblecraw::TryAgainAction(question, nullptr);
                EXPECT_TRUE(gKiv_Desktop->IsQuitting());
                EXPECT_EQ(KivGrund_ExitStatus(), 0);
                EXPECT_EQ(pic->GetTopLayer()->pixels, nullptr) << "saved, then unloaded";
                EXPECT_TRUE(KivTest_SubfolderFiles(Where()) != onDisk);
                pic->Load();
            } else {
                wimblecraw::QuitAnywayAction(question, nullptr);
                EXPECT_TRUE(gKiv_Desktop->IsQuitting());
                EXPECT_EQ(KivGrund_ExitStatus(), wimblecraw::kUnsavedExitStatus);
                if (f.pictureKept) EXPECT_TRUE(KivTest_SubfolderFiles(Where()) == onDisk);
                Lift();
            }
            // The next quit of the test starts from a desktop that is not quitting.
            KivTest_DeleteDesktop();
            KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
        }
    }
}

// Ctrl+Q with the pointer off the window where no window manager runs (the desktop inactive,
// the window still with the keys), after the save on leaving failed: the quit asks as any
// quit does, and the desktop draws the question. "Quit Anyway" then ends with the failure's
// status, and standard error says what was lost.
TEST_F(UnsavedWork, AQuitWhileInactiveAsksAndTheQuestionIsDrawn) {
    wimblecraw::MarkLaunchFinishedForTests();
    const auto onDisk = KivTest_SubfolderFiles(Where());
    Make(kFaults[0]);
    wimblecraw::OnActivation(0);
    ASSERT_FALSE(gKiv_Desktop->IsActive());
    gKiv_Desktop->Quit();
    EXPECT_FALSE(KivGrund_IsQuitConfirmed()) << "the quit went on without asking";
    cKiv_Window* question = gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion);
    ASSERT_NE(question, nullptr) << "the inactive quit asked nothing";
    EXPECT_TRUE(gKiv_Desktop->WantsFrame()) << "the inactive desktop never draws the question";
    EXPECT_EQ(wimblecraw::UnsavedWorkFailure(), Expected(kFaults[0]));
    testing::internal::CaptureStderr();
    wimblecraw::QuitAnywayAction(question, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gKiv_Desktop->IsQuitting());
    EXPECT_EQ(KivGrund_ExitStatus(), wimblecraw::kUnsavedExitStatus);
    // The settings are named too where an earlier launch made them due.
    EXPECT_EQ(said.rfind("wimblecraw: quit with work not saved. The drawing \"Drawing 1\" could "
                         "not be saved. ",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("The disk is full.\n"), std::string::npos) << said;
    EXPECT_TRUE(KivTest_SubfolderFiles(Where()) == onDisk);
}

// The pointer leaving the window while the quit's question is open: no box over the question
// tells the same failure.
TEST_F(UnsavedWork, LeavingTheWindowWhileTheQuitAsksOpensNoBoxOverTheQuestion) {
    wimblecraw::MarkLaunchFinishedForTests();
    KivWindowInfo_ResetForTests();
    Make(kFaults[0]);
    gKiv_Desktop->Quit();
    ASSERT_NE(gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion), nullptr);
    wimblecraw::OnActivation(0);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0) << "a box told what the question tells";
    EXPECT_NE(gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion), nullptr);
}

// With the display gone nobody can be asked, not even by a quit already held with its
// question open: the save is tried again, what it could not write is said on standard error
// and the status says that work was lost; the drawing stays loaded as painted.
TEST_F(UnsavedWork, ADisplayLostWithAFailedSaveSaysWhatWasLostAndEndsWithItsStatus) {
    const qvltest::PicState painted = qvltest::StateOf(pic);
    Make(kFaults[0]);
    gKiv_Desktop->Quit();
    ASSERT_FALSE(KivGrund_IsQuitConfirmed()) << "the quit was not held";
    testing::internal::CaptureStderr();
    EXPECT_EQ(wimblecraw::OnDisplayLost(), wimblecraw::kUnsavedExitStatus);
    const std::string said = testing::internal::GetCapturedStderr();
    // The settings are named too where an earlier launch made them due.
    EXPECT_EQ(said.rfind("wimblecraw: ended with work not saved. The drawing \"Drawing 1\" could "
                         "not be saved. ",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("The disk is full.\n"), std::string::npos) << said;
    ExpectWorkKept(painted, true);
}

// Saved, the end says nothing more and its status is the lost display's.
TEST_F(UnsavedWork, ADisplayLostWithEverythingSavedEndsWithItsOwnStatus) {
    const auto before = KivTest_SubfolderFiles(Where());
    testing::internal::CaptureStderr();
    EXPECT_EQ(wimblecraw::OnDisplayLost(), kKivDisplayLostExitStatus);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(KivTest_SubfolderFiles(Where()) == before) << "the session's work was not saved";
    ExpectWorkKept(qvltest::StateOf(pic), false);
}

namespace {

// The message boxes open on the desktop.
int32_t BoxesOpen() {
    int32_t n = 0;
    for (cKiv_Window* w = gKiv_Desktop->GetFrontMost(); w; w = w->GetNextBehind())
        n += dynamic_cast<cKiv_Window_Info*>(w) != nullptr;
    return n;
}

// The pointer leaving the program's window and coming back, and the box the leave opened
// closed, as the user closes it, and gone from the desktop through its frames.
void LeaveAndComeBack() {
    wimblecraw::OnActivation(0);
    wimblecraw::OnActivation(1);
    for (int frame = 0; frame < 4; ++frame) gKiv_Desktop->Frame(0.05); // the box shows
    for (cKiv_Window* w = gKiv_Desktop->GetFrontMost(); w; w = w->GetNextBehind())
        if (dynamic_cast<cKiv_Window_Info*>(w)) w->Close();
    for (int frame = 0; frame < 100 && BoxesOpen() > 0; ++frame) gKiv_Desktop->Frame(0.05);
    ASSERT_EQ(BoxesOpen(), 0) << "the box did not close";
}

} // namespace

// Leaving the program's window again and again while its save fails, the box closed each
// time: each leave tries to save, the failure is told once for its cause, and the drawing
// stays loaded as painted. Another cause is news (each fault follows the one before with no
// save gone through between them), and so is the same fault once a save went through.
TEST_F(UnsavedWork, AFailedSaveAtDeactivationIsToldOnce) {
    wimblecraw::MarkLaunchFinishedForTests();
    const Fault* toldLast = nullptr;
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.name);
        KivWindowInfo_ResetForTests();
        KivTest_DeleteDesktop();
        KivTest_MakeDesktop();
        const auto onDisk = KivTest_SubfolderFiles(Where());
        const qvltest::PicState painted = qvltest::StateOf(pic);
        Make(f);
        for (int i = 0; i < 3; ++i) LeaveAndComeBack();
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "told at every leave";
        const char* told = KivWindowInfo_LastTextForTests();
        ASSERT_NE(told, nullptr) << "no leave told the failure";
        EXPECT_EQ(std::string(told),
                  std::string("\xA4\xA4HLYour work could not be saved.\r") + Told(f));
        ExpectWorkKept(painted, f.pictureKept);
        if (f.pictureKept) EXPECT_TRUE(KivTest_SubfolderFiles(Where()) == onDisk);
        Lift();
        toldLast = &f;
    }
    // The fault lifted, a stroke and a leave that saves it; the fault told last back after
    // another stroke, the next leave tells it again.
    KivWindowInfo_ResetForTests();
    const auto before = KivTest_SubfolderFiles(Where());
    PaintAll(pic->GetTopLayer(), 0.5f);
    LeaveAndComeBack();
    EXPECT_FALSE(KivTest_SubfolderFiles(Where()) == before) << "the leave did not save";
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0);
    PaintAll(pic->GetTopLayer(), 0.625f);
    Make(*toldLast);
    LeaveAndComeBack();
    ASSERT_EQ(KivWindowInfo_OpenCountForTests(), 1)
        << "the failure told before a save that went through was not told again after it";
    LeaveAndComeBack();
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "told again at the next leave";
}

// Choosing another slot, one with a drawing and an empty one: the drawing left stays
// current, whole, and the failure is told.
TEST_F(UnsavedWork, AFailedSaveWhenSwitchingKeepsTheDrawingAndTellsIt) {
    c_QvlPic* other = Picture(64, 48, true);
    ASSERT_TRUE(portfolio->SelectPic(pic));
    PaintAll(pic->GetTopLayer(), 0.5f);
    WipSlots::ids[0] = pic->uniqueId;
    WipSlots::ids[1] = other->uniqueId;
    for (const int32_t slot : {1, 5}) {
        SCOPED_TRACE(slot);
        KivWindowInfo_ResetForTests();
        KivTest_DeleteDesktop();
        KivTest_MakeDesktop();
        const auto onDisk = KivTest_SubfolderFiles(Where());
        const qvltest::PicState painted = qvltest::StateOf(pic);
        const int32_t pictures = portfolio->CountPics();
        Make(kFaults[0]);
        wimblecraw::SelectWipSlot(slot);
        ExpectWorkKept(painted, true);
        EXPECT_EQ(portfolio->CountPics(), pictures);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        const char* told = KivWindowInfo_LastTextForTests();
        ASSERT_NE(told, nullptr) << "the failed save was not told";
        EXPECT_NE(std::string(told).find("The disk is full."), std::string::npos) << told;
        EXPECT_TRUE(KivTest_SubfolderFiles(Where()) == onDisk);
        Lift();
    }
    wimblecraw::SelectWipSlot(1);
    EXPECT_EQ(portfolio->currentPic, other);
}

// The settings file, with the Work In Progress list, is written last by the quit. Faults that
// only it meets: a full disk once the drawing is saved (the list of drawings still fits, the
// settings do not), and a file where its folder belongs.
class UnsavedSettings : public UnsavedWork {
protected:
    std::string settingsFolder;
    void SetUp() override {
        UnsavedWork::SetUp();
        wimblecraw::CreateSettings(false);
        wimblecraw::MarkLaunchFinishedForTests();
        settingsFolder = home.Path(".local/share/Kivlane/Wbc");
        ASSERT_TRUE(portfolio->SaveHeader(false)) << "the drawing saved: nothing of it is due";
    }
    void TearDown() override {
        LiftSettingsFault();
        UnsavedWork::TearDown();
    }
    void MakeSettingsFault(KivFilFailure reason) {
        std::filesystem::remove_all(settingsFolder);
        if (reason == KivFilFailure::kFull)
            limit.Set(2000);
        else
            KivTestHome::Put(settingsFolder, "in the way");
    }
    void LiftSettingsFault() {
        limit.Lift();
        if (std::filesystem::is_regular_file(settingsFolder))
            std::filesystem::remove(settingsFolder);
    }
    std::string SettingsFile() const { return settingsFolder + "/" + wimblecraw::kSettingsFile; }
    size_t UndoFiles() const {
        size_t n = 0;
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(folder + pic->GetFolderName() + "/Undo", ec))
            n += f.is_regular_file();
        return n;
    }
};

// Held as for the drawing, the settings named, the drawing loaded and the undo history kept;
// "Try Again" once the fault is gone writes them (the slots read back) and quits; "Quit
// Anyway" quits with the failure's status and writes nothing.
TEST_F(UnsavedSettings, AFailedSettingsSaveHoldsTheQuitAndAsks) {
    struct Case {
        const char* name;
        KivFilFailure reason;
        const char* words;
    } cases[] = {
        {"a full disk", KivFilFailure::kFull,
         "The settings and the Work In Progress list could not be saved.\r"
         "The disk is full.\r"
         "Please free some room on the disk\rand try again,\r"
         "or quit anyway and lose the changes not saved."},
        // The file in the way is named, with its path.
        {"a file for the settings folder", KivFilFailure::kNotAFolder,
         "The settings and the Work In Progress list could not be saved.\r"
         "The file\r\x01\rstands where a folder belongs.\r"
         "Please move that file away\rand try again,\r"
         "or quit anyway and lose the changes not saved."},
    };
    int32_t slot = 100;
    for (const Case& c : cases) {
        for (const bool tryAgain : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (tryAgain ? ", try again" : ", quit anyway"));
            KivGrund_ResetForTests();
            if (!pic->GetTopLayer()->pixels) pic->Load();
            ASSERT_TRUE(portfolio->SaveHeader(false));
            pic->undo->AddStep(kQvlUndoSettings, 0);
            ASSERT_GT(UndoFiles(), 0u);
            WipSlots::ids[3] = ++slot; // what only the settings keep
            MakeSettingsFault(c.reason);
            gKiv_Desktop->Quit();
            EXPECT_FALSE(gKiv_Desktop->IsQuitting()) << "the quit goes on without the settings";
            cKiv_Window* question = gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion);
            ASSERT_NE(question, nullptr);
            const std::string inTheWay =
                c.reason == KivFilFailure::kNotAFolder ? settingsFolder : std::string();
            EXPECT_EQ(wimblecraw::UnsavedWorkFailure(),
                      (QvlSaveFailure{"", false, c.reason, inTheWay, true}));
            std::string words = c.words;
            if (const size_t at = words.find('\x01'); at != std::string::npos)
                words.replace(at, 1, QvlSaveFailure_ShownPath(settingsFolder));
            EXPECT_EQ(wimblecraw::UnsavedWorkQuestionText(), words);
            EXPECT_FALSE(fs::is_regular_file(SettingsFile()));
            EXPECT_GT(UndoFiles(), 0u) << "the undo history goes only with the quit";
            EXPECT_NE(pic->GetTopLayer()->pixels, nullptr) << "the drawing goes on, loaded";
            if (tryAgain) {
                LiftSettingsFault();
                wimblecraw::TryAgainAction(question, nullptr);
                EXPECT_TRUE(gKiv_Desktop->IsQuitting());
                EXPECT_EQ(KivGrund_ExitStatus(), 0);
                EXPECT_EQ(UndoFiles(), 0u);
                WipSlots::ids[3] = 0;
                ASSERT_TRUE(KivFil_SelectFolder(kKivFolder_AppSupport2));
                ASSERT_TRUE(KivFil_ChangeDir(wimblecraw::kSettingsFolder, false));
                EXPECT_EQ(wimblecraw::LoadSettings(), 1) << "the settings written";
                EXPECT_EQ(WipSlots::ids[3], slot);
            } else {
                wimblecraw::QuitAnywayAction(question, nullptr);
                EXPECT_TRUE(gKiv_Desktop->IsQuitting());
                EXPECT_EQ(KivGrund_ExitStatus(), wimblecraw::kUnsavedExitStatus);
                EXPECT_FALSE(fs::is_regular_file(SettingsFile()));
                LiftSettingsFault();
            }
            KivTest_DeleteDesktop();
            KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
        }
    }
}

// "Try Again" that meets another fault first (the portfolio's list) does not try the settings
// again: the question asked again still says that they are not saved.
TEST_F(UnsavedSettings, TryAgainThatStillCannotWriteThemStillNamesTheSettings) {
    MakeSettingsFault(KivFilFailure::kNotAFolder);
    gKiv_Desktop->Quit();
    cKiv_Window* question = gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(wimblecraw::UnsavedWorkFailure().settings);
    PaintAll(pic->GetTopLayer(), 0.5f);
    Make(kFaults[2]); // a file where the portfolio's data folder belongs
    wimblecraw::TryAgainAction(question, nullptr);
    EXPECT_FALSE(gKiv_Desktop->IsQuitting());
    EXPECT_EQ(gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion), question);
    EXPECT_EQ(wimblecraw::UnsavedWorkFailure(),
              (QvlSaveFailure{"", true, KivFilFailure::kNotAFolder, moved, true}));
    EXPECT_EQ(wimblecraw::UnsavedWorkQuestionText().rfind(
                  "The portfolio's list of drawings could not be saved.\r"
                  "The settings and the Work In Progress list could not be saved.\r",
                  0),
              0u)
        << wimblecraw::UnsavedWorkQuestionText();
    EXPECT_FALSE(fs::is_regular_file(SettingsFile()));
}

// Every sync of one folder reported lost by the disk (EIO): the new bytes are at the file's
// name, but nothing says they survive a power cut, so they are no save. The settings, the
// portfolio's list and the drawing are held and asked about alike, the slot list does not
// count as on disk, and "Try Again" once the disk syncs quits with 0. A file system that
// cannot sync folders at all (EINVAL) saves: the quit asks nothing.
TEST_F(UnsavedSettings, AFolderSyncTheDiskReportsLostHoldsTheQuitAndAsks) {
    const struct Case {
        const char* name;
        std::string folder; // "" for every folder
        int error;
        QvlSaveFailure expected;
    } cases[] = {
        {"the settings folder",
         settingsFolder,
         EIO,
         {"", false, KivFilFailure::kReadWrite, "", true}},
        {"the portfolio's data folder",
         folder + "/Portfolio_Data",
         EIO,
         {"", true, KivFilFailure::kReadWrite}},
        {"the drawing's folder",
         folder + pic->GetFolderName(),
         EIO,
         {"Drawing 1", false, KivFilFailure::kReadWrite}},
        {"every folder, on a file system that cannot sync them", "", EINVAL, {}},
    };
    int32_t slot = 100;
    float grey = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KivGrund_ResetForTests();
        if (!pic->GetTopLayer()->pixels) pic->Load();
        ASSERT_TRUE(portfolio->SaveHeader(false));
        ASSERT_TRUE(wimblecraw::SaveSettings());
        PaintAll(pic->GetTopLayer(), grey += 0.0625f); // never what the disk holds
        WipSlots::ids[3] = ++slot;                     // what only the settings keep
        KivTestFileFaults faults(
            c.folder.empty()
                ? [](KivHostFaultCall call,
                     const std::
                         string&) { return call == KivHostFaultCall::kSyncFolder ? EINVAL : 0; }
                : KivTestFileFaults::SyncOf(c.folder, c.error));
        gKiv_Desktop->Quit();
        cKiv_Window* question = gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion);
        if (!c.expected.Any()) {
            EXPECT_EQ(question, nullptr) << "asked: " << wimblecraw::UnsavedWorkQuestionText();
            EXPECT_TRUE(gKiv_Desktop->IsQuitting());
            EXPECT_EQ(KivGrund_ExitStatus(), 0);
        } else {
            ASSERT_NE(question, nullptr)
                << "the quit ends as if saved, though the disk reported the folder's sync lost";
            EXPECT_EQ(wimblecraw::UnsavedWorkFailure(), c.expected);
            if (c.expected.settings)
                EXPECT_FALSE(WipSlots::PlacesKept())
                    << "the slot list counts as on disk, so the Import would delete its files";
            faults.Lift();
            wimblecraw::TryAgainAction(question, nullptr);
            EXPECT_TRUE(gKiv_Desktop->IsQuitting()) << wimblecraw::UnsavedWorkQuestionText();
            EXPECT_EQ(KivGrund_ExitStatus(), 0);
            EXPECT_TRUE(WipSlots::PlacesKept());
        }
        KivTest_DeleteDesktop();
        KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
    }
}

// A file system without permission bits (chmod failing with EPERM on FAT, ENOSYS through FUSE,
// ENOTSUP on some network mounts): every file that replaces another is written all the same,
// and the quit saves the drawing, the portfolio's list and the settings and asks nothing.
TEST_F(UnsavedSettings, WhereChmodFailsTheQuitSavesEverythingAndAsksNothing) {
    float grey = 0.0f;
    int32_t slot = 100;
    for (const int error : {EPERM, ENOSYS, ENOTSUP}) {
        SCOPED_TRACE(std::strerror(error));
        KivGrund_ResetForTests();
        if (!pic->GetTopLayer()->pixels) pic->Load();
        ASSERT_TRUE(portfolio->SaveHeader(false));
        ASSERT_TRUE(wimblecraw::SaveSettings());
        const auto drawings = KivTest_SubfolderFiles(folder);
        const std::string settings = KivTestHome::Get(SettingsFile());
        PaintAll(pic->GetTopLayer(), grey += 0.0625f);
        WipSlots::ids[3] = ++slot;
        KivTestFileFaults faults(KivTestFileFaults::EveryModeCopy(error));
        gKiv_Desktop->Quit();
        EXPECT_EQ(gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion), nullptr)
            << "asked: " << wimblecraw::UnsavedWorkQuestionText();
        EXPECT_TRUE(gKiv_Desktop->IsQuitting());
        EXPECT_EQ(KivGrund_ExitStatus(), 0);
        EXPECT_TRUE(KivTest_SubfolderFiles(folder) != drawings) << "the drawing was not saved";
        EXPECT_TRUE(KivTestHome::Get(SettingsFile()) != settings) << "the settings were not saved";
        KivTest_DeleteDesktop();
        KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
    }
}

namespace {

// No display for as long as it lives: a box of the start has nowhere to show, and returns.
struct NoDisplay {
    std::vector<std::pair<std::string, std::string>> kept;
    NoDisplay() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (const char* v = std::getenv(name)) {
                kept.emplace_back(name, v);
                unsetenv(name);
            }
    }
    ~NoDisplay() {
        for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
    }
};

} // namespace

// A file where the settings' folder belongs: the start's own box tells it (the run lock's,
// before the window), and the start-up's write of the slot list for its new drawing, failing
// for that cause, tells nothing more. The quit still asks, naming the settings and the file.
TEST_F(UnsavedSettings, AFileWhereTheirFolderBelongsIsToldOnceByTheStartsBox) {
    MakeSettingsFault(KivFilFailure::kNotAFolder);
    KivGrund_SetSingleRun(kKivFolder_AppSupport2, wimblecraw::kSettingsFolder, "Wimblecraw");
    KivGrund_SetSingleRunDrawings(kKivFolder_AppSupport, wimblecraw::kPortfolioFolder);
    bool started = false;
    {
        const NoDisplay none;
        testing::internal::CaptureStderr();
        started = KivGrund_TakeRunLock();
        testing::internal::GetCapturedStderr();
    }
    KivGrund_SetSingleRun(-1, "", "");
    KivGrund_SetSingleRunDrawings(-1, "");
    ASSERT_TRUE(started);
    ASSERT_TRUE(KivGrund_DataFolderToldAtStart()) << "the start's box did not tell";
    NewProcess();         // the program's portfolio, made once the box is answered
    WipSlots::MarkKept(); // a new process has no slot list on disk it knows of
    KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
    StartUpWithSettings();
    ASSERT_NE(portfolio->currentPic, nullptr);
    const char* told = KivWindowInfo_LastTextForTests();
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0)
        << "told again after the start's box: " << (told ? told : "");
    Draw(portfolio->currentPic->GetTopLayer(), true);
    gKiv_Desktop->Quit();
    EXPECT_NE(gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion), nullptr);
    EXPECT_EQ(wimblecraw::UnsavedWorkFailure(),
              (QvlSaveFailure{"", false, KivFilFailure::kNotAFolder, settingsFolder, true}));
    KivGrund_ReleaseRunLock();
}

// Inactive, the quit asks about the settings too; "Quit Anyway" then ends with the failure's
// status, and its error output names the settings.
TEST_F(UnsavedSettings, AQuitWhileInactiveAsksAndQuitAnywaySaysTheSettingsWereNotSaved) {
    MakeSettingsFault(KivFilFailure::kFull);
    wimblecraw::OnActivation(0);
    gKiv_Desktop->Quit();
    EXPECT_FALSE(KivGrund_IsQuitConfirmed()) << "the quit went on without asking";
    cKiv_Window* question = gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion);
    ASSERT_NE(question, nullptr) << "the inactive quit asked nothing";
    EXPECT_TRUE(wimblecraw::UnsavedWorkFailure().settings);
    testing::internal::CaptureStderr();
    wimblecraw::QuitAnywayAction(question, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(KivGrund_ExitStatus(), wimblecraw::kUnsavedExitStatus);
    EXPECT_EQ(said, "wimblecraw: quit with work not saved. The settings and the Work In "
                    "Progress list could not be saved. The disk is full.\n");
}

} // namespace
