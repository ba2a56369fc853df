/*
 * Draws the tool family buttons and the settings of the current tools, and handles the clicks and
 * typed values that change them. For each frame the settings panel collects the tool box and the
 * tools of both mouse buttons in a Panel, and FormOf decides for each setting whether it is shown
 * and whether it is split. Controls point straight into the global tool box, so a change there
 * shows in the next frame. Each setting ends with a zone over its rows: a right-click splits or
 * joins it, and other clicks pass on to the control beneath. Rows are negative numbers counted up
 * from the bottom, except for the switches at the top.
 */
#include "studio/QvlToolPanels.h"

#include "paint/QvlToolBox.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlServices.h"
#include "studio/QvlCursorPairs.h"
#include "studio/QvlMenuLists.h"
#include "studio/QvlNamedColors.h"
#include "studio/QvlPaintColorDialog.h"
#include "ui/KivDialog.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <iterator>

namespace {

using kiv::tool::qvl::ToolsMenuList;

uint32_t UiColor(int32_t index) {
    return QvlStudio_GetUiColor(index);
}

// Gives null until a primary tool is chosen, so the drawing code can use primaryTool without a
// test.
cKiv_ToolBox* Box() {
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    return box && box->primaryTool ? box : nullptr;
}

// Button 1 is the answer for anything but a reported 2, including a missing window or surface.
int32_t PressButton(cKiv_Window* window) {
    cKiv_MouseSurface* s = window ? window->GetMouseSurface() : nullptr;
    return s && s->GetPressReport().button == 2 ? 2 : 1;
}

// Carries a plain number in a pointer argument, since the integer argument already holds the menu
// factory. It is not an address and must not be dereferenced.
void* LevelArg(intptr_t level) {
    return reinterpret_cast<void*>(level);
}

// ---- The Tools panel ----

struct FamilyButton {
    const char* label;
    // The menu level to open; the levels do not follow the order of the buttons, so keep each one
    // with its label.
    intptr_t level;
    const char* help;
};
struct FamilyRow {
    FamilyButton left, right;
};
// The order here is the order on the panel: entry i is drawn in row i + 1, and the panel sizes its
// rows from the number of entries.
constexpr FamilyRow kFamilies[] = {
    {{"All Tools", 0, "Tools for drawing, painting and more."},
     {"Adjustment", 4, "A list of adjustment tools like Lighten, Darken and more."}},
    {{"Drawing", 1, "A list of drawing tools like Pen, Crayon and more."},
     {"Painting", 2, "A list of painting tools like Oil."}},
    {{"Airbrush", 3, "A list of spray tools."}, {"Fill", 8, "A list of fill tools."}},
    {{"Distortion", 6, "A list of distortion tools like Smear."},
     {"Eraser", 5, "A list of pixel removing tools like Eraser and more."}},
    {{"Shape", 7, "A list of shape tools like Ellipse, Rectangle and more."},
     {"Photo", 10, "A list of photo tools like Dodge, Burn and more."}},
    {{"Selection", 9, "A list of tools that let you create selections."},
     {"Misc.", 11, "A list of non-editing tools like Pan, Pick Up Color and more."}},
};

void AddFamilyButton(cKiv_InterfaceGadget* g, int32_t side, const FamilyButton& b) {
    g->AddButton(0, side, b.label, b.help, cKiv_Window_Lite::OpenSubmenuFromZone,
                 reinterpret_cast<intptr_t>(ToolsMenuList::Create), LevelArg(b.level), 1,
                 UiColor(18), UiColor(20));
}

// ---- The Tool Settings panel ----

constexpr const char* kLeftLine = "\r\rThis setting is for the left mouse button.";
constexpr const char* kRightLine = "\r\rThis setting is for the right mouse button.";
constexpr const char* kJoinLine = "\rRight-click on this setting to remove the split.";
constexpr const char* kSharedLine = "\r\rThis setting is shared by both mouse buttons.";
constexpr const char* kSplitLine =
    "\rRight-click on this setting to split it into two.\rThe setting will then have a "
    "diffferent value\rdepending on which mouse button you use when drawing.";

// Only kRight is ever compared: the shared and the left control both edit the primary value, and
// the right one edits the secondary value.
enum : int32_t { kShared = 0, kLeft = 1, kRight = 2 };

// Valid for one draw call. None of the pointers is null: QvlDrawToolSettingsPanel returns early
// without a gadget or a primary tool, and t2 falls back to the primary tool.
struct Panel {
    cKiv_Window* window;
    cKiv_InterfaceGadget* g;
    cKiv_ToolBox* box;
    cQvl_Tool* t1;
    cQvl_Tool* t2;
};

// How one setting shows this frame.
struct Form {
    bool left, right; // the primary tool, t2, uses it
    // Needs both the tool box's split mode and the setting's own byte. With split mode off a byte
    // of 1 has no effect, and the setting shows as shared.
    bool split;
    bool Drawn() const { return left || right; }
};

// The uses argument picks the tools' flag for the setting. Callers that only want to know whether
// a setting is drawn pass 0 as the split byte.
Form FormOf(const Panel& p, uint8_t cQvl_Tool::*uses, uint8_t splitByte) {
    return {p.t1->*uses != 0, p.t2->*uses != 0, p.box->splitMode && splitByte};
}

// Lays out the current row for the setting's controls and draws each through
// draw(side, which): the left and right halves in split form, else one control (the
// quarter of the tool that does not use it left empty).
template <class Draw>
void DrawControls(cKiv_InterfaceGadget* g, const Form& f, const char* help, Draw draw) {
    g->ResetRow();
    if (f.split) {
        g->AllocateFraction(-1, 0.5f);
        // A fraction is taken from what is still free, so 1.0 here means the whole other half.
        g->AllocateFraction(1, 1.0f);
        if (f.left) {
            g->SetHelpLines(help, kLeftLine, kJoinLine);
            draw(-1, kLeft);
        }
        if (f.right) {
            g->SetHelpLines(help, kRightLine, kJoinLine);
            draw(1, kRight);
        }
    } else {
        // A setting used by one tool keeps a control three quarters of the row wide, pushed
        // towards that tool's side. At least one of the two must use it; callers deal with the
        // case of neither.
        if (!f.right) g->AllocateFraction(1, 0.25f);
        if (!f.left) g->AllocateFraction(-1, 0.25f);
        g->SetHelpLines(help, kSharedLine, kSplitLine);
        draw(0, kShared);
    }
    // Clears the extra help lines so that they do not carry over to the controls drawn next.
    g->SetHelpLines(nullptr, nullptr, nullptr);
}

// Over the rows just drawn, last so that it sees each click first.
void SplitZone(cKiv_InterfaceGadget* g, float row, int32_t rows, int32_t id, uint8_t* splitByte) {
    // Goes back to the setting's row before the zone is laid over it. The zone's pointer argument
    // is the split byte that QvlToggleSettingSplit will change.
    g->SetRow(row);
    g->AddClickZone(id, 0, rows, nullptr, QvlToggleSettingSplit, 0, splitByte);
}

struct SliderSetting {
    QvlButtonSetting cKiv_ToolBox::*setting;
    uint8_t cQvl_Tool::*uses;
    // The primary field has id, the secondary one id + 1, and the split zone id + 2, so for the
    // size these are 500, 501 and 502. New settings must leave all three free.
    int32_t id, zone, characters;
    int32_t min; // the size's maximum is the tool box's largest tip
    // Set for the size alone and handed on to the slider.
    int32_t squared;
    const char *longLabel, *shortLabel;
    int32_t filled1, filled2;
    const char* help;
};
// Bottom to top.
const SliderSetting kSliders[] = {
    {&cKiv_ToolBox::flow, &cQvl_Tool::usesFlow, 750, 752, 4, 1, 0, "Flow:", "Fl:", 26, 27,
     "Flow\rThe rate at which the paint is applied."},
    {&cKiv_ToolBox::tolerance, &cQvl_Tool::usesTolerance, 780, 782, 3, 1, 0,
     "Tolerance:", "Tol:", 26, 27,
     "Tolerance\rSome tools use color ranges (or other types of ranges)\rto decide the size of "
     "the area to be affected.\rA low tolerance keeps the range to strict minimum (e.g. "
     "blue),\rwhile a high tolerance allows a wider range (e.g. bluish)."},
    {&cKiv_ToolBox::strength, &cQvl_Tool::usesStrength, 700, 702, 3, 1, 0, "Strength:", "Str:", 24,
     25, "Strength\rThe application strength (or opacity,\rin some cases) of the tool."},
    {&cKiv_ToolBox::softness, &cQvl_Tool::usesSoftness, 600, 602, 3, 0, 0, "Softness:", "Soft:", 28,
     29, "Softness\rDetermines how smooth/faded the edges will be."},
    // Four characters, so that any size up to 9999 can be typed (and is then clamped).
    {&cKiv_ToolBox::size, &cQvl_Tool::usesSize, 500, 502, 4, 1, 1, "Size:", "Size:", 26, 27,
     "Size\rThe size (usually diameter) of the tool tip, in pixels."},
};
// Must equal the id of the size entry above; BindFields and QvlClampToolSizes both rely on it.
constexpr int32_t kSizeField = 500;

// The integer division puts 500 and 501 in group 5, which gives pixels. The other ids, such as 600
// or 751, give a percentage.
const char* Unit(int32_t id) {
    return id / 100 == 5 ? "px" : "%";
}

// Registered once per window; rebound every frame, so a new tool box is what they edit.
void BindFields(cKiv_Window* w, cKiv_ToolBox* box) {
    // All fields are registered together, so testing one of them is enough. An id of 0 means that
    // this window has none yet.
    if (!w->FindField(kSizeField)->id) {
        for (const SliderSetting& s : kSliders) {
            QvlButtonSetting& v = box->*s.setting;
            w->AddValueField(s.id, s.characters + 1, &v.primary, kKivFieldInt, Unit(s.id));
            w->AddValueField(s.id + 1, s.characters + 1, &v.secondary, kKivFieldInt, Unit(s.id));
        }
        w->SetFieldCallback(QvlClampToolSizes);
    }
    for (const SliderSetting& s : kSliders) {
        QvlButtonSetting& v = box->*s.setting;
        w->BindField(s.id, &v.primary);
        w->BindField(s.id + 1, &v.secondary);
    }
}

// Returns the row above the sliders drawn.
float DrawSliders(const Panel& p, float row) {
    for (const SliderSetting& s : kSliders) {
        QvlButtonSetting& v = p.box->*s.setting;
        const Form f = FormOf(p, s.uses, v.split);
        if (!f.Drawn()) continue;
        // The row moves before drawing, so the result is the row of the last slider drawn, or the
        // starting row when there is none. Starting from -5, a tool with flow and size gets them
        // in rows -6 and -7, and -7 is returned.
        row -= 1;
        p.g->SetRow(row);
        // The size is recognised by its address. Its maximum is kept at 1 or more, so it never
        // falls below the minimum of 1.
        const double max = &v == &p.box->size ? std::max(p.box->maxTipSize, 1) : 100;
        DrawControls(p.g, f, s.help, [&](int32_t side, int32_t which) {
            // Half a row has room only for the short label, so the split form uses that one.
            p.g->AddSliderInSpan(which == kRight ? s.id + 1 : s.id, side, s.min, max, s.squared,
                                 f.split ? s.shortLabel : s.longLabel, s.help, UiColor(s.filled1),
                                 UiColor(s.filled2), UiColor(16), UiColor(22), UiColor(23));
        });
        SplitZone(p.g, row, 1, s.zone, &v.split);
    }
    return row;
}

// A row of buttons that set a mode; split form: each group in 0.48 of its side.
struct ModeButton {
    const char* label;
    const char* help;
};
// Splits the width evenly: four buttons in 0.48 of the free span get 0.12 each. The button's index
// is both its callback value and the mode it stands for, and it is compared with current to pick
// the colour.
void DrawModeGroup(cKiv_InterfaceGadget* g, int32_t side, float width, int32_t current,
                   KivZoneCallback set, const ModeButton* buttons, int32_t n) {
    const float each = width / float(n);
    for (int32_t k = 0; k < n; ++k) {
        // From the right the last button is taken first.
        const int32_t i = side > 0 ? n - 1 - k : k;
        g->AllocateColumn(side > 0 ? 1 : -1, each, 1);
        g->AddButton(0, side > 0 ? 1 : -1, buttons[i].label, buttons[i].help, set, i, nullptr, 1,
                     UiColor(15), UiColor(i == current ? 16 : 17));
    }
}

// Works like DrawControls, but measures the span itself because a group holds several buttons. The
// caller has already checked that one of the tools uses the mode.
void DrawModeRow(const Panel& p, float row, uint8_t cQvl_Tool::*uses, QvlButtonSetting& mode,
                 int32_t zone, KivZoneCallback setPrimary, KivZoneCallback setSecondary,
                 const ModeButton* buttons, int32_t n) {
    const Form f = FormOf(p, uses, mode.split);
    p.g->SetRow(row);
    p.g->ResetRow();
    float free = 0, x = 0;
    // Asks for the free width of the whole row; two groups of 0.48 leave a gap of 0.04 between
    // them.
    p.g->SpanPiece(0, &x, &free);
    if (f.split) {
        if (f.left) {
            p.g->SetHelpLines(nullptr, kLeftLine, kJoinLine);
            DrawModeGroup(p.g, -1, 0.48f * free, mode.primary, setPrimary, buttons, n);
        }
        if (f.right) {
            p.g->SetHelpLines(nullptr, kRightLine, kJoinLine);
            DrawModeGroup(p.g, 1, 0.48f * free, mode.secondary, setSecondary, buttons, n);
        }
    } else {
        if (!f.right) p.g->AllocateFraction(1, 0.25f);
        if (!f.left) p.g->AllocateFraction(-1, 0.25f);
        // Measured again after the quarter has been taken, otherwise the buttons would be sized
        // for the full row.
        p.g->SpanPiece(0, &x, &free);
        p.g->SetHelpLines(nullptr, kSharedLine, kSplitLine);
        DrawModeGroup(p.g, -1, free, mode.primary, setPrimary, buttons, n);
    }
    p.g->SetHelpLines(nullptr, nullptr, nullptr);
    SplitZone(p.g, row, 1, zone, &mode.split);
}

// The position in the table is the value stored in the tool box: 0 for "!", 1 for "+", 2 for "-"
// and 3 for "&". Changing the order changes what a stored value means.
constexpr ModeButton kSelectionModes[] = {
    {"!", "The selection mode Replace.\rAffects how the selection tools work.\r\rWhen you create "
          "a new selection,\rit will replace any existing ones"},
    {"+", "The selection mode Add.\rAffects how the selection tools work.\r\rWhen you create a "
          "new selection,\rit will be added to any existing ones."},
    {"-", "The selection mode Subtract.\rAffects how the selection tools work.\r\rUse the "
          "selection tools to subtract areas\rfrom any existing selections."},
    {"&", "The selection mode And.\rAffects how the selection tools work.\r\rThe new selection "
          "will be compared to\rany existing ones, and only areas covered by\rboth the old _and_ "
          "the new are kept selected."},
};
// Here too the position is the stored value: 0 for "S" and 1 for "/".
constexpr ModeButton kDrawModes[] = {
    {"S", "The draw mode Standard (freehand).\rAffects how the draw/paint tools work.\r\rSimply "
          "click and hold down while moving the mouse freely."},
    {"/", "The draw mode Line.\rAffects how the draw/paint tools work.\r\rClick and hold down "
          "where you want the line to start,\rthen move the mouse and release the button to draw "
          "the line."},
};

// ---- Colour rows ----

struct ColorRow {
    QvlColorPair cKiv_ToolBox::*pair;
    uint8_t cQvl_Tool::*uses;
    // The numbering is that of the sliders: id for the primary colour, id + 1 for the secondary
    // one and id + 2 for the split zone.
    int32_t id, zone;
    const char *splitLabel, *sharedLabel, *help;
};
const ColorRow kHighlight = {&cKiv_ToolBox::highlight,
                             &cQvl_Tool::usesHighlight,
                             800,
                             802,
                             "Highlight",
                             "Highlight Color",
                             "Highlight Color\rLeft- or right-click in its box,\rto change it to "
                             "the current paint color."};
const ColorRow kOuterEdge = {&cKiv_ToolBox::outerEdge,
                             &cQvl_Tool::usesOuterEdge,
                             803,
                             805,
                             "Outer Edge",
                             "Outer Edge Color",
                             "Outer Edge Color\rLeft- or right-click in its box,\rto change it to "
                             "the current paint color."};
const ColorRow kInnerEdge = {&cKiv_ToolBox::innerEdge,
                             &cQvl_Tool::usesInnerEdge,
                             806,
                             808,
                             "Inner Edge",
                             "Inner Edge Color",
                             "Inner Edge Color\rLeft- or right-click in its box,\rto change it to "
                             "the current paint color."};
constexpr const char* kPaintHelp =
    "Paint Color\rClick on one of the color palettes\r(e.g. the Box Palette panel) to change the "
    "color.";

// Turns three linear components into a display colour and sets the top byte to 255.
uint32_t Face(const float* rgb) {
    return 0xFF000000u | QvlLinearToDisplay(rgb);
}

// One row of a colour that takes the paint colour on a click; false when not shown.
bool DrawColorRow(const Panel& p, float row, const ColorRow& c) {
    QvlColorPair& pair = p.box->*c.pair;
    const Form f = FormOf(p, c.uses, pair.split);
    if (!f.Drawn()) return false;
    p.g->SetRow(row);
    DrawControls(p.g, f, c.help, [&](int32_t side, int32_t which) {
        // Points into the tool box itself. It becomes the button's pointer argument, and
        // QvlSetColorFromPaintColor writes the new colour through it.
        float* rgb = which == kRight ? pair.secondary : pair.primary;
        // Applies to the next zone made, so it has to stay directly before the button.
        KivUi_SetNextZoneCursor(FillCursorPair);
        p.g->AddTextButton3d(which == kRight ? c.id + 1 : c.id, side, 1,
                             f.split ? c.splitLabel : c.sharedLabel, c.help,
                             QvlSetColorFromPaintColor, 0, rgb, Face(rgb),
                             GetContrastingTextColor(rgb[0], rgb[1], rgb[2]));
    });
    SplitZone(p.g, row, 1, c.zone, &pair.split);
    return true;
}

// Unlike the other colour rows, the paint box is drawn whether or not a tool uses the paint
// colour.
void DrawPaintBox(const Panel& p, float row, int32_t rows) {
    QvlColorPair& pair = p.box->paint;
    Form f = FormOf(p, &cQvl_Tool::usesPaint, pair.split);
    p.g->SetRow(row);
    auto draw = [&](int32_t side, int32_t which) {
        const float* rgb = which == kRight ? pair.secondary : pair.primary;
        const bool uses = which == kRight ? p.t2->usesPaint : p.t1->usesPaint;
        // Only a split half can be marked as unused; the shared box keeps its name even when
        // neither tool paints.
        const char* label = f.split && !uses ? "N/A" : "Paint Color";
        // Each half opens the dialog for its own colour, and the shared box opens the primary one.
        const auto dialog =
            which == kRight ? QvlDrawSecondaryPaintColorDialog : QvlDrawPrimaryPaintColorDialog;
        p.g->AddTextButton(which == kRight ? 810 : 809, side, rows, label, kPaintHelp,
                           cKiv_Window_Dialog::OpenFromZone, reinterpret_cast<intptr_t>(dialog),
                           Face(rgb), 0x80D0C0A0u, GetContrastingTextColor(rgb[0], rgb[1], rgb[2]));
    };
    if (f.split) {
        // DrawControls skips the half of a tool that does not use the setting, so both flags are
        // forced on.
        f.left = f.right = true; // each half shows its colour, "N/A" where unused
    } else if (!f.Drawn()) {
        // Neither tool paints: the middle half of the row.
        p.g->ResetRow();
        // A quarter is taken on the left, then a third of the remaining three quarters on the
        // right, which is another quarter. Half of the row stays free in the middle.
        p.g->AllocateFraction(-1, 0.25f);
        p.g->AllocateFraction(1, 1.0f / 3.0f);
        p.g->SetHelpLines(kPaintHelp, kSharedLine, kSplitLine);
        draw(0, kShared);
        p.g->SetHelpLines(nullptr, nullptr, nullptr);
        SplitZone(p.g, row, rows, 811, &pair.split);
        return;
    }
    DrawControls(p.g, f, kPaintHelp, draw);
    SplitZone(p.g, row, rows, 811, &pair.split);
}

// Fills rows -5 to -2 without a gap. With all three extra colours, the highlight is in row -5, the
// paint box in -4, the inner edge in -3 and the outer edge in -2. Without them the paint box
// covers all four rows.
void DrawColorRows(const Panel& p) {
    bool highlight = false, inner = false, outer = false;
    for (cQvl_Tool* t : {p.t1, p.t2}) {
        // A colour counts when either tool uses it, the same test as Form::Drawn, so the height of
        // the paint box agrees with the rows really drawn.
        highlight = highlight || t->usesHighlight;
        inner = inner || t->usesInnerEdge;
        outer = outer || t->usesOuterEdge;
    }
    float row = -5;
    if (DrawColorRow(p, row, kHighlight)) row += 1;
    DrawPaintBox(p, row, QvlPaintBoxRows(highlight, inner, outer));
    row = -2;
    // When no outer edge is shown, the inner edge moves into its row.
    if (DrawColorRow(p, row, kOuterEdge)) row -= 1;
    DrawColorRow(p, row, kInnerEdge);
}

// ---- The top and the current tool ----

// A check box and its text over the right 0.8 of the row; a click on either flips the value.
void AddSwitch(cKiv_InterfaceGadget* g, int32_t* value, const char* text, const char* help) {
    g->ResetRow();
    g->AllocateFraction(-1, 0.2f);
    // The box takes the current id and the zone over its text the next one. The box is also given
    // the text's id, which ties the two together.
    const int32_t id = g->GetIdCounter();
    g->AddCheckBox(-1, id, value, nullptr, nullptr, nullptr, help, nullptr, id + 1);
    g->DrawTextBlock(0, 1, -1, 0, text, 0, 0, 0, 0, 1);
    g->AddClickZone(id + 1, 0, 1, help, cKiv_InterfaceGadget::ToggleDefaultCallback, 0, value);
}

void DrawSwitches(const Panel& p) {
    cKiv_InterfaceGadget* g = p.g;
    cKiv_ToolBox* box = p.box;
    g->SetRow(1);
    AddSwitch(g, &box->splitMode, "2-Button Split",
              "This check box toggles the use of split tool settings,\rwhich is a mode where the "
              "two mouse buttons can have different tool settings.\r\rYou can also switch it on "
              "by right-clicking on the setting you want to split.\rEach setting below is split "
              "individually, from the selected tool down to the color(s).");
    g->NextRow(1);
    // Split and unsplit mode each keep their own complement switch, so changing the mode brings
    // back the choice made for it.
    AddSwitch(g, box->splitMode ? &box->complementSplitOn : &box->complementSplitOff,
              "Complement Tool",
              "If checked, a complementing tool will automatically\rbe assigned to the right "
              "mouse button.\r\rIf unchecked, the secondary button will get\reither Pan Pic In "
              "Viewer or the same as primary,\rdepending on whether 2-Button Split is off or on.");
    // In this case the second tool has its own button in DrawCurrentTool, so its name is not
    // needed here.
    if (box->splitMode && box->secondaryToolSwitch) return;
    // From the left edge, in the free left of the rows; a name longer than that runs on
    // below the check boxes rather than wrap out of its row.
    for (auto [row, text] : {std::pair{2.6f, "2nd Button:"}, {3.15f, QvlSecondButtonText(*box)}}) {
        g->SetRow(row);
        g->DrawTextBlock(0, 1, -1, 0, text, 1, UiColor(41), 0, 0, 1);
    }
}

constexpr const char* kToolHelp = "Current Tool\rThis is the tool you have chosen to use\rwhen "
                                  "drawing/painting on the picture.";

// Opens the tools menu at level 0, the level of the "All Tools" button.
void AddToolButton(cKiv_InterfaceGadget* g, int32_t id, int32_t side, const cQvl_Tool* tool) {
    g->AddButtonRows(id, side, 2, tool->GetName(), kToolHelp, cKiv_Window_Lite::OpenSubmenuFromZone,
                     reinterpret_cast<intptr_t>(ToolsMenuList::Create), 1, UiColor(18), UiColor(20),
                     LevelArg(0));
}

// Shows two tool buttons only when the second mouse button has a tool of its own; otherwise one
// button stands for both.
void DrawCurrentTool(const Panel& p, float row) {
    cKiv_InterfaceGadget* g = p.g;
    cKiv_ToolBox* box = p.box;
    const bool split = box->splitMode != 0;
    g->SetRow(row);
    g->ResetRow();
    if (split && box->secondaryToolSwitch) {
        g->AllocateFraction(-1, 0.5f);
        g->AllocateFraction(1, 1.0f);
        g->SetHelpLines(kToolHelp, kLeftLine, kJoinLine);
        AddToolButton(g, 33, -1, p.t1);
        g->SetHelpLines(kToolHelp, kRightLine, kJoinLine);
        AddToolButton(g, 34, 1, box->secondaryTool);
    } else {
        // With a complement tool in use, the quarter on the right stays empty, as for a setting
        // that the second tool does not use.
        if (split && box->complementSplitOn) g->AllocateFraction(1, 0.25f);
        g->SetHelpLines(kToolHelp, kSharedLine, kSplitLine);
        AddToolButton(g, 33, 0, p.t1);
    }
    g->SetHelpLines(nullptr, nullptr, nullptr);
    // The tool is split like any other setting: its split byte is secondaryToolSwitch, and the
    // zone covers both rows of the button.
    SplitZone(g, row, 2, 35, &box->secondaryToolSwitch);
    if (!split) return;
    g->SetRow(row - 1.5f);
    g->AllocateFraction(-1, 0.5f);
    g->AllocateFraction(1, 1.0f);
    g->DrawTextBlock(-1, 2, 0, 0, "Primary\rButton", 1, 0xF0F0F0, 0, 0, 1);
    g->DrawTextBlock(1, 2, 0, 0, "Secondary\rButton", 1, 0xF0F0F0, 0, 0, 1);
}

// The two member pointers choose the value, so one function serves four callbacks: draw or
// selection mode, primary or secondary button. Without a tool box or a zone nothing changes.
void SetMode(KivMouseZone* zone, int32_t QvlButtonSetting::*which,
             QvlButtonSetting cKiv_ToolBox::*mode) {
    if (cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal(); box && zone)
        (box->*mode).*which = int32_t(zone->intArg);
}

} // namespace

