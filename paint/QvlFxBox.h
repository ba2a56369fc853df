// The effects box: the base of every effect parameter record with its running-time estimate,
// and the one road by which every effect runs on the current colour layer (target, rectangle,
// wait message, busy job, undo step, driver, merge by mode and strength through the mask,
// the pixels outside restored, commit, close). The 24 records are QvlFxPars.h, their dialogs
// QvlFxDialogs.h. Main thread only.
#pragma once

#include "picture/QvlSelectionOps.h" // QvlFxApplyRecord
#include "picture/QvlSpan.h"         // QvlFxRegion

#include <cstdint>

class c_QvlPic;
class cKiv_Window;
struct KivMouseZone;

class cQvl_FxBox {
public:
    // The base of every effect record. Plain data, so that a dialog's snapshot may copy a
    // record byte for byte: the cost is a per-type function, not a virtual one.
    struct s_BasePars_Gfx {
        using CostFn = float (*)(const s_BasePars_Gfx& pars);
        CostFn cost = nullptr; // null: the cost factor
        int32_t mode = -1;     // 0 Apply Over, -1 Replace (Mix below 100 %), -2 Apply Under
        int32_t strength = 100;
        uint8_t offersModeChoice = 0;
        uint8_t offersStrength = 0;
        float costFactor = 1.0f;
        // How far outside the rectangle the driver may write, in pixels; -1 anywhere. The
        // road restores only that far.
        int32_t reach = -1;

        // Relative running time per megapixel for the current settings.
        float Cost() const { return cost ? cost(*this) : costFactor; }
    };

    // A driver writes the effect's full-strength result into the layer's pixels inside the
    // rectangle; it may read the layer's backup and leave scratch outside. False when it
    // could not run (its scratch does not fit the memory budget): the layer is put back.
    using Driver = bool (*)(const QvlFxApplyRecord& rec, const s_BasePars_Gfx& pars);

    // The one instance, kept in the global pointer for the life of the process.
    cQvl_FxBox();
    virtual ~cQvl_FxBox();
    cQvl_FxBox(const cQvl_FxBox&) = delete;
    cQvl_FxBox& operator=(const cQvl_FxBox&) = delete;
    static cQvl_FxBox* GetGlobal();

    // The effects box's part of the Effects panel: nothing.
    void BuildPanel() {}

    // The OK button of every effect dialog and every fixed effect item: the zone's int
    // argument is the driver, its pointer argument the record. Queued as the desktop's busy
    // job with the wait message of its estimate; a refused request does nothing.
    static void ApplyEffect(cKiv_Window* window, KivMouseZone* zone);
};

// What the road did.
enum QvlFxResult : int32_t {
    kQvlFxNothing = 0, // a precondition failed: nothing changed, no undo step, no message
    kQvlFxApplied = 1,
    kQvlFxNoMemory = 2, // the driver could not run: the layer is as before, no undo step
};

// Steps 1-3 of the road: the current colour layer's rectangle (the bounds of the mask's
// pixels below 1, else the whole layer). False when there is nothing to work on.
bool QvlFx_FindTarget(c_QvlPic* pic, int32_t* x, int32_t* y, int32_t* w, int32_t* h);
// The estimate in seconds of an effect of cost `cost` on w x h pixels.
float QvlFx_EstimateSeconds(float cost, int32_t w, int32_t h);
// The wait message for an estimate.
const char* QvlFx_WaitMessage(float seconds);
// The road without the busy job, on a given picture (the busy job's run, tests, benches).
QvlFxResult QvlFx_RunEffectOn(c_QvlPic* pic, cQvl_FxBox::Driver driver,
                              const cQvl_FxBox::s_BasePars_Gfx& pars);
// The message shown once when a driver could not get its memory.
extern const char kQvlFxNoMemoryText[];
