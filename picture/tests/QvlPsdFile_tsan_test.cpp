// The PSD reader decodes, searches and copies its layers in bands on the worker pool: a file
// read with one thread and with several gives the same layers to the bit.
#include "picture/QvlPsdFile.h"

#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each layer's rectangle, its packed fields and its bytes, one after another.
std::vector<uint8_t> LayerBytes(const QvlPsdPicture& p) {
    std::vector<uint8_t> out;
    for (const auto& l : p.layers) {
        const int32_t fields[] = {l->dataX,       l->dataY,     l->width, l->height,
                                  l->storedWidth, l->fullWidth, l->blank, l->packed};
        const auto* f = reinterpret_cast<const uint8_t*>(fields);
        out.insert(out.end(), f, f + sizeof fields);
        const auto* px = KivHandle_Ptr<uint8_t>(l->pixels);
        out.insert(out.end(), px, px + KivHandle_GetSize(l->pixels));
    }
    return out;
}

TEST(PsdRead, SameLayersWithAnyThreadCount) {
    KivHandle_InitTable();
    QvlPool_SetBandPixels(256);
    {
        c_QvlPic pic(96, 64);
        uint32_t s = 5;
        // A full layer of noise, one with a clear border and one small patch.
        const int rects[3][4] = {{0, 0, 96, 64}, {8, 4, 70, 50}, {60, 40, 9, 7}};
        for (const auto& r : rects) {
            c_QvlLayer* l = pic.NewGfxLayer();
            l->Pack(false);
            auto* px = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
            for (int y = r[1]; y < r[1] + r[3]; ++y)
                for (int x = r[0]; x < r[0] + r[2]; ++x) {
                    s = s * 1664525u + 1013904223u;
                    const float v = float(s >> 8) / 16777216.0f;
                    px[y * 96 + x] = {v, 1 - v, (x & 8) ? 0.5f : v, (s & 3) ? v : 1.0f};
                }
        }
        for (int bits : {8, 16}) {
            KivHandle file = QvlPsd_Write(&pic, bits);
            ASSERT_NE(file, nullptr);
            std::vector<uint8_t> one;
            for (int threads : {1, 3, 8}) {
                QvlPool_SetThreads(threads);
                QvlPsdPicture p;
                ASSERT_TRUE(QvlPsd_Read(KivHandle_Ptr<uint8_t>(file), KivHandle_GetSize(file), &p));
                ASSERT_EQ(p.layers.size(), 3u);
                if (threads == 1)
                    one = LayerBytes(p);
                else
                    EXPECT_TRUE(LayerBytes(p) == one) << bits << " bits, " << threads << " threads";
            }
            KivHandle_Free(&file);
        }
    }
    QvlPool_SetBandPixels(0);
    QvlPool_SetThreads(0);
    KivHandle_FreeAll();
}

} // namespace
