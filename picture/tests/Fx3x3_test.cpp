/*
 * Checks the 3 x 3 neighbourhood kernels against slow references that work out one pixel at a
 * time, with sums in double. ForEveryCanvas hands random canvases of several sizes and wrap
 * settings to a test body, with two rectangles for each. The body runs kernels through
 * FxForEachWrappedPiece into separate outputs filled with a marker, then compares covered pixels
 * with the reference and the others with the marker. Later tests use numbers worked out by hand.
 * The reference reads the math tables, so the fixture fills them before a test body runs.
 */
#include "picture/FxBlur.h"
#include "picture/QvlMath.h"
#include "FxTestPixels.h"

#include <algorithm>
#include <cfloat>
#include <random>

namespace {

// --- A slow reference: every pixel by the general rule, with the stated exceptions -------

struct Neighbour {
    // False for a position off an edge that does not repeat. index stays inside the canvas even
    // then, because MeanColour forms its pixel reference before it tests this flag.
    bool present;
    int index;
    double w;
};

// Neighbours in the kernels' order: the row above, left, right, the row below.
std::vector<Neighbour> NeighboursOf(int x, int y, int cw, int ch, bool wx, bool wy) {
    const double diagonal = 1.0 / MathRootTable()[0];
    std::vector<Neighbour> out;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            int nx = x + dx, ny = y + dy;
            bool ok = true;
            // The comma puts both assignments under the if, so the column is folded back whether
            // or not x repeats. At x = 0 on a repeating canvas 2 wide, nx = -1 becomes (-1 + 2) %
            // 2 = 1, the same pixel as nx = 1, which is then counted twice. On a canvas 1 wide a
            // pixel can be its own neighbour.
            if (nx < 0 || nx >= cw) ok = wx, nx = (nx % cw + cw) % cw;
            if (ny < 0 || ny >= ch) ok = ok && wy, ny = (ny % ch + ch) % ch;
            out.push_back({ok, ny * cw + nx, (dx != 0 && dy != 0) ? diagonal : 1.0});
        }
    }
    return out;
}

struct Canvas {
    int cw, ch;
    bool wx, wy;
    std::vector<Px> colour;
    std::vector<float> mono;
};

// Goes by position alone: the outer pixels of a repeating canvas count as border too, and RefEdge
// leaves them unclamped.
bool OnBorder(const Canvas& c, int x, int y) {
    return x == 0 || y == 0 || x == c.cw - 1 || y == c.ch - 1;
}

// The alpha-weighted neighbour mean; false when no neighbour has alpha above 0.
bool MeanColour(const Canvas& c, const std::vector<Neighbour>& nb, double m[3]) {
    double aw = 0, s[3] = {0, 0, 0};
    for (const Neighbour& n : nb) {
        const Px& q = c.colour[n.index];
        if (!n.present || !(q.a > 0)) continue;
        double a = double(q.a) * n.w;
        aw += a;
        s[0] += double(q.r) * a;
        s[1] += double(q.g) * a;
        s[2] += double(q.b) * a;
    }
    // Also runs with aw = 0. m then holds no usable numbers, so callers test the result before
    // they read it.
    for (int i = 0; i < 3; ++i) m[i] = s[i] / aw;
    return aw > 0;
}

Px RefSharpen(const Canvas& c, int x, int y, float k, Px old) {
    const Px p = c.colour[y * c.cw + x];
    if (c.cw == 1 && c.ch == 1) return {old.r, old.g, old.b, 0.0f};
    if (!(p.a > 0)) return {0, 0, 0, 0};
    double m[3];
    if (!MeanColour(c, NeighboursOf(x, y, c.cw, c.ch, c.wx, c.wy), m)) return p;
    auto f = [&](float v, double mean) {
        return QvlClampToLimits(float((v - mean) * double(k) + mean), -FLT_MAX, FLT_MAX);
    };
    return {f(p.r, m[0]), f(p.g, m[1]), f(p.b, m[2]), p.a};
}

