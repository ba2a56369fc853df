/*
 * Checks how a selection layer turns its float values, 0 for selected and 1 for not, into a byte
 * map of its outline. The fixture makes a picture, the test writes single values into its
 * selection, and the map is built into a separate one-byte target and compared pixel by pixel.
 * Further cases cover repeating edges, hidden or packed layers, clipped rectangles and clearing.
 * The selection belongs to the picture, so its pointer holds only until the next picture is made.
 */
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace qvltest;

namespace {

// A picture-sized outline target: one byte per pixel, filled with `fill`.
std::unique_ptr<c_QvlLayer> Target(int32_t w, int32_t h, uint8_t fill = 0) {
    auto t = std::make_unique<c_QvlLayer_MonoComp_NoType>();
    t->width = w;
    t->height = h;
    t->bytesPerComponent = 1;
    t->pixels = KivHandle_Alloc(uint32_t(w * h));
    // A fill other than 0 lets a test tell pixels that were written from pixels left alone.
    std::memset(t->pixels->data, fill, size_t(w * h));
    return t;
}

struct OutlineTest : LayerTest {
    std::unique_ptr<c_QvlPic> pic;
    cQvl_Layer_Selection* sel = nullptr;
    // Replaces the picture and with it the selection, so references from At and settings such as
    // repeatX have to be taken or set again afterwards.
    void Make(int32_t w, int32_t h) {
        pic = std::make_unique<c_QvlPic>(w, h);
        sel = pic->GetOrCreateSelectionLayer();
    }
    float& At(int32_t x, int32_t y) {
        return KivHandle_Ptr<float>(sel->pixels)[y * sel->width + x];
    }
    // Outlines the whole canvas into a fresh zeroed target and returns a copy of its bytes.
    std::vector<uint8_t> Build() {
        auto t = Target(sel->width, sel->height);
        sel->BuildOutlineMap(t.get(), 0, 0, sel->width, sel->height);
        return Bytes(*t);
    }
};

TEST_F(OutlineTest, ANewSelectionHasNoOutline) {
    Make(9, 7);
    for (uint8_t b : Build()) ASSERT_EQ(b, 0);
}

TEST_F(OutlineTest, ASingleSelectedPixelMarksItselfAndItsFourNeighbours) {
    Make(7, 7);
    At(3, 3) = 0.0f;
    const std::vector<uint8_t> m = Build();
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x) {
            // Only direct neighbours count, so the diagonal ones stay 0.
            const bool cross = (x == 3 && y >= 2 && y <= 4) || (y == 3 && x >= 2 && x <= 4);
            EXPECT_EQ(m[y * 7 + x], cross ? 255 : 0) << x << "," << y;
        }
}

// Both pixels beside a threshold are marked: 255 where 0 meets 0.1, 128 where 0.4 meets 0.5, and
// 64 where 0.9 meets 1.
TEST_F(OutlineTest, AGradientRowGivesTheThreeLevels) {
    const float row[15] = {0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1, 1, 1};
    Make(17, 5); // a column of margin on both sides, away from the edges
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 15; ++x) At(x + 1, y) = row[x];
    const std::vector<uint8_t> m = Build();
    const uint8_t want[13] = {0, 255, 255, 0, 0, 128, 128, 0, 0, 0, 64, 64, 0};
    // Column 2 + i holds row[1 + i], which leaves out the two ends next to the margin. All rows
    // are alike, so the middle one has no vertical differences.
    for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(m[2 * 17 + 2 + i], want[i]) << "pixel " << i + 2;
}

TEST_F(OutlineTest, TheLeftEdgeIsAnEdgeOnlyWithoutRepeat) {
    struct Case {
        int32_t repeatX;
        uint8_t leftEdge;
    } cases[] = {{0, 255}, {1, 0}};
    for (const Case& c : cases) {
        // Columns 0, 1, 6 and 7 selected: across the wrap one band.
        Make(8, 3);
        // Set after Make, which has just created a new picture. With repeat, column 0 has the
        // selected column 7 as its left neighbour; without it the canvas border counts as an edge.
        pic->repeatX = c.repeatX;
        for (int32_t y = 0; y < 3; ++y) At(0, y) = At(1, y) = At(6, y) = At(7, y) = 0.0f;
        // The middle row: selected above and below too, so only the horizontal pass counts.
        const std::vector<uint8_t> m = Build();
        EXPECT_EQ(m[1 * 8 + 0], c.leftEdge) << "repeat " << c.repeatX;
        EXPECT_EQ(m[1 * 8 + 7], c.leftEdge) << "repeat " << c.repeatX;
        EXPECT_EQ(m[1 * 8 + 1], 255); // the band's inner edge
    }
}

TEST_F(OutlineTest, AHiddenOrPackedSelectionLeavesTheTargetAlone) {
    Make(5, 5);
    At(2, 2) = 0.0f;
    // The fill 7 is none of the outline levels, so any write would show.
    auto t = Target(5, 5, 7);
    sel->Hide();
    sel->BuildOutlineMap(t.get(), 0, 0, 5, 5);
    for (uint8_t b : Bytes(*t)) ASSERT_EQ(b, 7);
    sel->Show();
    sel->Pack(true);
    sel->BuildOutlineMap(t.get(), 0, 0, 5, 5);
    for (uint8_t b : Bytes(*t)) ASSERT_EQ(b, 7);
    sel->Pack(false);
    sel->BuildOutlineMap(nullptr, 0, 0, 5, 5); // no target: nothing at all
}

TEST_F(OutlineTest, ARectanglePastTheCanvasIsClipped) {
    Make(5, 5);
    At(4, 4) = 0.0f;
    auto t = Target(5, 5, 7);
    // Clipped to columns and rows 3 and 4. The pixel at (3, 3) touches the selected corner only
    // diagonally and is written as 0.
    sel->BuildOutlineMap(t.get(), 3, 3, 100, 100);
    const std::vector<uint8_t> m = Bytes(*t);
    EXPECT_EQ(m[4 * 5 + 4], 255);
    EXPECT_EQ(m[3 * 5 + 3], 0);
    EXPECT_EQ(m[0], 7);                            // outside the rectangle: untouched
    sel->BuildOutlineMap(t.get(), -10, -10, 5, 5); // wholly outside
    EXPECT_EQ(Bytes(*t), m);
}

TEST_F(OutlineTest, ClearingTheSelectionDeselectsEverything) {
    Make(4, 4);
    At(1, 1) = 0.0f;
    sel->Clear();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Floats(*sel)[i], 1.0f);
}

} // namespace
