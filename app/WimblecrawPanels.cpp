/*
 * Draws the icon panels for the menus, undo and redo, tools, strength and brush sizes, and carries
 * the choices made there into the tool box. A Select callback stores the pressed button's value in
 * a global; tool and strength then go to the tool box at once, while a brush size waits for the
 * next BrushesPanel::Draw. The choice panels read the same globals to highlight the button in
 * force. Every Draw works through an IconRows object, which sets up the window's builder and
 * restores it on leaving.
 */
#include "app/WimblecrawPanels.h"

#include "app/WimblecrawApp.h"
#include "app/WimblecrawMenus.h"
#include "app/WimblecrawPortfolio.h"
#include "app/WimblecrawToolBox.h"
#include "app/WimblecrawToolChoice.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/QvlUndo.h"
#include "studio/QvlStudio.h"
#include "studio/QvlUndoRedo.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivPopupHelp.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <iterator>

namespace wimblecraw {

// An index into kBrushSizePerMille, so the start value 4 means 50 per mille. gStrength below holds
// the value itself, not an index.
int32_t gBrushSizeIndex = 4;
int32_t gStrength = 100;
// Thousandths of the picture's shorter side, in the order of the buttons and of the labels in
// BrushSizeLabel.
const int32_t kBrushSizePerMille[kBrushSizes] = {5, 10, 20, 35, 50, 75};
const int32_t kStrengthValues[kStrengths] = {25, 50, 75, 100};

namespace {

constexpr int32_t kMaxBrushSize = 250;
// What was last written to the tool box. -1 matches no button's value, so the first Apply call
// always writes.
int32_t gAppliedSize = -1, gAppliedStrength = -1;

// The two labels' colour bytes sit right after the colour command.
char gUndoLabel[] = "\xA4\xA4"
                    "C\x01\x01\x01<\xA4\xA4"
                    "c";
// The literals are split because C and c are hex digits: written in one piece, they would be read
// as part of the escape before them.
char gRedoLabel[] = "\xA4\xA4"
                    "C\x01\x01\x01>\xA4\xA4"
                    "c";
// Two marker bytes and the C come first, so the colour bytes are at 3, 4 and 5. Changing the start
// of either label means changing this too.
constexpr int32_t kLabelColour = 3;

// Writes into the label itself and returns it, so the text is valid only until the next
// recolouring. A colour byte may be 0, as in the active undo label, so strlen would stop inside
// the text.
const char* Recolour(char* label, uint8_t r, uint8_t g, uint8_t b) {
    label[kLabelColour] = char(r);
    label[kLabelColour + 1] = char(g);
    label[kLabelColour + 2] = char(b);
    return label;
}

uint32_t Ui(int32_t index) {
    return QvlStudio_UiColor(index);
}

// What every Draw shares: the panel colour, the icon font and n rows in the window; the
// destructor puts the builder back.
class IconRows {
public:
    // Sets the panel colour even without a window; the rest needs a builder. Callers must test the
    // object before using the arrow, which would otherwise give a null pointer.
    IconRows(kiv::ui::Panel* panel, cKiv_Window* window, int32_t rows, bool resetFactor = true)
        : g_(window ? window->GetGadget() : nullptr), resetFactor_(resetFactor) {
        panel->SetColor(Ui(7));
        if (!g_) return;
        font_ = g_->SetFont(IconFont());
        g_->SetRowHeight(window, g_->GetRowHeight(), rows);
        g_->SetRow(1);
    }
    // Runs on every way out of a Draw, including the early return in MainMenuPanel::Draw, so the
    // font and row height do not leak into what is drawn next.
    ~IconRows() {
        if (!g_) return;
        g_->RestoreRowHeight();
        g_->SetFont(font_);
        if (resetFactor_) g_->SetElementHeightFactor(1);
    }
    // A copy would restore the builder a second time.
    IconRows(const IconRows&) = delete;
    IconRows& operator=(const IconRows&) = delete;
    cKiv_InterfaceGadget* operator->() const { return g_; }
    explicit operator bool() const { return g_ != nullptr; }

private:
    cKiv_InterfaceGadget* g_;
    cKiv_Font* font_ = nullptr;
    bool resetFactor_;
};

// A button of the panels' colours, highlighted when selected.
void AddChoice(IconRows& g, int32_t side, const char* label, const char* help,
               KivZoneCallback callback, intptr_t argument, bool selected, void* ptrArg = nullptr) {
    // Switched on for this one button and off again below, so the next button does not inherit it.
    if (selected) g->SetHighlighted(1);
    g->AddButton(0, side, label, help, callback, argument, ptrArg, 1, Ui(selected ? 19 : 18),
                 Ui(selected ? 21 : 20));
    if (selected) g->SetHighlighted(0);
}

// Columns of a row: the first ones of width `column` from the left, the last takes the rest.
void TakeColumn(IconRows& g, int32_t k, int32_t count, float column) {
    if (k + 1 < count)
        g->AllocateColumn(-1, column, 1);
    else
        g->AllocateFraction(-1, 1.0f);
}

void AddMenuButton(IconRows& g, int32_t side, int32_t rows, const char* label, const char* help,
                   KivMenuFactory factory, intptr_t level) {
    // The factory travels as the integer argument and the level as the pointer argument. The level
    // is a plain number in a pointer's clothing and must not be dereferenced.
    const auto f = reinterpret_cast<intptr_t>(factory);
    void* l = reinterpret_cast<void*>(level);
    // The two builder calls take the level in different places: last for AddButtonRows, right
    // after the factory for AddButton.
    if (rows > 0)
        g->AddButtonRows(0, side, rows, label, help, cKiv_Window_Lite::OpenSubmenuFromZone, f, 1,
                         Ui(18), Ui(20), l);
    else
        g->AddButton(0, side, label, help, cKiv_Window_Lite::OpenSubmenuFromZone, f, l, 1, Ui(18),
                     Ui(20));
}

const c_QvlUndo* CurrentUndo() {
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    return pic ? pic->undo : nullptr;
}

} // namespace

// Scales the brush with the picture, so a choice feels alike on small and large drawings. For
// index 4 and 1000 by 800 it gives 800 * 50 / 1000 = 40.
int32_t BrushSizeFor(int32_t index, int32_t w, int32_t h) {
    const int64_t perMille = kBrushSizePerMille[std::clamp(index, 0, kBrushSizes - 1)];
    const int64_t size = int64_t(std::min(w, h)) * perMille / 1000;
    // A 100 pixel side at 5 per mille divides down to 0 and becomes 1; a 4000 pixel side at 75
    // gives 300 and becomes 250.
    return int32_t(std::clamp<int64_t>(size, 1, kMaxBrushSize));
}

// Stores the index only; ApplyBrushSize turns it into pixels at the next draw.
void SelectBrushSize(cKiv_Window*, KivMouseZone* zone) {
    if (zone) gBrushSizeIndex = std::clamp(int32_t(zone->intArg), 0, kBrushSizes - 1);
}

void ApplyBrushSize() {
    gBrushSizeIndex = std::clamp(gBrushSizeIndex, 0, kBrushSizes - 1);
    ToolBox* box = ToolBox::Get();
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    // Leaving without recording the index lets a later call try again once a tool box and a
    // picture exist. While the index is unchanged, a size set elsewhere in the tool box is left
    // alone.
    if (gBrushSizeIndex == gAppliedSize || !box || !pic) return;
    box->size.primary = BrushSizeFor(gBrushSizeIndex, pic->width, pic->height);
    gAppliedSize = gBrushSizeIndex;
}

void SelectStrength(cKiv_Window*, KivMouseZone* zone) {
    if (!zone) return;
    gStrength = int32_t(zone->intArg);
    ApplyStrength();
}

// Needs no picture, unlike the brush size, because the strength is used as it stands.
void ApplyStrength() {
    ToolBox* box = ToolBox::Get();
    if (gStrength == gAppliedStrength || !box) return;
    box->strength.primary = gStrength;
    gAppliedStrength = gStrength;
}

void SelectToolButton(cKiv_Window*, KivMouseZone* zone) {
    if (!zone) return;
    gCurrentToolId = int32_t(zone->intArg);
    SelectCurrentTool();
}

// Makes the tool box follow gCurrentToolId; without a tool box the id simply waits for a later
// call.
void SelectCurrentTool() {
    ToolBox* box = ToolBox::Get();
    cQvl_Tool* tool = box ? box->FindTool(gCurrentToolId) : nullptr;
    // The box falls back on its first tool; an unknown id must change nothing.
    if (!tool || tool->id != gCurrentToolId) return;
    box->primaryTool = tool;
    // Tools that use no paint leave this alone, so it still names the last painting tool after a
    // switch to one of them.
    if (tool->usesPaint) gLastColorToolId = gCurrentToolId;
}

// Counts the layers before the given one, or before the current one when layer is null. Without a
// picture or layer the answer is 0; a layer not in the list gives the number of layers.
int32_t CurrentLayerIndex(const c_QvlLayer* layer) {
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    if (!pic) return 0;
    if (!layer) layer = pic->GetCurrentLayer();
    if (!layer) return 0;
    int32_t n = 0;
    for (const c_QvlLayer* l = pic->GetFirstLayer(); l && l != layer; l = l->GetNext()) ++n;
    return n;
}

// Returns null for a negative number or one past the end: with two layers, 2 steps off the list.
c_QvlLayer* LayerByIndex(int32_t n) {
    const c_QvlPic* pic = c_QvlPortfolio::CurrentPic();
    c_QvlLayer* l = pic ? pic->GetFirstLayer() : nullptr;
    for (; l && n > 0; --n) l = l->GetNext();
    return n < 0 ? nullptr : l;
}

const char* LayerLabel(int32_t index) {
    static const char* const kDigits[] = {"0", "1", "2"};
    // Any index above 2 shows as 2.
    return kDigits[std::clamp(index, 0, 2)];
}

// Red when there is something to undo, grey otherwise.
const char* UndoLabel(bool active) {
    return active ? Recolour(gUndoLabel, 255, 0, 0) : Recolour(gUndoLabel, 128, 128, 128);
}

const char* RedoLabel(bool active) {
    return active ? Recolour(gRedoLabel, 0, 255, 0) : Recolour(gRedoLabel, 128, 128, 128);
}

// Makes the next Apply calls write again even if the choices have not changed.
void ResetAppliedForTests() {
    gAppliedSize = gAppliedStrength = -1;
}

// --- The panels

MainMenuPanel::MainMenuPanel() {
    SetColor(Ui(7));
}

void MainMenuPanel::Draw(cKiv_Window* window) {
    const char* layer = LayerLabel(CurrentLayerIndex(nullptr));
    // The window is tested here because IconRows does its own null check only afterwards. With the
    // flag set, three buttons share one row; otherwise six fill two rows.
    const bool alternative = window && window->GetPlatformFlag();
    IconRows g(this, window, alternative ? 1 : 2);
    if (!g) return;
    g->SetElementHeightFactor(2);
    g->AllocateMiddleThird();
    static const char kMain[] = "General options,\rmanual/help\rand misc. other things.";
    static const char kCurrent[] = "Options for the\rcurrent drawing,\ras well as access\rto all "
                                   "your\rwork in progress.";
    static const char kLayers[] = "The layer control menu,\rwhere you can switch\rbetween layers.";
    if (alternative) {
        AddMenuButton(g, -1, 1, "!", kMain, MainMenu::Create, 0);
        AddMenuButton(g, 0, 0, "&", kCurrent, WorkInProgressMenu::Create, 2);
        AddMenuButton(g, 1, 1, layer, kLayers, LayersMenu::Create, 0);
        return;
    }
    AddMenuButton(g, -1, 1, "!", kMain, MainMenu::Create, 0);
    // Only the middle button is lower; the factor goes back to 2 before the next one, as it holds
    // until changed.
    g->SetElementHeightFactor(1.5f);
    AddMenuButton(g, 0, 0, "$",
                  "Export the current drawing.\rThe work in progress is automatically saved,\rso "
                  "you don't have to use the export function\runtil your drawing is "
                  "finished.\r\rExported drawings can be found in your Pictures folder\r(inside an "
                  "Wimblecraw folder).",
                  StandardMenu::Create, 2);
    g->SetElementHeightFactor(2);
    AddMenuButton(g, 1, 0, ";", "Leave this app.", StandardMenu::Create, 3);
    g->NextRow(1);
    // The thirds are laid out anew for the second row.
    g->AllocateMiddleThird();
    AddMenuButton(g, -1, 0, "&", kCurrent, WorkInProgressMenu::Create, 2);
    AddMenuButton(g, 0, 0, "#", "Clear the current\rlayer or drawing.", StandardMenu::Create, 1);
    AddMenuButton(g, 1, 1, layer, kLayers, LayersMenu::Create, 0);
}

UndoPanel::UndoPanel() {
    SetColor(Ui(7));
}

void UndoPanel::Draw(cKiv_Window* window) {
    const c_QvlUndo* undo = CurrentUndo();
    // A missing picture or undo store counts as nothing to undo or redo.
    const bool u = undo && undo->UndoCount() > 0, r = undo && undo->RedoCount() > 0;
    IconRows g(this, window, 1);
    if (!g) return;
    g->SetElementHeightFactor(2);
    const KivZoneCallback help = cKiv_PopupHelp::HelpZoneCallback;
    const KivZoneCallback run = QvlUndoRedoAction;
    g->AllocateFraction(-1, 0.5f);
    // With nothing to undo, the button stays in place but its callback shows help instead of
    // running the action. Redo works the same way.
    g->AddButton(kQvlCommandUndo, -1, UndoLabel(u),
                 u ? "Undo\rTake back the last action\ryou did on this drawing."
                   : "There's nothing to undo.",
                 u ? run : help, 0, nullptr, 1, Ui(11), Ui(12));
    // Takes all that the first half left over.
    g->AllocateFraction(1, 1.0f);
    g->AddButton(kQvlCommandRedo, 1, RedoLabel(r),
                 r ? "Redo\rCancel the last Undo\ryou did on this drawing."
                   : "There's nothing to redo.\r\rIf you undo an action,\ryou can use this\rbutton "
                     "to redo it.",
                 r ? run : help, 1, nullptr, 1, Ui(13), Ui(14));
}

ToolsPanel::ToolsPanel() {
    SetColor(Ui(7));
    // Brings the tool box in line with the current id before anything is drawn or pressed.
    SelectCurrentTool();
}

void ToolsPanel::Draw(cKiv_Window* window) {
    static const struct {
        int32_t id;
        const char* label;
        const char* help;
    } kTools[] = {
        {kToolEraser, "A", "Eraser"}, {kToolSmudge, "C", "Smudge"},    {kToolDrag, "c", "Drag"},
        {kToolPen, "B", "Pen"},       {kToolWormPen, "a", "Worm Pen"}, {kToolPods, "b", "Pods"},
    };
    IconRows g(this, window, 2);
    if (!g) return;
    g->SetElementHeightFactor(1.75f);
    const float column = g->ColumnWidth(3, 0, 0);
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t k = 0; k < 3; ++k) {
            // The table is in reading order: row 1, column 2 is entry 5, Pods.
            const auto& t = kTools[row * 3 + k];
            TakeColumn(g, k, 3, column);
            AddChoice(g, -1, t.label, t.help, SelectToolButton, t.id, t.id == gCurrentToolId);
        }
        g->NextRow(1);
    }
}

