// The foreign formats as the importer's readers and the exporter's writers: what each leaves in
// the reader state or the exporter's output.
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/QvlPfmFile.h"
#include "picture/QvlPic.h"
#include "picture/QvlRadianceFile.h"
#include "picture/QvlTargaFile.h"
#include "picture/tests/QvlFormatTestUtil.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include "host/KivBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qvltest;

namespace {

// The tests call single readers and writers without Export or ImportFile around them, so the
// fixture supplies the state these work on and frees it afterwards.
struct FormatMembers : PicFixture {
    cQvl_Export exporter{false};
    cQvl_Import importer{false};
    QvlExportOptions options{kQvlFilePsd, 0, 8, 1, 0};

    void SetUp() override {
        PicFixture::SetUp();
        exporter.pic = pic.get();
        // The exporter keeps a pointer, so a later assignment to options is what the next writer
        // sees.
        exporter.options = &options;
        // The readers start with one colour layer in the list: a single image goes with this
        // entry, and a layered file brings the list to its own count.
        importer.layers.push_back(std::make_unique<c_QvlLayer_Gfx>());
    }
    void TearDown() override {
        // The paper layer is linked into the picture, so it goes before the base class tears that
        // down. Deleting null does nothing, which covers the tests that write no PSD.
        delete exporter.paperLayer;
        KivHandle_Free(&exporter.output);
        importer.layers.clear();
        KivHandle_Free(&importer.pixels);
        PicFixture::TearDown();
    }
    c_QvlLayer* AddLayer(int x, int y, int w, int h, QvlRgbaPixel c) {
        return AddFilledLayer(pic.get(), x, y, w, h, c);
    }
    // The exporter's output handed to the importer as its file image.
    void Reimport() { importer.SetFileImage(KivHandle_Duplicate(exporter.output)); }
};

TEST_F(FormatMembers, PsdWrittenAndReadBackTurnsPaperIntoThePaperSetting) {
    pic->paperR = 0.2f, pic->paperG = 0.4f, pic->paperB = 0.6f;
    pic->paperOn = 0; // the paper layer is written whatever the setting
    AddLayer(1, 1, 3, 3, {1, 0, 0, 1})->SetName("One");
    pic->NewWaxLayer();
    AddLayer(5, 2, 2, 2, {0, 0, 1, 0.5f})->SetName("Two");
    for (int bits : {8, 16}) {
        // The depth also moves the layer count: 26 header bytes and four 4-byte lengths put it at
        // 42. With 16 bits the layers sit in a tagged block, whose signature, key and length,
        // after one more length field, add 16 and make 58.
        options.bits = bits;
        ASSERT_EQ(exporter.WritePsd(), 1) << bits;
        EXPECT_STREQ(exporter.extension, "psd");
        ASSERT_NE(exporter.paperLayer, nullptr);
        EXPECT_EQ(pic->bottomLayer, exporter.paperLayer);
        EXPECT_STREQ(pic->bottomLayer->name, "Paper");
        // Three layers in the file: the paper and the two colour layers, not the wax.
        EXPECT_EQ(KivBytes_GetBE16(KivHandle_Ptr<uint8_t>(exporter.output) + (bits == 8 ? 42 : 58)),
                  3);
        // Called directly, WritePsd leaves its paper layer in the picture, so it must go before
        // the next round. The null keeps TearDown from deleting it again.
        delete exporter.paperLayer;
        exporter.paperLayer = nullptr;
        Reimport();
        ASSERT_EQ(importer.ReadPsd(), 1) << bits;
        EXPECT_EQ(importer.gamma, 1.0f);
        EXPECT_EQ(importer.sourceDepth, bits);
        EXPECT_EQ(importer.width, 16);
        EXPECT_EQ(importer.height, 12);
        EXPECT_EQ(importer.paperOn, 1);
        EXPECT_NEAR(importer.paperG, 0.4f, 0.002f);
        ASSERT_EQ(importer.layers.size(), 2u) << bits;
        EXPECT_STREQ(importer.layers[0]->name, "One");
        EXPECT_STREQ(importer.layers[1]->name, "Two");
        EXPECT_EQ(importer.pixels, nullptr);
        // Back to the single entry that SetUp provides, for the 16-bit round.
        importer.layers.resize(1);
    }
}

TEST_F(FormatMembers, PsdWithoutLayersGivesTheMergedImageAsNoname) {
    // Three channels, height 1, width 2, 8 bits, then three empty sections and uncompressed data.
    // Samples lie plane by plane, 1 2 for red, 3 4 for green, 5 6 for blue, so the second pixel's
    // green is 4. Without an alpha plane, alpha becomes 1.
    Bytes8 f = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0,
                8,   0,   3,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    importer.SetFileImage(HandleOf(f));
    ASSERT_EQ(importer.ReadPsd(), 1);
    ASSERT_EQ(importer.layers.size(), 1u);
    EXPECT_STREQ(importer.layers[0]->name, "Noname");
    ASSERT_NE(importer.pixels, nullptr);
    const auto* p = KivHandle_Ptr<QvlRgbaPixel>(importer.pixels);
    EXPECT_EQ(p[1].g, 4 / 255.0f);
    EXPECT_EQ(p[1].a, 1.0f);
}

TEST_F(FormatMembers, TargaWriterEncodesTheCompositeForDisplay) {
    AddLayer(0, 0, 16, 12, {0.5f, 0.5f, 0.5f, 1})->SetBlendMode(0);
    AddLayer(0, 0, 16, 1, {1, 0, 0, 0}); // transparent: no effect
    options = {kQvlFileTarga, 1, 8, 1, 0};
    ASSERT_EQ(exporter.WriteTarga(), 1);
    EXPECT_STREQ(exporter.extension, "tga");
    const auto* b = KivHandle_Ptr<uint8_t>(exporter.output);
    EXPECT_EQ(b[2], 10); // one colour: run-length pays
    // 32 for top row first plus 8 alpha bits.
    EXPECT_EQ(b[17], 40);
    // Linear 0.5 through the sRGB curve is 0.735..., the byte 188.
    EXPECT_EQ(b[18], 128 + 15); // each row one run of 16
    // A run is a count byte, 128 plus the length less 1, and then one pixel as blue, green, red,
    // alpha; so this is blue and b[22] is alpha.
    EXPECT_EQ(b[19], 188);
    EXPECT_EQ(b[22], 255);
    // Quality 0 gives plain pixels: 18 + 768 = 786 bytes, with nothing after them.
    options.quality = 0;
    ASSERT_EQ(exporter.WriteTarga(), 1);
    EXPECT_EQ(KivHandle_GetSize(exporter.output), 18u + 16 * 12 * 4);
}

TEST_F(FormatMembers, FloatWritersLayThePaperUnderAndKeepLinearValues) {
    pic->paperR = 0.25f, pic->paperG = 0.5f, pic->paperB = 2.0f;
    AddLayer(0, 0, 1, 1, {3.0f, 0.5f, 0.125f, 1});
    options = {kQvlFilePfm, 0, 8, 1, 1};
    ASSERT_EQ(exporter.WritePfm(), 1);
    EXPECT_STREQ(exporter.extension, "pfm");
    Reimport();
    ASSERT_EQ(importer.ReadPfm(), 1);
    EXPECT_EQ(importer.gamma, 1.0f);
    EXPECT_EQ(importer.sourceDepth, 0);
    EXPECT_EQ(importer.flipY, 1);
    const auto* p = KivHandle_Ptr<QvlRgbaPixel>(importer.pixels);
    // File order is bottom row first: (0, 0) is the last row's first pixel.
    EXPECT_EQ(p[11 * 16].r, 3.0f);
    EXPECT_EQ(p[0].b, 2.0f); // the paper, although transparency was to be kept
    // The options still name PFM; here the writer that is called decides the format.
    ASSERT_EQ(exporter.WriteRadiance(), 1);
    EXPECT_STREQ(exporter.extension, "hdr");
    Reimport();
    ASSERT_EQ(importer.ReadRadiance(), 1);
    EXPECT_EQ(importer.flipY, 0);
    // Fetched again, because the pointer taken above belongs to the pixels of the earlier read.
    p = KivHandle_Ptr<QvlRgbaPixel>(importer.pixels);
    // Channels share one exponent and have 8 bits each. With a largest channel from 2 up to 4 the
    // step is 4 / 256 = 0.0156.
    EXPECT_NEAR(p[0].r, 3.0f, 0.03f);
    EXPECT_NEAR(p[1].b, 2.0f, 0.02f);
}

TEST_F(FormatMembers, TargaReaderSetsFlipsAndGamma) {
    // 1 x 2, 24-bit, bottom to top, with an extension area of gamma 22 / 10.
    Bytes8 f = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 24, 0, 1, 2, 3, 4, 5, 6};
    const uint32_t area = uint32_t(f.size());
    Bytes8 ext(495, 0);
    KivBytes_PutLE16(&ext[0], 495);
    KivBytes_PutLE16(&ext[478], 22);
    KivBytes_PutLE16(&ext[480], 10);
    f.insert(f.end(), ext.begin(), ext.end());
    f.insert(f.end(), {uint8_t(area), uint8_t(area >> 8), 0, 0, 0, 0, 0, 0});
    const std::string sig = "TRUEVISION-XFILE.";
    f.insert(f.end(), sig.begin(), sig.end());
    f.push_back(0);
    importer.SetFileImage(HandleOf(f));
    ASSERT_EQ(importer.ReadTarga(), 1);
    EXPECT_EQ(importer.width, 1);
    EXPECT_EQ(importer.height, 2);
    EXPECT_EQ(importer.flipY, 1);
    EXPECT_EQ(importer.flipX, 0);
    EXPECT_FLOAT_EQ(importer.gamma, 2.2f);
    EXPECT_EQ(importer.sourceDepth, 8);
    // The file stores blue, green, red, so 6 is the red of the second stored pixel. It reads as 6
    // / 255: the reader hands the gamma on without applying it, and leaves the rows in file order.
    EXPECT_EQ(KivHandle_Ptr<QvlRgbaPixel>(importer.pixels)[1].r, 6 / 255.0f);
    // A size the budget refuses gives the too-large cause.
    Bytes8 huge = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0};
    // Set to a different cause first, so that the check sees the reader itself write the new one.
    importer.failCause = kQvlImportUnreadable;
    importer.SetFileImage(HandleOf(huge));
    EXPECT_EQ(importer.ReadTarga(), 0);
    EXPECT_EQ(importer.failCause, kQvlImportTooLarge);
}

