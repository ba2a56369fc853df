// The 24 effect dialogs: what each registers when its window opens, the rows it lays out
// every frame, and the shared frame, Mode and Strength rows.
#include "paint/QvlFxDialogs.h"

#include "picture/QvlServices.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivWindow.h"

#include <initializer_list>

namespace {

// Builds the parameter windows of the effects and checks what is typed into them. A BuildDialog
// runs every frame: OnOpen registers the fields in the opening frame only, then the rows are laid
// out again each time. Fields, sliders and toggles are bound straight to the effect's global
// gPars, so an edit changes the record that the OK button later hands to cQvl_FxBox::ApplyEffect
// together with the driver. Field checks clamp a committed value and, with a link on, copy it to
// its group. A FieldSpec carries one field's registration from a dialog's list to the window, and
// QvlFx_Dialogs ties title, content, record and driver together.
struct FieldSpec {
    int32_t id, capacity;
    void* value;
    int32_t type;
    const char* unit;
};

// A field of at most `characters` characters (the table's capacity holds the terminator too).
FieldSpec Int(int32_t id, int32_t* v, const char* unit, int32_t characters = 4) {
    // The default of 4 characters fits 9999, the upper limit of most integer checks here, and
    // gives a capacity of 5.
    return {id, characters + 1, v, kKivFieldInt, unit};
}
FieldSpec Float(int32_t id, float* v, int32_t characters, const char* unit) {
    // Callers choose the length to fit the limit of the check: 6 for 999.99, 5 for amounts, 4 for
    // 9.99.
    return {id, characters + 1, v, kKivFieldFloat, unit};
}

// The opening frame: snapshot, fields, focus, check, and field 500 committed once.
template <class P>
void OnOpen(cKiv_Window* w, P* p, std::initializer_list<FieldSpec> fields, KivFieldCallback check) {
    // Must run before the rows are laid out, because the number rows refer to fields by id and
    // those ids are registered here.
    int32_t state = 0, event = 0;
    w->GetState(&state, &event);
    // Later frames leave here. Taking the snapshot again would replace the values from before the
    // edit with edited ones.
    if (event != kKivWindowEventOpened) return;
    // P is the effect's own record type, so sizeof covers its settings as well as the shared base.
    // Passing a base pointer would shorten the snapshot.
    if (auto* d = dynamic_cast<cKiv_Window_Dialog*>(w)) d->EditBlock(p, int32_t(sizeof *p));
    for (const FieldSpec& f : fields) w->AddValueField(f.id, f.capacity, f.value, f.type, f.unit);
    // Registered after the dialog's own fields, so when the field table runs out it is Strength
    // that goes missing; FxAddModeAndStrengthRows tests for that.
    if (p->offersStrength)
        w->AddValueField(kQvlFxStrengthField, 5, &p->strength, kKivFieldInt, "%");
    w->FocusField(500);
    // The check must be in place before the commit below, which is meant to go through it.
    w->SetFieldCallback(check);
    // Brings remembered values into line at opening: field 500 is clamped and, where the check
    // links it and the link is on, its value overwrites the rest of the group.
    w->CommitField(500, kKivCommitByCode);
}

// A window that is not a dialog has no gadget of its own and gets the default one.
cKiv_InterfaceGadget* Gadget(cKiv_Window* w) {
    auto* dialog = dynamic_cast<cKiv_Window_Dialog*>(w);
    return dialog ? dialog->GetGadget() : cKiv_Window_Dialog::GetDefaultGadget(0);
}

// Returns null without a window or gadget, and callers then stop before laying out rows. Dialogs
// that call this directly must state the full height themselves, since no Mode or Strength rows
// are added to it.
cKiv_InterfaceGadget* PlainBegin(cKiv_Window* w, const char* title, int32_t columns, float rows) {
    cKiv_InterfaceGadget* g = w ? Gadget(w) : nullptr;
    if (g) g->BeginWindow(w, title, columns, rows, 1);
    return g;
}

// c1 and c2 are indices into the interface colours, not colours. The limits bound the slider
// alone: a Brightness slider ends at 1000 while its check accepts a typed 9999.
void Slider(cKiv_InterfaceGadget* g, int32_t id, double min, double max, int32_t squared,
            const char* help, int32_t c1, int32_t c2) {
    g->AddSlider(id, min, max, squared, nullptr, help, QvlStudio_GetUiColor(c1),
                 QvlStudio_GetUiColor(c2), 0xF0F0F0, QvlStudio_GetUiColor(22),
                 QvlStudio_GetUiColor(23));
}

// A label and a compact box (the label's zone is the field's id + 10), its slider below.
void Number(cKiv_InterfaceGadget* g, int32_t column, float row, int32_t id, const char* label,
            const char* help, double min, double max, int32_t squared, int32_t c1, int32_t c2) {
    // Field 500 gets label zone 510. Field ids in these dialogs lie 50 apart, which keeps the
    // label zones clear of them.
    g->AddNumberField(column, row, id, label, help, id + 10);
    Slider(g, id, min, max, squared, help, c1, c2);
}

// A quarter-row gap below the rows laid out so far, so call it after the row above is complete.
// For two fields side by side, keep the result in a variable, because adding the first may move
// the gadget's row.
float Next(cKiv_InterfaceGadget* g) {
    return g->GetRow() + 0.25f;
}

// The driver travels as the zone's integer and the record as its pointer, and ApplyEffect casts
// both back without a check. They must belong to the same effect, or the driver would read another
// record's layout. Taking p as a QvlFxBase pointer does the base conversion before the type is
// lost.
void Ok(cKiv_InterfaceGadget* g, cQvl_FxBox::Driver driver, QvlFxBase* p) {
    g->AddOkCancelButtons(nullptr, nullptr, cQvl_FxBox::ApplyEffect,
                          reinterpret_cast<intptr_t>(driver), p);
}

// ---- Field checks -----------------------------------------------------------------------

template <class T> T* Bound(cKiv_Window* w, int32_t id, int32_t type) {
    // Finds the value behind a registered field. An empty entry, another type or a missing value
    // gives null. The cast relies on the caller naming the type constant that matches T.
    KivWindowField* f = w ? w->FindField(id) : nullptr;
    if (!f || !f->id || f->type != type || !f->value) return nullptr;
    return static_cast<T*>(f->value);
}

bool In(int32_t id, std::initializer_list<int32_t> ids) {
    for (int32_t i : ids)
        if (i == id) return true;
    return false;
}

// Keeps an int field in lo..hi: -1 when there is no such field, else whether it changed.
int32_t ClampInt(cKiv_Window* w, int32_t id, int32_t lo, int32_t hi) {
    int32_t* v = Bound<int32_t>(w, id, kKivFieldInt);
    if (!v) return -1;
    // With limits 0 and 9999, a typed 12000 becomes 9999 and the result is 1; 500 stays and gives
    // 0.
    const int32_t c = *v < lo ? lo : (*v > hi ? hi : *v);
    if (c == *v) return 0;
    *v = c;
    return 1;
}

// The same for a float field; an amount above 100 is cut to a whole number.
int32_t ClampFloat(cKiv_Window* w, int32_t id, float lo, float hi, bool wholeAbove100) {
    float* v = Bound<float>(w, id, kKivFieldFloat);
    if (!v) return -1;
    float c = *v < lo ? lo : (*v > hi ? hi : *v);
    // The cut drops the fraction and does not round: 250.75 becomes 250, while 99.5 is kept.
    // Amount fields hold five characters, too few for 250.75.
    if (wholeAbove100 && c > 100.0f) c = float(int32_t(c));
    if (c == *v) return 0;
    *v = c;
    return 1;
}

// With the link on, the checked value goes to every field of its group.
template <class T>
void CopyToGroup(cKiv_Window* w, int32_t id, std::initializer_list<int32_t> ids, int32_t type) {
    // Source and targets are reached through the window's bindings, so writing a field's value
    // also writes the record. Ids without a matching field are passed over.
    const T* src = Bound<T>(w, id, type);
    if (!src) return;
    for (int32_t other : ids) {
        if (other == id) continue;
        if (T* d = Bound<T>(w, other, type)) {
            *d = *src;
            // The value was written behind the field's back, so its shown text has to be brought
            // up to date.
            w->RefreshField(other);
        }
    }
}

int32_t LinkedInts(cKiv_Window* w, int32_t id, int32_t lo, int32_t hi, int32_t link) {
    // Ids outside the group, such as Strength, get -1 and are left alone.
    if (!In(id, {500, 550, 600})) return -1;
    const int32_t r = ClampInt(w, id, lo, hi);
    // Copies after clamping, so the others receive a value in range. It also copies when clamping
    // changed nothing (r is 0), the usual case of a valid edit: 150 typed into 550 goes to 500 and
    // 600.
    if (r >= 0 && link) CopyToGroup<int32_t>(w, id, {500, 550, 600}, kKivFieldInt);
    return r;
}

int32_t IntsIn(cKiv_Window* w, int32_t id, std::initializer_list<int32_t> ids, int32_t lo,
               int32_t hi) {
    // The limits apply to the listed ids only; for another field of the dialog the answer is -1
    // and its value is not touched.
    return In(id, ids) ? ClampInt(w, id, lo, hi) : -1;
}

// Six characters, the length the radius fields are registered with. A larger limit needs a longer
// field too.
constexpr float kMaxRadius = 999.99f;
// Four characters, matching the length of the threshold fields; the threshold sliders end at the
// same value.
constexpr float kMaxThreshold = 9.99f;

// Unsharp Mask RGB and Bloom: radii, amounts and thresholds, the last two linked.
int32_t RadiiAmountsThresholds(cKiv_Window* w, int32_t id, int32_t link) {
    // The two radii are never linked, so X and Y can differ even with the RGB link on.
    if (In(id, {500, 550})) return ClampFloat(w, id, 0, kMaxRadius, false);
    if (In(id, {600, 650, 700})) {
        // Amounts and thresholds are separate groups with their own limits. A linked edit of 650
        // reaches 600 and 700 but leaves 750 to 850 as they are.
        const int32_t r = ClampFloat(w, id, 0, 999, true);
        if (r >= 0 && link) CopyToGroup<float>(w, id, {600, 650, 700}, kKivFieldFloat);
        return r;
    }
    if (In(id, {750, 800, 850})) {
        const int32_t r = ClampFloat(w, id, 0, kMaxThreshold, false);
        if (r >= 0 && link) CopyToGroup<float>(w, id, {750, 800, 850}, kKivFieldFloat);
        return r;
    }
    return -1;
}

// Flips the bound flag (the zone's pointer argument) and commits field 500, so that an
// active link copies the first value to the others.
void FlipAndCommit(cKiv_Window* w, KivMouseZone* zone) {
    // The flag changes before the commit, because the check run by the commit reads it. Switching
    // the link off commits as well, but the check then copies nothing.
    if (zone)
        if (int32_t* v = static_cast<int32_t*>(zone->ptrArg)) *v = *v ? 0 : 1;
    if (w) w->CommitField(500, kKivCommitByCode);
}

// ---- Shared layouts ---------------------------------------------------------------------

struct RgbLabels {
    // Filled by position: three labels, then three help texts, in r, g, b order.
    const char *r, *g, *b, *helpR, *helpG, *helpB;
};

// Brightness, Auto Contrast and Saturation RGB: three linked percentages.
template <class P>
cKiv_InterfaceGadget* RgbDialog(cKiv_Window* w, P* p, const char* title, const RgbLabels& l,
                                KivFieldCallback check, KivZoneCallback link,
                                cQvl_FxBox::Driver driver) {
    // The ids must stay 500, 550 and 600, the group that LinkedInts knows. P needs int members r,
    // g, b and link.
    OnOpen(w, p, {Int(500, &p->r, "%"), Int(550, &p->g, "%"), Int(600, &p->b, "%")}, check);
    // The height is two rows for a number with its slider, a quarter-row gap and one row for the
    // toggle: 2 + 0.25 + 1 = 3.25. The other dialogs' heights add up in the same way.
    cKiv_InterfaceGadget* g = PlainBegin(w, title, 3, 3.25f);
    if (!g) return nullptr;
    Number(g, 1, 1, 500, l.r, l.helpR, 0, 1000, 1, 30, 31);
    Number(g, 2, 1, 550, l.g, l.helpG, 0, 1000, 1, 32, 33);
    Number(g, 3, 1, 600, l.b, l.helpB, 0, 1000, 1, 34, 35);
    g->AddToggle(1, Next(g), 2000, &p->link, link, "Link RGB", nullptr, nullptr, nullptr);
    Ok(g, driver, p);
    return g;
}

// The four splashes.
template <class P>
cKiv_InterfaceGadget* SplashDialog(cKiv_Window* w, P* p, const char* title,
                                   cQvl_FxBox::Driver driver) {
    // The four splash records share these member names, so one template serves them. Softness and
    // Coverage are registered here but pass through the check unchanged.
    OnOpen(w, p,
           {Int(500, &p->sizeX, " px"), Int(550, &p->sizeY, " px"), Int(600, &p->softness, "%"),
            Int(650, &p->coverage, "%")},
           QvlFxSplash_CheckField);
    // The extra of -1 lets the Mode rows start beside the 3D Look toggle, one row above the end of
    // the dialog's own rows. The same value must go to FxAddModeAndStrengthRows below.
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(p, w, title, 2, 5.5f, -1);
    if (!g) return nullptr;
    Number(g, 1, 1, 500, "X-Size:", "The horizontal average detail size.", 3, 500, 1, 26, 27);
    Number(g, 2, 1, 550, "Y-Size:", "The vertical average detail size.", 3, 500, 1, 26, 27);
    const float r = Next(g);
    Number(g, 1, r, 650, "Coverage:",
           "The percentage of the output to be opaque.\rActual surface covered will vary due to "
           "the randomness of the effect.",
           1, 100, 0, 26, 25);
    Number(g, 2, r, 600,
           "Softness:", "The softness of the edges of the shapes produced by the effect.", 1, 100,
           0, 28, 29);
    g->AddToggleDefault(-1, Next(g), 2000, &p->look3d, "3D Look",
                        "Make the shapes produced by the effect stand out.", nullptr, nullptr);
    FxAddModeAndStrengthRows(p, g, kQvlFxStrengthField, -1);
    Ok(g, driver, p);
    return g;
}

} // namespace

