// The undo history against a reference list of picture states: random sequences of strokes,
// whole-picture and settings steps, undos and redos; the named scenarios; the step files and
// their failures.
#include "picture/tests/QvlUndoTestUtil.h"

#include "foundation/KivFil.h"
#include "host/HostText.h"
#include "picture/QvlSaveFailure.h"
#include "host/testing/KivTestDiskFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qvltest;
namespace fs = std::filesystem;

namespace {

// The reference: the states the user has made, the one shown now, and the oldest one the
// history can still reach (a step beyond the capacity of 26 gives one up).
struct Reference {
    std::vector<PicState> states;
    size_t at = 0, floor = 0;
    void Push(const PicState& s) {
        states.resize(at + 1);
        states.push_back(s);
        ++at;
        if (at - floor > size_t(kQvlUndoCapacity - 1)) floor = at - (kQvlUndoCapacity - 1);
    }
    int32_t Undos() const { return int32_t(at - floor); }
    int32_t Redos() const { return int32_t(states.size() - 1 - at); }
};

using UndoModel = UndoTest;
// The moves of the running sequence, for the failure message.
std::string gLog;

// One random change of the picture, recorded as the commands record it.
void RandomChange(UndoTest& t, std::mt19937& rng) {
    c_QvlPic* p = t.Pic();
    const uint32_t what = rng() % 20;
    gLog += " c" + std::to_string(what);
    if (what < 10) {
        t.RandomStroke(what == 0);
    } else if (what < 13) {
        // Whole-picture steps: add a layer, delete one, repaint all.
        if (what == 10 && p->CountLayers() < 4) {
            p->undo->AddStep(kQvlUndoWhole, 0);
            PaintRect(p->NewGfxLayer(), rng, 0, 0, p->width, p->height);
        } else if (what == 11 && p->CountLayers() > 1) {
            p->undo->AddStep(kQvlUndoWhole, 0);
            c_QvlLayer* gone = p->currentLayer;
            delete gone;
        } else {
            t.RepaintAll();
        }
    } else {
        // Settings steps.
        p->undo->AddStep(kQvlUndoSettings, 0);
        c_QvlLayer* l = p->bottomLayer;
        for (uint32_t n = rng() % uint32_t(p->CountLayers()); n > 0; --n) l = l->above;
        switch (what) {
        case 13: {
            const std::string name = "L" + std::to_string(rng() % 100);
            l->SetName(name.c_str());
            l->SetHeaderChanged(true);
            break;
        }
        case 14:
            l->opacity = int32_t(rng() % 101);
            l->SetHeaderChanged(true);
            break;
        case 15:
            l->SetBlendMode(int32_t(rng() % 40));
            break;
        case 16:
            if (l != p->currentLayer) l->ToggleVisible();
            break;
        case 17:
            p->paperR = float(rng() % 100) / 100.0f;
            p->dirty = 1;
            break;
        case 18:
            p->currentLayer->MoveInStack(rng() % 2 ? kQvlMoveUp : kQvlMoveDown);
            break;
        default: {
            const std::string name = "Pic" + std::to_string(rng() % 3);
            p->SetName(name.c_str());
            p->dirty = 1;
            break;
        }
        }
    }
}

std::string Diff(const PicState& a, const PicState& b) {
    std::string d;
    if (a.name != b.name) d += " name " + a.name + "/" + b.name;
    if (a.w != b.w || a.h != b.h) d += " size";
    if (std::memcmp(a.paper, b.paper, sizeof a.paper)) d += " paper";
    if (a.layers.size() != b.layers.size()) return d + " layer count";
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const LayerState &x = a.layers[i], &y = b.layers[i];
        if (x.kind != y.kind) d += " kind" + std::to_string(i);
        if (x.visible != y.visible)
            d += " visible" + std::to_string(i) + ":" + std::to_string(x.visible) + "/" +
                 std::to_string(y.visible) + " " + x.name;
        if (x.opacity != y.opacity || x.blendMode != y.blendMode) d += " blend" + std::to_string(i);
        if (x.name != y.name) d += " lname" + std::to_string(i);
        if (x.pixels != y.pixels) {
            d += " pixels" + std::to_string(i) + " sizes " + std::to_string(x.pixels.size()) + "/" +
                 std::to_string(y.pixels.size()) + " w" + std::to_string(x.w) + " h" +
                 std::to_string(x.h);
            for (size_t k = 0; k < std::min(x.pixels.size(), y.pixels.size()); k += 4)
                if (std::memcmp(&x.pixels[k], &y.pixels[k], 4)) d += " @" + std::to_string(k / 4);
        }
    }
    return d;
}

