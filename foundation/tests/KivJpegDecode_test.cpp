// The engine's own JPEG decoder against libjpeg-turbo on files libjpeg-turbo wrote. These
// tests live with the host layer because the reference codec is a host library.
#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"
#include "host/testing/JpegReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Smooth colour ramps with a soft blob: natural content, where the two upsamplers agree.
std::vector<uint8_t> TestPicture(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / std::max(1, w - 1), fy = double(y) / std::max(1, h - 1);
            const double blob = std::exp(-((fx - 0.4) * (fx - 0.4) + (fy - 0.6) * (fy - 0.6)) * 8);
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(30 + 180 * fx);
            p[1] = uint8_t(40 + 150 * fy * (1 - blob) + 60 * blob);
            p[2] = uint8_t(200 - 120 * blob);
        }
    return rgb;
}

// Photograph-like content: a lit gradient with fine grain, and saturated objects with hard
// edges against it and against each other, where chroma changes within a pixel.
std::vector<uint8_t> TestPhoto(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525 + 1013904223;
            const int grain = int(seed >> 28) - 8;
            int r = 90 + x * 80 / w + grain, g = 110 + y * 60 / h + grain, b = 150 - x * 40 / w;
            const int cx = x * 8 / w, cy = y * 6 / h;
            if ((cx + cy) % 3 == 0 && x % std::max(1, w / 8) > 2) { // blocks of pure colour
                const int kind = (cx * 7 + cy * 3) % 5;
                const int colours[5][3] = {
                    {230, 20, 30}, {20, 40, 220}, {30, 200, 40}, {240, 230, 20}, {200, 20, 210}};
                r = colours[kind][0], g = colours[kind][1], b = colours[kind][2];
            }
            if (std::abs(x - w / 2) + std::abs(y - h / 3) < h / 5) r = 250, g = 120, b = 10;
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(std::clamp(r, 0, 255));
            p[1] = uint8_t(std::clamp(g, 0, 255));
            p[2] = uint8_t(std::clamp(b, 0, 255));
        }
    return rgb;
}

struct Decoded {
    bool ok;
    bool whole; // the scan's data lasted to its last MCU
    KivImage image;
    Decoded(const std::vector<uint8_t>& file) {
        KivImage_Init(&image);
        image.source = KivHandle_Alloc(uint32_t(file.size()));
        if (!file.empty()) std::memcpy(image.source->data, file.data(), file.size());
        ok = KivImage_DecodeJpeg(&image, &whole);
    }
    ~Decoded() {
        KivHandle_Free(&image.pixels);
        KivHandle_Free(&image.source);
    }
    uint32_t At(int x, int y) const {
        return KivHandle_Ptr<uint32_t>(image.pixels)[size_t(y) * image.width + x];
    }
    bool AllZero() const {
        const uint32_t* p = KivHandle_Ptr<uint32_t>(image.pixels);
        for (size_t i = 0, n = size_t(image.width) * image.height; i < n; ++i)
            if (p[i]) return false;
        return true;
    }
};

struct Difference {
    double mean;
    int worst;
    int worstAwayFromEdges; // where the source has no colour edge within 3 pixels
};

// Pixels within 3 of a step of more than 40 levels between neighbours in the source.
std::vector<bool> NearEdges(const std::vector<uint8_t>& rgb, int w, int h) {
    std::vector<bool> edge(size_t(w) * h, false), near(size_t(w) * h, false);
    auto at = [&](int x, int y, int c) { return int(rgb[(size_t(y) * w + x) * 3 + c]); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                if (x + 1 < w && std::abs(at(x, y, c) - at(x + 1, y, c)) > 40)
                    edge[size_t(y) * w + x] = true;
                if (y + 1 < h && std::abs(at(x, y, c) - at(x, y + 1, c)) > 40)
                    edge[size_t(y) * w + x] = true;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h && edge[size_t(sy) * w + sx])
                        near[size_t(y) * w + x] = true;
                }
    return near;
}