// ---- The shared frame and rows ------------------------------------------------------------

float FxEffectDialogRows(const QvlFxBase& p, float rows, float extra) {
    // Computes the window height. A positive extra is the free space beside the dialog's last rows
    // that Strength can use; a negative one is space for Mode. Mode takes 4 rows and Strength 2,
    // plus a gap when extra gives no overlap. For 3.25 rows and extra 1, Mode gives 7.5 and
    // Strength alone 4.25; for 5.5 rows and extra -1, Mode gives 5.5 + 3 = 8.5.
    float d = 0, c = extra;
    if (extra < 0) d = -extra, c = 0;
    float add = 0;
    if (p.offersModeChoice)
        add = 4 - d + (d == 0 ? 0.25f : 0.0f);
    else if (p.offersStrength)
        add = 2 - c + (c == 0 ? 0.25f : 0.0f);
    // With much free space the sum goes negative, as with extra 3.75 and Strength alone (2 -
    // 3.75), and the dialog keeps its own height.
    return add > 0 ? rows + add : rows;
}

cKiv_InterfaceGadget* FxBeginEffectDialog(QvlFxBase* pars, cKiv_Window* window, const char* title,
                                          int32_t columns, float rows, float extra) {
    // The extra given here reserves the height, and the one given to FxAddModeAndStrengthRows
    // places the rows. The two must be equal, or the rows and the window no longer fit each other.
    if (!pars || !window) return nullptr;
    return PlainBegin(window, title, columns, FxEffectDialogRows(*pars, rows, extra));
}

