// The drawing application's tool box: the painting tool box with a list of six brushes in
// place of the painting application's catalogue, and the largest tip fixed from the screen
// (WimblecrawToolBox.cpp). The six brushes themselves are WimblecrawTools.h.
#pragma once

#include "paint/QvlToolBox.h"

#include <cstdint>

namespace wimblecraw {

// The six tools' ids.
enum ToolId : int32_t {
    kToolEraser = 1060000,
    kToolSmudge = 1060001,
    kToolPen = 1060002,
    kToolWormPen = 1060003,
    kToolPods = 1060004,
    kToolDrag = 1060005,
};

// min(w, h) x 76 / 1000, clamped to 3..251.
int32_t MaxTipSizeForScreen(int32_t screenW, int32_t screenH);

class ToolBox : public cKiv_ToolBox {
public:
    // The base's defaults, then the largest tip from the screen, softness 1, a white inner and
    // a black outer edge colour. Init then builds the tip tables and the tools.
    ToolBox();
    ~ToolBox() override;
    // Pen, Eraser, Smudge, Worm Pen, Pods, Drag in a zeroed list; the Worm Pen is primary.
    void CreateTools() override;
    // The one top-level tool box, null before it exists.
    static ToolBox* Get();
};

} // namespace wimblecraw
