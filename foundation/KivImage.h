// Image records, the system image files and the engine's own baseline JPEG decoder.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>

// Pixel formats of a KivImage.
enum KivImageFormat : uint8_t {
    kKivImageNone = 0,
    kKivImageXRGB = 1,   // 32-bit word 0x??RRGGBB (the JPEG decoder)
    kKivImageARGB = 2,   // 32-bit word 0xAARRGGBB (input of KivImage_WriteFile)
    kKivImageRGBA = 3,   // 32-bit word 0xRRGGBBAA (picture-view textures, thumbnails)
    kKivImageGray8 = 4,  // one byte per pixel
    kKivImageFloat4 = 5, // four floats R, G, B, A (output of KivImage_ReadFile)
};

struct KivImage {
    int32_t width;
    int32_t height;
    KivHandle pixels; // rows top to bottom in the record's format; null when none
    KivHandle source; // encoded file bytes to decode, or null
    uint8_t format;   // KivImageFormat
    uint8_t gammaSet; // 1 when gamma holds the pixels' encoding gamma
    float gamma;      // 1.0 by default
    // Pixels that live in another buffer (not owned, never freed here); used in place of
    // `pixels` when that is null.
    void* pixelPtr;
};

void KivImage_Init(KivImage* image);
// Bytes of the record's pixels: `pixels` when set, else `pixelPtr`; null when neither.
void* KivImage_PixelData(const KivImage* image);
