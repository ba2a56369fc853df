// Geometry, conversions, block copies, curves and the separable convolution of layers.
#include "picture/QvlLayer.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace qvltest;

namespace {

using LayerTransform = LayerTest;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A mono layer of `kind` holding the values row by row.
std::unique_ptr<c_QvlLayer> Mono(int32_t w, int32_t h, const std::vector<float>& v,
                                 int32_t kind = kQvlLayerMask) {
    // Row-major order: pixel (x, y) reads v[y * w + x], so `v` must hold at least w * h values.
    // Nothing checks this.
    return MakeFilled(kind, w, h, [&](int x, int y) { return v[size_t(y * w + x)]; });
}

std::unique_ptr<c_QvlLayer> Colour(int32_t w, int32_t h, const std::vector<QvlRgbaPixel>& v) {
    auto l = MakeFilled(kQvlLayerGfx, w, h, [](int, int) { return 0.0f; });
    // The whole pixel list goes in as raw bytes, 16 per pixel (four floats), over the zeros set
    // above. `v` must not hold more than w * h pixels, or the copy runs past the layer's buffer; a
    // 2 x 1 layer takes 32 bytes.
    std::memcpy(l->pixels->data, v.data(), v.size() * 16);
    return l;
}

std::vector<float> Values(const c_QvlLayer& l) {
    const float* p = Floats(l);
    // The cast widens the product before it is formed. The buffer is read as floats, so the layer
    // must still have 4-byte components; after ConvertTo8Bit(1) the tests compare Bytes instead.
    return std::vector<float>(p, p + uint64_t(l.width) * l.height * l.components);
}

// Mono pixels named by letters, so moved pixels read as text.
std::unique_ptr<c_QvlLayer> Letters(int32_t w, int32_t h, const char* text) {
    return MakeFilled(kQvlLayerMask, w, h, [&](int x, int y) { return float(text[y * w + x]); });
}

std::string Text(const c_QvlLayer& l) {
    std::string s;
    for (int32_t y = 0; y < l.height; ++y) {
        if (y) s += '/';
        // Undoes the char-to-float step of Letters. A pixel of 0 becomes a real '\0' inside the
        // string, so expected texts with empty pixels must be built with an explicit length.
        for (int32_t x = 0; x < l.width; ++x) s += char(Floats(l)[y * l.width + x]);
    }
    return s;
}

// The slow reference: each target pixel is the area-weighted mean of the source unit squares
// under its box [i W/W', (i + 1) W/W') x [j H/H', (j + 1) H/H'].
std::vector<float> ReferenceResample(const std::vector<float>& src, int32_t w, int32_t h,
                                     int32_t nw, int32_t nh, int32_t comps) {
    std::vector<float> out(size_t(nw * nh * comps));
    // Source pixels per target pixel, below 1 when enlarging. From 3 to 7 columns sx is 3/7, so
    // target column 2 covers [6/7, 9/7): 1/7 of it falls on source column 0 and 2/7 on column 1.
    const double sx = double(w) / nw, sy = double(h) / nh;
    auto overlap = [](double a0, double a1, double b0, double b1) {
        // Length shared by two intervals. Disjoint ones would give a negative difference, which
        // the outer max turns into 0 so that far pixels add nothing.
        return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
    };
    for (int j = 0; j < nh; ++j)
        for (int i = 0; i < nw; ++i) {
            double s[4] = {};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double area = overlap(i * sx, (i + 1) * sx, x, x + 1) *
                                        overlap(j * sy, (j + 1) * sy, y, y + 1);
                    const float* p = &src[size_t((y * w + x) * comps)];
                    if (comps == 1) {
                        s[0] += p[0] * area;
                    } else {
                        // Colours are summed multiplied by their alpha, so a transparent pixel
                        // cannot tint the result with a colour nobody sees.
                        for (int k = 0; k < 3; ++k) s[k] += p[k] * p[3] * area;
                        s[3] += p[3] * area;
                    }
                }
            float* o = &out[size_t((j * nw + i) * comps)];
            if (comps == 1) {
                // The target boxes tile the source exactly, so the areas summed for one target
                // pixel add up to sx * sy, and this division gives the mean.
                o[0] = float(s[0] / (sx * sy));
            } else {
                // Dividing by the summed alpha takes the weighting out again. Where the whole box
                // is transparent the sums are 0 already, and returning them avoids 0 / 0.
                for (int k = 0; k < 3; ++k) o[k] = float(s[3] > 0 ? s[k] / s[3] : s[k]);
                o[3] = float(s[3] / (sx * sy));
            }
        }
    return out;
}

