// Reading and writing image files through the host's image services.
#include "host/KivBytes.h"
#include "foundation/KivImage.h"
#include "foundation/KivMemoryBudget.h"
#include "host/HostFiles.h"
#include "host/HostImage.h"
#include "host/HostText.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

uint64_t BudgetBytes() {
    return uint64_t(KivGrund_GetMemoryBudgetMB()) << 20;
}

// Alpha comes in 8-bit steps whatever the file's depth, as an 8-bit alpha mask would hold
// it; the colours keep the file's precision. 8-bit alphas come through unchanged.
void QuantiseAlpha(float* rgba, uint64_t pixels) {
    for (uint64_t i = 0; i < pixels; ++i) {
        float& a = rgba[4 * i + 3];
        a = float(int32_t(a * 255.0f + 0.5f)) * (1.0f / 255.0f); // a is within 0..1
    }
}

} // namespace

bool KivImage_ReadFile(KivImage* image, const char* path) {
    if (!image || !path) return false;
    std::vector<uint8_t> bytes;
    const auto into = [&](uint64_t n) -> void* {
        try {
            bytes.resize(size_t(n));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return bytes.data();
    };
    if (!KivHost_ReadWholeFile(KivHost_ResolvePath(path), BudgetBytes(), into) || bytes.empty())
        return false;
    return KivImage_ReadBytes(image, bytes.data(), bytes.size());
}

bool KivImage_ReadBytes(KivImage* image, const uint8_t* data, size_t size) {
    if (!image || !data || size == 0) return false;
    const uint64_t budget = BudgetBytes();
    int32_t w = 0, h = 0;
    if (!KivHost_ProbeImage(data, size, &w, &h)) return false;
    // Refused before anything is allocated: the float pixels must fit the budget and a handle.
    const uint64_t pixelBytes = uint64_t(w) * uint64_t(h) * 16;
    if (pixelBytes > budget || pixelBytes > kKivHandleMaxSize) return false;
    KivHandle pixels = KivHandle_AllocZeroed(uint32_t(pixelBytes));
    if (!pixels) return false;
    if (!KivHost_DecodeImage(data, size, w, h, KivHandle_Ptr<float>(pixels))) {
        KivHandle_Free(&pixels);
        return false;
    }
    QuantiseAlpha(KivHandle_Ptr<float>(pixels), uint64_t(w) * uint64_t(h));
    KivHandle_Free(&image->pixels);
    image->width = w;
    image->height = h;
    image->pixels = pixels;
    image->format = kKivImageFloat4;
    // Current systems: the values are sRGB-encoded and no gamma is recorded.
    return true;
}

bool KivImage_WriteFile(KivImage* image, const char* path, int32_t type, int32_t quality,
                        uint8_t noAlpha) {
    if (!image || !path) return false;
    if (type != kKivHostImageJpeg && type != kKivHostImagePng && type != kKivHostImageTiff &&
        type != kKivHostImageBmp)
        return false; // 14, the icon type 10 and every number without a file type
    const uint64_t bytes = uint64_t(image->width > 0 ? image->width : 0) *
                           uint64_t(image->height > 0 ? image->height : 0) * 4;
    if (!image->pixels || bytes == 0 || bytes > KivHandle_GetSize(image->pixels)) return false;
    // The words become the bytes A, R, G, B in memory, and the handle is the encoder's now.
    uint8_t* p = KivHandle_Ptr<uint8_t>(image->pixels);
    for (uint64_t i = 0; i < bytes; i += 4) {
        uint32_t word;
        std::memcpy(&word, p + i, 4);
        KivBytes_PutBE32(p + i, word);
    }
    const float q = type == kKivHostImageJpeg ? quality / 10.0f : 1.0f;
    const bool ok = KivHost_WriteImage(KivHost_ResolvePath(path), type, image->width, image->height,
                                       p, !noAlpha, q);
    KivHandle_Free(&image->pixels);
    return ok;
}
