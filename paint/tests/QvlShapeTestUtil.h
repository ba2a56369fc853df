// Shapes and fills driven directly on a small canvas: anchors in, the work map and the
// pixels out; and the pieces the tool-box tests of the shapes and fills share.
#pragma once

#include "paint/tests/QvlDabTestUtil.h"
#include "paint/tests/QvlToolTestUtil.h"

#include "paint/QvlToolShapes.h"
#include "picture/QvlPool.h"

#include <cstring>
#include <vector>

namespace qvlshapetest {

using qvldabtest::Canvas;

// The anchor list with two anchors (the first carries the strength) and its end mark.
struct Anchors {
    QvlAnchorPoint a[3];
    Anchors(float x0, float y0, float x1, float y1, float strength = 1.0f)
        : a{{x0, y0, strength}, {x1, y1, -1}, {0, 0, -1}} {}
};

class ShapeFixture : public qvldabtest::DabFixture {
protected:
    void TearDown() override {
        QvlPool_SetThreads(0);
        QvlPool_SetBandPixels(0);
        qvldabtest::DabFixture::TearDown();
    }
    // The tool's ApplyAnchors on the canvas's current layer (or another target).
    static void Run(cQvl_Tool* tool, Canvas& c, Anchors an, c_QvlLayer* target = nullptr) {
        tool->Prepare(&c.ctx);
        QvlAnchorRequest req = {&c.ctx, an.a, target ? target : c.layer};
        tool->ApplyAnchors(&req);
        EXPECT_LT(an.a[0].w, 0.0f) << "the anchor list is emptied";
    }
    static void FillLayer(Canvas& c, QvlRgbaPixel (*fn)(int32_t x, int32_t y)) {
        for (int32_t y = 0; y < c.ctx.height; ++y)
            for (int32_t x = 0; x < c.ctx.width; ++x) c.Px(x, y) = fn(x, y);
        std::memcpy(c.ctx.backup, c.ctx.pixels, size_t(c.ctx.width) * c.ctx.height * 16);
    }
    static std::vector<float> Pixels(const Canvas& c) {
        return std::vector<float>(c.ctx.pixels,
                                  c.ctx.pixels + size_t(c.ctx.width) * c.ctx.height * 4);
    }
};

// Sets the tool box's current tool for the left button.
inline void UseTool(cKiv_ToolBox* box, cQvl_Tool* tool) {
    box->AddTool(tool);
    box->primaryTool = tool;
}

} // namespace qvlshapetest
