// The brush tip: geometry, distance tables, coverage, the wrapped and clipped dab with its
// pieces and changed rectangles, and the pixel blocks of paint-carrying tools.
#include "paint/tests/QvlDabTestUtil.h"

#include "paint/QvlPen.h"

#include <limits>

namespace {
using qvldabtest::Canvas;
using qvldabtest::Points;
using qvldabtest::ReferenceCoverage;

struct Rect {
    int32_t x, y, w, h;
};
std::vector<Rect> gInvalidated;

class BrushTipTest : public qvldabtest::DabFixture {
protected:
    void SetUp() override {
        DabFixture::SetUp();
        gInvalidated.clear();
        QvlPicViewServices view;
        view.GetGlobal = [] { return reinterpret_cast<cQvl_PicEditor*>(&gInvalidated); };
        view.InvalidatePicRect = [](cQvl_PicEditor*, int32_t x, int32_t y, int32_t w, int32_t h) {
            gInvalidated.push_back({x, y, w, h});
        };
        QvlServices_SetPicView(view);
    }
    // One dab of the tool at (x, y), as DrawPoints places it.
    void Dab(cQvl_ToolFreehandTip& tool, Canvas& c, float x, float y) {
        auto pts = Points({{x, y}});
        tool.DrawPoints(pts.data(), &c.ctx);
    }
};

// Records every piece a dab is cut into, and paints it as the pen does.
class PieceRecorder : public cQvl_Tool_Pen {
public:
    std::vector<Rect> pieces;
    void PixelKernel(QvlDabRecord* dab) override {
        pieces.push_back({dab->pieceX, dab->pieceY, dab->pieceWidth, dab->pieceHeight});
        cQvl_Tool_Pen::PixelKernel(dab);
    }
};

TEST_F(BrushTipTest, GeometryOfTheEdgeCases) {
    struct Case {
        float size;
        int32_t softness, profile;
        float offset;
        float extent;
        int32_t base, width;
    } cases[] = {
        {30, 0, 50, 0.0f, 30.328125f, 32, 32}, // 31 grows to 32, even like 30
        {1, 0, 50, 0.0f, 1.0f, 1, 1},
        {1, 0, 50, 0.5f, 1.0f, 1, 2}, // an offset adds a column
        {1, 40, 50, 0.0f, 1.07f, 3, 3},
    };
    for (const Case& c : cases) {
        QvlTipGeometry tip;
        tip.size = c.size;
        tip.hardness = float(100 - c.softness) / 100.0f;
        tip.profile = 1.0f - float(c.profile) / 100.0f;
        tip.offsetX = c.offset;
        ASSERT_TRUE(ComputeTipGeometry(&tip, false));
        if (c.size == 30) {
            EXPECT_EQ(tip.extent, c.extent);
        } else {
            EXPECT_FLOAT_EQ(tip.extent, c.extent);
        }
        EXPECT_EQ(tip.baseWidth, c.base) << c.size << " " << c.softness;
        EXPECT_EQ(tip.width, c.width);
        EXPECT_EQ(tip.height, c.base);
        EXPECT_EQ(tip.centreX, c.base / 2);
    }
    QvlTipGeometry none;
    none.size = 0;
    EXPECT_FALSE(ComputeTipGeometry(&none, true)); // no extent, no tip
}

TEST_F(BrushTipTest, DistanceTablesOfTheLargestTip) {
    // Size 300 at hardness 0 and profile 0 reaches 510 pixels.
    EXPECT_EQ(box->tipTableEvenWidth, 510);
    EXPECT_EQ(box->tipTableOddWidth, 509);
    KivHandle t = nullptr;
    ASSERT_TRUE(BuildTipDistanceTable(&t, 3));
    const float* d = KivHandle_Ptr<float>(t);
    // (1, 1) from the centre: the mean of the four sub-sample distances over 1.5.
    const double corner = (std::sqrt(0.75 * 0.75 * 2) + 2 * std::sqrt(0.75 * 0.75 + 1.25 * 1.25) +
                           std::sqrt(1.25 * 1.25 * 2)) /
                          4 / 1.5;
    EXPECT_EQ(d[0], float(corner < 1 ? corner : 1.0));
    EXPECT_EQ(d[3], 0.0f); // the centre
    KivHandle_Free(&t);
    ASSERT_TRUE(BuildTipDistanceTable(&t, 2));
    EXPECT_EQ(KivHandle_Ptr<float>(t)[0], 0.0f); // the one cell of an even 2 is the innermost
    KivHandle_Free(&t);
}

TEST_F(BrushTipTest, CoverageMatchesTheLongWayForEveryCurveAndOffset) {
    struct Case {
        float size, hardness, profile, strength, ox, oy;
    } cases[] = {
        {30, 1.0f, 0.5f, 1.0f, 0, 0},          {30, 1.0f, 0.5f, 1.0f, 0.25f, 0.75f},
        {35, 0.6f, 0.5f, 0.8f, 0.5f, 0},       {12, 0.3f, 0.9f, 1.0f, 0, 0.125f},
        {12, 0.3f, 0.1f, 1.0f, -0.25f, -0.5f}, {7, 0.0f, 0.0f, 0.5f, 0.375f, 0.625f},
        {1, 1.0f, 0.5f, 1.0f, 0.5f, 0},        {1, 0.6f, 0.5f, 1.0f, 0, 0},
        {300, 0.6f, 0.5f, 1.0f, 0.5f, 0.5f},
    };
    QvlTipGeometry tip; // one geometry for all: nothing kept from one case may leak into the next
    tip.usesShadeMap = 1;
    for (const Case& c : cases) {
        tip.size = c.size, tip.hardness = c.hardness, tip.profile = c.profile;
        tip.strength = c.strength, tip.offsetX = c.ox, tip.offsetY = c.oy;
        ASSERT_TRUE(BuildTipCoverage(box, &tip));
        const int32_t a = (tip.baseWidth & 1) ? box->tipTableOddWidth : box->tipTableEvenWidth;
        const std::vector<float> want = ReferenceCoverage(tip, a);
        ASSERT_EQ(want.size(), size_t(tip.width) * tip.height);
        const float* got = KivHandle_Ptr<float>(tip.coverage);
        int32_t wrong = 0;
        for (size_t i = 0; i < want.size(); ++i) wrong += got[i] != want[i];
        EXPECT_EQ(wrong, 0) << "size " << c.size << " profile " << c.profile;
        // The shade map is the plain fall-off: 1 at the centre of an unshifted tip.
        if (c.ox == 0 && c.oy == 0) {
            EXPECT_EQ(KivHandle_Ptr<float>(tip.shadeMap)[tip.centreY * tip.width + tip.centreX],
                      1.0f);
        }
    }
    QvlTip_Free(&tip);
}

TEST_F(BrushTipTest, FreedTablesComeBackAtTheSizeADabNeeds) {
    box->FreeTipTables();
    QvlTipGeometry tip;
    tip.size = 9, tip.hardness = 1, tip.profile = 0.5f, tip.strength = 1;
    ASSERT_TRUE(BuildTipCoverage(box, &tip));
    EXPECT_EQ(box->tipTableOddWidth, tip.baseWidth);
    EXPECT_EQ(box->tipTableEvenWidth, 0);
    const std::vector<float> want = ReferenceCoverage(tip, tip.baseWidth);
    EXPECT_EQ(std::vector<float>(KivHandle_Ptr<float>(tip.coverage),
                                 KivHandle_Ptr<float>(tip.coverage) + want.size()),
              want);
    QvlTip_Free(&tip);
}

// Size 1 on 8 x 8 and 16 x 16, wrap on and off: one pixel, two with an offset, each with
// exactly the paint colour.
TEST_F(BrushTipTest, SizeOnePaintsOnePixelOrTwoWithAnOffset) {
    for (int32_t side : {8, 16})
        for (bool wrap : {false, true}) {
            for (float x : {3.0f, 3.5f}) {
                Canvas c(side, side, wrap, wrap, box);
                cQvl_Tool_Pen pen;
                Dab(pen, c, x, 4.0f);
                const std::vector<float> a = c.Alphas();
                int32_t painted = 0;
                for (float v : a) painted += v != 0.0f;
                EXPECT_EQ(painted, x == 3.0f ? 1 : 2) << side << wrap << x;
                const float want = x == 3.0f ? 1.0f : 0.5f;
                for (int32_t px :
                     x == 3.0f ? std::vector<int32_t>{3} : std::vector<int32_t>{3, 4}) {
                    EXPECT_EQ(c.Px(px, 4).a, want);
                    EXPECT_EQ(c.Px(px, 4).r, c.paint[0]);
                    EXPECT_EQ(c.Px(px, 4).b, c.paint[2]);
                }
            }
        }
}

TEST_F(BrushTipTest, SoftnessFortyWidensSizeOneToThree) {
    Canvas c(8, 8, false, false, box);
    c.ctx.hardness = 0.6f;
    PieceRecorder pen;
    Dab(pen, c, 4.0f, 4.0f);
    ASSERT_EQ(pen.pieces.size(), 1u);
    EXPECT_EQ(pen.pieces[0].w, 3);
    EXPECT_EQ(pen.pieces[0].x, 3);
}

// A dab of a mid-sized tip at a fractional position, against the long-way coverage put on
// the canvas: wrapped, or clipped at the edges.
TEST_F(BrushTipTest, GoldenDabOnSmallCanvasesWrappedAndClipped) {
    for (int32_t side : {8, 16})
        for (bool wrap : {false, true}) {
            Canvas c(side, side, wrap, wrap, box);
            c.ctx.size = 5, c.ctx.hardness = 0.8f;
            const float x = side - 1.3f, y = 1.6f;
            cQvl_Tool_Pen pen;
            Dab(pen, c, x, y);
            QvlTipGeometry tip;
            tip.size = 5, tip.hardness = 0.8f, tip.profile = 0.5f, tip.strength = 1;
            tip.offsetX = x - float(int32_t(x)), tip.offsetY = y - float(int32_t(y));
            ASSERT_TRUE(ComputeTipGeometry(&tip, false));
            const int32_t a = (tip.baseWidth & 1) ? box->tipTableOddWidth : box->tipTableEvenWidth;
            const std::vector<float> cov = ReferenceCoverage(tip, a);
            std::vector<float> want(size_t(side) * side, 0.0f);
            const int32_t x0 = int32_t(x) - tip.centreX, y0 = int32_t(y) - tip.centreY;
            for (int32_t r = 0; r < tip.height; ++r)
                for (int32_t i = 0; i < tip.width; ++i) {
                    int32_t px = x0 + i, py = y0 + r;
                    if (wrap) px = (px % side + side) % side, py = (py % side + side) % side;
                    if (px < 0 || py < 0 || px >= side || py >= side) continue;
                    want[size_t(py) * side + px] = cov[size_t(r) * tip.width + i];
                }
            EXPECT_EQ(c.Alphas(), want) << side << " wrap " << wrap;
        }
}

TEST_F(BrushTipTest, DabOverTheRightEdgePaintsTwoPiecesWhenTheCanvasWraps) {
    for (bool wrap : {false, true}) {
        Canvas c(8, 8, wrap, false, box);
        c.ctx.size = 3;
        PieceRecorder pen;
        Dab(pen, c, 7.0f, 3.0f); // base width 5: columns 5..9
        ASSERT_EQ(pen.pieces.size(), wrap ? 2u : 1u);
        EXPECT_EQ(pen.pieces[0].x, 5);
        EXPECT_EQ(pen.pieces[0].w, 3);
        if (wrap) {
            EXPECT_EQ(pen.pieces[1].x, 0);
            EXPECT_EQ(pen.pieces[1].w, 2);
        }
        EXPECT_EQ(c.Px(0, 3).a > 0, wrap);
        ASSERT_EQ(gInvalidated.size(), 1u);
        EXPECT_EQ(gInvalidated[0].x, 5);
        EXPECT_EQ(gInvalidated[0].w, wrap ? 5 : 3);
        EXPECT_TRUE(c.layer->dirtyRect.set);
        gInvalidated.clear();
    }
}

TEST_F(BrushTipTest, DabInTheCornerOfACanvasWrappingBothWaysPaintsFourPieces) {
    Canvas c(16, 16, true, true, box);
    c.ctx.size = 3;
    PieceRecorder pen;
    Dab(pen, c, 15.0f, 15.0f);
    ASSERT_EQ(pen.pieces.size(), 4u);
    EXPECT_GT(c.Px(0, 0).a, 0.0f);
    EXPECT_GT(c.Px(15, 15).a, 0.0f);
    EXPECT_GT(c.Px(0, 15).a, 0.0f);
}

// A tip wider than a wrapping canvas covers at most one wrap and reports no changed
// rectangle wider than the canvas.
TEST_F(BrushTipTest, TipWiderThanAWrappingCanvasStaysWithinOneWrap) {
    for (int32_t side : {8, 16}) {
        Canvas c(side, side, true, true, box);
        c.ctx.size = 30, c.ctx.hardness = 1;
        PieceRecorder pen;
        Dab(pen, c, 3.5f, 2.25f);
        for (const Rect& p : pen.pieces) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x + p.w, side);
            EXPECT_LE(p.y + p.h, side);
        }
        ASSERT_EQ(gInvalidated.size(), 1u);
        EXPECT_EQ(gInvalidated[0].x, 0);
        EXPECT_EQ(gInvalidated[0].w, side);
        EXPECT_EQ(gInvalidated[0].h, side);
        EXPECT_LE(c.layer->dirtyRect.w, side);
        EXPECT_EQ(c.Px(side - 1, side - 1).a, 1.0f); // the hard middle covers the canvas
        gInvalidated.clear();
    }
}

