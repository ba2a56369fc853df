// Colours drawn into sRGB as they are read: ICC profiles embedded through libpng,
// libjpeg-turbo and libtiff (and by hand in BMP) read as Little CMS converts them; PNG gamma
// and chromaticities; profiles that cannot be used read as untagged; written files say sRGB.
#include "host/HostColour.h"
#include "host/HostImage.h"
#include "host/tests/HostImageTestRead.h"
#include "host/testing/HostColourFixtures.h"
#include "host/testing/JpegMemoryWriter.h"
#include "host/testing/JpegReference.h"
#include "host/testing/PngMemoryWriter.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Profile = KivFixtureProfile;

constexpr int kW = 16, kH = 12;

// Samples of every level and mix: channel c of pixel i, 0..1.
double Level(int i, int c) {
    return double((i * (37 + 24 * c) + c * 85) % 256) / 255.0;
}

std::vector<uint8_t> Bytes8(int channels) {
    std::vector<uint8_t> v(size_t(kW) * kH * channels);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(std::lround(Level(int(i) / channels, int(i) % channels) * 255));
    return v;
}

// ---- writers ----

using PngSetup = std::function<void(png_structp, png_infop)>;

// An 8- or 16-bit grey or RGB PNG of the Level samples, chunks added by setup.
std::vector<uint8_t> Png(int channels, int bits, const PngSetup& setup) {
    PngMemoryWriter pw;
    png_set_IHDR(pw.png, pw.info, kW, kH, bits,
                 channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (setup) setup(pw.png, pw.info);
    png_write_info(pw.png, pw.info);
    std::vector<uint8_t> row(size_t(kW) * channels * (bits / 8));
    for (int y = 0; y < kH; ++y) {
        for (int i = 0; i < kW * channels; ++i) {
            const double v = Level(y * kW + i / channels, i % channels);
            if (bits == 16) {
                const int s = int(std::lround(v * 65535)) ^ (i * 97 % 200); // not 8-bit values
                row[size_t(i) * 2] = uint8_t(s >> 8), row[size_t(i) * 2 + 1] = uint8_t(s);
            } else {
                row[size_t(i)] = uint8_t(std::lround(v * 255));
            }
        }
        png_write_row(pw.png, row.data());
    }
    return pw.Finish();
}

PngSetup WithProfile(const std::vector<uint8_t>& icc) {
    return [icc](png_structp png, png_infop info) {
        png_set_iCCP(png, info, "icc", PNG_COMPRESSION_TYPE_BASE, icc.data(),
                     png_uint_32(icc.size()));
    };
}

// A one-strip TIFF of w x h pixels from stored rows, through a temporary file.
std::vector<uint8_t> Tiff(uint16_t photometric, uint16_t samples, uint16_t bits, uint16_t format,
                          const std::vector<uint8_t>& data, const std::vector<uint8_t>& icc,
                          int w = kW, int h = kH) {
    const std::string path = testing::TempDir() + "colour-" + std::to_string(getpid()) + ".tif";
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return {};
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, format);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    if (!icc.empty()) TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.data());
    if (photometric == PHOTOMETRIC_RGB && samples == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    const size_t rowBytes = data.size() / size_t(h);
    for (uint32_t y = 0; y < uint32_t(h); ++y)
        TIFFWriteScanline(t, const_cast<uint8_t*>(&data[y * rowBytes]), y, 0);
    TIFFClose(t);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    std::remove(path.c_str());
    return file;
}

template <typename T> std::vector<uint8_t> Raw(const std::vector<T>& v) {
    std::vector<uint8_t> b(v.size() * sizeof(T));
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// A 24-bit top-down BMP with a V5 header: colour space `kind` with the 48 bytes of end
// points and gammas given, or an embedded profile after the pixels.
std::vector<uint8_t> BmpV5(uint32_t kind, const std::vector<uint32_t>& calibration,
                           const std::vector<uint8_t>& icc) {
    const std::vector<uint8_t> rgb = Bytes8(3);
    const uint32_t pixels = kW * 3 * kH; // rows of 48 bytes need no padding
    std::vector<uint8_t> f = {'B', 'M'};
    PutLE32(f, 14 + 124 + pixels + uint32_t(icc.size())), PutLE32(f, 0), PutLE32(f, 14 + 124);
    PutLE32(f, 124), PutLE32(f, kW), PutLE32(f, uint32_t(-kH));
    f.push_back(1), f.push_back(0), f.push_back(24), f.push_back(0);
    f.resize(14 + 56, 0);
    PutLE32(f, kind);
    for (uint32_t v : calibration) PutLE32(f, v);
    f.resize(14 + 112, 0);
    PutLE32(f, icc.empty() ? 0 : 124 + pixels), PutLE32(f, uint32_t(icc.size())), PutLE32(f, 0);
    for (size_t i = 0; i < rgb.size(); i += 3) f.insert(f.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
    f.insert(f.end(), icc.begin(), icc.end());
    return f;
}

std::vector<uint8_t> GreyJpeg(const std::vector<uint8_t>& icc) {
    JpegMemoryWriter jw(kW, kH, 1, JCS_GRAYSCALE);
    jpeg_start_compress(&jw.c, TRUE);
    if (!icc.empty()) jpeg_write_icc_profile(&jw.c, icc.data(), unsigned(icc.size()));
    const std::vector<uint8_t> g = Bytes8(1);
    for (int y = 0; y < kH; ++y) {
        JSAMPROW row = const_cast<uint8_t*>(&g[size_t(y) * kW]);
        jpeg_write_scanlines(&jw.c, &row, 1);
    }
    return jw.Finish();
}

// Inverted inks (255 no ink) as print workflows store them in JPEG.
std::vector<uint8_t> CmykJpeg(const std::vector<uint8_t>& icc) {
    JpegMemoryWriter jw(kW, kH, 4, JCS_CMYK);
    jpeg_set_quality(&jw.c, 95, TRUE);
    jpeg_start_compress(&jw.c, TRUE);
    if (!icc.empty()) jpeg_write_icc_profile(&jw.c, icc.data(), unsigned(icc.size()));
    const std::vector<uint8_t> inks = Bytes8(4);
    for (int y = 0; y < kH; ++y) {
        JSAMPROW row = const_cast<uint8_t*>(&inks[size_t(y) * kW * 4]);
        jpeg_write_scanlines(&jw.c, &row, 1);
    }
    return jw.Finish();
}

// The stored inks of a CMYK JPEG as libjpeg-turbo decodes them, 0 none to 1.
std::vector<double> DecodedInks(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), (unsigned long)file.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&d);
    std::vector<uint8_t> row(size_t(kW) * 4);
    std::vector<double> inks;
    while (d.output_scanline < d.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&d, &p, 1);
        for (uint8_t v : row) inks.push_back(1.0 - v / 255.0);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return inks;
}

