// The boxed shapes on tiny canvases: the box's geometry, coverage and edge factor, clip and
// wrap, the colours of the two- and three-colour kernels, the mask and strength; the same
// bits on 1 thread and 8; a shape through the tool box with its undo step.
#include "paint/tests/QvlShapeTestUtil.h"

#include <cmath>

namespace {
using namespace qvlshapetest;

// Runs the boxed shape tools and checks pixels, coverage and marked area against values worked out
// separately. Two anchors give a box whose shorter axis is scaled up to the longer one; the
// coverage of that box goes into the work map, and a kernel turns it into colour and alpha. Most
// tests call Run on a small Canvas and read the map afterwards, since Run leaves it filled. The
// last test goes through the tool box instead, where the map must be clear after the release and
// the drag must be one undo step.
QvlRgbaPixel Clear(int32_t, int32_t) {
    return {0, 0, 0, 0};
}

// The coverage of one pixel the long way: four sub-samples of a pyramid or a cone.
float RefCoverage(bool ellipse, float sx, float sy, float xStep, float yStep, float r) {
    double sum = 0;
    // The samples lie a quarter pixel either side of the pixel's centre. The offsets are
    // multiplied by the steps because sx and sy are already in scaled units.
    for (double dy : {-0.25, 0.25})
        for (double dx : {-0.25, 0.25}) {
            const double x = sx + dx * xStep, y = sy + dy * yStep;
            const double d =
                ellipse ? std::sqrt(x * x + y * y) : std::max(std::fabs(x), std::fabs(y));
            // The height is r at the centre and 0 at the rim. A sample beyond the rim counts as 0,
            // not as a negative height, so a pixel on the rim keeps the share of its inner
            // samples.
            sum += std::max(0.0, r - d);
        }
    return float(std::min(1.0, sum / (4 * r)));
}

TEST_F(ShapeFixture, OnePixelBoxRectangleIsFullAtSoftnessFortyEllipseIsItsCoverage) {
    struct Case {
        bool ellipse;
        float wantMap, wantAlpha;
    } cases[] = {
        {false, 0.5f, 1.0f},              // k = 2.5
        {true, 0.29289323f, 0.29289323f}, // k = 1: R - a = 0
    };
    // A 1 x 1 box has radius 0.5. The rectangle's samples are all 0.25 from the centre, giving
    // 0.25 / 0.5 = 0.5, and 0.5 * 2.5 = 1.25 is cut to alpha 1. The ellipse's samples are 0.3536
    // away, giving 0.1464 / 0.5 = 0.2929, which a factor of 1 leaves unchanged.
    for (const Case& t : cases) {
        Canvas c(8, 6, false, false, box);
        c.ctx.hardness = 0.6f;
        cQvl_Tool_Rectangle rect;
        cQvl_Tool_Ellipse ell;
        cQvl_Tool* tool = t.ellipse ? static_cast<cQvl_Tool*>(&ell) : &rect;
        Run(tool, c, Anchors(3, 2, 3, 2));
        EXPECT_NEAR(c.Map(3, 2), t.wantMap, 1e-6f) << t.ellipse;
        EXPECT_NEAR(c.Px(3, 2).a, t.wantAlpha, 1e-6f) << t.ellipse;
        EXPECT_EQ(c.Px(3, 2).r, c.paint[0]);
        // The four direct neighbours must get neither coverage nor alpha, so the shape does not
        // spill over its box.
        for (auto [x, y] : {std::pair{2, 2}, {4, 2}, {3, 1}, {3, 3}}) {
            EXPECT_EQ(c.Map(x, y), 0.0f);
            EXPECT_EQ(c.Px(x, y).a, 0.0f);
        }
        const QvlChangedRect& r = c.layer->dirtyRect;
        EXPECT_TRUE(r.set && r.x == 3 && r.y == 2 && r.w == 1 && r.h == 1);
    }
}

TEST_F(ShapeFixture, HardRectangleChangesExactlyItsBoxTimesOneMinusMask) {
    Canvas c(9, 7, false, false, box);
    std::vector<float> mask(9 * 7, 0.0f);
    mask[2 * 9 + 3] = 0.25f, mask[3 * 9 + 4] = 1.0f;
    c.ctx.mask = mask.data();
    cQvl_Tool_Rectangle hard(false);
    EXPECT_EQ(hard.id, 33);
    c.ctx.hardness = 0.4f; // the hard twin's Prepare makes it 1
    // The anchors run from bottom right to top left; the box must still be columns 2 to 5 and rows
    // 1 to 4.
    Run(&hard, c, Anchors(5, 4, 2, 1));
    EXPECT_EQ(c.ctx.hardness, 1.0f);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            const bool in = x >= 2 && x <= 5 && y >= 1 && y <= 4;
            // Mask 0.25 at (3, 2) leaves alpha 0.75, and mask 1 at (4, 3) leaves 0. The comparison
            // is exact, so a hard edge may not have partly covered pixels.
            EXPECT_EQ(c.Px(x, y).a, in ? 1.0f - mask[y * 9 + x] : 0.0f) << x << "," << y;
        }
}