// One move of a sequence: a change (below changeBelow), an undo (below undoBelow) or a redo,
// out of ten; the reference follows what the menus offered.
void Move(UndoTest& t, Reference& ref, uint32_t move, uint32_t changeBelow, uint32_t undoBelow) {
    if (move < changeBelow) {
        RandomChange(t, t.rng);
        ref.Push(SeenState(t.Pic()));
        return;
    }
    const bool redo = move >= undoBelow;
    gLog += redo ? " R" : " U";
    const bool offered = (redo ? t.Undo()->RedoCount() : t.Undo()->UndoCount()) > 0;
    t.Undo()->UndoRedo(redo ? 1 : 0);
    if (offered) redo ? ++ref.at : --ref.at;
}

void ExpectMatches(UndoTest& t, const Reference& ref, const std::string& where) {
    ASSERT_TRUE(SeenState(t.Pic()) == ref.states[ref.at])
        << where << Diff(SeenState(t.Pic()), ref.states[ref.at]) << gLog;
    ASSERT_EQ(t.Undo()->UndoCount(), ref.Undos()) << where;
    ASSERT_EQ(t.Undo()->RedoCount(), ref.Redos()) << where;
}

} // namespace

// Hundreds of random sequences on a small picture, checked after every move. The current
// folder is moved elsewhere at random, as other storage calls leave it.
TEST_F(UndoModel, RandomSequencesFollowTheReferenceStates) {
    rng.seed(777);
    // Hundreds; fewer under the sanitizers, whose file calls are many times slower.
    const int sequences = kUnderSanitizer ? 100 : 200;
    for (int seq = 0; seq < sequences; ++seq) {
        if (seq > 0) {
            // A fresh history on the same picture.
            c_QvlPic* p = Pic();
            delete p->undo;
            p->undo = new c_QvlUndo(p);
        }
        Reference ref;
        ref.states.push_back(SeenState(Pic()));
        const int moves = 20 + int(rng() % 30);
        for (int m = 0; m < moves; ++m) {
            if (rng() % 5 == 0)
                KivFil_SelectFolder(rng() % 2 ? kKivFolder_Pictures : kKivFolder_Data);
            if (rng() % 6 == 0) {
                // Switching to a shown layer is no step and changes nothing seen.
                c_QvlPic* p = Pic();
                c_QvlLayer* l = rng() % 2 ? p->bottomLayer : p->topLayer;
                if (!l->IsHidden()) p->SetCurrentLayer(l);
            }
            const uint32_t move = rng() % 10;
            const std::string where = "sequence " + std::to_string(seq) + " move " +
                                      std::to_string(m) + " kind " + std::to_string(move);
            if (m == 0) gLog.clear();
            Move(*this, ref, move, 4, 7);
            ExpectMatches(*this, ref, where);
            if (HasFatalFailure()) return;
        }
    }
}

// Long runs against the capacity: many more steps than 26, with undos and redos between.
TEST_F(UndoModel, LongSequencesKeepTheNewest25Undos) {
    rng.seed(99);
    Reference ref;
    ref.states.push_back(SeenState(Pic()));
    for (int m = 0; m < 400; ++m) {
        Move(*this, ref, rng() % 10, 5, 8);
        ExpectMatches(*this, ref, "move " + std::to_string(m));
        if (HasFatalFailure()) return;
    }
}

TEST_F(UndoTest, RecordThreeUndoTwoRedoOneUndoOneEndsAfterTheFirstStroke) {
    Stroke(1, 1, 3, 3);
    const PicState afterFirst = SeenState(Pic());
    Stroke(8, 5, 6, 5); // wraps on both axes
    Stroke(2, 2, 9, 2);
    EXPECT_EQ(Undo()->UndoCount(), 3);
    EXPECT_EQ(Undo()->RedoCount(), 0);
    Undo()->UndoRedo(0);
    EXPECT_EQ(Undo()->UndoCount(), 2);
    EXPECT_EQ(Undo()->RedoCount(), 1);
    Undo()->UndoRedo(0);
    Undo()->UndoRedo(1);
    Undo()->UndoRedo(0);
    EXPECT_TRUE(SeenState(Pic()) == afterFirst);
    EXPECT_EQ(Undo()->UndoCount(), 1);
    EXPECT_EQ(Undo()->RedoCount(), 2);
}

