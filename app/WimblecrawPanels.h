// The five icon panels of the drawing application's column: main menu, undo, tools, strength
// and brushes. Each rebuilds its buttons every frame; the choices live in settings variables
// and reach the tool box's left-button settings. Main thread only.
#pragma once

#include "ui/KivStudio.h"

#include <cstdint>

class c_QvlLayer;
class cKiv_Window;
struct KivMouseZone;

namespace wimblecraw {

// --- The choices (kept by the settings file)

constexpr int32_t kBrushSizes = 6;
extern int32_t gBrushSizeIndex; // 0..5
extern int32_t gStrength;       // 25, 50, 75 or 100

// Per mille of the picture's shorter side, by brush size index.
extern const int32_t kBrushSizePerMille[kBrushSizes];
constexpr int32_t kStrengths = 4;
extern const int32_t kStrengthValues[kStrengths];

// The size button's icon-font label by index: dots that grow with the size they stand for.
const char* BrushSizeLabel(int32_t index);
// The tip size of an index on a w x h picture: 1..250. An index outside the table counts as
// the nearest end.
int32_t BrushSizeFor(int32_t index, int32_t w, int32_t h);

// --- What the panels do

void SelectBrushSize(cKiv_Window* window, KivMouseZone* zone);
void SelectToolButton(cKiv_Window* window, KivMouseZone* zone);
void SelectStrength(cKiv_Window* window, KivMouseZone* zone);
// The tool with the current tool id becomes primary (and the last colour tool when it
// paints); an id naming no tool changes nothing.
void SelectCurrentTool();
// Hand the size and strength to the tool box when they differ from what was applied.
void ApplyBrushSize();
void ApplyStrength();
// Positions in the current picture's stack from the bottom (0). Null: the current layer.
int32_t CurrentLayerIndex(const c_QvlLayer* layer);
c_QvlLayer* LayerByIndex(int32_t n);
// The layer button's text: "0", "1" or "2"; higher positions (imported pictures) show "2".
const char* LayerLabel(int32_t index);

// The undo and redo labels, their colour bytes rewritten: red or green with a step to take,
// grey without.
const char* UndoLabel(bool active);
const char* RedoLabel(bool active);

// The applied values are forgotten (tests, and a new tool box).
void ResetAppliedForTests();

// --- The panels

class MainMenuPanel : public kiv::ui::Panel {
public:
    MainMenuPanel();
    void Draw(cKiv_Window* window) override;
};

class UndoPanel : public kiv::ui::Panel {
public:
    UndoPanel();
    void Draw(cKiv_Window* window) override;
};

class ToolsPanel : public kiv::ui::Panel {
public:
    ToolsPanel();
    void Draw(cKiv_Window* window) override;
};

class StrengthPanel : public kiv::ui::Panel {
public:
    StrengthPanel();
    void Draw(cKiv_Window* window) override;
};

class BrushesPanel : public kiv::ui::Panel {
public:
    BrushesPanel();
    void Draw(cKiv_Window* window) override;
};

} // namespace wimblecraw
