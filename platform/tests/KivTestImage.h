// An image record over pixels a test owns: 32-bit words for the word formats, bytes for
// the 8-bit one.
#pragma once

#include "foundation/KivImage.h"

#include <cstdint>
#include <vector>

struct KivTestImage {
    std::vector<uint32_t> words;
    std::vector<uint8_t> bytes;

    KivTestImage(int32_t w, int32_t h, uint8_t format) {
        KivImage_Init(&image_);
        image_.width = w, image_.height = h, image_.format = format;
        words.assign(size_t(w) * size_t(h), 0);
        bytes.assign(size_t(w) * size_t(h), 0);
    }
    uint32_t& At(int32_t x, int32_t y) { return words[size_t(y) * size_t(image_.width) + x]; }
    // The record, pointing at the pixels as they are now (the vectors may have moved).
    const KivImage* Get() {
        image_.pixelPtr = image_.format == kKivImageGray8 ? static_cast<void*>(bytes.data())
                                                          : static_cast<void*>(words.data());
        return &image_;
    }

private:
    KivImage image_;
};
