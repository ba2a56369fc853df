/*
 * Checks the operations that change a whole picture's geometry: turning, flipping, scaling, adding
 * margins and trimming. One call on the picture has to carry its size, its stacked layers and the
 * separate selection layer along together. AddBox paints a small opaque box and At reads back
 * where a pixel landed; At needs an unpacked layer, since packing cuts a layer down to its
 * content.
 */
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace qvltest;

namespace {

struct TransformTest : LayerTest {
    std::unique_ptr<c_QvlPic> pic;
    void Make(int32_t w, int32_t h) { pic = std::make_unique<c_QvlPic>(w, h); }
    void TearDown() override {
        pic.reset();
        LayerTest::TearDown();
    }
    // A colour layer whose opaque pixels are the box (x, y, w, h).
    c_QvlLayer* AddBox(int32_t x, int32_t y, int32_t w, int32_t h) {
        // The new layer is current and unpacked, so pic->width is its row stride. Adding another
        // layer packs this one, so the pixels have to be written before that.
        c_QvlLayer* l = pic->NewGfxLayer();
        QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(l->pixels);
        for (int32_t r = y; r < y + h; ++r)
            for (int32_t c = x; c < x + w; ++c) p[r * pic->width + c] = {float(c), float(r), 0, 1};
        return l;
    }
    QvlRgbaPixel At(const c_QvlLayer* l, int32_t x, int32_t y) const {
        return KivHandle_Ptr<QvlRgbaPixel>(l->pixels)[y * l->width + x];
    }
};

TEST_F(TransformTest, TurnSwapsTheSidesOnOddCountsAndRescalesTheView) {
    struct Case {
        int32_t turns, w, h, viewX, viewY;
    } cases[] = {{1, 12, 16, 3, 8}, {2, 16, 12, 4, 6}, {3, 12, 16, 3, 8}, {4, 16, 12, 4, 6}};
    for (const Case& c : cases) {
        Make(16, 12);
        AddBox(0, 0, 2, 1);
        pic->GetOrCreateSelectionLayer();
        pic->SetViewPos(4, 6);
        // The view position is rescaled with the sides, not turned with the pixels: after one turn
        // of 16 by 12, 4 becomes 4 * 12 / 16 = 3 and 6 becomes 6 * 16 / 12 = 8.
        pic->Turn(c.turns);
        EXPECT_EQ(pic->width, c.w) << c.turns;
        EXPECT_EQ(pic->height, c.h) << c.turns;
        EXPECT_EQ(pic->viewX, c.viewX) << c.turns;
        EXPECT_EQ(pic->viewY, c.viewY) << c.turns;
        EXPECT_EQ(pic->GetCurrentLayer()->width, c.w) << c.turns;
        EXPECT_EQ(pic->selectionLayer->width, c.w) << c.turns;
    }
    c_QvlPic empty(16, 12);
    // Without layers the call does nothing, so the sides are not swapped either.
    empty.Turn(1);
    EXPECT_EQ(empty.width, 16);
}

TEST_F(TransformTest, PackedLayersAreTurnedAndPackedAgain) {
    Make(8, 4);
    c_QvlLayer* low = AddBox(0, 0, 1, 1); // pixel (0, 0)
    AddBox(5, 2, 1, 1);                   // current; low is packed now
    ASSERT_EQ(low->packed, 1);
    pic->Turn(1); // clockwise: (0, 0) goes to the top right
    EXPECT_EQ(low->packed, 1);
    // Unpacked, the layer spans the turned canvas of 4 by 8, and the pixel from row 0 is in column
    // 4 - 1 - 0 = 3.
    low->Pack(false);
    EXPECT_EQ(low->width, 4);
    EXPECT_EQ(low->height, 8);
    EXPECT_EQ(At(low, 3, 0).a, 1.0f);
    EXPECT_EQ(At(low, 0, 0).a, 0.0f);
}

TEST_F(TransformTest, FlipMirrorsEveryLayer) {
    Make(6, 3);
    c_QvlLayer* l = AddBox(0, 0, 1, 1);
    pic->Flip(1);
    EXPECT_EQ(At(l, 5, 0).a, 1.0f);
    pic->Flip(2);
    EXPECT_EQ(At(l, 5, 2).a, 1.0f);
    EXPECT_EQ(pic->width, 6);
}

TEST_F(TransformTest, ScaleByRoundsAndScaleKeepsAtLeastOnePixel) {
    Make(101, 101);
    pic->NewGfxLayer();
    pic->GetOrCreateSelectionLayer();
    // 101 * 0.5 = 50.5 goes up to 51; cutting off the fraction would give 50.
    pic->ScaleBy(0.5, 0.5);
    EXPECT_EQ(pic->width, 51);
    EXPECT_EQ(pic->height, 51);
    EXPECT_EQ(pic->GetCurrentLayer()->width, 51);
    EXPECT_EQ(pic->selectionLayer->height, 51);
    pic->Scale(0, -3);
    EXPECT_EQ(pic->width, 1);
    EXPECT_EQ(pic->height, 1);
    pic->ScaleBy(NAN, 1e30);
    EXPECT_EQ(pic->width, 1); // a side beyond the largest is refused
}

TEST_F(TransformTest, AddMarginsGrowsAndCutsEveryLayer) {
    Make(10, 8);
    c_QvlLayer* l = AddBox(0, 0, 1, 1);
    cQvl_Layer_Selection* s = pic->GetOrCreateSelectionLayer();
    // The order is left, right, top, bottom: 10 + 2 + 3 = 15 columns and 8 + 1 + 0 = 9 rows, with
    // old pixel (0, 0) now at (2, 1).
    pic->AddMargins(2, 3, 1, 0);
    EXPECT_EQ(pic->width, 15);
    EXPECT_EQ(pic->height, 9);
    EXPECT_EQ(l->width, 15);
    EXPECT_EQ(s->height, 9);
    EXPECT_EQ(At(l, 2, 1).a, 1.0f);
    EXPECT_EQ(Floats(*s)[0], 1.0f); // new selection margins select nothing
    pic->AddMargins(-15, 0, 0, 0);  // would leave no column: refused
    EXPECT_EQ(pic->width, 15);
    EXPECT_EQ(l->width, 15);
}

TEST_F(TransformTest, TrimToTheContentKeepsTheBorder) {
    struct Case {
        int32_t border, w, h;
    } cases[] = {{0, 4, 3}, {1, 6, 5}, {100, 16, 12}};
    for (const Case& c : cases) {
        Make(16, 12);
        AddBox(4, 3, 4, 3);
        pic->NewGfxLayer(); // blank: it has nothing to keep
        // Mode 0 trims to the content, 4 by 3 pixels. A border of 1 adds one pixel on each side, 6
        // by 5, and one of 100 stops at the canvas edges.
        pic->Trim(0, c.border);
        EXPECT_EQ(pic->width, c.w) << c.border;
        EXPECT_EQ(pic->height, c.h) << c.border;
    }
}

TEST_F(TransformTest, TrimToTheSelectionHidesIt) {
    Make(16, 12);
    AddBox(0, 0, 1, 1);
    cQvl_Layer_Selection* s = pic->GetOrCreateSelectionLayer();
    // In a selection 0 means selected and 1 not, so this selects columns 5 to 9 of rows 2 and 3,
    // away from the painted pixel at (0, 0).
    for (int32_t y = 2; y < 4; ++y)
        for (int32_t x = 5; x < 10; ++x) KivHandle_Ptr<float>(s->pixels)[y * 16 + x] = 0.0f;
    pic->Trim(1, 0);
    EXPECT_EQ(pic->width, 5);
    EXPECT_EQ(pic->height, 2);
    EXPECT_TRUE(s->IsHidden());
    c_QvlPic none(8, 8);
    none.NewGfxLayer();
    none.Trim(1, 0); // no selection: nothing happens
    EXPECT_EQ(none.width, 8);
}

} // namespace