Px RefLaplace(const Canvas& c, int x, int y) {
    const Px p = c.colour[y * c.cw + x];
    if (c.cw == 1 && c.ch == 1) return {0, 0, 0, p.a};
    if (!(p.a > 0)) return {0, 0, 0, 0};
    double m[3];
    if (!MeanColour(c, NeighboursOf(x, y, c.cw, c.ch, c.wx, c.wy), m)) return {0, 0, 0, p.a};
    return {float(p.r - m[0]), float(p.g - m[1]), float(p.b - m[2]), p.a};
}

// The larger of two differences: the biggest channel difference from the weighted mean, scaled by
// the pixel's alpha, and the difference between its alpha and the mean alpha around it. The second
// part lets a clear pixel score as well.
float RefEdge(const Canvas& c, int x, int y) {
    if (c.cw == 1 && c.ch == 1) return 0.0f;
    const Px p = c.colour[y * c.cw + x];
    auto nb = NeighboursOf(x, y, c.cw, c.ch, c.wx, c.wy);
    double e = 0, m[3];
    if (p.a > 0 && MeanColour(c, nb, m)) {
        e = std::max({std::fabs(p.r - m[0]) * p.a, std::fabs(p.g - m[1]) * p.a,
                      std::fabs(p.b - m[2]) * p.a});
    }
    // Unlike MeanColour, this takes in neighbours with alpha 0 or below. sw cannot be 0: on a
    // canvas larger than 1 x 1 a pixel has a side neighbour inside it.
    double sa = 0, sw = 0;
    for (const Neighbour& n : nb) {
        if (!n.present) continue;
        sa += double(c.colour[n.index].a) * n.w;
        sw += n.w;
    }
    double d = std::fabs(p.a - sa / sw);
    float v = float(std::max(d, e));
    // v is not negative here, so just the upper bound of the clamp has an effect.
    return OnBorder(c, x, y) ? v : std::clamp(v, 0.0f, 1.0f);
}

enum class Mono { Max, Min, Higher, Blur };

// Max and Min start from the centre and ignore the weights. Higher averages the neighbours
// strictly above the centre: 0.2 with two higher side neighbours, 0.5 and 0.8, gives 0.65. Blur
// gives the centre weight 1 and divides by the weights present, so a border pixel is not darkened.
float RefMono(const Canvas& c, int x, int y, Mono kind) {
    if (c.cw == 1 && c.ch == 1) return 0.0f;
    const float v = c.mono[y * c.cw + x];
    auto nb = NeighboursOf(x, y, c.cw, c.ch, c.wx, c.wy);
    float best = v;
    double s = 0, sw = 0;
    for (const Neighbour& n : nb) {
        if (!n.present) continue;
        float q = c.mono[n.index];
        if (kind == Mono::Max && q > best) best = q;
        if (kind == Mono::Min && q < best) best = q;
        if (kind == Mono::Higher && q > v) s += double(q) * n.w, sw += n.w;
        if (kind == Mono::Blur) s += double(q) * n.w, sw += n.w;
    }
    if (kind == Mono::Higher) return sw > 0 ? float(s / sw) : v;
    if (kind == Mono::Blur) return float((double(v) + s) / (1.0 + sw));
    return best;
}

// --- Random canvases, every wrap combination, whole canvas and wrapped sub-rectangles ----

Canvas MakeCanvas(std::mt19937& rng, int cw, int ch, bool wx, bool wy) {
    std::uniform_real_distribution<float> value(-0.5f, 1.5f);
    std::uniform_int_distribution<int> pick(0, 5);
    Canvas c{cw, ch, wx, wy, {}, {}};
    for (int i = 0; i < cw * ch; ++i) {
        float a = value(rng);
        int p = pick(rng);
        if (p == 0) a = 0; // transparent
        if (p == 1) a = 1; // opaque
        c.colour.push_back({value(rng), value(rng), value(rng), a});
        // Exact ones and zeros make equal neighbours likely, which puts the strict comparisons in
        // RefMono to use.
        c.mono.push_back(p == 2 ? 1.0f : (p == 3 ? 0.0f : value(rng)));
    }
    return c;
}

