// Reading the image kinds real files come in, through the host codecs: TIFF sample formats,
// orientations, tiles and damage; JPEG warnings and CMYK; OS/2 and calibrated bitmaps and
// cursors. Fixtures are made here with libtiff and libjpeg-turbo, or byte by byte.
#include "host/HostImage.h"
#include "host/testing/HostCodecFixtures.h"
#include "host/testing/HostColourFixtures.h"
#include "host/tests/HostImageTestRead.h"
#include "host/testing/JpegMemoryWriter.h"
#include "host/testing/JpegReference.h"
#include "host/testing/KivTestChild.h"
#include "host/testing/KivTestMemory.h"
#include "host/testing/PngMemoryWriter.h"
#include "host/KivBytes.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

template <typename T> std::vector<uint8_t> Bytes(std::initializer_list<T> values) {
    std::vector<uint8_t> b(values.size() * sizeof(T));
    std::memcpy(b.data(), values.begin(), b.size());
    return b;
}

// ---- TIFF fixtures ----

struct TiffSpec {
    uint32_t w = 4, h = 1;
    uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE, orientation = 0; // 0: no tag
    int extra = -1;                  // EXTRASAMPLE_* of the last sample, -1 none
    uint32_t tile = 0;               // tile width and length, 0 for strips
    uint32_t strip = 0;              // rows per strip, 0 libtiff's default
    bool palette = false;            // colour map entry i = i * 257 in all three channels
    std::vector<uint8_t> icc;        // a profile tag, when not empty
    std::function<void(TIFF*)> more; // sets further tags before the data
    bool oneStrip = false;           // all rows written as one encoded strip (JBIG needs it)
};

// data: the stored rows (samples in host order, smaller ones packed), plane after plane for
// separate planes. Tiles are cut from it (whole bytes per pixel only).
// The file libtiff writes with write(t).
template <typename F> std::vector<uint8_t> TiffFile(F write) {
    const std::string path = testing::TempDir() + "fixture-" + std::to_string(getpid()) + ".tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(t, nullptr);
    if (!t) return {};
    write(t);
    TIFFClose(t);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    std::remove(path.c_str());
    return file;
}

std::vector<uint8_t> MakeTiff(const TiffSpec& s, const std::vector<uint8_t>& data) {
    return TiffFile([&](TIFF* t) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.palette ? PHOTOMETRIC_PALETTE : s.photometric);
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, s.format);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, s.planar);
        TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
        if (s.orientation) TIFFSetField(t, TIFFTAG_ORIENTATION, s.orientation);
        if (s.extra >= 0) {
            const uint16_t kind = uint16_t(s.extra);
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind);
        }
        std::vector<uint16_t> map(s.palette ? size_t(1) << s.bits : 0);
        for (size_t i = 0; i < map.size(); ++i) map[i] = uint16_t(i * 257);
        if (s.palette) TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        if (!s.icc.empty())
            TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(s.icc.size()), s.icc.data());
        if (s.more) s.more(t);
        const int planes = s.planar == PLANARCONFIG_SEPARATE ? s.samples : 1;
        const size_t pixelBits = size_t(s.bits) * (planes == 1 ? s.samples : 1);
        const size_t rowBytes = (s.w * pixelBits + 7) / 8;
        if (s.tile) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, s.tile);
            TIFFSetField(t, TIFFTAG_TILELENGTH, s.tile);
            const size_t px = pixelBits / 8;
            std::vector<uint8_t> tile(size_t(s.tile) * s.tile * px, 0);
            for (int p = 0; p < planes; ++p)
                for (uint32_t y0 = 0; y0 < s.h; y0 += s.tile)
                    for (uint32_t x0 = 0; x0 < s.w; x0 += s.tile) {
                        std::fill(tile.begin(), tile.end(), 0);
                        for (uint32_t y = y0; y < std::min(s.h, y0 + s.tile); ++y)
                            for (uint32_t x = x0; x < std::min(s.w, x0 + s.tile); ++x)
                                std::memcpy(&tile[((y - y0) * s.tile + (x - x0)) * px],
                                            &data[(p * s.h + y) * rowBytes + x * px], px);
                        EXPECT_GE(TIFFWriteTile(t, tile.data(), x0, y0, 0, uint16_t(p)), 0);
                    }
        } else if (s.oneStrip) {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, s.h);
            EXPECT_GE(TIFFWriteEncodedStrip(t, 0, const_cast<uint8_t*>(data.data()),
                                            tmsize_t(data.size())),
                      0);
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, s.strip ? s.strip : TIFFDefaultStripSize(t, 0));
            for (int p = 0; p < planes; ++p)
                for (uint32_t y = 0; y < s.h; ++y) {
                    std::vector<uint8_t> row(&data[(p * s.h + y) * rowBytes],
                                             &data[(p * s.h + y) * rowBytes] + rowBytes);
                    EXPECT_GE(TIFFWriteScanline(t, row.data(), y, uint16_t(p)), 0);
                }
        }
    });
}

// The file's strips as (offset, length) pairs.
std::vector<std::pair<uint64_t, uint64_t>> Strips(const std::vector<uint8_t>& file) {
    const std::string path = testing::TempDir() + "strips-" + std::to_string(getpid()) + ".tif";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    TIFF* t = TIFFOpen(path.c_str(), "r");
    std::vector<std::pair<uint64_t, uint64_t>> strips;
    uint64_t *offsets = nullptr, *counts = nullptr;
    if (t && TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) &&
        TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts))
        for (uint32_t i = 0; i < TIFFNumberOfStrips(t); ++i)
            strips.push_back({offsets[i], counts[i]});
    if (t) TIFFClose(t);
    std::remove(path.c_str());
    return strips;
}

// The one strip of a file, as stored.
std::vector<uint8_t> OnlyStrip(const std::vector<uint8_t>& file) {
    const auto strips = Strips(file);
    EXPECT_EQ(strips.size(), 1u);
    if (strips.size() != 1) return {};
    return {file.begin() + long(strips[0].first),
            file.begin() + long(strips[0].first + strips[0].second)};
}

// A directory entry of a little-endian TIFF as stored: tag, type, count, value or offset.
using Entry = std::array<uint8_t, 12>;

uint16_t EntryTag(const Entry& e) {
    return uint16_t(e[0] | e[1] << 8);
}

void SetEntryShort(Entry& e, size_t at, uint16_t v) {
    e[at] = uint8_t(v), e[at + 1] = uint8_t(v >> 8);
}

// The first directory of a little-endian TIFF with each entry passed through edit, then put
// back in tag order.
template <typename F> void EditEntries(std::vector<uint8_t>& tiff, F edit) {
    ASSERT_EQ(tiff[0], 'I');
    const uint32_t ifd = uint32_t(tiff[4]) | tiff[5] << 8 | tiff[6] << 16 | tiff[7] << 24;
    const uint16_t n = uint16_t(tiff[ifd] | tiff[ifd + 1] << 8);
    std::vector<Entry> entries(n);
    for (uint16_t i = 0; i < n; ++i) std::memcpy(entries[i].data(), &tiff[ifd + 2 + i * 12], 12);
    for (Entry& e : entries) edit(e);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return EntryTag(a) < EntryTag(b); });
    for (uint16_t i = 0; i < n; ++i) std::memcpy(&tiff[ifd + 2 + i * 12], entries[i].data(), 12);
}

