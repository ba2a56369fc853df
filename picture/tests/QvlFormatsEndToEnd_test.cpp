// The foreign formats through the whole importer and exporter: files written into the export
// folder and imported again as pictures, and a bottom-up Targa file with a gamma imported the
// right way up and linearised.
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/tests/QvlFormatTestUtil.h"
#include "picture/tests/QvlImportTestUtil.h"

#include "foundation/KivFil.h"
#include "host/KivBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace qvltest;
namespace fs = std::filesystem;

namespace {

// A new second for every name, so that an export replaces the file of the one before.
uint32_t NextSecond() {
    // Static, so the count runs on across the exports and tests of one run; the first name gets
    // 1001.
    static uint32_t now = 1000;
    return ++now;
}

struct FormatsEndToEnd : ImportTest {
    cQvl_Export exporter{false};
    void SetUp() override {
        ImportTest::SetUp();
        exporter.clock = NextSecond;
    }

    static void WriteBytes(const std::string& path, const Bytes8& bytes) {
        // Binary mode keeps line-end translation away from the bytes. The stream is a temporary
        // closed at the end of the statement, so the file is complete before it is imported. The
        // folder must already exist.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The picture of a file of the export folder, imported as the clipboard does.
    std::unique_ptr<c_QvlPic> ImportExported(const char* name) {
        // ImportFile gets a bare name, so the folder has to be selected first. The caller owns the
        // picture and checks it for null.
        KivFil_SelectFolder(kKivFolder_Documents);
        KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Export", false);
        return std::unique_ptr<c_QvlPic>(importer.ImportFile(name, false));
    }
};

// 1 x 2, 24-bit, stored bottom row first, with an extension area giving num / den.
Bytes8 BottomUpTarga(uint16_t num, uint16_t den) {
    // Type 2 is uncompressed true colour, here 1 wide, 2 high and 24 bits deep; the last byte, 0,
    // means bottom row first. Pixels are stored blue, green, red.
    Bytes8 f = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 24, 0};
    f.insert(f.end(), {200, 0, 0}); // the bottom row: blue
    f.insert(f.end(), {0, 0, 200}); // the top row: red
    // Taken before the extension area is appended, so this is its offset: 18 + 6 = 24.
    const uint32_t area = uint32_t(f.size());
    Bytes8 ext(495, 0);
    KivBytes_PutLE16(&ext[0], 495);
    KivBytes_PutLE16(&ext[478], num);
    KivBytes_PutLE16(&ext[480], den);
    f.insert(f.end(), ext.begin(), ext.end());
    // The footer starts with the offset of the extension area, low byte first, followed by an
    // offset of 0. The value 24 fits the low bytes, so the upper two are written as 0.
    f.insert(f.end(), {uint8_t(area), uint8_t(area >> 8), 0, 0, 0, 0, 0, 0});
    const std::string sig = "TRUEVISION-XFILE.";
    f.insert(f.end(), sig.begin(), sig.end());
    // The string's length leaves out the terminating zero that the signature ends with.
    f.push_back(0);
    return f;
}

TEST_F(FormatsEndToEnd, BottomUpTargaIsUprightAndLinearisedByItsGamma) {
    fs::create_directories(ImportPath());
    WriteBytes(ImportPath("g22.tga"), BottomUpTarga(22, 10));
    WriteBytes(ImportPath("g10.tga"), BottomUpTarga(10, 10));
    KivFil_SelectFolder(kKivFolder_Documents);
    KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Import", false);
    // The stored 200 is 0.784. Gamma 2.2 makes that about 0.586 and gamma 1.0 leaves it alone, so
    // the pair shows that the file's own gamma is used.
    const float c = 200.0f / 255.0f;
    for (const auto& [name, want] :
         {std::pair{"g22.tga", std::pow(c, 2.2f)}, std::pair{"g10.tga", c}}) {
        std::unique_ptr<c_QvlPic> p(importer.ImportFile(name, false));
        ASSERT_NE(p, nullptr) << name;
        ASSERT_EQ(p->width, 1);
        ASSERT_EQ(p->height, 2);
        c_QvlLayer* l = p->bottomLayer;
        // Unpack before reading the pixels as an array. With width 1, px[1] is the second row.
        l->Pack(false);
        const auto* px = static_cast<const QvlRgbaPixel*>(l->GetPixels());
        EXPECT_NEAR(px[0].r, want, 2e-3) << name; // red on top
        EXPECT_EQ(px[0].b, 0.0f) << name;
        EXPECT_NEAR(px[1].b, want, 2e-3) << name;
    }
}

TEST_F(FormatsEndToEnd, PsdExportedAndImportedKeepsItsLayersAndPaper) {
    c_QvlPic pic(10, 6);
    pic.SetName("Layers");
    pic.paperR = 0.2f, pic.paperG = 0.4f, pic.paperB = 0.8f;
    c_QvlLayer* a = AddFilledLayer(&pic, 1, 1, 4, 3, {1.0f, 0.5f, 0.0f, 1.0f});
    a->SetName("Orange");
    a->opacity = 50;
    a->SetBlendMode(3);
    // Wax does not go into the file, so the import must find the two colour layers and no third.
    pic.NewWaxLayer();
    c_QvlLayer* b = AddFilledLayer(&pic, 6, 0, 4, 6, {0.0f, 0.0f, 1.0f, 0.5f});
    b->SetName("Blue");
    b->Hide(); // written as visible
    for (int bits : {8, 16}) {
        const QvlExportOptions psd{kQvlFilePsd, 0, bits, 1, 0};
        const int32_t layers = pic.CountLayers();
        ASSERT_TRUE(exporter.Export(&pic, &psd)) << bits;
        EXPECT_EQ(pic.CountLayers(), layers); // the paper layer is gone again
        // Both rounds use one file name. The second reads 16 bits back only if its export has
        // replaced the 8-bit file, which sourceDepth shows.
        std::unique_ptr<c_QvlPic> back = ImportExported("Layers.psd");
        ASSERT_NE(back, nullptr) << bits;
        EXPECT_EQ(back->sourceDepth, bits);
        EXPECT_EQ(back->CountLayers(), 2) << bits;
        EXPECT_EQ(back->paperOn, 1);
        EXPECT_NEAR(back->paperB, 0.8f, 0.002f);
        // The paper returns as a setting of the picture and not as a layer, so the lowest layer is
        // Orange.
        const c_QvlLayer* first = back->bottomLayer;
        EXPECT_STREQ(first->name, "Orange");
        EXPECT_EQ(first->opacity, 50);
        EXPECT_EQ(first->blendMode, 3);
        EXPECT_STREQ(first->above->name, "Blue");
        EXPECT_FALSE(first->above->IsHidden());
    }
}

TEST_F(FormatsEndToEnd, SingleImageFormatsRoundTripThroughTheFolders) {
    c_QvlPic pic(9, 4);
    pic.SetName("Flat");
    AddFilledLayer(&pic, 0, 0, 9, 4, {0.25f, 0.5f, 1.0f, 1.0f});
    AddFilledLayer(&pic, 2, 1, 3, 2, {1.0f, 0.0f, 0.0f, 1.0f});
    struct Case {
        int32_t type;
        const char* file;
        float tolerance;
    };
    // PFM stores floats, so its values must match exactly. Targa rounds to a byte on the sRGB
    // curve: 0.5 becomes 188, which decodes to about 0.503. Radiance keeps 8 bits for each channel
    // under a shared exponent.
    const Case cases[] = {{kQvlFileTarga, "Flat.tga", 5e-3f},
                          {kQvlFilePfm, "Flat.pfm", 0.0f},
                          {kQvlFileRadiance, "Flat.hdr", 0.01f}};
    for (const Case& c : cases) {
        const QvlExportOptions o{c.type, 1, 8, 1, 0};
        ASSERT_TRUE(exporter.Export(&pic, &o)) << c.file;
        std::unique_ptr<c_QvlPic> back = ImportExported(c.file);
        ASSERT_NE(back, nullptr) << c.file;
        ASSERT_EQ(back->width, 9);
        ASSERT_EQ(back->height, 4);
        c_QvlLayer* l = back->bottomLayer;
        l->Pack(false);
        const auto* px = static_cast<const QvlRgbaPixel*>(l->GetPixels());
        EXPECT_NEAR(px[0].g, 0.5f, c.tolerance) << c.file;
        EXPECT_NEAR(px[1 * 9 + 3].r, 1.0f, c.tolerance) << c.file; // upright
        EXPECT_NEAR(px[3 * 9 + 8].b, 1.0f, c.tolerance) << c.file;
    }
}

} // namespace