TEST_F(UndoTest, ThirtyStrokesLeave26StepsShownAsAtMost25) {
    std::vector<PicState> states{SeenState(Pic())};
    for (int i = 0; i < 30; ++i) {
        RandomStroke();
        states.push_back(SeenState(Pic()));
    }
    EXPECT_EQ(CountFiles(UndoFolder()), 26);
    EXPECT_EQ(Undo()->undoCount, 26);
    EXPECT_EQ(Undo()->UndoCount(), 25);
    for (int i = 0; i < 25; ++i) Undo()->UndoRedo(0);
    EXPECT_EQ(Undo()->UndoCount(), 0);
    EXPECT_TRUE(SeenState(Pic()) == states[5]);
    // Nothing older is left: one more undo changes nothing.
    Undo()->UndoRedo(0);
    EXPECT_TRUE(SeenState(Pic()) == states[5]);
    EXPECT_EQ(Undo()->undoCount + Undo()->redoCount, 26);
}

TEST_F(UndoTest, NewWorkAfterAnUndoRemovesEveryRedoFile) {
    for (int i = 0; i < 4; ++i) RandomStroke();
    Undo()->UndoRedo(0);
    Undo()->UndoRedo(0);
    EXPECT_EQ(CountFiles(UndoFolder()), 5); // two undone, their neighbour and the present
    RandomStroke();
    EXPECT_EQ(Undo()->RedoCount(), 0);
    EXPECT_EQ(Undo()->redoCount, 0);
    EXPECT_EQ(CountFiles(UndoFolder()), 3);
}

TEST_F(UndoTest, UndoOfAStrokeOnALayerDeletedSinceDoesNothing) {
    Stroke(0, 0, 4, 4);
    c_QvlPic* p = Pic();
    delete p->currentLayer; // deleted without a step
    Undo()->UndoRedo(0);    // the present is captured, then the step's layer is missing
    const PicState before = SeenState(Pic());
    const int32_t undos = Undo()->undoCount, redos = Undo()->redoCount;
    Undo()->UndoRedo(0);
    EXPECT_TRUE(SeenState(Pic()) == before);
    EXPECT_EQ(Undo()->undoCount, undos);
    EXPECT_EQ(Undo()->redoCount, redos);
}

TEST_F(UndoTest, UndoOfASelectionStepThatLeavesNothingSelectedHidesTheSelection) {
    c_QvlPic* p = Pic();
    p->selectionLayer->Show();
    c_QvlLayer* s = p->selectionLayer;
    s->Pack(false);
    s->GetBackup();
    float* px = KivHandle_Ptr<float>(s->pixels);
    px[3] = 0.0f;
    s->AddChangedRect(3, 0, 1, 1);
    p->undo->AddStep(kQvlUndoRect, 1);
    s->CommitChanges();
    Undo()->UndoRedo(0);
    EXPECT_TRUE(Pic()->selectionLayer->IsHidden());
    EXPECT_EQ(KivHandle_Ptr<float>(Pic()->selectionLayer->pixels)[3], 1.0f);
}

// Names, settings and palettes come back; the pixels in memory stay, moved, not copied.
TEST_F(UndoTest, ASettingsStepRestoresSettingsAndKeepsThePixelsInMemory) {
    c_QvlPic* p = Pic();
    const PicState before = SeenState(p);
    float* box = p->GetPaletteEntry(kQvlBoxPalette, 0, nullptr);
    const float boxBefore = box[0];
    p->undo->AddStep(kQvlUndoSettings, 0);
    EXPECT_EQ(CountFiles(UndoFolder()), 1);
    p->bottomLayer->SetName("Renamed");
    p->bottomLayer->opacity = 40;
    p->bottomLayer->above->SetBlendMode(7);
    p->bottomLayer->above->Hide();
    p->paperG = 0.25f;
    p->GetPaletteEntry(kQvlBoxPalette, 0, nullptr)[0] = boxBefore + 1.0f;
    KivHandle top = p->topLayer->pixels;
    Undo()->UndoRedo(0);
    c_QvlPic* now = Pic();
    EXPECT_NE(now, p);
    EXPECT_TRUE(SeenState(now) == before);
    EXPECT_EQ(now->GetPaletteEntry(kQvlBoxPalette, 0, nullptr)[0], boxBefore);
    EXPECT_EQ(now->topLayer->pixels, top);
}