// ---- Decisions ----

cQvl_Tool* QvlSecondButtonTool(const cKiv_ToolBox& box) {
    if (!box.splitMode) return box.primaryTool;
    // The complement comes before a separately chosen second tool. The result can be null, and the
    // panel then uses the primary tool.
    if (box.complementSplitOn && box.primaryTool) return box.primaryTool->FindComplementTool();
    if (box.secondaryToolSwitch && box.secondaryTool) return box.secondaryTool;
    return box.primaryTool;
}

const char* QvlSecondButtonText(const cKiv_ToolBox& box) {
    // Reads the complement switch that belongs to the present mode, the same one the check box
    // edits.
    const int32_t complement = box.splitMode ? box.complementSplitOn : box.complementSplitOff;
    if (complement && box.primaryTool)
        if (const cQvl_Tool* t = box.primaryTool->FindComplementTool()) return t->GetName();
    return box.splitMode ? "Same as primary" : "Pan Pic In Viewer";
}

int32_t QvlPaintBoxRows(bool highlight, bool innerEdge, bool outerEdge) {
    // Starts from the four rows -5 to -2 and gives up one for each extra colour. With all three
    // the result is 1, so the paint box never disappears.
    return (highlight ? 3 : 4) - (innerEdge ? 1 : 0) - (outerEdge ? 1 : 0);
}

