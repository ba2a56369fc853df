// The colour fetchers: freehand tools that set the paint colour of the button in use from
// the pixel under each stroke point, of the current layer or of the whole picture. They
// change no pixel and record no undo step.
#pragma once

#include "paint/QvlTool.h"

// "Pick Up Layer Color": the current layer as it was before the press.
class cQvl_Tool_ColorFetcher : public cQvl_ToolFreehand {
public:
    cQvl_Tool_ColorFetcher();
    void OnStrokePoint(QvlToolEvent* event) override;
};

// "Pick Up Pic Color": the visible layers composited over the paper.
class cQvl_Tool_PicColorFetcher : public cQvl_ToolFreehand {
public:
    cQvl_Tool_PicColorFetcher();
    void OnStrokePoint(QvlToolEvent* event) override;
};
