// The Work In Progress list on disk is written only from what this run read: a start that
// cannot reach the drawings' folder leaves it as it was, and a drawing whose header cannot be
// read keeps its slot. A list that could not be written is told once, counts as not kept (so
// the Import deletes nothing) and is written at the next change once the disk lets it.
#include "app/WimblecrawApp.h"
#include "app/WimblecrawSettings.h"
#include "app/tests/WimblecrawMovedFolders.h"
#include "app/tests/WimblecrawPortfolioScene.h"

#include "foundation/KivFil.h"
#include "foundation/KivSettings.h"
#include "host/HostFolders.h"
#include "host/HostText.h"
#include "host/testing/KivTestDiskFaults.h"
#include "host/testing/KivTestUnreadable.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlServices.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"
#include "ui/KivDialog.h"
#include "ui/tests/KivTestDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kStuff[] = ".local/share/Kivlane/Wimblecraw_Stuff";

std::string Ids(const std::vector<int32_t>& ids) {
    std::string text;
    for (int32_t id : ids) text += std::to_string(id) + " ";
    return text;
}

class SlotList : public WimblecrawPortfolio {
public:
    KivScriptedHost host;
    // The words of the last message box.
    static std::string Shown() {
        const char* text = KivWindowInfo_LastTextForTests();
        return text ? text : "";
    }
    void SetUp() override {
        WimblecrawPortfolio::SetUp();
        Launch(&host);
        Restart();
    }
    void TearDown() override {
        KivTest_DeleteDesktop();
        KivHost_SetAccountHomeForTests("");
        setenv("HOME", home.Root().c_str(), 1);
        setenv("XDG_DATA_HOME", home.Path(".local/share").c_str(), 1);
        Unlaunch();
        WimblecrawPortfolio::TearDown();
    }
    // A new process on the same home, in a folder that is there.
    void Restart() {
        NewProcess();
        KivHost_SetCurrentFolder(home.Root());
    }
    void StartUp() { StartUpWithSettings(); }
    // The slot list as the settings file holds it, read without touching the program's.
    std::vector<int32_t> SlotsOnDisk() const {
        int32_t read[WipSlots::kCount] = {};
        const KivSettingsEntry rows[] = {{5, read, kKivSettings_SameVariable, 10, 4},
                                         {0, nullptr, nullptr, 0, 0}};
        cKiv_Settings file(rows, wimblecraw::kSettingsFile);
        if (!KivFil_SelectFolder(kKivFolder_AppSupport2) ||
            !KivFil_ChangeDir(wimblecraw::kSettingsFolder, false) || !file.Read())
            return {};
        return {std::begin(read), std::end(read)};
    }
    static std::vector<int32_t> SlotsInMemory() {
        return {std::begin(WipSlots::ids), std::end(WipSlots::ids)};
    }
    // A first run ended by a quit: n drawings with a stroke each, in slots 1 to n; their ids.
    std::vector<int32_t> QuitWithDrawings(int32_t n) {
        std::vector<int32_t> ids;
        StartUp();
        for (int32_t i = 0; i < n; ++i) {
            c_QvlPic* pic = i == 0 ? portfolio->currentPic : portfolio->NewDefaultPic();
            if (!pic) return ids;
            Draw(pic->GetTopLayer(), true);
            ids.push_back(pic->uniqueId);
        }
        EXPECT_TRUE(portfolio->SaveHeader(true));
        EXPECT_TRUE(wimblecraw::SaveSettings());
        std::vector<int32_t> want = ids;
        want.resize(WipSlots::kCount);
        EXPECT_EQ(SlotsOnDisk(), want) << "the first run's slots";
        return ids;
    }
    // Two drawings with a stroke each quit with, then a start with the second current; their
    // ids (empty where that did not come).
    std::vector<int32_t> StartWithTwoDrawingsTheSecondCurrent() {
        const std::vector<int32_t> drawn = QuitWithDrawings(2);
        if (drawn.size() != 2u) return {};
        Restart();
        StartUp();
        if (!portfolio->currentPic || portfolio->currentPic->uniqueId != drawn[1]) return {};
        return drawn;
    }
    std::string Stuff(const std::string& rel = "") const {
        return home.Path(std::string(kStuff) + (rel.empty() ? "" : "/" + rel));
    }
    // The drawings' folder moved to a drive and linked there, then the drive taken away; the
    // settings folder beside it stays.
    void UnplugDrawings() {
        fs::create_directories(home.Path("drive"));
        fs::rename(Stuff(), home.Path("drive/Stuff"));
        fs::create_directory_symlink(home.Path("drive/Stuff"), Stuff());
        fs::rename(home.Path("drive"), home.Path("drive.away"));
    }
    void PlugDrawingsIn() { fs::rename(home.Path("drive.away"), home.Path("drive")); }
    // The folder of the drawing with that id, as the portfolio named it.
    std::string FolderOf(int32_t id) const {
        const c_QvlPic* pic = portfolio->FindPic(id);
        return pic ? Stuff("Portfolio" + pic->GetFolderName()) : std::string();
    }
};