// A picture as letters, rows split by '|': "abc|def" is 3 x 2, 'a' being grey 10, 'b' 20...
std::vector<uint8_t> Letters(const std::string& rows) {
    std::vector<uint8_t> v;
    for (char c : rows)
        if (c != '|') v.push_back(uint8_t((c - 'a' + 1) * 10));
    return v;
}

std::string AsLetters(const Decoded& d) {
    std::string s;
    for (int y = 0; y < d.h; ++y) {
        if (y) s += '|';
        for (int x = 0; x < d.w; ++x)
            s += char('a' + int(std::lround(d.At(x, y)[0] * 255)) / 10 - 1);
    }
    return s;
}

// ---- JPEG fixtures ----

std::vector<uint8_t> Gradient(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int i = 0; i < w * h; ++i) {
        rgb[size_t(i) * 3] = uint8_t(i % w * 255 / std::max(1, w - 1));
        rgb[size_t(i) * 3 + 1] = uint8_t(i / w * 255 / std::max(1, h - 1));
        rgb[size_t(i) * 3 + 2] = uint8_t((i % w + i / w) * 3);
    }
    return rgb;
}

// Offset of the first byte after the scan header.
size_t ScanStart(const std::vector<uint8_t>& f) {
    for (size_t i = 2; i + 3 < f.size(); ++i)
        if (f[i] == 0xFF && f[i + 1] == 0xDA) return i + 2 + (f[i + 2] << 8 | f[i + 3]);
    return 0;
}

// Four-component files as libjpeg-turbo writes them (Adobe segment; CMYK or YCCK inside).
std::vector<uint8_t> EncodeCmyk(const std::vector<uint8_t>& cmyk, int w, int h, J_COLOR_SPACE as) {
    JpegMemoryWriter writer(w, h, 4, JCS_CMYK);
    jpeg_set_colorspace(&writer.c, as);
    jpeg_set_quality(&writer.c, 100, TRUE);
    return writer.WriteRows(cmyk);
}

// ---- BMP fixtures ----

void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void PutLE16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8));
}

// A 2 x 2, 24-bit bottom-up DIB with the given header size (12 core, 16 to 64 OS/2 2.x, 40
// info): bottom row red, green; top row blue, white. With `icon`, the height counts the AND
// mask that follows (all opaque).
std::vector<uint8_t> Dib24(uint32_t headerSize, bool icon) {
    std::vector<uint8_t> d;
    PutLE32(d, headerSize);
    if (headerSize == 12) {
        PutLE16(d, 2), PutLE16(d, icon ? 4 : 2), PutLE16(d, 1), PutLE16(d, 24);
    } else {
        PutLE32(d, 2), PutLE32(d, icon ? 4 : 2), PutLE16(d, 1), PutLE16(d, 24);
        d.resize(headerSize, 0);
    }
    const uint8_t rows[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    d.insert(d.end(), rows, rows + 16);
    if (icon) d.insert(d.end(), 8, 0);
    return d;
}

std::vector<uint8_t> Bmp(const std::vector<uint8_t>& dib, uint32_t headerSize) {
    std::vector<uint8_t> f = {'B', 'M'};
    PutLE32(f, uint32_t(14 + dib.size())), PutLE32(f, 0), PutLE32(f, 14 + headerSize);
    f.insert(f.end(), dib.begin(), dib.end());
    return f;
}

void ExpectRedGreenBlueWhite(const Decoded& d) {
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.w, 2);
    ASSERT_EQ(d.h, 2);
    const float want[4][3] = {{0, 0, 1}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}}; // top row first
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(d.At(i % 2, i / 2)[c], want[i][c]) << i << "," << c;
}

} // namespace

