// The picture command runner and the picture operations on a real portfolio under a
// temporary home: the runner's two frames and its kept click, turns and flips, destroy,
// rename, palettes and duplicate.
#include "studio/QvlPictureCommandRunner.h"
#include "studio/QvlPictureOps.h"

#include "host/testing/KivTestDiskFaults.h"
#include "picture/QvlUndo.h"
#include "picture/tests/QvlUndoTestUtil.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/tests/KivTestDesktop.h"

#include <filesystem>

namespace {

using qvltest::StateOf;

// Runs picture operations on the 12 x 8 picture of the undo fixture. Tests that need windows or
// frames make the desktop themselves; the others call the operations directly. TearDown deletes
// the desktop in either case.
struct PictureCommands : qvltest::UndoTest {
    void SetUp() override {
        UndoTest::SetUp();
        QvlPictureOps_ResetForTests();
    }
    void TearDown() override {
        KivTest_DeleteDesktop();
        QvlPictureOps_ResetForTests();
        UndoTest::TearDown();
    }
    // Needs a desktop, so KivTest_MakeDesktop has to come before it.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) gKiv_Desktop->Frame(1.0 / 120);
    }
    // The bottom layer's value at a pixel (red of a colour layer).
    float At(int32_t x, int32_t y) const {
        // Pixels are stored row by row with the components interleaved: in a 12 wide layer, (0, 7)
        // is pixel 84. The handle is resolved on each call because operations may replace the
        // layer or its pixels.
        c_QvlLayer* l = Pic()->bottomLayer;
        l->Pack(false);
        return KivHandle_Ptr<float>(l->pixels)[(int64_t(y) * l->width + x) * l->components];
    }
    // Writes the first component straight into the pixels, without an undo step, so the step
    // counts in the tests come from the operations alone.
    void Mark(int32_t x, int32_t y, float v) {
        c_QvlLayer* l = Pic()->bottomLayer;
        l->Pack(false);
        KivHandle_Ptr<float>(l->pixels)[(int64_t(y) * l->width + x) * l->components] = v;
    }
    // A window showing something, as a menu or dialog would.
    static cKiv_Window* ShowingWindow() {
        // Neither pinned nor kept open, so a finished command can close it. The two frames get it
        // on screen before a test uses it.
        cKiv_Window* w = gKiv_Desktop->OpenWindow([](cKiv_Window*) {});
        w->SetPinned(0);
        w->SetKeepOpen(0);
        Frames(2);
        return w;
    }
    // Asked to close (its content switched away) or closing.
    static bool Closing(const cKiv_Window* w) {
        int32_t state = 0, event = 0;
        w->GetState(&state, &event);
        return state == kKivWindowSwitchRequested || state == kKivWindowClosing || w->IsClosed();
    }
    // One layer with pixels is enough; a picture without layers counts as not loaded.
    static bool Loaded(const c_QvlPic* p) {
        for (const c_QvlLayer* l = p->bottomLayer; l; l = l->above)
            if (l->pixels) return true;
        return false;
    }
};

// Follows one command through the runner: the call only sets up the busy message, the first frame
// shows it with the picture untouched, and the second does the work and asks the menu to close.
TEST_F(PictureCommands, AMenuCommandRunsBehindTheMessageAndClosesTheMenu) {
    KivTest_MakeDesktop();
    cKiv_Window* menu = ShowingWindow();
    Mark(0, 0, 7.0f);
    {
        // The menu item's zone lives only for the click.
        KivMouseZone item;
        item.id = 3;
        item.intArg = QvlPictureOpArg(QvlFlipPictureOp);
        item.ptrArg = &gQvlFlipHorizontally;
        QvlPictureCommandRunner(menu, &item);
    }
    // The clicked zone is already destroyed here, so the work in the later frames depends on the
    // runner having kept the operation and its record.
    EXPECT_STREQ(cKiv_Desktop::BusyTextOfKind(kQvlWorkingMessage),
                 "\xA4\xA4HLWorking...\rPlease wait.");
    EXPECT_EQ(gKiv_Desktop->GetBusyState(), 2);
    Frames(1);
    EXPECT_EQ(At(0, 0), 7.0f) << "the message frame";
    EXPECT_FALSE(Closing(menu));
    Frames(1);
    // A horizontal flip of a 12 wide picture takes x = 0 to 11 - 0 = 11.
    EXPECT_EQ(At(11, 0), 7.0f) << "the work frame";
    EXPECT_TRUE(Closing(menu));
    EXPECT_EQ(Undo()->UndoCount(), 1);
    Frames(2);
    // A second run would have flipped the mark back to x = 0.
    EXPECT_EQ(At(11, 0), 7.0f) << "once only";
}