TEST_F(ShapeFixture, BoxGeometryPerAxis) {
    struct Case {
        float x0, y0, x1, y1;
        int32_t w, h;
        uint8_t wrapX;
        bool inside;
        float xStep, yStep, radius;
        int32_t markX, markW;
    } cases[] = {
        {0, 0, 9, 4, 20, 20, 0, true, 1, 2, 5, 0, 10},           // 10 x 5
        {3, 0, 3, 9, 20, 20, 0, true, 10, 1, 5, 3, 1},           // 1 x 10
        {-4, 1, 2.5f, 1, 20, 20, 0, true, 1, 7.5f, 3.75f, 0, 4}, // clipped at the left
        {20, 0, 25, 3, 20, 20, 0, false, 0, 0, 0, 0, 0},         // wholly right of a plain canvas
        {-9, 0, -1.5f, 3, 20, 20, 0, false, 0, 0, 0, 0, 0},      // ends at column -1
        {18, 0, 21, 3, 20, 20, 1, true, 1, 1, 2, 18, 4},         // wraps to columns 0, 1
        {-3, 0, 30, 3, 20, 20, 1, true, 1, 8.5f, 17, 0, 20},     // wider than the canvas
    };
    for (const Case& t : cases) {
        Canvas c(t.w, t.h, t.wrapX, false, box);
        Anchors an(t.x0, t.y0, t.x1, t.y1, 0.75f);
        QvlAnchorRequest req = {&c.ctx, an.a, c.layer};
        QvlShapeBox b;
        ASSERT_EQ(QvlShape_MakeBox(&req, 0, &b), t.inside) << t.x0;
        // This holds for boxes outside the canvas too, so it is checked before those cases are
        // skipped.
        EXPECT_LT(an.a[0].w, 0.0f);
        if (!t.inside) continue;
        // A side is the anchor distance plus 1, and the shorter side's step is the longer side
        // divided by the shorter. From -4 to 2.5 is 7.5 wide and 1 high: x step 1, y step 7.5,
        // radius 3.75. Clipping does not change these values.
        EXPECT_EQ(b.x.step, t.xStep) << t.x0;
        EXPECT_EQ(b.y.step, t.yStep) << t.x0;
        EXPECT_EQ(b.radius, t.radius) << t.x0;
        EXPECT_EQ(b.strength, 0.75f);
        int32_t x, y, w, h;
        b.MarkedRect(&x, &y, &w, &h);
        // The marked part is in whole columns. The box from -4 ends at 3.5, so columns 0 to 3 are
        // marked; the wrapping box from 18 keeps its width of 4 past the edge, and one wider than
        // the canvas marks each column once.
        EXPECT_EQ(x, t.markX) << t.x0;
        EXPECT_EQ(w, t.markW) << t.x0;
    }
}

TEST_F(ShapeFixture, WrappingBoxesContinueAcrossTheEdgeAndKeepTheHighestCoverage) {
    struct Case {
        bool ellipse;
        float x0, x1;
    } cases[] = {{false, 6, 9}, {true, 6, 9}, {false, -3, 12}, {true, -5, 14.5f}};
    for (const Case& t : cases) {
        Canvas c(8, 4, true, false, box);
        c.ctx.hardness = 0.0f;
        cQvl_Tool_Rectangle rect;
        cQvl_Tool_Ellipse ell;
        cQvl_Tool* tool = t.ellipse ? static_cast<cQvl_Tool*>(&ell) : &rect;
        Run(tool, c, Anchors(t.x0, 1, t.x1, 2));
        // The reference box is worked out from the anchors alone, without QvlShape_MakeBox, so a
        // mistake there cannot hide in both results.
        const float lo = std::min(t.x0, t.x1), fw = std::max(t.x0, t.x1) + 1 - lo, fh = 2;
        const float xStep = fw < fh ? fh / fw : 1, yStep = fh < fw ? fw / fh : 1;
        const float r = std::max(fw, fh) / 2, cx = lo + fw / 2, cy = 1 + fh / 2;
        for (int32_t x = 0; x < 8; ++x) {
            // Walks the columns before wrapping and folds each onto the canvas; adding 8 handles
            // negative ones, as -3 becomes 5. The box from -3 to 12 is 16 columns wide, so each
            // pixel is met twice and the higher coverage counts, not the sum.
            float want = 0;
            for (int32_t col = int32_t(std::floor(lo)); col < int32_t(std::ceil(lo + fw)); ++col)
                if (((col % 8) + 8) % 8 == x)
                    want = std::max(want, RefCoverage(t.ellipse, (col + 0.5f - cx) * xStep,
                                                      (1.5f - cy) * yStep, xStep, yStep, r));
            EXPECT_NEAR(c.Map(x, 1), want, 2e-6f) << t.x0 << " column " << x;
            EXPECT_EQ(c.Px(x, 1).a, std::min(1.0f, c.Map(x, 1))) << x; // k = 1
            EXPECT_EQ(c.Map(x, 0), 0.0f);
        }
    }
}

