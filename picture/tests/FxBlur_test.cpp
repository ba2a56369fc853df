/*
 * Checks the one-axis convolution passes and the Gaussian blur built on them. RefPass applies a
 * per-pixel rule to an untouched copy of the input, and the in-place passes have to give the same
 * bits. The two passes then serve as the reference for the blur: bit for bit with longer kernels,
 * within a small tolerance with short ones. Other tests cover thread counts, uniform areas, alpha
 * weighting, repeating edges and failed allocations. Weights and scratch memory come from the
 * KivHandle table, which the fixture sets up first and empties at the end.
 */
#include "picture/FxBlur.h"
#include "picture/QvlMath.h"
#include "picture/QvlPool.h"
#include "FxTestPixels.h"

#include <random>

namespace {

// --- A slow reference pass: each output pixel straight from the rule, over the input as it
// was (every line is read whole before it is written) -----------------------------------

struct Grid {
    int cw, ch;
    bool wx, wy;
};

// Index of tap position t on a line of n, or -1 when it is off a non-repeating line.
int TapIndex(int t, int n, bool wrap) {
    // The second % brings negative remainders into range and copes with kernels several lines
    // long: t = -30 on a line of 4 gives -2, then 2. Without wrapping the same t gives -1 and the
    // tap is dropped.
    if (wrap) return ((t % n) + n) % n;
    return (t < 0 || t >= n) ? -1 : t;
}

// One output pixel of a colour pass. Tap n / 2 lies on the pixel itself, so 5 taps cover along - 2
// to along + 2. Colours are weighted by tap weight times alpha and divided by the sum s of those
// products, so transparent pixels do not tint the result.
Px RefColourTap(const std::vector<Px>& in, const Grid& g, int x, int y, bool horizontal,
                const std::vector<double>& w) {
    const int n = int(w.size()), along = horizontal ? x : y, len = horizontal ? g.cw : g.ch;
    const bool wrap = horizontal ? g.wx : g.wy;
    double s = 0, r = 0, gg = 0, b = 0, kept = 0;
    for (int k = 0; k < n; ++k) {
        int t = TapIndex(along - n / 2 + k, len, wrap);
        if (t < 0) continue;
        // Counted before the alpha test on purpose: a clear pixel on the line lowers the resulting
        // alpha, while a tap off the line does not.
        kept += w[k];
        const Px& p = in[horizontal ? y * g.cw + t : t * g.cw + x];
        if (!(p.a > 0)) continue;
        double wa = w[k] * double(p.a);
        s += wa;
        r += double(p.r) * wa;
        gg += double(p.g) * wa;
        b += double(p.b) * wa;
    }
    if (!(s > 0)) return {0, 0, 0, 0};
    // Off a non-repeating edge the missing weight is divided out: weights 0.25, 0.5, 0.25 at x = 0
    // over opaque pixels give s = 0.75 and kept = 0.75, so alpha stays 1. A repeating line loses
    // no tap and is not divided, which matters for a bitwise comparison.
    return {float(r / s), float(gg / s), float(b / s), float(wrap ? s : s / kept)};
}

float RefMonoTap(const std::vector<float>& in, const Grid& g, int x, int y, bool horizontal,
                 const std::vector<double>& w) {
    const int n = int(w.size()), along = horizontal ? x : y, len = horizontal ? g.cw : g.ch;
    const bool wrap = horizontal ? g.wx : g.wy;
    double t = 0, kept = 0;
    for (int k = 0; k < n; ++k) {
        int i = TapIndex(along - n / 2 + k, len, wrap);
        if (i < 0) continue;
        kept += w[k];
        float v = in[horizontal ? y * g.cw + i : i * g.cw + x];
        if (v > 0) t += w[k] * double(v);
    }
    if (wrap) return float(t);
    // The tap on the pixel itself is on the line, so kept is above 0 with the positive weights
    // used here. Values of 0 or below add nothing to t but still count in kept.
    return t > 0 ? float(t / kept) : 0.0f;
}

template <typename P, typename Tap>
std::vector<P> RefPass(const std::vector<P>& in, const QvlWrapRect& r, bool horizontal,
                       const std::vector<double>& w, Tap tap) {
    Grid g{r.canvasWidth, r.canvasHeight, bool(r.wrapX), bool(r.wrapY)};
    // Starts as a copy so that uncovered pixels keep their input, while tap reads in, which this
    // pass does not change.
    std::vector<P> out = in;
    auto covered = Covered(r);
    for (int y = 0; y < g.ch; ++y)
        for (int x = 0; x < g.cw; ++x)
            if (covered[size_t(y) * g.cw + x])
                out[size_t(y) * g.cw + x] = tap(in, g, x, y, horizontal, w);
    return out;
}

class BlurTest : public ::testing::Test {
protected:
    void SetUp() override {
        KivHandle_InitTable();
        InitMathTables(this);
        // The table has to be set up before this first allocation. 64 pixels hold the longest line
        // used with it, 40 pixels, and more than one of the shorter ones.
        scratch = KivHandle_Alloc(64 * sizeof(Px));
    }
    void TearDown() override { KivHandle_FreeAll(); }
    KivHandle scratch = nullptr;
};

// Positive weights that add up to 1 apart from rounding. They are not symmetric, so a pass that
// ran its kernel backwards would be caught.
std::vector<double> RandomWeights(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> d(0.05, 1.0);
    std::vector<double> w(n);
    double sum = 0;
    for (double& v : w) sum += v = d(rng);
    for (double& v : w) v /= sum;
    return w;
}

struct PassCase {
    int cw, ch;
    QvlWrapRect rect(bool wx, bool wy, int x, int y, int w, int h) const {
        return {cw, ch, x, y, w, h, uint8_t(wx), uint8_t(wy), nullptr};
    }
};

TEST_F(BlurTest, PassesMatchTheRuleOnRandomCanvases) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> value(-0.5f, 1.5f);
    // Small canvases, and some with more lines than a block holds and kernels longer than
    // the lines.
    const PassCase sizes[] = {{1, 1}, {2, 2}, {4, 3}, {7, 5}, {9, 1}, {1, 6}, {37, 23}, {19, 40}};
    for (PassCase s : sizes) {
        const bool large = s.cw * s.ch > 100;
        // The longest kernel is longer than the longest line in both groups: 61 taps against 40
        // pixels, and 13 against 9. With wrapping, one pixel is then read by several taps.
        const std::vector<int> tapCounts =
            large ? std::vector<int>{1, 5, 21, 61} : std::vector<int>{1, 3, 5, 9, 13};
        for (int wrap = 0; wrap < 4; ++wrap) {
            const bool wx = wrap & 1, wy = wrap & 2;
            // These start inside, at the last pixel and left of the canvas, and some are larger
            // than it. In the last one s.ch - 2 is 0 or negative on canvases of height 2 or 1, so
            // an empty rectangle has to succeed as well.
            const QvlWrapRect rects[] = {
                s.rect(wx, wy, 0, 0, s.cw, s.ch),
                s.rect(wx, wy, s.cw - 1, s.ch - 1, 3, 2), // past the bottom right corner
                s.rect(wx, wy, -2, 1, 3, 9),
                s.rect(wx, wy, s.cw / 2, 3, s.cw, s.ch - 2), // across the right edge
            };
            for (int taps : tapCounts) {
                auto w = RandomWeights(rng, taps);
                std::vector<Px> colour(size_t(s.cw) * s.ch);
                std::vector<float> mono(colour.size());
                for (size_t i = 0; i < colour.size(); ++i) {
                    float a = (i % 4 == 0) ? 0.0f : value(rng);
                    colour[i] = {value(rng), value(rng), value(rng), a};
                    mono[i] = value(rng);
                }
                for (const QvlWrapRect& r : rects) {
                    SCOPED_TRACE(::testing::Message() << s.cw << "x" << s.ch << " wrap " << wrap
                                                      << " taps " << taps << " rect " << r.x << ","
                                                      << r.y << " " << r.width << "x" << r.height);
                    // A scratch of one line exactly, and one that holds several columns.
                    const uint32_t line = uint32_t(std::max(s.cw, s.ch));
                    KivHandle tight = KivHandle_Alloc(line * uint32_t(sizeof(Px)));
                    KivHandle tightMono = KivHandle_Alloc(line * uint32_t(sizeof(float)));
                    // Bit 0 picks the direction and the upper half picks the scratch: 0 and 1 run
                    // vertical and horizontal with the wide one, 2 and 3 the same with the tight
                    // one. Each round starts from a fresh copy of the input, as the passes work in
                    // place.
                    for (int pass = 0; pass < 4; ++pass) {
                        const bool wide = pass < 2, horizontal = pass & 1;
                        KivHandle sc = wide ? scratch : tight;
                        KivHandle scMono = wide ? scratch : tightMono;
                        auto want = RefPass(colour, r, horizontal, w, RefColourTap);
                        auto got = colour;
                        auto colourPass =
                            horizontal ? FxConvolveRgbaHorizontal : FxConvolveRgbaVertical;
                        ASSERT_TRUE(colourPass(got.data(), s.cw, s.ch, r.x, r.y, r.width, r.height,
                                               r.wrapX, r.wrapY, taps, w.data(), sc));
                        for (size_t i = 0; i < got.size(); ++i) ExpectSameBits(got[i], want[i]);

                        auto wantMono = RefPass(mono, r, horizontal, w, RefMonoTap);
                        auto gotMono = mono;
                        auto monoPass =
                            horizontal ? FxConvolveMonoHorizontal : FxConvolveMonoVertical;
                        ASSERT_TRUE(monoPass(gotMono.data(), s.cw, s.ch, r.x, r.y, r.width,
                                             r.height, r.wrapX, r.wrapY, taps, w.data(), scMono));
                        for (size_t i = 0; i < gotMono.size(); ++i)
                            EXPECT_TRUE(SameFloat(gotMono[i], wantMono[i], 0)) << i;
                    }
                    KivHandle_Free(&tight);
                    KivHandle_Free(&tightMono);
                }
            }
        }
    }
}

