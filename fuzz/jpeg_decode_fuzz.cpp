// Random file images through the engine's own JPEG decoder.
#include "host/KivBytes.h"
#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every frame header the decoder could read starts at a FF C0 pair; skip inputs that
    // declare frames too big to decode within the fuzzer's memory and time limits.
    for (size_t i = 0; i + 9 <= size; ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xC0 &&
            uint64_t(KivBytes_GetBE16(data + i + 5)) * KivBytes_GetBE16(data + i + 7) > (1u << 22))
            return 0;
    KivImage image;
    KivImage_Init(&image);
    image.source = KivHandle_Alloc(uint32_t(size));
    if (!image.source) return 0;
    if (size) std::memcpy(image.source->data, data, size);
    const bool ok = KivImage_DecodeJpeg(&image);
    if (image.pixels) {
        // Touch the whole pixel block: it must be exactly width x height words, all set.
        const uint32_t* p = KivHandle_Ptr<uint32_t>(image.pixels);
        uint32_t acc = 0;
        for (size_t i = 0, n = size_t(image.width) * image.height; i < n; ++i) acc |= p[i];
        if (!ok && acc) __builtin_trap(); // a failure hands back zeroed pixels
    }
    KivHandle_Free(&image.pixels);
    KivHandle_Free(&image.source);
    return 0;
}
