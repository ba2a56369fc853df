#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qvltest;

namespace {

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
        if (c.wantW > 0) {
            EXPECT_EQ(x, c.wantX) << "repeat " << c.repeatX << " x " << c.x;
            EXPECT_EQ(y, 5);
            EXPECT_EQ(h, 10);
        }
    }
    c_QvlPic pic(100, 50);
    int32_t x = 0, y = 60, w = 10, h = 10;
    pic.ClampRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 0); // empty on the other axis
}

} // namespace
