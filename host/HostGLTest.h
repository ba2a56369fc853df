// The shared GoogleTest fixture of the gl tests: an offscreen context and pixel reads.
#pragma once

#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

class KivHostGLTest : public ::testing::Test {
protected:
    // An offscreen context of width x height, made current.
    void MakeContext(int32_t width, int32_t height) {
        KivHost_DestroyOffscreenContext(&context_);
        context_ = KivHost_CreateOffscreenContext(width, height);
        ASSERT_NE(context_, nullptr)
            << "OSMesa refused a " << width << " x " << height << " context";
        height_ = height;
    }
    void TearDown() override { KivHost_DestroyOffscreenContext(&context_); }

    // R, G, B, A of the pixel at (x, y) in window pixels from the top left.
    std::array<uint8_t, 4> Pixel(int32_t x, int32_t y) const {
        std::array<uint8_t, 4> rgba{};
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    KivHostOffscreen* context_ = nullptr;
    int32_t height_ = 0;
};

using KivRGBA = std::array<uint8_t, 4>;
