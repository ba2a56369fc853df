/*
 * Runs the dialogs that scroll, scale and rename the current layer. Each dialog function is called
 * again for every draw: QvlDialogOpening picks out the pass that adds fields and callbacks, and
 * the rest lays the window out from a global record. Between draws, commits and clicks edit that
 * record through the validators here. OK hands the record and its operation to
 * QvlLayerCommandRunner, which uses them later in a busy job, so a record must outlive the call
 * that drew the buttons.
 */
#include "studio/QvlLayerDialogs.h"

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlLayerCommandRunner.h"
#include "studio/QvlLayerOps.h"
#include "studio/QvlPictureDialogs.h"
#include "studio/QvlStudio.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMouseZone.h"
#include "ui/KivWindow.h"

#include <algorithm>

namespace {

// The longest text, -1000000000, has 11 characters, which with a terminator fills the distance
// field's 12.
constexpr int32_t kMaxDistance = 1000000000;
// The lower end is above 0, so a scale cannot reach 0; the upper end lets the dialog shrink a
// layer but not enlarge it.
constexpr double kMinPercent = 0.001, kMaxPercent = 100.0;

bool HasCurrentLayer() {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    return pic && pic->currentLayer;
}

void OkCancel(cKiv_InterfaceGadget* g, QvlLayerOp op, void* record) {
    g->AddOkCancelButtons(nullptr, nullptr, QvlLayerCommandRunner, QvlLayerOpArg(op), record);
}

// A direction box with its label: the box on `side` of the span, the label beside it (for a
// centred box, in the piece to its right; else in what is left of the span, toward the box).
void DirectionBox(cKiv_InterfaceGadget* g, int32_t side, int32_t id, int32_t* flag,
                  const char* label) {
    g->AddCheckBox(side, id, flag, nullptr, nullptr, QvlScrollDirectionBox, nullptr, nullptr, 0);
    g->DrawTextBlock(side == 0 ? 1 : 0, 1, side > 0 ? 1 : -1, 0, label, 0, 0, 1, 0, 1);
}

// The span the cross of direction boxes stands in.
void CrossSpan(cKiv_InterfaceGadget* g) {
    // Allocated anew on each of the three rows with the same fractions, so the boxes line up into
    // a cross.
    g->AllocateFraction(1, 0.55f);
    g->AllocateFraction(-1, 0.05f);
}

void DrawDirectionCross(cKiv_InterfaceGadget* g, QvlScrollRecord& r) {
    g->NextRow(-2);
    CrossSpan(g);
    DirectionBox(g, 0, kQvlScrollUp, &r.up, "Up");
    g->NextRow(1);
    // Left at the left end of the span, Right at its right end, the caption between; the row
    // has no room for their labels, so the boxes show their initials while they are clear.
    CrossSpan(g);
    g->AddCheckBox(-1, kQvlScrollLeft, &r.left, "L", nullptr, QvlScrollDirectionBox, nullptr,
                   nullptr, 0);
    g->AddCheckBox(1, kQvlScrollRight, &r.right, "R", nullptr, QvlScrollDirectionBox, nullptr,
                   nullptr, 0);
    g->DrawTextBlock(0, 1, 0, 0, "Direction(s)", 0, 0, 1, 0, 1);
    g->NextRow(1);
    CrossSpan(g);
    DirectionBox(g, 0, kQvlScrollDown, &r.down, "Down");
    g->NextRow(1);
}

} // namespace

// Clears both flags of an opposed pair, since neither has precedence; Up with Left stays as a
// diagonal. Clicks cannot produce such a pair, so this is for flags set in another way.
void QvlDropOpposedDirections(QvlScrollRecord& r) {
    if (r.left && r.right) r.left = r.right = 0;
    if (r.up && r.down) r.up = r.down = 0;
}