TEST_F(LayerTransform, ResampleMatchesTheAreaAverageUpAndDown) {
    struct Case {
        // Shrinking both ways, enlarging both ways, one axis each way, equal size, down to one
        // pixel and up from one pixel.
        int32_t w, h, nw, nh;
    } cases[] = {{7, 5, 3, 2}, {3, 2, 7, 5}, {6, 6, 4, 9},
                 {5, 3, 5, 3}, {9, 4, 1, 1}, {1, 1, 3, 2}};
    for (const Case& c : cases) {
        for (int32_t kind : {kQvlLayerMask, kQvlLayerGfx}) {
            SCOPED_TRACE(testing::Message()
                         << c.w << "x" << c.h << " -> " << c.nw << "x" << c.nh << " kind " << kind);
            auto l = MakeFilled(kind, c.w, c.h,
                                [](int x, int y) { return float((x * 7 + y * 3) % 5) / 4.0f; });
            const std::vector<float> before = Values(*l);
            l->Resample(c.nw, c.nh);
            ASSERT_EQ(l->width, c.nw);
            ASSERT_EQ(l->height, c.nh);
            const std::vector<float> want =
                ReferenceResample(before, c.w, c.h, c.nw, c.nh, l->components);
            const std::vector<float> got = Values(*l);
            ASSERT_EQ(got.size(), want.size());
            // The reference adds up in double and rounds once at the end, so a small tolerance
            // takes up the rounding differences.
            for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-6) << i;
        }
    }
}

