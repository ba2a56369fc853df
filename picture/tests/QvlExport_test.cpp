// Exporting: the output name, the preset used once, names of one second kept apart, type 14
// refused without a folder, the state of the stack afterwards, failures reported, and files
// written through the system writer read back.
#include "picture/QvlExport.h"
#include "picture/tests/QvlPortfolioTestUtil.h"

#include "foundation/KivFil.h"
#include "foundation/KivImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qvltest;
namespace fs = std::filesystem;

namespace {

uint32_t gNow = 100;
uint32_t FixedClock() {
    return gNow;
}

struct Export : PortfolioTest {
    cQvl_Export exporter{false};
    std::unique_ptr<c_QvlPic> pic;
    QvlExportOptions png{kQvlFilePng, 0, 8, 0, 1};

    void SetUp() override {
        PortfolioTest::SetUp();
        exporter.clock = FixedClock;
        pic = std::make_unique<c_QvlPic>(6, 4);
        c_QvlLayer* l = pic->NewGfxLayer();
        float* p = static_cast<float*>(l->GetPixels());
        for (int i = 0; i < 24; ++i) p[4 * i] = 1.0f, p[4 * i + 3] = 1.0f; // opaque red
        pic->SetName("Sunset");
    }
    void TearDown() override {
        pic.reset();
        PortfolioTest::TearDown();
    }
    std::string ExportPath(const std::string& rel = "") const {
        return home.Path("Documents/DuvaruzOdazodi_Stuff/Export/" + rel);
    }
};

TEST_F(Export, OutputNames) {
    exporter.pic = pic.get();
    exporter.extension = "png";
    const struct {
        const char* name;
        const char* preset;
        const char* out;
    } cases[] = {
        {"A/B:C", nullptr, "A B C.png"},
        {"Sunset", nullptr, "Sunset.png"},
        {"Sunset", "Drawing 1 (123456789)", "Drawing 1 (123456789).png"}, // longer than 20
        {"", nullptr, "NoName.png"},
    };
    for (const auto& c : cases) {
        std::strcpy(pic->name, c.name);
        if (c.preset) exporter.SetOutputPath(c.preset);
        ++gNow; // a new second each: no counter
        EXPECT_EQ(exporter.BuildOutputPath(), c.out);
    }
    // The same name again within one second gets a counter before the extension.
    std::strcpy(pic->name, "Sunset");
    EXPECT_EQ(exporter.BuildOutputPath(), "Sunset.png");
    EXPECT_EQ(exporter.BuildOutputPath(), "Sunset 2.png");
    EXPECT_EQ(exporter.BuildOutputPath(), "Sunset 3.png");
    ++gNow;
    EXPECT_EQ(exporter.BuildOutputPath(), "Sunset.png"); // a later second replaces the file
}

TEST_F(Export, APresetIsUsedOnceWhateverHappened) {
    exporter.SetOutputPath("Preset");
    ++gNow;
    ASSERT_TRUE(exporter.Export(pic.get(), &png));
    EXPECT_TRUE(fs::exists(ExportPath("Preset.png")));
    ++gNow;
    ASSERT_TRUE(exporter.Export(pic.get(), &png));
    EXPECT_TRUE(fs::exists(ExportPath("Sunset.png")));
    // A writer that fails before naming still ends the preset's life.
    exporter.SetOutputPath("Lost");
    QvlExportOptions none{99, 0, 8, 0, 1};
    EXPECT_FALSE(exporter.Export(pic.get(), &none));
    EXPECT_TRUE(exporter.presetPath.empty());
}

TEST_F(Export, TwoExportsInOneSecondKeepBothFiles) {
    ++gNow;
    ASSERT_TRUE(exporter.Export(pic.get(), &png));
    ASSERT_TRUE(exporter.Export(pic.get(), &png));
    EXPECT_TRUE(fs::exists(ExportPath("Sunset.png")));
    EXPECT_TRUE(fs::exists(ExportPath("Sunset 2.png")));
}

TEST_F(Export, FailuresAreReported) {
    // No portfolio: no export folder.
    portfolio.reset();
    EXPECT_FALSE(exporter.Export(pic.get(), &png));
    portfolio = std::make_unique<TestPortfolio>();
    EXPECT_FALSE(exporter.Export(nullptr, &png));
    // Type 14 never writes into whatever folder happens to be current.
    QvlExportOptions system{kQvlFileSystem, 0, 8, 0, 1};
    EXPECT_FALSE(exporter.Export(pic.get(), &system));
    // An export folder that cannot be made.
    fs::create_directories(home.Path("Documents/DuvaruzOdazodi_Stuff"));
    std::ofstream(home.Path("Documents/DuvaruzOdazodi_Stuff/Export")) << "a file";
    EXPECT_FALSE(exporter.Export(pic.get(), &png));
    fs::remove(home.Path("Documents/DuvaruzOdazodi_Stuff/Export"));
    // GIF has no writer.
    QvlExportOptions gif{kQvlFileGif, 0, 8, 0, 1};
    EXPECT_FALSE(exporter.Export(pic.get(), &gif));
    EXPECT_FALSE(fs::exists(ExportPath("Sunset.gif")));
}

TEST_F(Export, TheStackIsAsBefore) {
    c_QvlLayer* top = pic->NewGfxLayer();
    c_QvlLayer* bottom = pic->bottomLayer;
    pic->SetCurrentLayer(bottom);
    bottom->Hide();
    const int32_t layers = pic->CountLayers();
    for (int32_t type : {kQvlFilePng, kQvlFileJpeg, kQvlFileTiff, kQvlFileBmp, kQvlFileNative,
                         kQvlFilePsd, kQvlFileTarga}) {
        QvlExportOptions o{type, 7, 8, 1, 0};
        ++gNow;
        exporter.Export(pic.get(), &o);
        EXPECT_EQ(pic->GetCurrentLayer(), bottom) << type;
        EXPECT_TRUE(bottom->IsHidden()) << type;
        EXPECT_EQ(bottom->packed, 0) << type;
        EXPECT_EQ(pic->CountLayers(), layers) << type;
        EXPECT_EQ(pic->topLayer, top) << type;
        EXPECT_EQ(exporter.paperLayer, nullptr) << type;
    }
}

TEST_F(Export, PngReadsBackWithOrWithoutTransparency) {
    float* p = static_cast<float*>(pic->bottomLayer->GetPixels());
    p[3] = 0.0f;               // the first pixel transparent
    p[4 * 1 + 0] = 0.2158605f; // linear of sRGB 128
    pic->paperR = 0.0f, pic->paperG = 1.0f, pic->paperB = 0.0f;
    for (int32_t keep : {1, 0}) {
        QvlExportOptions o{kQvlFilePng, 0, 8, 0, keep};
        ++gNow;
        ASSERT_TRUE(exporter.Export(pic.get(), &o));
        KivFil_SelectFolder(kKivFolder_Documents);
        KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Export", false);
        KivImage image;
        KivImage_Init(&image);
        ASSERT_TRUE(KivImage_ReadFile(&image, "Sunset.png"));
        ASSERT_EQ(image.width, 6);
        ASSERT_EQ(image.height, 4);
        const float* q = KivHandle_Ptr<float>(image.pixels);
        if (keep) {
            EXPECT_EQ(q[3], 0.0f);
        } else {
            EXPECT_EQ(q[3], 1.0f); // the green paper under the transparent pixel
            EXPECT_NEAR(q[1], 1.0f, 1e-6);
        }
        EXPECT_NEAR(q[4], 128.0f / 255.0f, 1e-6);
        EXPECT_NEAR(q[8], 1.0f, 1e-6);
        KivHandle_Free(&image.pixels);
    }
}

} // namespace