// Signed and floating-point samples and the integer depths beside 8 and 16: their values,
// never unsigned bytes taken for them; what is not read is refused.
TEST(HostImageRead, TiffSampleFormatsAndDepths) {
    const double m32 = 4294967295.0;
    struct Case {
        const char* name;
        uint16_t format, bits;
        std::vector<uint8_t> data; // four grey samples
        std::vector<double> want;  // empty: refused
    } cases[] = {
        {"signed 8",
         SAMPLEFORMAT_INT,
         8,
         Bytes<int8_t>({-128, -1, 0, 127}),
         {0, 127 / 255.0, 128 / 255.0, 1}},
        {"signed 16",
         SAMPLEFORMAT_INT,
         16,
         Bytes<int16_t>({-32768, -1, 0, 32767}),
         {0, 32767 / 65535.0, 32768 / 65535.0, 1}},
        {"signed 32",
         SAMPLEFORMAT_INT,
         32,
         Bytes<int32_t>({INT32_MIN, -1, 0, INT32_MAX}),
         {0, 2147483647 / m32, 2147483648 / m32, 1}},
        {"half float",
         SAMPLEFORMAT_IEEEFP,
         16,
         Bytes<uint16_t>({0x3C00, 0x3800, 0xC000, 0x0001}),
         {1, 0.5, -2, std::ldexp(1.0, -24)}},
        {"float",
         SAMPLEFORMAT_IEEEFP,
         32,
         Bytes<float>({-0.5f, 0.25f, 1.0f, 3.5f}),
         {-0.5, 0.25, 1, 3.5}},
        {"double",
         SAMPLEFORMAT_IEEEFP,
         64,
         Bytes<double>({0.125, 2.0, -1.0, 0.75}),
         {0.125, 2, -1, 0.75}},
        {"unsigned 2", SAMPLEFORMAT_UINT, 2, {0x1B}, {0, 1 / 3.0, 2 / 3.0, 1}},
        {"unsigned 12",
         SAMPLEFORMAT_UINT,
         12,
         {0x00, 0x0F, 0xFF, 0x80, 0x00, 0x01},
         {0, 1, 2048 / 4095.0, 1 / 4095.0}},
        {"unsigned 24",
         SAMPLEFORMAT_UINT,
         24,
         {0, 0, 0, 255, 255, 255, 0, 0, 128, 1, 0, 0},
         {0, 1, 8388608 / 16777215.0, 1 / 16777215.0}},
        {"unsigned 32",
         SAMPLEFORMAT_UINT,
         32,
         Bytes<uint32_t>({0, 0xFFFFFFFF, 0x80000000, 1}),
         {0, 1, 2147483648 / m32, 1 / m32}},
        {"24-bit float", SAMPLEFORMAT_IEEEFP, 24, std::vector<uint8_t>(12, 0x3F), {}},
        {"complex integers", SAMPLEFORMAT_COMPLEXINT, 16, std::vector<uint8_t>(8, 1), {}},
        {"untyped", SAMPLEFORMAT_VOID, 8, {1, 2, 51, 255}, {1 / 255.0, 2 / 255.0, 51 / 255.0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffSpec s;
        s.format = c.format, s.bits = c.bits;
        const Decoded d = Read(MakeTiff(s, c.data));
        EXPECT_EQ(d.ok, !c.want.empty());
        if (!d.ok) continue;
        for (int x = 0; x < int(c.want.size()); ++x) {
            const float* p = d.At(x, 0);
            EXPECT_EQ(p[0], float(c.want[size_t(x)])) << x;
            EXPECT_EQ(p[1], p[0]);
            EXPECT_EQ(p[2], p[0]);
            EXPECT_EQ(p[3], 1.0f);
        }
    }
    // Float RGBA: colours keep their range, alpha is held to 0..1.
    TiffSpec s;
    s.w = 1, s.samples = 4, s.photometric = PHOTOMETRIC_RGB, s.format = SAMPLEFORMAT_IEEEFP;
    s.bits = 32, s.extra = EXTRASAMPLE_UNASSALPHA;
    const Decoded d = Read(MakeTiff(s, Bytes<float>({2.0f, -0.25f, 0.5f, 1.5f})));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.At(0, 0)[0], 2.0f);
    EXPECT_EQ(d.At(0, 0)[1], -0.25f);
    EXPECT_EQ(d.At(0, 0)[2], 0.5f);
    EXPECT_EQ(d.At(0, 0)[3], 1.0f);
}

// Integer samples of every depth up to 8 bits are drawn through a profile as exactly as float
// samples of the same values: 3, 5, 6 and 7 bits, whose levels are not whole 8-bit levels,
// as much as those whose are.
TEST(HostImageRead, TiffSmallDepthsThroughAProfileReadAsTheirFloatTwin) {
    const uint32_t w = 128;
    for (uint16_t samples : {1, 3})
        for (uint16_t bits = 1; bits <= 8; ++bits) {
            SCOPED_TRACE(testing::Message() << samples << " samples of " << bits << " bits");
            const uint32_t most = (1u << bits) - 1;
            TiffSpec s;
            s.w = w, s.samples = samples, s.bits = bits;
            s.photometric = samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
            s.icc = KivFixture_Profile(samples == 1 ? KivFixtureProfile::Grey
                                                    : KivFixtureProfile::AdobeRgbLike);
            std::vector<uint8_t> packed((w * samples * bits + 7) / 8, 0);
            std::vector<float> floats;
            for (uint32_t i = 0; i < w * samples; ++i) {
                const uint32_t k = (i * 5 + i / samples * 3) % (most + 1);
                for (uint16_t b = 0; b < bits; ++b)
                    if (k >> (bits - 1 - b) & 1) {
                        const uint32_t at = i * bits + b;
                        packed[at / 8] |= uint8_t(0x80 >> at % 8);
                    }
                floats.push_back(float(double(k) / most));
            }
            const Decoded d = Read(MakeTiff(s, packed));
            s.bits = 32, s.format = SAMPLEFORMAT_IEEEFP;
            std::vector<uint8_t> floatBytes(floats.size() * 4);
            std::memcpy(floatBytes.data(), floats.data(), floatBytes.size());
            const Decoded twin = Read(MakeTiff(s, floatBytes));
            ASSERT_TRUE(d.ok && twin.ok);
            float farthest = 0;
            for (size_t i = 0; i < d.px.size(); ++i)
                farthest = std::max(farthest, std::fabs(d.px[i] - twin.px[i]));
            EXPECT_LE(farthest, 2e-4f); // as float samples are held to; far inside 1/255
        }
}

// The same stored picture comes out the same way up whether the samples are read directly or
// through the palette reader, for all eight orientations.
TEST(HostImageRead, TiffOrientationOnEveryPath) {
    const char* shown[] = {"abc|def",  "cba|fed",  "fed|cba",  "def|abc",
                           "ad|be|cf", "da|eb|fc", "fc|eb|da", "cf|be|ad"};
    for (bool palette : {false, true})
        for (uint16_t o = 1; o <= 8; ++o) {
            SCOPED_TRACE(testing::Message()
                         << (palette ? "palette" : "grey") << " orientation " << o);
            TiffSpec s;
            s.w = 3, s.h = 2, s.orientation = o, s.palette = palette;
            const Decoded d = Read(MakeTiff(s, Letters("abc|def")));
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(AsLetters(d), shown[o - 1]);
        }
}

// A strip that does not decode fails the read on both paths.
TEST(HostImageRead, TiffDamagedStripFails) {
    for (bool palette : {false, true}) {
        SCOPED_TRACE(palette ? "palette" : "grey");
        TiffSpec s;
        s.w = 16, s.h = 8, s.strip = 1, s.compression = COMPRESSION_LZW, s.palette = palette;
        std::vector<uint8_t> pixels(16 * 8);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
        std::vector<uint8_t> file = MakeTiff(s, pixels);
        ASSERT_TRUE(Read(file).ok);
        const auto strips = Strips(file);
        ASSERT_EQ(strips.size(), 8u);
        // LZW codes of all ones name table entries that do not exist yet.
        std::fill_n(file.begin() + strips[3].first, strips[3].second, 0xFF);
        EXPECT_FALSE(Read(file).ok);
    }
}

// Tiles, uncompressed or not, on both paths, with partial tiles at the right and bottom.
TEST(HostImageRead, TiledTiffs) {
    const uint32_t w = 20, h = 19;
    std::vector<uint8_t> grey(w * h);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 13 % 251);
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW})
        for (bool palette : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "compression " << compression << (palette ? " palette" : " grey"));
            TiffSpec s;
            s.w = w, s.h = h, s.tile = 16, s.compression = compression, s.palette = palette;
            const Decoded d = Read(MakeTiff(s, grey));
            ASSERT_TRUE(d.ok);
            ASSERT_EQ(d.w, int(w));
            for (uint32_t i = 0; i < w * h; ++i)
                ASSERT_FLOAT_EQ(d.At(int(i % w), int(i / w))[0], grey[i] / 255.0f) << i;
        }
}