TEST_F(LayerTransform, ResampleAveragesColumnsAndWeightsColourByAlpha) {
    // Each target column covers one 0 column and one 1 column, giving 0.5 in all eight pixels.
    auto mono = Mono(4, 4, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
    mono->Resample(2, 4);
    EXPECT_EQ(Values(*mono), std::vector<float>(8, 0.5f));

    // An opaque red pixel next to a transparent green one: the red stays pure, (1 x 1 + 0 x 0) /
    // 1, and only the alpha is averaged, (1 + 0) / 2 = 0.5.
    auto colour = Colour(2, 1, {{1, 0, 0, 1}, {0, 1, 0, 0}});
    colour->Resample(1, 1);
    EXPECT_EQ(Values(*colour), (std::vector<float>{1, 0, 0, 0.5f}));
}

TEST_F(LayerTransform, ScalingRefusesEmptySizesAndMarksTheLayerChanged) {
    auto l = Mono(10, 3, std::vector<float>(30, 0.25f));
    l->SetChanged(false);
    EXPECT_FALSE(l->ScaleBy(0.05, 1.0)); // 10 x 0.05 truncates to 0
    EXPECT_FALSE(l->ScaleBy(1.0, kNaN));
    EXPECT_FALSE(l->ScaleBy(-2.0, 1.0));
    // A refused scale leaves both the size and the changed marks as they were, so a caller can go
    // on using the layer.
    EXPECT_EQ(l->width, 10);
    EXPECT_EQ(l->pixelsChanged, 0);
    EXPECT_TRUE(l->ScaleBy(0.55, 2.0)); // 5.5 truncates to 5
    EXPECT_EQ(l->width, 5);
    EXPECT_EQ(l->height, 6);
    // 5 x 6 gives 30 pixels again. The exact comparison asks that a uniform layer stays uniform,
    // with no drift from weights that do not add up to 1.
    EXPECT_EQ(Values(*l), std::vector<float>(30, 0.25f));
    EXPECT_EQ(l->pixelsChanged, 1);
    EXPECT_EQ(l->headerChanged, 1);

    c_QvlLayer_Gfx empty; // without pixels only the size changes
    empty.width = 8;
    empty.height = 8;
    empty.Resample(3, 2);
    EXPECT_EQ(empty.width, 3);
    EXPECT_EQ(empty.height, 2);
    EXPECT_EQ(empty.pixels, nullptr);
}

TEST_F(LayerTransform, TurnsByQuarterTurns) {
    struct Case {
        int32_t code;
        // Code 1 is a quarter turn clockwise, 2 a half turn and 3 a quarter turn the other way.
        // Codes count modulo 4, so 5 acts as 1, and odd codes swap width and height.
        const char* want;
    } cases[] = {{1, "da/eb/fc"}, {2, "fed/cba"}, {3, "cf/be/ad"}, {4, "abc/def"}, {5, "da/eb/fc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto l = Letters(3, 2, "abcdef");
        l->SetChanged(false);
        l->Turn(c.code);
        EXPECT_EQ(Text(*l), c.want);
        // A multiple of 4 moves nothing and must not mark the pixels as changed.
        EXPECT_EQ(l->pixelsChanged, c.code % 4 ? 1 : 0);
    }
    // Turning there and back restores a colour layer bit for bit.
    auto colour = MakeFilled(kQvlLayerGfx, 5, 3, [](int x, int y) { return float(x + y) / 7; });
    const std::vector<uint8_t> before = Bytes(*colour);
    // Each pair adds up to four quarter turns. Sevenths are mostly inexact in binary, so comparing
    // bytes shows that pixels are moved and not recomputed.
    for (auto [a, b] : {std::pair{1, 3}, {2, 2}, {3, 1}}) {
        colour->Turn(a);
        colour->Turn(b);
        EXPECT_EQ(colour->width, 5);
        EXPECT_EQ(Bytes(*colour), before);
    }
}

TEST_F(LayerTransform, FlipsMirrorColumnsRowsOrBoth) {
    struct Case {
        int32_t bits;
        // Bit 1 mirrors the columns and bit 2 the rows. Both together give the same picture as a
        // half turn.
        const char* want;
    } cases[] = {{1, "cba/fed"}, {2, "def/abc"}, {3, "fed/cba"}, {0, "abc/def"}};
    for (const Case& c : cases) {
        auto l = Letters(3, 2, "abcdef");
        l->Flip(c.bits);
        EXPECT_EQ(Text(*l), c.want) << c.bits;
    }
}

TEST_F(LayerTransform, ScrollWrapsAroundBothEdges) {
    struct Case {
        int32_t dx, dy;
        // Positive steps move the picture right and down. Steps reduce modulo the size: -7 acts as
        // -1 on three columns and 5 as 1 on two rows, while (3, -2) is whole rounds and changes
        // nothing.
        const char* want;
    } cases[] = {{-1, 0, "bca/efd"}, {1, 1, "fde/cab"}, {3, -2, "abc/def"}, {-7, 5, "efd/bca"}};
    for (const Case& c : cases) {
        auto l = Letters(3, 2, "abcdef");
        l->Scroll(c.dx, c.dy);
        EXPECT_EQ(Text(*l), c.want) << c.dx << "," << c.dy;
    }
}

TEST_F(LayerTransform, ChangeCanvasCutsAndAddsMargins) {
    auto cut = Letters(5, 1, "abcde");
    // The arguments are the amounts added at left, right, top and bottom; negative amounts cut.
    // Here two columns go from the left.
    EXPECT_TRUE(cut->ChangeCanvas(-2, 0, 0, 0));
    EXPECT_EQ(Text(*cut), "cde");

    auto both = Letters(3, 2, "abcdef");
    EXPECT_TRUE(both->ChangeCanvas(-1, 1, 1, -1));
    // One column is cut at the left and added at the right, one row added at the top and cut at
    // the bottom, so the size stays 3 x 2. The length 7 is needed because the literal holds '\0'
    // characters.
    EXPECT_EQ(Text(*both), std::string("\0\0\0/bc\0", 7));

    // Added pixels take the clear value: 1.0 for a selection layer, zero for colour.
    auto sel = MakeFilled(kQvlLayerSelection, 2, 2, [](int, int) { return 0.0f; });
    EXPECT_TRUE(sel->ChangeCanvas(1, 0, 1, 0));
    EXPECT_EQ(Values(*sel), (std::vector<float>{1, 1, 1, 1, 0, 0, 1, 0, 0}));
    auto colour = MakeFilled(kQvlLayerGfx, 1, 1, [](int, int) { return 1.0f; });
    EXPECT_TRUE(colour->ChangeCanvas(1, 0, 1, 0));
    const std::vector<float> v = Values(*colour);
    // The 2 x 2 result has its three added pixels first, 12 floats in all; the old pixel lands
    // last, with its alpha at index 15.
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 12), std::vector<float>(12, 0.0f));
    EXPECT_EQ(v[15], 1.0f);

    // Cutting everything keeps a canvas of fill; a size below 1 x 1 is refused whole.
    auto gone = Letters(3, 2, "abcdef");
    // The left cut of 4 is wider than the 3 columns, so no old pixel survives, yet 3 - 4 + 3 = 2
    // columns remain and the call succeeds.
    EXPECT_TRUE(gone->ChangeCanvas(-4, 3, 0, 0));
    EXPECT_EQ(Text(*gone), std::string(2, '\0') + "/" + std::string(2, '\0'));
    // The new sizes would be 0 x 2, -1 x 2 and 3 x 0.
    for (auto [l, r, t, b] : {std::tuple{-3, 0, 0, 0}, {-2, -2, 0, 0}, {0, 0, -1, -1}}) {
        auto refused = Letters(3, 2, "abcdef");
        EXPECT_FALSE(refused->ChangeCanvas(l, r, t, b));
        EXPECT_EQ(Text(*refused), "abc/def");
    }
    c_QvlLayer_Gfx empty; // without pixels the size alone
    empty.width = empty.height = 4;
    EXPECT_TRUE(empty.ChangeCanvas(2, 0, 0, -1));
    EXPECT_EQ(empty.width, 6);
    EXPECT_EQ(empty.height, 3);
}