TEST_F(BlurTest, PassRefusesAScratchTooSmall) {
    std::vector<Px> px(8 * 2, Px{1, 1, 1, 1});
    // One black pixel, because blurring a uniform canvas would change nothing and a pass that ran
    // by mistake would go unnoticed.
    px[3] = {0, 0, 0, 1};
    KivHandle small = KivHandle_Alloc(7 * sizeof(Px));
    const double w[3] = {0.25, 0.5, 0.25};
    auto before = px;
    EXPECT_FALSE(FxConvolveRgbaHorizontal(px.data(), 8, 2, 0, 0, 8, 2, 0, 0, 3, w, small));
    EXPECT_FALSE(FxConvolveRgbaHorizontal(px.data(), 8, 2, 0, 0, 8, 2, 0, 0, 3, w, nullptr));
    for (size_t i = 0; i < px.size(); ++i) ExpectSameBits(px[i], before[i]);
}

// Past the short kernels the blur is, bit for bit, the horizontal pass over the rectangle
// grown by half the vertical kernel, then the vertical pass over the rectangle.
TEST_F(BlurTest, GaussianBlurIsTheTwoPasses) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int wrap = 0; wrap < 4; ++wrap) {
        const bool wx = wrap & 1, wy = wrap & 2;
        const QvlWrapRect r{11, 9, 2, 3, 6, 4, uint8_t(wx), uint8_t(wy), nullptr};
        std::vector<Px> colour(99);
        std::vector<float> mono(99);
        for (size_t i = 0; i < colour.size(); ++i) {
            colour[i] = {value(rng), value(rng), value(rng), i % 3 ? value(rng) : 0.0f};
            mono[i] = value(rng);
        }
        int nx, ny;
        double *px, *py;
        KivHandle hx = MakeGaussianKernel(4.0f, 3.5f, &nx, &px);
        KivHandle hy = MakeGaussianKernel(3.5f, 3.5f, &ny, &py);
        std::vector<double> wxs(px, px + nx), wys(py, py + ny);
        // The vertical pass reads ny / 2 rows above and below the rectangle, and these must
        // already be blurred horizontally. With 7 taps, y = 3 and height 4 would become y = 0 and
        // height 10.
        QvlWrapRect grown = r;
        grown.y -= ny / 2;
        grown.height += 2 * (ny / 2);
        // The inner pass also changes the added rows, and the outer one does not restore them. The
        // loop below compares the whole canvas, so the blur is held to leaving those rows blurred
        // horizontally too.
        auto want =
            RefPass(RefPass(colour, grown, true, wxs, RefColourTap), r, false, wys, RefColourTap);
        auto wantMono =
            RefPass(RefPass(mono, grown, true, wxs, RefMonoTap), r, false, wys, RefMonoTap);
        QvlWrapRect rc = r;
        rc.pixels = colour.data();
        ASSERT_TRUE(FxGaussianBlurRgba(rc, 4.0f, 3.5f, 3.5f));
        QvlWrapRect rm = r;
        rm.pixels = mono.data();
        ASSERT_TRUE(FxGaussianBlurMono(rm, 4.0f, 3.5f, 3.5f));
        for (size_t i = 0; i < colour.size(); ++i) {
            ExpectSameBits(colour[i], want[i]);
            EXPECT_TRUE(SameFloat(mono[i], wantMono[i], 0)) << i;
        }
        KivHandle_Free(&hx);
        KivHandle_Free(&hy);
    }
    // The kernels made above are freed in each round, so a higher count would mean that a blur
    // kept a handle.
    EXPECT_EQ(KivHandle_CountLive(), 1u); // only the fixture's scratch
}