// Premultiplied 16-bit colours come back straight with their 16 bits, in separate planes or
// tiles alike.
TEST(HostImageRead, SixteenBitAssociatedAlphaKeepsItsPrecision) {
    // Two pixels: opaque, and half covered; stored premultiplied.
    const uint16_t r[2] = {0x1234, 0x0123}, g[2] = {0xFFFF, 0x2000}, b[2] = {0x0001, 0x0000};
    const uint16_t a[2] = {0xFFFF, 0x8000};
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiles" : "separate planes");
        TiffSpec s;
        s.w = 2, s.h = 1, s.bits = 16, s.samples = 4, s.photometric = PHOTOMETRIC_RGB;
        s.extra = EXTRASAMPLE_ASSOCALPHA;
        std::vector<uint8_t> data;
        if (tiled) {
            s.tile = 16;
            for (int x = 0; x < 2; ++x) {
                const std::vector<uint8_t> px = Bytes<uint16_t>({r[x], g[x], b[x], a[x]});
                data.insert(data.end(), px.begin(), px.end());
            }
        } else {
            s.planar = PLANARCONFIG_SEPARATE;
            for (const uint16_t* plane : {r, g, b, a}) {
                const std::vector<uint8_t> px = Bytes<uint16_t>({plane[0], plane[1]});
                data.insert(data.end(), px.begin(), px.end());
            }
        }
        const Decoded d = Read(MakeTiff(s, data));
        ASSERT_TRUE(d.ok);
        for (int x = 0; x < 2; ++x) {
            const float alpha = a[x] / 65535.0f;
            EXPECT_NEAR(d.At(x, 0)[0], r[x] / 65535.0f / alpha, 2e-6) << x;
            EXPECT_NEAR(d.At(x, 0)[1], g[x] / 65535.0f / alpha, 2e-6) << x;
            EXPECT_NEAR(d.At(x, 0)[2], b[x] / 65535.0f / alpha, 2e-6) << x;
            EXPECT_EQ(d.At(x, 0)[3], alpha) << x;
        }
    }
}

// Warnings that leave the pixels as coded are read; data that runs out leaves the rows
// decoded before it; corrupt data fails.
TEST(HostImageRead, JpegWarningsAndErrors) {
    const int w = 64, h = 64;
    const std::vector<uint8_t> clean = EncodeJpeg(Gradient(w, h), w, h);
    const Decoded whole = Read(clean);
    ASSERT_TRUE(whole.ok);
    const size_t scan = ScanStart(clean);
    ASSERT_GT(scan, 0u);
    auto edited = [&](auto edit) {
        std::vector<uint8_t> f = clean;
        edit(f);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool ok;
        int sameRows; // rows that must equal the clean decode
    } cases[] = {
        {"bytes before the end marker", edited([](auto& f) {
             f.insert(f.end() - 2, {0x12, 0x34, 0x56});
         }),
         true, h},
        {"no end marker", edited([](auto& f) { f.resize(f.size() - 2); }), true, h},
        {"cut after full rows",
         edited([&](auto& f) { f.resize(scan + (f.size() - scan) * 3 / 5); }), true, 16},
        {"cut right after the scan header", edited([&](auto& f) { f.resize(scan + 2); }), false, 0},
        {"corrupt entropy data", edited([&](auto& f) {
             for (size_t i = 0; i < 16; i += 2) f[scan + 40 + i] = 0xFF, f[scan + 41 + i] = 0;
         }),
         false, 0},
        {"cut in the header", edited([&](auto& f) { f.resize(scan - 30); }), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Read(c.file);
        EXPECT_EQ(d.ok, c.ok);
        if (!d.ok) continue;
        for (int i = 0; i < w * c.sameRows * 4; ++i)
            ASSERT_EQ(d.px[size_t(i)], whole.px[size_t(i)]) << i;
    }
}

// No ink (inverted CMYK 255, 255, 255, 255) is exactly white, and nothing goes above 1.
TEST(HostImageRead, CmykAndYcckStayWithinOne) {
    // The top 16 rows are one flat block row even where chroma is subsampled (YCCK).
    const int w = 16, h = 32;
    std::vector<uint8_t> cmyk(size_t(w) * h * 4, 255);
    for (int i = w * 16; i < w * h; ++i) cmyk[size_t(i) * 4 + (i % 4)] = uint8_t(i * 11);
    for (J_COLOR_SPACE as : {JCS_CMYK, JCS_YCCK}) {
        SCOPED_TRACE(as == JCS_CMYK ? "CMYK" : "YCCK");
        const Decoded d = Read(EncodeCmyk(cmyk, w, h, as));
        ASSERT_TRUE(d.ok);
        for (int i = 0; i < w * h; ++i)
            for (int c = 0; c < 3; ++c) {
                const float v = d.At(i % w, i / w)[c];
                ASSERT_LE(v, 1.0f) << i;
                if (i < w * 8) { // clear of the upsampled chroma of the rows below
                    ASSERT_EQ(v, 1.0f) << i;
                }
            }
    }
}

// OS/2 2.x info headers of 16 bytes and more read like the Windows ones.
TEST(HostImageRead, BmpOs2InfoHeaders) {
    for (uint32_t size : {16u, 40u, 64u}) {
        SCOPED_TRACE(size);
        ExpectRedGreenBlueWhite(Read(Bmp(Dib24(size, false), size)));
    }
    // A 16-byte header with a 1-bit palette of four-byte entries.
    std::vector<uint8_t> dib;
    PutLE32(dib, 16), PutLE32(dib, 3), PutLE32(dib, 1), PutLE16(dib, 1), PutLE16(dib, 1);
    dib.insert(dib.end(), {0, 0, 255, 0, 255, 255, 255, 0}); // red, white
    dib.insert(dib.end(), {0xA0, 0, 0, 0});                  // white, red, white
    const Decoded d = Read(Bmp(dib, 16 + 8));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.w, 3);
    EXPECT_EQ(d.At(0, 0)[1], 1.0f);
    EXPECT_EQ(d.At(1, 0)[1], 0.0f);
    EXPECT_EQ(d.At(1, 0)[0], 1.0f);
    EXPECT_EQ(d.At(2, 0)[1], 1.0f);
}

namespace {

// A 64 x 4, 24-bit top-down BMP of every level in each channel: an info header, or with
// `fields` (nine 2.30 end points, three 16.16 gammas) a V4 header of colour space 0.
std::vector<uint8_t> LevelsBmp(const std::vector<uint32_t>& fields) {
    const uint32_t header = fields.empty() ? 40 : 108, w = 64, h = 4;
    std::vector<uint8_t> dib;
    PutLE32(dib, header), PutLE32(dib, w), PutLE32(dib, uint32_t(-int32_t(h)));
    PutLE16(dib, 1), PutLE16(dib, 24);
    dib.resize(header == 40 ? 40 : 56, 0);
    if (!fields.empty()) {
        PutLE32(dib, 0);
        for (uint32_t v : fields) PutLE32(dib, v);
    }
    for (uint32_t i = 0; i < w * h; ++i) // B, G, R
        dib.insert(dib.end(), {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i)});
    return Bmp(dib, header);
}

// Nine end points in 2.30 fixed point and one gamma, in 16.16, for all three channels.
std::vector<uint32_t> Fields(const std::array<double, 9>& ends, uint32_t gamma) {
    std::vector<uint32_t> f;
    for (double v : ends) f.push_back(uint32_t(int32_t(std::lround(v * (1 << 30)))));
    f.insert(f.end(), 3, gamma);
    return f;
}