FxModeStrengthPlace FxPlaceModeAndStrength(const QvlFxBase& p, float currentRow, float extra) {
    // Column 0 stands when Strength has a row to itself. Wherever it shares a row, with Mode or
    // with the dialog's own fields, the column becomes -1.
    FxModeStrengthPlace out{0, 0, 0};
    // From current row 4.25 with extra 1, Mode goes to 4.5 and Strength back up to 3.25, beside
    // the dialog's last row. From row 6.5 with extra -1, Mode goes to 5.5 and Strength to 6.75.
    float row = currentRow + 0.25f, d = 0;
    if (extra < 0) d = -extra, extra = 0;
    if (p.offersModeChoice) {
        // Mode moves up over the gap into the free space; the matching step below moves Strength
        // down again by the same amount.
        if (d > 0) row -= d + 0.25f;
        out.modeRow = row;
        out.strengthColumn = -1;
    }
    if (extra > 0) {
        row -= extra + 0.25f;
        out.strengthColumn = -1;
    } else if (d > 0) {
        row += d + 0.25f;
        out.strengthColumn = -1;
    }
    out.strengthRow = row;
    return out;
}

const char* FxMixOrReplaceLabel(int32_t strength) {
    // Below 100 the old pixels keep a share in the result, so the Replace mode is in effect a mix.
    return strength <= 99 ? "Mix" : "Replace";
}

void FxAddModeAndStrengthRows(QvlFxBase* p, cKiv_InterfaceGadget* g, int32_t strengthId,
                              float extra) {
    if (!p || !g) return;
    // Places the rows relative to the gadget's current row, so this must be called after the
    // dialog's own rows.
    const FxModeStrengthPlace at = FxPlaceModeAndStrength(*p, g->GetRow(), extra);
    if (p->offersModeChoice) {
        // The option values 0, -1 and -2 are the mode numbers kept in the record. The zone id is
        // derived from the Strength id and must not meet one of the dialog's own.
        g->AddRadioOptionDefault(1, at.modeRow, strengthId + 100, &p->mode, 0, "Apply Over",
                                 "Put the result from the effect on top of the target layer.",
                                 "Mode:",
                                 "Select how you want the effect to be applied to the target "
                                 "layer.");
        // Looked up again every frame, so the label follows Strength while it is edited. Its first
        // letter picks the help text, so a changed label has to keep that test true.
        const char* label = FxMixOrReplaceLabel(p->strength);
        g->AddRadioOptionNext(-1, label,
                              label[0] == 'M'
                                  ? "Mix the target layer with the result from the effect."
                                  : "Replace the target layer with the result from the effect.");
        g->AddRadioOptionNext(-2, "Apply Under",
                              "Put the result from the effect behind the target layer.");
    }
    // The field table of a window has a fixed budget: a dialog whose own fields use it up
    // has no Strength field, and so no row to bind.
    cKiv_Window* w = gKiv_MouseSurface ? gKiv_MouseSurface->GetWindow() : nullptr;
    // The Mode rows are already laid out at this point, so a dialog without room for the Strength
    // field still offers its modes.
    if (!w || !w->FindField(strengthId)->id) return;
    Number(g, at.strengthColumn, at.strengthRow, strengthId,
           "Strength:", "The strength (or opacity) of the application of the effect.", 0, 100, 0,
           24, 25);
}

// ---- The dialogs ----------------------------------------------------------------------------

