// "Sharpen": each pixel's contrast against the alpha-weighted mean of its eight neighbours
// in the backup raised by 1 + 50 c^2. Every dab reads the backup, so a stroke sharpens each
// pixel once, by the strongest coverage it got. The alpha is never written; transparent
// pixels are left alone. Any stroke blend mode sharpens the same way.
#pragma once

#include "paint/QvlTool.h"

class cQvl_Tool_Sharpen : public cQvl_ToolFreehandTip {
public:
    cQvl_Tool_Sharpen();
    void PixelKernel(QvlDabRecord* dab) override;
};