// Ten drawings in the ten slots, or two: a start whose drawings' folder is behind a link to a
// drive that is not there writes no slot list, gives no slot of theirs away (choosing one says
// it cannot be read) and makes a new drawing under an id none of them holds. Drive back, a stroke,
// the quit: the next start has every drawing in its own slot, the new one in the first free slot
// (or in none, and told).
TEST_F(SlotList, AStartThatCannotReadTheDrawingsLeavesTheirSlotsAsTheyWere) {
    for (const int32_t n : {10, 2}) {
        SCOPED_TRACE(std::to_string(n) + " drawings");
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        Restart();
        const std::vector<int32_t> drawn = QuitWithDrawings(n);
        ASSERT_EQ(int32_t(drawn.size()), n);
        const std::vector<int32_t> before = SlotsOnDisk();
        Restart();
        UnplugDrawings();
        StartUp();
        EXPECT_EQ(SlotsOnDisk(), before)
            << "the start wrote the slot list from drawings it could not read";
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(WipSlots::ids[i], before[i]) << "slot " << i + 1 << " given away";
        c_QvlPic* made = portfolio->currentPic;
        ASSERT_NE(made, nullptr);
        // Chosen, a slot of theirs says it cannot be read and opens nothing over it.
        EXPECT_TRUE(WipSlots::IsUnreadable(1)) << "slot 2 not shown unreadable";
        KivWindowInfo_ResetForTests();
        wimblecraw::SelectWipSlot(1);
        EXPECT_EQ(portfolio->currentPic, made) << "choosing slot 2 opened another drawing";
        EXPECT_EQ(WipSlots::ids[1], before[1]);
        EXPECT_NE(Shown().find("\"Drawing 2\" in the folder"), std::string::npos) << Shown();
        EXPECT_EQ(std::count(before.begin(), before.end(), made->uniqueId), 0)
            << "the new drawing took the id of a drawing on the drive";
        Draw(made->GetTopLayer(), true);
        PlugDrawingsIn();
        ASSERT_TRUE(portfolio->SaveHeader(true))
            << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
        ASSERT_TRUE(wimblecraw::SaveSettings());
        const int32_t madeId = made->uniqueId;
        EXPECT_EQ(SlotsOnDisk(), before) << "the quit wrote slots of drawings it never read";

        Restart();
        StartUp();
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(WipSlots::ids[i], before[i]) << "slot " << i + 1 << " lost its drawing";
            EXPECT_NE(portfolio->FindPic(before[i]), nullptr) << "drawing " << i + 1 << " gone";
        }
        EXPECT_EQ(WipSlots::SlotOf(madeId), n < WipSlots::kCount ? n : -1)
            << "the new drawing's slot: " << Ids(SlotsInMemory());
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), n < WipSlots::kCount ? 0 : 1) << Shown();
    }
}

