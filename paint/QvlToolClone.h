// "Clone": copies the layer's backup from a source point onto the stroke. An option-click
// sets the picture's clone source and paints nothing. Each stroke copies from the source as
// seen from its press point: the offset is fixed at the stroke's first dab and kept in the
// tool box's marker point (x, y = the whole-pixel offset, w = 1 while set), and the clone
// line from the pointer to the pixel being copied in its marker line (x, y, w at the pointer,
// x2, y2 at the source). The tool box clears both when a stroke ends.
#pragma once

#include "paint/QvlTool.h"

class cQvl_Tool_Clone : public cQvl_ToolFreehandTip {
public:
    cQvl_Tool_Clone();
    void OnEvent(QvlToolEvent* event) override;
    void PixelKernel(QvlDabRecord* dab) override;
};

// The source of a stroke pressed at (pressX, pressY): the picture's clone source when both
// its coordinates are finite (a picture header may hold anything), else the picture's view
// position. The offset is floor(source - press), taken into -size < d < size (the copy is
// read modulo the size, so nothing else changes); false when it is not finite.
bool QvlClone_Offset(c_QvlPic* pic, float pressX, float pressY, float* dx, float* dy);
