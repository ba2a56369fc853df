// The filter layer: choosing its type, merging it into a composite, its coverage and the
// record 0x20004 that stores its type and parameters in the layer header.
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPool.h"

#include "host/KivBytes.h"
#include "foundation/KivChunks.h"

namespace {
// Room reserved for the whole record before writing it: more than the longest one.
constexpr uint32_t kRecordReserve = 524;
} // namespace

// Choosing the current type again keeps the filter object and its parameters; another type drops
// both. The number is kept even when no filter can be made for it, so WriteExtraChunk still stores
// it.
void c_QvlLayer_Filter::SetFilterType(int32_t type) {
    if (type == filterType) return;
    filterType = type;
    filter.reset();
    if (duvaruzodazodi::FilterFactory* factory = duvaruzodazodi::GetFilterFactory())
        filter = factory->Create(type);
    // The filter points back to the layer that owns it.
    if (filter) filter->owner = this;
}

// The filter decides when there is one; otherwise the base layer's answer stands.
void c_QvlLayer_Filter::GetExtraMargins(int32_t* left, int32_t* right, int32_t* top,
                                        int32_t* bottom) {
    if (filter) {
        filter->GetExtraMargins(left, right, top, bottom);
        return;
    }
    c_QvlLayer::GetExtraMargins(left, right, top, bottom);
}

// Without a filter the target stays untouched.
void c_QvlLayer_Filter::MergeInto(c_QvlLayer* target) {
    if (filter) cQvl_Layer_Mask::MergeInto(target);
}

// False without a filter, with plan left as it was.
bool c_QvlLayer_Filter::PlanMerge(c_QvlLayer* target, QvlMergePlan* plan) {
    return filter && cQvl_Layer_Mask::PlanMerge(target, plan);
}

void c_QvlLayer_Filter::ApplyToRgbaRows(QvlRgbaPixel* target, int32_t targetGap, const float* own,
                                        int32_t ownGap, int32_t w, int32_t rows, float weight) {
    if (!filter) return;
    // Every filter works pixel by pixel from parameters it only reads.
    cQvl_LayAux_Filter* f = filter.get();
    // Each call gets the start of its band in t and v and its row count in n; the width and both
    // gaps stay those of the whole area.
    QvlForEachRowBand(target, targetGap, own, ownGap, w, rows,
                      [&](QvlRgbaPixel* t, const float* v, int32_t n) {
                          f->ApplyRows(t, targetGap, v, ownGap, w, n, weight);
                      });
}

// Existing coverage is kept. The change flags are raised only once a cleared buffer is there, so a
// failed allocation changes neither.
void c_QvlLayer_Filter::AllocateCoverage() {
    if (pixels) return;
    if (!AllocateBuffer(dataX, dataY, width, height, 4)) return;
    KivHandle_Clear(pixels);
    headerChanged = 1;
    pixelsChanged = 1;
}

// Returns the position after the record, or null as soon as a step fails. The container is closed
// last, when pos shows where its contents end.
uint8_t* c_QvlLayer_Filter::WriteExtraChunk(KivHandle h, uint8_t* pos) {
    if (!KivChunks_Reserve(h, &pos, kRecordReserve - kKivChunkHead)) return nullptr;
    const int64_t start = KivChunks_BeginContainer(h, &pos, 0x20004);
    if (start < 0 || !KivChunks_AppendU32(h, &pos, kQvlFilterTypeTag, uint32_t(filterType)))
        return nullptr;
    // Parameters go inside the container, next to the type; a filter without any returns pos
    // unchanged.
    if (filter && !(pos = filter->SaveParams(h, pos))) return nullptr;
    if (!KivChunks_AppendFloat(h, &pos, 0x20001, background)) return nullptr;
    KivChunks_EndContainer(h, pos, start);
    return pos;
}

// A missing or invalid record leaves the layer as it was, and a missing type or background keeps
// its present value.
void c_QvlLayer_Filter::ReadExtraChunk(const void* records, uint32_t length) {
    uint32_t n = 0;
    const uint8_t* run = KivChunks_FindPayload(0x20004, records, length, &n);
    if (!run || KivChunks_Validate(run, n) != 0) return;
    // The type must come before the parameters, because SetFilterType makes the object whose
    // LoadParams reads them.
    if (const uint8_t* t = KivChunks_FindPayloadPtr(kQvlFilterTypeTag, run, n, 4))
        SetFilterType(int32_t(KivBytes_GetLE32(t)));
    if (filter) filter->LoadParams(run, n);
    if (const uint8_t* b = KivChunks_FindPayloadPtr(0x20001, run, n, 4))
        background = KivBytes_GetLEFloat(b);
}
