// Image records, the system image files and the engine's own baseline JPEG decoder.
#pragma once

#include "foundation/KivHandle.h"

#include <cstddef>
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

// Reads the first image of a file (Mac Roman path relative to the current folder) into new
// straight, sRGB-encoded float RGBA pixels (format 5, alpha = 8-bit alpha / 255). An image
// above the memory budget is refused before anything is allocated. On failure returns false
// and leaves the record as it was; on success a pixel handle the record held is freed.
bool KivImage_ReadFile(KivImage* image, const char* path);
// The same for a file already in memory (as a folder scan reads it).
bool KivImage_ReadBytes(KivImage* image, const uint8_t* data, size_t size);
// Writes the record's format-2 pixels (0xAARRGGBB words) as type 2 JPEG (quality / 10),
// 3 PNG, 6 TIFF (LZW) or 12 BMP. Any other type fails with the pixels untouched; once the
// pixels are handed to the encoder the handle is consumed (null afterwards), whatever the
// result. The file is written to a temporary name and renamed over the target.
bool KivImage_WriteFile(KivImage* image, const char* path, int32_t type, int32_t quality,
                        uint8_t noAlpha);

// Decodes the baseline JPEG file image in `source` into a new format-1 pixel handle
// (0x00RRGGBB, rows top to bottom), freeing any pixel handle held before. Whatever the
// result the record then holds the frame's size (0 x 0 when none was read), the pixels
// allocated at the frame header (or null) and format 1; on failure the pixels are zero.
// The caller frees both handles. A scan whose data ends (EOI, another marker or the end of the
// bytes) or breaks off before its last MCU still succeeds, its blocks from there on flat;
// when given, `scanWhole` tells whether the scan's data lasted to its last MCU (false too on
// failure), so that a caller can refuse a cut file.
bool KivImage_DecodeJpeg(KivImage* image, bool* scanWhole = nullptr);