TEST_F(LayerTransform, ConvertFromColourIntoMono) {
    struct Case {
        bool r, g, b, a;
        float want;
    } cases[] = {{false, false, false, true, 0.5f},
                 {false, false, false, false, 1.0f},
                 {true, true, false, false, 0.3f},
                 {true, true, true, true, 0.2f},
                 {false, false, true, false, 0.6f}};
    const auto src = Colour(1, 1, {{0.2f, 0.4f, 0.6f, 0.5f}});
    for (const Case& c : cases) {
        c_QvlLayer_MonoComp_NoType mono;
        mono.AllocatePixels(0, 0, 1, 1);
        mono.ConvertFrom(src.get(), c.r, c.g, c.b, c.a);
        ASSERT_TRUE(mono.pixels);
        EXPECT_FLOAT_EQ(Values(mono)[0], c.want);
        EXPECT_EQ(mono.bytesPerComponent, 4);
        EXPECT_EQ(mono.blank, 0);
        EXPECT_EQ(mono.pixelsChanged, 1);
    }
}

TEST_F(LayerTransform, ConvertFromMonoIntoColourAndCopies) {
    auto wax = Mono(2, 1, {0.25f, 0.75f}, kQvlLayerWax);
    c_QvlLayer_Gfx colour;
    colour.ConvertFrom(wax.get(), true, false, false, true);
    EXPECT_EQ(colour.width, 2);
    // Each chosen component receives the mono value and the others are set to 1, so red and alpha
    // carry 0.25 while green and blue are 1. The target had no pixels and took its size from the
    // source.
    EXPECT_EQ(Values(colour), (std::vector<float>{0.25f, 1, 1, 0.25f, 0.75f, 1, 1, 0.75f}));

    auto other = Colour(2, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}});
    colour.ConvertFrom(other.get(), false, false, false, false);
    // Between two colour layers the channel flags play no part: with all of them false the pixels
    // are still copied byte for byte.
    EXPECT_EQ(Bytes(colour), Bytes(*other));

    auto mask = MakeFilled(kQvlLayerMask, 2, 1, [](int, int) { return 0.0f; });
    mask->ConvertFrom(wax.get(), true, true, true, true);
    EXPECT_EQ(Values(*mask), Values(*wax));
}

