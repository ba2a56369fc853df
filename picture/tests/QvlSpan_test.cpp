/*
 * Checks how a rectangle on a canvas is cut into pieces that lie wholly inside it, either wrapping
 * round an axis or clipping at it. Recording callbacks collect what the two walkers hand out, and
 * a table of rectangles gives the expected pieces in calling order. Further tests look at the
 * pointers that spans and pieces carry, and at the colour limit clamp.
 */
#include "picture/QvlSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Piece {
    int x, y, w, h;
    // Lets whole vectors of pieces be compared at once, order included.
    bool operator==(const Piece&) const = default;
};

struct Recorded {
    std::vector<Piece> pieces;
    std::vector<QvlSpan> spans;
};

// Copies the values out during the call, so nothing depends on how long the piece itself lives.
void RecordPiece(QvlWrapPiece* p, void* params) {
    static_cast<Recorded*>(params)->pieces.push_back({p->x, p->y, p->width, p->height});
}

void RecordSpan(QvlSpan* s, void* params) {
    static_cast<Recorded*>(params)->spans.push_back(*s);
}

// An empty list of expected pieces means that the callback must not be called at all.
struct CutCase {
    const char* name;
    QvlWrapRect rect;
    std::vector<Piece> expected;
};

// Canvas 10 x 8 unless a case says otherwise.
QvlWrapRect Rect(int x, int y, int w, int h, bool wx, bool wy, int cw = 10, int ch = 8) {
    // The record takes the canvas size first and the rectangle after it, the other way round from
    // this helper's arguments.
    return QvlWrapRect{cw, ch, x, y, w, h, uint8_t(wx), uint8_t(wy), nullptr};
}

class CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTest, PiecesInCallingOrder) {
    const CutCase& c = GetParam();
    Recorded r;
    // The buffers may be null here because the callback reads only the geometry.
    FxForEachWrappedPiece(RecordPiece, &r, c.rect, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(r.pieces, c.expected);
    Recorded s;
    FxForEachRgbaSpan(RecordSpan, &s, c.rect, nullptr, nullptr, nullptr, nullptr);
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(s.spans.size(), c.expected.size());
    for (size_t i = 0; i < s.spans.size(); ++i) {
        EXPECT_EQ(s.spans[i].width, c.expected[i].w);
        EXPECT_EQ(s.spans[i].rows, c.expected[i].h);
        // The gap is what remains of a canvas row after the span, the step from the end of one row
        // to the start of the next: 10 - 4 = 6 for a width of 4.
        EXPECT_EQ(s.spans[i].gap, c.rect.canvasWidth - c.expected[i].w);
    }
}

// A wrapping start is first brought onto the canvas, so -3 becomes 7 and 21 becomes 1 on a width
// of 10. What runs over the edge follows as a second piece, and with both axes wrapping the upper
// pieces come before the lower ones, each pair from the starting column first. A rectangle as wide
// as the canvas or wider is cut to one full row from 0, so no pixel is visited twice. The INT32
// cases keep start plus width from overflowing: INT32_MAX modulo 10 is 7, INT32_MIN modulo 8 is 0.
const CutCase kCutCases[] = {
    {"Inside", Rect(2, 3, 4, 2, false, false), {{2, 3, 4, 2}}},
    {"InsideWrapping", Rect(2, 3, 4, 2, true, true), {{2, 3, 4, 2}}},
    {"RightEdgeWraps", Rect(8, 1, 5, 2, true, false), {{8, 1, 2, 2}, {0, 1, 3, 2}}},
    {"MinusThreeIsWidthMinusThree", Rect(-3, 0, 2, 1, true, false), {{7, 0, 2, 1}}},
    {"TwoWidthsPlusOneIsOne", Rect(21, 0, 2, 1, true, false), {{1, 0, 2, 1}}},
    {"MinusThreeRunningOver", Rect(-3, 0, 5, 1, true, false), {{7, 0, 3, 1}, {0, 0, 2, 1}}},
    {"FullWidthCoversOnce", Rect(7, 0, 10, 1, true, false), {{0, 0, 10, 1}}},
    {"WiderThanCanvasCoversOnce", Rect(-4, 0, 25, 1, true, false), {{0, 0, 10, 1}}},
    {"ClippedLeft", Rect(-3, 0, 10, 1, false, false), {{0, 0, 7, 1}}},
    {"ClippedRight", Rect(6, 0, 10, 1, false, false), {{6, 0, 4, 1}}},
    {"OutsideRight", Rect(10, 0, 3, 1, false, false), {}},
    {"OutsideLeft", Rect(-5, 0, 5, 1, false, false), {}},
    {"OutsideBelow", Rect(0, 8, 3, 2, false, false), {}},
    {"ZeroWidth", Rect(1, 1, 0, 3, true, true), {}},
    {"NegativeHeight", Rect(1, 1, 3, -2, true, true), {}},
    {"VerticalWrapOnly", Rect(1, 6, 2, 4, false, true), {{1, 6, 2, 2}, {1, 0, 2, 2}}},
    {"CornerBothWays",
     Rect(8, 6, 4, 3, true, true),
     {{8, 6, 2, 2}, {0, 6, 2, 2}, {8, 0, 2, 1}, {0, 0, 2, 1}}},
    {"CornerFromNegative",
     Rect(-1, -2, 3, 4, true, true),
     {{9, 6, 1, 2}, {0, 6, 2, 2}, {9, 0, 1, 2}, {0, 0, 2, 2}}},
    {"WrapXClipY", Rect(8, -1, 4, 3, true, false), {{8, 0, 2, 2}, {0, 0, 2, 2}}},
    {"ZeroCanvasWrapping", Rect(0, 0, 3, 3, true, true, 0, 0), {}},
    {"ZeroCanvasWidthWrapping", Rect(0, 0, 3, 3, true, false, 0, 8), {}},
    {"ZeroCanvasNotWrapping", Rect(0, 0, 3, 3, false, false, 0, 8), {}},
    {"HugeWidthNoOverflow", Rect(5, 0, INT32_MAX, 1, false, false), {{5, 0, 5, 1}}},
    {"HugeStartWrapping", Rect(INT32_MAX, INT32_MIN, 3, 2, true, true), {{7, 0, 3, 2}}},
    {"MinStartClipped", Rect(INT32_MIN, 0, INT32_MAX, 1, false, false), {}},
};

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Span, CutTest, ::testing::ValuesIn(kCutCases),
                         [](const auto& c) { return std::string(c.param.name); });