// Switching a box on clears its opposite: with Left on, a click on Right gives right = 1 and left
// = 0, while Up and Down stay as they are.
void QvlScrollDirectionBox(cKiv_Window*, KivMouseZone* zone) {
    auto* flag = zone ? static_cast<int32_t*>(zone->ptrArg) : nullptr;
    if (!flag) return;
    *flag = *flag ? 0 : 1;
    if (!*flag) return;
    QvlScrollRecord& r = gQvlScrollRecord;
    switch (zone->id) {
    case kQvlScrollLeft:
        r.right = 0;
        break;
    case kQvlScrollRight:
        r.left = 0;
        break;
    case kQvlScrollUp:
        r.down = 0;
        break;
    case kQvlScrollDown:
        r.up = 0;
        break;
    default:
        break;
    }
}

// Ignores the field id because its dialog has one field. 2000000000 becomes 1000000000 and returns
// 1.
int32_t QvlValidateScrollDistance(cKiv_Window*, int32_t, int32_t) {
    int32_t& d = gQvlScrollRecord.distance;
    const int32_t kept = std::clamp(d, -kMaxDistance, kMaxDistance);
    const int32_t clamped = kept != d ? 1 : 0;
    d = kept;
    return clamped;
}

// Returns -1 for a foreign id, 1 when the value had to be moved into range, else 0. With the ratio
// kept, 250 typed for X gives 100 in both scales, *other = kQvlLayerScaleY and a result of 1.
int32_t QvlClampLayerScale(QvlScaleLayerRecord& r, int32_t id, int32_t* other) {
    *other = 0;
    if (id != kQvlLayerScaleX && id != kQvlLayerScaleY) return -1;
    const bool x = id == kQvlLayerScaleX;
    double& own = x ? r.xPercent : r.yPercent;
    // NaN cannot come from a typed number; were it there, it becomes the smallest scale.
    const double kept = own == own ? std::clamp(own, kMinPercent, kMaxPercent) : kMinPercent;
    // NaN differs from every number, so it counts as clamped too.
    const int32_t clamped = kept != own ? 1 : 0;
    own = kept;
    // Keeping the ratio means equal percentages: with X at 50 and Y at 80, a commit of X makes Y
    // 50.
    if (r.keepRatio) {
        (x ? r.yPercent : r.xPercent) = own;
        *other = x ? kQvlLayerScaleY : kQvlLayerScaleX;
    }
    return clamped;
}

int32_t QvlValidateLayerScale(cKiv_Window* window, int32_t id, int32_t) {
    if (!HasCurrentLayer()) return -1;
    int32_t other = 0;
    const int32_t r = QvlClampLayerScale(gQvlScaleLayerRecord, id, &other);
    // The other value changed behind its field, whose text would still show the old one.
    if (other && window) window->RefreshField(other);
    return r;
}

void QvlKeepLayerRatioToggle(cKiv_Window* window, KivMouseZone* zone) {
    auto* flag = zone ? static_cast<int32_t*>(zone->ptrArg) : nullptr;
    if (flag) *flag = *flag ? 0 : 1;
    // Commits X so that the validator runs: with the box just checked, Y takes over X at once.
    if (window) window->CommitField(kQvlLayerScaleX, kKivCommitByCode);
}

void QvlScrollLayerDialog(cKiv_Window* w) {
    if (!w || !HasCurrentLayer()) return;
    QvlScrollRecord& r = gQvlScrollRecord;
    // Repeating this setup on later passes would add the field again and pull the focus back while
    // the user works.
    if (QvlDialogOpening(w, &r, int32_t(sizeof r))) {
        w->AddValueField(kQvlScrollDistance, 12, &r.distance, kKivFieldInt, " px");
        w->FocusField(kQvlScrollDistance);
        w->SetFieldCallback(QvlValidateScrollDistance);
        w->CommitField(kQvlScrollDistance, kKivCommitByCode);
    }
    QvlDropOpposedDirections(r);
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    g->BeginWindow(w, "Scroll Layer", 2, 3, 1);
    g->AddValueField(2, 1, kQvlScrollDistance, "Distance:",
                     "The positive or negative distance in pixels\r"
                     "you want the current layer to be scrolled.\r\r"
                     "The area that is 'scrolled out',\r"
                     "will come back in on the opposite side.",
                     1);
    DrawDirectionCross(g, r);
    // Without a direction there is nothing to scroll, so only Close is offered. The distance is
    // not looked at: 0 still gets an OK button.
    if (r.left || r.right || r.up || r.down)
        OkCancel(g, QvlScrollLayerOp, &r);
    else
        g->AddCloseButton();
}