// --- Short kernels: one sweep in place of the two passes -------------------------------

// The two public passes as the blur ran them before the sweep: the reference.
std::vector<Px> TwoPasses(std::vector<Px> px, QvlWrapRect r, float rx, float ry) {
    int nx, ny;
    double *wx, *wy;
    KivHandle hx = MakeGaussianKernel(rx, 3.5f, &nx, &wx);
    KivHandle hy = MakeGaussianKernel(ry, 3.5f, &ny, &wy);
    KivHandle line = KivHandle_Alloc(uint32_t(std::max(r.canvasWidth, r.canvasHeight)) * 16);
    QvlWrapRect grown = r;
    grown.y -= ny / 2;
    grown.height += 2 * (ny / 2);
    EXPECT_TRUE(FxConvolveRgbaHorizontal(px.data(), r.canvasWidth, r.canvasHeight, grown.x, grown.y,
                                         grown.width, grown.height, r.wrapX, r.wrapY, nx, wx,
                                         line));
    EXPECT_TRUE(FxConvolveRgbaVertical(px.data(), r.canvasWidth, r.canvasHeight, r.x, r.y, r.width,
                                       r.height, r.wrapX, r.wrapY, ny, wy, line));
    KivHandle_Free(&line);
    KivHandle_Free(&hy);
    KivHandle_Free(&hx);
    return px;
}

