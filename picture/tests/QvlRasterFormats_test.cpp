// The Targa, float map, Radiance and older native codecs on fixtures built from their layouts.
#include "picture/QvlOldNativeFile.h"
#include "picture/QvlPfmFile.h"
#include "picture/QvlRadianceFile.h"
#include "picture/QvlRasterFile.h"
#include "picture/QvlTargaFile.h"
#include "picture/tests/QvlFormatTestUtil.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include "host/KivBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace qvltest;

namespace {

// Each value is cut to its low eight bits by the cast, so callers may pass plain ints, but a value
// above 255 loses its upper part without a word.
void Append(Bytes8& b, std::initializer_list<int> v) {
    for (int x : v) b.push_back(uint8_t(x));
}
// Low byte first. 300 becomes 44, 1, as 300 is 1 * 256 + 44; from 65536 up the higher bits are
// dropped by Append.
void AppendLE16(Bytes8& b, uint32_t v) {
    Append(b, {int(v & 255), int(v >> 8)});
}
// High byte first, the order in which OldFile writes its words: 37 becomes 0, 0, 0, 37.
void AppendBE32(Bytes8& b, uint32_t v) {
    Append(b, {int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)});
}

// Copies the pixels out and takes their count from the handle's byte size, so a test can check the
// size of a decoded picture as well as its values. The handle stays as it was and is not freed
// here.
std::vector<QvlRgbaPixel> Pixels(KivHandle h) {
    const auto* p = KivHandle_Ptr<QvlRgbaPixel>(h);
    return std::vector<QvlRgbaPixel>(p, p + KivHandle_GetSize(h) / sizeof(QvlRgbaPixel));
}

// Compares to within a few units in the last place, which leaves room for the rounding of a byte
// divided by 255. Tests that need the same bits use EXPECT_EQ instead.
void ExpectPixel(const QvlRgbaPixel& p, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(p.r, r);
    EXPECT_FLOAT_EQ(p.g, g);
    EXPECT_FLOAT_EQ(p.b, b);
    EXPECT_FLOAT_EQ(p.a, a);
}

