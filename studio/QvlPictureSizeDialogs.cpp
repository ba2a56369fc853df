// The Margins, New Picture and Scale Picture dialogs.
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlPictureCommandRunner.h"
#include "studio/QvlPictureDialogs.h"
#include "studio/QvlPictureSize.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivWindow.h"

#include <cstdio>

namespace {

// Runs the three size dialogs, each called again to redraw its window. On opening, a dialog binds
// its fields to a process-wide record, installs its check function and commits one field, so that
// the values agree before anything is drawn. Later commits go through that check to the validator,
// and Shown refreshes the linked fields. Every call then tests whether the resulting size fits and
// lays out the window, offering OK only if it does. OK hands the operation and the record to the
// command runner.
constexpr char kMarginHelp[] = "The positive or negative number of pixels\r"
                               "you want to add/remove to/from this side of the picture.";
constexpr char kTooLarge[] = "That size would require more free memory\r"
                             "than you currently have.\r"
                             "Please choose a smaller size.";

// Without a current picture the size is 640 x 480, so the callers always have sides to calculate
// with.
void CurrentSize(int32_t* W, int32_t* H) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    *W = pic ? pic->width : 640;
    *H = pic ? pic->height : 480;
}

// Shows the fields the validator changed besides the committed one.
int32_t Shown(cKiv_Window* w, int32_t result, int32_t id, const std::vector<int32_t>& marked) {
    // The committed field is left out because the returned result already reports whether its
    // value changed.
    for (int32_t f : marked)
        if (f != id) w->RefreshField(f);
    return result;
}

int32_t MarginsCheck(cKiv_Window* w, int32_t id, int32_t how) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic) return -1;
    std::vector<int32_t> marked;
    const int32_t r =
        QvlValidateMargins(gQvlMarginsRecord, pic->width, pic->height, id, how, &marked);
    return r < 0 ? r : Shown(w, r, id, marked);
}

int32_t NewPictureCheck(cKiv_Window* w, int32_t id, int32_t how) {
    std::vector<int32_t> marked;
    // The validator ignores the current size, hence the zeros.
    const int32_t r = QvlValidateNewPicture(gQvlNewPictureRecord, 0, 0, id, how, &marked);
    return r < 0 ? r : Shown(w, r, id, marked);
}

int32_t ScaleCheck(cKiv_Window* w, int32_t id, int32_t how) {
    int32_t W = 0, H = 0;
    CurrentSize(&W, &H);
    std::vector<int32_t> marked;
    const int32_t r = QvlValidateScalePicture(gQvlScalePictureRecord, W, H, id, how, &marked);
    return r < 0 ? r : Shown(w, r, id, marked);
}

// The extra rows of the warning: when they change, the window is sized again.
float ExtraRows(cKiv_Window* w, bool fits, int32_t* last) {
    const int32_t extra = fits ? 0 : 2;
    // Sizing again is requested only on a change. When a size stops fitting, `extra` goes from 0
    // to 2 and the request is made once; the next call finds 2 in `*last` and makes none.
    if (extra != *last) w->SetFitted(0);
    *last = extra;
    return float(extra);
}

// "<prefix><w> x <h>", each number at most six characters.
void SizeLine(char* out, size_t n, const char* prefix, int64_t w, int64_t h) {
    char a[16], b[16];
    std::snprintf(a, sizeof a, "%lld", static_cast<long long>(w));
    std::snprintf(b, sizeof b, "%lld", static_cast<long long>(h));
    // Index 6 lies inside both buffers, and a shorter number such as 640 has already ended at
    // index 3, so it is unaffected.
    a[6] = b[6] = 0;
    std::snprintf(out, n, "%s%s x %s", prefix, a, b);
}

// What a dialog saw at its last call: the picture's size, to notice a change while it is open, and
// the extra rows, for ExtraRows.
struct Seen {
    int32_t W = 0, H = 0, extra = 0;
};
// One per dialog kind, kept between calls and after closing. New Picture uses only `extra`, since
// it does not depend on the current picture.
Seen gMarginsSeen, gNewSeen, gScaleSeen;

} // namespace

