// The filter object a filter layer owns (the algorithm of one filter type and its
// parameters), the one factory that makes them, and the filter-type menu table.
//
// Parameters are the factory's defaults or values read from a layer header; nothing else
// changes them, and no range is enforced on them.
#pragma once

#include "foundation/KivHandle.h"
#include "picture/QvlLayer.h"

#include <cstdint>
#include <memory>

// 0 none; 1 to 12 the filter types (picture/QvlFilterTypes.h).
using QvlFilterType = int32_t;

enum : QvlFilterType {
    kQvlFilterNone = 0,
    kQvlFilterJustBlend = 1,
    kQvlFilterChannelMix = 2,
    kQvlFilterMixHSV = 3,
    kQvlFilterColorBalance = 4,
    kQvlFilterPosterize = 5,
    kQvlFilterLevelBounce = 6,
    kQvlFilterInvert = 7,
    kQvlFilterHSV = 8,
    kQvlFilterContrastOpenLinear = 9,
    kQvlFilterContrastOpenLinearRGB = 10,
    kQvlFilterContrastClosedLinear = 11,
    kQvlFilterContrastClosedLinearRGB = 12,
    kQvlFilterTypeCount = 12,
};

// Tags inside a filter layer's record 0x20004.
constexpr uint32_t kQvlFilterTypeTag = 0x40000001;
constexpr uint32_t kQvlFilterParamTag = 0x40001001; // also the flag sub-record
constexpr uint32_t kQvlFilterFloatsTag = 0x40001002;

class cQvl_LayAux_Filter {
public:
    c_QvlLayer_Filter* owner = nullptr; // set when a layer takes the object

    virtual ~cQvl_LayAux_Filter() = default;
    // Appends the parameter sub-records at pos and returns the position after them, or null
    // when the handle could not grow (the layer's save then fails).
    virtual uint8_t* SaveParams(KivHandle h, uint8_t* pos);
    // Copies in the values of the sub-records found in the run; an absent sub-record, or one
    // shorter than its layout, leaves its values as they are.
    virtual void LoadParams(const void* run, uint32_t length);
    // Filters a block of `rows` rows of `width` colour pixels in place; after each row the
    // pixel pointer skips `pixelGap` further pixels and the coverage pointer `coverageGap`
    // further values. Without coverage every pixel weighs (1 - owner background) x opacity.
    virtual void ApplyRows(QvlRgbaPixel* pixels, int32_t pixelGap, const float* coverage,
                           int32_t coverageGap, int32_t width, int32_t rows, float opacity) = 0;
    // No filter reads outside its pixel: all four are 0.
    virtual void GetExtraMargins(int32_t* left, int32_t* right, int32_t* top, int32_t* bottom);
    // A new object of the same type with the same parameters, for a cloned layer: each filter
    // layer owns its object exclusively. The copy has no owner yet.
    virtual std::unique_ptr<cQvl_LayAux_Filter> Duplicate() const = 0;
};

namespace duvaruzodazodi {

// The one process-wide factory: its constructor registers it, its destructor clears the
// registration. The portfolio creates and owns it; objects it made stay valid after it.
class FilterFactory {
public:
    FilterFactory();
    virtual ~FilterFactory();
    FilterFactory(const FilterFactory&) = delete;
    FilterFactory& operator=(const FilterFactory&) = delete;

    // A new object with the default parameters for types 1 to 12; null for any other number.
    virtual std::unique_ptr<cQvl_LayAux_Filter> Create(QvlFilterType type);
};

// The registered factory, or null.
FilterFactory* GetFilterFactory();

} // namespace duvaruzodazodi

// The filter-type menu in menu order, closed by an end row whose name is null.
struct QvlFilterTypeRow {
    QvlFilterType type;
    const char* name; // Mac Roman
    const char* tip;
};
constexpr int kQvlFilterTypeRows = 13;
extern const QvlFilterTypeRow QvlFilterTypeTable[kQvlFilterTypeRows];