// The device values of an untagged read: R, G, B, or the grey level.
std::vector<double> Values(const Decoded& d, int channels) {
    std::vector<double> v;
    for (size_t i = 0; i < d.px.size(); i += 4)
        for (int c = 0; c < channels; ++c) v.push_back(d.px[i + size_t(c)]);
    return v;
}

// Largest difference of the read's R, G, B from the expected sRGB values.
double Farthest(const Decoded& d, const std::vector<double>& srgb) {
    double far = srgb.size() == size_t(d.w) * d.h * 3 ? 0.0 : 1e9;
    for (size_t i = 0; far < 1e9 && i < srgb.size(); ++i)
        far = std::max(far, std::fabs(d.px[i / 3 * 4 + i % 3] - srgb[i]));
    return far;
}

double FarthestFrom(const Decoded& a, const Decoded& b) {
    double far = 0;
    for (size_t i = 0; i < a.px.size(); ++i)
        far = std::max(far, double(std::fabs(a.px[i] - b.px[i])));
    return far;
}

double Encode(double linear) {
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The header and tag table intact (libpng checks them), every tag's content garbage.
std::vector<uint8_t> Damaged(std::vector<uint8_t> icc) {
    const size_t tags = size_t(icc[128]) << 24 | icc[129] << 16 | icc[130] << 8 | icc[131];
    for (size_t i = 132 + 12 * tags; i < icc.size(); ++i) icc[i] ^= 0x5A;
    return icc;
}

} // namespace