// Our decode against libjpeg-turbo's, level by level over R, G and B.
Difference CompareWithLibjpegTurbo(const std::vector<uint8_t>& src,
                                   const std::vector<uint8_t>& file, int w, int h) {
    const std::vector<bool> near = NearEdges(src, w, h);
    int rw = 0, rh = 0;
    const std::vector<uint8_t> ref = DecodeJpegReference(file, &rw, &rh);
    Decoded d(file);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.image.width, w);
    EXPECT_EQ(d.image.height, h);
    EXPECT_EQ(d.image.format, kKivImageXRGB);
    if (!d.ok || d.image.width != w || d.image.height != h) return {1e9, 1 << 30, 1 << 30};
    EXPECT_EQ(KivHandle_GetSize(d.image.pixels), uint32_t(w * h * 4));
    double sum = 0;
    int worst = 0, away = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t px = d.At(x, y);
            EXPECT_EQ(px >> 24, 0u);
            for (int ch = 0; ch < 3; ++ch) {
                const int ours = int(px >> (16 - 8 * ch)) & 255;
                const int diff = std::abs(ours - ref[(size_t(y) * w + x) * 3 + ch]);
                sum += diff;
                worst = std::max(worst, diff);
                if (!near[size_t(y) * w + x]) away = std::max(away, diff);
            }
        }
    return {sum / (w * h * 3), worst, away};
}

struct LayoutCase {
    int w, h;
    JpegLayout layout;
};

const LayoutCase kLayouts[] = {
    {64, 48, {2, 2}},          {37, 21, {2, 2}},       {1, 1, {2, 2}},
    {50, 33, {2, 1}},          {128, 16, {2, 1}},      {123, 77, {1, 2}},
    {40, 24, {1, 1}},          {29, 13, {1, 1, true}}, {96, 80, {2, 2, false, false, 0, 60}},
    {40, 24, {.adobe = true}}, // YCbCr under an Adobe segment (transform 1), no JFIF
};

testing::Message Describe(const LayoutCase& c) {
    return testing::Message() << c.w << "x" << c.h << " luma " << c.layout.hy << "x" << c.layout.vy
                              << (c.layout.grey ? " grey" : "");
}

} // namespace

// Against libjpeg-turbo. On smooth content the fixed-point steps truncate where libjpeg-turbo
// rounds (about one level low on average) and the two chroma upsamplers differ a little at
// gentle edges. On photograph-like content with hard colour edges the decoder averages
// neighbouring chroma samples where libjpeg-turbo interpolates them, so in a subsampled file
// pixels beside an edge between saturated colours differ by tens of levels, up to about 100,
// while the mean stays small; unsubsampled and grey files agree as closely as smooth ones.
// (The engine's own textures are smooth; photographs are read through the host's codec.)
TEST(KivJpegDecode, AgreesWithLibjpegTurboAsFarAsItsUpsamplingAllows) {
    struct Content {
        const char* name;
        std::vector<uint8_t> (*make)(int w, int h);
        bool hardEdges;
    } contents[] = {{"smooth", TestPicture, false}, {"photograph-like", TestPhoto, true}};
    for (const Content& content : contents)
        for (const LayoutCase& c : kLayouts) {
            SCOPED_TRACE(Describe(c) << " " << content.name);
            const std::vector<uint8_t> src = content.make(c.w, c.h);
            const Difference diff =
                CompareWithLibjpegTurbo(src, EncodeJpeg(src, c.w, c.h, c.layout), c.w, c.h);
            if (!content.hardEdges || c.layout.grey || c.layout.hy * c.layout.vy == 1) {
                EXPECT_LE(diff.mean, 2.0);
                EXPECT_LE(diff.worst, 12);
            } else {
                EXPECT_LE(diff.mean, 8.0);
                EXPECT_LE(diff.worst, 100);
                // Away from the edges only the blocks' ringing at low qualities differs more
                // than on smooth content.
                EXPECT_LE(diff.worstAwayFromEdges, 32);
            }
        }
}

TEST(KivJpegDecode, FlatGreyAndDcOnlyBlocksAreFlat) {
    // A flat grey picture: every block holds its DC coefficient only.
    const int w = 24, h = 24;
    std::vector<uint8_t> grey(size_t(w) * h * 3, 131);
    for (JpegLayout layout : {JpegLayout{2, 2}, JpegLayout{2, 1}, JpegLayout{1, 1, true}}) {
        Decoded d(EncodeJpeg(grey, w, h, layout));
        ASSERT_TRUE(d.ok);
        const uint32_t first = d.At(0, 0);
        const uint32_t v = first & 255;
        EXPECT_EQ(first, v << 16 | v << 8 | v);
        EXPECT_NEAR(int(v), 131, 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(d.At(x, y), first) << x << "," << y;
    }
}

// The inverse DCT sample by sample, straight from its definition: the DC term, the row and
// column terms with the 1/sqrt(2) scale, the others with their 2^20 scale, each term rounded
// down by its own shift.
int DirectSample(const int32_t (&f)[64], int x, int y) {
    auto cosOf = [](int n) { return std::lround(16384.0 * std::cos((n & 31) * M_PI / 16.0)); };
    int64_t sum = (int64_t(f[0]) << 19) >> 8;
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            const int64_t c = f[v * 8 + u];
            if (u + v == 0 || c == 0) continue;
            if (u == 0 || v == 0)
                sum +=
                    (cosOf(u == 0 ? (2 * y + 1) * v : (2 * x + 1) * u) * c * 741455 * 16384) >> 36;
            else
                sum += (cosOf((2 * x + 1) * u) * (c << 20) * cosOf((2 * y + 1) * v)) >> 36;
        }
    return int(std::clamp<int64_t>(sum >> 14, -128, 127) + 128);
}