// Colour in [0, 1]; alpha 0 on a quarter of the pixels, below 0 on a few, partly
// transparent elsewhere, and a clear block where the weight sums run out.
std::vector<Px> SweepFixture(int cw, int ch, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<Px> px(size_t(cw) * ch);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            // Out of eight kinds, 0 and 1 are clear, 2 has alpha -0.5, 3 is opaque and 4 to 7 are
            // random. On a 40 x 30 canvas the clear block below covers columns 10 to 19 and rows
            // 10 to 14.
            const uint32_t kind = rng() % 8;
            float a = kind < 2 ? 0.0f : kind == 2 ? -0.5f : kind == 3 ? 1.0f : value(rng);
            if (x >= cw / 4 && x < cw / 2 && y >= ch / 3 && y < ch / 2) a = 0.0f;
            px[size_t(y) * cw + x] = {value(rng), value(rng), value(rng), a};
        }
    return px;
}

struct SweepCase {
    int cw, ch, x, y, w, h;
    const char* what;
};

TEST_F(BlurTest, ShortKernelsMatchTheTwoPasses) {
    const SweepCase cases[] = {
        {40, 30, 0, 0, 40, 30, "whole canvas"},
        {23, 17, 0, 0, 10, 8, "touching the top left"},
        {23, 17, 15, 10, 8, 7, "touching the bottom right"},
        {23, 17, 18, 13, 12, 9, "past the bottom right: wraps or is clipped"},
        {23, 17, 6, 5, 1, 1, "one pixel"},
        {5, 4, 0, 0, 5, 4, "canvas smaller than the kernels"},
        {5, 40, 2, 3, 4, 30, "narrower than the kernels"},
        {40, 3, 7, 1, 20, 2, "shorter than the kernels"},
    };
    // Besides equal radii there are unequal ones and a radius of 0 on either axis, so a mix-up of
    // the axes would show.
    const float radii[][2] = {{1, 1}, {2, 2}, {3, 3}, {3, 0.5f}, {0, 2}, {1.5f, 0}};
    for (const SweepCase& c : cases) {
        const std::vector<Px> start = SweepFixture(c.cw, c.ch, uint32_t(c.cw * 100 + c.ch));
        for (int wrap = 0; wrap < 4; ++wrap)
            for (const auto& radius : radii) {
                SCOPED_TRACE(::testing::Message() << c.what << " wrap " << wrap << " radii "
                                                  << radius[0] << ", " << radius[1]);
                QvlWrapRect r{
                    c.cw, c.ch, c.x, c.y, c.w, c.h, uint8_t(wrap & 1), uint8_t(wrap >> 1), nullptr};
                const std::vector<Px> want = TwoPasses(start, r, radius[0], radius[1]);
                std::vector<Px> got = start;
                r.pixels = got.data();
                ASSERT_TRUE(FxGaussianBlurRgba(r, radius[0], radius[1], 3.5f));
                for (size_t i = 0; i < got.size(); ++i) {
                    // The sweep may round differently from two passes that store floats in
                    // between, hence the tolerance. Where the expected alpha is 0 the bits must
                    // match, so no trace of colour or alpha may be left in a clear pixel.
                    ExpectPixel(got[i], want[i], 1e-6f);
                    if (want[i].a == 0.0f) ExpectSameBits(got[i], want[i]);
                }
            }
    }
}

