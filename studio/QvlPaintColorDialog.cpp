/*
 * Edits a paint colour of the global tool box through number fields and sliders that work on one
 * shared record. Each draw copies the live colour into the record, refreshes the fields and lays
 * out the rows; the fields are bound to the record once, when the window reports that it has
 * opened. A commit goes the other way, from the record into the tool box, and may correct the
 * value on the way. The secondary flag counts only while the paint is split; otherwise the primary
 * colour is edited.
 */
#include "studio/QvlPaintColorDialog.h"

#include "paint/QvlToolBox.h"
#include "picture/QvlServices.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivWindow.h"

#include <cfloat>
#include <cmath>

QvlPaintColorFields gQvlPaintColorFields;

namespace {

// Enough for "-0.0001" or "1000.25".
constexpr int32_t kFieldCapacity = 9;
constexpr double kSliderGap = 0.1;

uint32_t UiColor(int32_t index) {
    return QvlStudio_GetUiColor(index);
}

bool IsSplit(const cKiv_ToolBox& box) {
    return box.splitMode && box.paint.split;
}

// The colour the dialog edits, null without a tool box.
float* Edited(int32_t secondary) {
    // The pointer leads into the tool box itself, so a write through it changes the paint at once.
    // The split is tested on each call, so a dialog opened for the secondary colour falls back to
    // the primary when the split ends.
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    if (!box) return nullptr;
    return IsSplit(*box) && secondary ? box->paint.secondary : box->paint.primary;
}

const char* Title(int32_t secondary) {
    const cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    if (!box || !IsSplit(*box)) return "Adjust Paint Color";
    return secondary ? "Adjust Right Color" : "Adjust Left Color";
}

// A window that is not a dialog gets the default gadget.
cKiv_InterfaceGadget* Gadget(cKiv_Window* w) {
    auto* dialog = dynamic_cast<cKiv_Window_Dialog*>(w);
    return dialog ? dialog->GetGadget() : cKiv_Window_Dialog::GetDefaultGadget(0);
}

// The pointer to member lets one table serve both the binding of the fields and the commit. The
// two filled values are indexes for UiColor, not colours.
struct Channel {
    int32_t id, slider;
    double QvlPaintColorFields::*value;
    const char* label;
    int32_t filled1, filled2;
};
// The order must stay red, green, blue, since the commit uses the position in this table as the
// offset into the colour's three floats.
constexpr Channel kChannels[] = {
    {kQvlPaintColorRed, 110, &QvlPaintColorFields::red, "Red:", 30, 31},
    {kQvlPaintColorGreen, 120, &QvlPaintColorFields::green, "Green:", 32, 33},
    {kQvlPaintColorBlue, 130, &QvlPaintColorFields::blue, "Blue:", 34, 35},
};

// Called on every draw, but acts on the opening event alone, so the fields are added and the focus
// is set just once.
void OnOpen(cKiv_Window* w, int32_t secondary) {
    int32_t state = 0, event = 0;
    w->GetState(&state, &event);
    if (event != kKivWindowEventOpened) return;
    QvlPaintColorFields& f = gQvlPaintColorFields;
    for (const Channel& c : kChannels) w->AddDecimalField(c.id, kFieldCapacity, &(f.*c.value), "");
    w->AddDecimalField(kQvlPaintColorSliderMin, kFieldCapacity, &f.sliderMin, "");
    w->AddDecimalField(kQvlPaintColorSliderMax, kFieldCapacity, &f.sliderMax, "");
    w->FocusField(kQvlPaintColorRed);
    const cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    w->SetFieldCallback(box && IsSplit(*box) && secondary ? QvlCommitSecondaryPaintColorField
                                                          : QvlCommitPrimaryPaintColorField);
}

} // namespace

void QvlDrawPrimaryPaintColorDialog(cKiv_Window* window) {
    QvlDrawPaintColorDialog(window, 0);
}

void QvlDrawSecondaryPaintColorDialog(cKiv_Window* window) {
    QvlDrawPaintColorDialog(window, 1);
}