// Each profile kind, embedded by each library, reads as Little CMS's own conversion of the
// same file's stored values. 16-bit and float samples keep more than 8 bits of precision.
TEST(HostColour, EmbeddedProfilesReadAsLittleCmsConvertsThem) {
    const std::vector<uint8_t> adobe = KivFixture_Profile(Profile::AdobeRgbLike),
                               wide = KivFixture_Profile(Profile::WideGamut),
                               grey = KivFixture_Profile(Profile::Grey),
                               cmyk = KivFixture_Profile(Profile::Cmyk),
                               table = KivFixture_Profile(Profile::RgbTable);
    ASSERT_FALSE(adobe.empty() || wide.empty() || grey.empty() || cmyk.empty() || table.empty());
    std::vector<float> floats(size_t(kW) * kH * 3);
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = float(Level(int(i / 3), int(i % 3)) * 1.2 - 0.1); // beyond 0..1 both ways
    std::vector<uint16_t> words(floats.size());
    for (size_t i = 0; i < words.size(); ++i) words[i] = uint16_t(i * 2731 % 65536);
    std::vector<uint8_t> greyLab = grey; // its curve gives L*, in a Lab connection space
    const char lab[4] = {'L', 'a', 'b', ' '};
    std::copy(lab, lab + 4, greyLab.begin() + 20);
    std::vector<uint16_t> darkGreen = words;
    for (size_t i = 1; i < darkGreen.size(); i += 3) darkGreen[i] = uint16_t(i / 3 % 32);
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>(const std::vector<uint8_t>& icc)> make;
        std::vector<uint8_t> icc;
        int channels;
        double within;
    } cases[] = {
        {"PNG RGB", [](auto& icc) { return Png(3, 8, icc.empty() ? nullptr : WithProfile(icc)); },
         adobe, 3, 1 / 255.0},
        {"PNG 16-bit wide gamut",
         [](auto& icc) { return Png(3, 16, icc.empty() ? nullptr : WithProfile(icc)); }, wide, 3,
         2e-4},
        {"PNG grey", [](auto& icc) { return Png(1, 8, icc.empty() ? nullptr : WithProfile(icc)); },
         grey, 1, 1 / 255.0},
        {"PNG grey, its curve giving L*",
         [](auto& icc) { return Png(1, 8, icc.empty() ? nullptr : WithProfile(icc)); }, greyLab, 1,
         1 / 255.0},
        {"JPEG RGB", [](auto& icc) { return KivFixture_JpegWithProfile(Bytes8(3), kW, kH, icc); },
         adobe, 3, 1 / 255.0},
        {"JPEG RGB, profile in three segments",
         [](auto& icc) { return KivFixture_JpegWithProfile(Bytes8(3), kW, kH, icc); },
         KivFixture_Profile(Profile::WideGamut, 150000), 3, 1 / 255.0},
        {"JPEG grey", GreyJpeg, grey, 1, 1 / 255.0},
        {"JPEG RGB table",
         [](auto& icc) { return KivFixture_JpegWithProfile(Bytes8(3), kW, kH, icc); }, table, 3,
         1 / 255.0},
        {"PNG RGB table",
         [](auto& icc) { return Png(3, 8, icc.empty() ? nullptr : WithProfile(icc)); }, table, 3,
         1 / 255.0},
        {"PNG 16-bit RGB table",
         [](auto& icc) { return Png(3, 16, icc.empty() ? nullptr : WithProfile(icc)); }, table, 3,
         2e-4},
        {"TIFF RGB",
         [](auto& icc) { return Tiff(PHOTOMETRIC_RGB, 3, 8, SAMPLEFORMAT_UINT, Bytes8(3), icc); },
         adobe, 3, 1 / 255.0},
        {"TIFF 16-bit wide gamut",
         [&](auto& icc) {
             return Tiff(PHOTOMETRIC_RGB, 3, 16, SAMPLEFORMAT_UINT, Raw(words), icc);
         },
         wide, 3, 2e-4},
        {"TIFF 16-bit, a primary far beyond real ones", // little green, or it is all clipped
         [&](auto& icc) {
             return Tiff(PHOTOMETRIC_RGB, 3, 16, SAMPLEFORMAT_UINT, Raw(darkGreen), icc);
         },
         KivFixture_FarPrimaryProfile(), 3, 1 / 255.0},
        {"TIFF float",
         [&](auto& icc) {
             return Tiff(PHOTOMETRIC_RGB, 3, 32, SAMPLEFORMAT_IEEEFP, Raw(floats), icc);
         },
         adobe, 3, 2e-4},
        {"TIFF grey",
         [](auto& icc) {
             return Tiff(PHOTOMETRIC_MINISBLACK, 1, 8, SAMPLEFORMAT_UINT, Bytes8(1), icc);
         },
         grey, 1, 1 / 255.0},
        {"BMP", [](auto& icc) { return BmpV5(icc.empty() ? 0 : 0x4D424544, {}, icc); }, adobe, 3,
         1 / 255.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded tagged = Read(c.make(c.icc)), plain = Read(c.make({}));
        ASSERT_TRUE(tagged.ok && plain.ok);
        std::vector<double> stored = Values(plain, c.channels);
        for (double& v : stored) v = std::clamp(v, 0.0, 1.0); // outside 0..1 is clipped first
        EXPECT_LE(Farthest(tagged, KivFixture_ToSrgb(c.icc, stored, c.channels)), c.within);
        EXPECT_GT(FarthestFrom(tagged, plain), 4 / 255.0); // it was converted
        for (size_t i = 3; i < tagged.px.size(); i += 4) ASSERT_EQ(tagged.px[i], 1.0f);
    }
}

