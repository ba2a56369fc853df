// Runs that end without a quit (killed: no save at quit, then a fresh start on the same home):
// the Work In Progress list on disk is written whenever a slot is given or taken, so every
// drawing made or imported is in its slot at the next start; a start gives each drawing with
// strokes that is in no slot the first free one, and says so once when none is free; an
// Import whose report was never answered makes no second picture; a slot whose drawing is
// blank is free for an imported picture; and a power cut anywhere in an Import and a quit
// loses no picture and no saved stroke.
#include "app/WimblecrawApp.h"
#include "app/WimblecrawDrawingActions.h"
#include "app/WimblecrawSettings.h"
#include "app/tests/WimblecrawPortfolioScene.h"

#include "foundation/KivAppInfo.h"
#include "foundation/KivFil.h"
#include "host/HostImage.h"
#include "host/testing/KivTestPowerCut.h"
#include "picture/QvlImport.h"
#include "picture/tests/QvlPicFolderLayers.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"
#include "ui/KivDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class KilledRun : public WimblecrawPortfolio {
public:
    KivScriptedHost host;
    std::unique_ptr<cQvl_Import> importer;
    void SetUp() override {
        WimblecrawPortfolio::SetUp();
        Launch(&host);
        Restart();
    }
    void TearDown() override {
        importer.reset();
        Unlaunch();
        WimblecrawPortfolio::TearDown();
    }
    // A new process on the same home: nothing of the last run is left in memory, the slot
    // list included, and no message is shown.
    void Restart() {
        importer.reset();
        NewProcess();
        importer = std::make_unique<cQvl_Import>(true);
    }
    void StartUp() { StartUpWithSettings(); }
    // The slot list as the settings file holds it now.
    std::vector<int32_t> SlotsOnDisk() {
        std::vector<int32_t> live(std::begin(WipSlots::ids), std::end(WipSlots::ids));
        std::fill(std::begin(WipSlots::ids), std::end(WipSlots::ids), 0);
        if (KivFil_SelectFolder(kKivFolder_AppSupport2) &&
            KivFil_ChangeDir(wimblecraw::kSettingsFolder, false))
            wimblecraw::LoadSettings();
        std::vector<int32_t> read(std::begin(WipSlots::ids), std::end(WipSlots::ids));
        std::copy(live.begin(), live.end(), WipSlots::ids);
        return read;
    }
    std::string ImportPath(const std::string& rel = "") const {
        return home.Path("Documents/DuvaruzOdazodi_Stuff/Import/" + rel);
    }
    // White PNGs of 4 rows, the first 6 pixels wide, each next one `widen` more.
    void PutPngs(int32_t count, int32_t widen = 0) {
        fs::create_directories(ImportPath());
        for (int32_t i = 0; i < count; ++i) {
            const int32_t w = 6 + i * widen;
            std::vector<uint8_t> argb(size_t(w) * 4 * 4, 255);
            ASSERT_TRUE(KivHost_WriteImage(ImportPath("p" + std::to_string(i) + ".png"),
                                           kKivHostImagePng, w, 4, argb.data(), true, 1.0f));
        }
    }
    int32_t FilesInImport() const {
        int32_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(ImportPath(), ec)) n += e.is_regular_file();
        return n;
    }
    // A first run ended by a quit: one drawing with a stroke, "Drawing 1".
    int32_t QuitWithOneDrawing() {
        StartUp();
        c_QvlPic* pic = portfolio->currentPic;
        if (!pic) return 0;
        Draw(pic->GetTopLayer(), true);
        EXPECT_EQ(WipSlots::SlotOf(pic->uniqueId), 0);
        EXPECT_TRUE(portfolio->SaveHeader(true));
        EXPECT_TRUE(wimblecraw::SaveSettings());
        return pic->uniqueId;
    }
    // Drawings of the portfolio written to disk, with a stroke when `drawn`.
    std::vector<int32_t> SavedDrawings(int32_t count, bool drawn) {
        std::vector<int32_t> made;
        for (int32_t i = 0; i < count; ++i) {
            c_QvlPic* pic = Picture(48, 32, drawn);
            EXPECT_TRUE(portfolio->SavePicNoted(pic, QvlSaveLayers::kWrite, QvlUnload::kKeep));
            made.push_back(pic->uniqueId);
        }
        EXPECT_TRUE(portfolio->SaveHeader(false));
        return made;
    }
    // Every drawing of the portfolio, by id, with the slot it is in (-1 none).
    std::vector<std::pair<int32_t, int32_t>> SlotsOfDrawings() const {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            out.emplace_back(p->uniqueId, WipSlots::SlotOf(p->uniqueId));
        return out;
    }
};