TEST_F(ShapeFixture, BoxOutsideAPlainCanvasMarksAndPaintsNothing) {
    Canvas c(8, 6, false, false, box);
    cQvl_Tool_Ellipse ell;
    const std::vector<float> before = Pixels(c);
    Run(&ell, c, Anchors(9, 1, 14, 3));
    // This box lies above the canvas: its lower edge is at -1.5 + 1 = -0.5, so it does not reach
    // row 0.
    Run(&ell, c, Anchors(1, -8, 3, -1.5f));
    EXPECT_FALSE(c.layer->dirtyRect.set);
    EXPECT_EQ(Pixels(c), before);
    for (int32_t i = 0; i < 48; ++i) EXPECT_EQ(c.ctx.workMap[i], 0.0f);
}

TEST_F(ShapeFixture, TwoAndThreeColorKernelsGradeFromTheRimToThePaintColour) {
    struct Case {
        int32_t colors;
    } cases[] = {{2}, {3}};
    for (const Case& t : cases) {
        Canvas c(12, 12, false, false, box);
        c.ctx.hardness = 0.0f;
        cQvl_Tool_DuoColorEllipse duo;
        cQvl_Tool_TriColorEllipse tri;
        cQvl_Tool* tool = t.colors == 2 ? static_cast<cQvl_Tool*>(&duo) : &tri;
        Run(tool, c, Anchors(1, 1, 10, 10));
        int32_t painted = 0;
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                const float cv = c.Map(x, y);
                if (!(cv > 0)) continue;
                ++painted;
                for (int32_t i = 0; i < 3; ++i) {
                    float want;
                    if (t.colors == 2) {
                        want = c.paint[i] * cv + c.outer[i] * (1 - cv);
                    } else {
                        // The middle colour is reached at coverage 0.5. At 0.75, s is 1.5 and the
                        // result is half paint, half inner; at 0.25, s is 0.5 and it is half
                        // inner, half outer.
                        const float s = 2 * cv;
                        want = s > 1 ? c.paint[i] * (s - 1) + c.inner[i] * (2 - s)
                                     : c.inner[i] * s + c.outer[i] * (1 - s);
                    }
                    const float got = i == 0 ? c.Px(x, y).r : i == 1 ? c.Px(x, y).g : c.Px(x, y).b;
                    EXPECT_FLOAT_EQ(got, want) << x << "," << y << " channel " << i;
                }
                EXPECT_FLOAT_EQ(c.Px(x, y).a, cv);
            }
        // Pixels without coverage are skipped above, so this keeps the test from passing on an
        // empty shape. A circle 10 pixels across covers about 78.
        EXPECT_GT(painted, 60);
    }
}

TEST_F(ShapeFixture, StrengthZeroAndAFullMaskChangeNothing) {
    Canvas c(8, 8, false, false, box);
    FillLayer(c, [](int32_t x, int32_t y) { return QvlRgbaPixel{0.1f * x, 0.1f * y, 0.5f, 0.5f}; });
    const std::vector<float> before = Pixels(c);
    cQvl_Tool_Rectangle rect(false);
    Run(&rect, c, Anchors(1, 1, 6, 6, 0.0f));
    EXPECT_EQ(Pixels(c), before);
    // Run does not empty the work map, so it is cleared here to let the second shape start without
    // the first one's coverage.
    std::fill(c.ctx.workMap, c.ctx.workMap + 64, 0.0f);
    std::vector<float> mask(64, 1.0f);
    c.ctx.mask = mask.data();
    Run(&rect, c, Anchors(1, 1, 6, 6, 1.0f));
    EXPECT_EQ(Pixels(c), before);
}