void QvlSplitOrJoinSetting(cKiv_ToolBox* box, uint8_t* splitByte) {
    if (!box || !splitByte) return;
    // When split mode is already on, only this setting changes and the others keep their state.
    if (box->splitMode) {
        *splitByte = *splitByte ? 0 : 1;
        return;
    }
    box->splitMode = 1;
    // Clearing comes before the byte is set, so that only the clicked setting starts out split and
    // older split choices do not come back.
    box->ClearSplitSettings();
    *splitByte = 1;
    // Has to follow the write above, because splitByte may be secondaryToolSwitch itself.
    // Splitting the tool turns the complement off, as it would otherwise win over the chosen
    // second tool; splitting another setting takes over the switch of the unsplit mode.
    box->complementSplitOn = box->secondaryToolSwitch ? 0 : box->complementSplitOff;
}

// ---- Panels ----

void QvlDrawToolsPanel(cKiv_Window* window) {
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    if (!g) return;
    // Makes the rows fit the number of families; RestoreRowHeight at the end must match this call,
    // because the gadget is not this panel's own.
    g->SetRowHeight(window, 0, int32_t(std::size(kFamilies)));
    for (size_t i = 0; i < std::size(kFamilies); ++i) {
        g->SetRow(float(i + 1));
        g->AllocateFraction(-1, 0.5f);
        AddFamilyButton(g, -1, kFamilies[i].left);
        // Side 0 takes the half that the left button leaves free.
        AddFamilyButton(g, 0, kFamilies[i].right);
    }
    g->RestoreRowHeight();
}