namespace ns_GfxLayFx_BrightnessRgb {
// The link is read from the global record at each commit, so a toggle takes effect with the next
// checked value.
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    return LinkedInts(w, id, 0, 9999, gPars.link);
}
void ToggleLink(cKiv_Window* w, KivMouseZone* zone) {
    FlipAndCommit(w, zone);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    // The positional label list, the check and the driver must all come from this namespace;
    // RgbDialog itself knows nothing of the effect.
    return RgbDialog(w, &gPars, "Brightness RGB",
                     {"Brightness R:", "Brightness G:", "Brightness B:",
                      "Multiplication factor for the red component.",
                      "Multiplication factor for the green component.",
                      "Multiplication factor for the blue component."},
                     CheckField, ToggleLink, Apply);
}
} // namespace ns_GfxLayFx_BrightnessRgb

namespace ns_GfxLayFx_Contrast {
// A single value without a link. The upper limit is ten times the slider's, for contrast that is
// typed in.
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    return IntsIn(w, id, {500}, 0, 9999);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    OnOpen(w, &gPars, {Int(500, &gPars.contrast, "%")}, CheckField);
    cKiv_InterfaceGadget* g = PlainBegin(w, "Auto Contrast", 2, 2);
    if (!g) return nullptr;
    // Column 0 is used for a field that stands alone in a two-column window.
    Number(g, 0, 1, 500, "Contrast:", "Contrast level.", 0, 1000, 1, 24, 25);
    Ok(g, Apply, &gPars);
    return g;
}
} // namespace ns_GfxLayFx_Contrast

namespace ns_GfxLayFx_ContrastRgb {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    return LinkedInts(w, id, 0, 9999, gPars.link);
}
void ToggleLink(cKiv_Window* w, KivMouseZone* zone) {
    FlipAndCommit(w, zone);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    // Differs from Brightness RGB in its texts, record and driver. All three percentages go
    // through the same limits and link group.
    return RgbDialog(
        w, &gPars, "Auto Contrast RGB",
        {"Contrast R:", "Contrast G:", "Contrast B:", "Contrast level for the red component.",
         "Contrast level for the green component.", "Contrast level for the blue component."},
        CheckField, ToggleLink, Apply);
}
} // namespace ns_GfxLayFx_ContrastRgb

namespace ns_GfxLayFx_SaturationRgb {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // 0 is allowed, and the limits are those of the other linked percentages.
    return LinkedInts(w, id, 0, 9999, gPars.link);
}
void ToggleLink(cKiv_Window* w, KivMouseZone* zone) {
    FlipAndCommit(w, zone);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    return RgbDialog(w, &gPars, "Saturation RGB",
                     {"Saturation R:", "Saturation G:", "Saturation B:",
                      "Saturation level for the red component.",
                      "Saturation level for the green component.",
                      "Saturation level for the blue component."},
                     CheckField, ToggleLink, Apply);
}
} // namespace ns_GfxLayFx_SaturationRgb

namespace ns_GfxLayFx_ChannelMixer {
namespace {
// Field ids by row (red, green, blue) and column (R, G, B, A, result).
constexpr int32_t kRowBase[3] = {500, 800, 1100};

// Maps a grid place to its storage: columns 0 to 3 are a row's weights and column 4 its result
// level, which lives in a separate member. The caller must keep row within 0 to 2 and column
// within 0 to 4.
int32_t* RowValue(int32_t row, int32_t column) {
    int32_t* weights[3] = {gPars.red, gPars.green, gPars.blue};
    int32_t* levels[3] = {&gPars.levelR, &gPars.levelG, &gPars.levelB};
    return column < 4 ? &weights[row][column] : levels[row];
}

bool FieldPlace(int32_t id, int32_t* row, int32_t* column) {
    for (int32_t r = 0; r < 3; ++r) {
        // The reverse of base + 50 * column. Id 950 is 450 past the first base, too far, and 150
        // past the second, so it is row 1, column 3: the alpha weight for green.
        const int32_t k = id - kRowBase[r];
        // The remainder test turns away ids between fields, such as the label zones at id + 10.
        if (k >= 0 && k <= 200 && k % 50 == 0) {
            *row = r, *column = k / 50;
            return true;
        }
    }
    return false;
}
} // namespace

int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    int32_t row = 0, column = 0;
    if (!FieldPlace(id, &row, &column)) return -1;
    // Clamped before the greyscale copy below, so an out-of-range value never reaches the other
    // rows.
    const int32_t r = ClampInt(w, id, 0, 9999);
    if (r < 0 || !gPars.blackAndWhite) return r;
    // Greyscale: every row takes the edited row's weights and level.
    for (int32_t other = 0; other < 3; ++other)
        for (int32_t c = 0; c < 5; ++c) *RowValue(other, c) = *RowValue(row, c);
    // The refresh waits until the values are copied, and covers the edited row too.
    for (int32_t other = 0; other < 3; ++other)
        for (int32_t c = 0; c < 5; ++c) w->RefreshField(kRowBase[other] + 50 * c);
    return r;
}
// The commit of field 500 makes the red row the edited one, so switching Black And White on
// overwrites the green and blue rows with it.
void ToggleLink(cKiv_Window* w, KivMouseZone* zone) {
    FlipAndCommit(w, zone);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    // These ids must agree with kRowBase and the step of 50, since the check and the layout loop
    // below compute them rather than look them up. The grid takes fifteen fields of the window's
    // table before Strength is added.
    OnOpen(w, &p,
           {Int(500, &p.red[0], "%"), Int(550, &p.red[1], "%"), Int(600, &p.red[2], "%"),
            Int(650, &p.red[3], "%"), Int(700, &p.levelR, "%"), Int(800, &p.green[0], "%"),
            Int(850, &p.green[1], "%"), Int(900, &p.green[2], "%"), Int(950, &p.green[3], "%"),
            Int(1000, &p.levelG, "%"), Int(1100, &p.blue[0], "%"), Int(1150, &p.blue[1], "%"),
            Int(1200, &p.blue[2], "%"), Int(1250, &p.blue[3], "%"), Int(1300, &p.levelB, "%")},
           CheckField);
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Channel Mixer (RGB)", 5, 7.5f, 0);
    if (!g) return nullptr;
    static const char* const kLabels[3][5] = {
        {"R To Red:", "G To Red:", "B To Red:", "A To Red:", "Red Result:"},
        {"R To Green:", "G To Green:", "B To Green:", "A To Green:", "Green Result:"},
        {"R To Blue:", "G To Blue:", "B To Blue:", "A To Blue:", "Blue Result:"}};
    static const char* const kHelps[3][5] = {
        {"Amount of red used for constructing the new red component.",
         "Amount of green used for constructing the new red component.",
         "Amount of blue used for constructing the new red component.",
         "Alpha To Red:\rAmount of alpha used for constructing the new red component.",
         "Level to adjust the total towards."},
        {"Amount of red used for constructing the new green component.",
         "Amount of green used for constructing the new green component.",
         "Amount of blue used for constructing the new green component.",
         "Alpha To Green:\rAmount of alpha used for constructing the new green component.",
         "Level to adjust the total towards."},
        {"Amount of red used for constructing the new blue component.",
         "Amount of green used for constructing the new blue component.",
         "Amount of blue used for constructing the new blue component.",
         "Alpha To Blue:\rAmount of alpha used for constructing the new blue component.",
         "Level to adjust the total towards."}};
    // A slider runs from the colour of the source component, chosen by column, to that of the
    // target component, chosen by row.
    constexpr int32_t kSourceColour[5] = {30, 32, 34, 24, 28};
    constexpr int32_t kTargetColour[3] = {31, 33, 35};
    float row = 1;
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 5; ++c)
            Number(g, c + 1, row, kRowBase[r] + 50 * c, kLabels[r][c], kHelps[r][c], 0, 1000, 1,
                   kSourceColour[c], kTargetColour[r]);
        // Taken once the five fields of a row are placed; the last value is where the toggle and
        // the method options go.
        row = Next(g);
    }
    g->AddToggle(1, row, 2000, &p.blackAndWhite, ToggleLink, "Black And White",
                 "Link the levels to produce greyscale result.", nullptr, nullptr);
    // The mixer's driver reads 0 as an offset and any other value as scaling. Weights 50, 50, 50,
    // 0 with level 100 sum to 1.5: Add Difference gives an offset of -0.5, Multiply scales each
    // 0.5 to a third.
    g->AddRadioOptionDefault(
        5, row, 2050, &p.method, 0, "Add Difference",
        "Add an offset to make the source level sum equal the result level.",
        "Result Method:", "Select how you want the result levels to be achieved.");
    g->AddRadioOptionNext(
        1, "Multiply",
        "Scale the source levels to make the source level sum equal the result level.");
    // The shared rows are placed from the gadget's row, so moving it back makes them start 2.25
    // rows higher than the end of the method options would put them.
    g->SetRow(g->GetRow() - 2.25f);
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 0);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_ChannelMixer

