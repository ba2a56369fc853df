// The interface textures: eight grey-level frames from "pg128.bin" and six colour material
// frames from "Material128.JPG", with generated frames in place of a file that is missing or
// of the wrong size; then the cells of both fonts.
#include "app/WimblecrawApp.h"

#include "foundation/KivFil.h"
#include "foundation/KivImage.h"
#include "platform/KivGLTexture.h"

#include <cstring>

namespace wimblecraw {

namespace {

// Wrap by repeating; mipmapped, linear magnification, nearest texel of two levels blended.
constexpr int32_t kWrap = 1;
constexpr uint32_t kFilter = 13;
constexpr int32_t kMaterialFrames = 7; // frame 0 is not used

// A soft grey pattern per frame, so that the interface still reads without the file.
KivHandle GeneratedGreyFrames(int32_t w, int32_t h) {
    const uint64_t frame = uint64_t(w) * uint64_t(h);
    KivHandle block = KivHandle_Alloc(uint32_t(frame * kGreyTextureFrames));
    uint8_t* p = KivHandle_Ptr<uint8_t>(block);
    if (!p) return nullptr;
    for (int32_t f = 0; f < kGreyTextureFrames; ++f)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) *p++ = uint8_t(160 + ((x * 7 + y * 13 + f * 29) & 31));
    return block;
}

// RGB frames of one flat material colour each.
KivHandle GeneratedMaterialFrames() {
    const uint32_t frame = kTextureSide * kTextureSide * 3;
    KivHandle block = KivHandle_Alloc(frame * kMaterialFrames);
    uint8_t* p = KivHandle_Ptr<uint8_t>(block);
    if (!p) return nullptr;
    for (int32_t f = 0; f < kMaterialFrames; ++f)
        for (uint32_t i = 0; i < frame; i += 3) {
            p[0] = uint8_t(96 + f * 16), p[1] = uint8_t(112 + f * 8), p[2] = uint8_t(128);
            p += 3;
        }
    return block;
}

} // namespace

KivHandle LoadByteTexture(int32_t w, int32_t h, const char* fileName, bool* generated) {
    const uint64_t frames = uint64_t(w) * uint64_t(h) * kGreyTextureFrames;
    if (w <= 0 || h <= 0 || frames * 3 > kKivHandleMaxSize) return nullptr;
    KivHandle file = KivFil_ReadFile(fileName);
    const uint64_t length = file ? KivHandle_GetSize(file) : 0;
    if (length == frames) return file;
    if (length != frames * 3) {
        KivHandle_Free(&file);
        if (generated) *generated = true;
        return GeneratedGreyFrames(w, h);
    }
    // Three bytes per pixel: keep the first of each group, once, for the next starts too.
    KivHandle block = KivHandle_Alloc(uint32_t(frames));
    if (!block) {
        KivHandle_Free(&file);
        return nullptr;
    }
    const uint8_t* src = KivHandle_Ptr<uint8_t>(file);
    uint8_t* dst = KivHandle_Ptr<uint8_t>(block);
    for (uint64_t i = 0; i < frames; ++i) dst[i] = src[i * 3];
    KivHandle_Free(&file);
    // The Data folder may be read-only: the converted block is used either way.
    (void)KivFil_WriteFile(block, fileName);
    return block;
}

KivHandle LoadMaterialFrames(const char* fileName) {
    KivImage image;
    KivImage_Init(&image);
    image.source = KivFil_ReadFile(fileName);
    KivHandle rgb = nullptr;
    // A cut file would give flat frames where its data ends: the stand-in is told instead.
    bool whole = false;
    const bool decoded = image.source && KivImage_DecodeJpeg(&image, &whole);
    if (decoded && whole && image.width == kTextureSide &&
        image.height >= kTextureSide * kMaterialFrames) {
        const uint32_t n = uint32_t(kTextureSide) * kTextureSide * kMaterialFrames;
        rgb = KivHandle_Alloc(n * 3);
        const uint32_t* src = KivHandle_Ptr<uint32_t>(image.pixels);
        if (uint8_t* dst = KivHandle_Ptr<uint8_t>(rgb))
            for (uint32_t i = 0; i < n; ++i) {
                *dst++ = uint8_t(src[i] >> 16), *dst++ = uint8_t(src[i] >> 8),
                *dst++ = uint8_t(src[i]);
            }
    }
    KivHandle_Free(&image.pixels);
    KivHandle_Free(&image.source);
    return rgb;
}

void LoadTextures() {
    KivFil_SelectFolder(kKivFolder_Data);
    KivGL_GenTextures(UiTextureTable, kUiTextureCount);
    const uint32_t frame = kTextureSide * kTextureSide;
    bool generated = false;
    KivHandle grey = LoadByteTexture(kTextureSide, kTextureSide, "pg128.bin", &generated);
    if (generated) TellDataFileLacking("pg128.bin", "plain grey frames stand in for its textures");
    if (const uint8_t* p = KivHandle_Ptr<uint8_t>(grey))
        for (int32_t i = 0; i < kGreyTextureFrames; ++i)
            KivGL_CreateTextureLuminance(&UiTextureTable[i], p + i * frame, kTextureSide,
                                         kTextureSide, kWrap, kFilter);
    KivHandle_Free(&grey);
    KivHandle rgb = LoadMaterialFrames("Material128.JPG");
    if (!rgb) {
        TellDataFileLacking("Material128.JPG", "flat colours stand in for its textures");
        rgb = GeneratedMaterialFrames();
    }
    if (const uint8_t* p = KivHandle_Ptr<uint8_t>(rgb))
        for (int32_t i = 0; i < kMaterialTextureCount; ++i)
            KivGL_CreateTextureRgb(&UiTextureTable[kMaterialTextureFirst + i],
                                   p + (i + 1) * frame * 3, kTextureSide, kTextureSide, kWrap,
                                   kFilter);
    KivHandle_Free(&rgb);
}

void OnGlReady() {
    LoadTextures();
    LoadFontStrips(TextFont(), IconFont());
}

} // namespace wimblecraw