// One drawing, three pictures in the Import folder, OK (the files deleted), killed: the list
// was on disk before any file went, and the next start has every picture in its slot.
TEST_F(KilledRun, AnImportAnsweredThenAKillLeavesEveryPictureInItsSlot) {
    const int32_t first = QuitWithOneDrawing();
    ASSERT_NE(first, 0);
    PutPngs(3);
    Restart();
    StartUp();
    ASSERT_EQ(importer->imported.size(), 3u);
    std::vector<int32_t> importedIds;
    for (const auto& [id, slot] : SlotsOfDrawings())
        if (id != first) importedIds.push_back(id);
    ASSERT_EQ(importedIds.size(), 3u);
    const std::vector<int32_t> listed(std::begin(WipSlots::ids), std::end(WipSlots::ids));
    EXPECT_EQ(SlotsOnDisk(), listed) << "the list on disk lags the program's";
    importer->ReportOk(nullptr);
    EXPECT_EQ(FilesInImport(), 0);

    Restart(); // killed: no quit
    StartUp();
    EXPECT_EQ(WipSlots::ids[0], first);
    std::set<int32_t> slots;
    for (int32_t id : importedIds) {
        const int32_t slot = WipSlots::SlotOf(id);
        EXPECT_GE(slot, 1) << "an imported picture in no slot";
        slots.insert(slot);
        wimblecraw::SelectWipSlot(slot);
        ASSERT_NE(portfolio->currentPic, nullptr);
        EXPECT_EQ(portfolio->currentPic->uniqueId, id) << "the slot opens another drawing";
    }
    EXPECT_EQ(slots.size(), 3u);
    EXPECT_EQ(portfolio->CountPics(), 4);
}

// A drawing made by choosing slot 5, drawn on, then slot 1 chosen again (the drawing saved),
// killed: the next start has it in slot 5, as the list said.
TEST_F(KilledRun, ADrawingMadeInAChosenSlotIsInThatSlotAfterAKill) {
    const int32_t first = QuitWithOneDrawing();
    Restart();
    StartUp();
    wimblecraw::SelectWipSlot(4);
    c_QvlPic* made = portfolio->currentPic;
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->uniqueId, first);
    Draw(made->GetTopLayer(), true);
    const int32_t madeId = made->uniqueId;
    wimblecraw::SelectWipSlot(0);
    ASSERT_EQ(portfolio->currentPic->uniqueId, first);

    Restart(); // killed
    StartUp();
    EXPECT_EQ(WipSlots::ids[0], first);
    EXPECT_EQ(WipSlots::ids[4], madeId) << "not in the slot it was made in";
    wimblecraw::SelectWipSlot(4);
    EXPECT_EQ(portfolio->currentPic->uniqueId, madeId);
}

// A home a killed run left with drawings in no slot (the settings never written): each that
// holds strokes takes the first free slot in portfolio order, a blank one none. With every
// slot taken by drawings with strokes the start says how many are in none, once a run.
TEST_F(KilledRun, AStartGivesEveryDrawingWithStrokesInNoSlotTheFirstFreeOne) {
    StartUp(); // the default drawing, blank
    std::vector<int32_t> blank = {portfolio->currentPic->uniqueId};
    const std::vector<int32_t> drawn = SavedDrawings(3, true);
    blank.push_back(SavedDrawings(1, false)[0]);
    fs::remove(home.Path(".local/share/Kivlane/Wbc/DATA2.BIN")); // never written
    Restart();
    StartUp();
    // The drawings with strokes in the order the portfolio lists them.
    const auto inOrder = [&](const std::vector<int32_t>& of) {
        std::vector<int32_t> out;
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            if (std::find(of.begin(), of.end(), p->uniqueId) != of.end())
                out.push_back(p->uniqueId);
        return out;
    };
    std::vector<int32_t> want = inOrder(drawn);
    want.resize(10);
    // Each drawing that is not where it belongs, by what it holds.
    const auto misplaced = [&] {
        std::string text;
        const auto slotName = [](int32_t slot) {
            return slot < 0 ? std::string("none") : std::to_string(slot + 1);
        };
        for (size_t i = 0; i < want.size(); ++i)
            if (want[i] != 0 && WipSlots::ids[i] != want[i])
                text += "the drawing with strokes " + std::to_string(want[i]) + " is in slot " +
                        slotName(WipSlots::SlotOf(want[i])) + ", not " + slotName(int32_t(i)) +
                        "; ";
        for (int32_t id : blank)
            if (WipSlots::SlotOf(id) >= 0)
                text += "the blank drawing " + std::to_string(id) + " took slot " +
                        slotName(WipSlots::SlotOf(id)) + "; ";
        return text;
    };
    EXPECT_EQ(misplaced(), "");
    EXPECT_EQ(SlotsOnDisk(), want) << "the list on disk lags the program's";
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0);

    const std::vector<int32_t> more = SavedDrawings(9, true);
    Restart();
    StartUp();
    std::vector<int32_t> placed = inOrder(more);
    placed.resize(7);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(WipSlots::ids[i], want[i]);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(WipSlots::ids[i + 3], placed[i]);
    ASSERT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    EXPECT_EQ(std::string(KivWindowInfo_LastTextForTests()),
              "\xA4\xA4HLAll ten Work In Progress slots are taken.\r"
              "2 drawings are in none of them.\r"
              "They are kept on the disk,\r"
              "and take a slot at the next start\r"
              "once one is free.\r"
              "If all slots are taken, you should 'Export'\r"
              "one of them and then 'Clear' it\r"
              "to make room for a new drawing.");
    portfolio->startupCounter = -1; // an activation runs the start-up again
    portfolio->StartupStep(nullptr);
    portfolio->StartupStep(nullptr);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "told once";
}