namespace ns_GfxLayFx_PosterizeRgb {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // The lower limit is 2 because the driver's step is 1 / (levels - 1): 2 levels give a step of
    // 1, 5 give 0.25.
    return LinkedInts(w, id, 2, 9999, gPars.link);
}
void ToggleLink(cKiv_Window* w, KivMouseZone* zone) {
    FlipAndCommit(w, zone);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    // Level counts are plain numbers, so the fields have no unit.
    OnOpen(w, &p, {Int(500, &p.r, nullptr), Int(550, &p.g, nullptr), Int(600, &p.b, nullptr)},
           CheckField);
    // The extra of 1 is the toggle row. Strength may start beside it, and alone it adds one row to
    // the height in place of 2.25.
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Posterize RGB", 3, 3.25f, 1);
    if (!g) return nullptr;
    Number(g, 1, 1, 500, "Red Levels:",
           "Resulting number of levels (in the 0.0-1.0 range) for the red component.", 2, 1000, 1,
           30, 31);
    Number(g, 2, 1, 550, "Green Levels:",
           "Resulting number of levels (in the 0.0-1.0 range) for the green component.", 2, 1000, 1,
           32, 33);
    Number(g, 3, 1, 600, "Blue Levels:",
           "Resulting number of levels (in the 0.0-1.0 range) for the blue component.", 2, 1000, 1,
           34, 35);
    const float r = Next(g);
    g->AddToggle(1, r, 2000, &p.link, ToggleLink, "Link RGB", nullptr, nullptr, nullptr);
    // Has no callback, since the flag affects no other field; the driver reads it to choose
    // between the curved and the linear kernel.
    g->AddToggleDefault(2, r, 2050, &p.curved, "Curved levels",
                        "Use exponential curves between the new levels\rfor a softer looking "
                        "result.",
                        nullptr, nullptr);
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 1);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_PosterizeRgb

namespace ns_GfxLayFx_Cover {
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OnOpen(w, &p, {Int(500, &p.opacity, "%")}, nullptr);
    // The colour options take 3 rows with their heading. Opacity beside them uses 2 and a
    // quarter-row gap, which leaves the 0.75 passed as extra for Strength to start in.
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Cover", 2, 3, 0.75f);
    if (!g) return nullptr;
    Number(g, 2, 1, 500, "Opacity:", "The opacity level of the covering color.", 0, 100, 0, 24, 25);
    // Stores which paint colour to use, not the colour. The driver fetches it from the tool box
    // when it runs, so a colour changed while the dialog is open counts.
    g->AddRadioOptionDefault(1, 1, 2050, &p.source, 0, "Left Paint Color",
                             "Use the (left) paint color.", "Color Source:", nullptr);
    g->AddRadioOptionNext(1, "Right Paint Color", "Use the right paint color.");
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 0.75f);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_Cover

namespace ns_GfxLayFx_Erase {
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    // The field labelled Strength is the record's amount, not the shared strength setting. The
    // driver subtracts it from the alpha, so 30 lowers opacity by 0.30.
    OnOpen(w, &gPars, {Int(500, &gPars.amount, "%")}, nullptr);
    cKiv_InterfaceGadget* g = PlainBegin(w, "Erase", 2, 2);
    if (!g) return nullptr;
    Number(g, 0, 1, 500, "Strength:", "The amount to subtract from each pixel's opacity level.", 0,
           100, 0, 24, 25);
    Ok(g, Apply, &gPars);
    return g;
}
} // namespace ns_GfxLayFx_Erase

namespace ns_GfxLayFx_Gen_Noise {
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OnOpen(w, &p, {Int(500, &p.density, "%"), Int(550, &p.opaque, "%")}, nullptr);
    // With extra 0, Strength starts below the two fields: beside Mode when that is offered,
    // otherwise on a row of its own.
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Generate Noise", 2, 2, 0);
    if (!g) return nullptr;
    Number(g, 1, 1, 500,
           "Density:", "The percentage of the output to be completely or partly covered by noise.",
           1, 100, 0, 26, 27);
    Number(g, 2, 1, 550, "Opaque:", "The percentage of the noise to be completely non-transparent.",
           0, 100, 0, 28, 29);
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 0);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_Gen_Noise