// The picture goes after the window is shown but before the command is given. The busy state still
// counts down, 2 and then 1, and the window closes on the second frame although there is nothing
// to work on.
TEST_F(PictureCommands, WithoutAPictureOnlyTheWindowCloses) {
    KivTest_MakeDesktop();
    cKiv_Window* w = ShowingWindow();
    portfolio->DestroyAllForTests();
    KivMouseZone ok;
    ok.intArg = QvlPictureOpArg(QvlTurnPictureOp);
    ok.ptrArg = &gQvlTurnRecord;
    QvlPictureCommandRunner(w, &ok);
    EXPECT_EQ(gKiv_Desktop->GetBusyState(), 2);
    Frames(1);
    EXPECT_EQ(gKiv_Desktop->GetBusyState(), 1);
    Frames(1);
    EXPECT_TRUE(Closing(w));
}

// Each case ends with an undo that is checked against the state from before it, so the next one
// starts at 12 x 8 again. A half turn sends (0, 0) to (11, 7), the same place as both flips
// together.
TEST_F(PictureCommands, TurnsAndFlipsAsOneUndoStepEach) {
    // 12 x 8 with a mark in the top left corner.
    struct Case {
        const char* name;
        QvlPictureOp op;
        QvlTurnRecord turn;
        QvlFlipRecord flip;
        int32_t w, h, markX, markY; // -1: the mark moves along the turn (not checked)
    } cases[] = {
        {"turn -1", QvlTurnPictureOp, {-1}, {}, 8, 12, -1, -1},
        {"turn 1", QvlTurnPictureOp, {1}, {}, 8, 12, -1, -1},
        {"turn 2", QvlTurnPictureOp, {2}, {}, 12, 8, 11, 7},
        {"flip h", QvlFlipPictureOp, {}, {1, 0}, 12, 8, 11, 0},
        {"flip v", QvlFlipPictureOp, {}, {0, 1}, 12, 8, 0, 7},
        {"flip both", QvlFlipPictureOp, {}, {1, 1}, 12, 8, 11, 7},
    };
    // Copied by value because the operation takes a pointer to a record it may write to.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        Mark(0, 0, 9.0f);
        const qvltest::PicState before = qvltest::SeenState(Pic());
        // The two records are unrelated types; casting one to void pointer gives the conditional a
        // common type.
        void* record = c.op == QvlTurnPictureOp ? static_cast<void*>(&c.turn) : &c.flip;
        QvlRunPictureOp(Pic(), c.op, record);
        EXPECT_EQ(Pic()->width, c.w);
        EXPECT_EQ(Pic()->height, c.h);
        if (c.markX >= 0) {
            EXPECT_EQ(At(c.markX, c.markY), 9.0f);
        }
        Undo()->UndoRedo(0);
        EXPECT_EQ(qvltest::SeenState(Pic()), before) << "undo brings it back";
    }
    // Three quarter turns one way are one the other way.
    const qvltest::PicState start = qvltest::SeenState(Pic());
    // A turn of -1 and then 1 cancel out: 12 x 8 becomes 8 x 12 and then 12 x 8, with the pixels
    // back in place.
    QvlTurnRecord left{-1}, right{1};
    QvlRunPictureOp(Pic(), QvlTurnPictureOp, &left);
    QvlRunPictureOp(Pic(), QvlTurnPictureOp, &right);
    EXPECT_EQ(qvltest::SeenState(Pic()), start);
}

// Destroying the shown picture has to lead to the last viewed one and not simply to its neighbour
// in the list. The folder on disk goes too.
TEST_F(PictureCommands, DestroyShowsTheLastViewedPictureAndLeavesNoNeighbourLoaded) {
    c_QvlPic* second = portfolio->NewPic("Second", 6, 4, kQvlPicAtEnd);
    second->NewGfxLayer();
    c_QvlPic* third = portfolio->NewPic("Third", 6, 4, kQvlPicAtEnd);
    third->NewGfxLayer();
    // first, second, third; the second is shown, the first was viewed last.
    ASSERT_TRUE(portfolio->SelectPic(second));
    // Set by hand after SelectPic, so the outcome doesn't depend on what selecting records.
    portfolio->lastViewedId = first->uniqueId;
    // The folder name starts with a slash, which substr(1) takes off before the path is joined.
    const std::string folder = PortfolioPath(second->GetFolderName().substr(1));
    ASSERT_TRUE(std::filesystem::is_directory(folder));

    QvlDestroyRecord unconfirmed{0};
    QvlDestroyPictureOp(second, &unconfirmed);
    EXPECT_EQ(portfolio->CountPics(), 3) << "nothing without Yes";

    QvlDestroyRecord yes{1};
    QvlDestroyPictureOp(second, &yes);
    // The operation clears the confirmation, so the same record can't destroy another picture
    // without a new Yes.
    EXPECT_EQ(yes.confirmed, 0);
    EXPECT_EQ(portfolio->CountPics(), 2);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(portfolio->currentPic, first);
    EXPECT_TRUE(Loaded(first));
    EXPECT_FALSE(Loaded(third)) << "the neighbour the destroy made current was let go";

    // The portfolio keeps its last picture.
    portfolio->DestroyPic(third);
    // Even a confirmed destroy leaves the count at 1 when only one picture remains.
    QvlDestroyRecord last{1};
    QvlDestroyPictureOp(first, &last);
    EXPECT_EQ(portfolio->CountPics(), 1);
}

