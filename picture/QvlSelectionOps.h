// The selection operations: Selection Splash makes a selection, Grow, Shrink, Blur,
// Contrast, Invert, Flip and Scroll change it. Each goes through one apply step, which
// records one undo step of the selection, runs the operation on the selection layer's pixels
// and merges the result with the old selection by the record's mode and strength. Seven of
// them have a dialog (QvlSelectionDialogs.cpp); the studio's menus open those, call the quick
// items and the deselect toggle. Main thread only.
#pragma once

#include "picture/QvlSelectionOpPars.h"

#include <cstdint>

class c_QvlLayer;
class c_QvlPic;
class cKiv_Window;
class cKiv_InterfaceGadget;
struct KivMouseZone;

// What an operation works on: here always the whole selection layer, with the picture's
// repeat flags.
struct QvlFxApplyRecord {
    c_QvlLayer* layer;
    int32_t x, y, width, height;
    uint8_t wrapX, wrapY;
};

// An operation rewrites the layer's pixels in place. False when it could not get the memory
// it needs; the apply step then puts the old selection back.
using QvlSelectionApplier = bool (*)(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars);

bool SelectionSplash(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars);
// n passes of the 3x3 minimum, maximum or blur; Grow and Shrink take the exact shortcut of
// QvlSelectionExtreme.h when the values allow it.
bool GrowSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars);
bool ShrinkSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars);
bool BlurSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars);
bool SelectionContrast(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars);
bool InvertSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars);
bool FlipSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars);
bool ScrollSelection(const QvlFxApplyRecord& rec, const QvlSelectionOpPars& pars);

// The callback of a dialog's OK button and of the quick items: the zone's int argument is
// the applier, its pointer argument the record. Runs as the desktop's busy job (kind 2),
// or at once without a desktop; the window is closed at the end.
void ApplySelectionOperation(cKiv_Window* window, KivMouseZone* zone);
// The apply step itself, at once, on the portfolio's current picture. False when a
// precondition failed (no picture, no selection for an operation that may not make one, no
// backup, an empty layer): then nothing changed and no undo step was recorded.
bool RunSelectionOperation(QvlSelectionApplier applier, const QvlSelectionOpPars& pars);
// The same on a given picture (tests and benchmarks).
bool RunSelectionOperationOn(c_QvlPic* pic, QvlSelectionApplier applier,
                             const QvlSelectionOpPars& pars);

// The dialogs' records, one each for the whole run, edited in place by the dialogs.
enum QvlSelectionDialog : int32_t {
    kQvlSelGrow,
    kQvlSelShrink,
    kQvlSelBlur,
    kQvlSelContrast,
    kQvlSelFlip,
    kQvlSelScroll,
    kQvlSelSplash,
    kQvlSelDialogCount,
};
QvlSelectionOpPars* QvlSelectionDialogPars(QvlSelectionDialog which);
// Every dialog record back to its start values, the quick records rebuilt on next use.
void QvlSelectionOps_Reset();

// The quick items' records, each built once on first use.
QvlSelectionOpPars* InitSelectionGrowPars();
QvlSelectionOpPars* InitSelectionShrinkPars();
QvlSelectionOpPars* InitSelectionBlurPars();
QvlSelectionOpPars* InitSelectionInvertPars();

// The Edit menu's "Selection" item: hides or shows the current picture's selection.
void ToggleSelectionVisible();
// The four direction check boxes of Scroll Selection (zone ids 200 Left, 250 Right, 300 Up,
// 350 Down): flips the bound int and unticks the opposite direction.
void OnScrollDirection(cKiv_Window* window, KivMouseZone* zone);
// The studio's Selection panel; it draws nothing.
void DrawSelectionPanel(cKiv_Window* window);

// ---- Dialogs (QvlSelectionDialogs.cpp) ----
// Content builders, called by their dialog window every frame.
void ShowSelectionSplashDialog(cKiv_Window* window);
void ShowGrowSelectionDialog(cKiv_Window* window);
void ShowShrinkSelectionDialog(cKiv_Window* window);
void ShowBlurSelectionDialog(cKiv_Window* window);
void ShowSelectionContrastDialog(cKiv_Window* window);
void ShowFlipSelectionDialog(cKiv_Window* window);
void ShowScrollSelectionDialog(cKiv_Window* window);
// The frame every dialog shares; the window's layout builder, or null when it has none.
cKiv_InterfaceGadget* BeginSelectionDialog(QvlSelectionOpPars* pars, cKiv_Window* window,
                                           const char* title, int32_t columns, float rows,
                                           float offset);
void AddSelectionModeRows(QvlSelectionOpPars* pars, cKiv_InterfaceGadget* gadget, int32_t id,
                          float offset);
// Field validators: -1 for a field they do not check, 0 when the value is in range, 1 after
// clamping it.
int32_t ValidateSelectionOpPixels(cKiv_Window* window, int32_t id, int32_t how);
int32_t ValidateSelectionContrast(cKiv_Window* window, int32_t id, int32_t how);
int32_t ValidateSplashSize(cKiv_Window* window, int32_t id, int32_t how);
int32_t ValidateScrollDistance(cKiv_Window* window, int32_t id, int32_t how);