// A Targa header: the ID field empty unless given.
Bytes8 TargaHead(int type, int w, int h, int bits, int descriptor, int idLength = 0) {
    // Twelve bytes come before the width: ID length, colour map flag, image type, five bytes of
    // colour map fields and four of origin. With width, height, depth and descriptor the header is
    // 18 bytes, and tests patch single fields by these offsets.
    Bytes8 b = {uint8_t(idLength), 0, uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    AppendLE16(b, uint32_t(w));
    AppendLE16(b, uint32_t(h));
    Append(b, {bits, descriptor});
    // The ID bytes follow the header and are filled with 'x' rather than 0, so that a reader that
    // failed to skip them would give visibly wrong pixels.
    b.resize(b.size() + size_t(idLength), 'x');
    return b;
}

using RasterTest = LayerTest;

// ---- Targa ----------------------------------------------------------------------------

TEST_F(RasterTest, TargaTwoByTwoRawIsEighteenPlusSixteenBytes) {
    // Red, green and blue, then white with alpha 0: each channel is told apart by its place, and
    // the last pixel shows that colour is kept under zero alpha.
    const QvlRgbaPixel px[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
    KivHandle h = QvlTarga_Write(px, 2, 2, false);
    const Bytes8 b = HandleBytes(h);
    ASSERT_EQ(b.size(), 18u + 16u);
    EXPECT_EQ(b[2], 2);
    // Width 2 and height 2 with the low byte first, 32 bits, and descriptor 40, which is 0x20 for
    // top to bottom plus 8 alpha bits.
    EXPECT_EQ(Bytes8(b.begin() + 12, b.begin() + 18), (Bytes8{2, 0, 2, 0, 32, 40}));
    // B, G, R, A per pixel, rows top to bottom.
    EXPECT_EQ(Bytes8(b.begin() + 18, b.begin() + 26), (Bytes8{0, 0, 255, 255, 0, 255, 0, 255}));
    // The fourth pixel starts at 18 + 3 * 4 = 30. Its colour stays 255 although its alpha is 0, so
    // the writer does not multiply colour by alpha.
    EXPECT_EQ(Bytes8(b.begin() + 30, b.end()), (Bytes8{255, 255, 255, 0}));
    QvlRasterImage back;
    ASSERT_TRUE(QvlTarga_Read(b.data(), b.size(), &back));
    EXPECT_EQ(back.flipY, 0); // written top to bottom
    ExpectPixel(Pixels(back.pixels)[3], 1, 1, 1, 0);
    KivHandle_Free(&h);
}

TEST_F(RasterTest, TargaRunsOfTwoHundredEqualPixelsAre128And72) {
    std::vector<QvlRgbaPixel> row(200, QvlRgbaPixel{0.5f, 0.25f, 0, 1});
    KivHandle h = QvlTarga_Write(row.data(), 200, 1, true);
    const Bytes8 b = HandleBytes(h);
    // A packet holds at most 128 pixels, so 200 equal ones need two packets, each a header byte
    // and one four-byte pixel.
    ASSERT_EQ(b.size(), 18u + 5 + 5);
    EXPECT_EQ(b[2], 10);
    // The top bit marks a run and the other seven hold the length less one: 128 + 127 = 255 for
    // 128 pixels, and in the second packet 128 + 71 = 199 for the remaining 72.
    EXPECT_EQ(b[18], 255);
    EXPECT_EQ(b[23], 199);
    QvlRasterImage back;
    ASSERT_TRUE(QvlTarga_Read(b.data(), b.size(), &back));
    const auto p = Pixels(back.pixels);
    ASSERT_EQ(p.size(), 200u);
    // 0.5 * 255 is 127.5 and is stored as 128, so the value that comes back is slightly above the
    // one written. Pixel 199 is the last one of the second packet.
    EXPECT_FLOAT_EQ(p[199].r, 128.0f / 255.0f);
    KivHandle_Free(&h);
}

TEST_F(RasterTest, TargaRunLengthThatDoesNotPayIsWrittenRaw) {
    // No two equal neighbours: every row a literal, one header byte more than raw.
    const QvlRgbaPixel px[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    KivHandle h = QvlTarga_Write(px, 2, 2, true);
    const Bytes8 b = HandleBytes(h);
    // In packets each row would take 1 + 2 * 4 = 9 bytes, 18 for both, against 16 raw. The writer
    // then falls back to the raw type 2 although run-length was asked for.
    EXPECT_EQ(b.size(), 18u + 16u);
    EXPECT_EQ(b[2], 2);
    // Width 1 is always raw.
    KivHandle one = QvlTarga_Write(px, 1, 4, true);
    EXPECT_EQ(HandleBytes(one)[2], 2);
    KivHandle_Free(&h);
    KivHandle_Free(&one);
}

TEST_F(RasterTest, TargaReadsEachKindAndItsFlips) {
    // In the descriptor the low four bits count the alpha bits, 0x10 means right to left and 0x20
    // top to bottom. So 0x38 gives flipX 1 and flipY 0, while 0 gives flipX 0 and flipY 1.
    struct Case {
        int type, bits, descriptor;
        Bytes8 data;
        uint8_t flipX, flipY;
        float alpha;
    };
    const Case cases[] = {
        // 24-bit raw, bottom to top (bit 5 clear).
        {2, 24, 0, {10, 20, 30, 40, 50, 60}, 0, 1, 1.0f},
        // 32-bit raw with alpha bits, right to left, top to bottom.
        {2, 32, 0x38, {10, 20, 30, 128, 40, 50, 60, 255}, 1, 0, 128.0f / 255.0f},
        // 32-bit without alpha bits: the fourth byte is not alpha.
        {2, 32, 0x20, {10, 20, 30, 0, 40, 50, 60, 0}, 0, 0, 1.0f},
        // 24-bit run-length: a literal of two pixels.
        {10, 24, 0x20, {1, 10, 20, 30, 40, 50, 60}, 0, 0, 1.0f},
        // 32-bit run-length: a run of two.
        {10, 32, 0x28, {129, 10, 20, 30, 128}, 0, 0, 128.0f / 255.0f},
    };
    for (const Case& c : cases) {
        // The three ID bytes put the pixel data at 21 instead of 18, so each case also checks that
        // the reader skips the ID.
        Bytes8 f = TargaHead(c.type, 2, 1, c.bits, c.descriptor, 3);
        f.insert(f.end(), c.data.begin(), c.data.end());
        QvlRasterImage img;
        ASSERT_TRUE(QvlTarga_Read(f.data(), f.size(), &img)) << c.type << " " << c.bits;
        EXPECT_EQ(img.width, 2);
        EXPECT_EQ(img.height, 1);
        EXPECT_EQ(img.flipX, c.flipX);
        EXPECT_EQ(img.flipY, c.flipY);
        // No case here carries an extension area, and a gamma of 0 is how the reader reports that
        // none was given.
        EXPECT_EQ(img.gamma, 0.0f);
        // The first pixel is the file's first even where flipX or flipY is set: the reader keeps
        // the file's order and leaves the turning to whoever uses the flags. The bytes 10, 20, 30
        // are blue, green, red.
        ExpectPixel(Pixels(img.pixels)[0], 30 / 255.0f, 20 / 255.0f, 10 / 255.0f, c.alpha);
    }
}

TEST_F(RasterTest, TargaExtensionAreaGivesTheGamma) {
    // Builds a one-pixel file, an extension area right behind it and the 26-byte footer that
    // points to the area. The three arguments are the only fields of the area that are not 0.
    auto withFooter = [](uint16_t areaSize, uint16_t num, uint16_t den) {
        Bytes8 f = TargaHead(2, 1, 1, 24, 0x20);
        Append(f, {1, 2, 3});
        // The area's offset counts from the start of the file, so it must be taken before the area
        // is added: 18 + 3 = 21 here.
        const uint32_t area = uint32_t(f.size());
        Bytes8 ext(495, 0);
        KivBytes_PutLE16(&ext[0], areaSize);
        KivBytes_PutLE16(&ext[478], num);
        KivBytes_PutLE16(&ext[480], den);
        f.insert(f.end(), ext.begin(), ext.end());
        // The footer begins with two four-byte offsets, low byte first: the extension area's, then
        // the developer area's, left at 0 for none. The signature and its closing zero byte must
        // be the last 18 bytes of the file.
        Append(f, {int(area & 255), int(area >> 8), 0, 0, 0, 0, 0, 0});
        const std::string sig = "TRUEVISION-XFILE.";
        f.insert(f.end(), sig.begin(), sig.end());
        f.push_back(0);
        return f;
    };
    struct Case {
        uint16_t areaSize, num, den;
        float gamma;
    };
    // The gamma is the quotient of the two numbers, 22 / 10 = 2.2. A denominator of 0, or an area
    // that states 494 bytes instead of 495, leaves the gamma at 0, and the picture must still be
    // read.
    const Case cases[] = {
        {495, 22, 10, 2.2f}, {495, 10, 10, 1.0f}, {495, 22, 0, 0.0f}, {494, 22, 10, 0.0f}};
    for (const Case& c : cases) {
        const Bytes8 f = withFooter(c.areaSize, c.num, c.den);
        QvlRasterImage img;
        ASSERT_TRUE(QvlTarga_Read(f.data(), f.size(), &img));
        EXPECT_FLOAT_EQ(img.gamma, c.gamma) << c.areaSize << " " << c.num << "/" << c.den;
    }
}

TEST_F(RasterTest, TargaRefusesBadHeadersAndShortData) {
    // Counted before the first read, so that the last check can tell whether a refused file left a
    // handle behind.
    const uint32_t live = KivHandle_CountLive();
    struct Case {
        const char* what;
        Bytes8 file;
    };
    Bytes8 mapped = TargaHead(2, 1, 1, 24, 0);
    mapped[1] = 1;
    // Here the colour map flag stays 0 and only byte 5, within the map's own fields, is set. That
    // alone must be enough for a refusal.
    Bytes8 mapFields = TargaHead(2, 1, 1, 24, 0);
    mapFields[5] = 1;
    // A 2 x 2 picture of 24 bits needs 12 bytes of pixels, and only 3 follow.
    Bytes8 shortRaw = TargaHead(2, 2, 2, 24, 0);
    Append(shortRaw, {1, 2, 3});
    Bytes8 shortPacket = TargaHead(10, 2, 1, 32, 0);
    Append(shortPacket, {1, 1, 2, 3, 4, 5}); // a literal of two with half its second pixel
    // 65535 x 65535 claimed with a few bytes: refused before anything is allocated.
    Bytes8 huge = TargaHead(10, 65535, 65535, 32, 0);
    Append(huge, {255, 1, 2, 3, 4});
    // Apart from the cases built above, each entry differs from a readable header in one field.
    // The last one is 17 bytes, one less than a header takes.
    const Case cases[] = {
        {"colour mapped", mapped},
        {"colour map fields", mapFields},
        {"grey (type 3)", TargaHead(3, 1, 1, 8, 0)},
        {"16 bits", TargaHead(2, 1, 1, 16, 0)},
        {"width 0", TargaHead(2, 0, 1, 24, 0)},
        {"height 0", TargaHead(2, 1, 0, 24, 0)},
        {"short raw", shortRaw},
        {"short packet", shortPacket},
        {"huge", huge},
        {"header only", Bytes8(17, 0)},
    };
    for (const Case& c : cases) {
        QvlRasterImage img;
        EXPECT_FALSE(QvlTarga_Read(c.file.data(), c.file.size(), &img)) << c.what;
        // After a refusal the image must hold no handle, also where the fault shows only in the
        // middle of the data, as in the short packet.
        EXPECT_EQ(img.pixels, nullptr) << c.what;
    }
    EXPECT_EQ(KivHandle_CountLive(), live);
}

// ---- Float map ------------------------------------------------------------------------

TEST_F(RasterTest, PfmThreeByTwoIsItsHeaderAndBottomRowFirst) {
    QvlRgbaPixel px[6];
    // Negative values and 1e10 would not survive a codec that clamps to 0..1. Alpha is 0 here
    // because the format has no place for it: reading must give 1 instead.
    for (int i = 0; i < 6; ++i) px[i] = {float(i), -0.5f * float(i), 1e10f, 0.0f};
    KivHandle h = QvlPfm_Write(px, 3, 2);
    const Bytes8 b = HandleBytes(h);
    // The header is 3 + 4 + 10 = 17 characters, and each of the six pixels takes three floats of
    // four bytes.
    ASSERT_EQ(b.size(), 17u + 3 * 2 * 12);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "PF\n3 2\n-1.000000\n");
    // The first pixel of the file is the bottom row's first.
    EXPECT_EQ(KivBytes_GetLEFloat(&b[17]), 3.0f);
    // Green follows red four bytes on: the bottom row's first pixel is px[3], so its green is -0.5
    // * 3 = -1.5.
    EXPECT_EQ(KivBytes_GetLEFloat(&b[17 + 4]), -1.5f);
    QvlRasterImage back;
    ASSERT_TRUE(QvlPfm_Read(b.data(), b.size(), &back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    // The rows are handed over in the file's order, bottom row first, and the flag says so.
    EXPECT_EQ(back.flipY, 1);
    EXPECT_EQ(back.gamma, 1.0f);
    EXPECT_EQ(back.sourceDepth, 0);
    const auto p = Pixels(back.pixels);
    for (int i = 0; i < 6; ++i) {
        // Maps the file's row order back to the source: i = 0 is px[3], the bottom row's first
        // pixel, and i = 3 is px[0]. The shift of 3 is the width and fits only a picture of two
        // rows.
        const QvlRgbaPixel& src = px[(i < 3 ? 3 : -3) + i];
        // Exact comparison is right here, since the floats are stored whole and nothing is rounded
        // on the way.
        EXPECT_EQ(p[size_t(i)].r, src.r);
        EXPECT_EQ(p[size_t(i)].g, src.g);
        EXPECT_EQ(p[size_t(i)].b, src.b);
        EXPECT_EQ(p[size_t(i)].a, 1.0f);
    }
    KivHandle_Free(&h);
}

TEST_F(RasterTest, PfmHeaderShapes) {
    // Puts the floats 0.25, 0.5, 0.75 and so on behind the given header in the chosen byte order.
    // Multiples of 0.25 are exact, and each differs, so a swapped channel or byte order shows.
    auto file = [](const std::string& head, size_t floats, bool big) {
        Bytes8 f(head.begin(), head.end());
        for (size_t i = 0; i < floats; ++i) {
            uint8_t b[4];
            const float v = 0.25f * float(i + 1);
            uint32_t u;
            std::memcpy(&u, &v, 4);
            if (big)
                KivBytes_PutBE32(b, u);
            else
                KivBytes_PutLE32(b, u);
            f.insert(f.end(), b, b + 4);
        }
        return f;
    };
    struct Case {
        std::string head;
        size_t floats;
        bool big, ok;
    };
    // Only the sign of the scale counts, for the byte order: with -2.5 the pixel is still expected
    // as 0.25, 0.5, 0.75, not multiplied by 2.5.
    const Case cases[] = {
        {"PF\n1 1\n-1.0\n", 3, false, true},
        {"PF 1\t1 -2.5\n", 3, false, true},    // any white space between tokens
        {"PF\n2 1\n1.0\n", 6, true, true},     // positive scale: big-endian
        {"Pf\n1 1\n-1.0\n", 1, false, false},  // grey
        {"PF\n1 1\n-1.0 \n", 3, false, false}, // the scale must end with a line feed
        {"PF\n0 1\n-1.0\n", 0, false, false},  // width 0
        {"PF\n1 x\n-1.0\n", 3, false, false},  // not a number
        {"PF\n1 1\nnan\n", 3, false, false},   // no scale
        {"PF\n2 2\n-1.0\n", 11, false, false}, // one float short
        {"PF" + std::string(26, ' ') + "1 1\n-1\n", 3, false, false}, // too much space
        {"PF\n1 1\n-1.0000000000000000000000000\n", 3, false, false}, // a token too long
        {"PF\n99999 99999\n-1\n", 3, false, false},                   // more than the file
    };
    for (const Case& c : cases) {
        const Bytes8 f = file(c.head, c.floats, c.big);
        QvlRasterImage img;
        EXPECT_EQ(QvlPfm_Read(f.data(), f.size(), &img), c.ok) << c.head;
        if (c.ok) {
            // The last pixel takes the last three floats. With 6 floats that is 0.25 * 4, 0.25 * 5
            // and 0.25 * 6, so 1.0, 1.25 and 1.5.
            ExpectPixel(Pixels(img.pixels).back(), 0.25f * float(c.floats - 2),
                        0.25f * float(c.floats - 1), 0.25f * float(c.floats), 1.0f);
        }
    }
}

// ---- Radiance -------------------------------------------------------------------------

TEST_F(RasterTest, RgbePixelEncodingAndDecoding) {
    // The largest channel picks a power of two that all three share, and each channel is stored as
    // a fraction of it times 255, cut down and not rounded. For 1, 0.5, 0.25 the power is 1,
    // stored as 128, and 127.5 and 63.75 become 127 and 63. For 2, 1, 0 the power is 2, stored as
    // 129.
    struct Case {
        float r, g, b;
        uint8_t want[4];
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.0f, 0.5f, 0.25f, {255, 127, 63, 128}},
        {0, 0, 0, {0, 0, 0, 0}},
        {-1, nan, -inf, {0, 0, 0, 0}},       // below 0 and NaN count as 0
        {1e-40f, 0, 0, {0, 0, 0, 0}},        // too dark for the exponent
        {3e38f, 0, 0, {255, 255, 255, 255}}, // too bright for it
        {inf, 1, 0, {255, 255, 255, 255}},
        {2.0f, 1.0f, 0, {255, 127, 0, 129}},
    };
    for (const Case& c : cases) {
        uint8_t q[4];
        QvlRgbe_Encode(c.r, c.g, c.b, q);
        EXPECT_EQ(Bytes8(q, q + 4), Bytes8(c.want, c.want + 4)) << c.r << " " << c.g << " " << c.b;
    }
    // The value is the byte / 255 times two to the power of (exponent - 128): 255 with 130 gives 1
    // * 4. A half was stored as 127 and comes back as 127 / 255, a little below 0.5.
    EXPECT_FLOAT_EQ(QvlRgbe_Decode(255, 128), 1.0f);
    EXPECT_FLOAT_EQ(QvlRgbe_Decode(127, 128), 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(QvlRgbe_Decode(63, 128), 63.0f / 255.0f);
    EXPECT_FLOAT_EQ(QvlRgbe_Decode(255, 130), 4.0f);
    // A zero byte is zero under any exponent; the other channels of a bright pixel may well be 0.
    EXPECT_EQ(QvlRgbe_Decode(0, 200), 0.0f);
    EXPECT_TRUE(std::isnormal(QvlRgbe_Decode(1, 0))); // kept to normal floats
    EXPECT_TRUE(std::isfinite(QvlRgbe_Decode(255, 255)));
}

TEST_F(RasterTest, RadianceRoundTripsRunLengthAndFlatScanlines) {
    // Width 5 is written flat, 300 run-length, 40000 flat again.
    for (int32_t w : {5, 8, 300, 40000}) {
        const int32_t h = 2;
        std::vector<QvlRgbaPixel> px(size_t(w) * h);
        // Red changes with each pixel, green every 50 and blue not at all, so the packets must mix
        // literals and long runs. Blue is the largest channel throughout and gives all pixels the
        // same exponent, 128 + 3 for 8.0.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = {float(i % 7) * 0.125f, (i / 50) % 2 ? 1.0f : 0.0f, 8.0f, 1.0f};
        KivHandle out = QvlRadiance_Write(px.data(), w, h);
        const Bytes8 b = HandleBytes(out);
        const std::string head =
            "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X " + std::to_string(w) + "\n";
        ASSERT_GE(b.size(), head.size());
        EXPECT_EQ(std::string(b.begin(), b.begin() + head.size()), head);
        // A run-length scanline starts with 2, 2 and the width in two bytes whose top bit is
        // clear, hence the limit of 32767. Width 8 tests the lower edge.
        const bool rle = w >= 8 && w <= 32767;
        // The first pixel has no red, so a flat file starts with 0 after its header and cannot be
        // taken for the 2, 2 marker.
        EXPECT_EQ(b[head.size()] == 2 && b[head.size() + 1] == 2, rle) << w;
        if (!rle) {
            EXPECT_EQ(b.size(), head.size() + size_t(w) * h * 4);
        }
        QvlRasterImage back;
        ASSERT_TRUE(QvlRadiance_Read(b.data(), b.size(), &back)) << w;
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.flipY, 0);
        EXPECT_EQ(back.gamma, 1.0f);
        const auto p = Pixels(back.pixels);
        // 37 shares no factor with 7 or 50, so the samples in the wide pictures fall on varying
        // places of both patterns without checking each pixel.
        for (size_t i = 0; i < px.size(); i += 37) {
            uint8_t q[4];
            QvlRgbe_Encode(px[i].r, px[i].g, px[i].b, q);
            // Encoding loses precision, so the expected value is the source pixel after one
            // encoding and decoding, and that must match to the bit.
            EXPECT_EQ(p[i].r, QvlRgbe_Decode(q[0], q[3])) << w << " " << i;
            EXPECT_EQ(p[i].b, QvlRgbe_Decode(q[2], q[3]));
            EXPECT_EQ(p[i].a, 1.0f);
        }
        KivHandle_Free(&out);
    }
}

TEST_F(RasterTest, RadianceRefusesDamagedFiles) {
    const std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n";
    auto file = [&](const std::string& h, Bytes8 body) {
        Bytes8 f(h.begin(), h.end());
        f.insert(f.end(), body.begin(), body.end());
        return f;
    };
    // A good scanline: each stream a run of 8.
    const Bytes8 good = {2, 2, 0, 8, 136, 10, 136, 20, 136, 30, 136, 128};
    struct Case {
        const char* what;
        Bytes8 f;
        bool ok;
    };
    // In the scanline bodies 136 is a run of 136 - 128 = 8 and fills the row; 137 would be 9, and
    // a plain 9 is a literal of nine. The old run-length case has 32 bytes, enough for eight flat
    // pixels, so it must be refused for its 1, 1, 1 pixel and not for being short.
    const Case cases[] = {
        {"good", file(head, good), true},
        {"other signature", file("#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n", good), false},
        {"no format line", file("#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 8\n", good), false},
        {"no empty line", file("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", {}), false},
        {"no resolution", file("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1\n", good), false},
        {"width 0", file("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 0\n", good), false},
        {"other scanline width", file(head, {2, 2, 0, 9, 136, 10, 136, 20, 136, 30, 136, 128}),
         false},
        {"packet count 0", file(head, {2, 2, 0, 8, 0, 136, 10, 136, 20, 136, 30, 136, 128}), false},
        {"run past the row", file(head, {2, 2, 0, 8, 137, 10, 136, 20, 136, 30, 136, 128}), false},
        {"literal past the row", file(head, {2, 2, 0, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}), false},
        {"cut short", file(head, {2, 2, 0, 8, 136, 10, 136, 20, 136}), false},
        {"old run-length pixels", file(head, {9, 9, 9, 128, 1, 1, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         false},
        {"more rows than the file",
         file("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 60000 +X 60000\n", good), false},
    };
    const uint32_t live = KivHandle_CountLive();
    for (const Case& c : cases) {
        QvlRasterImage img;
        EXPECT_EQ(QvlRadiance_Read(c.f.data(), c.f.size(), &img), c.ok) << c.what;
        if (c.ok) {
            // Pixel 7 is the last of the row, so all four runs must have reached its end. Exponent
            // 128 leaves each byte as its value / 255.
            ExpectPixel(Pixels(img.pixels)[7], 10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1);
        }
    }
    // The good file is read in this loop too, so the count matches only if an image gives its
    // handle back when it goes out of scope.
    EXPECT_EQ(KivHandle_CountLive(), live);
}

// ---- The older native format ----------------------------------------------------------

// A file of the older format: w x h, one entry per layer of four planes (alpha, red, green,
// blue), each raw or run-length as given.
Bytes8 OldFile(uint32_t w, uint32_t h, int layers, const std::vector<Bytes8>& planes,
               const std::vector<bool>& packed) {
    Bytes8 f;
    // The first word of a block is its size including its own 12-byte head: the 25 characters of
    // the magic make 37.
    AppendBE32(f, 12 + 25);
    AppendBE32(f, 0);
    AppendBE32(f, 0);
    const std::string magic = "Vanterpol Multimedia File";
    f.insert(f.end(), magic.begin(), magic.end());
    // The second block is 24 bytes: five words and the four bytes of layer count and paper colour.
    // The planes therefore start at 37 + 24 = 61.
    AppendBE32(f, 24);
    AppendBE32(f, 1);
    AppendBE32(f, 0);
    AppendBE32(f, w);
    AppendBE32(f, h);
    Append(f, {layers, 255, 128, 0});
    for (size_t i = 0; i < planes.size(); ++i) {
        // A packed plane has four more bytes before its data, and the stated size covers head and
        // data: the packed plane {131, 51} is entered as 18.
        const uint32_t at = packed[i] ? 16 : 12;
        AppendBE32(f, at + uint32_t(planes[i].size()));
        AppendBE32(f, 2);
        Append(f, {0, packed[i] ? 1 : 0, 0, 0});
        if (packed[i]) Append(f, {0, 0, 0, 0});
        f.insert(f.end(), planes[i].begin(), planes[i].end());
    }
    return f;
}

TEST_F(RasterTest, OldNativeReadsRawAndPackedPlanes) {
    // Two 2 x 2 layers: the first raw, the second in packets.
    const std::vector<Bytes8> planes = {
        {255, 255, 0, 255}, {10, 20, 30, 40},     {1, 2, 3, 4},        {0, 0, 0, 0},
        {131, 51},          {1, 60, 61, 129, 62}, {3, 70, 71, 72, 73}, {131, 0},
    };
    const Bytes8 f = OldFile(2, 2, 2, planes, {false, false, false, false, true, true, true, true});
    QvlOldNativePicture pic;
    // Packets work as in Targa, but on single bytes: 131 is a run of 131 - 128 + 1 = 4, 1 a
    // literal of two, 129 a run of two and 3 a literal of four. Each plane thus unpacks to the
    // four bytes of a 2 x 2 layer.
    ASSERT_TRUE(QvlOldNative_Read(f.data(), f.size(), &pic));
    EXPECT_EQ(pic.width, 2);
    EXPECT_EQ(pic.height, 2);
    EXPECT_FLOAT_EQ(pic.paperG, 128 / 255.0f);
    ASSERT_EQ(pic.layers.size(), 2u);
    const auto a = Pixels(pic.layers[0]), b = Pixels(pic.layers[1]);
    ExpectPixel(a[1], 20 / 255.0f, 2 / 255.0f, 0, 1);
    // Alpha 0 leaves the colour as stored, 30 and 3.
    ExpectPixel(a[2], 30 / 255.0f, 3 / 255.0f, 0, 0);
    ExpectPixel(b[0], 60 / 255.0f, 70 / 255.0f, 0, 51 / 255.0f);
    // The red plane unpacks to 60, 61, 62, 62, so the last pixel comes from its second packet.
    ExpectPixel(b[3], 62 / 255.0f, 73 / 255.0f, 0, 51 / 255.0f);
}

TEST_F(RasterTest, OldNativeRefusesDamagedFilesBeforeAllocating) {
    const Bytes8 plane = {1, 2, 3, 4};
    const std::vector<Bytes8> one = {plane, plane, plane, plane};
    const std::vector<bool> raw(4, false);
    Bytes8 badMagic = OldFile(2, 2, 1, one, raw);
    // Byte 12 is the first letter of the magic, right behind the block's head; a change of case
    // alone must be refused.
    badMagic[12] = 'v';
    Bytes8 badType = OldFile(2, 2, 1, one, raw);
    // 61 is the start of the first plane's head, and 7 more is the low byte of its second word,
    // which turns from 2 to 3.
    badType[37 + 24 + 7] = 3; // the first plane's type
    Bytes8 shortPlane = OldFile(2, 2, 1, {plane, plane, plane, {1, 2, 3}}, raw);
    // Its one packet gives two bytes where the plane needs four, so the data ends before the plane
    // is full.
    Bytes8 cutPackets = OldFile(2, 2, 1, {plane, plane, plane, {1, 9, 9}}, {0, 0, 0, 1});
    struct Case {
        const char* what;
        Bytes8 f;
    };
    // For missing planes the file claims two layers, which take eight planes, and holds four.
    const Case cases[] = {
        {"magic", badMagic},
        {"plane type", badType},
        {"no layers", OldFile(2, 2, 0, {}, {})},
        {"width 0", OldFile(0, 2, 1, one, raw)},
        {"a plane short", shortPlane},
        {"packets cut short", cutPackets},
        {"missing planes", OldFile(2, 2, 2, one, raw)},
        // 255 layers of 60000 x 60000: refused before the first buffer.
        {"huge", OldFile(60000, 60000, 255, one, raw)},
        {"more than the file holds", OldFile(1000, 1000, 2, one, raw)},
    };
    const uint32_t live = KivHandle_CountLive();
    for (const Case& c : cases) {
        QvlOldNativePicture pic;
        EXPECT_FALSE(QvlOldNative_Read(c.f.data(), c.f.size(), &pic)) << c.what;
    }
    EXPECT_EQ(KivHandle_CountLive(), live);
}

} // namespace