// A layer whose buffer changed without a step keeps a geometry that describes its buffer.
TEST_F(UndoTest, ALayerTakingOverABufferOfOtherGeometryStaysWhole) {
    c_QvlPic* p = Pic();
    p->undo->AddStep(kQvlUndoSettings, 0);
    // Painted and packed to another content box without a step.
    c_QvlLayer* gfx = p->bottomLayer->above;
    gfx->Pack(false);
    std::memset(gfx->pixels->data, 0, size_t(gfx->BufferBytes()));
    KivHandle_Ptr<QvlRgbaPixel>(gfx->pixels)[5 * 12 + 7] = {1, 1, 1, 1};
    gfx->Pack(true);
    const LayerState changed = StateOf(gfx);
    Undo()->UndoRedo(0);
    c_QvlLayer* back = Pic()->bottomLayer->above;
    EXPECT_EQ(back->storedWidth, 1);
    EXPECT_EQ(back->storedX, 7);
    EXPECT_EQ(StateOf(back).pixels, changed.pixels);
}

// The step file and its record must agree, and the layer keep its format; else nothing.
TEST_F(UndoTest, AStepFileOfTheWrongLengthOrForAChangedLayerRestoresNothing) {
    auto newestFile = [&] {
        const QvlUndoStep& s = Undo()->steps[size_t(Undo()->newestUndo)];
        return fs::path(UndoFolder() + "/" + c_QvlUndo::StepFileName(s.id));
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    } cases[] = {
        {"short file", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 4); }},
        {"long file", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "more"; }},
        {"missing file", [](const fs::path& f) { fs::remove(f); }},
        // Last: a stroke paints floats, which an 8-bit layer no longer holds.
        {"layer made 8-bit", [&](const fs::path&) { Pic()->currentLayer->ConvertTo8Bit(1); }},
    };
    for (const Case& c : cases) {
        Stroke(2, 2, 5, 3);
        const fs::path file = newestFile();
        c.spoil(file);
        const LayerState now = StateOf(Pic()->currentLayer);
        // Straight to the step's restore: no capture of the present first.
        const QvlUndoStep step = Undo()->steps[size_t(Undo()->newestUndo)];
        EXPECT_EQ(Undo()->RestoreRect(step, KivFil_ReadHostPath(file.string()), true),
                  QvlUndoRestore::kUnreadable)
            << c.what;
        EXPECT_TRUE(StateOf(Pic()->currentLayer) == now) << c.what;
    }
}

// Every step file lives in the picture's "Undo", wherever the last storage call left the
// current folder, also the rewrite that follows a whole-picture restore.
TEST_F(UndoTest, StepFilesStayInTheUndoFolderWhateverTheCurrentFolder) {
    c_QvlPic* p = Pic();
    p->undo->AddStep(kQvlUndoSettings, 0);
    p->paperB = 0.5f;
    const PicState afterSettings = SeenState(p);
    KivFil_SelectFolder(kKivFolder_Pictures);
    RepaintAll();
    const PicState afterRepaint = SeenState(Pic());
    KivFil_SelectFolder(kKivFolder_Data);
    Undo()->UndoRedo(0); // restores the kind-2 step; its neighbour is kind 3: rewritten whole
    EXPECT_TRUE(SeenState(Pic()) == afterSettings);
    for (const auto& e : fs::directory_iterator(PicFolder()))
        EXPECT_NE(e.path().extension(), ".Undo") << e.path();
    EXPECT_EQ(CountFiles(home.Path("Pictures")), 0);
    KivFil_SelectFolder(kKivFolder_Pictures);
    Undo()->UndoRedo(1);
    EXPECT_TRUE(SeenState(Pic()) == afterRepaint);
}

// The neighbour of a moved step is a stroke on a layer that is gone: the moved step holds
// the whole present instead of a rectangle of a layer that can never be found.
TEST_F(UndoTest, AStrokeStepWhoseLayerIsGoneIsReRecordedWhole) {
    c_QvlPic* p = Pic();
    p->SetCurrentLayer(p->topLayer);
    Stroke(0, 0, 3, 3); // on the wax layer
    p->SetCurrentLayer(p->bottomLayer);
    Stroke(5, 5, 4, 2);
    const PicState afterSecond = SeenState(Pic());
    delete p->topLayer; // without a step
    const PicState present = SeenState(Pic());
    Undo()->UndoRedo(0);
    const int32_t moved = Undo()->nextRedo;
    ASSERT_GE(moved, 0);
    EXPECT_EQ(Undo()->steps[size_t(moved)].kind, kQvlUndoWhole);
    EXPECT_EQ(Undo()->steps[size_t(moved)].layerId, 0u);
    Undo()->UndoRedo(1);
    EXPECT_TRUE(SeenState(Pic()) == present);
    (void)afterSecond;
}

