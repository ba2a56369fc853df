/*
 * Lays out the picture command dialogs. The controls hold addresses inside the global records, so
 * a choice lands there at once, and the OK button hands the same record, with its operation, to
 * QvlPictureCommandRunner. In the dialogs that own a record the opening step comes before the
 * layout, because it registers the edit block and creates the entry fields that the layout then
 * places. Since the layout is rebuilt on every call, a changed record value can change which
 * controls appear.
 */
#include "studio/QvlPictureDialogs.h"

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlPictureCommandRunner.h"
#include "studio/QvlPictureOps.h"
#include "ui/KivDesktop.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivWindow.h"

#include <cstdint>

// The edit block is registered only when the window is a dialog, but the result is true for any
// window on its opening frame, so callers can hang their own one-time setup on it.
bool QvlDialogOpening(cKiv_Window* w, void* record, int32_t length) {
    int32_t state = 0, event = 0;
    w->GetState(&state, &event);
    if (event != kKivWindowEventOpened) return false;
    if (auto* d = dynamic_cast<cKiv_Window_Dialog*>(w)) d->EditBlock(record, length);
    return true;
}

// A window that is not a dialog borrows default gadget 0. Callers check the result for null before
// drawing.
cKiv_InterfaceGadget* QvlDialogGadget(cKiv_Window* w) {
    auto* dialog = dynamic_cast<cKiv_Window_Dialog*>(w);
    return dialog ? dialog->GetGadget() : cKiv_Window_Dialog::GetDefaultGadget(0);
}

namespace {

constexpr int32_t kGroupId = 1000;

void OkCancel(cKiv_InterfaceGadget* g, QvlPictureOp op, void* record) {
    g->AddOkCancelButtons(nullptr, nullptr, QvlPictureCommandRunner, QvlPictureOpArg(op), record);
}

// A hidden selection counts as none, so the user can't crop to something that isn't visible.
bool SelectionShown(const c_QvlPic* pic) {
    return pic->selectionLayer && !pic->selectionLayer->IsHidden();
}

} // namespace

void QvlTurnPictureDialog(cKiv_Window* w) {
    if (!w || !c_QvlPortfolio::CurrentPic()) return;
    QvlTurnRecord& r = gQvlTurnRecord;
    QvlDialogOpening(w, &r, int32_t(sizeof r));
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    g->BeginWindow(w, "Turn Picture", 2, 4, 1);
    // The options store signed quarter turns, not degrees: -1, 1 and 2 for -90, +90 and 180.
    g->AddRadioOptionDefault(0, 1, kGroupId, &r.quarterTurns, -1, "-90\xA1",
                             "Turn the picture over on its left side.",
                             "Degrees:", "Determines how much of picture should be turned.");
    g->AddRadioOptionNext(1, "+90\xA1", "Turn the picture over on its right side.");
    g->AddRadioOptionNext(2, "180\xA1", "Turn the picture upside down.");
    OkCancel(g, QvlTurnPictureOp, &r);
}

void QvlCropPictureDialog(cKiv_Window* w) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!w || !pic) return;
    QvlCropRecord& r = gQvlCropRecord;
    // The margin field is created and bound to r.margin once; the layout further down only places
    // field 500 again on each frame.
    if (QvlDialogOpening(w, &r, int32_t(sizeof r))) {
        w->AddValueField(500, 8, &r.margin, kKivFieldInt, " Pixels");
        w->FocusField(500);
    }
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    g->BeginKeepOpenWindow(w, "Crop Picture", 2, 3);
    const bool selection = SelectionShown(pic);
    // Method 1 has a button only while a selection is shown. Resetting the record on every frame
    // keeps it from holding a choice without a button when the selection is hidden while the
    // dialog is open.
    if (!selection) r.method = 0;
    g->AddRadioOptionDefault(
        1, 1, kGroupId, &r.method, 0, "Remove Unused",
        "Remove/trim any unused (completely transparent) outer parts of the picture.",
        "Method:", "Determines how much of the picture should be cropped.");
    if (selection)
        g->AddRadioOptionNext(1, "Use Selection",
                              "Remove everything outside the area covered by the selection(s)");
    g->AddValueField(2, 1, 500,
                     "Margins:", "Extend the area that will be kept by this number of pixels.", 1);
    OkCancel(g, QvlCropOp, &r);
}