void QvlDrawToolSettingsPanel(cKiv_Window* window) {
    cKiv_ToolBox* box = Box();
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    if (!box || !g) return;
    cQvl_Tool* t2 = QvlSecondButtonTool(*box);
    // A primary tool without a complement gives null here, and the primary tool then stands in for
    // both buttons.
    const Panel p = {window, g, box, box->primaryTool, t2 ? t2 : box->primaryTool};
    // Comes before the sliders, which use the fields bound here.
    BindFields(window, box);

    DrawSwitches(p);
    DrawColorRows(p);
    if (FormOf(p, &cQvl_Tool::usesSelectionMode, 0).Drawn())
        DrawModeRow(p, -1, &cQvl_Tool::usesSelectionMode, box->selectionMode, 727,
                    QvlSetPrimarySelectionMode, QvlSetSecondarySelectionMode, kSelectionModes,
                    int32_t(std::size(kSelectionModes)));
    // The colours end at row -5, so the first slider goes into row -6.
    float row = DrawSliders(p, -5);
    if (FormOf(p, &cQvl_Tool::usesDrawMode, 0).Drawn()) {
        row -= 1;
        DrawModeRow(p, row, &cQvl_Tool::usesDrawMode, box->drawMode, 737, QvlSetPrimaryDrawMode,
                    QvlSetSecondaryDrawMode, kDrawModes, int32_t(std::size(kDrawModes)));
    }
    // The tool button is two rows high, hence the step of 2. With two sliders and a draw mode,
    // these take rows -6, -7 and -8, and the tool starts at -10.
    DrawCurrentTool(p, row - 2);
}