// The only drawing's "Pic.Head" empty or cut: its id cannot be known, so the slot whose id names
// no drawing is kept for it, shown unreadable and given to no new drawing; the list on disk
// is not rewritten. Choosing the slot says the drawing cannot be read; once the header is
// back, choosing it opens the drawing, and a start finds it in its slot.
TEST_F(SlotList, ADrawingWhoseHeaderCannotBeReadKeepsItsSlot) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> damage; // the header as left
    } cases[] = {
        {"an empty header", [](const std::string&) { return std::string(); }},
        {"a cut header",
         [](const std::string& whole) { return whole.substr(0, whole.size() / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        Restart();
        const std::vector<int32_t> drawn = QuitWithDrawings(1);
        ASSERT_EQ(drawn.size(), 1u);
        const std::string head = FolderOf(drawn[0]) + "/Pic.Head";
        const std::string whole = KivTestHome::Get(head);
        ASSERT_FALSE(whole.empty());
        KivTestHome::Put(head, c.damage(whole));
        const std::vector<int32_t> before = SlotsOnDisk();

        Restart();
        StartUp();
        ASSERT_NE(portfolio->currentPic, nullptr);
        EXPECT_NE(portfolio->currentPic->uniqueId, drawn[0]);
        EXPECT_EQ(WipSlots::ids[0], drawn[0]) << "the unreadable drawing's slot was given away";
        EXPECT_EQ(SlotsOnDisk()[0], drawn[0]) << "the list on disk lost the unreadable drawing";
        EXPECT_FALSE(WipSlots::IsEmpty(0));
        EXPECT_TRUE(WipSlots::IsUnreadable(0)) << "the slot list does not show it unreadable";
        EXPECT_NE(WipSlots::FirstFree(), 0) << "a new drawing may take its slot";

        KivWindowInfo_ResetForTests();
        wimblecraw::SelectWipSlot(0);
        EXPECT_NE(portfolio->currentPic->uniqueId, drawn[0]);
        EXPECT_NE(Shown().find("\"Drawing 1\" in the folder"), std::string::npos) << Shown();
        EXPECT_EQ(WipSlots::ids[0], drawn[0]);

        KivTestHome::Put(head, whole);
        wimblecraw::SelectWipSlot(0);
        ASSERT_NE(portfolio->currentPic, nullptr);
        EXPECT_EQ(portfolio->currentPic->uniqueId, drawn[0]) << "the header back, still not open";
        ASSERT_TRUE(portfolio->SaveHeader(true));

        Restart(); // killed
        StartUp();
        EXPECT_EQ(WipSlots::ids[0], drawn[0]);
        EXPECT_NE(portfolio->FindPic(drawn[0]), nullptr);
    }
}

// Two drawings with strokes, the second current; after the start the first one's "Pic.Head"
// cannot be opened (permission denied). Choosing its slot opens no empty page in its place:
// the drawing in hand stays, the user is told as the start tells a drawing it cannot read,
// and nothing is written into its folder. A stroke then is saved; once the header reads
// again, choosing the slot opens the first drawing with its stroke, and the next start has
// both strokes.
TEST_F(SlotList, ADrawingWhoseHeaderCannotBeReadWhenChosenStaysClosedAndNothingIsLost) {
    const std::vector<int32_t> drawn = StartWithTwoDrawingsTheSecondCurrent();
    ASSERT_EQ(drawn.size(), 2u) << "the start did not come with the second drawing current";
    const std::string folder = FolderOf(drawn[0]);
    const std::map<std::string, std::string> before = KivTest_SubfolderFiles(Stuff("Portfolio"));
    const std::string head = folder + "/Pic.Head";
    KivTestUnreadableFile refused(head);
    ASSERT_TRUE(refused.Held()) << "the header could not be made unreadable";

    KivWindowInfo_ResetForTests();
    wimblecraw::SelectWipSlot(0);
    ASSERT_NE(portfolio->currentPic, nullptr);
    ASSERT_EQ(portfolio->currentPic->uniqueId, drawn[1])
        << "a drawing whose header cannot be read was opened";
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << Shown();
    const std::string shown = KivHost_Utf8ToMacRoman(folder);
    EXPECT_NE(Shown().find("The drawing \"Drawing 1\" in the folder\r"), std::string::npos)
        << Shown();
    EXPECT_NE(Shown().find(shown.substr(shown.rfind('/') + 1) +
                           "\"\rcannot be read.\r"
                           "The drawing \"Drawing 2\" takes the strokes.\r"),
              std::string::npos)
        << Shown();
    c_QvlLayer* bottom = portfolio->currentPic->GetFirstLayer();
    ASSERT_NE(bottom, nullptr);
    const uint32_t strokeLayer = bottom->id;
    Draw(bottom, true);
    ASSERT_TRUE(portfolio->SaveHeader(false)) << "the stroke made meanwhile was not saved";

    refused.Restore();
    const std::string name = folder.substr(folder.rfind('/') + 1);
    for (const auto& [file, bytes] : before)
        if (file.rfind(name + "/", 0) == 0)
            EXPECT_EQ(KivTestHome::Get(Stuff("Portfolio/" + file)), bytes)
                << file << " of the drawing that could not be read was written";
    wimblecraw::SelectWipSlot(0);
    ASSERT_NE(portfolio->currentPic, nullptr);
    EXPECT_EQ(portfolio->currentPic->uniqueId, drawn[0]) << "the header back, still not open";
    EXPECT_FALSE(portfolio->currentPic->UpdateBlankFlag()) << "it opened without its stroke";
    ASSERT_TRUE(portfolio->SaveHeader(true));
    ASSERT_TRUE(wimblecraw::SaveSettings());

    Restart();
    StartUp();
    c_QvlPic* second = portfolio->FindPic(drawn[1]);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(portfolio->SelectPic(second));
    c_QvlLayer* stroked = second->FindLayer(strokeLayer);
    ASSERT_NE(stroked, nullptr);
    stroked->Pack(false);
    ASSERT_NE(stroked->pixels, nullptr);
    EXPECT_EQ(KivHandle_Ptr<float>(stroked->pixels)[3], 1.0f)
        << "the stroke made meanwhile is lost";
    ASSERT_TRUE(portfolio->SelectPic(portfolio->FindPic(drawn[0])));
    EXPECT_FALSE(portfolio->currentPic->UpdateBlankFlag());
}

namespace {

// What became of a drawing's folder while another drawing was current.
struct LeftCase {
    const char* name;
    bool deleted;    // else moved away
    bool another;    // another folder put at its path
    const char* why; // as the box says it
};

void PrintTo(const LeftCase& c, std::ostream* os) {
    *os << c.name;
}

class FolderLeft : public SlotList, public ::testing::WithParamInterface<LeftCase> {};

} // namespace

// Two drawings with strokes, the second current, the first opened and left again; then the
// first one's folder moved away, deleted or replaced by another folder under the run. Choosing its
// slot opens no page without pixels in its place: the drawing in hand stays and takes the strokes,
// one box names the folder and what became of it, and nothing is written into the moved folder or
// the one at the path.
TEST_P(FolderLeft, ADrawingWhoseFolderLeftItsPathIsToldWhenChosenAndTheOneInHandStays) {
    const LeftCase& c = GetParam();
    const std::vector<int32_t> drawn = StartWithTwoDrawingsTheSecondCurrent();
    ASSERT_EQ(drawn.size(), 2u) << "the start did not come with the second drawing current";
    // The first one opened in this run and left again: its layers are known, its pixels not.
    ASSERT_TRUE(portfolio->SelectPic(portfolio->FindPic(drawn[0])));
    ASSERT_TRUE(portfolio->SelectPic(portfolio->FindPic(drawn[1])));
    const std::string folder = FolderOf(drawn[0]), away = home.Path("moved");
    if (c.deleted)
        fs::remove_all(folder);
    else
        fs::rename(folder, away);
    if (c.another) KivTestHome::Put(folder + "/Pic.Head", "another drawing's");
    const std::map<std::string, std::string> awayBefore = KivTest_Tree(away);
    const std::map<std::string, std::string> atThePathBefore = KivTest_Tree(folder);

    KivWindowInfo_ResetForTests();
    wimblecraw::SelectWipSlot(0);
    ASSERT_NE(portfolio->currentPic, nullptr);
    EXPECT_EQ(portfolio->currentPic->uniqueId, drawn[1])
        << "a drawing whose folder left its path was opened";
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << Shown();
    EXPECT_NE(Shown().find("The drawing \"Drawing 1\" cannot be opened:\rits folder\r" +
                           QvlSaveFailure_ShownPath(KivHost_Utf8ToMacRoman(folder)) + c.why +
                           "\rOnce that folder is back, it opens.\r"
                           "The drawing \"Drawing 2\" takes the strokes.\r"),
              std::string::npos)
        << Shown();
    Draw(portfolio->currentPic->GetFirstLayer(), true);
    EXPECT_TRUE(portfolio->SaveHeader(false)) << "the stroke made meanwhile was not saved";
    EXPECT_EQ(fs::exists(folder), c.another) << "the chosen drawing's folder was made again";
    EXPECT_TRUE(KivTest_Tree(away) == awayBefore) << "the moved folder was written into";
    EXPECT_TRUE(KivTest_Tree(folder) == atThePathBefore) << "the folder at its path was written";
}

INSTANTIATE_TEST_SUITE_P(
    , FolderLeft,
    ::testing::Values(
        LeftCase{"MovedAway", false, false, "\rwas moved or deleted while the program ran."},
        LeftCase{"Deleted", true, false, "\rwas moved or deleted while the program ran."},
        LeftCase{"AnotherFolderAtItsPath", false, true,
                 "\rwas replaced while the program ran\rby a folder holding other files."}),
    [](const ::testing::TestParamInfo<LeftCase>& info) { return std::string(info.param.name); });

// The settings file cannot be written (a folder stands at its name): choosing a slot that
// makes a new drawing tells it once, with the quit's words, and the places do not count as
// kept, so the Import keeps its files. Another change does not tell it again. Once the
// folder is gone the next change writes the list, and the places count as kept again.
TEST_F(SlotList, AListThatCouldNotBeWrittenIsToldOnceAndWrittenAtTheNextChange) {
    QuitWithDrawings(1);
    Restart();
    StartUp();
    ASSERT_TRUE(QvlApp_PlacesKept());
    const std::string file = home.Path(".local/share/Kivlane/Wbc/DATA2.BIN");
    fs::remove(file);
    fs::create_directory(file);
    KivWindowInfo_ResetForTests();

    wimblecraw::SelectWipSlot(4);
    ASSERT_NE(portfolio->currentPic, nullptr);
    EXPECT_EQ(WipSlots::ids[4], portfolio->currentPic->uniqueId);
    EXPECT_FALSE(QvlApp_PlacesKept()) << "a list that could not be written counts as kept";
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "the failed write was not told";
    EXPECT_EQ(Shown().rfind("\xA4\xA4HLYour work could not be saved.\r"
                            "The settings and the Work In Progress list could not be saved.\r",
                            0),
              0u)
        << Shown();
    wimblecraw::SelectWipSlot(6);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "told again: " << Shown();

    fs::remove(file);
    WipSlots::Keep(); // as the slot list does each time it is opened
    EXPECT_EQ(SlotsOnDisk(), SlotsInMemory()) << "the list was not written again";
    EXPECT_TRUE(QvlApp_PlacesKept());
}

// A full home with nothing changed since the start: the quit finds every file as it was, asks
// nothing and ends with 0.
TEST_F(SlotList, AQuitWithNothingToSaveOnAFullHomeAsksNothing) {
    QuitWithDrawings(2);
    Restart();
    StartUp();
    KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
    ASSERT_TRUE(portfolio->SaveHeader(false));
    ASSERT_TRUE(wimblecraw::SaveSettings());
    KivTestFileSizeLimit full;
    full.Set(1);
    gKiv_Desktop->Quit();
    EXPECT_EQ(gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion), nullptr)
        << "asked: " << wimblecraw::UnsavedWorkQuestionText();
    EXPECT_TRUE(gKiv_Desktop->IsQuitting());
    EXPECT_EQ(KivGrund_ExitStatus(), 0);
}

// HOME unset, the account's home a file: the quit's question gives the start's reason and
// advice, not the advice of the folder it met.
TEST_F(SlotList, TheQuitWithoutHomeRepeatsTheStartsAdvice) {
    KivTestHome::Put(home.Path("account"), "not a folder");
    KivHost_SetAccountHomeForTests(home.Path("account"));
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    Restart();
    KivTest_MakeDesktop()->SetQuitCallback(wimblecraw::OnQuit);
    StartUp();
    ASSERT_NE(Shown().find("HOME is not set"), std::string::npos) << Shown();
    ASSERT_NE(portfolio->currentPic, nullptr);
    Draw(portfolio->currentPic->GetTopLayer(), true);
    gKiv_Desktop->Quit();
    ASSERT_NE(gKiv_Desktop->FindDialog(wimblecraw::DrawUnsavedWorkQuestion), nullptr);
    const std::string asked = wimblecraw::UnsavedWorkQuestionText();
    EXPECT_NE(asked.find("HOME is not set.\r"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Please start the program again\rwith HOME set to your home folder,\r"
                         "or quit anyway and lose the changes not saved."),
              std::string::npos)
        << asked;
    wimblecraw::QuitAnywayAction(nullptr, nullptr);
}

// Three drawings with strokes, the current one's layer headers cut: the start names it as
// unreadable and names the drawing it opens in its place, which takes the strokes.
TEST_F(SlotList, AStartWhoseCurrentDrawingCannotBeReadNamesTheOneItOpens) {
    const std::vector<int32_t> drawn = QuitWithDrawings(3);
    ASSERT_EQ(drawn.size(), 3u);
    ASSERT_EQ(portfolio->currentPic->uniqueId, drawn[2]);
    int32_t cut = 0;
    for (const auto& f : fs::directory_iterator(FolderOf(drawn[2])))
        if (f.path().extension() == ".LayHead") {
            KivTestHome::Put(f.path(), KivTestHome::Get(f.path()).substr(0, 3));
            ++cut;
        }
    ASSERT_GT(cut, 0);
    Restart();
    StartUp();
    ASSERT_NE(portfolio->currentPic, nullptr);
    const std::string opened = wimblecraw::DrawingName(portfolio->currentPic);
    EXPECT_NE(portfolio->currentPic->uniqueId, drawn[2]);
    const std::string told = Shown();
    EXPECT_NE(told.find("\"Drawing 3\" in the folder"), std::string::npos) << told;
    EXPECT_NE(told.find("The drawing \"" + opened + "\" takes the strokes."), std::string::npos)
        << "the start does not say which drawing is open: " << told;
}

// A drawing added while the drawings' folder was out of reach, after a start that read it,
// whose id another run's drawings took meanwhile: its first save raises its id, the list on
// disk follows at once, and its folder is made beside the others.
TEST_F(SlotList, AnIdThatChangesAtTheFirstSaveIsWrittenToTheListAtOnce) {
    QuitWithDrawings(1);
    Restart();
    StartUp();
    UnplugDrawings();
    c_QvlPic* added = Picture(48, 32, true);
    ASSERT_NE(added, nullptr);
    const int32_t slot = WipSlots::GiveSlot(added);
    ASSERT_EQ(slot, 1);
    PlugDrawingsIn();
    // The portfolio's list as another run left it: ids up to 10 are taken.
    const std::string head = Stuff("Portfolio/Portfolio_Data/Pfo.Head");
    std::string bytes = KivTestHome::Get(head);
    ASSERT_GE(bytes.size(), 24u);
    bytes.replace(20, 4, std::string("\x0A\0\0\0", 4));
    KivTestHome::Put(head, bytes);
    const int32_t before = added->uniqueId;
    ASSERT_TRUE(portfolio->SavePicNoted(added, QvlSaveLayers::kWrite, QvlUnload::kKeep))
        << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    ASSERT_GT(added->uniqueId, 10) << "the id was not raised: " << before;
    EXPECT_EQ(WipSlots::ids[slot], added->uniqueId);
    EXPECT_EQ(SlotsOnDisk()[slot], added->uniqueId) << "the new id is not in the list on disk";
    EXPECT_TRUE(fs::is_directory(Stuff("Portfolio" + added->GetFolderName())))
        << "no folder " << added->GetFolderName() << " in the portfolio";
    for (const auto& e : fs::directory_iterator(home.Path(".local/share/Kivlane/Wbc")))
        EXPECT_FALSE(e.is_directory()) << e.path() << " made in the settings folder";
}

} // namespace
