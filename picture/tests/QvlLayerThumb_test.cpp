// Layer thumbnails kept by changed rectangle: after any run of small changes, each merged
// over its rectangle, a thumbnail holds exactly the bytes a whole refresh gives.
#include "picture/QvlFilterTypes.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlWrap.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace qvltest;

namespace {

// Pseudo-random pixels with transparent ones, values outside 0..1 and a NaN now and then.
struct Noise {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1 << 24);
    }
    QvlRgbaPixel Pixel() {
        const float k = Next();
        const float a = k < 0.25f ? 0.0f : k < 0.3f ? 1.5f : Next();
        return {1.7f * Next() - 0.2f, Next(),
                k > 0.999f ? std::numeric_limits<float>::quiet_NaN() : Next(), a};
    }
};

// New pixels over the part of picture rectangle (x, y, w, h) that the layer's buffer holds.
void Paint(c_QvlLayer* l, int32_t x, int32_t y, int32_t w, int32_t h, Noise* noise) {
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    for (int32_t py = std::max(y, l->dataY); py < std::min(y + h, l->dataY + l->height); ++py)
        for (int32_t px = std::max(x, l->dataX); px < std::min(x + w, l->dataX + l->width); ++px)
            p[(px - l->dataX) + int64_t(py - l->dataY) * l->width] = noise->Pixel();
}

std::vector<uint8_t> Thumb(const c_QvlLayer& l) {
    const uint8_t* t = KivHandle_Ptr<uint8_t>(l.thumbnail);
    return t ? std::vector<uint8_t>(t, t + KivHandle_GetSize(l.thumbnail)) : std::vector<uint8_t>();
}

// The thumbnail a whole refresh of the layer's present pixels gives. The layer keeps it:
// while it equals what the layer held, later refreshes see the same state.
std::vector<uint8_t> WholeThumb(c_QvlLayer* l) {
    l->RefreshThumbnail();
    return Thumb(*l);
}

uint64_t Fnv(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603u;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211u;
    return h;
}

// Pictures wide, tall and smaller than their thumbnails; a layer over the whole picture,
// a filter layer (no thumbnail) and a packed layer whose content starts inside the picture.
struct Shape {
    int32_t w, h;
};
const Shape kShapes[] = {{301, 203}, {700, 90}, {20, 11}};

struct LayerThumbs : LayerTest {
    std::unique_ptr<c_QvlPic> pic;
    c_QvlLayer* whole = nullptr;
    c_QvlLayer* filter = nullptr;
    c_QvlLayer* packed = nullptr;

    void Make(Shape s, uint32_t seed) {
        pic = std::make_unique<c_QvlPic>(s.w, s.h);
        Noise noise{seed};
        whole = pic->NewGfxLayer();
        Paint(whole, 0, 0, s.w, s.h, &noise);
        filter = pic->NewFilterLayer();
        packed = pic->NewGfxLayer();
        Paint(packed, s.w / 5, s.h / 4, s.w / 2, s.h / 2, &noise);
        packed->Pack(true);
        ASSERT_TRUE(packed->packed);
        ASSERT_GT(packed->dataX, 0);
        delete pic->MergeVisible(false, -1);
    }
    void TearDown() override {
        pic.reset();
        LayerTest::TearDown();
    }
};

TEST_F(LayerThumbs, AWholeRefreshGivesTheBytesItAlwaysGave) {
    // Hashes of the thumbnails before they were kept by changed rectangle.
    const uint64_t want[][2] = {{0x438639bbf56472fau, 0xd36393921c7afafdu},
                                {0x9366baa6d85fc380u, 0x080f15a95c0ddcffu},
                                {0x86cf5c306b332564u, 0xb2ef5dfba08337a3u}};
    for (size_t i = 0; i < std::size(kShapes); ++i) {
        Make(kShapes[i], uint32_t(i + 1));
        ASSERT_EQ(Thumb(*whole).size(), size_t(pic->thumbWidth * pic->thumbHeight * 4));
        EXPECT_EQ(Fnv(Thumb(*whole)), want[i][0]) << i;
        EXPECT_EQ(Fnv(Thumb(*packed)), want[i][1]) << i;
    }
}

TEST_F(LayerThumbs, AfterManySmallChangesEveryThumbnailEqualsAWholeRefresh) {
    struct Rect {
        int32_t x, y, w, h;
    };
    for (size_t shape = 0; shape < std::size(kShapes); ++shape) {
        const int32_t W = kShapes[shape].w, H = kShapes[shape].h;
        Make(kShapes[shape], uint32_t(shape + 7));
        const int32_t px = packed->dataX, py = packed->dataY;
        const int32_t pr = px + packed->width, pb = py + packed->height;
        // Each runs past the canvas edges where it says so: the view cuts it at them and
        // merges each piece, as on a wrapping canvas.
        const Rect rects[] = {
            {W / 3, H / 3, 7, 5},         // interior
            {W / 2, H / 2, 1, 1},         // one pixel
            {0, 0, 1, 1},                 // the corners
            {W - 1, 0, 1, 1},             //
            {0, H - 1, 1, 1},             //
            {W - 1, H - 1, 1, 1},         //
            {W - 9, H - 9, 9, 9},         //
            {0, H / 4, 3, H / 2},         // the edges
            {W - 2, 0, 2, H},             //
            {0, 0, W, 1},                 //
            {W / 4, H - 3, W / 2, 3},     //
            {px - 1, py - 1, 2, 2},       // the packed layer's data edges
            {pr - 1, pb - 1, 3, 3},       //
            {px, py + 1, pr - px, 1},     //
            {W - 4, H - 3, 9, 7},         // wrapping past both edges
            {W - 3, H / 2, 8, 2},         // past the right edge
            {W / 8, H / 8, W / 3, H / 3}, // larger
            {W / 2 - 2, H / 2 - 2, 4, 4}, //
        };
        Noise noise{uint32_t(shape + 99)};
        // Both colour layers changed in turn, the packed one packed and then unpacked.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) packed->Pack(false);
            for (const Rect& r : rects) {
                for (c_QvlLayer* changed : {whole, packed}) {
                    QvlWrapCut pieces[4];
                    const int32_t n = QvlWrap_CutRect(r.x, r.y, r.w, r.h, W, H, pieces);
                    for (int32_t i = 0; i < n; ++i) {
                        const QvlWrapCut& c = pieces[i];
                        Paint(changed, c.x, c.y, c.w, c.h, &noise);
                        delete pic->MergeToLayer(c.x, c.y, c.w, c.h, false, -1);
                    }
                    for (c_QvlLayer* l : {whole, packed}) {
                        const std::vector<uint8_t> kept = Thumb(*l);
                        ASSERT_EQ(kept, WholeThumb(l))
                            << "shape " << shape << " pass " << pass << " rect " << r.x << ","
                            << r.y << " " << r.w << "x" << r.h
                            << (l == whole ? " whole" : " packed");
                    }
                    EXPECT_EQ(filter->thumbnail, nullptr);
                }
            }
        }
    }
}

} // namespace
