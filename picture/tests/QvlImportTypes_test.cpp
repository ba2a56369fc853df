// The importer's type table, the readers' size check and the exporter's shared encodings.
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include "foundation/KivMemoryBudget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qvltest;

namespace {

// FileType works on the name alone, so no file has to exist. Letter case doesn't matter, and only
// what follows the last dot counts: "archive.png.zip" is no picture despite its ".png". A name
// without a dot, with nothing after it, empty or null gives kQvlFileNone.
TEST(QvlImportTypes, ByExtension) {
    const struct {
        const char* name;
        int32_t type;
    } cases[] = {
        {"photo.JPG", kQvlFileJpeg},
        {"a.jpeg", kQvlFileJpeg},
        {"x.png", kQvlFilePng},
        {"x.Tga", kQvlFileTarga},
        {"x.psd", kQvlFilePsd},
        {"x.tif", kQvlFileTiff},
        {"x.TIFF", kQvlFileTiff},
        {"x.pfm", kQvlFilePfm},
        {"x.hdr", kQvlFileRadiance},
        {"x.pic", kQvlFileRadiance},
        {"x.ico", kQvlFileIco},
        {"x.gif", kQvlFileGif},
        {"x.bmp", kQvlFileBmp},
        {"x.qvl", kQvlFileOldNative},
        {"x.qvlp", kQvlFileNative},
        {"x.qvlp_beta", kQvlFileNative},
        {"archive.png.zip", kQvlFileNone},
        {"notes.txt", kQvlFileNone},
        {"README", kQvlFileNone},
        {"trailing.", kQvlFileNone},
        {"", kQvlFileNone},
        {nullptr, kQvlFileNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cQvl_Import::FileType(c.name), c.type) << (c.name ? c.name : "(null)");
}

TEST(QvlImportTypes, SizeCheckBeforeAllocation) {
    cQvl_Import importer{false};
    // Sixteen bytes a pixel, four floats, so each megabyte of budget holds 65536 pixels of one
    // layer. The 64-bit cast comes before the shift so that a budget of 2048 MB or more doesn't
    // overflow.
    const int64_t budgetPixels = (int64_t(KivGrund_GetMemoryBudgetMB()) << 20) / 16;
    const struct {
        int64_t w, h, layers;
        bool ok;
    } cases[] = {
        {1, 1, 1, true},
        {4000, 3000, 1, true},
        {0, 10, 1, false},
        {10, -1, 1, false},
        {65535, 1, 1, true},
        {65536, 1, 1, false},                  // the side cap
        {65535, 65535, 1, false},              // far beyond any budget and a handle
        {budgetPixels / 1000, 1000, 2, false}, // one layer fits, two do not
    };
    for (const auto& c : cases) {
        // Set afresh for each row, since a refusal leaves kQvlImportTooLarge behind. An accepted
        // size must leave the cause as it was, so a later read error is still reported as
        // unreadable.
        importer.failCause = kQvlImportUnreadable;
        EXPECT_EQ(importer.CheckSize(c.w, c.h, c.layers), c.ok) << c.w << " x " << c.h;
        EXPECT_EQ(importer.failCause, c.ok ? kQvlImportUnreadable : kQvlImportTooLarge);
    }
}

// The value is limited to 0..1 before it becomes an integer, because converting an out-of-range
// float to an integer is undefined in C++. The result is rounded: 0.5 gives 127.5 and so 128,
// while 0.499 / 255 gives 0.499 and so 0. NaN counts as black.
TEST(QvlExportEncoding, EightBitClampsFirst) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float c;
        uint8_t byte;
    } cases[] = {
        {0.0f, 0},   {1.0f, 255}, {0.5f, 128}, {0.499f / 255.0f, 0}, {-3.0f, 0},
        {7.0f, 255}, {inf, 255},  {-inf, 0},   {std::nanf(""), 0},   {1e30f, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(QvlExport_EncodeByte(c.c), c.byte) << c.c;
}

// The tests set the exporter's picture themselves and call its shared steps directly, so no file
// is written.
struct ExportShared : PicFixture {
    cQvl_Export exporter{false};
};

TEST_F(ExportShared, PaperLayerAtTheBottomInThePaperColour) {
    c_QvlLayer* a = pic->NewGfxLayer();
    c_QvlLayer* b = pic->NewGfxLayer();
    pic->SetCurrentLayer(a);
    pic->paperR = 0.25f, pic->paperG = 0.5f, pic->paperB = 0.75f;
    exporter.pic = pic.get();
    pic->paperOn = 0;
    EXPECT_EQ(exporter.AddPaperLayer(false), 0); // paper off and not asked for always
    EXPECT_EQ(pic->CountLayers(), 2);
    ASSERT_EQ(exporter.AddPaperLayer(true), 1);
    c_QvlLayer* paper = exporter.paperLayer;
    EXPECT_EQ(pic->GetFirstLayer(), paper);
    EXPECT_EQ(paper->above, a);
    EXPECT_EQ(pic->GetTopLayer(), b);
    EXPECT_STREQ(paper->GetName(), "Paper");
    const float* p = static_cast<const float*>(paper->GetPixels());
    // Checking the first and the last pixel shows that the fill reaches the end of the buffer.
    const int64_t last = int64_t(pic->width) * pic->height - 1;
    for (int64_t i : {int64_t(0), last}) {
        EXPECT_EQ(p[4 * i + 0], 0.25f);
        EXPECT_EQ(p[4 * i + 1], 0.5f);
        EXPECT_EQ(p[4 * i + 2], 0.75f);
        EXPECT_EQ(p[4 * i + 3], 1.0f);
    }
}

TEST_F(ExportShared, AFailedPaperLayerLeavesThePictureAsItWas) {
    // Too large for one pixel buffer: the new layer cannot be made.
    c_QvlPic big(20000, 20000);
    c_QvlLayer* filter = big.NewFilterLayer(); // records only its rectangle
    ASSERT_NE(filter, nullptr);
    // At four floats a pixel this picture needs 20000 x 20000 x 16 = 6.4 billion bytes for one
    // layer. After the refusal the layer count, the bottom layer and the current layer must all be
    // as before.
    exporter.pic = &big;
    EXPECT_EQ(exporter.AddPaperLayer(true), 0);
    EXPECT_EQ(exporter.paperLayer, nullptr);
    EXPECT_EQ(big.CountLayers(), 1);
    EXPECT_EQ(big.GetCurrentLayer(), filter);
    EXPECT_EQ(big.GetFirstLayer(), filter);
}

TEST_F(ExportShared, ExportCurveIsLinearToSrgb) {
    std::unique_ptr<c_QvlLayer> l = MakeFilled(kQvlLayerGfx, 3, 1, [](int, int) { return 1.0f; });
    float* p = KivHandle_Ptr<float>(l->pixels);
    // Pixels are four floats apart, so these are the first channels of the three pixels.
    p[0] = 0.0f, p[4] = 0.5f, p[8] = 1.0f;
    exporter.ApplyExportCurve(l.get());
    EXPECT_NEAR(p[0], 0.0f, 1e-6);
    // The power segment of the sRGB curve: linear 0.5 becomes about 0.735. The tolerance leaves
    // room for an approximated curve, while 1.0 must come out exactly.
    EXPECT_NEAR(p[4], 1.055f * std::pow(0.5f, 1 / 2.4f) - 0.055f, 2e-3);
    EXPECT_EQ(p[8], 1.0f);
    EXPECT_EQ(p[3], 1.0f); // alpha untouched
}

} // namespace