// Strips of rows run side by side; the cut must not show in the result.
TEST_F(BlurTest, ShortKernelsGiveTheSameBitsForAnyThreadCount) {
    const std::vector<Px> start = SweepFixture(61, 400, 3);
    QvlPool_SetBandPixels(64);
    for (int wrap = 0; wrap < 4; ++wrap)
        for (float radius : {1.0f, 2.0f, 3.0f}) {
            SCOPED_TRACE(::testing::Message() << "wrap " << wrap << " radius " << radius);
            std::vector<Px> first;
            // The run with one thread comes first and becomes the reference for 3 and 8 threads.
            // The rectangle starts at column 50 of 61 and is 61 wide, so it also runs past the
            // right edge.
            for (int threads : {1, 3, 8}) {
                QvlPool_SetThreads(threads);
                std::vector<Px> got = start;
                QvlWrapRect r{61,        400, 50, 7, 61, 390, uint8_t(wrap & 1), uint8_t(wrap >> 1),
                              got.data()};
                ASSERT_TRUE(FxGaussianBlurRgba(r, radius, radius, 3.5f));
                if (first.empty()) first = got;
                for (size_t i = 0; i < got.size(); ++i) ExpectSameBits(got[i], first[i]);
            }
        }
    // These calls take no object, so the settings would carry over into later tests; both are set
    // to 0 again.
    QvlPool_SetThreads(0);
    QvlPool_SetBandPixels(0);
}

TEST_F(BlurTest, OpaqueUniformAreaStaysUnchanged) {
    const float radii[] = {0.0f, 1.0f, 2.5f, 10.0f};
    for (float radius : radii) {
        for (int wrap = 0; wrap < 4; ++wrap) {
            SCOPED_TRACE(::testing::Message() << "radius " << radius << " wrap " << wrap);
            // Blue is 1.7, so a blur that limited colours to 1 would fail.
            std::vector<Px> px(12 * 7, Px{0.2f, 0.9f, 1.7f, 1.0f});
            std::vector<float> mono(12 * 7, 0.625f);
            QvlWrapRect r{12, 7, 0, 0, 12, 7, uint8_t(wrap & 1), uint8_t(wrap & 2), px.data()};
            ASSERT_TRUE(FxGaussianBlurRgba(r, radius, radius, 3.5f));
            // The same field carries colour or mono data; the function called decides how it is
            // read, so it must be pointed at the matching buffer first.
            r.pixels = mono.data();
            ASSERT_TRUE(FxGaussianBlurMono(r, radius, radius * 0.5f, 3.5f));
            for (const Px& p : px) ExpectPixel(p, {0.2f, 0.9f, 1.7f, 1.0f}, 1e-6f);
            for (float v : mono) EXPECT_NEAR(v, 0.625f, 1e-6f);
        }
    }
}

TEST_F(BlurTest, ColoursAveragedByAlpha) {
    // One opaque red pixel on a transparent row: the alpha spreads, the colour stays red.
    std::vector<Px> px(15, Px{0, 1, 0, 0});
    px[7] = {1, 0, 0, 1};
    QvlWrapRect r{15, 1, 0, 0, 15, 1, 0, 0, px.data()};
    ASSERT_TRUE(FxGaussianBlurRgba(r, 1.0f, 1.0f, 3.5f));
    for (const Px& p : px)
        if (p.a > 0) ExpectPixel(p, {1, 0, 0, p.a});
    EXPECT_GT(px[6].a, 0.0f);
    EXPECT_LT(px[7].a, 1.0f);
    EXPECT_EQ(px[0].a, 0.0f); // beyond the kernel
}