// ---- Callbacks ----

int32_t QvlClampToolSizes(cKiv_Window*, int32_t id, int32_t) {
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    // Called for every field of the window; -1 is returned for those that do not hold a size.
    if (id != kSizeField && id != kSizeField + 1) return -1;
    if (!box) return 0;
    int32_t& v = id == kSizeField ? box->size.primary : box->size.secondary;
    // The upper limit is at least 1, because std::clamp needs a lower limit that is not above the
    // upper one. With a largest tip of 300, a typed 9999 becomes 300 and a typed 0 becomes 1, and
    // both return 1 for changed.
    const int32_t clamped = std::clamp(v, 1, std::max(box->maxTipSize, 1));
    const int32_t changed = clamped != v ? 1 : 0;
    v = clamped;
    return changed;
}

void QvlSetPrimaryDrawMode(cKiv_Window*, KivMouseZone* zone) {
    SetMode(zone, &QvlButtonSetting::primary, &cKiv_ToolBox::drawMode);
}

void QvlSetSecondaryDrawMode(cKiv_Window*, KivMouseZone* zone) {
    SetMode(zone, &QvlButtonSetting::secondary, &cKiv_ToolBox::drawMode);
}

void QvlSetPrimarySelectionMode(cKiv_Window*, KivMouseZone* zone) {
    SetMode(zone, &QvlButtonSetting::primary, &cKiv_ToolBox::selectionMode);
}