std::vector<double> Rgb(const Decoded& d) {
    std::vector<double> v;
    for (size_t i = 0; i < d.px.size(); ++i)
        if (i % 4 != 3) v.push_back(d.px[i]);
    return v;
}

double Farthest(const Decoded& d, const std::vector<double>& want) {
    const std::vector<double> got = Rgb(d);
    double most = got.size() == want.size() ? 0 : 1;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        most = std::max(most, std::fabs(got[i] - want[i]));
    return most;
}

} // namespace

// Calibrated RGB read as writers fill it: end points as the primaries' XYZ or as their
// chromaticities (no white: D65), a gamma below 1 as the encoding gamma. sRGB so labelled
// reads like its plain twin; fields that make no sound profile read as sRGB too.
TEST(HostImageRead, BmpCalibratedRgbAsWritersMeanIt) {
    const double xy[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    const std::array<double, 9> chroma = {0.64, 0.33, 0.03, 0.30, 0.60, 0.10, 0.15, 0.06, 0.79};
    const std::array<double, 9> xyz = {0.4124, 0.2126, 0.0193, 0.3576, 0.7152,
                                       0.1192, 0.1805, 0.0722, 0.9505};
    const uint32_t encode22 = 0x745D, linear = 0x10000;
    const Decoded plain = Read(LevelsBmp({}));
    ASSERT_TRUE(plain.ok);
    const std::vector<double> stored = Rgb(plain);
    const std::vector<double> fromLinear = KivFixture_CalibratedToSrgb(xy, 1.0, stored);
    const std::array<double, 9> reds = {0.64, 0.33, 0.03, 0.70, 0.29, 0.01, 0.60, 0.35, 0.05};
    std::array<double, 9> negative = chroma;
    negative[0] = -0.1;
    struct Case {
        const char* what;
        std::vector<uint32_t> fields;
        const std::vector<double>& want;
        double within;
    } cases[] = {
        {"sRGB chromaticities, gamma 0.4545", Fields(chroma, encode22), stored, 0.02},
        {"sRGB XYZ, gamma 0.4545", Fields(xyz, encode22), stored, 0.02},
        {"sRGB chromaticities, linear", Fields(chroma, linear), fromLinear, 1 / 255.0},
        {"sRGB XYZ, linear", Fields(xyz, linear), fromLinear, 1 / 255.0},
        {"all zeros", std::vector<uint32_t>(12, 0), stored, 0},
        {"no gamma", Fields(chroma, 0), stored, 0},
        {"a negative end point", Fields(negative, encode22), stored, 0},
        {"primaries around no white", Fields(reds, encode22), stored, 0},
        {"a gamma of 1/65536", Fields(chroma, 1), stored, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Read(LevelsBmp(c.fields));
        ASSERT_TRUE(d.ok);
        EXPECT_LE(Farthest(d, c.want), c.within);
    }
}

// Cursors: the icon layout with type 2, also when the entry's size counts the directory.
TEST(HostImageRead, CursorFiles) {
    const std::vector<uint8_t> dib = Dib24(40, true);
    for (uint32_t extra : {0u, 22u}) {
        SCOPED_TRACE(extra);
        std::vector<uint8_t> f;
        PutLE16(f, 0), PutLE16(f, 2), PutLE16(f, 1);
        f.insert(f.end(), {2, 2, 0, 0});
        PutLE16(f, 1), PutLE16(f, 1); // hot spot
        PutLE32(f, uint32_t(dib.size() + extra));
        PutLE32(f, 22);
        f.insert(f.end(), dib.begin(), dib.end());
        const Decoded d = Read(f);
        ExpectRedGreenBlueWhite(d);
        if (d.ok) {
            EXPECT_EQ(d.At(0, 0)[3], 1.0f);
        }
    }
}

// A header whose samples, bits or declared size cannot be meant is refused from the header,
// before any buffer or strip is read: at once, and without a large allocation.
TEST(HostImageRead, TiffImpossibleHeadersAreRefusedAtOnce) {
    const auto file = KivFixture_TiffOfHeader;
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"65535 samples",
         file(65535, 900, 65535, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 136)},
        {"65535 samples through the RGBA reader",
         file(65535, 900, 65535, 8, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE, 136)},
        {"uncompressed data the file does not hold",
         file(65535, 900, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 136)},
        {"no bits", file(4, 4, 1, 0, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool peak = KivTest_ResetPeak();
        const double before = KivTest_StatusMB("VmRSS:");
        int32_t w = 0, h = 0;
        EXPECT_FALSE(KivHost_ProbeImage(c.file.data(), c.file.size(), &w, &h));
        if (peak)
            EXPECT_LT(KivTest_StatusMB("VmHWM:") - before, kKivTestLargeAllocationMB)
                << "MB more held to refuse a header of what it cannot mean";
    }
    // The same header with sane samples and the data it declares reads.
    const std::vector<uint8_t> sane =
        file(16, 8, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 128);
    EXPECT_TRUE(Read(sane).ok);
}

// Tile offsets stored under the strip-offset tags (libtiff reads them as tiles) read as the
// same picture stored in strips.
TEST(HostImageRead, TilesUnderStripTagsReadAsTheirStrippedTwin) {
    const uint32_t w = 20, h = 19;
    struct Kind {
        const char* what;
        uint16_t samples, photometric, planar, bits;
        bool palette;
    };
    const Kind kinds[] = {
        {"rgb", 3, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, 8, false},
        {"rgb planes", 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, 8, false},
        {"grey 16", 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 16, false},
        {"palette", 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, 8, true},
    };
    for (const Kind& k : kinds)
        for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
            SCOPED_TRACE(testing::Message() << k.what << " compression " << compression);
            std::vector<uint8_t> data(w * h * k.samples * k.bits / 8);
            for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 29 % 251);
            TiffSpec s;
            s.w = w, s.h = h, s.samples = k.samples, s.photometric = k.photometric,
            s.planar = k.planar, s.bits = k.bits, s.palette = k.palette,
            s.compression = compression;
            const Decoded stripped = Read(MakeTiff(s, data));
            ASSERT_TRUE(stripped.ok);
            s.tile = 16;
            std::vector<uint8_t> tiled = MakeTiff(s, data);
            ASSERT_TRUE(Read(tiled).ok);
            // Rename the tile tags.
            int renamed = 0;
            EditEntries(tiled, [&](Entry& e) {
                const uint16_t t = EntryTag(e);
                const uint16_t to = t == TIFFTAG_TILEOFFSETS      ? TIFFTAG_STRIPOFFSETS
                                    : t == TIFFTAG_TILEBYTECOUNTS ? TIFFTAG_STRIPBYTECOUNTS
                                                                  : t;
                renamed += to != t;
                SetEntryShort(e, 0, to);
            });
            ASSERT_EQ(renamed, 2);
            const Decoded d = Read(tiled);
            ASSERT_TRUE(d.ok);
            ASSERT_EQ(d.w, stripped.w);
            ASSERT_EQ(d.h, stripped.h);
            EXPECT_EQ(d.px, stripped.px);
        }
}

