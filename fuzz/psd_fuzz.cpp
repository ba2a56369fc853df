// Random bytes as a PSD file through QvlPsd_Read. A file that reads gives either the merged
// image of its declared size or packed layers whose buffers are their stored rects; those are
// put into a picture, written as PSD and read again.
#include "foundation/KivHandle.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPsdFile.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (KivHandle_InitTable(), true);
    (void)ready;
    QvlPsdPicture psd;
    if (!QvlPsd_Read(data, size, &psd)) return 0;
    const uint64_t pixels = uint64_t(psd.width) * uint64_t(psd.height);
    if (psd.merged) {
        if (!psd.layers.empty() || KivHandle_GetSize(psd.merged) != pixels * 16) std::abort();
        return 0;
    }
    if (psd.layers.empty()) std::abort();
    for (auto& l : psd.layers)
        if (!l->packed || uint64_t(KivHandle_GetSize(l->pixels)) != l->BufferBytes() ||
            l->fullWidth != psd.width || l->fullHeight != psd.height)
            std::abort();
    // Unpacking every layer may be too large for a fuzz run: the round trip is tried on small
    // pictures only.
    if (pixels * psd.layers.size() > (1u << 18) || psd.width > kQvlPsdMaxSide ||
        psd.height > kQvlPsdMaxSide)
        return 0;
    c_QvlPic pic(psd.width, psd.height);
    for (auto& l : psd.layers) pic.InsertLayer(l.release(), kQvlInsertTop);
    psd.layers.clear();
    KivHandle again = QvlPsd_Write(&pic, psd.sourceDepth);
    if (!again) std::abort();
    QvlPsdPicture back;
    if (!QvlPsd_Read(KivHandle_Ptr<uint8_t>(again), KivHandle_GetSize(again), &back)) std::abort();
    KivHandle_Free(&again);
    return 0;
}
