// The seven selection dialogs: each registers its value fields when its window starts
// opening, then every frame draws the shared frame, its own fields and sliders, the mode and
// strength rows and the OK/Cancel pair whose OK runs the operation.
#include "picture/QvlSelectionOps.h"

#include "picture/QvlServices.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <initializer_list>

namespace {

// A number row uses its id and id + 10, so this one also takes 3010. Ids of new controls must keep
// clear of both. OpenFields registers the strength under this id and AddSelectionModeRows looks it
// up again.
constexpr int32_t kStrengthField = 3000;
constexpr int32_t kModeGroup = 3100;

// `index` is the entry in the operation's `fields` array whose address is registered, and `id` is
// the number the window, the slider and the validator know it by.
struct FieldSpec {
    int32_t id, index, capacity;
    const char* unit;
};

// The frame whose window event starts the opening: snapshot, fields, focus, validator.
void OpenFields(cKiv_Window* w, QvlSelectionOpPars* p, std::initializer_list<FieldSpec> fields,
                KivFieldCallback validator) {
    int32_t state = 0, event = 0;
    w->GetState(&state, &event);
    // The dialogs call this on every frame. Without this return the fields would be registered
    // again and the focus pulled back to the first one each time.
    if (event != kKivWindowEventOpened) return;
    // The block is handed over before any field is registered, so the snapshot holds the values as
    // they were before editing.
    if (auto* d = dynamic_cast<cKiv_Window_Dialog*>(w)) d->EditBlock(p, int32_t(sizeof *p));
    for (const FieldSpec& f : fields)
        w->AddValueField(f.id, f.capacity, &p->fields[f.index], kKivFieldInt, f.unit);
    // This registration decides whether the strength row is drawn later, because
    // AddSelectionModeRows looks for the field and not for the flag.
    if (p->strengthRow) w->AddValueField(kStrengthField, 4, &p->strength, kKivFieldInt, "%");
    w->SetFieldCallback(validator);
    // Flip passes an empty list, whose begin() must not be read. A strength field on its own
    // therefore gets no focus.
    if (fields.size() == 0) return;
    w->FocusField(fields.begin()->id);
    w->CommitField(fields.begin()->id, kKivCommitByCode);
}

// Every slider: light text, dark empty part, two UI colours for the filled part.
void Slider(cKiv_InterfaceGadget* g, int32_t id, double min, double max, int32_t squared,
            const char* help, int32_t colour1, int32_t colour2) {
    g->AddSlider(id, min, max, squared, nullptr, help, QvlStudio_GetUiColor(colour1),
                 QvlStudio_GetUiColor(colour2), 0xF0F0F0, 0x302000, 0x604020);
}

void NumberWithSlider(cKiv_InterfaceGadget* g, int32_t column, float row, int32_t id,
                      const char* label, const char* help, double min, double max, int32_t squared,
                      int32_t colour1, int32_t colour2) {
    // The box's zone is the label's id (the field's + 10); the slider's is the field's.
    g->AddNumberField(column, row, id, label, help, id + 10);
    // The slider is given no column or row of its own, so it has to follow its number field
    // directly.
    Slider(g, id, min, max, squared, help, colour1, colour2);
}

void OkCancel(cKiv_InterfaceGadget* g, QvlSelectionApplier applier, QvlSelectionOpPars* p) {
    // The operation travels to ApplySelectionOperation as an integer. It must be cast back to
    // exactly QvlSelectionApplier before it is called.
    g->AddOkCancelButtons(nullptr, nullptr, ApplySelectionOperation,
                          reinterpret_cast<intptr_t>(applier), p);
}

// Grow, Shrink and Blur: one pixel count with a squared slider.
void PixelsDialog(cKiv_Window* w, QvlSelectionDialog which, const char* title, const char* label,
                  const char* help, QvlSelectionApplier applier) {
    QvlSelectionOpPars* p = QvlSelectionDialogPars(which);
    OpenFields(w, p, {{500, kSelOpPixels, 4, " px"}}, ValidateSelectionOpPixels);
    // The offset of 2 has to match the one given to AddSelectionModeRows below. It lifts the
    // strength row beside the pixel count, so a strength row without mode rows adds no height.
    cKiv_InterfaceGadget* g = BeginSelectionDialog(p, w, title, 2, 2, 2);
    if (!g) return;
    // The slider's 1 to 500 is also the range ValidateSelectionOpPixels keeps for typed values, so
    // change both together.
    NumberWithSlider(g, 1, 1, 500, label, help, 1, 500, 1, 26, 27);
    AddSelectionModeRows(p, g, kStrengthField, 2);
    OkCancel(g, applier, p);
}

// The bound int of field `id`, or null.
int32_t* BoundInt(cKiv_Window* w, int32_t id) {
    // An id of 0 counts as not registered. The type test is what makes the cast below valid, since
    // `value` carries no type of its own.
    KivWindowField* f = w ? w->FindField(id) : nullptr;
    if (!f || !f->id || f->type != kKivFieldInt || !f->value) return nullptr;
    return static_cast<int32_t*>(f->value);
}

// -1 when the field is not one of `ids`; else 0, or 1 after keeping it in lo..hi.
int32_t Clamp(cKiv_Window* w, int32_t id, std::initializer_list<int32_t> ids, int32_t lo,
              int32_t hi) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) return -1;
    int32_t* v = BoundInt(w, id);
    if (!v) return -1;
    // For a pixel count in 1..500, a typed 700 becomes 500 and gives 1, while 20 stays and gives
    // 0.
    const int32_t c = std::clamp(*v, lo, hi);
    if (c == *v) return 0;
    *v = c;
    // The value was changed behind the field's back, so what it shows has to be brought up to
    // date.
    w->RefreshField(id);
    return 1;
}

} // namespace