// One-bit pages, raw or G4, either way of ink: each bit is paper or ink, rows that do not end
// on a byte included.
TEST(HostImageRead, OneBitPages) {
    const uint32_t w = 13, h = 3;
    std::vector<uint8_t> rows(2 * h);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(0x9B ^ (i * 0x35));
    for (uint16_t photometric : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK})
        for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_CCITTFAX4}) {
            SCOPED_TRACE(testing::Message() << photometric << " " << compression);
            TiffSpec s;
            s.w = w, s.h = h, s.bits = 1, s.photometric = photometric, s.compression = compression;
            const Decoded d = Read(MakeTiff(s, rows));
            ASSERT_TRUE(d.ok);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const bool set = rows[y * 2 + x / 8] >> (7 - x % 8) & 1;
                    const float want = set == (photometric == PHOTOMETRIC_MINISBLACK) ? 1.0f : 0.0f;
                    const float* p = d.At(int(x), int(y));
                    ASSERT_EQ(p[0], want) << x << "," << y;
                    ASSERT_EQ(p[1], want);
                    ASSERT_EQ(p[2], want);
                    ASSERT_EQ(p[3], 1.0f);
                }
        }
}

// Untyped samples, as an old DataType tag of 0 declares them, read as unsigned integers: the
// same pixels as the file that says so, on the direct and palette paths, strips and tiles.
TEST(HostImageRead, TiffOldDataTypeZeroReadsAsUnsigned) {
    const uint32_t w = 20, h = 19;
    struct Kind {
        const char* what;
        uint16_t samples, photometric;
        uint32_t tile;
        bool palette;
    };
    const Kind kinds[] = {
        {"grey strips", 1, PHOTOMETRIC_MINISBLACK, 0, false},
        {"rgb tiles", 3, PHOTOMETRIC_RGB, 16, false},
        {"palette tiles", 1, PHOTOMETRIC_MINISBLACK, 16, true},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> data(w * h * k.samples);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 37 % 256);
        TiffSpec s;
        s.w = w, s.h = h, s.samples = k.samples, s.photometric = k.photometric, s.tile = k.tile;
        s.palette = k.palette;
        const Decoded unsignedTwin = Read(MakeTiff(s, data));
        ASSERT_TRUE(unsignedTwin.ok);
        s.format = SAMPLEFORMAT_VOID;
        std::vector<uint8_t> file = MakeTiff(s, data);
        int retagged = 0;
        EditEntries(file, [&](Entry& e) {
            if (EntryTag(e) != TIFFTAG_SAMPLEFORMAT) return;
            SetEntryShort(e, 0, TIFFTAG_DATATYPE);
            std::fill(e.begin() + 4, e.end(), 0); // one value, 0
            e[4] = 1;
            ++retagged;
        });
        ASSERT_EQ(retagged, 1);
        const Decoded d = Read(file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.px, unsignedTwin.px);
    }
}

namespace {

// A YCbCr TIFF in one strip whose chroma is subsampled hs x vs: each block of hs x vs luma
// samples (row by row) is followed by its Cb and Cr, blocks row by row, partial ones at the
// right and bottom included.
struct YCbCr {
    uint32_t w, h;
    uint16_t hs, vs;
    uint32_t BlocksAcross() const { return (w + hs - 1) / hs; }
    uint32_t BlocksDown() const { return (h + vs - 1) / vs; }
    size_t BlockBytes() const { return size_t(hs) * vs + 2; }
    // The luma of any place, padding of a partial block included; the chroma of a block.
    uint8_t Luma(uint32_t x, uint32_t y) const { return uint8_t(20 + 13 * x + 29 * y); }
    uint8_t Cb(uint32_t bx, uint32_t by) const { return uint8_t(128 + 37 * bx - 29 * by); }
    uint8_t Cr(uint32_t bx, uint32_t by) const { return uint8_t(128 - 23 * bx + 31 * by); }
    std::vector<uint8_t> Data() const {
        std::vector<uint8_t> d;
        for (uint32_t by = 0; by < BlocksDown(); ++by)
            for (uint32_t bx = 0; bx < BlocksAcross(); ++bx) {
                for (uint32_t y = 0; y < vs; ++y)
                    for (uint32_t x = 0; x < hs; ++x) d.push_back(Luma(bx * hs + x, by * vs + y));
                d.push_back(Cb(bx, by));
                d.push_back(Cr(bx, by));
            }
        return d;
    }
    // The RGB of a pixel by the default coefficients (0.299, 0.587, 0.114) and full-range
    // reference black and white, as 0..255.
    std::array<double, 3> Rgb(uint32_t x, uint32_t y) const {
        const double yy = Luma(x, y), cb = Cb(x / hs, y / vs) - 128.0;
        const double cr = Cr(x / hs, y / vs) - 128.0;
        const double rgb[3] = {yy + 1.402 * cr, yy - 0.344136 * cb - 0.714136 * cr,
                               yy + 1.772 * cb};
        return {std::clamp(rgb[0], 0.0, 255.0), std::clamp(rgb[1], 0.0, 255.0),
                std::clamp(rgb[2], 0.0, 255.0)};
    }
    std::vector<uint8_t> File(uint16_t compression) const {
        const std::vector<uint8_t> data = Data();
        return TiffFile([&](TIFF* t) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, hs, vs);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
            EXPECT_GE(TIFFWriteEncodedStrip(t, 0, const_cast<uint8_t*>(data.data()),
                                            tmsize_t(data.size())),
                      0);
        });
    }
};

} // namespace

// Subsampled YCbCr (4:2:2 and 4:2:0, odd sizes) reads in full: the file is sized by its
// blocks, and each pixel takes its own luma and its block's chroma.
TEST(HostImageRead, SubsampledYCbCrTiffs) {
    for (uint16_t vs : {1, 2})
        for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
            SCOPED_TRACE(testing::Message() << "2 x " << vs << " compression " << compression);
            const YCbCr f{33, 21, 2, vs};
            const std::vector<uint8_t> file = f.File(compression);
            if (compression == COMPRESSION_NONE) { // sized by blocks, not by full samples
                ASSERT_EQ(OnlyStrip(file).size(),
                          f.BlocksAcross() * f.BlocksDown() * f.BlockBytes());
                ASSERT_LT(file.size(), f.w * f.h * 3);
            }
            const Decoded d = Read(file);
            ASSERT_TRUE(d.ok);
            ASSERT_EQ(d.w, int(f.w));
            ASSERT_EQ(d.h, int(f.h));
            for (uint32_t y = 0; y < f.h; ++y)
                for (uint32_t x = 0; x < f.w; ++x) {
                    const std::array<double, 3> want = f.Rgb(x, y);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(d.At(int(x), int(y))[c] * 255.0, want[size_t(c)], 1.0)
                            << x << "," << y << " channel " << c;
                    EXPECT_EQ(d.At(int(x), int(y))[3], 1.0f);
                }
        }
}

