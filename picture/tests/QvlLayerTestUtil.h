// Small builders shared by the layer tests.
#pragma once

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qvltest {

// A w x h layer of `kind` with float pixels from fn(x, y) (mono: the value; colour: alpha,
// with r, g, b derived from the position so that moved rows would show).
inline std::unique_ptr<c_QvlLayer> MakeFilled(int32_t kind, int32_t w, int32_t h,
                                              const std::function<float(int, int)>& fn) {
    std::unique_ptr<c_QvlLayer> l = QvlNewLayerOfKind(kind);
    const int32_t comps = kind == kQvlLayerGfx ? 4 : 1;
    l->pixels = KivHandle_AllocZeroed(uint32_t(w * h * comps * 4));
    l->bytesPerComponent = 4;
    l->width = w;
    l->height = h;
    float* p = KivHandle_Ptr<float>(l->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* px = p + (y * w + x) * comps;
            if (comps == 1) {
                px[0] = fn(x, y);
            } else {
                px[3] = fn(x, y);
                if (px[3] > 0) px[0] = float(x), px[1] = float(y), px[2] = 0.5f;
            }
        }
    return l;
}

inline std::vector<uint8_t> Bytes(const c_QvlLayer& l) {
    const uint8_t* p = KivHandle_Ptr<uint8_t>(l.pixels);
    return p ? std::vector<uint8_t>(p, p + KivHandle_GetSize(l.pixels)) : std::vector<uint8_t>();
}

inline const float* Floats(const c_QvlLayer& l) {
    return KivHandle_Ptr<float>(l.pixels);
}

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override { KivHandle_InitTable(); }
    void TearDown() override { KivHandle_FreeAll(); }
};

// A 16 x 12 picture, made after the handle table and deleted before it goes.
struct PicFixture : LayerTest {
    std::unique_ptr<c_QvlPic> pic;
    void SetUp() override {
        LayerTest::SetUp();
        pic = std::make_unique<c_QvlPic>(16, 12);
    }
    void TearDown() override {
        pic.reset();
        LayerTest::TearDown();
    }
};

} // namespace qvltest