void QvlMarginsDialog(cKiv_Window* w) {
    if (!w) return;
    int32_t W = 0, H = 0;
    CurrentSize(&W, &H);
    QvlMarginsRecord& r = gQvlMarginsRecord;
    if (QvlDialogOpening(w, &r, int32_t(sizeof r))) {
        w->AddValueField(kQvlMarginUp, 8, &r.up, kKivFieldInt, " Pixels");
        w->AddValueField(kQvlMarginLeft, 8, &r.left, kKivFieldInt, " Pixels");
        w->AddValueField(kQvlMarginRight, 8, &r.right, kKivFieldInt, " Pixels");
        w->AddValueField(kQvlMarginDown, 8, &r.down, kKivFieldInt, " Pixels");
        w->FocusField(kQvlMarginUp);
        gMarginsSeen.W = W, gMarginsSeen.H = H;
        // The callback has to be in place before the commit, which is what runs the check. The
        // record keeps its margins from the last use, so this commit fits old values to the
        // picture that is current now.
        w->SetFieldCallback(MarginsCheck);
        w->CommitField(kQvlMarginUp, kKivCommitByCode);
    } else if (W != gMarginsSeen.W || H != gMarginsSeen.H) {
        // Another size is current while the dialog is open. Committing Up again mends all four
        // margins against it, since the validator checks both directions.
        gMarginsSeen.W = W, gMarginsSeen.H = H;
        w->SetFieldCallback(MarginsCheck);
        w->CommitField(kQvlMarginUp, kKivCommitByCode);
    }
    // Calculated after the commits above, which may have corrected the margins. Widening the side
    // first makes the whole sum 64-bit.
    const int64_t nw = int64_t(W) + r.left + r.right, nh = int64_t(H) + r.up + r.down;
    const bool fits = QvlSizeFits(nw, nh, c_QvlPortfolio::CurrentPic());
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    g->BeginWindow(w, "Picture Margins", 2, 6.75f + ExtraRows(w, fits, &gMarginsSeen.extra), 1);
    char line[64];
    // The longest line takes 22 characters of prefix, two numbers of 6 and 3 between them, 37 in
    // all, so 64 bytes are enough.
    SizeLine(line, sizeof line, "The New Size Will Be: ", nw, nh);
    g->DrawBodyTextRow(0, 0, 0, line);
    g->AddValueFieldAt(0, 1.75f, kQvlMarginUp, "Up:", kMarginHelp, 1);
    g->AddValueFieldAt(1, 3.75f, kQvlMarginLeft, "Left:", kMarginHelp, 1);
    g->AddValueFieldAt(2, 3.75f, kQvlMarginRight, "Right:", kMarginHelp, 1);
    g->AddValueFieldAt(0, 5.75f, kQvlMarginDown, "Down:", kMarginHelp, 1);
    if (!fits) {
        // Places the warning below the Down field, in the space that the two extra rows added to
        // the window.
        g->SetRow(7.25f);
        g->DrawTextBlock(0, 2, 0, 0,
                         "The resulting size would require more\r"
                         "free memory than you currently have.\r"
                         "Please enter smaller values.",
                         0, 0, 1, 0, 1);
        g->AddCloseButton();
    } else if (r.left || r.right || r.up || r.down) {
        // Reached only when some margin is not zero; otherwise there is nothing to apply and only
        // Close is shown. The record is process-wide, so the pointer stays valid after the dialog
        // has closed.
        g->AddOkCancelButtons(nullptr, nullptr, QvlPictureCommandRunner,
                              QvlPictureOpArg(QvlMarginsOp), &r);
    } else {
        g->AddCloseButton();
    }
}

void QvlNewPictureDialog(cKiv_Window* w) {
    if (!w) return;
    QvlNewPictureRecord& r = gQvlNewPictureRecord;
    if (QvlDialogOpening(w, &r, int32_t(sizeof r))) {
        // QvlNewPictureOp reads the name from this window's field, so each opening has to store
        // its own window.
        r.window = w;
        w->AddTextField(kQvlNewName, kQvlPicNameLength + 1, "Untitled", nullptr);
        w->AddValueField(kQvlNewWidth, 13, &r.width, kKivFieldInt, " px");
        w->AddValueField(kQvlNewHeight, 13, &r.height, kKivFieldInt, " px");
        w->AddDecimalField(kQvlNewArea, 13, &r.area, " Mpx");
        w->FocusField(kQvlNewName);
        w->SetFieldCallback(NewPictureCheck);
        // Committing the width rather than the area lets the sides lead: the initial area of 0
        // becomes 0.786432 for 1024 x 768. It also clears the size saved by earlier area typing.
        w->CommitField(kQvlNewWidth, kKivCommitByCode);
    }
    // No picture is passed because none is being replaced, so the memory budget alone decides.
    const bool fits = QvlSizeFits(r.width, r.height, nullptr);
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    g->BeginWindow(w, "New Picture", 2, 4.25f + ExtraRows(w, fits, &gNewSeen.extra), 1);
    g->AddValueFieldAt(1, 1, kQvlNewName, "Name:", "The name of the new picture.", 1);
    g->AddValueFieldAt(2, 1, kQvlNewArea,
                       "Area:", "The area (width x height) of the new picture, in Megapixels.", 1);
    g->AddValueFieldAt(1, 3.25f, kQvlNewWidth, "Width:", "The width of the new picture", 1);
    g->AddValueFieldAt(2, 3.25f, kQvlNewHeight, "Height:", "The height of the new picture", 1);
    if (fits) {
        g->AddOkCancelButtons(nullptr, nullptr, QvlPictureCommandRunner,
                              QvlPictureOpArg(QvlNewPictureOp), &r);
    } else {
        g->SetRow(4.75f);
        g->DrawTextBlock(0, 2, 0, 0, kTooLarge, 0, 0, 1, 0, 1);
        g->AddCloseButton();
    }
}