namespace ns_GfxLayFx_Roughen {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // Only the two ranges are limited here. 0 is allowed and the upper limit equals the slider's,
    // so a range cannot be typed past what the slider offers.
    return IntsIn(w, id, {500, 550}, 0, 1000);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OnOpen(w, &p,
           {Int(500, &p.rangeX, " px"), Int(550, &p.rangeY, " px"), Int(600, &p.density, "%"),
            Int(650, &p.opaque, "%")},
           CheckField);
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Roughen", 2, 4.25f, 0);
    if (!g) return nullptr;
    Number(g, 1, 1, 500, "X-Range:", "The maximum horizontal distance to move pixels.", 0, 1000, 1,
           26, 27);
    Number(g, 2, 1, 550, "Y-Range:", "The maximum vertical distance to move pixels.", 0, 1000, 1,
           26, 27);
    // One value for both fields, which keeps Density and Opaque on the same line.
    const float r = Next(g);
    Number(g, 1, r, 600,
           "Density:", "The percentage of the target pixels to be completely or partly dislocated.",
           1, 100, 0, 26, 27);
    Number(g, 2, r, 650, "Opaque:",
           "The percentage of the dislocated pixels to completely cover its new location.", 0, 100,
           0, 28, 29);
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 0);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_Roughen

namespace ns_GfxLayFx_MotionBlur {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // Starts at 1, the smallest range the driver's weights make use of; a lower one would be
    // treated as 1 there.
    return IntsIn(w, id, {500}, 1, 9999);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OnOpen(w, &p, {Int(500, &p.range, " px")}, CheckField);
    // Two directions with their heading fill 3 rows and the Range field beside them 2, so the rest
    // after the gap is 0.75, as in Cover.
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Motion Blur", 2, 3, 0.75f);
    if (!g) return nullptr;
    g->AddValueField(2, 1, 500, "Range:", nullptr, 1);
    // The driver takes 1 as vertical and anything else as horizontal.
    g->AddRadioOptionDefault(1, 1, 10000, &p.direction, 0, "Horizontal", "Sideways motion.",
                             "Direction:", nullptr);
    g->AddRadioOptionNext(1, "Vertical", "Heightwise motion.");
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 0.75f);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_MotionBlur

namespace ns_GfxLayFx_GaussianBlur {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // 0 is accepted as a radius. The driver divides the value by 2.5, so the largest gives a blur
    // width just under 400.
    return id == 500 ? ClampFloat(w, id, 0, kMaxRadius, false) : -1;
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OnOpen(w, &p, {Float(500, &p.radius, 6, " px")}, CheckField);
    // The single field leaves the space beside it free for its full 2 rows. Strength fits there,
    // and if offered without Mode adds no height.
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Gaussian Blur", 2, 2, 2);
    if (!g) return nullptr;
    g->AddValueField(1, 1, 500, "Radius:", nullptr, 1);
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 2);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_GaussianBlur

namespace ns_GfxLayFx_GaussianBlur_xy {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // Both radii share the limits but are independent; there is no link between X and Y.
    return In(id, {500, 550}) ? ClampFloat(w, id, 0, kMaxRadius, false) : -1;
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OnOpen(w, &p, {Float(500, &p.radiusX, 6, " px"), Float(550, &p.radiusY, 6, " px")}, CheckField);
    // Both columns are taken by the radii, so unlike the plain Gaussian Blur no space is left
    // beside them and extra is 0.
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Gaussian Blur With X & Y", 2, 2, 0);
    if (!g) return nullptr;
    g->AddValueField(1, 1, 500, "X-Radius:", nullptr, 1);
    g->AddValueField(-1, 1, 550, "Y-Radius:", nullptr, 1);
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 0);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_GaussianBlur_xy