void QvlSetSecondarySelectionMode(cKiv_Window*, KivMouseZone* zone) {
    SetMode(zone, &QvlButtonSetting::secondary, &cKiv_ToolBox::selectionMode);
}

void QvlSetColorFromPaintColor(cKiv_Window* window, KivMouseZone* zone) {
    auto* rgb = static_cast<float*>(zone ? zone->ptrArg : nullptr);
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    // Does nothing without a current picture, so the colour boxes then keep their colours.
    if (!rgb || !box || !c_QvlPortfolio::CurrentPic()) return;
    const float* paint = box->GetPaintColor(window);
    // Copies the three components into the tool box colour that DrawColorRow put in the zone.
    std::copy(paint, paint + 3, rgb);
}

void QvlToggleSettingSplit(cKiv_Window* window, KivMouseZone* zone) {
    if (PressButton(window) == 2) {
        // A zone without a pointer gives a null byte, which QvlSplitOrJoinSetting ignores.
        QvlSplitOrJoinSetting(cKiv_ToolBox::GetGlobal(),
                              static_cast<uint8_t*>(zone ? zone->ptrArg : nullptr));
        return;
    }
    // The zone lies over the setting's own controls, so any other click is passed on; otherwise
    // the sliders and buttons below would never get it.
    if (cKiv_MouseSurface* s = window ? window->GetMouseSurface() : nullptr) s->SetPassOn(1);
}
