// Files the system writer exports (PNG, JPEG, TIFF, BMP) stay byte for byte what they were
// when the composite was made whole and then encoded, for any thread count and band size:
// each file's length and FNV-1a hash are fixed below. The pictures have several layers, blend
// modes, a packed layer, a filter layer with coverage, a hidden layer, transparency, values
// outside 0..1 and NaN, and sizes that no band height divides.
#include "picture/QvlExport.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlPool.h"
#include "picture/tests/QvlPortfolioTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace qvltest;

namespace {

uint32_t gNow = 1000;
uint32_t NextSecond() {
    return ++gNow;
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// A colour layer of the whole picture with pixels from fn(x, y, pixel).
template <typename F> c_QvlLayer* AddColour(c_QvlPic* pic, F fn) {
    c_QvlLayer* l = pic->NewGfxLayer();
    auto* p = static_cast<QvlRgbaPixel*>(l->GetPixels());
    for (int32_t y = 0; y < pic->height; ++y)
        for (int32_t x = 0; x < pic->width; ++x) fn(x, y, p[y * pic->width + x]);
    l->SetChanged(true);
    l->SetBlank(false);
    return l;
}

// Several layers over 37 x 23: a gradient with holes, NaN and values outside 0..1; a packed
// layer in a blend mode; an inverting filter by its coverage; a hidden layer; a half-clear top.
void BuildLayered(c_QvlPic* pic) {
    AddColour(pic, [](int32_t x, int32_t y, QvlRgbaPixel& p) {
        p = {float(x) / 30.0f - 0.1f, float(y) / 22.0f, float(x * y % 17) / 16.0f,
             (x + y) % 9 == 0 ? 0.0f : 0.25f + float(x % 4) * 0.25f};
        if (x == 5 && y == 7) p.r = NAN;
        if (x == 6 && y == 7) p.g = 1.5f;
    });
    c_QvlLayer* packed = AddColour(pic, [](int32_t x, int32_t y, QvlRgbaPixel& p) {
        if (x >= 4 && x < 29 && y >= 3 && y < 17)
            p = {0.9f, float(x) / 37.0f, 0.3f, float(y % 5) / 4.0f};
    });
    packed->blendOn = 1;
    packed->blendMode = 5;
    packed->opacity = 70;
    packed->Pack(true);
    auto* f = static_cast<c_QvlLayer_Filter*>(pic->NewFilterLayer());
    f->SetFilterType(kQvlFilterInvert);
    f->AllocateCoverage();
    float* cov = KivHandle_Ptr<float>(f->pixels);
    for (int32_t i = 0; i < pic->width * pic->height; ++i) cov[i] = i % 7 < 3 ? 1.0f : 0.4f;
    c_QvlLayer* hidden = AddColour(pic, [](int32_t x, int32_t, QvlRgbaPixel& p) {
        p = {0.1f, 0.9f, float(x) / 37.0f, 0.45f};
    });
    hidden->Hide();
    AddColour(pic, [](int32_t x, int32_t y, QvlRgbaPixel& p) {
        if ((x / 3 + y / 2) % 2) p = {0.05f, 0.6f, 0.95f, 0.5f};
    });
}

// 19 x 157: the lowest layer covers a middle block only and blends against the paper, so the
// rows above and below it start from the next layer.
void BuildTall(c_QvlPic* pic) {
    c_QvlLayer* low = AddColour(pic, [](int32_t x, int32_t y, QvlRgbaPixel& p) {
        if (y >= 40 && y < 101 && x >= 2) p = {float(y) / 157.0f, 0.5f, float(x) / 19.0f, 0.8f};
    });
    low->blendOn = 1;
    low->blendMode = 11;
    low->Pack(true);
    AddColour(pic, [](int32_t x, int32_t y, QvlRgbaPixel& p) {
        p = {float((x * 7 + y * 3) % 23) / 22.0f, 0.2f, 0.7f, y % 11 < 6 ? 0.6f : 0.0f};
    });
}

struct Variant {
    int32_t type, quality, includeHidden, keepTransparency;
    const char* extension;
};
constexpr Variant kVariants[] = {
    {kQvlFilePng, 0, 0, 1, "png"},  {kQvlFilePng, 0, 1, 0, "png"},  {kQvlFileJpeg, 8, 0, 0, "jpg"},
    {kQvlFileJpeg, 3, 1, 1, "jpg"}, {kQvlFileTiff, 0, 0, 1, "tif"}, {kQvlFileTiff, 0, 0, 0, "tif"},
    {kQvlFileBmp, 0, 1, 1, "bmp"},  {kQvlFileBmp, 0, 0, 0, "bmp"},
};

struct Expected {
    size_t size;
    uint64_t hash;
};
// Per picture, per variant above: what the whole-composite exporter wrote.
constexpr Expected kLayered[] = {
    {3006, 0x0a2be0af9edf1034ull}, {2194, 0x9b60d20f3ec7cc13ull}, {1618, 0xa3b0e80972aeb771ull},
    {1264, 0x56321d1568829b16ull}, {3914, 0x93662109f16650d8ull}, {3418, 0x3994c1ba0795dbb3ull},
    {3526, 0xf27b7b3b0e8ae4eeull}, {2630, 0x557cad627bc10e8aull},
};
constexpr Expected kTall[] = {
    {1011, 0x0ae07cd4b7d44365ull},  {718, 0xf07559230034a583ull},  {2236, 0xe22bd76c50ea6646ull},
    {1908, 0xfd9b4e5d820f454aull},  {3330, 0xeeb88c95e6f6f148ull}, {2414, 0x25ceafef645a96c2ull},
    {12054, 0x5837f6f64ed63d54ull}, {9474, 0xbd9dd27be2a625c8ull},
};

struct ExportFiles : PortfolioTest {
    duvaruzodazodi::FilterFactory factory;
    cQvl_Export exporter{false};
    void SetUp() override {
        PortfolioTest::SetUp();
        exporter.clock = NextSecond;
    }
    void TearDown() override {
        QvlPool_SetThreads(0);
        QvlPool_SetBandPixels(0);
        PortfolioTest::TearDown();
    }
    std::vector<uint8_t> Exported(c_QvlPic* pic, const Variant& v) {
        exporter.SetOutputPath("Out");
        const QvlExportOptions o{v.type, v.quality, 8, v.includeHidden, v.keepTransparency};
        if (!exporter.Export(pic, &o)) return {};
        std::ifstream in(
            home.Path(std::string("Documents/DuvaruzOdazodi_Stuff/Export/Out.") + v.extension),
            std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(ExportFiles, StayByteForByteForAnyThreadCountAndBand) {
    const struct {
        const char* name;
        int32_t w, h;
        void (*build)(c_QvlPic*);
        const Expected* expected;
    } pictures[] = {{"layered", 37, 23, BuildLayered, kLayered},
                    {"tall", 19, 157, BuildTall, kTall}};
    for (const auto& p : pictures) {
        c_QvlPic pic(p.w, p.h);
        pic.paperR = 0.9f, pic.paperG = 0.8f, pic.paperB = 0.3f;
        p.build(&pic);
        for (const int32_t threads : {1, 3, 8}) {
            QvlPool_SetThreads(threads);
            QvlPool_SetBandPixels(40);
            for (size_t i = 0; i < std::size(kVariants); ++i) {
                const std::vector<uint8_t> file = Exported(&pic, kVariants[i]);
                SCOPED_TRACE(testing::Message()
                             << p.name << " variant " << i << " threads " << threads);
                EXPECT_EQ(file.size(), p.expected[i].size);
                EXPECT_EQ(Fnv1a(file), p.expected[i].hash);
            }
        }
    }
}

} // namespace