// Every sample exactly as the direct sum gives it, for ordinary coefficients and for the
// largest ones a file can hold (dequantised beyond the clamp, every AC term at full size).
TEST(KivJpegDecode, BlocksMatchTheDirectSumExactly) {
    struct Case {
        const char* name;
        unsigned quant;
        int (*coef)(int k); // quantised coefficient at natural position k
    } cases[] = {
        {"ordinary", 2, [](int k) { return k % 5 == 0   ? 40 - k
                                           : k % 7 == 3 ? k - 30
                                                        : 0; }},
        {"dense", 1, [](int k) { return (k * 37 % 61) - 30; }},
        {"largest", 255, [](int k) { return k == 0 ? 5 : (k * 7 % 3 ? 1023 : -1023); }},
        {"largest one sign", 255, [](int k) { return k == 0 ? -7 : 1023; }},
    };
    for (const Case& c : cases) {
        int coef[64];
        int32_t f[64];
        for (int k = 0; k < 64; ++k) {
            coef[k] = c.coef(k);
            f[k] = std::clamp(int32_t(coef[k] * int(c.quant)), -16384, 16384);
        }
        Decoded d(EncodeGreyBlock(coef, c.quant));
        ASSERT_TRUE(d.ok) << c.name;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(int(d.At(x, y) & 255), DirectSample(f, x, y))
                    << c.name << " at " << x << "," << y;
    }
}

TEST(KivJpegDecode, TruncatedScanKeepsTheDecodedPartAndFlatBlocksAfter) {
    const int w = 64, h = 64;
    // Grey content with detail, so chroma is flat and the luma blocks are not.
    std::vector<uint8_t> src(size_t(w) * h * 3);
    for (size_t i = 0; i < src.size(); i += 3)
        src[i] = src[i + 1] = src[i + 2] = uint8_t((i / 3 * 37) % 251);
    std::vector<uint8_t> file = EncodeJpeg(src, w, h);
    Decoded whole(file);
    ASSERT_TRUE(whole.ok);
    file.resize(file.size() / 2);
    Decoded cut(file);
    ASSERT_TRUE(cut.ok);
    ASSERT_EQ(cut.image.width, w);
    ASSERT_EQ(cut.image.height, h);
    for (int x = 0; x < w; ++x) EXPECT_EQ(cut.At(x, 0), whole.At(x, 0)) << x;
    // The bottom-right block was decoded after the data ran out: one flat value.
    const uint32_t corner = cut.At(w - 8, h - 8);
    for (int y = h - 8; y < h; ++y)
        for (int x = w - 8; x < w; ++x) EXPECT_EQ(cut.At(x, y), corner) << x << "," << y;
}

