// The filter factory and its registration, the filter-type menu table, and what every
// filter object does unless its type says otherwise.
#include "picture/QvlFilterObject.h"
#include "picture/QvlFilterTypes.h"

// Returns pos where it stood, which tells c_QvlLayer_Filter::WriteExtraChunk that nothing was
// added. A null return would mean failure there and abort the whole record, so a type without
// parameters must hand pos back.
uint8_t* cQvl_LayAux_Filter::SaveParams(KivHandle, uint8_t* pos) {
    return pos;
}

// Ignores the record, the counterpart of a SaveParams that writes nothing.
void cQvl_LayAux_Filter::LoadParams(const void*, uint32_t) {}

// Zero on all four sides; a caller may pass null for a side it does not need.
void cQvl_LayAux_Filter::GetExtraMargins(int32_t* left, int32_t* right, int32_t* top,
                                         int32_t* bottom) {
    if (left) *left = 0;
    if (right) *right = 0;
    if (top) *top = 0;
    if (bottom) *bottom = 0;
}

namespace duvaruzodazodi {

namespace {
// The factory constructed last, or null; it is not owned here, and each factory enters and removes
// itself.
FilterFactory* gFactory = nullptr;
} // namespace

FilterFactory::FilterFactory() {
    gFactory = this;
}

// Only the registered factory clears the pointer. If A and then B are constructed, destroying A
// leaves B registered; destroying B first leaves null, and A does not come back.
FilterFactory::~FilterFactory() {
    if (gFactory == this) gFactory = nullptr;
}

// Null before the first factory exists and after the registered one is gone, so callers must
// check, as SetFilterType does.
FilterFactory* GetFilterFactory() {
    return gFactory;
}

// The caller owns the new object and must set its owner, which is not done here. A type without a
// case gives null, and the layer then has no filter.
std::unique_ptr<cQvl_LayAux_Filter> FilterFactory::Create(QvlFilterType type) {
    switch (type) {
    case kQvlFilterJustBlend:
        return std::make_unique<cQvl_LayAux_Filter_JustBlend>();
    case kQvlFilterChannelMix:
        return std::make_unique<cQvl_LayAux_Filter_ChannelMix>();
    case kQvlFilterMixHSV:
        return std::make_unique<cQvl_LayAux_Filter_MixHSV>();
    case kQvlFilterColorBalance:
        return std::make_unique<cQvl_LayAux_Filter_ColorBalance>();
    case kQvlFilterPosterize:
        return std::make_unique<cQvl_LayAux_Filter_Posterize>();
    case kQvlFilterLevelBounce:
        return std::make_unique<cQvl_LayAux_Filter_LevelBounce>();
    case kQvlFilterInvert:
        return std::make_unique<cQvl_LayAux_Filter_Invert>();
    case kQvlFilterHSV:
        return std::make_unique<cQvl_LayAux_Filter_HSV>();
    case kQvlFilterContrastOpenLinear:
        return std::make_unique<cQvl_LayAux_Filter_Contrast_OpenLinear>();
    case kQvlFilterContrastOpenLinearRGB:
        return std::make_unique<cQvl_LayAux_Filter_Contrast_OpenLinearRGB>();
    case kQvlFilterContrastClosedLinear:
        return std::make_unique<cQvl_LayAux_Filter_Contrast_ClosedLinear>();
    case kQvlFilterContrastClosedLinearRGB:
        return std::make_unique<cQvl_LayAux_Filter_Contrast_ClosedLinearRGB>();
    default:
        return nullptr;
    }
}

} // namespace duvaruzodazodi

// Each row carries its own type, and the order differs from the switch in Create, so a row's index
// is not its type. The row with null texts closes the list. A new filter needs a row here as well
// as a case in Create.
const QvlFilterTypeRow QvlFilterTypeTable[kQvlFilterTypeRows] = {
    {kQvlFilterJustBlend, "Just Blend",
     "Does nothing. Choose this if you want to use a blend mode only."},
    {kQvlFilterContrastOpenLinear, "Contrast, Open Linear", "As the name implies."},
    {kQvlFilterContrastOpenLinearRGB, "RGB Contrast, Open Linear", "As the name implies."},
    {kQvlFilterContrastClosedLinear, "Contrast, Closed Linear", "As the name implies."},
    {kQvlFilterContrastClosedLinearRGB, "RGB Contrast, Closed Linear", "As the name implies."},
    {kQvlFilterHSV, "Hue-Saturation-Brightness",
     "Make adjustments to the Hue-Saturation-Brightness levels."},
    {kQvlFilterChannelMix, "RGB Mix", "Mix new levels for Red-Green-Blue."},
    {kQvlFilterMixHSV, "HSV Mix", "Mix new levels for Hue-Saturation-Brightness."},
    {kQvlFilterColorBalance, "Color Balance", "As the name implies."},
    {kQvlFilterPosterize, "Posterize", "As the name implies."},
    {kQvlFilterLevelBounce, "RGB Level Bounce",
     "Push down rising levels and make them climb up again and again. Gradients will get "
     "stripes."},
    {kQvlFilterInvert, "Invert", "As the name implies."},
    {kQvlFilterNone, nullptr, nullptr},
};