TEST_F(LayerTransform, ConvertFromRefusesSourcesThatDoNotHoldTheirGrid) {
    auto target = Colour(2, 1, {{1, 1, 1, 1}, {1, 1, 1, 1}});
    const std::vector<uint8_t> before = Bytes(*target);
    auto packedSrc = Colour(2, 1, {{0, 0, 0, 1}, {0, 0, 0, 0}});
    packedSrc->Pack(true);
    ASSERT_EQ(packedSrc->packed, 1);
    auto bigger = Colour(3, 1, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}});
    auto selection = MakeFilled(kQvlLayerSelection, 2, 1, [](int, int) { return 0.5f; });
    auto maskSrc = MakeFilled(kQvlLayerMask, 2, 1, [](int, int) { return 0.5f; });
    // A packed source, one of another width, and two mono layers of the right size. Selection and
    // mask are refused here, unlike the wax source in the test above.
    for (c_QvlLayer* src : {packedSrc.get(), bigger.get(), selection.get(), maskSrc.get()}) {
        target->SetChanged(false);
        target->ConvertFrom(src, true, true, true, true);
        EXPECT_EQ(Bytes(*target), before) << src->kind;
        EXPECT_EQ(target->width, 2);
        // The marks are reset before each source, so a 0 here shows that the refused call did not
        // touch them.
        EXPECT_EQ(target->pixelsChanged, 0);
    }
}

TEST_F(LayerTransform, ConvertTo8BitRoundsClampsAndMapsNaNToZero) {
    const std::vector<float> in = {0.0f, 1.0f, 0.5f, 0.499f, -1.0f, 2.0f, 1e30f, kNaN, kInf, -kInf};
    // Values scale by 255 and round to nearest: 0.5 gives 127.5, so 128, and 0.499 gives 127.2, so
    // 127. Out-of-range and infinite values clamp to the ends, while NaN becomes 0.
    const std::vector<uint8_t> want = {0, 255, 128, 127, 0, 255, 255, 0, 255, 0};
    auto mono = Mono(int32_t(in.size()), 1, in);
    mono->ConvertTo8Bit(1);
    EXPECT_EQ(mono->bytesPerComponent, 1);
    EXPECT_EQ(Bytes(*mono), want);

    auto colour = Colour(2, 1, {{1.0f, 0.5f, kNaN, 0.0f}, {-kInf, 3.0f, 0.2f, 1.0f}});
    colour->ConvertTo8Bit(1);
    ASSERT_EQ(KivHandle_GetSize(colour->pixels), 8u);
    const QvlRgba8Word* w = KivHandle_Ptr<QvlRgba8Word>(colour->pixels);
    // Red sits in the top byte and alpha in the lowest: 1.0, 0.5, NaN, 0.0 pack as FF, 80, 00, 00.
    // In the next word 0.2 gives 51, which is 0x33.
    EXPECT_EQ(w[0], 0xFF800000u);
    EXPECT_EQ(w[1], 0x00FF33FFu);

    auto other = Mono(1, 1, {0.5f});
    other->ConvertTo8Bit(2); // only 1 is converted
    EXPECT_EQ(other->bytesPerComponent, 4);
    mono->ConvertTo8Bit(1); // already bytes
    EXPECT_EQ(Bytes(*mono), want);
}