// A compressed strip that declares more pixels than its bytes can decode to is refused from
// the header, without a large allocation; the same bytes under their true size read.
TEST(HostImageRead, TiffStripsLargerThanTheirBytesCanHoldAreRefused) {
    struct Case {
        const char* what;
        uint16_t compression, bits, photometric;
        uint32_t w, h;       // the true size
        uint32_t lieSamples; // samples of the lie: 65535 x 900 pixels
    } cases[] = {
        {"deflate, 16 samples", COMPRESSION_ADOBE_DEFLATE, 8, PHOTOMETRIC_MINISBLACK, 64, 16, 16},
        {"deflate, 4 samples", COMPRESSION_ADOBE_DEFLATE, 8, PHOTOMETRIC_MINISBLACK, 64, 16, 4},
        {"LZW", COMPRESSION_LZW, 8, PHOTOMETRIC_MINISBLACK, 64, 16, 4},
        {"PackBits", COMPRESSION_PACKBITS, 8, PHOTOMETRIC_MINISBLACK, 64, 16, 1},
        {"Group 4", COMPRESSION_CCITTFAX4, 1, PHOTOMETRIC_MINISWHITE, 64, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiffSpec s;
        s.w = c.w, s.h = c.h, s.bits = c.bits, s.photometric = c.photometric;
        s.compression = c.compression, s.strip = c.h;
        const std::vector<uint8_t> strip =
            OnlyStrip(MakeTiff(s, std::vector<uint8_t>((c.w * c.bits + 7) / 8 * c.h, 0)));
        ASSERT_FALSE(strip.empty());
        const auto file = [&](uint32_t w, uint32_t h, uint32_t samples) {
            return KivFixture_TiffOfStrip(w, h, samples, c.bits, c.photometric, c.compression,
                                          strip);
        };
        const std::vector<uint8_t> lie = file(65535, 900, c.lieSamples);
        EXPECT_LT(lie.size(), 400u);
        const bool peak = KivTest_ResetPeak();
        const double before = KivTest_StatusMB("VmRSS:");
        int32_t w = 0, h = 0;
        EXPECT_FALSE(KivHost_ProbeImage(lie.data(), lie.size(), &w, &h));
        if (peak)
            EXPECT_LT(KivTest_StatusMB("VmHWM:") - before, kKivTestLargeAllocationMB)
                << "MB more held to refuse a " << lie.size() << "-byte file";
        const Decoded honest = Read(file(c.w, c.h, 1));
        ASSERT_TRUE(honest.ok);
        EXPECT_EQ(honest.At(int(c.w) - 1, int(c.h) - 1)[0], c.bits == 1 ? 1.0f : 0.0f);
    }
}

// Compressions that can code a flat picture in next to nothing (LERC, WebP, JBIG) give no
// bound to refuse a header by. A small file declaring 65535 x 900 pixels, its strip garbage
// or the real strip of a small picture, is refused without memory for what it declares:
// LERC and WebP when their first strip does not decode, JBIG by its own header, which must
// name the strip's size. Small honest files of each read as their uncompressed twins.
// The probe itself must refuse them: the caller makes the picture's buffer (16 bytes a
// pixel) once the probe has passed, and only then does the decode find the strip short.
// Not covered: a file of many strips whose first strip is honest and whose later ones are
// not passes the probe; its decode fails at the first bad strip, after the buffer is made.
TEST(HostImageRead, TiffCompressionsWithoutABoundAreRefusedCheaply) {
    struct Case {
        const char* what;
        uint16_t compression, samples, bits, photometric;
    } cases[] = {
        {"LERC, 16 samples", COMPRESSION_LERC, 16, 8, PHOTOMETRIC_MINISBLACK},
        {"WebP, 4 samples", COMPRESSION_WEBP, 4, 8, PHOTOMETRIC_RGB},
        {"JBIG", COMPRESSION_JBIG, 1, 1, PHOTOMETRIC_MINISWHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TIFFIsCODECConfigured(c.compression)); // Debian's libtiff has all three
        TiffSpec s;
        s.w = 64, s.h = 16, s.oneStrip = true, s.samples = c.samples, s.bits = c.bits;
        s.photometric = c.photometric;
        if (c.compression == COMPRESSION_WEBP) {
            s.extra = EXTRASAMPLE_UNASSALPHA;
            s.more = [](TIFF* t) { TIFFSetField(t, TIFFTAG_WEBP_LOSSLESS, 1); };
        }
        std::vector<uint8_t> data(s.w * s.h * c.samples * c.bits / 8);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 29 % 251);
        if (c.compression == COMPRESSION_WEBP) // lossless keeps no colour under no alpha
            for (size_t i = 3; i < data.size(); i += 4) data[i] = 255;
        const Decoded plain = Read(MakeTiff(s, data));
        s.compression = c.compression;
        const std::vector<uint8_t> honest = MakeTiff(s, data);
        const Decoded d = Read(honest);
        ASSERT_TRUE(plain.ok && d.ok);
        EXPECT_EQ(d.px, plain.px);
        if (c.compression != COMPRESSION_JBIG) {
            // A taller picture of its true size, the end of its strip cut off: every row of
            // the strip must decode, not the first ones alone (WebP hands out rows as they
            // decode, 16 at a time).
            TiffSpec tall = s;
            tall.h = 64;
            std::vector<uint8_t> more(tall.w * tall.h * c.samples * c.bits / 8, 255);
            for (size_t i = 0; i < more.size(); ++i)
                if (c.compression != COMPRESSION_WEBP || i % 4 != 3)
                    more[i] = uint8_t(i * 29 % 251);
            std::vector<uint8_t> strip = OnlyStrip(MakeTiff(tall, more));
            strip.resize(strip.size() - 4);
            const std::vector<uint8_t> cut = KivFixture_TiffOfStrip(
                tall.w, tall.h, c.samples, c.bits, c.photometric, c.compression, strip);
            int32_t w = 0, h = 0;
            EXPECT_FALSE(KivHost_ProbeImage(cut.data(), cut.size(), &w, &h))
                << "the probe took a first strip whose last rows are cut off";
        }
        const std::vector<uint8_t> lies[] = {
            KivFixture_TiffOfHeader(65535, 900, c.samples, c.bits, c.photometric, c.compression,
                                    88), // 210 bytes
            KivFixture_TiffOfStrip(65535, 900, c.samples, c.bits, c.photometric, c.compression,
                                   OnlyStrip(honest)),
        };
        for (const std::vector<uint8_t>& lie : lies) {
            SCOPED_TRACE(lie.size());
            const bool peak = KivTest_ResetPeak();
            const double before = KivTest_StatusMB("VmRSS:");
            int32_t w = 0, h = 0;
            const bool taken = KivHost_ProbeImage(lie.data(), lie.size(), &w, &h);
            const double bufferMB = taken ? double(w) * double(h) * 16.0 / (1 << 20) : 0.0;
            EXPECT_LT(bufferMB, kKivTestLargeAllocationMB)
                << "MB of picture buffer made for a " << lie.size()
                << "-byte file: the probe took a header of " << w << " x " << h
                << " pixels whose first strip does not decode";
            if (taken) {
                // Zeroed as the engine's pixel handles are, its pages untouched until written.
                float* out = static_cast<float*>(std::calloc(size_t(w) * size_t(h), 16));
                ASSERT_NE(out, nullptr);
                EXPECT_FALSE(KivHost_DecodeImage(lie.data(), lie.size(), w, h, out));
                std::free(out);
            }
            if (peak)
                EXPECT_LT(KivTest_StatusMB("VmHWM:") - before, kKivTestLargeAllocationMB)
                    << "MB more held to refuse a " << lie.size() << "-byte file";
        }
    }
}