struct Size {
    int cw, ch;
};
const Size kSizes[] = {{1, 1}, {2, 2}, {1, 3}, {3, 1}, {2, 5}, {7, 5}, {5, 4}, {9, 6}};

// One generator with a fixed seed serves the whole run, so canvases differ from one another yet a
// failure can be repeated.
template <typename Body> void ForEveryCanvas(Body body) {
    std::mt19937 rng(1234);
    for (Size s : kSizes) {
        for (int wrap = 0; wrap < 4; ++wrap) {
            const bool wx = wrap & 1, wy = wrap & 2;
            Canvas c = MakeCanvas(rng, s.cw, s.ch, wx, wy);
            // The whole canvas, then a rectangle that runs past the bottom right corner.
            const QvlWrapRect rects[] = {
                {s.cw, s.ch, 0, 0, s.cw, s.ch, uint8_t(wx), uint8_t(wy), nullptr},
                {s.cw, s.ch, s.cw - 1, s.ch - 1, 2, 3, uint8_t(wx), uint8_t(wy), nullptr},
            };
            for (const QvlWrapRect& r : rects) {
                SCOPED_TRACE(::testing::Message() << s.cw << "x" << s.ch << " wrap " << wrap
                                                  << " rect at " << r.x << "," << r.y);
                body(c, r);
            }
        }
    }
}

class NeighbourhoodTest : public ::testing::Test {
protected:
    void SetUp() override { InitMathTables(this); }
};

TEST_F(NeighbourhoodTest, ColourKernelsMatchTheGeneralRule) {
    ForEveryCanvas([](Canvas& c, const QvlWrapRect& r) {
        const Px sentinel{7, 7, 7, 7};
        auto covered = Covered(r);
        FxSharpenParams k{1.75f};
        std::vector<Px> sharp(c.colour.size(), sentinel), lap(c.colour.size(), sentinel);
        // After the rectangle come colour in, colour out, mono in and mono out, with null for
        // planes the kernel does not use.
        FxForEachWrappedPiece(FxRow_Sharpen3x3, &k, r, c.colour.data(), sharp.data(), nullptr,
                              nullptr);
        FxForEachWrappedPiece(FxRow_Laplace3x3, nullptr, r, c.colour.data(), lap.data(), nullptr,
                              nullptr);
        std::vector<float> edge(c.colour.size(), 7.0f);
        FxForEachWrappedPiece(FxRow_EdgeStrengthToMono, nullptr, r, c.colour.data(), nullptr,
                              nullptr, edge.data());
        for (int y = 0; y < c.ch; ++y) {
            for (int x = 0; x < c.cw; ++x) {
                const size_t i = size_t(y) * c.cw + x;
                SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
                if (!covered[i]) {
                    ExpectSameBits(sharp[i], sentinel);
                    ExpectSameBits(lap[i], sentinel);
                    EXPECT_EQ(edge[i], 7.0f);
                    continue;
                }
                // sharp was filled with the sentinel, so on a 1 x 1 canvas the expected pixel is
                // 7, 7, 7 with alpha 0.
                ExpectSameBits(sharp[i], RefSharpen(c, x, y, k.intensity, sentinel));
                ExpectSameBits(lap[i], RefLaplace(c, x, y));
                // Exact equality: a change of precision or of summing order on one side can fail
                // here even when the formula stays the same.
                EXPECT_EQ(edge[i], RefEdge(c, x, y));
            }
        }
    });
}