// A step whose file cannot be written is not offered, nor the steps taken before it.
TEST_F(UndoTest, AStepThatCannotBeWrittenGivesItsSlotBack) {
    Stroke(0, 0, 2, 2);
    ASSERT_EQ(Undo()->UndoCount(), 1);
    fs::remove_all(UndoFolder());
    std::ofstream(UndoFolder()) << "in the way";
    Stroke(4, 4, 2, 2);
    RepaintAll();
    EXPECT_EQ(Undo()->undoCount, 0);
    EXPECT_EQ(Undo()->UndoCount(), 0);
    int32_t used = 0;
    for (const QvlUndoStep& s : Undo()->steps) used += s.id != 0 ? 1 : 0;
    EXPECT_EQ(used, 0);
}

// A disk fault the history meets from On until Off: a file where the "Undo" folder goes (its
// step files kept aside and put back), or a full disk (a file-size limit no step fits).
struct DiskFault {
    const char* what;
    bool full;
    const char* told; // the message, word for word; %s: the file in the way
    void On(UndoTest& t, KivTestFileSizeLimit& limit) const {
        if (full) {
            limit.Set(8);
            return;
        }
        fs::rename(t.UndoFolder(), t.UndoFolder() + ".kept");
        std::ofstream(t.UndoFolder()) << "in the way";
    }
    void Off(UndoTest& t, KivTestFileSizeLimit& limit) const {
        if (full) {
            limit.Lift();
            return;
        }
        fs::remove(t.UndoFolder());
        fs::rename(t.UndoFolder() + ".kept", t.UndoFolder());
    }
};

const DiskFault kFileInTheWay{"a file where the Undo folder goes", false,
                              "\xA4\xA4HLUndo does not work for now.\r"
                              "Its steps could not be written.\r"
                              "The file\r%s\rstands where a folder belongs.\r"
                              "Your drawing stays as you drew it.\r"
                              "Undo works again for the changes\rmade once the disk does.\r"
                              "Please move that file away\rand try again."};
const DiskFault kFullDisk{"a full disk", true,
                          "\xA4\xA4HLUndo does not work for now.\r"
                          "Its steps could not be written.\r"
                          "The disk is full.\r"
                          "Your drawing stays as you drew it.\r"
                          "Undo works again for the changes\rmade once the disk does.\r"
                          "Please free some room on the disk\rand try again."};

std::string Told() {
    const char* text = KivWindowInfo_LastTextForTests();
    return text ? text : "";
}

// The message of a fault as the history in `t` tells it.
std::string Expected(UndoTest& t, const DiskFault& f) {
    std::string text = f.told;
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, QvlSaveFailure_ShownPath(KivHost_Utf8ToMacRoman(t.UndoFolder())));
    return text;
}

// From the state shown, every move the counts offer one way (redo when `redoFirst`), then the
// other way, then the first way again, must lead to the neighbouring state the user made: none
// may show a state that never was.
void ExpectHonestMoves(UndoTest& t, const std::vector<PicState>& made, int32_t redoFirst) {
    size_t k = 0;
    while (k < made.size() && !(SeenState(t.Pic()) == made[k])) ++k;
    if (k == made.size()) {
        ADD_FAILURE() << "the picture shows a state that was never made";
        return;
    }
    for (const int32_t redo : {redoFirst, 1 - redoFirst, redoFirst}) {
        for (size_t n = 0; n <= made.size(); ++n) {
            if ((redo ? t.Undo()->RedoCount() : t.Undo()->UndoCount()) == 0) break;
            t.Undo()->UndoRedo(redo);
            const bool inside = redo ? k + 1 < made.size() : k > 0;
            k = redo ? k + 1 : k - 1;
            if (!inside || !(SeenState(t.Pic()) == made[k])) {
                ADD_FAILURE() << (redo ? "a redo" : "an undo") << " did not lead to state " << k;
                return;
            }
        }
    }
    // A key whose button shows nothing to do changes nothing.
    for (const int32_t redo : {0, 1}) {
        if ((redo ? t.Undo()->RedoCount() : t.Undo()->UndoCount()) != 0) continue;
        t.Undo()->UndoRedo(redo);
        if (!(SeenState(t.Pic()) == made[k]))
            ADD_FAILURE() << (redo ? "a redo" : "an undo")
                          << " changed the picture while none was offered";
    }
}