// Three pictures imported and a kill before the report was answered: the next start makes no
// second picture of any file, every picture is in its slot, and the report asks again; OK then
// deletes the files.
TEST_F(KilledRun, AKillBeforeTheImportIsAnsweredMakesNoSecondPicture) {
    QuitWithOneDrawing();
    PutPngs(3);
    Restart();
    StartUp();
    ASSERT_EQ(importer->imported.size(), 3u);
    const int32_t pictures = portfolio->CountPics();
    for (int start = 0; start < 2; ++start) {
        Restart(); // killed with the report open
        StartUp();
        EXPECT_EQ(portfolio->CountPics(), pictures) << "start " << start;
        EXPECT_EQ(importer->imported.size(), 3u) << "the report does not ask again";
        for (const auto& [id, slot] : SlotsOfDrawings()) EXPECT_GE(slot, 0) << id;
    }
    importer->ReportOk(nullptr);
    EXPECT_EQ(FilesInImport(), 0);
    Restart();
    StartUp();
    EXPECT_EQ(portfolio->CountPics(), pictures);
    EXPECT_FALSE(importer->ReportListed());
}

// Every slot holds a drawing, one of them blank (cleared): an imported picture takes that
// slot. With every drawing drawn on, the file is refused for want of a slot and the report
// says how to make room, in the words of the Work In Progress list's help.
TEST_F(KilledRun, ABlankDrawingsSlotIsFreeForAnImportedPicture) {
    StartUp();
    const int32_t blankDefault = portfolio->currentPic->uniqueId;
    std::vector<int32_t> ids = SavedDrawings(9, true);
    const std::vector<int32_t> cleared = SavedDrawings(1, false);
    ids.insert(ids.begin() + 4, cleared[0]);
    std::copy(ids.begin(), ids.end(), WipSlots::ids);
    ASSERT_TRUE(wimblecraw::SaveSettings());
    PutPngs(1);
    Restart();
    StartUp();
    ASSERT_EQ(importer->imported.size(), 1u);
    int32_t imported = 0;
    for (const auto& [id, slot] : SlotsOfDrawings())
        if (std::find(ids.begin(), ids.end(), id) == ids.end() && id != blankDefault) imported = id;
    EXPECT_EQ(WipSlots::ids[4], imported) << "the cleared drawing's slot";
    EXPECT_EQ(SlotsOnDisk()[4], imported);
    importer->ReportOk(nullptr);

    PutPngs(1);
    Restart();
    StartUp();
    ASSERT_EQ(importer->failed.size(), 1u);
    EXPECT_EQ(importer->failed[0].cause, kQvlImportNoPlace);
    const std::vector<std::string> lines = QvlImport_ReportLines(importer->Counts());
    const auto at = std::find(lines.begin(), lines.end(),
                              "You failed to import 1 file, with no free Work In Progress slot.");
    ASSERT_NE(at, lines.end());
    ASSERT_LT(at + 2, lines.end());
    EXPECT_EQ(at[1], "If all slots are taken, you should 'Export' one of them");
    EXPECT_EQ(at[2], "and then 'Clear' it to make room for a new drawing.");
    importer->ReportCancel(nullptr);
    EXPECT_EQ(FilesInImport(), 1);
}

