// Merging layers into a composite: colour layers by opacity and blend mode, mono layers
// through their row operation, the wax tint, the merge window, and the thumbnails.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qvltest;

namespace {

using LayerMerge = LayerTest;

// A w x h composite at (0, 0) whose window is the whole buffer, every pixel `fill`.
std::unique_ptr<c_QvlLayer_Gfx> Composite(int32_t w, int32_t h, QvlRgbaPixel fill, bool content) {
    auto t = std::make_unique<c_QvlLayer_Gfx>();
    t->AllocatePixels(0, 0, w, h);
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(t->pixels);
    std::fill(p, p + w * h, fill);
    t->SetStoredRect(0, 0, w, h);
    t->visible = content ? 1 : 0;
    return t;
}

std::unique_ptr<c_QvlLayer_Gfx> Solid(int32_t w, int32_t h, QvlRgbaPixel colour) {
    auto l = std::make_unique<c_QvlLayer_Gfx>();
    l->AllocatePixels(0, 0, w, h);
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    std::fill(p, p + w * h, colour);
    return l;
}

QvlRgbaPixel At(const c_QvlLayer& l, int32_t x, int32_t y) {
    return KivHandle_Ptr<QvlRgbaPixel>(l.pixels)[x + y * l.width];
}

void ExpectPixel(const QvlRgbaPixel& got, const QvlRgbaPixel& want) {
    EXPECT_NEAR(got.r, want.r, 1e-6);
    EXPECT_NEAR(got.g, want.g, 1e-6);
    EXPECT_NEAR(got.b, want.b, 1e-6);
    EXPECT_NEAR(got.a, want.a, 1e-6);
}

// Layer (0.8, 0.5, 0.1, 0.8) over a composite holding (0.2, 0.4, 0.6, 0.5); the values below
// are worked by hand from each mode's rule with e = opacity x 0.8.
TEST_F(LayerMerge, ColourLayerOverContentByModeAndOpacity) {
    struct Case {
        int32_t mode, blendOn, opacity;
        QvlRgbaPixel want;
    } cases[] = {
        {0, 1, 0, {0.2f, 0.4f, 0.6f, 0.5f}},
        {0, 1, 50, {0.2f + 0.6f * 4 / 7, 0.4f + 0.1f * 4 / 7, 0.6f - 0.5f * 4 / 7, 0.7f}},
        {0, 1, 100, {0.2f + 0.6f * 8 / 9, 0.4f + 0.1f * 8 / 9, 0.6f - 0.5f * 8 / 9, 0.9f}},
        {3, 0, 100, {0.2f + 0.6f * 8 / 9, 0.4f + 0.1f * 8 / 9, 0.6f - 0.5f * 8 / 9, 0.9f}},
        {3, 1, 0, {0.2f, 0.4f, 0.6f, 0.5f}},
        {3, 1, 50, {0.184f, 0.32f, 0.384f, 0.5f}},
        {3, 1, 100, {0.168f, 0.24f, 0.168f, 0.5f}},
        {20, 1, 0, {0.2f, 0.4f, 0.6f, 0.5f}}, // Screen: 0.84, 0.7, 0.64
        {20, 1, 50, {0.456f, 0.52f, 0.616f, 0.5f}},
        {20, 1, 100, {0.712f, 0.64f, 0.632f, 0.5f}},
        {1, 1, 0, {0.2f, 0.4f, 0.6f, 0.5f}}, // Add: 1.0, 0.9, 0.7
        {1, 1, 50, {0.52f, 0.6f, 0.64f, 0.5f}},
        {1, 1, 100, {0.84f, 0.8f, 0.68f, 0.5f}},
        {46, 1, 100, {0.2f, 0.4f, 0.6f, 0.5f}}, // unassigned: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " opacity " << c.opacity);
        auto target = Composite(2, 1, {0.2f, 0.4f, 0.6f, 0.5f}, true);
        // The second pixel is transparent: no mode paints there but Normal.
        KivHandle_Ptr<QvlRgbaPixel>(target->pixels)[1] = {0.2f, 0.4f, 0.6f, 0.0f};
        auto layer = Solid(2, 1, {0.8f, 0.5f, 0.1f, 0.8f});
        layer->blendMode = c.mode;
        layer->blendOn = c.blendOn;
        layer->opacity = c.opacity;
        layer->MergeInto(target.get());
        ExpectPixel(At(*target, 0, 0), c.want);
        const bool normal = c.mode == 0 || !c.blendOn;
        if (!normal || c.opacity == 0) ExpectPixel(At(*target, 1, 0), {0.2f, 0.4f, 0.6f, 0.0f});
    }
}

TEST_F(LayerMerge, FirstLayerOfAFreshCompositeIsCopiedOrBlendsAgainstThePaper) {
    // Normal at opacity 50, alpha 1: alpha 0.5, then 0.75 with a second identical layer.
    auto target = Composite(1, 1, {0, 0, 0, 0}, false);
    auto layer = Solid(1, 1, {0.8f, 0.5f, 0.1f, 1.0f});
    layer->opacity = 50;
    layer->MergeInto(target.get());
    ExpectPixel(At(*target, 0, 0), {0.8f, 0.5f, 0.1f, 0.5f});
    EXPECT_EQ(target->visible, 1);
    layer->MergeInto(target.get());
    ExpectPixel(At(*target, 0, 0), {0.8f, 0.5f, 0.1f, 0.75f});

    // Another mode blends against the picture's paper, or black without a picture.
    c_QvlPic pic(1, 1);
    pic.paperR = 0.5f;
    pic.paperG = 0.25f;
    pic.paperB = 1.0f;
    struct Case {
        int32_t mode;
        bool withPic;
        QvlRgbaPixel want;
    } cases[] = {{3, true, {0.4f, 0.125f, 0.1f, 0.5f}},
                 {20, true, {0.9f, 0.625f, 1.0f, 0.5f}},
                 {3, false, {0.0f, 0.0f, 0.0f, 0.5f}},
                 {20, false, {0.8f, 0.5f, 0.1f, 0.5f}},
                 {46, true, {0.5f, 0.25f, 1.0f, 0.5f}}}; // no kernel: the paper itself
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto fresh = Composite(2, 1, {0, 0, 0, 0}, false);
        auto l = Solid(2, 1, {0.8f, 0.5f, 0.1f, 1.0f});
        KivHandle_Ptr<QvlRgbaPixel>(l->pixels)[1].a = 0.0f;
        l->SetBlendMode(c.mode);
        l->opacity = 50;
        l->pic = c.withPic ? &pic : nullptr;
        l->MergeInto(fresh.get());
        l->pic = nullptr;
        ExpectPixel(At(*fresh, 0, 0), c.want);
        ExpectPixel(At(*fresh, 1, 0), {0, 0, 0, 0});
        EXPECT_EQ(fresh->visible, 1);
    }
}

