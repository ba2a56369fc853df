// The foreign formats against another program's codecs: files written here open in
// ImageMagick with the size, layer count and pixels expected, and files ImageMagick writes
// (PSD 8 and 16 bits with layers, Targa raw and run-length in both orientations, float maps in
// both byte orders, Radiance) read here with its pixels.
#include "picture/QvlExport.h"
#include "picture/QvlPfmFile.h"
#include "picture/QvlPic.h"
#include "picture/QvlPsdFile.h"
#include "picture/QvlRadianceFile.h"
#include "picture/QvlTargaFile.h"
#include "picture/tests/QvlFormatTestUtil.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include "host/testing/KivTestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace qvltest;

namespace {

// The output of a shell command (binary), or empty when it failed.
Bytes8 Shell(const std::string& command) {
    Bytes8 out;
    // The timeout bounds a hung convert: it is then ended with a non-zero status, which reads as a
    // failure below instead of stalling the test run.
    FILE* p = popen(("timeout 60 " + command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    uint8_t buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.insert(out.end(), buf, buf + n);
    // A non-zero exit drops whatever was already read, so callers need only test for emptiness and
    // never compare half an image.
    if (pclose(p) != 0) out.clear();
    return out;
}

// Drops trailing newlines and spaces, so what a tool prints can be compared with a plain literal;
// the empty output of a failed command stays empty and fails that comparison.
std::string Text(const Bytes8& b) {
    std::string s(b.begin(), b.end());
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

void WriteFile(const std::string& path, const Bytes8& b) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are flushed
    // before a shell command opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), long(b.size()));
}

Bytes8 ReadFile(const std::string& path) {
    // A file that cannot be opened gives no bytes, which the reader under test then has to accept
    // or refuse.
    std::ifstream f(path, std::ios::binary);
    return Bytes8(std::istreambuf_iterator<char>(f), {});
}

// 16-bit samples of what ImageMagick reads from a file, little-endian, in `map` order.
std::vector<uint16_t> ImSamples(const std::string& file, const char* map = "rgba",
                                const char* args = "") {
    // The raw samples go to standard output with no header, so their number depends only on size
    // and map. `args` stands after the input file and therefore acts on the image already read.
    const Bytes8 b =
        Shell("convert '" + file + "' " + args + " -depth 16 -endian LSB " + map + ":-");
    // A failed command gives no samples, which is why callers assert the size before indexing. Low
    // byte first: AB AB becomes 171 x 257 = 43947, the 16-bit form of the byte 171.
    std::vector<uint16_t> s(b.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = uint16_t(b[2 * i] | (b[2 * i + 1] << 8));
    return s;
}

// Gives each test its own temporary folder for the files the two programs exchange, and skips the
// test where convert is not found.
class Interop : public LayerTest {
protected:
    std::string dir;
    void SetUp() override {
        LayerTest::SetUp();
        // One thread per call: these images are tiny, and starting threads costs more.
        setenv("MAGICK_THREAD_LIMIT", "1", 1);
        // Static, so convert is started for this question once per process and not before each
        // test.
        static const bool installed =
            Text(Shell("convert -version")).find("ImageMagick") != std::string::npos;
        // The skip returns from this function only, with `dir` still empty; the test body does not
        // run, but TearDown does.
        if (!installed)
            GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/install-deps.sh)";
        dir = KivTest_MakeTempFolder("kivinterop");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        std::error_code ec;
        // An empty `dir` means SetUp skipped or got no folder, so there is nothing to remove. With
        // the error code a failed removal does not throw out of TearDown.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        LayerTest::TearDown();
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // identify prints the format once per image in the file, so a file with layers gives one
    // stretch of text after another.
    std::string Identify(const std::string& file, const char* format) {
        return Text(Shell("identify -format '" + std::string(format) + "' '" + file + "'"));
    }
};

// A 10 x 3 picture's pixels with runs and edges, values in 0..1.
std::vector<QvlRgbaPixel> Pattern(int w, int h, bool alpha) {
    // Rows are packed with no padding, top row first. Red holds 0.2 for the first five columns and
    // then climbs, green changes only from row to row, and alpha, when asked for, cycles through
    // 0, 0.5 and 1.
    std::vector<QvlRgbaPixel> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y * w + x)] = {x < 5 ? 0.2f : float(x) / float(w), float(y) / float(h), 0.75f,
                                     alpha ? (x % 3) / 2.0f : 1.0f};
    return px;
}

// ---- Targa ----------------------------------------------------------------------------

TEST_F(Interop, TargaWrittenHereOpensThere) {
    const int w = 10, h = 3;
    const auto px = Pattern(w, h, true);
    for (bool rle : {false, true}) {
        const std::string f = Path(rle ? "rle.tga" : "raw.tga");
        WriteFile(f, HandleBytes(QvlTarga_Write(px.data(), w, h, rle)));
        EXPECT_EQ(Identify(f, "%w %h"), "10 3");
        const auto s = ImSamples(f);
        ASSERT_EQ(s.size(), size_t(w * h * 4)) << rle;
        for (size_t i = 0; i < px.size(); ++i) {
            // A byte widened to 16 bits is repeated in both halves, hence x 257: 255 becomes
            // 65535. Equality is exact because both sides start from the same byte.
            EXPECT_EQ(s[4 * i], QvlExport_EncodeByte(px[i].r) * 257) << i;
            EXPECT_EQ(s[4 * i + 1], QvlExport_EncodeByte(px[i].g) * 257) << i;
            EXPECT_EQ(s[4 * i + 3], QvlExport_EncodeByte(px[i].a) * 257) << i;
        }
    }
}

TEST_F(Interop, TargaWrittenThereReadsHere) {
    const int w = 9, h = 4;
    Bytes8 rgba(size_t(w * h * 4));
    // i / 12 is the same for three pixels of 4 bytes, so each row of 9 holds three runs of three
    // for the run-length cases. Rows start at 0, 120, 240 and 104 (360 wrapped), so a picture
    // upside down shows, and the 7 between channels tells red from blue.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i / 12 * 40 + (i % 4) * 7);
    WriteFile(Path("src.rgba"), rgba);
    struct Case {
        const char* args;
        bool alpha;
    };
    const Case cases[] = {
        {"-compress None -orient bottom-left", true}, {"-compress None -orient top-left", true},
        {"-compress RLE -orient bottom-left", true},  {"-compress RLE -orient top-left", true},
        {"-compress RLE -alpha off", false},
    };
    for (const Case& c : cases) {
        const std::string f = Path("im.tga");
        // convert prints nothing when it writes to a file; the echo, reached only on success,
        // makes the output non-empty.
        ASSERT_FALSE(Shell("convert -size 9x4 -depth 8 rgba:'" + Path("src.rgba") + "' " + c.args +
                           " '" + f + "' && echo ok")
                         .empty())
            << c.args;
        // The picture as ImageMagick shows it, the way up the file's descriptor says.
        const auto want = ImSamples(f, "rgba", "-auto-orient");
        ASSERT_EQ(want.size(), size_t(w * h * 4));
        const Bytes8 file = ReadFile(f);
        QvlRasterImage img;
        ASSERT_TRUE(QvlTarga_Read(file.data(), file.size(), &img)) << c.args;
        ASSERT_EQ(img.width, w);
        ASSERT_EQ(img.height, h);
        // Only top-left files are stored top row first; the others, the one with no -orient
        // included, are expected bottom-up and flagged for a flip.
        EXPECT_EQ(img.flipY, std::string(c.args).find("top-left") == std::string::npos) << c.args;
        const auto* p = KivHandle_Ptr<QvlRgbaPixel>(img.pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The importer flips what the file stores bottom-up.
                const int fy = img.flipY ? h - 1 - y : y;
                // With h = 4 and flipY set, the shown row 0 is the stored row 3.
                const QvlRgbaPixel& q = p[fy * w + x];
                const uint16_t* s = &want[size_t(y * w + x) * 4];
                // These samples are multiples of 257, so the division gives the file's byte back,
                // and byte / 255 can be compared exactly.
                EXPECT_EQ(q.r, (s[0] / 257) / 255.0f) << c.args << " " << x << "," << y;
                EXPECT_EQ(q.b, (s[2] / 257) / 255.0f) << c.args;
                // A file without an alpha channel has to read as fully opaque.
                EXPECT_EQ(q.a, c.alpha ? (s[3] / 257) / 255.0f : 1.0f) << c.args;
            }
    }
}

// ---- Float map ------------------------------------------------------------------------

TEST_F(Interop, FloatMapsBothWays) {
    const int w = 4, h = 3;
    // No alpha: a float map has three channels, so the comparison below uses `rgb` with three
    // samples a pixel.
    const auto px = Pattern(w, h, false);
    const std::string ours = Path("ours.pfm");
    WriteFile(ours, HandleBytes(QvlPfm_Write(px.data(), w, h)));
    EXPECT_EQ(Identify(ours, "%w %h"), "4 3");
    const auto s = ImSamples(ours, "rgb");
    ASSERT_EQ(s.size(), size_t(w * h * 3));
    for (size_t i = 0; i < px.size(); ++i) {
        // The floats are rounded to 16 bits on the way out of convert, so one step of 1 / 65535 is
        // allowed.
        EXPECT_NEAR(s[3 * i] / 65535.0, px[i].r, 1.0 / 65535) << i;
        EXPECT_NEAR(s[3 * i + 1] / 65535.0, px[i].g, 1.0 / 65535) << i;
    }
    // ImageMagick's own, in both byte orders, from 16-bit samples.
    Bytes8 rgb16(size_t(w * h * 3 * 2));
    // Wrapping bytes that do not repeat within these 72, so a swapped byte order or a misplaced
    // pixel shows. The first sample is 11 + 48 x 256 = 12299, about 0.188.
    for (size_t i = 0; i < rgb16.size(); ++i) rgb16[i] = uint8_t(i * 37 + 11);
    WriteFile(Path("src.rgb"), rgb16);
    for (const char* endian : {"MSB", "LSB"}) {
        const std::string f = Path("im.pfm");
        // The first -endian describes the raw source and stays LSB; the second sets the byte order
        // of the map written.
        ASSERT_FALSE(Shell("convert -size 4x3 -depth 16 -endian LSB rgb:'" + Path("src.rgb") +
                           "' -endian " + endian + " '" + f + "' && echo ok")
                         .empty());
        const Bytes8 file = ReadFile(f);
        QvlRasterImage img;
        ASSERT_TRUE(QvlPfm_Read(file.data(), file.size(), &img)) << endian;
        // Float maps store the bottom row first; the reader keeps that order and reports it here,
        // so the comparison below mirrors y.
        ASSERT_EQ(img.flipY, 1);
        const auto* p = KivHandle_Ptr<QvlRgbaPixel>(img.pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QvlRgbaPixel& q = p[(h - 1 - y) * w + x];
                // Six bytes a pixel: red at 0 and 1, green at 2 and 3, blue at 4 and 5. The 1e-5
                // allowed is less than one 16-bit step (1.5e-5), so a neighbouring sample value
                // fails.
                const size_t i = size_t(y * w + x) * 6;
                EXPECT_NEAR(q.r, (rgb16[i] | rgb16[i + 1] << 8) / 65535.0, 1e-5) << endian;
                EXPECT_NEAR(q.b, (rgb16[i + 4] | rgb16[i + 5] << 8) / 65535.0, 1e-5) << endian;
            }
    }
}

// ---- Radiance -------------------------------------------------------------------------

// ImageMagick decodes (m + 0.5) / 256 x 2^(E - 128), this reader m / 255 x 2^(E - 128): values
// differ by well under 1 %.
constexpr double kRgbeTolerance = 0.012;

TEST_F(Interop, RadianceBothWays) {
    // The format has run-length scanlines only from 8 pixels up, so the two widths take different
    // paths.
    for (int w : {5, 12}) { // flat and run-length scanlines
        const int h = 3;
        const auto px = Pattern(w, h, false);
        const std::string ours = Path("ours.hdr");
        WriteFile(ours, HandleBytes(QvlRadiance_Write(px.data(), w, h)));
        EXPECT_EQ(Identify(ours, "%w %h"), std::to_string(w) + " 3");
        // ImageMagick takes Radiance data as linear and would convert it to sRGB on output.
        const auto s = ImSamples(ours, "rgb", "-set colorspace sRGB");
        ASSERT_EQ(s.size(), size_t(w * h * 3));
        for (size_t i = 0; i < px.size(); ++i) {
            EXPECT_NEAR(s[3 * i] / 65535.0, px[i].r, kRgbeTolerance) << w << " " << i;
            EXPECT_NEAR(s[3 * i + 2] / 65535.0, px[i].b, kRgbeTolerance) << w << " " << i;
        }
        Bytes8 rgb16(size_t(w * h * 3 * 2));
        // Both red bytes are 200 in each pixel, which makes red 51400 / 65535 = 0.784 throughout,
        // a run along the whole scanline; green and blue vary.
        for (size_t i = 0; i < rgb16.size(); ++i) rgb16[i] = uint8_t(i % 6 < 2 ? 200 : i * 13);
        WriteFile(Path("src.rgb"), rgb16);
        const std::string f = Path("im.hdr");
        ASSERT_FALSE(Shell("convert -size " + std::to_string(w) + "x3 -depth 16 -endian LSB rgb:'" +
                           Path("src.rgb") + "' '" + f + "' && echo ok")
                         .empty());
        const Bytes8 file = ReadFile(f);
        QvlRasterImage img;
        ASSERT_TRUE(QvlRadiance_Read(file.data(), file.size(), &img)) << w;
        ASSERT_EQ(img.width, w);
        const auto* p = KivHandle_Ptr<QvlRgbaPixel>(img.pixels);
        for (size_t i = 0; i < size_t(w * h); ++i) {
            const double r = (rgb16[6 * i] | rgb16[6 * i + 1] << 8) / 65535.0;
            EXPECT_NEAR(p[i].r, r, kRgbeTolerance * std::max(1.0, r)) << w << " " << i;
        }
    }
}

// ---- PSD ------------------------------------------------------------------------------

struct PsdInterop : Interop {
    std::unique_ptr<c_QvlPic> pic;
    void SetUp() override {
        Interop::SetUp();
        // Also reached when Interop::SetUp skipped, since the skip leaves only that function;
        // TearDown frees the picture in either case.
        pic = std::make_unique<c_QvlPic>(12, 8);
    }
    void TearDown() override {
        // The picture goes first, while the base fixture it was made under still stands.
        pic.reset();
        Interop::TearDown();
    }
    c_QvlLayer* AddLayer(int x, int y, int w, int h, QvlRgbaPixel c) {
        return AddFilledLayer(pic.get(), x, y, w, h, c);
    }
};

TEST_F(PsdInterop, WrittenHereOpensThere) {
    AddLayer(0, 0, 12, 8, {0.9f, 0.9f, 0.8f, 1.0f})->SetName("Paper");
    AddLayer(1, 2, 6, 3, {1.0f, 0.0f, 0.5f, 1.0f})->SetName("Red");
    c_QvlLayer* top = AddLayer(4, 0, 8, 8, {0.0f, 0.25f, 1.0f, 0.5f});
    top->SetName("Blue");
    // A ramp, so that some rows pay for PackBits and others are raw.
    auto* p = KivHandle_Ptr<QvlRgbaPixel>(top->pixels);
    // `pixels` is indexed by canvas column here: p[4] is canvas (4, 0), the layer's leftmost
    // pixel, so the ramp fills the layer's first row from 4 / 12 to 11 / 12 and the rows below
    // stay uniform.
    for (int x = 4; x < 12; ++x) p[x].g = float(x) / 12.0f;
    for (int bits : {8, 16}) {
        const std::string f = Path("ours" + std::to_string(bits) + ".psd");
        WriteFile(f, HandleBytes(QvlPsd_Write(pic.get(), bits)));
        // The merged image, then one image per layer.
        EXPECT_EQ(Identify(f, "%w %h %X %Y;"), "12 8 +0 +0;12 8 +0 +0;6 3 +1 +2;8 8 +4 +0;")
            << bits;
        const auto merged = ImSamples(f + "[0]");
        ASSERT_EQ(merged.size(), size_t(12 * 8 * 4));
        // MergeVisible hands over a layer that the caller must free, hence the unique_ptr.
        const std::unique_ptr<c_QvlLayer_Gfx> composite(pic->MergeVisible(true, 0));
        const auto* c = KivHandle_Ptr<QvlRgbaPixel>(composite->pixels);
        for (size_t i = 0; i < 12 * 8; ++i) {
            // Rounding to the file's depth moves a value by at most half a step; the extra 0.001
            // step leaves room for float error.
            const double tolerance = bits == 8 ? 0.501 / 255 : 0.501 / 65535;
            // Integer samples hold only 0..1, so the composite is clamped before it is compared.
            EXPECT_NEAR(merged[4 * i] / 65535.0, std::clamp(c[i].r, 0.0f, 1.0f), tolerance) << i;
            EXPECT_NEAR(merged[4 * i + 1] / 65535.0, std::clamp(c[i].g, 0.0f, 1.0f), tolerance);
        }
        // Image 0 is the merged one and layers follow from the bottom up, so 3 is "Blue".
        const auto blue = ImSamples(f + "[3]");
        ASSERT_EQ(blue.size(), size_t(8 * 8 * 4));
        EXPECT_EQ(blue[1], bits == 8 ? 85 * 257 : 21845); // g of (4, 0): 4 / 12
        // The first pixel of the layer's second row, below the ramp: 0.25 x 255 = 63.75 rounds to
        // 64, and 0.25 x 65535 to 16384. Alpha 0.5 likewise rounds up to 128 and 32768.
        EXPECT_EQ(blue[4 * 8 + 1], bits == 8 ? 64 * 257 : 16384);
        EXPECT_EQ(blue[3], bits == 8 ? 128 * 257 : 32768);
    }
}

TEST_F(PsdInterop, WrittenThereReadsHere) {
    // The first image is the composite ImageMagick writes as the merged image; the others
    // are its layers: an opaque uniform one over the whole canvas (the paper) and a
    // translucent one at (2, 1).
    const std::string layers = "-size 6x4 xc:'rgb(10,20,30)' \\( -size 6x4 xc:'rgb(40,50,60)' \\) "
                               "\\( -size 3x2 xc:'rgba(70,80,90,0.5)' -repage +2+1 \\) ";
    for (const char* args : {"-depth 8", "-depth 16", "-depth 16 -compress None"}) {
        const std::string f = Path("im.psd");
        ASSERT_FALSE(Shell("convert " + layers + args + " '" + f + "' && echo ok").empty()) << args;
        const Bytes8 file = ReadFile(f);
        QvlPsdPicture psd;
        ASSERT_TRUE(QvlPsd_Read(file.data(), file.size(), &psd)) << args;
        EXPECT_EQ(psd.width, 6);
        EXPECT_EQ(psd.height, 4);
        EXPECT_EQ(psd.sourceDepth, std::string(args).find("16") != std::string::npos ? 16 : 8);
        // The opaque uniform layer over the whole canvas comes back as the paper colour and not as
        // a layer, which is why only one layer is expected below.
        EXPECT_EQ(psd.paperFound, 1) << args;
        const auto paper = ImSamples(f + "[1]");
        ASSERT_GE(paper.size(), 4u);
        // Green 50 of 255 is 12850 / 65535 = 0.196 at both depths.
        EXPECT_NEAR(psd.paperG, paper[1] / 65535.0, 1e-6) << args;
        ASSERT_EQ(psd.layers.size(), 1u) << args;
        const c_QvlLayer& l = *psd.layers[0];
        // The layer keeps its own size and its offset on the canvas, +2+1 in the command, and is
        // not widened to 6 x 4.
        EXPECT_EQ(l.dataX, 2);
        EXPECT_EQ(l.dataY, 1);
        EXPECT_EQ(l.width, 3);
        EXPECT_EQ(l.height, 2);
        const auto want = ImSamples(f + "[2]");
        ASSERT_EQ(want.size(), size_t(3 * 2 * 4));
        const auto* p = KivHandle_Ptr<QvlRgbaPixel>(l.pixels);
        for (size_t i = 0; i < 6; ++i) {
            // 1e-6 is far below a 16-bit step, so the samples must agree exactly and only float
            // rounding is forgiven.
            EXPECT_NEAR(p[i].r, want[4 * i] / 65535.0, 1e-6) << args << " " << i;
            EXPECT_NEAR(p[i].b, want[4 * i + 2] / 65535.0, 1e-6) << args;
            EXPECT_NEAR(p[i].a, want[4 * i + 3] / 65535.0, 1e-6) << args;
        }
    }
}

} // namespace