TEST_F(BlurTest, RepeatingAxisBlendsTheOppositeSide) {
    for (int wrap = 0; wrap < 2; ++wrap) {
        std::vector<Px> px(8, Px{1, 0, 0, 1});
        // Pixel 7 is the left neighbour of pixel 0 when the row repeats, so blue reaches it.
        // Otherwise it is seven columns away, out of reach, and the weights that are left are
        // scaled back up so that alpha stays 1.
        px[7] = {0, 0, 1, 1};
        QvlWrapRect r{8, 1, 0, 0, 8, 1, uint8_t(wrap), 0, px.data()};
        ASSERT_TRUE(FxGaussianBlurRgba(r, 1.0f, 1.0f, 3.5f));
        if (wrap)
            EXPECT_GT(px[0].b, 0.0f);
        else
            EXPECT_EQ(px[0].b, 0.0f);
        EXPECT_FLOAT_EQ(px[0].a, 1.0f);
    }
}

TEST_F(BlurTest, RadiusZeroLeavesPixels) {
    std::vector<Px> px = {{0.1f, 0.2f, 0.3f, 0.4f}, {5, -1, 2, 1}, {3, 3, 3, 0}, {1, 1, 1, -1}};
    std::vector<float> mono = {0.5f, 2.0f, 0.0f, -1.0f};
    QvlWrapRect r{4, 1, 0, 0, 4, 1, 1, 0, px.data()};
    // With a single tap of weight 1, the rule in RefColourTap multiplies a colour by alpha and
    // divides by it again. The product of two floats is exact in double, so the same bits come
    // back.
    ASSERT_TRUE(FxGaussianBlurRgba(r, 0.0f, 0.0f, 3.5f));
    ExpectSameBits(px[0], {0.1f, 0.2f, 0.3f, 0.4f});
    ExpectSameBits(px[1], {5, -1, 2, 1});
    ExpectSameBits(px[2], {0, 0, 0, 0}); // alpha 0 or below becomes clear
    ExpectSameBits(px[3], {0, 0, 0, 0});
    r.pixels = mono.data();
    ASSERT_TRUE(FxGaussianBlurMono(r, 0.0f, 0.0f, 3.5f));
    EXPECT_EQ(mono[0], 0.5f);
    EXPECT_EQ(mono[1], 2.0f);
    EXPECT_EQ(mono[3], 0.0f); // values 0 or below add nothing
}

TEST_F(BlurTest, FailedAllocationLeavesPixelsUntouched) {
    std::vector<Px> px(16 * 16, Px{0, 0, 0, 0});
    // A single visible pixel, so that a blur that had started before it failed would leave a mark
    // around it.
    px[100] = {1, 1, 1, 1};
    const auto before = px;
    QvlWrapRect r{16, 16, 0, 0, 16, 16, 0, 0, px.data()};
    std::vector<KivHandle> held;
    while (KivHandle h = KivHandle_Alloc(1)) held.push_back(h); // fill the handle table
    EXPECT_FALSE(FxGaussianBlurRgba(r, 2.0f, 2.0f, 3.5f));
    EXPECT_FALSE(FxGaussianBlurRgba(r, 2.0f, 3.0f, 3.5f));
    for (size_t i = 0; i < px.size(); ++i) ExpectSameBits(px[i], before[i]);
    KivHandle_Free(&held.back()); // room for the weights, none for the scratch
    EXPECT_FALSE(FxGaussianBlurRgba(r, 2.0f, 2.0f, 3.5f));
    for (size_t i = 0; i < px.size(); ++i) ExpectSameBits(px[i], before[i]);
    held.pop_back();
    const uint32_t live = KivHandle_CountLive();
    // Each handle freed must lower the live count by one. The slot freed earlier was taken out of
    // held first, so it is not counted again.
    for (KivHandle& h : held) KivHandle_Free(&h);
    EXPECT_EQ(live, KivHandle_CountLive() + held.size());
    // The table has room again, so this refusal comes from the negative radius and not from a
    // failed allocation.
    EXPECT_FALSE(FxGaussianBlurRgba(r, -1.0f, -1.0f, 3.5f)); // no weights for that
    for (size_t i = 0; i < px.size(); ++i) ExpectSameBits(px[i], before[i]);
}

} // namespace
