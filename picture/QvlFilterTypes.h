// The twelve filter types: each class keeps its parameters in the order they are stored in
// a layer header and turns one composite pixel into a filtered colour F, which the common
// frame weighs by coverage and opacity, passes through the layer's blend mode and mixes in.
//
// Every parameter may come from a file, so a value that would divide by zero or give NaN or
// inf never reaches the composite: the cases are listed at each formula in
// QvlFilterTypes.cpp, and a pixel whose filtered colour still comes out NaN or inf keeps its
// colour.
#pragma once

#include "picture/QvlFilterObject.h"

#include <cstdint>

// Where a type's parameters live in the header: one sub-record with `wholeCount` whole
// numbers (held as int32, stored as float) and then `floatCount` floats, and for some types a
// flag sub-record after it. Types without parameters have floatCount 0 and no tag.
struct QvlFilterParamLayout {
    uint32_t tag;
    int32_t wholeCount;
    int32_t floatCount;
    bool hasFlag;
};

// The layout of a type's parameters (1..12); null for any other number.
const QvlFilterParamLayout* QvlFilter_ParamLayout(QvlFilterType type);

// Stored whole numbers are read back truncated toward zero, after clamping into the int32
// range (NaN reads as 0).
int32_t QvlFilter_WholeFromStored(float stored);

// The part every filter type shares: its parameter block and how it is written and read.
class cQvl_LayAux_FilterParams : public cQvl_LayAux_Filter {
public:
    static constexpr int kMaxWhole = 6;
    static constexpr int kMaxFloats = 27;

    QvlFilterType type;
    int32_t whole[kMaxWhole] = {}; // in stored order
    float values[kMaxFloats] = {}; // in stored order, after the whole numbers
    int32_t flag = 0;              // read as 0 or not 0

    uint8_t* SaveParams(KivHandle h, uint8_t* pos) override;
    void LoadParams(const void* run, uint32_t length) override;

protected:
    // Starts from the type's defaults.
    explicit cQvl_LayAux_FilterParams(QvlFilterType type);
};

// Gives each class its copy for cloned layers.
template <class Self> class cQvl_LayAux_FilterOf : public cQvl_LayAux_FilterParams {
public:
    std::unique_ptr<cQvl_LayAux_Filter> Duplicate() const override {
        auto copy = std::make_unique<Self>(static_cast<const Self&>(*this));
        copy->owner = nullptr;
        return copy;
    }

protected:
    using cQvl_LayAux_FilterParams::cQvl_LayAux_FilterParams;
};

#define QVL_FILTER_CLASS(Name, Type)                                                               \
    class Name final : public cQvl_LayAux_FilterOf<Name> {                                         \
    public:                                                                                        \
        Name() : cQvl_LayAux_FilterOf<Name>(Type) {}                                               \
        void ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap, const float* coverage,              \
                       int32_t coverageGap, int32_t width, int32_t rows, float opacity) override;  \
    }

QVL_FILTER_CLASS(cQvl_LayAux_Filter_JustBlend, kQvlFilterJustBlend);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_ChannelMix, kQvlFilterChannelMix);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_MixHSV, kQvlFilterMixHSV);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_ColorBalance, kQvlFilterColorBalance);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_Posterize, kQvlFilterPosterize);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_LevelBounce, kQvlFilterLevelBounce);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_Invert, kQvlFilterInvert);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_HSV, kQvlFilterHSV);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_Contrast_OpenLinear, kQvlFilterContrastOpenLinear);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_Contrast_OpenLinearRGB, kQvlFilterContrastOpenLinearRGB);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_Contrast_ClosedLinear, kQvlFilterContrastClosedLinear);
QVL_FILTER_CLASS(cQvl_LayAux_Filter_Contrast_ClosedLinearRGB, kQvlFilterContrastClosedLinearRGB);

#undef QVL_FILTER_CLASS

// The reference hue of HSV Mix's hue distance: red. No parameter is stored for it.
constexpr float kQvlMixHsvReferenceHue = 0.0f;