namespace ns_GfxLayFx_UnsharpMask {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // The three fields have different limits: radius up to 999.99, amount up to 999 and whole
    // above 100, threshold up to 9.99. These match the lengths registered in BuildDialog, so
    // change them together.
    if (id == 500) return ClampFloat(w, id, 0, kMaxRadius, false);
    if (id == 550) return ClampFloat(w, id, 0, 999, true);
    if (id == 600) return ClampFloat(w, id, 0, kMaxThreshold, false);
    return -1;
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OnOpen(w, &p,
           {Float(500, &p.radius, 6, " px"), Float(550, &p.amount, 5, "%"),
            Float(600, &p.threshold, 4, nullptr)},
           CheckField);
    // Opened without the shared frame: 4.25 is two field rows with their gap, and no Mode or
    // Strength rows follow.
    cKiv_InterfaceGadget* g = PlainBegin(w, "Unsharp Mask", 2, 4.25f);
    if (!g) return nullptr;
    g->AddValueField(0, 1, 500, "Radius:",
                     "The radius used by the gaussian blur that produces the unsharp mask used "
                     "for this effect.\rA small radius sharpens fine details.\rA high radius "
                     "enhances contrast using mid-levels computed from pixels within the radius.",
                     1);
    const float r = Next(g);
    // Laid out by hand because this slider uses the default colours, which Number does not offer.
    // The label zone 560 keeps the id + 10 rule.
    g->AddNumberField(1, r, 550, "Amount:", "The amount of sharpening/contrast.", 560);
    g->AddSliderDefaultColours(550, 0, 999, 1, "The amount of sharpening/contrast.");
    const char* thresholdHelp =
        "Set the threshold to a value close to zero,\rif you just want to avoid sharpening image "
        "noise.\rA value of 1.0 or higher can only sharpen parts of the layer that have been "
        "HDR-edited.";
    g->AddNumberField(-1, r, 600, "Threshold:", thresholdHelp, 610);
    g->AddSliderDefaultColours(600, 0, 9.99, 1, thresholdHelp);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_UnsharpMask

namespace {
// Shared by Unsharp Mask RGB and Bloom, whose help texts differ. For c = 2 it places field 700 in
// column 3 with colours 34 and 35.
void AmountsRow(cKiv_InterfaceGadget* g, float row, const char* const helps[3]) {
    static const char* const kLabels[3] = {"Amount R:", "Amount G:", "Amount B:"};
    for (int32_t c = 0; c < 3; ++c)
        Number(g, c + 1, row, 600 + 50 * c, kLabels[c], helps[c], 0, 999, 1, 30 + 2 * c,
               31 + 2 * c);
}
void ThresholdsRow(cKiv_InterfaceGadget* g, float row) {
    static const char* const kLabels[3] = {"Threshold R:", "Threshold G:", "Threshold B:"};
    static const char* const kHelps[3] = {"Red Threshold.", "Green Threshold.", "Blue Threshold."};
    // The ids run 750, 800, 850, the second linked group of RadiiAmountsThresholds. The slider's
    // end has to follow kMaxThreshold.
    for (int32_t c = 0; c < 3; ++c)
        Number(g, c + 1, row, 750 + 50 * c, kLabels[c], kHelps[c], 0, 9.99, 1, 30 + 2 * c,
               31 + 2 * c);
}
template <class P> void OpenRadiiAmountsThresholds(cKiv_Window* w, P* p, KivFieldCallback check) {
    // A template because the two records are separate types that share these member names. The ids
    // must match the row helpers above and the groups in RadiiAmountsThresholds.
    OnOpen(w, p,
           {Float(500, &p->radiusX, 6, " px"), Float(550, &p->radiusY, 6, " px"),
            Float(600, &p->amount[0], 5, "%"), Float(650, &p->amount[1], 5, "%"),
            Float(700, &p->amount[2], 5, "%"), Float(750, &p->threshold[0], 4, nullptr),
            Float(800, &p->threshold[1], 4, nullptr), Float(850, &p->threshold[2], 4, nullptr)},
           check);
}
} // namespace

namespace ns_GfxLayFx_UnsharpMask_xy {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // The opening commit is of field 500, a radius, so opening the dialog does not level the
    // amounts or thresholds even if the link is set.
    return RadiiAmountsThresholds(w, id, gPars.link);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OpenRadiiAmountsThresholds(w, &p, CheckField);
    cKiv_InterfaceGadget* g = PlainBegin(w, "Unsharp Mask RGB With X & Y", 3, 6.5f);
    if (!g) return nullptr;
    g->AddValueField(1, 1, 500, "X-Radius:", nullptr, 1);
    g->AddValueField(2, 1, 550, "Y-Radius:", nullptr, 1);
    static const char* const kHelps[3] = {"Red Sharpness.", "Green Sharpness.", "Blue Sharpness."};
    // Next must be read anew for the second row, after the first is placed; the same value for
    // both would lay them over each other.
    AmountsRow(g, Next(g), kHelps);
    ThresholdsRow(g, Next(g));
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_UnsharpMask_xy

namespace ns_GfxLayFx_Sharpen {
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    OnOpen(w, &gPars, {Int(500, &gPars.intensity, "%")}, nullptr);
    cKiv_InterfaceGadget* g = PlainBegin(w, "Sharpen", 2, 2);
    if (!g) return nullptr;
    // The driver squares this value, so equal slider steps sharpen more towards the top: 50 gives
    // a quarter of the added strength of 100.
    Number(g, 0, 1, 500, "Intensity:", "Intensity of sharpening.", 1, 100, 0, 24, 25);
    Ok(g, Apply, &gPars);
    return g;
}
} // namespace ns_GfxLayFx_Sharpen

namespace ns_GfxLayFx_Laplace {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    return IntsIn(w, id, {500}, 0, 9999);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OnOpen(w, &p, {Int(500, &p.contrast, "%")}, CheckField);
    // The heading and five options fill 6 rows. Contrast takes 2 and the gap 0.25 beside them,
    // which leaves 3.75 for Strength.
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Laplace", 2, 6, 3.75f);
    if (!g) return nullptr;
    Number(g, 2, 1, 500, "Contrast:", "Contrast level.", 0, 1000, 1, 24, 25);
    // The option values are the case numbers in the driver's switch, so both lists must change
    // together; 0 leaves the signed differences as they are.
    g->AddRadioOptionDefault(1, 1, 10000, &p.appearance, 0, "Around Black",
                             "Unmodified difference values (half of which are probably negative).",
                             "Appearance:", "The presentation method.");
    g->AddRadioOptionNext(1, "Black Plus", "Absolute difference values (all positive).");
    g->AddRadioOptionNext(2, "Around Grey", "Difference values plus one half (may be negative).");
    g->AddRadioOptionNext(3, "White Minus",
                          "One minus absolute difference values (may be negative).");
    g->AddRadioOptionNext(4, "Around White", "Difference values plus one (may be negative).");
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 3.75f);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_Laplace

namespace ns_GfxLayFx_BloomRgb_xy {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    return RadiiAmountsThresholds(w, id, gPars.link);
}
// Switching the link on copies the first amount and the first threshold.
void ToggleLink(cKiv_Window* w, KivMouseZone* zone) {
    int32_t* v = zone ? static_cast<int32_t*>(zone->ptrArg) : nullptr;
    // Without a bound flag nothing is flipped or committed.
    if (!v) return;
    *v = *v ? 0 : 1;
    // FlipAndCommit would not do here: field 500 is a radius and belongs to neither linked group,
    // so one field of each group is committed instead. Switching the link off commits nothing.
    if (*v && w) {
        w->CommitField(600, kKivCommitByCode);
        w->CommitField(750, kKivCommitByCode);
    }
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OpenRadiiAmountsThresholds(w, &p, CheckField);
    // The height already counts Strength: three field rows with gaps take 6.75, and Strength
    // beside the toggle takes 2 more, giving 8.75. PlainBegin adds nothing to it.
    cKiv_InterfaceGadget* g = PlainBegin(w, "Bloom RGB With X & Y", 3, 8.75f);
    if (!g) return nullptr;
    g->AddValueField(1, 1, 500, "X-Radius:", "The horizontal bloom range.", 1);
    g->AddValueField(2, 1, 550, "Y-Radius:", "The vertical bloom range.", 1);
    ThresholdsRow(g, Next(g));
    static const char* const kHelps[3] = {"Red bloom brightness.", "Green bloom brightness.",
                                          "Blue bloom brightness."};
    AmountsRow(g, Next(g), kHelps);
    g->AddToggle(1, Next(g), 2000, &p.link, ToggleLink, "Link RGB", nullptr, nullptr, nullptr);
    // The extra of 1 moves Strength up beside the Link RGB toggle, the space included in the
    // height above.
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 1);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_BloomRgb_xy

int32_t QvlFxSplash_CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // Limits the two sizes to the sliders' own range. Softness and Coverage get -1, as they are
    // not in the list.
    return IntsIn(w, id, {500, 550}, 3, 500);
}

// Opens the effect's namespace so that gPars and Apply mean that effect's record and driver,
// although the dialog body is shared.
#define QVL_FX_SPLASH_DIALOG(Word, title)                                                          \
    namespace ns_GfxLayFx_##Word {                                                                 \
        cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {                                        \
            return SplashDialog(w, &gPars, title, Apply);                                          \
        }                                                                                          \
    }