// Stroke A recorded; the disk fails; stroke B across A cannot be recorded; the disk works
// again. An undo would put back A's rectangle as it was before A, cutting B: nothing before B
// is offered any more, B stays whole, and the failure is told once in the user's words. A
// later stroke is undone and redone as ever.
TEST_F(UndoTest, NoUndoReachesPastAStrokeWhoseStepCouldNotBeWritten) {
    for (const DiskFault& f : {kFileInTheWay, kFullDisk}) {
        SCOPED_TRACE(f.what);
        FreshHistory();
        KivTestFileSizeLimit limit;
        Stroke(1, 1, 8, 2); // A, across
        ASSERT_EQ(Undo()->UndoCount(), 1);
        f.On(*this, limit);
        Stroke(4, 0, 2, 8); // B, down through A
        const PicState afterB = SeenState(Pic());
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        EXPECT_EQ(Told(), Expected(*this, f));
        EXPECT_EQ(Undo()->UndoCount(), 0) << "an undo is offered past the unrecorded stroke";
        f.Off(*this, limit);
        Undo()->UndoRedo(0);
        EXPECT_TRUE(SeenState(Pic()) == afterB) << "the undo cut stroke B";
        Stroke(9, 4, 2, 3);
        const PicState afterC = SeenState(Pic());
        EXPECT_EQ(Undo()->UndoCount(), 1);
        ExpectHonestMoves(*this, {afterB, afterC}, 0);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "told once";
    }
}

