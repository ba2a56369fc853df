// "Chalk" and "Crayon": the paint colour laid over the backup at the coverage, with a random
// grain that takes part of the coverage off a share of the pixels, so the stroke shows the
// layer through it. The work map keeps the coverage before the grain, so a stronger dab of
// the same stroke rolls a pixel's grain again.
#pragma once

#include "paint/QvlTool.h"

#include <cstdint>

class cQvl_Tool_Chalk : public cQvl_ToolFreehandTip {
public:
    cQvl_Tool_Chalk();
    void PixelKernel(QvlDabRecord* dab) override;
    // How many pixels out of 1,000,000 get grain, and how deep it can cut at strength 1.
    virtual void GetGrain(int32_t* rate, float* depth);
};

class cQvl_Tool_Crayon : public cQvl_Tool_Chalk {
public:
    cQvl_Tool_Crayon();
    void GetGrain(int32_t* rate, float* depth) override;
};
