// Random bytes as a Portable Float Map through QvlPfm_Read: a file that reads gives exactly
// its declared pixels, and writing them again reads back to the same size.
#include "foundation/KivHandle.h"
#include "picture/QvlPfmFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (KivHandle_InitTable(), true);
    (void)ready;
    QvlRasterImage img;
    if (!QvlPfm_Read(data, size, &img)) return 0;
    const uint64_t n = uint64_t(img.width) * uint64_t(img.height);
    if (KivHandle_GetSize(img.pixels) != n * sizeof(QvlRgbaPixel)) std::abort();
    KivHandle again = QvlPfm_Write(KivHandle_Ptr<QvlRgbaPixel>(img.pixels), img.width, img.height);
    if (!again) std::abort();
    QvlRasterImage back;
    if (!QvlPfm_Read(KivHandle_Ptr<uint8_t>(again), KivHandle_GetSize(again), &back) ||
        back.width != img.width || back.height != img.height)
        std::abort();
    KivHandle_Free(&again);
    return 0;
}