// A run traced and replayed as a power cut after each of its file calls would leave the disk.
struct PowerCut : KilledRun {
    static void SetUpTestSuite() { KivTest_HomesInMemory(); } // hundreds of starts
    // The current drawing's second pixel made opaque (a stroke) and the quit; its id.
    int32_t StrokeAndQuit(KivTestDiskTrace* trace) {
        c_QvlLayer* layer = portfolio->currentPic->GetTopLayer();
        layer->Pack(false);
        KivHandle_Ptr<float>(layer->pixels)[7] = 1.0f;
        layer->SetChanged(true);
        EXPECT_EQ(wimblecraw::OnQuit(), 1);
        trace->Mark("the quit");
        trace->Stop();
        return WipSlots::ids[0];
    }
    static bool Opaque(const c_QvlPic* pic, float x) {
        float r, g, b, a = 0;
        const c_QvlLayer* top = pic ? pic->GetTopLayer() : nullptr;
        if (top) top->GetPixelAt(x, 0, &r, &g, &b, &a);
        return a > 0;
    }
    // The next start after each cut: the drawing `id` with its first stroke when `drawn`
    // before the run, and with the quit's once the quit returned; a picture of each width (4
    // rows high) with its layer.
    void EveryCutKeeps(const KivTestDiskTrace& trace, int32_t id, bool drawn,
                       const std::vector<int32_t>& widths) {
        for (size_t at = 0; at < trace.Steps(); ++at)
            for (KivTestCut cut : kKivTestCuts) {
                trace.Rebuild(at, cut);
                Restart();
                StartUp();
                const std::string when =
                    "after " + trace.Describe(at) + ", " + KivTest_CutName(cut);
                const bool quit = trace.MarkedBy(at, "the quit");
                c_QvlPic* drawing = portfolio->FindPic(id);
                if (drawn || quit)
                    ASSERT_TRUE(drawing && portfolio->SelectPic(drawing))
                        << when << ": the drawing is gone";
                if (drawn) EXPECT_TRUE(Opaque(drawing, 0)) << when << ": its first stroke is lost";
                if (quit)
                    EXPECT_TRUE(Opaque(drawing, 1))
                        << when << ": the quit saved a stroke, the start shows none";
                for (int32_t width : widths) {
                    c_QvlPic* found = nullptr;
                    for (c_QvlPic* p = portfolio->firstPic; p && !found; p = p->nextPic)
                        if (p->width == width && p->height == 4) found = p;
                    ASSERT_TRUE(found) << when << ": the picture " << width << " wide is gone";
                    ASSERT_TRUE(portfolio->SelectPic(found));
                    EXPECT_TRUE(Opaque(found, 0))
                        << when << ": the picture " << width << " wide lost its layer";
                }
            }
    }
};

// The first start on an empty home (every folder made then), a stroke and the quit.
TEST_F(PowerCut, AnywhereInAFirstRunLosesNoSavedStroke) {
    KivTestDiskTrace trace(home.Root());
    StartUp();
    ASSERT_NE(portfolio->currentPic, nullptr);
    const int32_t id = StrokeAndQuit(&trace);
    ASSERT_NE(id, 0);
    EveryCutKeeps(trace, id, false, {});
}

// The start that imports three pictures (their sizes tell them apart), OK (the files deleted),
// a stroke on the drawing and the quit: every picture is there after every cut (made again
// from its file when that was kept).
TEST_F(PowerCut, AnywhereInAnImportAndAQuitLosesNoPictureAndNoSavedStroke) {
    const int32_t first = QuitWithOneDrawing();
    ASSERT_NE(first, 0);
    PutPngs(3, 1);
    Restart();
    KivTestDiskTrace trace(home.Root());
    StartUp();
    ASSERT_EQ(importer->imported.size(), 3u);
    importer->ReportOk(nullptr);
    ASSERT_EQ(FilesInImport(), 0);
    wimblecraw::SelectWipSlot(0);
    ASSERT_EQ(portfolio->currentPic->uniqueId, first);
    ASSERT_EQ(StrokeAndQuit(&trace), first);
    EveryCutKeeps(trace, first, true, {6, 7, 8});
}

} // namespace