TEST_F(LayerTransform, CopyFromClipsToBothBuffers) {
    // A 3 x 2 source at (2, 1) whose stored rect claims more than it holds, into a 4 x 2
    // target: only (2..3, 1) can be copied.
    auto src = Letters(3, 2, "abcdef");
    src->dataX = 2;
    src->dataY = 1;
    src->storedX = -5;
    src->storedY = -5;
    src->storedWidth = src->storedHeight = 100;
    auto dst = Letters(4, 2, "........");
    dst->CopyFrom(src.get());
    // 'a' lands on (2, 1) and 'b' on (3, 1). 'c' would need column 4, and the second source row
    // would need row 2.
    EXPECT_EQ(Text(*dst), "..../..ab");

    // Float into 8-bit: QvlRgba8Words.
    auto colour = Colour(1, 1, {{1.0f, 0.0f, 0.5f, 1.0f}});
    colour->storedWidth = colour->storedHeight = 1;
    c_QvlLayer_Gfx bytes;
    bytes.AllocatePixels(0, 0, 2, 1);
    bytes.ConvertTo8Bit(1);
    bytes.CopyFrom(colour.get());
    EXPECT_EQ(KivHandle_Ptr<QvlRgba8Word>(bytes.pixels)[0], 0xFF0080FFu);
    // The 1 x 1 source does not reach the second pixel, which keeps the zero it was allocated
    // with.
    EXPECT_EQ(KivHandle_Ptr<QvlRgba8Word>(bytes.pixels)[1], 0u);

    // Different component counts copy nothing.
    auto mono = Mono(1, 1, {0.5f});
    const std::vector<uint8_t> before = Bytes(bytes);
    bytes.CopyFrom(mono.get());
    EXPECT_EQ(Bytes(bytes), before);
}

TEST_F(LayerTransform, SetFromImageConvertsWordsAndTakesFloats) {
    c_QvlLayer_Gfx l;
    KivImage img;
    KivImage_Init(&img);
    img.width = 2;
    img.height = 1;
    img.format = kKivImageARGB;
    img.pixels = KivHandle_Alloc(8);
    // Here alpha is in the top byte, unlike QvlRgba8Word, which has red there. 0x80 is 128, so
    // this is red with alpha 128 / 255.
    KivHandle_Ptr<uint32_t>(img.pixels)[0] = 0x80FF0000u;
    KivHandle_Ptr<uint32_t>(img.pixels)[1] = 0x00336699u;
    ASSERT_TRUE(l.SetFromImage(&img));
    EXPECT_EQ(img.pixels, nullptr); // freed
    const std::vector<float> v = Values(l);
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 4),
              (std::vector<float>{1, 0, 0, 128 / 255.0f}));
    EXPECT_FLOAT_EQ(v[4], 0x33 / 255.0f);
    // The second pixel is fully transparent, yet its colour survives the conversion, as the red
    // value checked above shows.
    EXPECT_EQ(v[7], 0.0f);
    EXPECT_EQ(l.blank, 0);

    img.format = kKivImageXRGB; // the alpha byte is ignored
    img.width = 1;
    img.pixels = KivHandle_Alloc(4);
    KivHandle_Ptr<uint32_t>(img.pixels)[0] = 0x00FFFFFFu;
    ASSERT_TRUE(l.SetFromImage(&img));
    EXPECT_EQ(Values(l), (std::vector<float>{1, 1, 1, 1}));

    img.format = kKivImageFloat4;
    KivHandle floats = KivHandle_Alloc(16);
    img.pixels = floats;
    ASSERT_TRUE(l.SetFromImage(&img));
    // Float pixels are not copied: the layer takes over the handle itself, and the image's pointer
    // is cleared so that the buffer has one owner.
    EXPECT_EQ(l.pixels, floats);
    EXPECT_EQ(img.pixels, nullptr);
}

TEST_F(LayerTransform, SetFromImageChecksBeforeItFreesAnything) {
    auto layer = Colour(1, 1, {{0.1f, 0.2f, 0.3f, 0.4f}});
    auto* l = static_cast<c_QvlLayer_Gfx*>(layer.get());
    const std::vector<uint8_t> before = Bytes(*l);
    KivImage img;
    KivImage_Init(&img);
    img.width = 4;
    img.height = 4;
    struct Case {
        uint8_t format;
        uint32_t bytes;
    } cases[] = {
        {kKivImageRGBA, 64}, {kKivImageGray8, 16}, {kKivImageFloat4, 255}, {kKivImageARGB, 63}};
    for (const Case& c : cases) {
        img.format = c.format;
        img.pixels = KivHandle_Alloc(c.bytes);
        EXPECT_FALSE(l->SetFromImage(&img));
        // After a refusal the image still owns its buffer, so the caller has to free it, as the
        // next line does.
        EXPECT_NE(img.pixels, nullptr);
        KivHandle_Free(&img.pixels);
        EXPECT_EQ(Bytes(*l), before);
        EXPECT_EQ(l->width, 1);
    }
}