QVL_FX_SPLASH_DIALOG(NeonSplash, "Neon Splash")
QVL_FX_SPLASH_DIALOG(TropicalSplash, "Tropical Splash")
QVL_FX_SPLASH_DIALOG(FunkySplash, "Funky Splash")
QVL_FX_SPLASH_DIALOG(MotherOfPearlSplash, "Mother Of Pearl Splash")
#undef QVL_FX_SPLASH_DIALOG

namespace ns_GfxLayFx_Frost {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // Spread and patch size start at 1, lower than the splash sizes, in step with the sliders
    // below.
    return IntsIn(w, id, {500, 550}, 1, 500);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OnOpen(w, &p,
           {Int(500, &p.spread, " px"), Int(550, &p.patchSize, " px"), Int(600, &p.softness, "%"),
            Int(650, &p.coverage, "%")},
           CheckField);
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Frost", 2, 4.25f, 0);
    if (!g) return nullptr;
    Number(g, 1, 1, 500, "Spread:", "The maximum distance to spread the frost details over.", 1,
           500, 1, 26, 27);
    Number(g, 2, 1, 550,
           "Patch Size:", "The average size of the frosty patches produced by the effect.", 1, 500,
           1, 26, 27);
    const float r = Next(g);
    // The ids follow the order of registration, not the screen: Coverage is 650 but stands left of
    // Softness, which is 600.
    Number(g, 1, r, 650, "Coverage:",
           "The percentage of the output to be completely or partly covered by frost.\rActual "
           "surface covered will depend on how detailed the target layer is\rand what patch size "
           "you have chosen.",
           1, 100, 0, 26, 25);
    Number(g, 2, r, 600,
           "Softness:", "The softness of the edges of the frosty patches produced by the effect.",
           1, 100, 0, 28, 29);
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 0);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_Frost

namespace ns_GfxLayFx_FantasyLook {
int32_t CheckField(cKiv_Window* w, int32_t id, int32_t) {
    // The upper limit of 200 is also that of the two line sliders; change both or the slider and
    // typed values disagree.
    return IntsIn(w, id, {500, 550}, 1, 200);
}
cKiv_InterfaceGadget* BuildDialog(cKiv_Window* w) {
    s_Pars& p = gPars;
    OnOpen(w, &p,
           {Int(500, &p.lineSpread, " px"), Int(550, &p.lineSize, " px"),
            Int(600, &p.softness, "%"), Int(650, &p.coating, "%"), Int(700, &p.colourBoost, "%")},
           CheckField);
    // Colour Boost is alone on the last line, so its 2 rows are passed as extra and Strength goes
    // beside it. Without a Mode choice the window stays at 6.5 rows.
    cKiv_InterfaceGadget* g = FxBeginEffectDialog(&p, w, "Fantasy Look", 2, 6.5f, 2);
    if (!g) return nullptr;
    Number(g, 1, 1, 500, "Line Spread:", "The maximum distance to spread the contour lines over.",
           1, 200, 1, 26, 27);
    Number(g, 2, 1, 550, "Line Size:", "The average size of the contour lines added by the effect.",
           1, 200, 1, 26, 27);
    float r = Next(g);
    Number(g, 1, r, 650, "Coating:", "The amount of primer filter to coat the output with.", 0, 100,
           0, 26, 25);
    Number(g, 2, r, 600, "Softness:", "The softness of the primer filter.", 0, 100, 0, 28, 29);
    // Taken again for the third line; the earlier value still points at the second.
    r = Next(g);
    Number(g, 1, r, 700, "Color Boost:", "The amount of extra color.", 0, 100, 0, 26, 29);
    FxAddModeAndStrengthRows(&p, g, kQvlFxStrengthField, 2);
    Ok(g, Apply, &p);
    return g;
}
} // namespace ns_GfxLayFx_FantasyLook

// ---- The table --------------------------------------------------------------------------

const QvlFxDialogEntry* QvlFx_Dialogs() {
// Builds an entry from one word, so content, record and driver cannot come from different effects.
// The title is written here and again in the dialog, so a rename touches both.
#define QVL_FX_ENTRY(Word, title)                                                                  \
    {                                                                                              \
        title, FxDialogContent<ns_GfxLayFx_##Word::BuildDialog>, &ns_GfxLayFx_##Word::gPars,       \
            ns_GfxLayFx_##Word::Apply                                                              \
    }
    // The array size is fixed by the constant: an entry too many does not compile, but one too few
    // leaves an empty entry with null pointers at the end. A new effect therefore needs the count
    // raised along with its line here.
    static const QvlFxDialogEntry kEntries[kQvlFxDialogCount] = {
        QVL_FX_ENTRY(BrightnessRgb, "Brightness RGB"),
        QVL_FX_ENTRY(Contrast, "Auto Contrast"),
        QVL_FX_ENTRY(ContrastRgb, "Auto Contrast RGB"),
        QVL_FX_ENTRY(SaturationRgb, "Saturation RGB"),
        QVL_FX_ENTRY(ChannelMixer, "Channel Mixer (RGB)"),
        QVL_FX_ENTRY(PosterizeRgb, "Posterize RGB"),
        QVL_FX_ENTRY(Cover, "Cover"),
        QVL_FX_ENTRY(Erase, "Erase"),
        QVL_FX_ENTRY(Gen_Noise, "Generate Noise"),
        QVL_FX_ENTRY(Roughen, "Roughen"),
        QVL_FX_ENTRY(MotionBlur, "Motion Blur"),
        QVL_FX_ENTRY(GaussianBlur, "Gaussian Blur"),
        QVL_FX_ENTRY(GaussianBlur_xy, "Gaussian Blur With X & Y"),
        QVL_FX_ENTRY(UnsharpMask, "Unsharp Mask"),
        QVL_FX_ENTRY(UnsharpMask_xy, "Unsharp Mask RGB With X & Y"),
        QVL_FX_ENTRY(Sharpen, "Sharpen"),
        QVL_FX_ENTRY(Laplace, "Laplace"),
        QVL_FX_ENTRY(BloomRgb_xy, "Bloom RGB With X & Y"),
        QVL_FX_ENTRY(NeonSplash, "Neon Splash"),
        QVL_FX_ENTRY(TropicalSplash, "Tropical Splash"),
        QVL_FX_ENTRY(FunkySplash, "Funky Splash"),
        QVL_FX_ENTRY(MotherOfPearlSplash, "Mother Of Pearl Splash"),
        QVL_FX_ENTRY(Frost, "Frost"),
        QVL_FX_ENTRY(FantasyLook, "Fantasy Look"),
    };
#undef QVL_FX_ENTRY
    // The table is static, so the pointer stays valid; its length is kQvlFxDialogCount, as there
    // is no end marker.
    return kEntries;
}