// OnOpen must run before the load, which refreshes fields by ids that OnOpen has registered.
void QvlDrawPaintColorDialog(cKiv_Window* window, int32_t secondary) {
    if (!window) return;
    OnOpen(window, secondary);
    QvlLoadPaintColorFields(window, secondary);
    cKiv_InterfaceGadget* g = Gadget(window);
    if (!g) return;
    g->BeginKeepOpenWindow(window, Title(secondary), 2, 4);
    const QvlPaintColorFields& f = gQvlPaintColorFields;
    float row = 1;
    for (const Channel& c : kChannels) {
        g->AddNumberField(1, row, c.id, c.label, nullptr, 0);
        g->SetRow(row);
        g->AllocateFraction(1, 0.5f);
        g->AddSliderInSpan(c.slider, 1, f.sliderMin, f.sliderMax, 0, nullptr, nullptr,
                           UiColor(c.filled1), UiColor(c.filled2), 0xFFFF80, UiColor(22),
                           UiColor(23));
        row += 1;
    }
    g->AddNumberField(1, row, kQvlPaintColorSliderMax, "Slider Max:", nullptr, 0);
    g->AddNumberField(2, row, kQvlPaintColorSliderMin, "Slider Min:", nullptr, 0);
    g->AddDefaultOkButton();
}

// The record is filled even without a window; just the field refresh is skipped then.
void QvlLoadPaintColorFields(cKiv_Window* window, int32_t secondary) {
    const float* rgb = Edited(secondary);
    if (!rgb) return;
    QvlPaintColorFields& f = gQvlPaintColorFields;
    f.red = rgb[0], f.green = rgb[1], f.blue = rgb[2];
    if (!window) return;
    for (int32_t id : {kQvlPaintColorRed, kQvlPaintColorGreen, kQvlPaintColorBlue,
                       kQvlPaintColorSliderMax, kQvlPaintColorSliderMin})
        window->RefreshField(id);
}

int32_t QvlCommitPrimaryPaintColorField(cKiv_Window* window, int32_t id, int32_t) {
    return QvlCommitPaintColorField(window, id, 0);
}

int32_t QvlCommitSecondaryPaintColorField(cKiv_Window* window, int32_t id, int32_t) {
    return QvlCommitPaintColorField(window, id, 1);
}

// Returns 1 when the value was altered here and the field no longer matches what was entered, and
// 0 when it stands or there is nothing to commit to.
int32_t QvlCommitPaintColorField(cKiv_Window*, int32_t id, int32_t secondary) {
    QvlPaintColorFields& f = gQvlPaintColorFields;
    for (int32_t c = 0; c < 3; ++c) {
        if (id != kChannels[c].id) continue;
        float* rgb = Edited(secondary);
        double& v = f.*kChannels[c].value;
        if (!rgb) return 0;
        // Inf or NaN would poison every later blend; a finite value beyond the float range
        // would not convert.
        if (!std::isfinite(v)) {
            v = rgb[c];
            return 1;
        }
        // An entry of 1e39 is finite but too large for a float, so it is held at FLT_MAX, about
        // 3.4e38, and reported as altered.
        const double held = std::fmax(std::fmin(v, FLT_MAX), -FLT_MAX);
        rgb[c] = float(held);
        if (held == v) return 0;
        v = held;
        return 1;
    }
    // Equal bounds fail this test too. The field just committed is the one that gives way: with a
    // minimum of 2, a maximum of 1 becomes 2.1; with a maximum of 1, a minimum of 3 becomes 0.9.
    if (!(f.sliderMax > f.sliderMin)) {
        if (id == kQvlPaintColorSliderMax) {
            f.sliderMax = f.sliderMin + kSliderGap;
            return 1;
        }
        if (id == kQvlPaintColorSliderMin) {
            f.sliderMin = f.sliderMax - kSliderGap;
            return 1;
        }
    }
    return 0;
}
