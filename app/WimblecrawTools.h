// The drawing application's six brushes (WimblecrawTools.cpp): each gives its tip (hardness,
// profile, spacing) and its kernel; the brush-tip base spaces and renders the dabs. Pen,
// Eraser, Worm Pen and Pods rewrite each pixel from the backup at the stroke's highest gate
// value, so a stroke never builds up over itself; Smudge and Drag mix into the layer pixel.
#pragma once

#include "paint/QvlPen.h"
#include "paint/QvlToolSmear.h"
#include "picture/QvlLayer.h"

namespace wimblecraw {

// Colour x laid over the backup pixel b with opacity a: opaque at a >= 1, otherwise the
// alpha a + b.a (1 - a) and the colour mixed by a over that alpha.
inline QvlRgbaPixel LayOver(const QvlRgbaPixel& b, const float* x, float a) {
    if (a >= 1.0f) return {x[0], x[1], x[2], 1.0f};
    const float pa = a + b.a * (1.0f - a);
    const float t = pa > 0.0f ? a / pa : 0.0f, k = 1.0f - t;
    return {b.r * k + x[0] * t, b.g * k + x[1] * t, b.b * k + x[2] * t, pa};
}

// The Worm Pen's ridge colour for paint colour c: its chroma scaled by 1.63 x sum + 0.06,
// with what a channel has above 1 partly spread over all three (it may stay above 1).
void WormHighlight(const float* c, float out[3]);

class PenTool : public cQvl_ToolFreehandTip {
public:
    PenTool();
    void ConfigureTip(QvlDabRecord* dab) override;
    void PixelKernel(QvlDabRecord* dab) override;
};

class EraserTool : public cQvl_ToolFreehandTip {
public:
    EraserTool();
    void ConfigureTip(QvlDabRecord* dab) override;
    void PixelKernel(QvlDabRecord* dab) override;
};

// Carries a picked colour along the stroke, sampled at every stroke point.
class SmudgeTool : public cQvl_Tool_Smear {
public:
    SmudgeTool();
    void ConfigureTip(QvlDabRecord* dab) override;
    void OnPoint(QvlDabRecord* dab) override;
    void PixelKernel(QvlDabRecord* dab) override;
    // The picked colour, kept in the brush-tip record's four own words.
    QvlRgbaPixel PickedColor() const;
    void SetPickedColor(const QvlRgbaPixel& p);
};

// A shaded tube: dark rim, the paint colour half way in, a highlight on the ridge.
class HighlightWormPenTool : public cQvl_Tool_TriColorPen {
public:
    HighlightWormPenTool();
    void ConfigureTip(QvlDabRecord* dab) override;
    void PixelKernel(QvlDabRecord* dab) override;
};

// Spaced shaded bubbles with a translucent ring.
class SpacedBioBubblePenTool : public cQvl_Tool_TriColorPen {
public:
    SpacedBioBubblePenTool();
    void ConfigureTip(QvlDabRecord* dab) override;
    void PixelKernel(QvlDabRecord* dab) override;
};

// Carries the paint under its first dab through the whole stroke.
class DragTool : public cQvl_Tool_Smear {
public:
    DragTool();
    void ConfigureTip(QvlDabRecord* dab) override;
    void PickUp(QvlDabRecord* dab) override;
    void PixelKernel(QvlDabRecord* dab) override;
    // The per-dab strength, kept as the persistence value: about n overlapping dabs across
    // the tip add up to the chosen strength.
    void ComputePersistence(QvlDabRecord* dab) override;
};

} // namespace wimblecraw
