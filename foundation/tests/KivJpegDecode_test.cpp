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

struct Decoded {
    bool ok;
    KivImage image;
    Decoded(const std::vector<uint8_t>& file) {
        KivImage_Init(&image);
        image.source = KivHandle_Alloc(uint32_t(file.size()));
        if (!file.empty()) std::memcpy(image.source->data, file.data(), file.size());
        ok = KivImage_DecodeJpeg(&image);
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

} // namespace

TEST(KivJpegDecode, MatchesLibjpegTurbo) {
    struct Case {
        int w, h;
        JpegLayout layout;
    } cases[] = {
        {64, 48, {2, 2}}, {37, 21, {2, 2}},       {1, 1, {2, 2}},
        {50, 33, {2, 1}}, {128, 16, {2, 1}},      {123, 77, {1, 2}},
        {40, 24, {1, 1}}, {29, 13, {1, 1, true}}, {96, 80, {2, 2, false, false, 0, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " luma " << c.layout.hy << "x"
                                        << c.layout.vy << (c.layout.grey ? " grey" : ""));
        const std::vector<uint8_t> src = TestPicture(c.w, c.h);
        const std::vector<uint8_t> file = EncodeJpeg(src, c.w, c.h, c.layout);
        int rw = 0, rh = 0;
        const std::vector<uint8_t> ref = DecodeJpegReference(file, &rw, &rh);
        Decoded d(file);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.image.width, c.w);
        ASSERT_EQ(d.image.height, c.h);
        EXPECT_EQ(d.image.format, kKivImageXRGB);
        ASSERT_EQ(KivHandle_GetSize(d.image.pixels), uint32_t(c.w * c.h * 4));
        double sum = 0;
        int worst = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint32_t px = d.At(x, y);
                ASSERT_EQ(px >> 24, 0u);
                for (int ch = 0; ch < 3; ++ch) {
                    const int ours = int(px >> (16 - 8 * ch)) & 255;
                    const int diff = std::abs(ours - ref[(size_t(y) * c.w + x) * 3 + ch]);
                    sum += diff;
                    worst = std::max(worst, diff);
                }
            }
        // The fixed-point steps truncate where libjpeg-turbo rounds (about one level low on
        // average), and the two chroma upsamplers differ at edges.
        EXPECT_LE(sum / (c.w * c.h * 3), 2.0);
        EXPECT_LE(worst, 12);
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
