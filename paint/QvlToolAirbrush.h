// "Airbrush" and "Eraser Airbrush": spray or erase at a rate set by the flow and the time
// the pointer spends, one dab for every input event (also while the pointer rests), with a
// softer tip. Their tip strength is 1: the kernels apply the strength themselves.
#pragma once

#include "paint/QvlTool.h"

// The most one event may spray.
constexpr double kQvlAirbrushRateCap = 0.875;

class cQvl_Tool_Airbrush : public cQvl_ToolFreehandTip {
public:
    cQvl_Tool_Airbrush();
    void ConfigureTip(QvlDabRecord* dab) override;
    // Builds on the layer as it is now, not on the backup; the work map is not used.
    void PixelKernel(QvlDabRecord* dab) override;
};

// The work map adds up what the stroke erased, at most 1, so the alpha never falls below
// the backup's alpha - strength.
class cQvl_Tool_EraserAirbrush : public cQvl_Tool_Airbrush {
public:
    cQvl_Tool_EraserAirbrush();
    void PixelKernel(QvlDabRecord* dab) override;
};