TEST_F(NeighbourhoodTest, MonoKernelsMatchTheGeneralRule) {
    const struct {
        QvlPieceKernel kernel;
        Mono kind;
    } kernels[] = {{FxRow_Max3x3Mono, Mono::Max},
                   {FxRow_Min3x3Mono, Mono::Min},
                   {FxRow_MeanOfHigherNeighboursMono, Mono::Higher},
                   {FxRow_Blur3x3Mono, Mono::Blur}};
    ForEveryCanvas([&](Canvas& c, const QvlWrapRect& r) {
        auto covered = Covered(r);
        for (const auto& k : kernels) {
            SCOPED_TRACE(int(k.kind));
            std::vector<float> out(c.mono.size(), 7.0f);
            FxForEachWrappedPiece(k.kernel, nullptr, r, nullptr, nullptr, c.mono.data(),
                                  out.data());
            for (int y = 0; y < c.ch; ++y)
                for (int x = 0; x < c.cw; ++x) {
                    const size_t i = size_t(y) * c.cw + x;
                    EXPECT_EQ(out[i], covered[i] ? RefMono(c, x, y, k.kind) : 7.0f)
                        << "pixel " << x << "," << y;
                }
        }
    });
}

// --- The cases worked out by hand -------------------------------------------------------

QvlWrapRect Whole(int cw, int ch, bool wx = false, bool wy = false) {
    return QvlWrapRect{cw, ch, 0, 0, cw, ch, uint8_t(wx), uint8_t(wy), nullptr};
}

TEST_F(NeighbourhoodTest, GrowAndShrinkASinglePixel) {
    std::vector<float> sel(25, 1.0f), out(25, 5.0f);
    sel[12] = 0.0f; // one selected pixel in the middle of 5 x 5
    FxForEachWrappedPiece(FxRow_Max3x3Mono, nullptr, Whole(5, 5), nullptr, nullptr, sel.data(),
                          out.data());
    EXPECT_EQ(out[12], 1.0f);
    // Selected means 0 in this test, so the maximum shrinks the selection and the minimum grows
    // it. This call reads sel again, not the shrunk result.
    FxForEachWrappedPiece(FxRow_Min3x3Mono, nullptr, Whole(5, 5), nullptr, nullptr, sel.data(),
                          out.data());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            bool near = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1;
            EXPECT_EQ(out[y * 5 + x], near ? 0.0f : 1.0f) << x << "," << y;
        }
}

TEST_F(NeighbourhoodTest, BlurDivisors) {
    const double d = 1.0 / MathRootTable()[0];
    std::vector<float> in(16, 0.0f), out(16);
    in[0] = 1.0f; // corner of a 4 x 4 canvas
    in[5] = 1.0f; // its diagonal neighbour, an interior pixel
    FxForEachWrappedPiece(FxRow_Blur3x3Mono, nullptr, Whole(4, 4), nullptr, nullptr, in.data(),
                          out.data());
    // Pixel 0 sees itself and pixel 5, hence 1 + d on top. Pixel 5, at column 1, row 1, sees the
    // same two but has its eight neighbours on the canvas, so its divisor is 1 + 4 + 4 * d.
    EXPECT_FLOAT_EQ(out[0], float((1.0 + d) / (1 + 1 + 1 + d))); // centre, two sides, one corner
    EXPECT_FLOAT_EQ(out[5], float((1.0 + d) / (5 + 4 * d)));
    EXPECT_FLOAT_EQ(out[15], 0.0f);
}

TEST_F(NeighbourhoodTest, Blur3x3KeepsAUniformArea) {
    // The border divisors renormalise, so no edge darkens, wrapping or not.
    const int sizes[][2] = {{2, 2}, {7, 5}};
    for (const auto& s : sizes)
        for (int wrap = 0; wrap < 4; ++wrap) {
            SCOPED_TRACE(::testing::Message() << s[0] << "x" << s[1] << " wrap " << wrap);
            std::vector<float> in(size_t(s[0] * s[1]), 0.625f), out(in.size(), 9.0f);
            FxForEachWrappedPiece(FxRow_Blur3x3Mono, nullptr, Whole(s[0], s[1], wrap & 1, wrap & 2),
                                  nullptr, nullptr, in.data(), out.data());
            for (float v : out) EXPECT_NEAR(v, 0.625f, 1e-6f);
        }
}