TEST_F(LayerMerge, OnlyTheOverlapWithTheWindowChanges) {
    // A 3 x 3 layer at (2, 1) into a 4 x 3 composite whose window leaves out column 3.
    auto target = Composite(4, 3, {0, 0, 0, 1}, true);
    target->SetStoredRect(0, 0, 3, 3);
    auto layer = Solid(3, 3, {1, 1, 1, 1});
    layer->dataX = 2;
    layer->dataY = 1;
    layer->MergeInto(target.get());
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(*target, x, y).r, (x == 2 && y >= 1) ? 1.0f : 0.0f) << x << "," << y;

    // A window larger than the target's buffer is clipped to it; hidden layers do nothing.
    target->SetStoredRect(-100, -100, 1000, 1000);
    layer->dataX = layer->dataY = 0;
    layer->Hide();
    layer->MergeInto(target.get());
    EXPECT_EQ(At(*target, 0, 0).r, 0.0f);
    layer->Show();
    layer->MergeInto(target.get());
    EXPECT_EQ(At(*target, 0, 0).r, 1.0f);
    EXPECT_EQ(At(*target, 3, 0).r, 0.0f);
}

// A mono layer that records what its row operation is asked to do: each call adds 1 to the
// red of every target pixel it covers with own values, 10 without.
class Recorder : public c_QvlLayer_MonoComp_NoType {
public:
    void ApplyToRgbaRows(QvlRgbaPixel* t, int32_t gap, const float* own, int32_t ownGap, int32_t w,
                         int32_t rows, float) override {
        for (int32_t r = 0; r < rows; ++r, t += gap) {
            for (int32_t i = 0; i < w; ++i, ++t) t->r += own ? 1.0f : 10.0f;
            if (own) own += w + ownGap;
        }
    }
};

TEST_F(LayerMerge, PackedMonoLayersApplyTheirBackgroundOutsideTheirData) {
    struct Case {
        uint8_t neutralIsOne;
        float background;
        int32_t dataX; // 10 puts the data outside the composite
        bool outsideGetsBackground;
    } cases[] = {{1, 1.0f, 1, false}, {1, 0.5f, 1, true},  {0, 0.0f, 1, false},
                 {0, 0.25f, 1, true}, {1, 0.5f, 10, true}, {1, 1.0f, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.neutralIsOne) << " " << c.background << " " << c.dataX);
        auto target = Composite(5, 4, {0, 0, 0, 1}, true);
        Recorder l;
        l.neutralIsOne = c.neutralIsOne;
        l.background = c.background;
        l.pixels = KivHandle_AllocZeroed(2 * 2 * 4);
        l.bytesPerComponent = 4;
        l.dataX = c.dataX;
        l.dataY = 1;
        l.width = l.height = 2;
        l.packed = 1;
        l.storedX = l.dataX;
        l.storedY = 1;
        l.storedWidth = l.storedHeight = 2;
        l.MergeInto(target.get());
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const bool inside = x >= c.dataX && x < c.dataX + 2 && y >= 1 && y < 3;
                const float want = inside ? 1.0f : (c.outsideGetsBackground ? 10.0f : 0.0f);
                EXPECT_EQ(At(*target, x, y).r, want) << x << "," << y;
            }
    }
}