void QvlScaleLayerDialog(cKiv_Window* w) {
    if (!w) return;
    QvlScaleLayerRecord& r = gQvlScaleLayerRecord;
    if (QvlDialogOpening(w, &r, 0)) {
        // Each opening starts at 100 percent, set before EditBlock receives the record; keepRatio
        // is not touched.
        r.xPercent = r.yPercent = 100.0;
        if (auto* d = dynamic_cast<cKiv_Window_Dialog*>(w)) d->EditBlock(&r, int32_t(sizeof r));
        w->AddDecimalField(kQvlLayerScaleX, 6, &r.xPercent, "%");
        w->AddDecimalField(kQvlLayerScaleY, 6, &r.yPercent, "%");
        w->FocusField(kQvlLayerScaleX);
        w->SetFieldCallback(QvlValidateLayerScale);
        w->CommitField(kQvlLayerScaleX, kKivCommitByCode);
    }
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    g->BeginWindow(w, "Scale Layer", 2, 3.25f, 1);
    const uint32_t c26 = QvlStudio_UiColor(26), c27 = QvlStudio_UiColor(27);
    const uint32_t c22 = QvlStudio_UiColor(22), c23 = QvlStudio_UiColor(23);
    g->AddNumberField(1, 1, kQvlLayerScaleX,
                      "X-Scale:", "The horizontal scaling factor to use on the layer.", 1010);
    g->AddSlider(kQvlLayerScaleX, 0, 100, 0, nullptr, nullptr, c26, c27, 0xF0F0F0, c22, c23);
    g->AddNumberField(2, 1, kQvlLayerScaleY,
                      "Y-Scale:", "The vertical scaling factor to use on the layer.", 1060);
    g->AddSlider(kQvlLayerScaleY, 0, 100, 0, nullptr, nullptr, c26, c27, 0xF0F0F0, c22, c23);
    g->AddToggle(1, g->GetRow() + 0.25f, kQvlLayerKeepRatio, &r.keepRatio, QvlKeepLayerRatioToggle,
                 "Keep x/y Ratio",
                 "Keep this box checked if you want the scaling to be proportional.", nullptr,
                 nullptr);
    // The exact comparison works because larger entries are clamped to precisely 100.0. At full
    // size there is nothing to do, so OK is left out.
    if (r.xPercent == 100.0 && r.yPercent == 100.0)
        g->AddCloseButton();
    else
        OkCancel(g, QvlScaleLayerOp, &r);
}

void QvlRenameLayerDialog(cKiv_Window* w) {
    c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!w || !pic || !pic->currentLayer) return;
    QvlRenameLayerRecord& r = gQvlRenameLayerRecord;
    if (QvlDialogOpening(w, &r, int32_t(sizeof r))) {
        r.window = w;
        r.lastPicId = 0, r.lastLayerId = 0;
        w->AddTextField(kQvlLayerNameBox, 21, "Name", nullptr);
        w->FocusField(kQvlLayerNameBox);
    }
    const c_QvlLayer* layer = pic->currentLayer;
    // True on the first pass and again when another picture or layer becomes current while the
    // dialog is open. Without remembering both ids, each pass would overwrite what the user has
    // typed.
    if (pic->uniqueId != r.lastPicId || layer->id != r.lastLayerId) {
        w->FocusField(kQvlLayerNameBox);
        // Selecting first makes the insertion replace the old text; the second selection lets the
        // user type over the name.
        w->SelectFieldText();
        w->InsertFieldText(layer->GetName());
        w->SelectFieldText();
        r.lastPicId = pic->uniqueId, r.lastLayerId = layer->id;
    }
    cKiv_InterfaceGadget* g = QvlDialogGadget(w);
    if (!g) return;
    g->BeginWindow(w, "Rename Layer", 2, 2, 1);
    g->AddValueFieldAt(0, 1, kQvlLayerNameBox, "Name:", "The new name for the current layer.", 1);
    OkCancel(g, QvlRenameLayerOp, &r);
}