void QvlScalePictureDialog(cKiv_Window* w) {
    if (!w) return;
    int32_t W = 0, H = 0;
    CurrentSize(&W, &H);
    QvlScalePictureRecord& r = gQvlScalePictureRecord;
    if (QvlDialogOpening(w, &r, 0)) {
        // Each opening starts at 100 percent, while `keepRatio` stays as last set. The commit
        // below derives the rest: a 1920 x 1080 picture gives those sides and an area of 2.0736.
        r.xPercent = r.yPercent = 100.0;
        // The cast gives null for a window of another class, which then goes without this call.
        if (auto* d = dynamic_cast<cKiv_Window_Dialog*>(w)) d->EditBlock(&r, int32_t(sizeof r));
        w->AddDecimalField(kQvlScaleX, 13, &r.xPercent, "%");
        w->AddDecimalField(kQvlScaleY, 13, &r.yPercent, "%");
        w->AddValueField(kQvlScaleWidth, 13, &r.newWidth, kKivFieldInt, " px");
        w->AddValueField(kQvlScaleHeight, 13, &r.newHeight, kKivFieldInt, " px");
        w->AddDecimalField(kQvlScaleArea, 13, &r.area, " Mpx");
        w->FocusField(kQvlScaleX);
        w->SetFieldCallback(ScaleCheck);
        w->CommitField(kQvlScaleX, kKivCommitByCode);
        gScaleSeen.W = W, gScaleSeen.H = H;
    } else if (W != gScaleSeen.W || H != gScaleSeen.H) {
        // The x percentage is kept and the pixels follow the new picture: 50 percent with the
        // ratio kept gives 320 x 240 for 640 x 480, but 400 x 300 once 800 x 600 is current.
        w->CommitField(kQvlScaleX, kKivCommitByCode);
        gScaleSeen.W = W, gScaleSeen.H = H;
    }
    const bool fits = QvlSizeFits(r.newWidth, r.newHeight, c_QvlPortfolio::CurrentPic());
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    g->BeginWindow(w, "Scale Picture", 2, 7.25f + ExtraRows(w, fits, &gScaleSeen.extra), 0);
    char line[64];
    SizeLine(line, sizeof line, "Current Size: ", W, H);
    g->DrawBodyTextRow(0, 0, 0, line);
    const char* widthHelp = "The width the picture will have after you scale it.";
    const char* heightHelp = "The height the picture will have after you scale it.";
    g->AddValueField(1, 1.75f, kQvlScaleX, "New Width:", widthHelp, 1);
    g->AddValueFieldNext(kQvlScaleWidth, 1);
    g->AddValueField(-1, 1.75f, kQvlScaleY, "New Height:", heightHelp, 1);
    g->AddValueFieldNext(kQvlScaleHeight, 1);
    // Placed relative to the row the gadget has reached, so it moves along when the fields above
    // change.
    g->AddValueField(0, g->GetRow() + 0.25f, kQvlScaleArea, "New Area:",
                     "The area (width x height) the picture will have\r"
                     "after you scale it, in Megapixels.",
                     1);
    // The callback flips the record's flag and commits the x percentage, so ScaleCheck
    // recalculates the fields under the new setting.
    g->AddToggle(1, g->GetRow() + 0.25f, kQvlKeepRatioToggle, &r.keepRatio, QvlKeepRatioToggle,
                 "Keep x/y Ratio",
                 "Keep this box checked if you want the scaling to be proportional.", nullptr,
                 nullptr);
    g->AddPermanentCheckBox();
    // Unlike the Margins dialog, OK is offered even when the values would leave the size
    // unchanged.
    if (fits) {
        g->AddOkCancelButtons(nullptr, nullptr, QvlPictureCommandRunner,
                              QvlPictureOpArg(QvlScalePictureOp), &r);
    } else {
        g->DrawTextBlock(0, 2, 0, 0, kTooLarge, 0, 0, 1, 0, 1);
        g->AddCloseButton();
    }
}
