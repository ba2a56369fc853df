// The picture command, size and export dialogs in the studio test program under Xvfb: each
// dialog against a golden PNG (the shots are studio_dialog_*.png in the build folder), what
// the dialogs offer in their edge cases, Escape, and OK on Turn, Scale Picture and Export.
#include "studio/QvlExportDialog.h"
#include "studio/QvlPictureCommandRunner.h"
#include "studio/QvlPictureDialogs.h"
#include "studio/QvlPictureOps.h"
#include "studio/QvlPictureSize.h"
#include "studio/tests/QvlDialogScene.h"

#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"

#include <filesystem>

namespace {
using namespace qvlstudiotest;

// Opens dialogs over a real studio window and works them through their zones and text fields. The
// settings the dialogs edit are globals, so they are reset before and after each test; otherwise
// one test's choices would show in the next. Each test calls Open() itself and is skipped when
// there is no display.
class PictureDialogs : public DialogScene {
protected:
    void SetUp() override {
        PortfolioTest::SetUp();
        QvlPictureOps_ResetForTests();
        QvlPictureSize_ResetForTests();
        QvlExportDialog_ResetForTests();
    }
    void TearDown() override {
        StudioScene::TearDown();
        QvlPictureOps_ResetForTests();
        QvlPictureSize_ResetForTests();
        QvlExportDialog_ResetForTests();
    }
};

// The order of the shots matters, because what a prepare step changes stays in force for the later
// ones. The native export comes before the file type is changed, the PNG shot shows the layer that
// the JPEG shot hid, and the second picture is added last so that the earlier shots see only one.
TEST_F(PictureDialogs, EveryDialogAgainstItsGolden) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    struct Shot {
        const char* name;
        KivWindowContent content;
        void (*prepare)(c_QvlPic*);
    } shots[] = {
        {"turn", QvlTurnPictureDialog, nullptr},
        {"crop", QvlCropPictureDialog, nullptr},
        {"destroy_one", QvlDestroyPictureDialog, nullptr},
        {"rename", QvlRenamePictureDialog, nullptr},
        {"import", QvlImportInfoDialog, nullptr},
        {"margins", QvlMarginsDialog, nullptr},
        {"new", QvlNewPictureDialog, nullptr},
        {"scale", QvlScalePictureDialog, nullptr},
        {"export_native", QvlExportDialog, nullptr},
        {"export_jpeg_hidden", QvlExportDialog,
         [](c_QvlPic* p) {
             gQvlExportSettings.records[0].type = kQvlFileJpeg;
             p->topLayer->Hide();
         }},
        {"export_png", QvlExportDialog,
         [](c_QvlPic* p) {
             gQvlExportSettings.records[0].type = kQvlFilePng;
             p->topLayer->Show();
         }},
        {"destroy_two", QvlDestroyPictureDialog,
         [](c_QvlPic*) {
             c_QvlPic* other = c_QvlPortfolio::Get()->NewPic("Other", 8, 8, kQvlPicAtEnd);
             other->NewGfxLayer();
         }},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        // Runs before the dialog opens, so that the first frame drawn already has the new
        // settings.
        if (s.prepare) s.prepare(c_QvlPortfolio::CurrentPic());
        cKiv_Window* w = OpenDialog(s.content);
        ASSERT_NE(w, nullptr);
        ExpectGolden(std::string("dialog_") + s.name);
        CloseDialog(w);
    }
}

// The zone's intArg is the number of quarter turns, so 180 degrees is 2. Choosing an option writes
// to the global record at once, and Escape has to put back the value of 1 it had when the dialog
// opened.
TEST_F(PictureDialogs, TurnStartsAtPlusNinetyAndEscapeRestoresIt) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    cKiv_Window* w = OpenDialog(QvlTurnPictureDialog);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gQvlTurnRecord.quarterTurns, 1);
    // The options: -90 at 1001, +90 at 1003, 180 at 1005 (buttons; indicators after each).
    KivMouseZone* half = Zone(w, 1005);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->intArg, 2);
    w->GetMouseSurface()->ActivateZone(1005);
    Frame(2);
    EXPECT_EQ(gQvlTurnRecord.quarterTurns, 2);
    Escape(w);
    EXPECT_EQ(gQvlTurnRecord.quarterTurns, 1);
}

// Opening the dialog corrects a method that can't be used: method 1, the selection, falls back to
// 0 when no selection is shown. A typed margin is limited while typing, so 250 is stored as 100.
TEST_F(PictureDialogs, CropOffersTheSelectionOnlyWhenOneIsShownAndKeepsTheMarginInRange) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    gQvlCropRecord.method = 1;
    cKiv_Window* w = OpenDialog(QvlCropPictureDialog);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(Zone(w, 1001), nullptr);
    EXPECT_EQ(Zone(w, 1003), nullptr) << "no Use Selection without a selection";
    EXPECT_EQ(gQvlCropRecord.method, 0);
    EXPECT_EQ(w->Fields().GetFocusedId(), 500);
    Type(w, 500, "250");
    EXPECT_EQ(gQvlCropRecord.margin, 100);
    CloseDialog(w);

    // The selection layer has to be shown, not merely exist, for the dialog to offer zone 1003.
    pic->GetOrCreateSelectionLayer()->Show();
    w = OpenDialog(QvlCropPictureDialog);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(Zone(w, 1003), nullptr);
    EXPECT_EQ(Zone(w, 1003)->intArg, 1);
}