// A glyph strip cut anywhere before its last MCU still decodes, but is told as cut, so that a
// caller can refuse it; the whole file, also without its EOI, is told as whole.
TEST(KivJpegDecode, AScanCutBeforeItsLastMcuIsToldAsCut) {
    const int w = 64, h = 64 * 12;
    std::vector<uint8_t> src(size_t(w) * h * 3);
    for (size_t i = 0; i < src.size(); i += 3)
        src[i] = src[i + 1] = src[i + 2] = uint8_t((i / 3 * 37) % 251);
    const std::vector<uint8_t> good = EncodeJpeg(src, w, h);
    ASSERT_EQ(good[good.size() - 2], 0xFF);
    ASSERT_EQ(good[good.size() - 1], 0xD9);
    const size_t eoi = good.size() - 2;
    // The end of the scan header: the first entropy-coded byte.
    size_t data = 0;
    for (size_t i = 2; i + 3 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xDA) {
            data = i + 2 + (good[i + 2] << 8 | good[i + 3]);
            break;
        }
    ASSERT_GT(data, 0u);
    auto first = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    // An EOI after the first n bytes, then `trailing` more bytes (what follows a file's EOI is
    // no data of its scan).
    auto withEoi = [&](size_t n, size_t trailing = 0) {
        std::vector<uint8_t> f = first(n);
        f.insert(f.end(), {0xFF, 0xD9});
        for (size_t i = 0; i < trailing; ++i) f.push_back(uint8_t(i * 29 + 7));
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool decodes, whole;
    } cases[] = {
        {"the whole file", good, true, true},
        {"without its EOI", first(eoi), true, true},
        {"the last data byte gone", first(eoi - 1), true, false},
        {"the last data byte gone, its EOI kept", withEoi(eoi - 1), true, false},
        {"cut inside the last rows", first(eoi - (eoi - data) / 30), true, false},
        {"cut at a tenth", first(good.size() / 10), true, false},
        {"cut at a tenth, an EOI after", withEoi(good.size() / 10), true, false},
        {"the last rows gone, an EOI and other bytes after", withEoi(eoi - 40, 400), true, false},
        {"the headers and one data byte", first(data + 1), true, false},
        // The scan header's segment must end before the bytes do.
        {"just the headers", first(data), false, false},
        {"cut in the scan header", first(data - 4), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d(c.file);
        EXPECT_EQ(d.ok, c.decodes) << (c.decodes ? "a cut scan no longer decodes" : "");
        if (d.ok) {
            EXPECT_EQ(d.image.width, w);
            EXPECT_EQ(d.image.height, h);
        }
        EXPECT_EQ(d.whole, c.whole)
            << (c.whole ? "a whole file was told as cut" : "a cut file was told as whole");
    }
}

TEST(KivJpegDecode, RefusedFilesFailWithAZeroedImage) {
    const int w = 40, h = 24;
    const std::vector<uint8_t> src = TestPicture(w, h);
    const std::vector<uint8_t> good = EncodeJpeg(src, w, h);
    auto patched = [&](auto edit) {
        std::vector<uint8_t> f = good;
        edit(f);
        return f;
    };
    // Offset of the frame header (FF C0) in the good file.
    size_t sof = 0;
    for (size_t i = 2; i + 1 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_GT(sof, 0u);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool frameRead; // the record then holds the size and zeroed pixels
    } cases[] = {
        {"empty", {}, false},
        {"no SOI", patched([](auto& f) { f[1] = 0xD9; }), false},
        {"progressive", EncodeJpeg(src, w, h, {2, 2, false, true}), false},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + sof + 6), false},
        {"width 0", patched([&](auto& f) { f[sof + 7] = f[sof + 8] = 0; }), false},
        {"height 0", patched([&](auto& f) { f[sof + 5] = f[sof + 6] = 0; }), false},
        {"luma 4 x 1", EncodeJpeg(src, w, h, {4, 1}), true},
        {"luma 2 x 4", EncodeJpeg(src, w, h, {2, 4}), true},
        {"restart markers", EncodeJpeg(src, w, h, {2, 2, false, false, 1}), true},
        {"missing quantisation table", patched([&](auto& f) { f[sof + 11] = 7; }), false},
        {"Adobe RGB", EncodeJpeg(src, w, h, {.hy = 1, .vy = 1, .space = JpegSpace::RGB}), true},
        {"Adobe RGB, subsampled", EncodeJpeg(src, w, h, {.space = JpegSpace::RGB}), true},
        {"second frame header", patched([&](auto& f) {
             // Repeat the frame header just after itself.
             const size_t len = (f[sof + 2] << 8 | f[sof + 3]) + 2;
             std::vector<uint8_t> seg(f.begin() + sof, f.begin() + sof + len);
             f.insert(f.begin() + sof + len, seg.begin(), seg.end());
         }),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d(c.file);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.image.format, kKivImageXRGB);
        if (c.frameRead) {
            EXPECT_EQ(d.image.width, w);
            EXPECT_EQ(d.image.height, h);
            ASSERT_NE(d.image.pixels, nullptr);
            EXPECT_TRUE(d.AllZero());
        } else if (std::string(c.name) != "missing quantisation table") {
            EXPECT_EQ(d.image.width, 0);
            EXPECT_EQ(d.image.height, 0);
            EXPECT_EQ(d.image.pixels, nullptr);
        }
    }
}

TEST(KivJpegDecode, ReplacesHeldPixelsWithoutLeaking) {
    const uint32_t live = KivHandle_CountLive();
    {
        const std::vector<uint8_t> file = EncodeJpeg(TestPicture(16, 16), 16, 16);
        Decoded d(file);
        ASSERT_TRUE(d.ok);
        ASSERT_TRUE(KivImage_DecodeJpeg(&d.image)); // decodes again over its own pixels
        EXPECT_EQ(KivHandle_CountLive(), live + 2);
    }
    EXPECT_EQ(KivHandle_CountLive(), live);
}
