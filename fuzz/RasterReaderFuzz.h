// The check the single-image reader targets share: a file that reads gives exactly its
// declared pixels, and writing them again reads back to the same size.
#pragma once

#include "foundation/KivHandle.h"
#include "picture/QvlRasterFile.h"

#include <cstdint>
#include <cstdlib>

template <typename Write>
int FuzzRasterReader(const uint8_t* data, size_t size, QvlRasterReader read, Write write) {
    static const bool ready = (KivHandle_InitTable(), true);
    (void)ready;
    QvlRasterImage img;
    if (!read(data, size, &img)) return 0;
    const uint64_t n = uint64_t(img.width) * uint64_t(img.height);
    if (KivHandle_GetSize(img.pixels) != n * sizeof(QvlRgbaPixel)) std::abort();
    KivHandle again = write(KivHandle_Ptr<QvlRgbaPixel>(img.pixels), img.width, img.height);
    if (!again) std::abort();
    QvlRasterImage back;
    if (!read(KivHandle_Ptr<uint8_t>(again), KivHandle_GetSize(again), &back) ||
        back.width != img.width || back.height != img.height)
        std::abort();
    KivHandle_Free(&again);
    return 0;
}