// The new name is read from the dialog's text field. A trailing underscore and number is cut off,
// as the folder name adds the picture's own: "Holiday_12" gives the name "Holiday" and the folder
// "/Holiday_" plus number. An empty field gives "NoName".
TEST_F(PictureCommands, RenameWritesTheHeaderAndKeepsThePictureOnScreen) {
    KivTest_MakeDesktop();
    cKiv_Window* dialog = gKiv_Desktop->CreateWindow();
    dialog->AddTextField(kQvlRenameField, 21, "", nullptr);
    QvlRenameRecord record{first->uniqueId, dialog};
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {{"Holiday_12", "Holiday"}, {"", "NoName"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Selecting the text first makes the insertion replace it; in the second pass the empty
        // string thereby clears "Holiday_12".
        dialog->FocusField(kQvlRenameField);
        dialog->SelectFieldText();
        dialog->InsertFieldText(c.typed);
        const int32_t steps = Undo()->UndoCount();
        // The operation sets this to 0, so each pass has to fill it in again.
        record.lastPicId = first->uniqueId;
        QvlRenamePictureOp(Pic(), &record);
        EXPECT_STREQ(Pic()->GetName(), c.name);
        EXPECT_EQ(record.lastPicId, 0);
        EXPECT_EQ(Undo()->UndoCount(), steps + 1);
        EXPECT_TRUE(Loaded(Pic())) << "the layers keep their pixels";
        EXPECT_EQ(Pic()->GetFolderName(),
                  "/" + std::string(c.name) + "_" + std::to_string(Pic()->number));
        EXPECT_TRUE(std::filesystem::is_directory(PortfolioPath(Pic()->GetFolderName().substr(1))));
    }
    // A dialog that has gone renames nothing.
    dialog->Close();
    KivTest_DeleteDesktop();
    KivTest_MakeDesktop();
    // The record still holds the address of the deleted window, and its lastPicId is 0 since the
    // last pass. The name stays as the second pass left it.
    QvlRenamePictureOp(Pic(), &record);
    EXPECT_STREQ(Pic()->GetName(), "NoName");
}

// A new name the disk cannot take (full) is told, with the reason, after the undo step's own
// message, and stays marked for the next save, which writes it.
TEST_F(PictureCommands, ARenameThatCannotBeWrittenIsToldAndSavedLater) {
    KivTest_MakeDesktop();
    KivWindowInfo_ResetForTests();
    // Saving first leaves the rename as the only change still to be written.
    ASSERT_TRUE(portfolio->SaveCurrentPic(false));
    cKiv_Window* dialog = gKiv_Desktop->CreateWindow();
    dialog->AddTextField(kQvlRenameField, 21, "", nullptr);
    dialog->FocusField(kQvlRenameField);
    dialog->InsertFieldText("Harbour");
    QvlRenameRecord record{first->uniqueId, dialog};
    KivTestFileSizeLimit limit;
    // The limit applies only around the operation. It is lifted before the checks so that the
    // later save can write the header.
    limit.Set(16); // no picture header fits
    QvlRenamePictureOp(Pic(), &record);
    limit.Lift();
    EXPECT_STREQ(Pic()->GetName(), "Harbour");
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 2) << "the undo step's message, then the save's";
    const char* told = KivWindowInfo_LastTextForTests();
    // Constructing a std::string from a null pointer is undefined, hence the fallback to an empty
    // text.
    EXPECT_EQ(std::string(told ? told : ""), "\xA4\xA4HLYour work could not be saved.\r"
                                             "The drawing \"Harbour\" could not be saved.\r"
                                             "The disk is full.\r"
                                             "Its changes are kept while the program runs.\r"
                                             "Please free some room on the disk\rand try again.");
    EXPECT_EQ(Pic()->dirty, 1) << "the name is still to be written";
    ASSERT_TRUE(portfolio->SaveCurrentPic(false));
    EXPECT_EQ(Pic()->dirty, 0);
    KivWindowInfo_ResetForTests();
}

