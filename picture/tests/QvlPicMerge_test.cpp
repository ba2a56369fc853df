/*
 * Tests how a picture fits a rectangle to its canvas and merges its layers into one new pixel
 * layer. The fitted rectangle decides the area merged; within it the layers are composited from
 * bottom to top, a filter layer changes the result gathered below it, and paper can fill what
 * stays transparent. Most merge tests paint single pixels with AddPixel, merge, and read the
 * result with At in canvas coordinates. The order in which layers are added matters, as it is the
 * order of compositing.
 */
#include "picture/QvlFilterObject.h"
#include "picture/QvlFilterTypes.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qvltest;

namespace {

// Without repeat the part outside is cut off: x -5 with width 20 becomes 0 with 15. With repeat on
// a canvas 100 wide the start wraps and the width stays: -10 becomes 90, still 20 wide although it
// runs past the edge. A width of 500 is held to one full turn, 100.
TEST_F(LayerTest, ClampRectKeepsRectanglesOnTheCanvas) {
    struct Case {
        int32_t repeatX, x, w;
        int32_t wantX, wantW; // wantW 0: empty
    } cases[] = {
        {0, 10, 20, 10, 20}, {0, -5, 20, 0, 15},  {0, 90, 20, 90, 10},  {0, 101, 5, 101, 0},
        {0, -30, 10, 0, 0},  {0, 100, 5, 100, 0}, {1, -10, 20, 90, 20}, {1, 10, 500, 10, 100},
        {1, 250, 5, 50, 5},  {1, -100, 3, 0, 3},  {1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        c_QvlPic pic(100, 50);
        pic.repeatX = c.repeatX;
        int32_t x = c.x, y = 5, w = c.w, h = 10;
        pic.ClampRect(&x, &y, &w, &h);
        EXPECT_EQ(w, c.wantW) << "repeat " << c.repeatX << " x " << c.x << " w " << c.w;
        // The position is checked for a non-empty result alone; a width of 0 is what marks an
        // empty one.
        if (c.wantW > 0) {
            EXPECT_EQ(x, c.wantX) << "repeat " << c.repeatX << " x " << c.x;
            EXPECT_EQ(y, 5);
            EXPECT_EQ(h, 10);
        }
    }
    c_QvlPic pic(100, 50);
    // y 60 lies below a canvas 50 high. The width must come back as 0 as well, so a caller can
    // test w alone.
    int32_t x = 0, y = 60, w = 10, h = 10;
    pic.ClampRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 0); // empty on the other axis
}

struct MergeTest : PicFixture {
    // Indexing by the canvas width works because a new layer covers the whole canvas. The pixel is
    // written before another layer is added, while this one is still unpacked.
    c_QvlLayer* AddPixel(int32_t x, int32_t y, QvlRgbaPixel v) {
        c_QvlLayer* l = pic->NewGfxLayer();
        KivHandle_Ptr<QvlRgbaPixel>(l->pixels)[y * pic->width + x] = v;
        return l;
    }
    // Takes canvas coordinates and subtracts the layer's origin: (4, 3) in a layer 5 wide at (3,
    // 2) is index 1 * 5 + 1 = 6. There is no bounds check, so the point must lie inside the layer.
    static QvlRgbaPixel At(const c_QvlLayer& l, int32_t x, int32_t y) {
        return KivHandle_Ptr<QvlRgbaPixel>(l.pixels)[(y - l.dataY) * l.width + (x - l.dataX)];
    }
};

TEST_F(MergeTest, AnEmptyStackGivesNothing) {
    EXPECT_EQ(pic->MergeVisible(false, -1), nullptr);
}

TEST_F(MergeTest, LayersCompositeBottomToTopOverExactlyTheClampedRectangle) {
    AddPixel(4, 3, {1, 0, 0, 1});
    AddPixel(4, 3, {0, 0, 1, 0.5f});
    std::unique_ptr<c_QvlLayer_Gfx> m(pic->MergeToLayer(3, 2, 5, 4, false, 0));
    ASSERT_NE(m, nullptr);
    // The merged layer belongs to no picture, so the caller owns it and must free it.
    EXPECT_EQ(m->pic, nullptr);
    EXPECT_EQ(m->dataX, 3);
    EXPECT_EQ(m->dataY, 2);
    EXPECT_EQ(m->width, 5);
    EXPECT_EQ(m->height, 4);
    int32_t x, y, w, h;
    m->GetStoredRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(w, 5);
    // Half-covering blue over opaque red: red 1 * (1 - 0.5) = 0.5, blue 1 * 0.5 = 0.5, alpha 0.5 +
    // 1 * 0.5 = 1. Colours are not premultiplied.
    const QvlRgbaPixel p = At(*m, 4, 3);
    EXPECT_FLOAT_EQ(p.r, 0.5f);
    EXPECT_FLOAT_EQ(p.b, 0.5f);
    EXPECT_FLOAT_EQ(p.a, 1.0f);
    EXPECT_EQ(At(*m, 3, 2).a, 0.0f);
    // Past the canvas without repeat: clamped.
    std::unique_ptr<c_QvlLayer_Gfx> edge(pic->MergeToLayer(10, 8, 20, 20, false, 0));
    ASSERT_NE(edge, nullptr);
    // The canvas is 16 x 12, so 16 - 10 = 6 columns and 12 - 8 = 4 rows remain.
    EXPECT_EQ(edge->width, 6);
    EXPECT_EQ(edge->height, 4);
    EXPECT_EQ(pic->MergeToLayer(20, 0, 4, 4, false, 0), nullptr); // nothing left of it
}

TEST_F(MergeTest, WithRepeatXARectangleBeforeTheEdgeStartsFromTheRight) {
    pic->repeatX = 1;
    AddPixel(6, 0, {0, 1, 0, 1});
    std::unique_ptr<c_QvlLayer_Gfx> m(pic->MergeToLayer(-10, 0, 4, 2, false, 0));
    ASSERT_NE(m, nullptr);
    // -10 wraps once round the 16 columns to 6, and the merged layer reports the wrapped position.
    EXPECT_EQ(m->dataX, 6);
    EXPECT_EQ(At(*m, 6, 0).g, 1.0f);
}

TEST_F(MergeTest, PaperGoesUnderTransparentPixels) {
    AddPixel(0, 0, {0.2f, 0.4f, 0.6f, 1});
    pic->paperR = 0.5f;
    pic->paperG = 0.25f;
    pic->paperB = 1.0f;
    struct Case {
        // A paper of -1 follows the picture's paperOn, 0 leaves paper out, and another value such
        // as 1 or 7 lays it whatever paperOn says.
        int32_t paperOn, paper;
        bool laid;
    } cases[] = {{1, -1, true}, {0, -1, false}, {0, 1, true}, {1, 0, false}, {0, 7, true}};
    for (const Case& c : cases) {
        pic->paperOn = c.paperOn;
        std::unique_ptr<c_QvlLayer_Gfx> m(pic->MergeVisible(false, c.paper));
        ASSERT_NE(m, nullptr);
        const QvlRgbaPixel clear = At(*m, 1, 0);
        const QvlRgbaPixel painted = At(*m, 0, 0);
        if (c.laid) {
            EXPECT_EQ(clear.r, 0.5f);
            EXPECT_EQ(clear.g, 0.25f);
            EXPECT_EQ(clear.b, 1.0f);
            EXPECT_EQ(clear.a, 1.0f);
        } else {
            EXPECT_EQ(clear.a, 0.0f);
            EXPECT_EQ(clear.r, 0.0f);
        }
        // The painted pixel is opaque, so paper must not change it in either case.
        EXPECT_FLOAT_EQ(painted.g, 0.4f);
        EXPECT_EQ(painted.a, 1.0f);
    }
}

TEST_F(MergeTest, HiddenLayersJoinOnlyWhenAskedAndStayHidden) {
    c_QvlLayer* l = AddPixel(2, 2, {1, 1, 1, 1});
    // A visible but fully transparent layer, so the merge without hidden layers still has one to
    // composite.
    AddPixel(0, 0, {0, 0, 0, 0});
    l->Hide();
    // Cleared after Hide, so that a mark found later can come from the merges alone: they must not
    // leave the layer shown or its header marked as changed.
    l->headerChanged = 0;
    std::unique_ptr<c_QvlLayer_Gfx> without(pic->MergeVisible(false, 0));
    std::unique_ptr<c_QvlLayer_Gfx> with(pic->MergeVisible(true, 0));
    EXPECT_EQ(At(*without, 2, 2).a, 0.0f);
    EXPECT_EQ(At(*with, 2, 2).a, 1.0f);
    EXPECT_TRUE(l->IsHidden());
    EXPECT_EQ(l->headerChanged, 0);
    // The selection takes no part.
    pic->GetOrCreateSelectionLayer();
    std::unique_ptr<c_QvlLayer_Gfx> again(pic->MergeVisible(false, 0));
    EXPECT_EQ(Bytes(*again), Bytes(*without));
}

TEST_F(MergeTest, AFilterLayerRewritesOnlyWhatLiesBelowIt) {
    duvaruzodazodi::FilterFactory factory;
    AddPixel(4, 3, {0.2f, 0.4f, 0.6f, 1});
    auto* f = static_cast<c_QvlLayer_Filter*>(pic->NewFilterLayer());
    ASSERT_NE(f, nullptr);
    f->SetFilterType(kQvlFilterInvert);
    AddPixel(5, 3, {1, 1, 1, 1}); // above the filter: left alone
    ASSERT_EQ(pic->currentLayer->GetKind(), kQvlLayerGfx);
    std::unique_ptr<c_QvlLayer_Gfx> m(pic->MergeToLayer(4, 3, 2, 1, false, 0));
    ASSERT_NE(m, nullptr);
    const QvlRgbaPixel inverted = At(*m, 4, 3);
    // Inverting gives 1 - 0.2 = 0.8 and so on; a small tolerance absorbs float rounding. Alpha is
    // kept.
    EXPECT_NEAR(inverted.r, 0.8f, 1e-6f);
    EXPECT_NEAR(inverted.g, 0.6f, 1e-6f);
    EXPECT_NEAR(inverted.b, 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(inverted.a, 1);
    const QvlRgbaPixel above = At(*m, 5, 3);
    EXPECT_FLOAT_EQ(above.r, 1);
    EXPECT_FLOAT_EQ(above.b, 1);
    EXPECT_FLOAT_EQ(above.a, 1);
}

TEST_F(MergeTest, AFilterLayerAppliesByItsCoverage) {
    duvaruzodazodi::FilterFactory factory;
    c_QvlLayer* below = pic->NewGfxLayer();
    for (int32_t x = 4; x < 8; ++x)
        KivHandle_Ptr<QvlRgbaPixel>(below->pixels)[3 * pic->width + x] = {0.2f, 0.4f, 0.6f, 1};
    auto* f = static_cast<c_QvlLayer_Filter*>(pic->NewFilterLayer());
    ASSERT_NE(f, nullptr);
    f->SetFilterType(kQvlFilterInvert);
    f->AllocateCoverage();
    ASSERT_NE(f->pixels, nullptr);
    float* cov = KivHandle_Ptr<float>(f->pixels);
    // Coverage works in reverse: 1 keeps what lies below and 0 applies the filter fully. Filling
    // with 1 first leaves x 7 as the untouched case.
    for (int32_t i = 0; i < pic->width * pic->height; ++i) cov[i] = 1; // no effect
    cov[3 * pic->width + 4] = 0;                                       // full effect
    // Half and half: 0.5 * 0.2 + 0.5 * 0.8 = 0.5, and the other two channels also meet at 0.5.
    cov[3 * pic->width + 5] = 0.5f;
    AddPixel(6, 3, {1, 1, 1, 1}); // above: the filter is packed to its coverage now
    // Confirms that the merge below really reads packed coverage; without this the test could pass
    // on the unpacked form. cov must not be used from here on.
    ASSERT_EQ(f->packed, 1);
    std::unique_ptr<c_QvlLayer_Gfx> m(pic->MergeToLayer(4, 3, 4, 1, false, 0));
    ASSERT_NE(m, nullptr);
    const struct {
        int32_t x;
        QvlRgbaPixel want;
    } cases[] = {{4, {0.8f, 0.6f, 0.4f, 1}},
                 {5, {0.5f, 0.5f, 0.5f, 1}},
                 {6, {1, 1, 1, 1}},
                 {7, {0.2f, 0.4f, 0.6f, 1}}};
    for (const auto& c : cases) {
        const QvlRgbaPixel p = At(*m, c.x, 3);
        EXPECT_NEAR(p.r, c.want.r, 1e-6f) << c.x;
        EXPECT_NEAR(p.g, c.want.g, 1e-6f) << c.x;
        EXPECT_NEAR(p.b, c.want.b, 1e-6f) << c.x;
        EXPECT_FLOAT_EQ(p.a, c.want.a) << c.x;
    }
}

} // namespace
