// Random bytes as a file of the older native format through QvlOldNative_Read: a file that
// reads gives its declared number of whole-picture layer buffers.
#include "foundation/KivHandle.h"
#include "picture/QvlLayer.h"
#include "picture/QvlOldNativeFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (KivHandle_InitTable(), true);
    (void)ready;
    QvlOldNativePicture pic;
    if (!QvlOldNative_Read(data, size, &pic)) return 0;
    const uint64_t bytes = uint64_t(pic.width) * uint64_t(pic.height) * sizeof(QvlRgbaPixel);
    if (pic.layers.empty() || pic.layers.size() > 255) std::abort();
    for (KivHandle h : pic.layers)
        if (KivHandle_GetSize(h) != bytes) std::abort();
    return 0;
}