TEST_F(ShapeFixture, CoverageAndApplyGiveTheSameBitsOnOneThreadAndEight) {
    // Bands far smaller than the 60,000 pixels of the canvas give eight threads pieces to share.
    QvlPool_SetBandPixels(64);
    std::vector<float> runs[2];
    for (int32_t i = 0; i < 2; ++i) {
        QvlPool_SetThreads(i == 0 ? 1 : 8);
        Canvas c(300, 200, true, true, box);
        FillLayer(c, [](int32_t x, int32_t y) {
            return QvlRgbaPixel{float(x % 7) / 7, float(y % 5) / 5, 0.25f, float((x + y) % 3) / 2};
        });
        c.ctx.hardness = 0.3f;
        cQvl_Tool_TriColorEllipse tri;
        // The box passes both the right edge at 300 and the bottom edge at 200, so wrapping on
        // both axes is part of the comparison.
        Run(&tri, c, Anchors(250.5f, 150.25f, 420.75f, 333.5f));
        runs[i] = Pixels(c);
        // The coverage is appended to the pixels, so a difference in the map shows even where the
        // painted result hides it.
        runs[i].insert(runs[i].end(), c.ctx.workMap, c.ctx.workMap + 300 * 200);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // Compares bytes, 4 to a float, so even 0 and -0 count as different.
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * 4), 0);
}

TEST_F(ShapeFixture, CatalogueRows) {
    cQvl_Tool_Rectangle r;
    cQvl_Tool_TriColorRectangle tr(false);
    cQvl_Tool_DuoColorEllipse de;
    cQvl_Tool_Ellipse e(false);
    struct Case {
        const cQvl_ToolBoxedShape* t;
        QvlToolId id;
        const char* name;
        uint8_t soft, half, inner, outer;
    } cases[] = {
        {&r, 32, "Soft Rectangle", 1, 0, 0, 0},
        {&tr, 37, "3-Color Rectangle", 0, 0, 1, 1},
        {&de, 40, "Soft 2-Color Ellipse", 1, 1, 0, 1},
        {&e, 39, "Ellipse", 0, 1, 0, 0},
    };
    // Passing false to a constructor gives the hard twin, with its own id and name. Only the
    // three-colour shape uses the inner edge colour, while the two-colour one uses just the outer.
    for (const Case& c : cases) {
        EXPECT_EQ(c.t->id, c.id);
        EXPECT_STREQ(c.t->name, c.name);
        EXPECT_EQ(c.t->usesSoftness, c.soft) << c.name;
        EXPECT_EQ(c.t->halfPixelEdge, c.half) << c.name;
        EXPECT_EQ(c.t->usesInnerEdge, c.inner) << c.name;
        EXPECT_EQ(c.t->usesOuterEdge, c.outer) << c.name;
        EXPECT_TRUE(c.t->IsKind(kQvlKindBoxedShape));
        EXPECT_EQ(c.t->anchorsNeeded, 2);
        EXPECT_EQ(c.t->previewKind, 1);
        EXPECT_EQ(c.t->complementId, 53);
    }
}

// ---- Through the tool box ----

class ShapeStrokeTest : public qvltooltest::ToolBoxTest {};

TEST_F(ShapeStrokeTest, ADragPaintsOneStepThatUndoesAndRedoesBitForBit) {
    UseTool(box, new cQvl_Tool_Ellipse);
    c_QvlLayer* layer = pic->GetCurrentLayer();
    auto pixels = [&] {
        // The handle is looked up at each call, so no pixel pointer is kept across the stroke, the
        // undo or the redo.
        const float* p = KivHandle_Ptr<float>(layer->pixels);
        return std::vector<float>(p, p + size_t(64) * 48 * 4);
    };
    const std::vector<float> before = pixels();
    Press(10, 8);
    Drag(30, 20, 0.02);
    Release(41, 30, 0.04);
    // The drag report in between must not add a step of its own.
    EXPECT_EQ(pic->undo->UndoCount(), 1);
    EXPECT_TRUE(WorkMapClear());
    const std::vector<float> after = pixels();
    // The box is 32 x 23 with its centre at (26, 19.5). Pixel (25, 19) is close enough to have a
    // coverage of about 0.96 even before any edge factor.
    EXPECT_GT(after[(19 * 64 + 25) * 4 + 3], 0.9f); // the middle
    EXPECT_EQ(after[(5 * 64 + 5) * 4 + 3], 0.0f);
    pic->undo->UndoRedo(0);
    EXPECT_EQ(pixels(), before);
    pic->undo->UndoRedo(1);
    EXPECT_EQ(pixels(), after);
}

} // namespace
