// Screenshots of the UI tests: the frame read back, written as a PNG into the build folder,
// and compared with a golden PNG at a small tolerance (rasterisers may round a few edge
// pixels differently); KIV_UPDATE_GOLDEN=1 makes the shot the golden image.
#pragma once

#include "host/HostGL.h"
#include "host/HostImage.h"
#include "host/testing/KivTestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// The frame as bytes A, R, G, B from the top row down.
inline std::vector<uint8_t> KivUiShot_Read(int32_t width, int32_t height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4), argb(rgba.size());
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* s = &rgba[(size_t(height - 1 - y) * width + x) * 4];
            uint8_t* d = &argb[(size_t(y) * width + x) * 4];
            d[0] = 255, d[1] = s[0], d[2] = s[1], d[3] = s[2];
        }
    }
    return argb;
}

// How far a shot lies from a golden image: the mean channel difference and the number of
// channels that differ by more than 24; `read` is false when the golden cannot be read or
// has another size.
struct KivUiShotDistance {
    bool read = false;
    double mean = 0;
    int64_t far = 0;
    bool Near(int32_t width, int32_t height) const {
        return read && mean < 0.5 && far < int64_t(width) * height * 3 / 500;
    }
};

inline KivUiShotDistance KivUiShot_Distance(const std::vector<uint8_t>& shot, int32_t width,
                                            int32_t height, const std::string& goldenPath) {
    KivUiShotDistance d;
    const std::string golden = KivTestHome::Get(goldenPath);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(golden.data());
    int32_t w = 0, h = 0;
    if (golden.empty() || !KivHost_ProbeImage(bytes, golden.size(), &w, &h) || w != width ||
        h != height || shot.size() != size_t(w) * h * 4)
        return d;
    std::vector<float> expected(size_t(w) * h * 4, 0.0f);
    if (!KivHost_DecodeImage(bytes, golden.size(), w, h, expected.data())) return d;
    double sum = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int diff =
                std::abs(shot[4 * i + 1 + c] - int(std::lround(expected[4 * i + c] * 255)));
            sum += diff;
            d.far += diff > 24;
        }
    }
    d.read = true;
    d.mean = sum / (double(w) * h * 3);
    return d;
}

// Writes the shot to `shotPath`, then compares it with the golden image: the mean channel
// difference stays under 0.5 and fewer than 1 in 500 channels differ by more than 24.
inline void KivUiShot_ExpectGolden(const std::vector<uint8_t>& shot, int32_t width, int32_t height,
                                   const std::string& shotPath, const std::string& goldenPath) {
    ASSERT_TRUE(
        KivHost_WriteImage(shotPath, kKivHostImagePng, width, height, shot.data(), false, 1));
    if (const char* update = std::getenv("KIV_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(
            KivHost_WriteImage(goldenPath, kKivHostImagePng, width, height, shot.data(), false, 1));
    }
    const KivUiShotDistance d = KivUiShot_Distance(shot, width, height, goldenPath);
    ASSERT_TRUE(d.read) << goldenPath << " cannot be read or has another size than " << width
                        << " x " << height;
    EXPECT_LT(d.mean, 0.5) << "see " << shotPath;
    EXPECT_LT(d.far, int64_t(width) * height * 3 / 500) << "see " << shotPath;
}