// A JPEG's samples go from its decoded bytes straight into sRGB: the same samples stored
// losslessly (an 8-bit TIFF) with the same profile read as the very same bits.
TEST(HostColour, JpegSamplesReadAsTheSameSamplesInAnotherFile) {
    const struct {
        int channels;
        Profile profile;
    } cases[] = {{3, Profile::AdobeRgbLike}, {3, Profile::WideGamut}, {1, Profile::Grey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        const std::vector<uint8_t> icc = KivFixture_Profile(c.profile);
        const auto jpeg = [&](const std::vector<uint8_t>& profile) {
            return c.channels == 3 ? KivFixture_JpegWithProfile(Bytes8(3), kW, kH, profile)
                                   : GreyJpeg(profile);
        };
        const Decoded plain = Read(jpeg({})), tagged = Read(jpeg(icc));
        ASSERT_TRUE(plain.ok && tagged.ok);
        std::vector<uint8_t> stored;
        for (double v : Values(plain, c.channels)) stored.push_back(uint8_t(std::lround(v * 255)));
        const Decoded tiff = Read(Tiff(c.channels == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK,
                                       uint16_t(c.channels), 8, SAMPLEFORMAT_UINT, stored, icc));
        ASSERT_TRUE(tiff.ok);
        EXPECT_EQ(tagged.px, tiff.px);
        EXPECT_GT(FarthestFrom(tagged, plain), 4 / 255.0);
    }
}

// CMYK JPEGs and TIFFs go through their profile's look-up tables, also behind curves that
// bend between the table's nodes.
TEST(HostColour, CmykThroughItsProfile) {
    for (Profile profile : {Profile::Cmyk, Profile::CmykCurved}) {
        SCOPED_TRACE(int(profile));
        const std::vector<uint8_t> cmyk = KivFixture_Profile(profile);
        const std::vector<uint8_t> jpeg = CmykJpeg(cmyk);
        const Decoded fromJpeg = Read(jpeg);
        ASSERT_TRUE(fromJpeg.ok);
        EXPECT_LE(Farthest(fromJpeg, KivFixture_ToSrgb(cmyk, DecodedInks(jpeg), 4)), 1 / 255.0);

        std::vector<uint8_t> inks = Bytes8(4);
        std::vector<double> stored;
        for (uint8_t v : inks) stored.push_back(v / 255.0);
        const Decoded fromTiff =
            Read(Tiff(PHOTOMETRIC_SEPARATED, 4, 8, SAMPLEFORMAT_UINT, inks, cmyk));
        ASSERT_TRUE(fromTiff.ok);
        EXPECT_LE(Farthest(fromTiff, KivFixture_ToSrgb(cmyk, stored, 4)), 1 / 255.0);
        for (const Decoded* d : {&fromJpeg, &fromTiff})
            for (size_t i = 3; i < d->px.size(); i += 4) ASSERT_EQ(d->px[i], 1.0f);
    }
}

// Look-up-table profiles read 8-bit samples within a level of Little CMS's own conversion,
// over every level of each channel and many mixes, inside sRGB's gamut and far outside it,
// through a table into Lab or XYZ and behind bent curves; 16-bit samples too.
TEST(HostColour, TableProfilesReadWithinALevelOfLittleCms) {
    constexpr int w = 256, h = 24;
    struct Case {
        Profile profile;
        uint16_t photometric, samples, bits;
        double within;
    } cases[] = {
        {Profile::Cmyk, PHOTOMETRIC_SEPARATED, 4, 8, 1 / 255.0},
        {Profile::RgbTable, PHOTOMETRIC_RGB, 3, 8, 1 / 255.0},
        {Profile::RgbTableXyz, PHOTOMETRIC_RGB, 3, 8, 1 / 255.0},
        {Profile::RgbTableCurved, PHOTOMETRIC_RGB, 3, 8, 1 / 255.0},
        {Profile::CmykCurved, PHOTOMETRIC_SEPARATED, 4, 8, 1 / 255.0},
        {Profile::CmykTabulatedCurves, PHOTOMETRIC_SEPARATED, 4, 8, 1 / 255.0},
        {Profile::Cmyk, PHOTOMETRIC_SEPARATED, 4, 16, 1 / 255.0},
        {Profile::RgbTable, PHOTOMETRIC_RGB, 3, 16, 1 / 255.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.profile) << " " << c.bits << " bits");
        const std::vector<uint8_t> icc = KivFixture_Profile(c.profile);
        ASSERT_FALSE(icc.empty());
        // Row r < samples: every level of sample r, the others at levels that vary along the
        // row; then pseudo-random mixes. 16 bits: the levels spread over the full range.
        const int top = c.bits == 8 ? 255 : 65535;
        std::vector<double> stored;
        uint32_t seed = 7;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int s = 0; s < c.samples; ++s) {
                    seed = seed * 1103515245u + 12345u;
                    const int level = y == s          ? x
                                      : y < c.samples ? (x * (7 + 2 * s) + 40 * s) % 256
                                                      : int(seed >> 24);
                    const int v = c.bits == 8 ? level : level * 257 ^ int(seed >> 16 & 255);
                    stored.push_back(double(v) / top);
                }
        std::vector<uint8_t> bytes;
        std::vector<uint16_t> words;
        for (double v : stored) {
            bytes.push_back(uint8_t(std::lround(v * 255)));
            words.push_back(uint16_t(std::lround(v * 65535)));
        }
        const std::vector<uint8_t> data = c.bits == 8 ? bytes : Raw(words);
        const Decoded d =
            Read(Tiff(c.photometric, c.samples, c.bits, SAMPLEFORMAT_UINT, data, icc, w, h));
        ASSERT_TRUE(d.ok);
        EXPECT_LE(Farthest(d, KivFixture_ToSrgb(icc, stored, c.samples)), c.within);
    }
}

