// The dodge and burn tools: each lightens or darkens the colours already on the layer, only
// within a tonal band of the pixel's RGB sum, fully in the inner half of the band and fading
// to nothing at its edges. Transparent pixels are left alone.
#pragma once

#include "paint/QvlTool.h"

// How much of the effect a colour gets: 1 at the band's centre falling to 0 at centre +-
// half-width, on the scale of R + G + B.
using QvlTonalWeightFn = float (*)(float r, float g, float b, float centre, float halfWidth);
float QvlTool_RgbSumBandWeight(float r, float g, float b, float centre, float halfWidth);

// The bands of the three tool pairs.
struct QvlTonalBand {
    float centre, halfWidth;
};
constexpr QvlTonalBand kQvlBandMidtones = {1.25f, 1.25f};
constexpr QvlTonalBand kQvlBandHighlights = {3.0f, 1.5f};
constexpr QvlTonalBand kQvlBandShadows = {0.0f, 0.8f};

class cQvl_ToolRgbSumSelectiveAdjuster : public cQvl_ToolFreehandTip {
public:
    QvlTonalWeightFn weightFn = QvlTool_RgbSumBandWeight;
    float bandCentre = kQvlBandMidtones.centre;
    float bandHalfWidth = kQvlBandMidtones.halfWidth;

    void PixelKernel(QvlDabRecord* dab) override;
    // The colour changed in place; the base leaves it as it is.
    virtual void AdjustColor(float& r, float& g, float& b);

protected:
    cQvl_ToolRgbSumSelectiveAdjuster() = default;
    void SetRow(QvlToolId toolId, const char* toolName, QvlTonalBand band, QvlToolId complement);
};

class cQvl_Tool_DodgeMidtones : public cQvl_ToolRgbSumSelectiveAdjuster {
public:
    cQvl_Tool_DodgeMidtones();
    void AdjustColor(float& r, float& g, float& b) override;
};
class cQvl_Tool_DodgeHighlights : public cQvl_Tool_DodgeMidtones {
public:
    cQvl_Tool_DodgeHighlights();
};
class cQvl_Tool_DodgeShadows : public cQvl_Tool_DodgeMidtones {
public:
    cQvl_Tool_DodgeShadows();
};

class cQvl_Tool_BurnMidtones : public cQvl_ToolRgbSumSelectiveAdjuster {
public:
    cQvl_Tool_BurnMidtones();
    void AdjustColor(float& r, float& g, float& b) override;
};
class cQvl_Tool_BurnHighlights : public cQvl_Tool_BurnMidtones {
public:
    cQvl_Tool_BurnHighlights();
};
class cQvl_Tool_BurnShadows : public cQvl_Tool_BurnMidtones {
public:
    cQvl_Tool_BurnShadows();
};