TEST_F(LayerMerge, MonoLayerWithoutPixelsAppliesOverTheOverlapOnly) {
    auto target = Composite(3, 2, {0, 0, 0, 1}, true);
    Recorder l;
    l.width = 3;
    l.height = 2;
    l.MergeInto(target.get());
    EXPECT_EQ(At(*target, 2, 1).r, 10.0f);
    l.opacity = 0; // nothing at opacity 0
    l.MergeInto(target.get());
    EXPECT_EQ(At(*target, 2, 1).r, 10.0f);
}

TEST_F(LayerMerge, WaxLaysOrangeByProtectionAndOpacity) {
    struct Case {
        int32_t opacity;
        float v;
        QvlRgbaPixel want;
    } cases[] = {{100, 0.0f, {0, 0, 1, 1}},
                 {100, 1.0f, {1, 0.7f, 0, 1}},
                 {60, 0.0f, {0.4f, 0.28f, 0.6f, 1}},
                 {60, 0.5f, {0.7f, 0.49f, 0.3f, 1}},
                 {50, 0.5f, {0.75f, 0.525f, 0.25f, 1}}, // w = 1 - 0.5 x 0.5
                 {0, 0.5f, {0, 0, 1, 1}}};              // opacity 0: nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opacity << " " << c.v);
        auto target = Composite(1, 1, {0, 0, 1, 1}, true);
        auto wax = MakeFilled(kQvlLayerWax, 1, 1, [&](int, int) { return c.v; });
        wax->opacity = c.opacity;
        wax->MergeInto(target.get());
        ExpectPixel(At(*target, 0, 0), c.want);
    }
    // Over transparent pixels the tint brings its own alpha.
    auto clear = Composite(1, 1, {0, 0, 0, 0}, true);
    auto wax = MakeFilled(kQvlLayerWax, 1, 1, [](int, int) { return 0.5f; });
    wax->MergeInto(clear.get());
    ExpectPixel(At(*clear, 0, 0), {1, 0.7f, 0, 0.5f});
}

TEST_F(LayerMerge, OtherMonoKindsLeaveTheCompositeAlone) {
    for (int32_t kind : {kQvlLayerMono, kQvlLayerMask, kQvlLayerTexture, kQvlLayerSelection}) {
        auto target = Composite(2, 2, {0.1f, 0.2f, 0.3f, 0.4f}, true);
        const std::vector<uint8_t> before = Bytes(*target);
        auto l = MakeFilled(kind, 2, 2, [](int x, int) { return float(x); });
        l->MergeInto(target.get());
        EXPECT_EQ(Bytes(*target), before) << kind;
    }
}

TEST_F(LayerMerge, ThumbnailsSampleFourPointsPerPixel) {
    // 320 x 160 gives a 64 x 32 thumbnail, five layer pixels per thumbnail pixel; the samples
    // of a pixel at x fall on columns x, x + 2, x, x + 2.
    c_QvlPic pic(320, 160);
    ASSERT_EQ(pic.thumbWidth, 64);
    ASSERT_EQ(pic.thumbHeight, 32);
    auto l = Solid(320, 160, {1, 0, 0, 1});
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
    for (int32_t i = 0; i < 320 * 160; ++i)
        if (i % 320 % 5 >= 2) p[i] = {0, 1, 0, 0};
    l->pic = &pic;
    l->RefreshThumbnail();
    ASSERT_EQ(KivHandle_GetSize(l->thumbnail), 64u * 32 * 4);
    const QvlRgba8Word* w = KivHandle_Ptr<QvlRgba8Word>(l->thumbnail);
    for (int32_t i = 0; i < 64 * 32; ++i) ASSERT_EQ(w[i], 0xFF000080u) << i;

    // Packed, the same content gives the same thumbnail.
    for (int32_t i = 0; i < 320 * 160; ++i)
        p[i] = (i / 320 >= 40 && i / 320 < 80 && i % 320 >= 100 && i % 320 < 200)
                   ? QvlRgbaPixel{0.5f, 0.25f, 1, 1}
                   : QvlRgbaPixel{0, 0, 0, 0};
    l->RefreshThumbnail();
    const std::vector<uint8_t> unpacked(KivHandle_Ptr<uint8_t>(l->thumbnail),
                                        KivHandle_Ptr<uint8_t>(l->thumbnail) + 64 * 32 * 4);
    l->Pack(true);
    ASSERT_EQ(l->width, 100);
    l->RefreshThumbnail();
    EXPECT_EQ(std::memcmp(unpacked.data(), l->thumbnail->data, unpacked.size()), 0);

    // A layer of no picture has none.
    l->pic = nullptr;
    l->RefreshThumbnail();
    EXPECT_EQ(l->thumbnail, nullptr);
}

} // namespace