// Copying takes the whole box palette, as the equal handle sizes show, and not just the entry that
// was changed. Resetting drops the handle to null, which means the default colours, and costs one
// undo step.
TEST_F(PictureCommands, PalettesResetOrComeFromTheSourcePicture) {
    c_QvlPic* source = portfolio->NewPic("Source", 6, 4, kQvlPicAtEnd);
    source->NewGfxLayer();
    int32_t created = 0;
    source->GetPaletteEntry(kQvlBoxPalette, 2, &created)[0] = 0.25f;
    portfolio->sourcePicId = source->uniqueId;
    // The copy has to go from the source into another picture, so the first one is made current
    // again.
    portfolio->SelectPic(first);

    QvlRunPictureOp(Pic(), QvlPalettesOp, &gQvlPalettesFromSource);
    ASSERT_NE(Pic()->boxPalette, nullptr);
    EXPECT_EQ(KivHandle_GetSize(Pic()->boxPalette), KivHandle_GetSize(source->boxPalette));
    EXPECT_EQ(Pic()->GetPaletteEntry(kQvlBoxPalette, 2, &created)[0], 0.25f);
    const int32_t steps = Undo()->UndoCount();

    QvlRunPictureOp(Pic(), QvlPalettesOp, &gQvlResetPalettes);
    EXPECT_EQ(Pic()->boxPalette, nullptr);
    EXPECT_EQ(Undo()->UndoCount(), steps + 1);

    // No last viewed picture: nothing, not even an undo step.
    portfolio->lastViewedId = 0;
    // With lastViewedId at 0 there is no picture to copy from, so the count stays where the reset
    // left it.
    QvlPalettesRecord fromLastViewed{1, kQvlFromLastViewed};
    QvlRunPictureOp(Pic(), QvlPalettesOp, &fromLastViewed);
    EXPECT_EQ(Undo()->UndoCount(), steps + 1);
}

// Gives the model values that differ from a new picture's in name, paper, colour stack and
// selection, so that anything left out of the copy shows up in the comparison.
TEST_F(PictureCommands, DuplicateCopiesLayersSelectionPaperAndPalettes) {
    c_QvlPic* model = Pic();
    model->SetName("Mountain sunset view");
    model->paperR = 0.2f, model->paperG = 0.4f, model->paperB = 0.6f, model->paperOn = 0;
    int32_t created = 0;
    model->GetPaletteEntry(kQvlColorStacks, 1, &created)[3] = 0.75f;
    cQvl_Layer_Selection* sel = model->selectionLayer;
    sel->Pack(false);
    KivHandle_Ptr<float>(sel->pixels)[5] = 0.5f;
    // The selection's pixels were written directly, so the layer is told that they changed.
    sel->SetChanged(true);
    const qvltest::PicState before = StateOf(model);
    const int32_t pics = portfolio->CountPics();

    QvlRunPictureOp(model, QvlDuplicatePictureOp, &gQvlDuplicateHandedPic);

    // The duplicate becomes the current picture, which is how the test gets hold of it.
    c_QvlPic* copy = portfolio->currentPic;
    ASSERT_NE(copy, model);
    EXPECT_EQ(portfolio->CountPics(), pics + 1);
    // The long name gives up its last word, "view", to make room for "Copy"; the short name below
    // keeps all of its text.
    EXPECT_STREQ(copy->GetName(), "Mountain sunset Copy");
    qvltest::PicState after = StateOf(copy);
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
    EXPECT_EQ(after.layers, before.layers) << "same layers and selection";
    EXPECT_EQ(copy->paperR, 0.2f);
    EXPECT_EQ(copy->paperB, 0.6f);
    EXPECT_EQ(copy->paperOn, 0);
    ASSERT_NE(copy->colorStacks, nullptr);
    EXPECT_EQ(copy->GetPaletteEntry(kQvlColorStacks, 1, &created)[3], 0.75f);
    EXPECT_NE(copy->selectionLayer->id, 0u);
    // The copied selection layer has to point back to its own picture; a pointer carried over from
    // the model would tie the two together.
    EXPECT_EQ(copy->selectionLayer->pic, copy);
    EXPECT_TRUE(std::filesystem::is_directory(PortfolioPath(copy->GetFolderName().substr(1))));

    char name[32];
    QvlDuplicateName("Short", name, sizeof name);
    EXPECT_STREQ(name, "Short Copy");
}

} // namespace