TEST_F(BrushTipTest, DabOutsideACanvasThatDoesNotWrapDrawsNothing) {
    Canvas c(8, 8, false, false, box);
    c.ctx.size = 3;
    PieceRecorder pen;
    for (auto [x, y] : {std::pair{-3.0f, 4.0f}, {10.5f, 4.0f}, {4.0f, -4.5f}, {4.0f, 11.0f}})
        Dab(pen, c, x, y);
    EXPECT_TRUE(pen.pieces.empty());
    EXPECT_TRUE(gInvalidated.empty());
}

// A point that is not a number, or too far off for a pixel index, makes no dab, also on a
// canvas that wraps.
TEST_F(BrushTipTest, PointsWithoutAPixelMakeNoDab) {
    Canvas c(8, 8, true, true, box);
    c.ctx.size = 3;
    PieceRecorder pen;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [x, y] : {std::pair{nan, 4.0f}, {4.0f, nan}, {3e12f, 4.0f}, {4.0f, -1e10f}})
        Dab(pen, c, x, y);
    EXPECT_TRUE(pen.pieces.empty());
    for (float a : c.Alphas()) EXPECT_EQ(a, 0.0f);
}

// ---- Blocks ----

TEST_F(BrushTipTest, CopyPixelBlockWrapsOnceAndIsTransparentBeyond) {
    std::vector<QvlRgbaPixel> image(4 * 2);
    for (int32_t i = 0; i < 8; ++i) image[i] = {float(i), 0, 0, 1};
    struct Case {
        int32_t x;
        bool wrap;
        std::vector<float> want; // red of the first row; -1 for transparent
    } cases[] = {
        {-1, false, {-1, 0, 1, 2, 3, -1}},
        {-1, true, {3, 0, 1, 2, 3, -1}}, // past one wrap: transparent
        {2, true, {2, 3, 0, 1, 2, 3}},
        {7, true, {3, 0, 1, 2, 3, -1}},
        {9, false, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        std::vector<QvlRgbaPixel> block(6 * 3, QvlRgbaPixel{9, 9, 9, 9});
        CopyPixelBlockWrapped(block.data(), 6, 3, image.data(), 4, 2, c.x, 0, c.wrap, false);
        for (int32_t j = 0; j < 6; ++j) {
            if (c.want[j] < 0)
                EXPECT_EQ(block[j].a, 0.0f) << c.x << c.wrap << j;
            else
                EXPECT_EQ(block[j].r, c.want[j]) << c.x << c.wrap << j;
        }
        EXPECT_EQ(block[12].a, 0.0f); // row 2 lies below an image that does not wrap in y
    }
}

TEST_F(BrushTipTest, ShiftPixelBlockBlendsByAlphaWithTheRightNeighbour) {
    // One row: opaque red, transparent, opaque blue.
    std::vector<QvlRgbaPixel> row = {{1, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0}, {0, 0, 1, 1}};
    ShiftPixelBlock(row.data(), 3, 1, 0.25f, 0.0f);
    EXPECT_EQ(row[0].a, 0.75f); // its left neighbour is beyond the edge
    EXPECT_EQ(row[0].r, 1.0f);
    EXPECT_EQ(row[1].a, 0.25f);
    EXPECT_EQ(row[1].r, 1.0f); // all the colour comes from the opaque neighbour
    EXPECT_EQ(row[2].a, 0.75f);
    EXPECT_EQ(row[2].b, 1.0f);
    std::vector<QvlRgbaPixel> clear = {{0.3f, 0.3f, 0.3f, 0}, {0.7f, 0.7f, 0.7f, 0}};
    ShiftPixelBlock(clear.data(), 1, 2, 0.0f, -0.5f);
    EXPECT_EQ(clear[0].r, 0.3f); // alpha 0: the colour stays
    std::vector<QvlRgbaPixel> tiny = {{1, 0, 0, 1}};
    ShiftPixelBlock(tiny.data(), 1, 1, 1.0f / 2048, 0);
    EXPECT_EQ(tiny[0].a, 1.0f); // below 1/1024: left alone
}

// The block moved the long way: every row along x, then every column along y, each pixel
// from a copy of the old values.
std::vector<QvlRgbaPixel> ReferenceShift(std::vector<QvlRgbaPixel> b, int32_t w, int32_t h,
                                         float dx, float dy) {
    auto blend = [](QvlRgbaPixel s, QvlRgbaPixel n, float f) {
        const float a = (1 - f) * s.a + f * n.a;
        if (a > 0) {
            s.r = (s.r * (1 - f) * s.a + n.r * f * n.a) / a;
            s.g = (s.g * (1 - f) * s.a + n.g * f * n.a) / a;
            s.b = (s.b * (1 - f) * s.a + n.b * f * n.a) / a;
        }
        s.a = a;
        return s;
    };
    const QvlRgbaPixel clear = {0, 0, 0, 0};
    std::vector<QvlRgbaPixel> old = b;
    for (int32_t r = 0; r < h && dx != 0; ++r) // an axis that does not move is left alone
        for (int32_t i = 0; i < w; ++i) {
            const int32_t j = dx > 0 ? i - 1 : i + 1;
            b[r * w + i] =
                blend(old[r * w + i], j < 0 || j >= w ? clear : old[r * w + j], std::fabs(dx));
        }
    old = b;
    for (int32_t r = 0; r < h && dy != 0; ++r)
        for (int32_t i = 0; i < w; ++i) {
            const int32_t j = dy > 0 ? r - 1 : r + 1;
            b[r * w + i] =
                blend(old[r * w + i], j < 0 || j >= h ? clear : old[j * w + i], std::fabs(dy));
        }
    return b;
}

TEST_F(BrushTipTest, ShiftPixelBlockMatchesRowsThenColumnsInEveryDirection) {
    for (auto [w, h] : {std::pair{7, 5}, {13, 6}, {4, 3}, {1, 2}}) {
        std::vector<QvlRgbaPixel> start;
        for (int32_t i = 0; i < w * h; ++i)
            start.push_back({float(i % 5) * 0.25f, float(i % 3) * 0.5f, float(i % 7) / 7.0f,
                             i % 4 == 0 ? 0.0f : float(i % 9) / 8.0f});
        for (auto [dx, dy] : {std::pair{0.3f, 0.6f},
                              {-0.3f, 0.6f},
                              {0.3f, -0.6f},
                              {-0.7f, -0.2f},
                              {0.4f, 0.0f},
                              {0.0f, -0.45f}}) {
            std::vector<QvlRgbaPixel> got = start;
            ShiftPixelBlock(got.data(), w, h, dx, dy);
            const std::vector<QvlRgbaPixel> want = ReferenceShift(start, w, h, dx, dy);
            for (int32_t i = 0; i < w * h; ++i) {
                EXPECT_EQ(got[i].a, want[i].a) << dx << " " << dy << " at " << i;
                EXPECT_EQ(got[i].r, want[i].r) << dx << " " << dy << " at " << i;
                EXPECT_EQ(got[i].b, want[i].b) << dx << " " << dy << " at " << i;
            }
        }
    }
}

} // namespace