// Each span pointer is already moved to the span's first pixel, at row * 10 + column in its
// buffer. The corner rectangle gives 68, 60, 8 and 0.
TEST(SpanEngine, SpanPointersIndexEachBuffer) {
    std::vector<QvlRgbaPixel> src(80), dst(80);
    std::vector<float> mask(80), aux(80);
    Recorded r;
    FxForEachRgbaSpan(RecordSpan, &r, Rect(8, 6, 4, 3, true, true), src.data(), dst.data(),
                      mask.data(), aux.data());
    ASSERT_EQ(r.spans.size(), 4u);
    const size_t index[4] = {6 * 10 + 8, 6 * 10 + 0, 0 * 10 + 8, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.spans[i].source, src.data() + index[i]);
        EXPECT_EQ(r.spans[i].destination, dst.data() + index[i]);
        EXPECT_EQ(r.spans[i].mask, mask.data() + index[i]);
        EXPECT_EQ(r.spans[i].aux, aux.data() + index[i]);
    }
}

// A missing buffer must stay null and not become null plus an offset, so a callback can test for
// it. The present one starts at 2 * 10 + 3 = 23.
TEST(SpanEngine, AbsentBuffersStayNull) {
    std::vector<QvlRgbaPixel> dst(80);
    Recorded r;
    FxForEachRgbaSpan(RecordSpan, &r, Rect(3, 2, 2, 2, false, false), nullptr, dst.data(), nullptr,
                      nullptr);
    ASSERT_EQ(r.spans.size(), 1u);
    EXPECT_EQ(r.spans[0].source, nullptr);
    EXPECT_EQ(r.spans[0].destination, dst.data() + 23);
    EXPECT_EQ(r.spans[0].mask, nullptr);
    EXPECT_EQ(r.spans[0].aux, nullptr);
}

// Unlike spans, pieces keep the base pointers of the whole canvas together with its size and wrap
// flags, so a callback can also reach pixels outside its piece, as a 3x3 filter must.
TEST(SpanEngine, PiecesCarryWholeCanvasBasesAndFlags) {
    std::vector<float> mask(80), aux(80);
    std::vector<QvlWrapPiece> seen;
    auto k = [](QvlWrapPiece* p, void* params) {
        static_cast<std::vector<QvlWrapPiece>*>(params)->push_back(*p);
    };
    FxForEachWrappedPiece(k, &seen, Rect(9, 0, 3, 1, true, false), nullptr, nullptr, mask.data(),
                          aux.data());
    // Column 9 makes the first piece and columns 0 and 1 the second.
    ASSERT_EQ(seen.size(), 2u);
    for (const QvlWrapPiece& p : seen) {
        EXPECT_EQ(p.mask, mask.data());
        EXPECT_EQ(p.aux, aux.data());
        EXPECT_EQ(p.source, nullptr);
        EXPECT_EQ(p.canvasWidth, 10);
        EXPECT_EQ(p.canvasHeight, 8);
        EXPECT_EQ(p.wrapX, 1);
        EXPECT_EQ(p.wrapY, 0);
    }
}

// Infinities are pulled to the nearest finite limit, while a NaN passes through unchanged. The
// global limits start at the full float range, so with them finite colours are not altered.
TEST(SpanEngine, ColourLimitClampForm) {
    EXPECT_EQ(QvlClampToLimits(INFINITY, -FLT_MAX, FLT_MAX), FLT_MAX);
    EXPECT_EQ(QvlClampToLimits(-INFINITY, -FLT_MAX, FLT_MAX), -FLT_MAX);
    EXPECT_EQ(QvlClampToLimits(3.5f, -FLT_MAX, FLT_MAX), 3.5f);
    EXPECT_TRUE(std::isnan(QvlClampToLimits(NAN, -FLT_MAX, FLT_MAX)));
    EXPECT_EQ(gQvlColourLow, -FLT_MAX);
    EXPECT_EQ(gQvlColourHigh, FLT_MAX);
}

} // namespace
