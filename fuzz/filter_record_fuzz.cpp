// A filter layer's record read from a damaged layer header: the type, every parameter
// sub-record and the background. What was read must write back and read again to the same
// bytes, and filtering pixels with it must stay inside the block.
#include "foundation/KivHandle.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Write(c_QvlLayer_Filter& l) {
    KivHandle h = KivHandle_Alloc(8);
    uint8_t* start = KivHandle_Ptr<uint8_t>(h);
    uint8_t* end = l.WriteExtraChunk(h, start);
    if (!end) abort(); // a growable handle never fails here
    std::vector<uint8_t> bytes(KivHandle_Ptr<uint8_t>(h), end);
    KivHandle_Free(&h);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static duvaruzodazodi::FilterFactory factory;
    KivHandle_InitTable();
    std::vector<uint8_t> run(data, data + size); // exact size: ASan sees any over-read
    c_QvlLayer_Filter l;
    l.ReadExtraChunk(run.data(), uint32_t(run.size()));
    const std::vector<uint8_t> first = Write(l);
    c_QvlLayer_Filter again;
    again.ReadExtraChunk(first.data(), uint32_t(first.size()));
    if (Write(again) != first) abort();

    // A 3 x 2 block inside rows of 4, with and without coverage, through a blend mode.
    QvlRgbaPixel px[8];
    const float cov[6] = {0, 0.5f, 1, 1.5f, -1, 0};
    for (int mode : {0, 20, 45}) {
        for (int i = 0; i < 8; ++i) px[i] = {float(i) - 2.0f, 0.5f, 1e30f * float(i & 1), 1};
        l.blendMode = mode;
        l.ApplyToRgbaRows(px, 1, cov, 0, 3, 2, 1.0f);
        l.ApplyToRgbaRows(px, 1, nullptr, 0, 3, 2, 0.5f);
    }
    KivHandle_FreeAll();
    return 0;
}
