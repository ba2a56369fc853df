// The brushes that put colour down or take it away: the pens (one kernel over the backup,
// told apart by blend mode, colour and tip), the gradient pens, the sprinkled pen and the
// erasers (QvlPen.cpp, QvlEraser.cpp). Each constructor leaves the tool record of its
// catalogue row. None builds a stroke up over itself: every pixel is rewritten from the
// backup at the highest gate value the stroke has reached there (the work map).
#pragma once

#include "paint/QvlTool.h"
#include "picture/QvlLayer.h"

// The backup pixel pulled toward a colour by the weight w, with the new alpha a:
// L.rgb = (1 - w) O.rgb + w C. The pens' and the tinted eraser's last step.
inline QvlRgbaPixel QvlPen_MixToward(const QvlRgbaPixel& o, float w, const float* rgb, float a) {
    const float k = 1.0f - w;
    return {k * o.r + w * rgb[0], k * o.g + w * rgb[1], k * o.b + w * rgb[2], a};
}

// What the two pixel tools share: whole-pixel positions and a tip of size 1 (Prepare and
// ConfigureTip), and their tool record.
void QvlPen_WholePixels(QvlStrokeContext* context);
void QvlPen_SizeOne(QvlDabRecord* dab);
void QvlPen_PixelToolRecord(cQvl_Tool* tool, QvlToolId id, const char* name, QvlToolId complement);

// "Pen": the paint colour laid over at the coverage, or a blend mode where paint already is.
class cQvl_Tool_Pen : public cQvl_ToolFreehandTip {
public:
    cQvl_Tool_Pen();
    void PixelKernel(QvlDabRecord* dab) override;
};

// "Pixel Pen": whole-pixel dabs of size 1.
class cQvl_Tool_PixelPen : public cQvl_Tool_Pen {
public:
    cQvl_Tool_PixelPen();
    void Prepare(QvlStrokeContext* context) override;
    void ConfigureTip(QvlDabRecord* dab) override;
};

// "Lighten" (mode 1, add) and "Darken" (mode 2, subtract), both with white.
class cQvl_Tool_LightenPen : public cQvl_Tool_Pen {
public:
    static const float kWhite[3];
    cQvl_Tool_LightenPen();
    void ConfigureTip(QvlDabRecord* dab) override;
};
class cQvl_Tool_DarkenPen : public cQvl_Tool_Pen {
public:
    static const float kWhite[3];
    cQvl_Tool_DarkenPen();
    void ConfigureTip(QvlDabRecord* dab) override;
};

// "Colorizer": mode 56, the paint colour with the RGB sum kept.
class cQvl_Tool_ColorizerPen : public cQvl_Tool_Pen {
public:
    cQvl_Tool_ColorizerPen();
};

// "2-Color Pen": paint colour at the centre to the outer edge colour at the rim, gated on
// the shade map.
class cQvl_Tool_DuoColorPen : public cQvl_ToolFreehandTip {
public:
    cQvl_Tool_DuoColorPen();
    void ConfigureTip(QvlDabRecord* dab) override;
    void PixelKernel(QvlDabRecord* dab) override;
};

// "3-Color Pen": paint, inner edge at half radius, outer edge at the rim.
class cQvl_Tool_TriColorPen : public cQvl_Tool_DuoColorPen {
public:
    cQvl_Tool_TriColorPen();
    void PixelKernel(QvlDabRecord* dab) override;
};

// "Sprinkled Pen": the paint colour with one pixel in ten pulled toward the highlight colour.
class cQvl_Tool_SprinkledPen : public cQvl_ToolFreehandTip {
public:
    cQvl_Tool_SprinkledPen();
    void PixelKernel(QvlDabRecord* dab) override;
};

// "Eraser": the coverage taken off the alpha.
class cQvl_Tool_Eraser : public cQvl_ToolFreehandTip {
public:
    cQvl_Tool_Eraser();
    void PixelKernel(QvlDabRecord* dab) override;
};

// "Pixel Eraser": whole-pixel dabs of size 1.
class cQvl_Tool_PixelEraser : public cQvl_Tool_Eraser {
public:
    cQvl_Tool_PixelEraser();
    void Prepare(QvlStrokeContext* context) override;
    void ConfigureTip(QvlDabRecord* dab) override;
};

// "Tinted Eraser": the alpha scaled by 1 - coverage, the colour pulled toward the paint.
class cQvl_Tool_EraserWithColor : public cQvl_ToolFreehandTip {
public:
    cQvl_Tool_EraserWithColor();
    void PixelKernel(QvlDabRecord* dab) override;
};