// With one picture there is neither Yes nor OK. With two, OK appears only after Yes has been
// chosen, so destroying takes two separate clicks.
TEST_F(PictureDialogs, DestroyExplainsWithOnePictureAndAsksForYesWithTwo) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    cKiv_Window* w = OpenDialog(QvlDestroyPictureDialog);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(OffersOk(w));
    EXPECT_EQ(Zone(w, 1000), nullptr) << "no Yes";
    CloseDialog(w);

    c_QvlPic* other = portfolio->NewPic("Other", 8, 8, kQvlPicAtEnd);
    other->NewGfxLayer();
    // Makes the original picture the one to return to once the new one is destroyed.
    portfolio->lastViewedId = pic->uniqueId;
    gQvlDestroyRecord.confirmed = 1; // the opening clears it
    w = OpenDialog(QvlDestroyPictureDialog);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gQvlDestroyRecord.confirmed, 0);
    EXPECT_FALSE(OffersOk(w));
    ASSERT_NE(Zone(w, 1000), nullptr);
    w->GetMouseSurface()->ActivateZone(1000);
    Frame(2);
    EXPECT_EQ(gQvlDestroyRecord.confirmed, 1);
    EXPECT_TRUE(OffersOk(w));
    w->GetMouseSurface()->ActivateZone(kKivZoneOk);
    // Four frames cover the command's message frame and its work frame, with some to spare.
    Frame(4);
    EXPECT_EQ(portfolio->CountPics(), 1);
    EXPECT_EQ(portfolio->currentPic, pic);
    EXPECT_EQ(gQvlDestroyRecord.confirmed, 0);
}

// The field opens with the current name, and the typed text replaces it. As in the direct rename,
// the trailing number is cut off, and the bottom layer keeps its pixels.
TEST_F(PictureDialogs, RenameShowsTheNameAndOkRenames) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    cKiv_Window* w = OpenDialog(QvlRenamePictureDialog);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->GetFieldText(kQvlRenameField), "Studio");
    Type(w, kQvlRenameField, "Holiday_12");
    w->GetMouseSurface()->ActivateZone(kKivZoneOk);
    Frame(4);
    EXPECT_STREQ(pic->GetName(), "Holiday");
    EXPECT_NE(pic->bottomLayer->pixels, nullptr);
}

// One picture goes through three commands in a row, each starting from the result of the one
// before: the turn swaps width and height, the scale halves them, and the export writes that
// picture. The steps can't be reordered without changing the expected sizes.
TEST_F(PictureDialogs, OkTurnsScalesAndExports) {
    Open();
    if (!IsOpen()) GTEST_SKIP() << "no display";
    cKiv_Window* w = OpenDialog(QvlTurnPictureDialog);
    ASSERT_NE(w, nullptr);
    w->GetMouseSurface()->ActivateZone(kKivZoneOk);
    Frame(4);
    EXPECT_EQ(pic->width, kPicH);
    EXPECT_EQ(pic->height, kPicW);

    w = OpenDialog(QvlScalePictureDialog);
    ASSERT_NE(w, nullptr);
    // The dialog starts from the size of the turned picture, so the new width is the old height.
    EXPECT_EQ(gQvlScalePictureRecord.newWidth, kPicH);
    // A turn while the dialog is open shows on the next frame.
    QvlRunPictureOp(pic, QvlTurnPictureOp, &gQvlTurnRecord);
    Frame(1);
    EXPECT_EQ(gQvlScalePictureRecord.newWidth, kPicW);
    EXPECT_EQ(gQvlScalePictureRecord.newHeight, kPicH);
    Type(w, kQvlScaleX, "50");
    EXPECT_EQ(gQvlScalePictureRecord.newWidth, kPicW / 2);
    // Keep ratio is on here, so typing 50 for x sets y to 50 as well.
    EXPECT_DOUBLE_EQ(gQvlScalePictureRecord.yPercent, 50);
    // Keep ratio off and on again: y follows x at once.
    gQvlScalePictureRecord.keepRatio = 0;
    // With the ratio off, y can differ from x. Switching it on again discards the 25 and takes
    // over the 50 from x.
    Type(w, kQvlScaleY, "25");
    ASSERT_NE(Zone(w, kQvlKeepRatioToggle), nullptr);
    w->GetMouseSurface()->ActivateZone(kQvlKeepRatioToggle);
    Frame(1);
    EXPECT_EQ(gQvlScalePictureRecord.keepRatio, 1);
    EXPECT_DOUBLE_EQ(gQvlScalePictureRecord.yPercent, 50);
    w->GetMouseSurface()->ActivateZone(kKivZoneOk);
    Frame(4);
    EXPECT_EQ(pic->width, kPicW / 2);
    EXPECT_EQ(pic->height, kPicH / 2);

    // Constructed before the dialog opens and kept until the test ends, so it exists while the
    // export runs.
    cQvl_Export exporter(true);
    gQvlExportSettings.records[0].type = kQvlFilePng;
    w = OpenDialog(QvlExportDialog);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Zone(w, 3001), nullptr) << "all layers visible: no layer choice";
    w->GetMouseSurface()->ActivateZone(kKivZoneOk);
    Frame(4);
    // The file takes the picture's name, "Studio", and the extension of the chosen type.
    EXPECT_TRUE(
        std::filesystem::exists(home.Path("Documents/DuvaruzOdazodi_Stuff/Export/Studio.png")));
    Settle();
    ExpectGolden("dialog_after_oks");
}

} // namespace