TEST_F(NeighbourhoodTest, EdgeStrengthCases) {
    std::vector<Px> px(25, Px{0.3f, 0.6f, 0.9f, 1.0f});
    std::vector<float> out(25, 9.0f);
    FxForEachWrappedPiece(FxRow_EdgeStrengthToMono, nullptr, Whole(5, 5), px.data(), nullptr,
                          nullptr, out.data());
    // The mean is a double quotient, so "no edge" is 0 to within its rounding.
    for (float v : out) EXPECT_NEAR(v, 0.0f, 1e-12f);
    px[12] = {0.3f, 0.6f, 0.9f, 0.0f}; // a hole: colour edge 0, alpha edge 1
    FxForEachWrappedPiece(FxRow_EdgeStrengthToMono, nullptr, Whole(5, 5), px.data(), nullptr,
                          nullptr, out.data());
    EXPECT_FLOAT_EQ(out[12], 1.0f);
}

TEST_F(NeighbourhoodTest, EdgeStrengthUnclampedOnlyOnTheBorder) {
    // A bright pixel among dim ones: the colour edge goes far above 1.
    std::vector<Px> px(9, Px{0, 0, 0, 1});
    // With d as the diagonal weight, the centre differs from its mean by 10 - 10d / (4 + 4d),
    // which is above 7.5 and is cut to 1. The corner has two dark sides and the bright centre, so
    // it keeps 20 / (2 + d).
    px[0] = px[4] = {10, 0, 0, 1};
    std::vector<float> out(9);
    FxForEachWrappedPiece(FxRow_EdgeStrengthToMono, nullptr, Whole(3, 3), px.data(), nullptr,
                          nullptr, out.data());
    EXPECT_EQ(out[4], 1.0f);
    EXPECT_GT(out[0], 1.0f);
}

TEST_F(NeighbourhoodTest, OnePixelCanvasExceptions) {
    for (int wrap = 0; wrap < 4; ++wrap) {
        QvlWrapRect r = Whole(1, 1, wrap & 1, wrap & 2);
        Px in{0.5f, 0.25f, 0.75f, 0.5f};
        Px out{1, 2, 3, 4};
        FxSharpenParams k{2};
        FxForEachWrappedPiece(FxRow_Sharpen3x3, &k, r, &in, &out, nullptr, nullptr);
        ExpectSameBits(out, {1, 2, 3, 0});
        FxForEachWrappedPiece(FxRow_Laplace3x3, nullptr, r, &in, &out, nullptr, nullptr);
        ExpectSameBits(out, {0, 0, 0, 0.5f});
        float m = 0.4f, o = 9;
        FxForEachWrappedPiece(FxRow_Blur3x3Mono, nullptr, r, nullptr, nullptr, &m, &o);
        EXPECT_EQ(o, 0.0f);
        // Set again so that a kernel that writes nothing cannot pass on the 0 left by the blur.
        o = 9;
        FxForEachWrappedPiece(FxRow_EdgeStrengthToMono, nullptr, r, &in, nullptr, nullptr, &o);
        EXPECT_EQ(o, 0.0f);
    }
}

TEST_F(NeighbourhoodTest, SharpenKeepsUniformAreaAndClears) {
    std::vector<Px> px(16, Px{0.2f, 0.4f, 0.6f, 0.8f}), out(16);
    px[3].a = 0;
    px[3].r = 5;
    FxSharpenParams k{3};
    FxForEachWrappedPiece(FxRow_Sharpen3x3, &k, Whole(4, 4, true, true), px.data(), out.data(),
                          nullptr, nullptr);
    // Pixel 10 is at column 2, row 2, where the neighbours match it: (v - mean) * 3 + mean gives
    // back v up to rounding.
    ExpectPixel(out[10], {0.2f, 0.4f, 0.6f, 0.8f});
    ExpectSameBits(out[3], {0, 0, 0, 0});
}

} // namespace