// The bounds are safe upper bounds, not measured maxima (the flattest LZW strip here comes to
// about 300:1 against a bound of 2560): a picture of one value, as compressible as a picture
// gets, reads under every compression libtiff writes. The bytes codes get 256 KB
// (in floats, to keep the pixels few), JPEG and PixarLog bytes, the fax codes (whose bound
// counts rows) one-bit rows.
TEST(HostImageRead, TheMostCompressibleTiffsRead) {
    struct Case {
        uint16_t compression, bits;
    } cases[] = {
        {COMPRESSION_LZW, 32},      {COMPRESSION_PACKBITS, 32}, {COMPRESSION_ADOBE_DEFLATE, 32},
        {COMPRESSION_DEFLATE, 32},  {COMPRESSION_LZMA, 32},     {COMPRESSION_ZSTD, 32},
        {COMPRESSION_PIXARLOG, 8},  {COMPRESSION_JPEG, 8},      {COMPRESSION_CCITTRLE, 1},
        {COMPRESSION_CCITTFAX3, 1}, {COMPRESSION_CCITTFAX4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        const bool oneBit = c.bits == 1;
        TiffSpec s;
        s.w = 256, s.h = 256, s.bits = c.bits, s.strip = s.h;
        s.format = c.bits == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT;
        s.photometric = oneBit ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
        s.compression = c.compression;
        const std::vector<uint8_t> file =
            MakeTiff(s, std::vector<uint8_t>((s.w * c.bits + 7) / 8 * s.h, 0));
        const Decoded d = Read(file);
        ASSERT_TRUE(d.ok) << file.size() << " bytes";
        const float want = oneBit ? 1.0f : 0.0f;
        size_t wrong = 0;
        for (size_t i = 0; i < d.px.size(); ++i) wrong += d.px[i] != (i % 4 == 3 ? 1.0f : want);
        EXPECT_EQ(wrong, 0u);
    }
}

namespace {

// Where a chunk of that type starts in a PNG (its length field), or 0.
size_t FindPngChunk(const std::vector<uint8_t>& f, const char* type) {
    for (size_t at = 8; at + 12 <= f.size(); at += 12 + KivBytes_GetBE32(&f[at]))
        if (std::memcmp(&f[at + 4], type, 4) == 0) return at;
    return 0;
}

} // namespace

// libpng allocates, and clears, what a chunk it keeps (text, a suggested palette, a
// calibration) declares before it finds the file shorter: a file of a few dozen bytes
// declaring 2 GB cost that much memory and seconds of work. A chunk before the pixel data
// that runs past the end of the file refuses it from the header, with no memory for what the
// chunk declares; the same chunks whole read as the plain picture.
TEST(HostImageRead, PngChunksLongerThanTheFileAreRefusedAtOnce) {
    static char key[] = "Comment", words[] = "a few words", lang[] = "en";
    static char purpose[] = "calibration", units[] = "m", p0[] = "0", p1[] = "1";
    static char* params[] = {p0, p1};
    static char paletteName[] = "suggested";
    static png_sPLT_entry entries[] = {{0, 0, 0, 65535, 1}, {65535, 65535, 65535, 65535, 1}};
    const struct {
        const char* type;
        std::function<void(png_structp, png_infop)> set;
    } cases[] = {
        {"tEXt",
         [](png_structp p, png_infop i) {
             png_text t{PNG_TEXT_COMPRESSION_NONE, key, words, 0, 0, nullptr, nullptr};
             png_set_text(p, i, &t, 1);
         }},
        {"zTXt",
         [](png_structp p, png_infop i) {
             png_text t{PNG_TEXT_COMPRESSION_zTXt, key, words, 0, 0, nullptr, nullptr};
             png_set_text(p, i, &t, 1);
         }},
        {"iTXt",
         [](png_structp p, png_infop i) {
             png_text t{PNG_ITXT_COMPRESSION_NONE, key, words, 0, 0, lang, key};
             png_set_text(p, i, &t, 1);
         }},
        {"sPLT",
         [](png_structp p, png_infop i) {
             png_sPLT_t s{paletteName, 16, entries, 2};
             png_set_sPLT(p, i, &s, 1);
         }},
        {"pCAL", [](png_structp p,
                    png_infop i) { png_set_pCAL(p, i, purpose, 0, 1, 0, 2, units, params); }},
        {"sCAL", [](png_structp p, png_infop i) { png_set_sCAL_s(p, i, 1, "1.5", "2.5"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        PngMemoryWriter wr;
        png_set_IHDR(wr.png, wr.info, 2, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        c.set(wr.png, wr.info);
        png_write_info(wr.png, wr.info);
        uint8_t row[2] = {0, 255};
        png_write_row(wr.png, row);
        const std::vector<uint8_t> whole = wr.Finish();
        const Decoded d = Read(whole);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.At(0, 0)[0], 0.0f);
        EXPECT_EQ(d.At(1, 0)[0], 1.0f);

        // The file cut after the chunk, whose length says 2 GB.
        const size_t at = FindPngChunk(whole, c.type);
        ASSERT_GT(at, 0u) << "the writer left the chunk out";
        ASSERT_LT(at, FindPngChunk(whole, "IDAT"));
        std::vector<uint8_t> lie(whole.begin(), whole.begin() + long(at + 12) +
                                                    long(KivBytes_GetBE32(&whole[at])));
        KivBytes_PutBE32(&lie[at], 0x7FFFFFFF);
        const double grownMB = KivTest_InChild([&] {
            const double before = KivTest_PeakResidentMB();
            int32_t w = 0, h = 0;
            const bool taken = KivHost_ProbeImage(lie.data(), lie.size(), &w, &h);
            return taken ? -2.0 : KivTest_PeakResidentMB() - before;
        });
        EXPECT_NE(grownMB, -2.0) << "a file whose " << c.type << " chunk runs 2 GB past its "
                                 << lie.size() << " bytes was read";
        EXPECT_NE(grownMB, -1.0) << "the reader died";
        EXPECT_LT(grownMB, kKivTestLargeAllocationMB)
            << "MB more held to refuse a " << lie.size() << "-byte file";
    }
}
