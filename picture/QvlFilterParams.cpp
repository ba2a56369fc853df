// Filter parameters: each type's defaults and stored layout, and the sub-records they are
// written to and read from.
#include "picture/QvlFilterTypes.h"

#include "host/KivBytes.h"
#include "foundation/KivChunks.h"

#include <algorithm>
#include <cmath>

namespace {

struct TypeDefaults {
    QvlFilterParamLayout layout;
    int32_t whole[cQvl_LayAux_FilterParams::kMaxWhole];
    float values[cQvl_LayAux_FilterParams::kMaxFloats];
    int32_t flag;
};

constexpr QvlFilterParamLayout kNone = {0, 0, 0, false};

// Indexed by type - 1; the values in stored order.
const TypeDefaults kDefaults[kQvlFilterTypeCount] = {
    // Just Blend
    {kNone, {}, {}, 0},
    // RGB Mix: red, green, blue from red, green, blue, alpha; three unused values.
    {{kQvlFilterFloatsTag, 0, 15, true},
     {},
     {0.125f, 0.9f, 0.6f, 0.5f, 0.6f, -0.3f, 0.9f, 0.0f, 0.9f, 0.6f, 0.125f, -0.5f, 0.5f, 0.5f,
      0.5f},
     1},
    // HSV Mix: hue from r, g, b, a, h, s; saturation from a, distance, s; value from a,
    // distance, s, a*v, distance*v, s*v, v; offsets of hue, saturation, value; centring.
    {{kQvlFilterFloatsTag, 0, 19, true},
     {},
     {0.125f, 0.9f, 0.6f, 0.5f, 0.6f, 0.5f, 0.1f, 0.6f, 0.5f, 0.2f, 0.6f, 0.5f, 0.1f, 0.3f, 0.5f,
      0.15f, 0.5f, 0.75f, 0.5f},
     1},
    // Color Balance: shadows, midtones, highlights (r, g, b each); shadow limit, highlight
    // limit, midpoint; keep brightness.
    {{kQvlFilterFloatsTag, 0, 12, true},
     {},
     {-0.5f, 0.5f, -0.25f, 0.0f, -0.25f, 0.0f, -0.5f, -0.5f, -0.5f, 0.05f, 0.95f, 0.5f},
     1},
    // Posterize: steps r, g, b, unused; phases r, g, b, unused; smooth.
    {{kQvlFilterFloatsTag, 0, 8, true},
     {},
     {0.25f, 0.25f, 0.25f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f},
     1},
    // RGB Level Bounce: period, phase, rise, hold, fall, rest, high, low, climb (r, g, b each).
    {{kQvlFilterParamTag, 0, 27, false},
     {},
     {0.25f, 0.2f, 0.3f, 0.0f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,  0.5f,   0.5f, 0.5f,
      0.5f,  0.5f, 0.5f, 0.5f, 1.0f,  1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.01f, 0.005f, 0.02f},
     0},
    // Invert
    {kNone, {}, {}, 0},
    // Hue-Saturation-Brightness: hue shift, saturation factor, value factor.
    {{kQvlFilterParamTag, 0, 3, false}, {}, {0.5f, 1.5f, 0.5f}, 0},
    // Contrast, Open Linear: percent; pivot.
    {{kQvlFilterParamTag, 1, 1, false}, {250}, {0.5f}, 0},
    // RGB Contrast, Open Linear: percents r, g, b; pivots r, g, b.
    {{kQvlFilterParamTag, 3, 3, false}, {200, 150, 250}, {0.5f, 0.6f, 0.3f}, 0},
    // Contrast, Closed Linear: percent, knee percent; low, pivot, high.
    {{kQvlFilterParamTag, 2, 3, false}, {250, 35}, {0.0f, 0.5f, 1.0f}, 0},
    // RGB Contrast, Closed Linear: percent and knee of r, g, b; low, pivot, high of r, g, b.
    {{kQvlFilterParamTag, 6, 9, false},
     {200, 30, 150, 35, 250, 20},
     {-0.2f, 0.3f, 0.9f, 0.0f, 0.7f, 1.0f, 0.2f, 0.6f, 1.3f},
     0},
};

const TypeDefaults* DefaultsOf(QvlFilterType type) {
    return type >= 1 && type <= kQvlFilterTypeCount ? &kDefaults[type - 1] : nullptr;
}

} // namespace

const QvlFilterParamLayout* QvlFilter_ParamLayout(QvlFilterType type) {
    const TypeDefaults* d = DefaultsOf(type);
    return d ? &d->layout : nullptr;
}

int32_t QvlFilter_WholeFromStored(float stored) {
    if (std::isnan(stored)) return 0;
    // 2147483520 is the largest float below 2^31.
    return int32_t(std::clamp(stored, -2147483648.0f, 2147483520.0f));
}

cQvl_LayAux_FilterParams::cQvl_LayAux_FilterParams(QvlFilterType t) : type(t) {
    const TypeDefaults* d = DefaultsOf(t);
    if (!d) return;
    std::copy(std::begin(d->whole), std::end(d->whole), whole);
    std::copy(std::begin(d->values), std::end(d->values), values);
    flag = d->flag;
}

uint8_t* cQvl_LayAux_FilterParams::SaveParams(KivHandle h, uint8_t* pos) {
    const QvlFilterParamLayout* layout = QvlFilter_ParamLayout(type);
    if (!layout || layout->wholeCount + layout->floatCount == 0) return pos;
    uint8_t record[4 * (kMaxWhole + kMaxFloats)];
    uint8_t* p = record;
    for (int i = 0; i < layout->wholeCount; ++i, p += 4) KivBytes_PutLEFloat(p, float(whole[i]));
    for (int i = 0; i < layout->floatCount; ++i, p += 4) KivBytes_PutLEFloat(p, values[i]);
    if (!KivChunks_Append(h, &pos, layout->tag, record, uint32_t(p - record))) return nullptr;
    if (layout->hasFlag) {
        const uint8_t flagRecord[4] = {uint8_t(flag != 0 ? 1 : 0), 0, 0, 0};
        if (!KivChunks_Append(h, &pos, kQvlFilterParamTag, flagRecord, 4)) return nullptr;
    }
    return pos;
}

void cQvl_LayAux_FilterParams::LoadParams(const void* run, uint32_t length) {
    const QvlFilterParamLayout* layout = QvlFilter_ParamLayout(type);
    if (!layout || layout->wholeCount + layout->floatCount == 0) return;
    const uint32_t n = uint32_t(4 * (layout->wholeCount + layout->floatCount));
    // A sub-record shorter than its layout is ignored as a whole.
    if (const uint8_t* p = KivChunks_FindPayloadPtr(layout->tag, run, length, n)) {
        for (int i = 0; i < layout->wholeCount; ++i, p += 4)
            whole[i] = QvlFilter_WholeFromStored(KivBytes_GetLEFloat(p));
        for (int i = 0; i < layout->floatCount; ++i, p += 4) values[i] = KivBytes_GetLEFloat(p);
    }
    if (!layout->hasFlag) return;
    if (const uint8_t* f = KivChunks_FindPayloadPtr(kQvlFilterParamTag, run, length, 4))
        flag = f[0] & 1;
}