// ---- The shared parts -----------------------------------------------------------------

cKiv_InterfaceGadget* BeginSelectionDialog(QvlSelectionOpPars* pars, cKiv_Window* window,
                                           const char* title, int32_t columns, float rows,
                                           float offset) {
    // Null here or below means nothing can be drawn, and the dialogs return at once without adding
    // controls.
    if (!pars || !window) return nullptr;
    auto* dialog = dynamic_cast<cKiv_Window_Dialog*>(window);
    cKiv_InterfaceGadget* g =
        dialog ? dialog->GetGadget() : cKiv_Window_Dialog::GetDefaultGadget(0);
    if (!g) return nullptr;
    // Mode rows add a fixed 5.25 rows, and strengthRow is then not looked at. A strength row alone
    // adds 2.25 at offset 0 and nothing at offset 2, so Splash with only a strength row is 4.25 +
    // 2.25 = 6.5 rows high.
    if (pars->modeRow) {
        rows += 5.25f;
    } else if (pars->strengthRow) {
        const float more = 2 - offset + (offset == 0 ? 0.25f : 0.0f);
        if (more > 0) rows += more;
    }
    g->BeginWindow(window, title, columns, rows, 1);
    return g;
}

void AddSelectionModeRows(QvlSelectionOpPars* pars, cKiv_InterfaceGadget* g, int32_t id,
                          float offset) {
    if (!pars || !g) return;
    // Rows are placed from where the gadget stands now, so a dialog must draw its own controls
    // first.
    const float r = g->GetRow() + 0.25f;
    if (pars->modeRow) {
        // The options that follow name neither the group nor the variable, so they have to come
        // right after this call. Their numbers are not positions in the list.
        g->AddRadioOption(1, r, kModeGroup, &pars->mode, 0, nullptr, "Replace",
                          "Replace the current selection with the result from the effect.",
                          "Selection Mode:",
                          "Select how you want the operation to be applied to the current "
                          "selection.");
        g->AddRadioOptionNext(10, "Add",
                              "Combine the resulting selection with the current selection.");
        g->AddRadioOptionNext(11, "Subtract", "Deselect the area inside the resulting selection.");
        g->AddRadioOptionNext(9, "And", "Deselect the area outside the resulting selection.");
    }
    // The strength rows appear only while their field is registered.
    cKiv_Window* w = gKiv_MouseSurface ? gKiv_MouseSurface->GetWindow() : nullptr;
    if (!w || !w->FindField(id)->id) return;
    // With offset 2 this is GetRow() + 0.25 - 2.25, exactly two rows up: the gap added above is
    // taken off again.
    const float row = offset > 0 ? r - (offset + 0.25f) : r;
    // Column 0 is used only when the strength stands alone on its line. Beside the mode options or
    // a dialog's own field it goes into column 2.
    const int32_t column = !pars->modeRow && offset <= 0 ? 0 : 2;
    NumberWithSlider(g, column, row, id,
                     "Strength:", "The strength (or opacity) of the application of the operation.",
                     0, 100, 0, 28, 29);
}

// ---- The dialogs ----------------------------------------------------------------------

void ShowGrowSelectionDialog(cKiv_Window* w) {
    PixelsDialog(w, kQvlSelGrow, "Grow Selection",
                 "Adjustment:", "The number of pixels to add to the selection size.",
                 GrowSelection);
}