TEST_F(FormatMembers, OldNativeReaderFillsTheLayerList) {
    Bytes8 f;
    auto be32 = [&](uint32_t v) {
        f.insert(f.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    };
    // A chunk's length counts its three header words: 12 + 25 characters of signature make 37.
    be32(37), be32(0), be32(0);
    const std::string magic = "Vanterpol Multimedia File";
    f.insert(f.end(), magic.begin(), magic.end());
    // Length 24 is five words and four bytes. The last two words are width and height; the bytes
    // are the layer count 3 and the paper colour.
    be32(24), be32(1), be32(0), be32(1), be32(1);
    f.insert(f.end(), {3, 51, 102, 153});
    for (int layer = 0; layer < 3; ++layer)
        for (int plane = 0; plane < 4; ++plane) {
            // One chunk per plane, 12 + 1 bytes for a single pixel. The value tells layer and
            // plane apart: the last layer holds 20 to 23, alpha first and blue last.
            be32(13), be32(2), be32(0);
            f.push_back(uint8_t(layer * 10 + plane));
        }
    importer.SetFileImage(HandleOf(f));
    ASSERT_EQ(importer.ReadOldNative(), 1);
    EXPECT_FLOAT_EQ(importer.gamma, 1.8f);
    EXPECT_EQ(importer.sourceDepth, 8);
    EXPECT_EQ(importer.paperG, 102 / 255.0f);
    ASSERT_EQ(importer.layers.size(), 3u);
    const auto* top = KivHandle_Ptr<QvlRgbaPixel>(importer.layers[2]->pixels);
    EXPECT_EQ(top->a, 20 / 255.0f);
    EXPECT_EQ(top->b, 23 / 255.0f);
    EXPECT_EQ(importer.layers[2]->width, 1);
}

} // namespace
