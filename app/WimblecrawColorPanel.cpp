/*
 * Draws the colour panel as a grid of buttons and answers the presses on them. Each drawing first
 * takes the paint colour into the selected entry, then gets a layout that fits the screen and
 * turns its cells into buttons, whose int argument tells the callback which colour or set was
 * pressed. The callbacks go back to the last painting tool, then change the selection through the
 * panel or open a menu when the pressed button is already the selected one. Colours and selections
 * live in ColorSets, which other code may change between two drawings.
 */
#include "app/WimblecrawColorPanel.h"

#include "app/WimblecrawApp.h"
#include "app/WimblecrawColorSets.h"
#include "app/WimblecrawColorsMenu.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawToolChoice.h"
#include "paint/QvlToolBox.h"
#include "platform/KivGL.h"
#include "studio/QvlStudio.h"
#include "ui/KivButton.h"
#include "ui/KivDesktop.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <array>

namespace wimblecraw {

namespace {

// The mapping is its own inverse: set 2 is stored as -1 - 2 = -3, and Draw reads it back as -1 -
// (-3) = 2.
constexpr int32_t kSetCell0 = -1; // set k is -1 - k
constexpr float kDenseUnitsPerCm = 0.08f;

int32_t CurrentSet() {
    return std::clamp(ColorSets::current, 0, ColorSets::kSets - 1);
}

// Back to the last tool that paints, as every press on the panel does.
void ReturnToColorTool() {
    // With no painting tool remembered the current tool stays as it is.
    if (gLastColorToolId == 0) return;
    gCurrentToolId = gLastColorToolId;
    SelectCurrentTool();
}

// "§§C", three display bytes, the icon, "§§c": 10 bytes and the terminator.
using CellLabel = std::array<char, 12>;
const char* MakeLabel(CellLabel& label, const float* rgb, char icon) {
    label = {'\xA4', '\xA4', 'C', 0, 0, 0, icon, '\xA4', '\xA4', 'c', 0, 0};
    WriteDisplayBytes(reinterpret_cast<uint8_t*>(label.data()) + 3, rgb[0], rgb[1], rgb[2]);
    return label.data();
}

} // namespace

ColorPanelLayout ChooseColorPanelLayout(bool platformFlag, float unitsPerCm, bool narrow,
                                        int32_t groupSize) {
    ColorPanelLayout layout;
    const int32_t g = std::max(groupSize, 1);
    const auto sets = [&layout] {
        for (int32_t k = 0; k < 3; ++k) layout.cells.push_back(kSetCell0 - k);
    };
    // Twelve cells fill the grid exactly: one row of 12 on a narrow screen, else 4 rows of 3 with
    // the set buttons last. The group size plays no part here.
    if (platformFlag && unitsPerCm >= kDenseUnitsPerCm) {
        layout.rows = narrow ? 1 : 4;
        layout.perRow = narrow ? 12 : 3;
        for (int32_t i = 0; i < 9; ++i) layout.cells.push_back(i);
        sets();
        return layout;
    }
    if (platformFlag && narrow) {
        // Three rows of eight colours, each ending with its set button, top row first.
        layout.rows = g, layout.perRow = 9;
        for (int32_t r = g - 1; r >= 0; --r) {
            // c picks the group and r the entry in it, so a column holds one group: with g = 3 the
            // first row is 2, 5, 8 up to 23 and then set cell -3, the last row 0, 3, 6 up to 21
            // and then -1.
            for (int32_t c = 0; c < 8; ++c) layout.cells.push_back(c * g + r);
            layout.cells.push_back(kSetCell0 - r);
        }
        return layout;
    }
    // Each row is one group. With g = 3 the 24 colours take eight rows and the set buttons the
    // ninth.
    layout.rows = 9, layout.perRow = g;
    for (int32_t i = 0; i < 24; ++i) layout.cells.push_back(i);
    sets();
    return layout;
}

bool SwatchMode() {
    const cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    if (!box) return true;
    const cQvl_Tool* tool = box->FindTool(gCurrentToolId);
    // A tool id that the box does not know counts as a painting tool.
    return !tool || tool->usesPaint != 0;
}

void FollowPaintColor() {
    ToolColorsPanel* panel = ToolColorsPanel::Get();
    if (!panel || !SwatchMode()) return;
    const auto paint = GetPaintColorRgba();
    const int32_t set = CurrentSet();
    // This overwrites the selected entry, so a change of selection must change the paint colour
    // with it; otherwise the next drawing would put the old paint colour into the newly selected
    // entry.
    std::copy(paint.begin(), paint.end(), ColorSets::colors[set][panel->GetSelectedIndex(set)]);
}

void ToolColorsPanel::Draw(cKiv_Window* window) {
    SetColor(QvlStudio_UiColor(7));
    cKiv_InterfaceGadget* g = window ? window->GetGadget() : nullptr;
    if (!g) return;
    const bool swatchMode = SwatchMode();
    // Done before the labels are made, so that the selected swatch shows the paint colour in this
    // same drawing.
    FollowPaintColor();
    const ColorPanelLayout layout =
        ChooseColorPanelLayout(window->GetPlatformFlag() != 0, KivGL_UnitsPerCm(),
                               window->IsNarrowScreen() != 0, groupSize);
    g->SetRowHeight(window, g->GetRowHeight(), layout.rows);
    g->SetRow(1);
    cKiv_Font* previousFont = g->SetFont(IconFont());
    const float w = g->ColumnWidth(layout.perRow, 0, 0);
    cKiv_TextDisplay* text = g->GetRowButton() ? g->GetRowButton()->GetTextDisplay() : nullptr;
    const float previousScale = text ? text->GetWidthScale() : 1.0f;
    const float rowHeight = g->GetRowHeight();
    // A column narrower than the row is high narrows the swatch text in proportion: w = 30 with a
    // row height of 40 gives 0.75. It is never widened beyond 1.
    const float cellScale = rowHeight > 0 ? std::min(1.0f, w / rowHeight) : 1.0f;
    const int32_t set = CurrentSet();
    const int32_t selected = GetSelectedIndex(set);
    // Static, so that the pointers given to the buttons stay valid after Draw returns. The
    // colours' labels come first, then one for each set button.
    static std::array<CellLabel, ColorSets::kColors + 3> labels;
    size_t cell = 0;
    for (int32_t r = 0; r < layout.rows; ++r) {
        for (int32_t c = 0; c < layout.perRow && cell < layout.cells.size(); ++c, ++cell) {
            if (c + 1 < layout.perRow)
                g->AllocateColumn(-1, w, 1);
            else
                g->AllocateFraction(-1, 1.0f);
            const int32_t v = layout.cells[cell];
            if (v < 0) {
                const int32_t k = kSetCell0 - v;
                if (text) text->SetWidthScale(1.0f);
                g->SetElementHeightFactor(k == set ? 2.4f : 1.2f);
                const float* rgb = ColorSets::colors[k][GetSelectedIndex(k)];
                g->AddButton(0, -1, MakeLabel(labels[size_t(ColorSets::kColors + k)], rgb, '|'),
                             k == set ? "Color set\roptions." : "Switch to\rthis color set.",
                             OnColorSetButton, k, nullptr, 1, QvlStudio_UiColor(18),
                             QvlStudio_UiColor(20));
                continue;
            }
            const int32_t i = std::clamp(v, 0, ColorSets::kColors - 1);
            if (text) text->SetWidthScale(cellScale);
            // With a tool that does not use the paint colour no swatch is enlarged, and a press on
            // the selected one only selects it again.
            const bool chosen = swatchMode && i == selected;
            g->SetElementHeightFactor(chosen ? 2.0f : 1.3f);
            g->AddButton(0, -1, MakeLabel(labels[size_t(i)], ColorSets::colors[set][i], '*'),
                         chosen ? "Change/redefine\rthis color."
                                : "Select this color.\r\rPress a second time\rto change/redefine "
                                  "it.",
                         OnColorButton, i, nullptr, 1, QvlStudio_UiColor(18),
                         QvlStudio_UiColor(20));
        }
        g->NextRow(1);
    }
    // Height factor, text width, row height and font were changed for this panel alone and are put
    // back for whatever is drawn next.
    g->SetElementHeightFactor(1);
    if (text) text->SetWidthScale(previousScale);
    g->RestoreRowHeight();
    g->SetFont(previousFont);
}

void OnColorButton(cKiv_Window* window, KivMouseZone* zone) {
    ToolColorsPanel* panel = ToolColorsPanel::Get();
    if (!panel) return;
    // Read before the tool changes: going back to a painting tool could turn swatch mode on, and a
    // first press on the selected swatch would then open the menu instead of just selecting.
    const bool swatchMode = SwatchMode();
    ReturnToColorTool();
    int32_t i = zone ? int32_t(zone->intArg) : 0;
    if (i < 0 || i >= ColorSets::kColors) i = 0;
    if (swatchMode && i == panel->GetSelectedIndex(CurrentSet())) {
        cKiv_Desktop* desktop = window ? window->GetDesktop() : gKiv_Desktop;
        if (desktop) cKiv_Window_Lite::OpenMenu(desktop, ColorsMenu::Create, 0, 1);
        return;
    }
    panel->SelectColor(i);
}

void OnColorSetButton(cKiv_Window* window, KivMouseZone* zone) {
    ToolColorsPanel* panel = ToolColorsPanel::Get();
    // Done ahead of the panel check, so the painting tool comes back even when there is no panel.
    ReturnToColorTool();
    if (!panel) return;
    const int32_t k = std::clamp(zone ? int32_t(zone->intArg) : 0, 0, ColorSets::kSets - 1);
    if (k != CurrentSet()) {
        panel->SwitchColorSet(k);
        return;
    }
    cKiv_Desktop* desktop = window ? window->GetDesktop() : gKiv_Desktop;
    if (desktop) cKiv_Window_Lite::OpenMenu(desktop, ColorSetMenu::Create, 0, 1);
}

} // namespace wimblecraw