namespace {

// A first import whose run is killed with its report open (and, when `firstGone`, killed
// again halfway through the deletions of its answer: the first file gone, its picture still
// naming it); the next start answers. Every picture made keeps its layer list and its layer
// files whatever the answer, and each slot opens its picture.
class KilledBeforeTheAnswer : public KilledRun {
public:
    std::map<int32_t, qvltest::PicFolderLayers> LayersOfAllBut(int32_t first) const {
        std::map<int32_t, qvltest::PicFolderLayers> out;
        const std::string folder = home.Path(".local/share/Kivlane/Wimblecraw_Stuff/Portfolio");
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            if (p->uniqueId != first)
                out[p->uniqueId] = qvltest::LayersInFolder(folder + p->GetFolderName());
        return out;
    }
    void Answer(bool ok, bool firstGone) {
        const int32_t first = QuitWithOneDrawing();
        PutPngs(3);
        Restart();
        StartUp();
        ASSERT_EQ(importer->imported.size(), 3u);
        const std::map<int32_t, qvltest::PicFolderLayers> before = LayersOfAllBut(first);
        ASSERT_EQ(before.size(), 3u);
        Restart(); // killed with the report open
        if (firstGone) fs::remove(ImportPath("p0.png"));
        StartUp();
        ASSERT_EQ(importer->imported.size(), firstGone ? 2u : 3u);
        if (ok) {
            importer->deleteImported = 1;
            importer->ReportOk(nullptr);
        } else {
            importer->ReportCancel(nullptr);
        }
        EXPECT_EQ(qvltest::LayerChanges(before, LayersOfAllBut(first)), "")
            << "pictures lost layers to the answer";
        EXPECT_EQ(FilesInImport(), ok ? 0 : firstGone ? 2 : 3);
        Restart();
        StartUp();
        for (const auto& [id, layers] : before) {
            const int32_t slot = WipSlots::SlotOf(id);
            ASSERT_GE(slot, 0) << id << " in no slot";
            wimblecraw::SelectWipSlot(slot);
            ASSERT_NE(portfolio->currentPic, nullptr);
            EXPECT_EQ(portfolio->currentPic->uniqueId, id);
            EXPECT_FALSE(portfolio->currentPic->UpdateBlankFlag())
                << "slot " << slot << " opens a white page";
        }
        importer->ReportCancel(nullptr); // the files kept are imported again
    }
};

TEST_F(KilledBeforeTheAnswer, OkKeepsEveryPicturesLayers) {
    Answer(true, false);
}

TEST_F(KilledBeforeTheAnswer, CancelKeepsEveryPicturesLayers) {
    Answer(false, false);
}

TEST_F(KilledBeforeTheAnswer, OkAfterAKillHalfwayThroughTheDeletionsKeepsEveryPicturesLayers) {
    Answer(true, true);
}

} // namespace

// Every slot taken by a drawing with strokes and a picture waiting in the Import folder: the
// user clears a drawing as the report advises, leaves the window and comes back; that
// activation imports the picture into the cleared drawing's slot.
TEST_F(KilledRun, APictureThatWaitedForASlotIsImportedAtTheActivationAfterAClear) {
    StartUp();
    const std::vector<int32_t> ids = SavedDrawings(10, true);
    std::copy(ids.begin(), ids.end(), WipSlots::ids);
    ASSERT_TRUE(wimblecraw::SaveSettings());
    PutPngs(1);
    Restart();
    StartUp();
    ASSERT_EQ(importer->failed.size(), 1u);
    ASSERT_EQ(importer->failed[0].cause, kQvlImportNoPlace);
    importer->ReportOk(nullptr);
    portfolio->startupCounter = -1; // an activation while every slot is still taken
    portfolio->StartupStep(nullptr);
    portfolio->StartupStep(nullptr);
    EXPECT_FALSE(importer->ReportListed()) << "told again while no slot is free";

    wimblecraw::SelectWipSlot(4);
    ASSERT_EQ(portfolio->currentPic->uniqueId, ids[4]);
    wimblecraw::ClearCurrentDrawing();
    portfolio->startupCounter = -1; // the window active again
    portfolio->StartupStep(nullptr);
    portfolio->StartupStep(nullptr);
    ASSERT_EQ(importer->imported.size(), 1u) << "the waiting picture is not tried again";
    const c_QvlPic* made = portfolio->FindPic(importer->imported[0].picId);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(WipSlots::ids[4], made->uniqueId) << "not in the cleared drawing's slot";
    importer->ReportOk(nullptr);
    EXPECT_EQ(FilesInImport(), 0);
}