// A full disk in the middle of a move: the present captured before a first undo, the
// rewrite of a step that an undo or a redo carries across the present. Once the disk works
// again, what each side still offers leads to the states the user made, first on in the
// direction of the failed move.
TEST_F(UndoTest, AMoveWhoseRewriteFailsOffersNoStepThatCannotBeApplied) {
    struct Case {
        const char* what;
        int undosBefore, redosBefore; // moves made before the fault
        int redo;                     // the move the fault meets
    } cases[] = {
        {"the present before a first undo", 0, 0, 0},
        {"an undo's rewrite", 1, 0, 0},
        {"a redo's rewrite", 3, 1, 1},
        {"the rewrite before an undo that follows a redo", 2, 1, 0},
        {"the rewrite before a redo that follows an undo", 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshHistory();
        // Three strokes on rectangles apart, so that each crossing rewrites its step.
        std::vector<PicState> made{SeenState(Pic())};
        Stroke(0, 0, 3, 2);
        made.push_back(SeenState(Pic()));
        Stroke(5, 3, 2, 4);
        made.push_back(SeenState(Pic()));
        Stroke(8, 0, 4, 3);
        made.push_back(SeenState(Pic()));
        for (int i = 0; i < c.undosBefore; ++i) Undo()->UndoRedo(0);
        for (int i = 0; i < c.redosBefore; ++i) Undo()->UndoRedo(1);
        const size_t at = size_t(3 - c.undosBefore + c.redosBefore);
        ASSERT_TRUE(SeenState(Pic()) == made[at]);
        KivTestFileSizeLimit limit;
        limit.Set(8);
        Undo()->UndoRedo(c.redo);
        limit.Lift();
        const PicState now = SeenState(Pic());
        const size_t next = c.redo ? at + 1 : at - 1;
        EXPECT_TRUE(now == made[at] || now == made[next]) << "the move showed a state never made";
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        EXPECT_EQ(Told(), kFullDisk.told);
        ExpectHonestMoves(*this, made, c.redo);
    }
}

// The present captured before a first undo does not fit a full disk: nothing is undone, and
// the steps recorded before are all still there once the disk works again.
TEST_F(UndoTest, AFailedCaptureBeforeAFirstUndoKeepsTheHistory) {
    std::vector<PicState> made{SeenState(Pic())};
    for (const int32_t x : {0, 4, 8}) {
        Stroke(x, 1, 3, 5);
        made.push_back(SeenState(Pic()));
    }
    KivTestFileSizeLimit limit;
    limit.Set(8);
    Undo()->UndoRedo(0);
    limit.Lift();
    EXPECT_TRUE(SeenState(Pic()) == made[3]) << "the undo changed the picture";
    EXPECT_EQ(Undo()->UndoCount(), 3) << "the failed capture gave up the steps recorded before";
    ExpectHonestMoves(*this, made, 0);
}

// A stroke on a layer with nothing a step could hold (no pixels and no backup, or a kind
// without step data) records no step; that is no failed write, so the history stays and
// nothing is told.
TEST_F(UndoTest, AStepWithNothingToHoldKeepsTheHistoryUntold) {
    struct Case {
        const char* what;
        std::function<c_QvlLayer*(c_QvlPic*)> layer;
    } cases[] = {
        {"a layer without pixels or backup",
         [](c_QvlPic* p) {
             c_QvlLayer* l = p->NewGfxLayer();
             KivHandle_Free(&l->pixels);
             l->DropBackup();
             return l;
         }},
        {"a mask layer",
         [](c_QvlPic* p) {
             c_QvlLayer* l = QvlNewLayerOfKind(kQvlLayerMask).release();
             l->AllocatePixels(0, 0, p->width, p->height);
             p->InsertLayer(l, -1);
             return l;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KivWindowInfo_ResetForTests();
        c_QvlPic* p = Pic();
        p->SetCurrentLayer(p->bottomLayer);
        Stroke(1, 1, 4, 4);
        const int32_t undos = Undo()->UndoCount();
        c_QvlLayer* l = c.layer(p);
        p->SetCurrentLayer(l);
        l->AddChangedRect(0, 0, 3, 3);
        Undo()->AddStep(kQvlUndoRect, 0);
        l->CommitChanges();
        EXPECT_EQ(Undo()->UndoCount(), undos) << "the history was given up";
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0) << Told();
        delete l;
    }
}

// Stroke A, then stroke B across A; a step file goes (something outside the program removes it; a
// disk error cuts a file). The undo that meets it restores nothing and the steps beyond it go
// with it: B stays whole, told once, and the next Ctrl+Z does not put A's rectangle back. A
// redo that meets it is the mirror. Later changes are undone as ever.
TEST_F(UndoTest, AStepWhoseFileCannotBeReadIsGivenUpWithTheStepsBeyondIt) {
    struct Case {
        const char* what;
        bool whole;   // B is a whole-picture step
        bool redoing; // the step is met by a redo, after two undos
        std::function<void(const fs::path&)> spoil;
    } cases[] = {
        {"a stroke's file gone", false, false, [](const fs::path& f) { fs::remove(f); }},
        {"a stroke's file cut", false, false,
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"a whole picture's file gone", true, false, [](const fs::path& f) { fs::remove(f); }},
        {"a whole picture's file cut", true, false,
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 9); }},
        {"a stroke's file gone before its redo", false, true,
         [](const fs::path& f) { fs::remove(f); }},
        {"a whole picture's file cut before its redo", true, true,
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshHistory();
        Pic()->SetCurrentLayer(Pic()->bottomLayer);
        const PicState beforeA = SeenState(Pic());
        Stroke(1, 1, 8, 2); // A, across
        const PicState afterA = SeenState(Pic());
        if (c.whole)
            RepaintAll();
        else
            Stroke(4, 0, 2, 8); // B, down through A
        const PicState afterB = SeenState(Pic());
        c_QvlUndo* u = Undo();
        // The step the next move restores: past the one holding the present, if that is next.
        int32_t slot = c.redoing ? u->nextRedo : u->newestUndo;
        if (c.redoing) {
            u->UndoRedo(0);
            u->UndoRedo(0);
            ASSERT_TRUE(SeenState(Pic()) == beforeA);
            slot = u->nextRedo;
            if (u->steps[size_t(slot)].id == u->lastRestoredId)
                slot = u->steps[size_t(slot)].further;
        }
        ASSERT_GE(slot, 0);
        const std::string file =
            UndoFolder() + "/" + c_QvlUndo::StepFileName(u->steps[size_t(slot)].id);
        ASSERT_TRUE(fs::exists(file));
        c.spoil(file);
        const PicState shown = SeenState(Pic());
        for (int n = 0; n < 2; ++n) {
            Undo()->UndoRedo(c.redoing ? 1 : 0);
            EXPECT_TRUE(SeenState(Pic()) == shown) << "move " << n << " changed the picture";
        }
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "not told once";
        EXPECT_EQ(Told(), QvlSaveFailure_UndoUnreadMessage(KivHost_Utf8ToMacRoman(file)));
        EXPECT_EQ(c.redoing ? Undo()->RedoCount() : Undo()->UndoCount(), 0)
            << "a move past the unreadable step is offered";
        if (c.redoing) {
            // What the undo side still offers leads back through the states made.
            ExpectHonestMoves(*this, {beforeA}, 0);
        } else {
            EXPECT_TRUE(shown == afterB);
            Stroke(9, 4, 2, 3);
            ExpectHonestMoves(*this, {afterB, SeenState(Pic())}, 0);
        }
        (void)afterA;
    }
}

// A stroke's step file gone when its undo or redo comes: nothing is restored, and the layer
// the user works on stays current rather than the step's.
TEST_F(UndoTest, AStrokeStepThatCannotBeReadLeavesTheCurrentLayerAsItWas) {
    for (const bool redoing : {false, true}) {
        SCOPED_TRACE(redoing ? "redo" : "undo");
        FreshHistory();
        c_QvlLayer* bottom = Pic()->bottomLayer;
        Pic()->SetCurrentLayer(bottom);
        Stroke(1, 1, 8, 2); // A, on the bottom layer
        Pic()->SetCurrentLayer(bottom->above);
        Stroke(4, 0, 2, 8); // B, on the middle layer
        c_QvlUndo* u = Undo();
        u->UndoRedo(0);
        if (redoing) u->UndoRedo(0);
        // The step the next move restores: past the one holding the present, if that is next.
        int32_t slot = redoing ? u->nextRedo : u->newestUndo;
        if (slot >= 0 && u->steps[size_t(slot)].id == u->lastRestoredId)
            slot = u->steps[size_t(slot)].further;
        ASSERT_GE(slot, 0);
        ASSERT_EQ(u->steps[size_t(slot)].kind, kQvlUndoRect);
        ASSERT_NE(u->steps[size_t(slot)].layerId, bottom->above->above->id);
        fs::remove(UndoFolder() + "/" + c_QvlUndo::StepFileName(u->steps[size_t(slot)].id));
        Pic()->SetCurrentLayer(bottom->above->above);
        const uint32_t current = StateOf(Pic()).currentIndex;
        const PicState shown = SeenState(Pic());
        u->UndoRedo(redoing ? 1 : 0);
        EXPECT_EQ(StateOf(Pic()).currentIndex, current)
            << "the move whose step file is gone made the step's layer current";
        EXPECT_EQ(SeenState(Pic()), shown)
            << "the move whose step file is gone changed the picture";
    }
}

// A redo whose rewrite fails gives up the undos; an undo with nothing to undo then moves
// nothing, so the redo the counts offered before is still offered, and still what Ctrl+Shift+Z
// does once the disk works again.
TEST_F(UndoModel, AnUndoThatCannotMoveKeepsTheRedoOfferedAfterAFailedRedo) {
    std::vector<PicState> made{SeenState(Pic())};
    Stroke(0, 0, 3, 2);
    made.push_back(SeenState(Pic()));
    Stroke(5, 3, 2, 4);
    made.push_back(SeenState(Pic()));
    Undo()->UndoRedo(0);
    ASSERT_TRUE(SeenState(Pic()) == made[1]);
    KivTestFileSizeLimit limit;
    limit.Set(8);
    Undo()->UndoRedo(1);
    ASSERT_TRUE(SeenState(Pic()) == made[1]) << "the failed redo changed the picture";
    const int32_t undos = Undo()->UndoCount(), redos = Undo()->RedoCount();
    Undo()->UndoRedo(0);
    EXPECT_TRUE(SeenState(Pic()) == made[1]);
    EXPECT_EQ(Undo()->UndoCount(), undos);
    EXPECT_EQ(Undo()->RedoCount(), redos) << "an undo that did not move changed the redo count";
    limit.Lift();
    ExpectHonestMoves(*this, {made[1], made[2]}, 1);
}

TEST_F(UndoTest, ClearingDeletesTheFilesAndWithTheFlagTheFolders) {
    RandomStroke();
    RandomStroke();
    ASSERT_TRUE(QvlSavepoint_Do(1));
    EXPECT_EQ(Pic()->savepoint, 1);
    Undo()->ClearUndoFiles(false);
    EXPECT_TRUE(fs::is_directory(UndoFolder()));
    EXPECT_EQ(CountFiles(UndoFolder()), 0);
    EXPECT_EQ(Undo()->undoCount, 2); // the records stay
    Undo()->ClearUndoFiles(true);
    EXPECT_FALSE(fs::exists(UndoFolder()));
    Undo()->ClearSavepoint(true);
    EXPECT_FALSE(fs::exists(PicFolder() + "/Savepoints"));
    EXPECT_EQ(Pic()->savepoint, 0);
}

TEST_F(UndoTest, AShortVolumeShowsTheWarning) {
    KivWindowInfo_ResetForTests();
    EXPECT_EQ(Undo()->CheckStorage(), 0);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0);
    // A picture no volume could hold.
    Pic()->SetSize(60000, 60000);
    EXPECT_EQ(Undo()->CheckStorage(), 1);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
}

TEST_F(UndoTest, ConstructionDeletesStepFilesOfAnEarlierRun) {
    RandomStroke();
    RandomStroke();
    ASSERT_EQ(CountFiles(UndoFolder()), 2);
    c_QvlPic* p = Pic();
    delete p->undo;
    p->undo = new c_QvlUndo(p);
    EXPECT_EQ(CountFiles(UndoFolder()), 0);
    EXPECT_TRUE(fs::is_directory(UndoFolder()));
}