void QvlDestroyPictureDialog(cKiv_Window* w) {
    if (!w) return;
    QvlDestroyRecord& r = gQvlDestroyRecord;
    // A Yes left over from an earlier opening must not count, so each opening starts unconfirmed.
    if (QvlDialogOpening(w, &r, int32_t(sizeof r))) r.confirmed = 0;
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    g->BeginWindow(w, "Destroy Picture", 2, 2.5f, 1);
    c_QvlPortfolio* pf = c_QvlPortfolio::Get();
    // With fewer than two pictures the dialog ends here with a Close button, so the command can't
    // be started from it.
    if (!pf || pf->CountPics() < 2) {
        g->DrawTextBlock(0, 2, 0, 0,
                         "The portfolio now contains only one picture.\r"
                         "Keep in mind that you can't destroy the current\r"
                         "picture (unless you first create a new),\r"
                         "since the portfolio can't be empty!",
                         0, 0, 1, 1, 0.22f);
        g->AddCloseButton();
        return;
    }
    g->DrawTextBlock(0, 1, 0, 0,
                     "Undo will NOT bring the picture back!\r"
                     "Do you really want to destroy the pic?",
                     0, 0, 1, 1, 0.45f);
    g->AddToggleDefault(1, 2.5f, kGroupId, &r.confirmed, "Yes",
                        "Do you really want to destroy this picture (Undo will not work)?", nullptr,
                        nullptr);
    // The toggle writes r.confirmed, so ticking Yes swaps the Close button for OK and Cancel on a
    // following layout. QvlDestroyPictureOp tests the flag once more.
    if (r.confirmed)
        OkCancel(g, QvlDestroyPictureOp, &r);
    else
        g->AddCloseButton();
}

void QvlRenamePictureDialog(cKiv_Window* w) {
    if (!w) return;
    QvlRenameRecord& r = gQvlRenameRecord;
    if (QvlDialogOpening(w, &r, int32_t(sizeof r))) {
        // The operation reads the new name from this window's text field, not from the record, so
        // the record has to remember the window. Clearing lastPicId makes the test below fill in
        // the current name.
        r.window = w;
        r.lastPicId = 0;
        w->AddTextField(kQvlRenameField, kQvlPicNameLength + 1, "Name", nullptr);
        w->FocusField(kQvlRenameField);
    }
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    // Fills the field when another picture has become current, or after a rename has cleared
    // lastPicId; in between, typed text is left alone. The first selection makes the insert
    // replace the old text, the second lets the user's first keystroke replace the name.
    if (pic && pic->uniqueId != r.lastPicId) {
        w->FocusField(kQvlRenameField);
        w->SelectFieldText();
        w->InsertFieldText(pic->GetName());
        w->SelectFieldText();
        r.lastPicId = pic->uniqueId;
    }
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    g->BeginWindow(w, "Rename Picture", 2, 2, 1);
    g->AddValueFieldAt(0, 1, kQvlRenameField, "Name:", "The new name for the current picture.", 1);
    OkCancel(g, QvlRenamePictureOp, &r);
}

// Purely informative: it has no record, so it needs no edit block and ends in a Close button.
void QvlImportInfoDialog(cKiv_Window* w) {
    cKiv_InterfaceGadget* g = w ? QvlDialogGadget(w) : nullptr;
    if (!g) return;
    g->BeginWindow(w, "Import Picture(s)", 3, 11, 1);
    // Nineteen lines over ten rows.
    g->DrawTextBlock(0, 10, 0, 0,
                     "In your documents folder,\r"
                     "please find the folder 'DuvaruzOdazodi_Stuff'.\r"
                     "Inside that, there's a folder called 'Import'.\r"
                     "Any supported image files you drop in this folder\r"
                     "will be imported into Quarvel Painter.\r"
                     "Here's how to do it:\r"
                     "\r"
                     "(1) Put one or more image files (use copies, since they\r"
                     "will be deleted afterwards) in the 'Import' folder.\r"
                     "\r"
                     "(2) Start Quarvel Painter (or go back to it, if it's already\r"
                     "running in the background) and the image(s) will be\r"
                     "imported into the internal portfolio.\r"
                     "\r"
                     "Supported file formats:\r"
                     "Quarvel Painter v1-v2 and v3 files,\r"
                     "PNG, Jpeg\xA4\xA4Hm\xA4\xA4WsTM\xA4\xA4w\xA4\xA4h, Tiff, "
                     "Photoshop\xA4\xA4Hm(R)\xA4\xA4h PSD,\r"
                     "Portable Float Map, Radiance RGBE,\r"
                     "Targa\xA4\xA4Hm\xA4\xA4WsTM\xA4\xA4w\xA4\xA4h, GIF, Bitmap BMP.",
                     0, 0, 1, 1, 0.047f);
    g->AddCloseButton();
}