void ShowShrinkSelectionDialog(cKiv_Window* w) {
    PixelsDialog(w, kQvlSelShrink, "Shrink Selection",
                 "Adjustment:", "The number of pixels to subtract from the selection size.",
                 ShrinkSelection);
}

void ShowBlurSelectionDialog(cKiv_Window* w) {
    PixelsDialog(w, kQvlSelBlur, "Blur Selection",
                 "Radius:", "The number of pixels to spread the selection.", BlurSelection);
}

void ShowSelectionContrastDialog(cKiv_Window* w) {
    QvlSelectionOpPars* p = QvlSelectionDialogPars(kQvlSelContrast);
    OpenFields(w, p, {{500, kSelOpContrast, 4, "%"}, {550, kSelOpMidLevel, 4, "%"}},
               ValidateSelectionContrast);
    // No mode or strength rows are added in this dialog, so both flags of its block need to be
    // clear, or BeginSelectionDialog would reserve empty height for them.
    cKiv_InterfaceGadget* g = BeginSelectionDialog(p, w, "Selection Contrast", 2, 2, 0);
    if (!g) return;
    // The slider ends at 1000 while the validator lets a typed value go up to 9999. At 1000 the
    // operation's factor is 1000 / 100 = 10.
    NumberWithSlider(g, 1, 1, 500, "Contrast:", "Contrast level.", 0, 1000, 1, 24, 25);
    // Selected pixels hold small values, so the operation turns the level round: 30 here becomes a
    // centre of 1 - 30 / 100 = 0.7.
    NumberWithSlider(g, 2, 1, 550, "Mid-Level:", "Level to center the contrast around.", 0, 100, 0,
                     28, 29);
    OkCancel(g, SelectionContrast, p);
}

void ShowSelectionSplashDialog(cKiv_Window* w) {
    QvlSelectionOpPars* p = QvlSelectionDialogPars(kQvlSelSplash);
    OpenFields(w, p,
               {{500, kSelOpSplashSizeX, 4, " px"},
                {550, kSelOpSplashSizeY, 4, " px"},
                {600, kSelOpSplashSoftness, 4, "%"},
                {650, kSelOpSplashCoverage, 4, "%"}},
               ValidateSplashSize);
    // The height is two rows of fields at 2 each plus the 0.25 gap between them.
    cKiv_InterfaceGadget* g = BeginSelectionDialog(p, w, "Selection Splash", 2, 4.25f, 0);
    if (!g) return;
    NumberWithSlider(g, 1, 1, 500, "X-Size:", "The horizontal average detail size.", 3, 500, 1, 26,
                     27);
    NumberWithSlider(g, 2, 1, 550, "Y-Size:", "The vertical average detail size.", 3, 500, 1, 26,
                     27);
    const float r = g->GetRow() + 0.25f;
    // Coverage is drawn before softness although it is registered after it. The place on screen
    // comes from column and row, not from the ids.
    NumberWithSlider(g, 1, r, 650, "Coverage:",
                     "The percentage of the output to be selected.\rActual surface covered will "
                     "vary due to the randomness of the effect.",
                     1, 100, 0, 26, 25);
    NumberWithSlider(g, 2, r, 600,
                     "Softness:", "The softness of the edges of the shapes produced by the effect.",
                     1, 100, 0, 28, 29);
    AddSelectionModeRows(p, g, kStrengthField, 0);
    OkCancel(g, SelectionSplash, p);
}

void ShowFlipSelectionDialog(cKiv_Window* w) {
    QvlSelectionOpPars* p = QvlSelectionDialogPars(kQvlSelFlip);
    // There are no numbers to edit, but the call still takes the snapshot and registers the
    // strength field when that row is on.
    OpenFields(w, p, {}, nullptr);
    cKiv_InterfaceGadget* g = BeginSelectionDialog(p, w, "Flip Selection", 2, 1, 0);
    if (!g) return;
    g->AddToggleDefault(1, 1, 2000, &p->fields[kSelOpFlipHorizontally], "Horizontally",
                        "Flip the current layer horizontally.", nullptr, nullptr);
    g->AddToggleDefault(2, 1, 2100, &p->fields[kSelOpFlipVertically], "Vertically",
                        "Flip the current layer vertically.", nullptr, nullptr);
    AddSelectionModeRows(p, g, kStrengthField, 0);
    // With neither direction ticked FlipSelection would change nothing, so OK is not offered. The
    // test runs on every frame, so ticking a box brings it in.
    if (p->fields[kSelOpFlipHorizontally] || p->fields[kSelOpFlipVertically])
        OkCancel(g, FlipSelection, p);
    else
        g->AddCloseButton();
}

