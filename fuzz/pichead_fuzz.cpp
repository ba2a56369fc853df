// Random "Pic.Head" files through c_QvlPic::ParseHeaderHandle. A header that reads is
// written back and read again, which must give the same settings: the writer and reader
// agree on whatever the reader let through.
#include "foundation/KivHandle.h"
#include "picture/QvlPic.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool SameSettings(const c_QvlPic& a, const c_QvlPic& b) {
    const bool cloneSame =
        (std::isnan(a.cloneX) && std::isnan(b.cloneX)) || std::memcmp(&a.cloneX, &b.cloneX, 4) == 0;
    return a.width == b.width && a.height == b.height && a.nextLayerId == b.nextLayerId &&
           a.repeatX == b.repeatX && a.repeatY == b.repeatY && a.paperOn == b.paperOn &&
           a.viewMode == b.viewMode && a.magnifyFactor == b.magnifyFactor &&
           a.reduceFactor == b.reduceFactor && a.uniqueId == b.uniqueId &&
           a.allBlank == b.allBlank && cloneSame &&
           (a.boxPalette == nullptr) == (b.boxPalette == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        KivHandle_InitTable();
        return true;
    }();
    (void)ready;
    if (size == 0 || size > (1u << 20)) return 0;
    KivHandle h = KivHandle_Alloc(uint32_t(size));
    if (!h) return 0;
    std::memcpy(h->data, data, size);
    std::unique_ptr<c_QvlPic> pic(c_QvlPic::ParseHeaderHandle(h));
    KivHandle_Free(&h);
    if (!pic) return 0;
    KivHandle out = KivHandle_AllocZeroed(8);
    const uint32_t end = pic->WriteHeader(out, 0, true);
    if (end == 0) std::abort();
    std::unique_ptr<c_QvlPic> again(c_QvlPic::ParseHeader(out->data, end));
    KivHandle_Free(&out);
    if (!again || !SameSettings(*pic, *again)) std::abort();
    return 0;
}