StrengthPanel::StrengthPanel() {
    SetColor(Ui(7));
    ApplyStrength();
}

void StrengthPanel::Draw(cKiv_Window* window) {
    // Runs parallel to kStrengthValues: the first entry goes with 25, the last with 100. The same
    // sign is drawn taller for more strength.
    static const struct {
        float factor;
        const char* help;
    } kButtons[kStrengths] = {{0.5f, "Weight: Low"},
                              {1.0f, "Weight: Medium"},
                              {1.5f, "Weight: High"},
                              {2.0f, "Weight: Max"}};
    IconRows g(this, window, 1);
    if (!g) return;
    const float column = g->ColumnWidth(kStrengths, 0, 0);
    for (int32_t k = 0; k < kStrengths; ++k) {
        g->SetElementHeightFactor(kButtons[k].factor);
        TakeColumn(g, k, kStrengths, column);
        AddChoice(g, -1, "@", kButtons[k].help, SelectStrength, kStrengthValues[k],
                  kStrengthValues[k] == gStrength);
    }
    g->NextRow(1);
}

BrushesPanel::BrushesPanel() {
    SetColor(Ui(7));
}

const char* BrushSizeLabel(int32_t index) {
    static const char* const kLabels[kBrushSizes] = {
        ".",    "\xA4\xA4HL.\xA4\xA4h",    "\xA4\xA4Hm\xA5\xA4\xA4h",
        "\xA5", "\xA4\xA4HM\xA5\xA4\xA4h", "\xA4\xA4HL\xA5\xA4\xA4h"};
    return kLabels[std::clamp(index, 0, kBrushSizes - 1)];
}

void BrushesPanel::Draw(cKiv_Window* window) {
    // Comes before the highlight test, as it also brings the index into range, and before the
    // window check, so a chosen size is applied even when nothing can be drawn.
    ApplyBrushSize();
    // No height factor is set in this panel, so none is reset.
    IconRows g(this, window, 2, false);
    if (!g) return;
    const float column = g->ColumnWidth(3, 0, 0);
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t index = row * 3 + k;
            TakeColumn(g, k, 3, column);
            AddChoice(g, -1, BrushSizeLabel(index), "Choose this size.", SelectBrushSize, index,
                      index == gBrushSizeIndex);
        }
        g->NextRow(1);
    }
}

} // namespace wimblecraw
