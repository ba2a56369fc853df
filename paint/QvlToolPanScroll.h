// Two tools that move things instead of painting, both a two-point drag (press and
// release): "Pan Pic In Viewer" drags the picture view over the picture by whole pixels,
// keeping the picture point under the pointer the grabbed one; "Scroll Layer" shifts the
// current layer's pixels by the drag, wrapping at the edges, and with a selection only
// inside it, as through a window. Pan changes no pixel and records no undo step; a scroll
// is one undo step over what it changed.
#pragma once

#include "paint/QvlTool.h"

class cQvl_Tool_Pan : public cQvl_ToolFreehand {
public:
    cQvl_Tool_Pan();
    void OnStrokePoint(QvlToolEvent* event) override;
};

class cQvl_Tool_Scroll : public cQvl_ToolFreehand {
public:
    cQvl_Tool_Scroll();
    void ApplyAnchors(QvlAnchorRequest* request) override;
};