void ShowScrollSelectionDialog(cKiv_Window* w) {
    QvlSelectionOpPars* p = QvlSelectionDialogPars(kQvlSelScroll);
    int32_t* f = p->fields;
    // Opposite directions cancel in ScrollSelection (1 - 1 = 0), so a pair that is set together is
    // cleared. This comes before OpenFields, so the snapshot never holds such a pair.
    if (f[kSelOpScrollLeft] && f[kSelOpScrollRight]) f[kSelOpScrollLeft] = f[kSelOpScrollRight] = 0;
    if (f[kSelOpScrollUp] && f[kSelOpScrollDown]) f[kSelOpScrollUp] = f[kSelOpScrollDown] = 0;
    // A capacity of 11 holds the longest value the validator allows, -1000000000: a minus sign and
    // ten digits.
    OpenFields(w, p, {{100, kSelOpScrollDistance, 11, " px"}}, ValidateScrollDistance);
    cKiv_InterfaceGadget* g = BeginSelectionDialog(p, w, "Scroll Selection", 2, 3, 0);
    if (!g) return;
    g->AddValueField(1, 1, 100, "Distance:",
                     "The positive or negative distance in pixels\ryou want the selection to be "
                     "scrolled.\r\rThe area that is 'scrolled out',\rwill come back in on the "
                     "opposite side.",
                     1);
    // The four boxes in a cross on the right half, the text between Left and Right.
    auto box = [&](int32_t side, int32_t id, int32_t field, const char* help) {
        g->AddCheckBox(side, id, &f[field], nullptr, nullptr, OnScrollDirection, help, nullptr, 0);
    };
    g->SetRow(1);
    g->AllocateFraction(-1, 0.5f);
    box(0, 300, kSelOpScrollUp, "Up");
    g->SetRow(2);
    g->AllocateFraction(-1, 0.5f);
    // Left, Right and the text share one allocated half, so only one AllocateFraction call
    // precedes them, while Up and Down each have their own.
    box(-1, 200, kSelOpScrollLeft, "Left");
    box(1, 250, kSelOpScrollRight, "Right");
    g->DrawSecondTextRow(0, 0, 0, "Direction(s)");
    g->SetRow(3);
    g->AllocateFraction(-1, 0.5f);
    box(0, 350, kSelOpScrollDown, "Down");
    // AddSelectionModeRows starts from the current row, so it is set below the cross first and the
    // rows begin at 4.25.
    g->SetRow(4);
    AddSelectionModeRows(p, g, kStrengthField, 0);
    // A distance without a direction moves nothing, so OK needs at least one box. A negative
    // distance reverses the box: Up with -10 gives -10 * (0 - 1) = 10, a scroll down.
    if (f[kSelOpScrollLeft] || f[kSelOpScrollRight] || f[kSelOpScrollUp] || f[kSelOpScrollDown])
        OkCancel(g, ScrollSelection, p);
    else
        g->AddCloseButton();
}

// ---- Validators -----------------------------------------------------------------------

int32_t ValidateSelectionOpPixels(cKiv_Window* w, int32_t id, int32_t) {
    // Other ids, the strength's among them, get -1 here.
    return Clamp(w, id, {500}, 1, 500);
}

int32_t ValidateSelectionContrast(cKiv_Window* w, int32_t id, int32_t) {
    return Clamp(w, id, {500}, 0, 9999);
}

int32_t ValidateSplashSize(cKiv_Window* w, int32_t id, int32_t) {
    // Both sizes share the sliders' range. SelectionSplash divides them by 5, so the smallest size
    // of 3 gives a first blur radius of 0.6.
    return Clamp(w, id, {500, 550}, 3, 500);
}

// Answers for every field, so it keeps the strength in 0..100 itself: a strength outside it
// would extrapolate the merge.
int32_t ValidateScrollDistance(cKiv_Window* w, int32_t id, int32_t) {
    // Both fields are checked whichever one was edited, so the id is not needed. An unregistered
    // strength field gives -1, which max turns into "nothing changed". Large distances are fine,
    // as ScrollSelection multiplies in 64 bits and takes the rest by the canvas side: 1000 on a
    // width of 300 scrolls by 100.
    int32_t changed = std::max(0, Clamp(w, 100, {100}, -1000000000, 1000000000));
    changed = std::max(changed, Clamp(w, kStrengthField, {kStrengthField}, 0, 100));
    (void)id;
    return changed;
}
