// The effect dialogs: each builder (`ns_GfxLayFx_<Word>::BuildDialog`, QvlFxPars.h) edits its
// effect's global record in place; the shared frame, the Mode and Strength rows and the
// window content adapter are here. The OK button runs cQvl_FxBox::ApplyEffect with the
// driver in the zone's int argument and the record in its pointer argument.
#pragma once

#include "paint/QvlFxPars.h"

#include <cstdint>

class cKiv_InterfaceGadget;
class cKiv_Window;

// Field ids every dialog shares.
constexpr int32_t kQvlFxStrengthField = 3000;
constexpr int32_t kQvlFxModeGroup = kQvlFxStrengthField + 100;

// The row count a dialog's frame asks for once the shared rows are added.
float FxEffectDialogRows(const QvlFxBase& pars, float rows, float extra);
// Begins the window of a record that offers mode choice or strength; the builder, or null.
cKiv_InterfaceGadget* FxBeginEffectDialog(QvlFxBase* pars, cKiv_Window* window, const char* title,
                                          int32_t columns, float rows, float extra);

// Where the shared rows go from the builder's current row.
struct FxModeStrengthPlace {
    float modeRow;     // of the Mode group (when the record offers it)
    float strengthRow; // of the Strength field
    int32_t strengthColumn;
};
FxModeStrengthPlace FxPlaceModeAndStrength(const QvlFxBase& pars, float currentRow, float extra);
// The label of the Mode option -1: "Mix" below full strength, else "Replace".
const char* FxMixOrReplaceLabel(int32_t strength);
void FxAddModeAndStrengthRows(QvlFxBase* pars, cKiv_InterfaceGadget* gadget, int32_t strengthId,
                              float extra);

// A builder as a window content callback.
template <cKiv_InterfaceGadget* (*Build)(cKiv_Window*)> void FxDialogContent(cKiv_Window* window) {
    Build(window);
}

// The 24 dialogs in the Effects menus' order of the records above: title and content.
struct QvlFxDialogEntry {
    const char* title;
    void (*content)(cKiv_Window* window);
    QvlFxBase* pars;
    cQvl_FxBox::Driver driver;
};
constexpr int32_t kQvlFxDialogCount = 24;
const QvlFxDialogEntry* QvlFx_Dialogs();
