// Screenshots of gl tests: the frame read back, written as a PNG into the build folder, and
// compared with a golden PNG of the test's fixtures (KIV_UPDATE_GOLDEN=1 rewrites it).
#pragma once

#include "host/HostFiles.h"
#include "host/HostGL.h"
#include "host/HostImage.h"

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

// Writes the frame to `shot` and compares it with `golden`: at most `maxOff` of the pixels
// may differ by more than `tolerance` in a channel.
inline void KivUiShot_Check(const std::vector<uint8_t>& argb, int32_t width, int32_t height,
                            const std::string& shot, const std::string& golden, int tolerance = 8,
                            double maxOff = 0.002) {
    ASSERT_TRUE(KivHost_WriteImage(shot, kKivHostImagePng, width, height, argb.data(), false, 1));
    if (const char* update = std::getenv("KIV_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(
            KivHost_WriteImage(golden, kKivHostImagePng, width, height, argb.data(), false, 1));
        return;
    }
    std::vector<uint8_t> file;
    ASSERT_TRUE(KivHost_ReadWholeFile(golden, 1u << 26, [&](uint64_t n) {
        file.resize(size_t(n));
        return static_cast<void*>(file.data());
    })) << golden;
    int32_t gw = 0, gh = 0;
    ASSERT_TRUE(KivHost_ProbeImage(file.data(), file.size(), &gw, &gh));
    ASSERT_EQ(gw, width);
    ASSERT_EQ(gh, height);
    std::vector<float> rgba(size_t(width) * height * 4, 0.0f);
    ASSERT_TRUE(KivHost_DecodeImage(file.data(), file.size(), width, height, rgba.data()));
    size_t off = 0;
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int want = int(std::lround(rgba[i * 4 + c] * 255));
            if (std::abs(int(argb[i * 4 + 1 + c]) - want) > tolerance) {
                ++off;
                break;
            }
        }
    }
    EXPECT_LE(double(off), maxOff * width * height)
        << off << " pixels differ from " << golden << "; see " << shot;
}