TEST_F(LayerTransform, ApplyCurveInterpolatesInsideZeroToOneOnly) {
    // Three entries stand at 0, 0.5 and 1. An input of 0.75 lies halfway between the last two, so
    // it gives (0.25 + 1) / 2 = 0.625.
    const float table[3] = {0.0f, 0.25f, 1.0f};
    auto l = Colour(2, 1, {{0.0f, 0.5f, 0.75f, 0.5f}, {1.0f, 1.5f, kNaN, -0.1f}});
    l->ApplyCurve(3, table);
    const std::vector<float> v = Values(*l);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.25f);
    EXPECT_FLOAT_EQ(v[2], 0.625f);
    EXPECT_EQ(v[3], 0.5f); // alpha stays
    // The upper end maps to the last entry, with no further entry to blend with. Values outside 0
    // to 1, and NaN, pass through unchanged.
    EXPECT_EQ(v[4], 1.0f);
    EXPECT_EQ(v[5], 1.5f);
    EXPECT_TRUE(std::isnan(v[6]));
    EXPECT_EQ(v[7], -0.1f);
}

TEST_F(LayerTransform, SeparableFilterRenormalisesOrWraps) {
    const double weights[3] = {0.25, 0.5, 0.25};
    KivHandle scratch = KivHandle_Alloc(4 * 16);
    struct Case {
        bool wrap;
        // With -8 counted as 0, the last pixel gets 0.25 x 4 = 1. Without wrap, that is divided by
        // the 0.75 of weight inside the row, giving 4/3; with wrap, the first pixel supplies the
        // missing weight and it stays 1.
        std::vector<float> want;
    } cases[] = {{false, {0, 1, 2, 4.0f / 3}}, {true, {0, 1, 2, 1}}};
    for (const Case& c : cases) {
        auto mono = Mono(4, 1, {0, 0, 4, -8}, kQvlLayerMask); // negatives do not count
        mono->SeparableFilter(3, weights, scratch, c.wrap, c.wrap);
        const std::vector<float> v = Values(*mono);
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v[i], c.want[i]) << c.wrap << " " << i;
    }
    // Colour: alpha-weighted colours; without wrap alpha is renormalised at the edges.
    auto colour = Colour(3, 1, {{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0.5f}});
    colour->SeparableFilter(3, weights, scratch, false, false);
    const std::vector<float> v = Values(*colour);
    // Pixel 0 has alpha sum 0.5 x 1 + 0.25 x 0 = 0.5 over an inside weight of 0.75. Its red is 0.5
    // / 0.5 = 1, because the transparent green neighbour has no weight.
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 4),
              (std::vector<float>{1, 0, 0, float(0.5 / 0.75)}));
    // The middle pixel has alpha 0.25 x 1 + 0.25 x 0.5 = 0.375; red brings 0.25 of that and blue
    // 0.125.
    EXPECT_FLOAT_EQ(v[4], 0.25f / 0.375f);
    EXPECT_FLOAT_EQ(v[6], 0.125f / 0.375f);
    EXPECT_FLOAT_EQ(v[7], 0.375f);
    EXPECT_FLOAT_EQ(v[11], float(0.25 / 0.75));

    // A scratch row shorter than the longest side is refused.
    auto big = Mono(17, 1, std::vector<float>(17, 1.0f));
    // The 64 scratch bytes hold 16 floats, one fewer than this row has columns.
    big->SeparableFilter(3, weights, scratch, false, false);
    EXPECT_EQ(Values(*big), std::vector<float>(17, 1.0f));
    KivHandle_Free(&scratch);
}

} // namespace