// A table behind input curves that bend, parametric or tabulated, reads 8-bit samples from a
// grid of its own (sampled where the curves put the table's nodes) as a table behind straight
// ones does, not through Little CMS's float transform; the test above holds them to it.
TEST(HostColour, TablesBehindBentInputCurvesReadFromTheirGrid) {
    const struct {
        const char* name;
        Profile profile;
        kivhost::ColourModel model;
    } cases[] = {
        {"CMYK, straight curves", Profile::Cmyk, kivhost::ColourModel::Cmyk},
        {"CMYK, parametric curves", Profile::CmykCurved, kivhost::ColourModel::Cmyk},
        {"CMYK, tabulated curves", Profile::CmykTabulatedCurves, kivhost::ColourModel::Cmyk},
        {"RGB, straight curves", Profile::RgbTable, kivhost::ColourModel::Rgb},
        {"RGB, parametric curves", Profile::RgbTableCurved, kivhost::ColourModel::Rgb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kivhost::ColourSource source;
        source.model = c.model;
        source.icc = KivFixture_Profile(c.profile);
        const std::shared_ptr<const kivhost::ColourTransform> t =
            kivhost::FindColourTransform(source);
        ASSERT_TRUE(t);
        EXPECT_TRUE(kivhost::ReadsLevelsFromTables(*t))
            << "8-bit levels go through Little CMS's float transform";
    }
}

// A look-up-table profile converts the colours of an RGBA file as of the same colours without
// alpha, and leaves alpha as stored, in every pixel of rows whose width is no multiple of the
// four pixels converted together.
TEST(HostColour, TableProfilesKeepAlpha) {
    constexpr int w = 255, h = 3;
    for (Profile profile : {Profile::RgbTable, Profile::RgbTableXyz}) {
        SCOPED_TRACE(int(profile));
        const std::vector<uint8_t> icc = KivFixture_Profile(profile);
        std::vector<uint8_t> rgb, rgba;
        for (int i = 0; i < w * h; ++i) {
            const uint8_t px[4] = {uint8_t(i * 7), uint8_t(i * 13 + 40), uint8_t(255 - i),
                                   uint8_t(i * 29 + 3)};
            rgb.insert(rgb.end(), px, px + 3);
            rgba.insert(rgba.end(), px, px + 4);
        }
        const Decoded opaque = Read(Tiff(PHOTOMETRIC_RGB, 3, 8, SAMPLEFORMAT_UINT, rgb, icc, w, h));
        const Decoded clear = Read(Tiff(PHOTOMETRIC_RGB, 4, 8, SAMPLEFORMAT_UINT, rgba, icc, w, h));
        ASSERT_TRUE(opaque.ok && clear.ok);
        ASSERT_EQ(clear.px.size(), opaque.px.size());
        for (size_t i = 0; i < clear.px.size(); ++i) {
            const float expected = i % 4 == 3 ? rgba[i] / 255.0f : opaque.px[i];
            ASSERT_NEAR(clear.px[i], expected, 1e-6) << "pixel " << i / 4 << " channel " << i % 4;
        }
    }
}

// gAMA alone is a power curve on sRGB's primaries, cHRM with gAMA a calibrated RGB; an sRGB
// chunk needs nothing, nor does a gamma of 1 / 2.2 on sRGB's primaries, how writers label sRGB.
TEST(HostColour, PngGammaAndChromaticities) {
    const auto gamma = [](double g) {
        return [g](png_structp png, png_infop info) { png_set_gAMA(png, info, g); };
    };
    const double wideXy[8] = {0.3457, 0.3585, 0.7347, 0.2653, 0.1596, 0.8404, 0.0366, 0.0001};
    const auto chromaticities = [&](png_structp png, png_infop info) {
        png_set_gAMA(png, info, 1 / 1.8);
        png_set_cHRM(png, info, wideXy[0], wideXy[1], wideXy[2], wideXy[3], wideXy[4], wideXy[5],
                     wideXy[6], wideXy[7]);
    };
    const Decoded plain = Read(Png(3, 8, nullptr));
    ASSERT_TRUE(plain.ok);
    std::vector<double> power1, power2;
    for (double v : Values(plain, 3)) power1.push_back(Encode(v));
    for (double v : Values(plain, 3)) power2.push_back(Encode(v * v));
    const auto srgbChromaticities = [](png_structp png, png_infop info) {
        png_set_gAMA(png, info, 0.45455);
        png_set_cHRM(png, info, 0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06);
    };
    struct Case {
        const char* name;
        PngSetup setup;
        std::vector<double> want;
    } cases[] = {
        {"gamma 1.0", gamma(1.0), power1},
        {"gamma 0.5", gamma(0.5), power2},
        {"gamma 0.45455 is sRGB", gamma(0.45455), Values(plain, 3)},
        {"gamma 0.45455 and sRGB's chromaticities", srgbChromaticities, Values(plain, 3)},
        {"chromaticities", chromaticities,
         KivFixture_CalibratedToSrgb(wideXy, 1.8, Values(plain, 3))},
        {"sRGB chunk", // libpng gives it a gamma of 0.45455 too
         [](png_structp png, png_infop info) {
             png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
         },
         Values(plain, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Read(Png(3, 8, c.setup));
        ASSERT_TRUE(d.ok);
        EXPECT_LE(Farthest(d, c.want), 1 / 255.0);
    }
    // A linear 128 is sRGB 188, in grey pictures too.
    const Decoded grey = Read(Png(1, 8, gamma(1.0)));
    ASSERT_TRUE(grey.ok);
    const std::vector<double> stored = Values(Read(Png(1, 8, nullptr)), 1);
    const auto at = std::find_if(stored.begin(), stored.end(),
                                 [](double v) { return std::lround(v * 255) == 128; });
    ASSERT_NE(at, stored.end()) << "no pixel holds level 128";
    const size_t i = size_t(at - stored.begin()) * 4;
    EXPECT_EQ(std::lround(grey.px[i] * 255), 188);
    EXPECT_EQ(grey.px[i], grey.px[i + 2]);
}

// Parametric curves may leave 0..1, below and above, and Little CMS carries what they give
// into the matrix. Every such profile reads as Little CMS's own conversion of the stored
// values, grey and RGB, through each codec at each depth, and every value read is in 0..1.
TEST(HostColour, CurvesBeyondZeroToOneReadAsLittleCmsConvertsThem) {
    const struct {
        const char* name;
        int type; // Little CMS's numbering
        std::vector<double> params;
    } curves[] = {
        {"Y = X - 0.5", 5, {1, 1, 0, 1, 0, -0.5, -0.5}},
        {"Y = X + 0.5", 5, {1, 1, 0, 1, 0, 0.5, 0.5}},
        {"Y = X - 0.5 but 0 at 0", 3, {1, 1, 0, -0.5}},
        {"Y = 4X - 1.5", 5, {1, 4, 0, 4, 0.6, -1.5, -1.5}},
        {"Y = 2X", 2, {1, 2, 0}},
        {"a jump from below 0 to above 1", 5, {1, 4, 0, -1, 0.3, 0, 0}},
        {"far above 1", 5, {1, 1, 0, 1, 0, 30000, 30000}},
        {"far below 0", 5, {1, 1, 0, 1, 0, -30000, -30000}},
        {"Y = X^0.2, no end to its slope at 0", 1, {0.2}},
        {"infinite everywhere", 3, {107, 2.3, 25453, 16495}},
    };
    std::vector<float> floats(size_t(kW) * kH * 3);
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = float(Level(int(i / 3), int(i % 3)) * 1.2 - 0.1);
    std::vector<uint16_t> words(floats.size());
    for (size_t i = 0; i < words.size(); ++i) words[i] = uint16_t(i * 2731 % 65536);
    const auto firstOfThree = [](auto v) {
        for (size_t i = 0; i < v.size() / 3; ++i) v[i] = v[i * 3];
        v.resize(v.size() / 3);
        return v;
    };
    const std::vector<float> greyFloats = firstOfThree(floats);
    const std::vector<uint16_t> greyWords = firstOfThree(words);
    using Make = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& icc)>;
    const auto png = [](int channels, int bits) -> Make {
        return [=](auto& icc) {
            return Png(channels, bits, icc.empty() ? nullptr : WithProfile(icc));
        };
    };
    const auto tiff = [](int channels, uint16_t bits, uint16_t format,
                         std::vector<uint8_t> data) -> Make {
        return [=](auto& icc) {
            return Tiff(channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB,
                        uint16_t(channels), bits, format, data, icc);
        };
    };
    const struct {
        const char* name;
        int channels;
        Make make;
    } files[] = {
        {"PNG grey", 1, png(1, 8)},
        {"PNG 16-bit grey", 1, png(1, 16)},
        {"PNG RGB", 3, png(3, 8)},
        {"PNG 16-bit RGB", 3, png(3, 16)},
        {"JPEG grey", 1, GreyJpeg},
        {"JPEG RGB", 3,
         [](auto& icc) { return KivFixture_JpegWithProfile(Bytes8(3), kW, kH, icc); }},
        {"TIFF grey", 1, tiff(1, 8, SAMPLEFORMAT_UINT, Bytes8(1))},
        {"TIFF 16-bit grey", 1, tiff(1, 16, SAMPLEFORMAT_UINT, Raw(greyWords))},
        {"TIFF float grey", 1, tiff(1, 32, SAMPLEFORMAT_IEEEFP, Raw(greyFloats))},
        {"TIFF RGB", 3, tiff(3, 8, SAMPLEFORMAT_UINT, Bytes8(3))},
        {"TIFF 16-bit RGB", 3, tiff(3, 16, SAMPLEFORMAT_UINT, Raw(words))},
        {"TIFF float RGB", 3, tiff(3, 32, SAMPLEFORMAT_IEEEFP, Raw(floats))},
    };
    for (const auto& curve : curves) {
        SCOPED_TRACE(curve.name);
        for (const auto& file : files) {
            SCOPED_TRACE(file.name);
            const std::vector<uint8_t> icc =
                KivFixture_CurveProfile(file.channels == 1, curve.type, curve.params);
            ASSERT_FALSE(icc.empty());
            const Decoded tagged = Read(file.make(icc)), plain = Read(file.make({}));
            ASSERT_TRUE(tagged.ok && plain.ok);
            std::vector<double> stored = Values(plain, file.channels);
            for (double& v : stored) v = std::clamp(v, 0.0, 1.0);
            EXPECT_LE(Farthest(tagged, KivFixture_ToSrgb(icc, stored, file.channels)), 1 / 255.0);
            EXPECT_TRUE(std::all_of(tagged.px.begin(), tagged.px.end(),
                                    [](float v) { return v >= 0.0f && v <= 1.0f; }));
        }
    }
}

namespace {

// Floats at and around the points where Little CMS's 16-bit input of a float goes up by one,
// (k + 0.5) / 65535: for every k near black, where floats are fine enough to fall on either
// side of its rounding to 1/65536, and for the words next to the entries `moved`. One sample
// of each, then again from the start, until there are n.
std::vector<float> NearTies(const std::vector<int>& moved, size_t n) {
    std::vector<int> words;
    for (int k = 0; k < 256; ++k) words.push_back(k);
    for (int at : moved)
        for (int k = 2 * at - 6; k <= 2 * at + 6; ++k)
            if (k >= 0 && k < 65535) words.push_back(k);
    // Offsets of v x 65535 + 0.5 from the integer above: within half of 1/65536 it rounds up
    // to it, at half to the even one of the two (the integer), beyond it stays below.
    const double q = 1.0 / 65536;
    const double offsets[] = {-1.5 * q, -0.75 * q, -0.5 * q, -0.25 * q, 0.0, 0.25 * q};
    std::vector<float> ties;
    for (int k : words) {
        const float tie = float((k + 0.5) / 65535.0);
        ties.push_back(std::nextafter(tie, 0.0f));
        ties.push_back(std::nextafter(tie, 1.0f));
        for (double o : offsets) ties.push_back(float((k + 0.5 + o) / 65535.0));
    }
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = ties[i % ties.size()];
    return v;
}

} // namespace

// A tabulated curve reads as Little CMS reads it between every two of its entries: tables of
// 32767 entries, straight but for one entry raised or lowered between the points a table of
// 4096 steps would look at, on grey and RGB samples of 16 bits and floats that hold every
// 16-bit level (the 8-bit levels are read exactly in any case), and on floats next to the
// points where Little CMS's rounding to a 16-bit input goes up by one.
TEST(HostColour, TabulatedCurvesReadAsLittleCmsAtEveryEntry) {
    const struct {
        const char* name;
        int at;       // the entry moved
        double value; // its new value
    } curves[] = {
        {"a spike midway", 12345, 0.98},
        {"a dip near white", 30001, 0.02},
        {"a spike near black", 3, 0.5},
        {"a dip next to white", 32764, 0.1},
    };
    constexpr int w = 256, h = 256, entries = 32767;
    std::vector<uint16_t> grey(size_t(w) * h), rgb;
    for (size_t i = 0; i < grey.size(); ++i) {
        grey[i] = uint16_t(i);
        rgb.insert(rgb.end(), {uint16_t(i), uint16_t(65535 - i), uint16_t(i * 263)});
    }
    const auto asFloats = [](const std::vector<uint16_t>& words) {
        std::vector<float> f;
        for (uint16_t v : words) f.push_back(float(v / 65535.0));
        return f;
    };
    const auto values = [](const auto& samples, double scale) {
        std::vector<double> v;
        for (auto s : samples) v.push_back(double(s) / scale);
        return v;
    };
    std::vector<int> moved;
    for (const auto& curve : curves) moved.push_back(curve.at);
    const std::vector<float> greyTies = NearTies(moved, grey.size()),
                             rgbTies = NearTies(moved, rgb.size());
    const struct {
        const char* name;
        int channels;
        uint16_t bits, format;
        std::vector<uint8_t> data;
        std::vector<double> stored; // the samples, 0..1
    } files[] = {
        {"16-bit grey", 1, 16, SAMPLEFORMAT_UINT, Raw(grey), values(grey, 65535.0)},
        {"float grey", 1, 32, SAMPLEFORMAT_IEEEFP, Raw(asFloats(grey)),
         values(asFloats(grey), 1.0)},
        {"16-bit RGB", 3, 16, SAMPLEFORMAT_UINT, Raw(rgb), values(rgb, 65535.0)},
        {"float RGB", 3, 32, SAMPLEFORMAT_IEEEFP, Raw(asFloats(rgb)), values(asFloats(rgb), 1.0)},
        {"float grey near the ties", 1, 32, SAMPLEFORMAT_IEEEFP, Raw(greyTies),
         values(greyTies, 1.0)},
        {"float RGB near the ties", 3, 32, SAMPLEFORMAT_IEEEFP, Raw(rgbTies), values(rgbTies, 1.0)},
    };
    for (const auto& curve : curves) {
        SCOPED_TRACE(curve.name);
        std::vector<uint16_t> table(entries);
        for (int i = 0; i < entries; ++i)
            table[size_t(i)] = uint16_t(std::lround(i * 65535.0 / (entries - 1)));
        table[size_t(curve.at)] = uint16_t(std::lround(curve.value * 65535));
        for (const auto& file : files) {
            SCOPED_TRACE(file.name);
            const std::vector<uint8_t> icc =
                KivFixture_TabulatedCurveProfile(file.channels == 1, table);
            ASSERT_FALSE(icc.empty());
            const Decoded d =
                Read(Tiff(file.channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB,
                          uint16_t(file.channels), file.bits, file.format, file.data, icc, w, h));
            ASSERT_TRUE(d.ok);
            const std::vector<double> want = KivFixture_ToSrgb(icc, file.stored, file.channels);
            ASSERT_EQ(want.size(), size_t(w) * h * 3);
            double far = 0;
            size_t worst = 0;
            for (size_t i = 0; i < want.size(); ++i)
                if (std::fabs(d.px[i / 3 * 4 + i % 3] - want[i]) > far)
                    far = std::fabs(d.px[i / 3 * 4 + i % 3] - want[i]), worst = i;
            EXPECT_LE(far, 1 / 255.0)
                << "sample " << worst / 3 << " channel " << worst % 3 << " ("
                << std::setprecision(9)
                << file.stored[worst / 3 * size_t(file.channels) +
                               worst % 3 % size_t(file.channels)]
                << ") reads " << d.px[worst / 3 * 4 + worst % 3] << ", Little CMS " << want[worst];
        }
    }
}

// BMP calibrated RGB: end points (the primaries' XYZ) and gammas; all zeros, as many writers
// leave it, is no calibration.
TEST(HostColour, BmpCalibratedRgb) {
    const double xy[8] = {0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
    // Each primary's XYZ, scaled so that the three sum to the white point's (Y = 1).
    double m[9];
    for (int p = 0; p < 3; ++p) {
        const double x = xy[2 + 2 * p], y = xy[3 + 2 * p];
        m[p] = x / y, m[3 + p] = 1, m[6 + p] = (1 - x - y) / y;
    }
    const double white[3] = {xy[0] / xy[1], 1, (1 - xy[0] - xy[1]) / xy[1]};
    const auto det = [](const double a[9]) {
        return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
               a[2] * (a[3] * a[7] - a[4] * a[6]);
    };
    std::vector<uint32_t> calibration; // 2.30 fixed point, primary after primary
    for (int p = 0; p < 3; ++p) {
        double mp[9];
        std::memcpy(mp, m, sizeof m);
        for (int r = 0; r < 3; ++r) mp[r * 3 + p] = white[r];
        const double scale = det(mp) / det(m);
        for (int r = 0; r < 3; ++r)
            calibration.push_back(uint32_t(std::lround(m[r * 3 + p] * scale * (1 << 30))));
    }
    for (int c = 0; c < 3; ++c) calibration.push_back(uint32_t(std::lround(2.2 * 65536)));
    const Decoded plain = Read(BmpV5(0, std::vector<uint32_t>(12, 0), {}));
    const Decoded calibrated = Read(BmpV5(0, calibration, {}));
    ASSERT_TRUE(plain.ok && calibrated.ok);
    EXPECT_LE(Farthest(calibrated, KivFixture_CalibratedToSrgb(xy, 2.2, Values(plain, 3))),
              1 / 255.0);
    EXPECT_GT(FarthestFrom(calibrated, plain), 4 / 255.0);
    EXPECT_EQ(plain.px, Read(BmpV5(0x73524742, {}, {})).px); // 'sRGB' reads as stored
}

// Damaged, cut or garbage profiles, and profiles of another colour model than the picture's,
// leave the picture as an untagged file reads, never a failure.
TEST(HostColour, UnusableProfilesReadAsUntagged) {
    const std::vector<uint8_t> adobe = KivFixture_Profile(Profile::AdobeRgbLike);
    const std::vector<uint8_t> grey = KivFixture_Profile(Profile::Grey);
    const std::vector<uint8_t> cut(adobe.begin(), adobe.begin() + 100);
    const std::vector<uint8_t> garbage(600, 0x41);
    std::vector<uint8_t> unknownSpace = adobe; // a connection space no signature names
    const uint8_t unknown[4] = {0xEA, 0x20, 0x5A, 0x00};
    std::copy(unknown, unknown + 4, unknownSpace.begin() + 20);
    const auto jpeg = [](const std::vector<uint8_t>& icc) {
        return KivFixture_JpegWithProfile(Bytes8(3), kW, kH, icc);
    };
    const auto tiff = [](const std::vector<uint8_t>& icc) {
        return Tiff(PHOTOMETRIC_RGB, 3, 8, SAMPLEFORMAT_UINT, Bytes8(3), icc);
    };
    const auto greyTiff = [](const std::vector<uint8_t>& icc) {
        return Tiff(PHOTOMETRIC_MINISBLACK, 1, 8, SAMPLEFORMAT_UINT, Bytes8(1), icc);
    };
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> make;
        std::vector<uint8_t> icc;
    } cases[] = {
        {"damaged JPEG profile", jpeg, Damaged(adobe)},
        {"cut JPEG profile", jpeg, cut},
        {"garbage JPEG profile", jpeg, garbage},
        {"grey profile on RGB JPEG", jpeg, grey},
        {"damaged TIFF profile", tiff, Damaged(adobe)},
        {"RGB profile on grey TIFF", greyTiff, adobe},
        {"CMYK profile on RGB TIFF", tiff, KivFixture_Profile(Profile::Cmyk)},
        {"TIFF profile of an unknown connection space", tiff, unknownSpace},
        {"damaged BMP profile", [](auto& icc) { return BmpV5(0x4D424544, {}, icc); },
         Damaged(adobe)},
        {"damaged PNG profile", [](auto& icc) { return Png(3, 8, WithProfile(icc)); },
         Damaged(adobe)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded tagged = Read(c.make(c.icc)), plain = Read(c.make({}));
        ASSERT_TRUE(tagged.ok);
        EXPECT_EQ(tagged.px, plain.px);
    }
    // A CMYK JPEG whose profile is damaged gets the plain ink conversion.
    EXPECT_EQ(Read(CmykJpeg(Damaged(KivFixture_Profile(Profile::Cmyk)))).px, Read(CmykJpeg({})).px);
}

// PNG says sRGB with its chunk, JPEG and TIFF with the sRGB profile (which Little CMS takes
// as sRGB); each reads back as written, bit for bit.
TEST(HostColour, WrittenFilesSaySrgbAndReadBackAsWritten) {
    std::vector<uint8_t> argb(size_t(kW) * kH * 4);
    const std::vector<uint8_t> rgb = Bytes8(3);
    for (int i = 0; i < kW * kH; ++i) {
        argb[size_t(i) * 4] = 255;
        std::memcpy(&argb[size_t(i) * 4 + 1], &rgb[size_t(i) * 3], 3);
    }
    const std::vector<uint8_t>& srgb = kivhost::SrgbProfileBytes();
    std::vector<double> levels;
    for (int i = 0; i < 256 * 3; ++i) levels.push_back(Level(i / 3, i % 3));
    const std::vector<double> through = KivFixture_ToSrgb(srgb, levels, 3);
    ASSERT_EQ(through.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i) ASSERT_NEAR(through[i], levels[i], 1 / 1024.0) << i;

    const std::string path = testing::TempDir() + "written-" + std::to_string(getpid());
    for (int32_t type : {kKivHostImagePng, kKivHostImageJpeg, kKivHostImageTiff}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(KivHost_WriteImage(path, type, kW, kH, argb.data(), false, 0.9f));
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        const Decoded d = Read(file);
        ASSERT_TRUE(d.ok);
        std::vector<uint8_t> want = rgb;
        if (type == kKivHostImagePng) {
            const uint8_t chunk[8] = {0, 0, 0, 1, 's', 'R', 'G', 'B'};
            EXPECT_NE(std::search(file.begin(), file.end(), chunk, chunk + 8), file.end());
        } else {
            EXPECT_NE(std::search(file.begin(), file.end(), srgb.begin(), srgb.end()), file.end());
        }
        if (type == kKivHostImageJpeg) {
            int w = 0, h = 0;
            want = DecodeJpegReference(file, &w, &h);
        }
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_NEAR(d.px[i / 3 * 4 + i % 3] * 255.0f, want[i], 1e-3) << i;
    }
    std::remove(path.c_str());
}
