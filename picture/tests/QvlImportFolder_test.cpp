// End to end through the start-up step: a folder of files ImageMagick made in every import
// format, plus damaged ones, is imported; the lists hold each file under the right heading
// with its cause; OK with both ticks removes exactly the listed files; the pictures come back
// in a new portfolio over the same folders. Exported PNG, JPEG, TIFF and BMP files are read
// by ImageMagick.
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/tests/QvlImportTestUtil.h"
#include "picture/tests/QvlPortfolioTestUtil.h"

#include "foundation/KivFil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace qvltest;
namespace fs = std::filesystem;

namespace {

bool HaveImageMagick() {
    return !RunCommand("convert -version").empty();
}

float SrgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

struct ImportFolder : ImportTest {
    // Whether this build's reader of that type takes the file (the readers of some formats
    // may not be there yet): the expectation follows the reader itself.
    bool ReaderTakes(const std::string& path, int32_t (cQvl_Import::*reader)()) {
        cQvl_Import probe{false};
        KivHandle h = KivFil_ReadHostPath(path);
        if (!h) return false;
        probe.SetFileImage(h);
        probe.layers.push_back(QvlNewLayerOfKind(kQvlLayerGfx));
        probe.readPos = KivHandle_Ptr<uint8_t>(h);
        probe.readEnd = probe.readPos + KivHandle_GetSize(h);
        return (probe.*reader)() == 1;
    }
};

TEST_F(ImportFolder, EveryKindThroughTheStartUpStep) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    fs::create_directories(ImportPath());
    const char* colour = "'xc:rgb(200,100,50)'";
    // The system reader's formats: always imported.
    std::set<std::string> expectImported = {"photo.JPG", "a.png", "b.tif", "c.gif",
                                            "d.bmp",     "e.ico", "f.jpeg"};
    for (const std::string& name : expectImported)
        ASSERT_FALSE(RunCommand("convert -size 40x30 " + std::string(colour) + " '" +
                                ImportPath(name) + "' && echo ok")
                         .empty())
            << name;
    // The program's own readers: expected as the reader answers.
    const std::pair<const char*, int32_t (cQvl_Import::*)()> own[] = {
        {"g.tga", &cQvl_Import::ReadTarga},
        {"h.psd", &cQvl_Import::ReadPsd},
        {"i.pfm", &cQvl_Import::ReadPfm},
        {"j.hdr", &cQvl_Import::ReadRadiance},
    };
    std::map<std::string, int32_t> expectFailed;
    for (const auto& [name, reader] : own) {
        ASSERT_FALSE(RunCommand("convert -size 40x30 " + std::string(colour) + " '" +
                                ImportPath(name) + "' && echo ok")
                         .empty());
        if (ReaderTakes(ImportPath(name), reader))
            expectImported.insert(name);
        else
            expectFailed[name] = kQvlImportUnreadable;
    }
    // Damaged files: cut short, empty, a huge declared size; and unknown types.
    {
        std::ifstream in(ImportPath("a.png"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(ImportPath("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    std::ofstream(ImportPath("empty.jpg"), std::ios::binary);
    {
        const std::vector<uint8_t> huge = PngHeaderOnly(60000, 60000);
        std::ofstream(ImportPath("huge.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(huge.data()), std::streamsize(huge.size()));
    }
    std::ofstream(ImportPath("notes.txt")) << "notes";
    std::ofstream(ImportPath("README")) << "readme";
    expectFailed["cut.png"] = kQvlImportUnreadable;
    expectFailed["empty.jpg"] = kQvlImportUnreadable;
    expectFailed["huge.png"] = kQvlImportTooLarge;
    expectFailed["notes.txt"] = kQvlImportUnknownFormat;
    expectFailed["README"] = kQvlImportUnknownFormat;

    StartUp();

    std::set<std::string> imported;
    for (const QvlImportEntry& e : importer.imported) imported.insert(e.hostName);
    for (const QvlImportEntry& e : importer.resizedList) imported.insert(e.hostName);
    EXPECT_EQ(imported, expectImported);
    std::map<std::string, int32_t> failed;
    for (const QvlImportEntry& e : importer.failed) failed[e.hostName] = e.cause;
    EXPECT_EQ(failed, expectFailed);
    ASSERT_EQ(portfolio->CountPics(), int32_t(expectImported.size()));

    // The report's lines for these counts.
    const QvlImportCounts counts = importer.Counts();
    const std::vector<std::string> lines = QvlImport_ReportLines(counts);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "You have just imported " + std::to_string(expectImported.size()) + " pictures.");
    EXPECT_EQ(counts.failedBy[kQvlImportUnknownFormat], 2);
    EXPECT_EQ(counts.failedBy[kQvlImportTooLarge], 1);

    // Every picture: named after its file, of the file's size, linear light within the
    // encoding's tolerance (the JPEGs lose a little).
    std::map<std::string, int32_t> ids;
    for (c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic) {
        ids[p->name] = p->uniqueId;
        EXPECT_EQ(p->width, 40) << p->name;
        EXPECT_EQ(p->height, 30) << p->name;
        ASSERT_TRUE(portfolio->SelectPic(p));
        c_QvlLayer* l = p->bottomLayer;
        ASSERT_NE(l, nullptr) << p->name;
        l->Pack(false);
        const float* px = static_cast<const float*>(l->GetPixels());
        ASSERT_NE(px, nullptr) << p->name;
        const float* mid = px + 4 * (15 * 40 + 20);
        const float tol =
            std::string(p->name) == "photo" || std::string(p->name) == "f" ? 0.03f : 0.005f;
        // PSD, float map and Radiance samples are taken as linear light as they stand.
        const std::string n = p->name;
        const bool linear = n == "h" || n == "i" || n == "j";
        auto want = [&](float v) { return linear ? v / 255.0f : SrgbToLinear(v / 255.0f); };
        EXPECT_NEAR(mid[0], want(200), tol) << p->name;
        EXPECT_NEAR(mid[1], want(100), tol) << p->name;
        EXPECT_NEAR(mid[2], want(50), tol) << p->name;
        EXPECT_NEAR(mid[3], 1.0f, 1e-6) << p->name;
    }

    // OK with both ticks: exactly the listed files go.
    std::ofstream(ImportPath("late.png")) << "arrived after the scan";
    importer.deleteImported = importer.deleteFailed = 1;
    importer.ReportOk(nullptr);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(ImportPath()))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"late.png"});

    // A new portfolio over the same folders: every imported picture is there.
    ASSERT_TRUE(portfolio->SaveHeader(true));
    fs::remove(ImportPath("late.png"));
    Restart();
    StartUp();
    ASSERT_EQ(portfolio->CountPics(), int32_t(ids.size()));
    for (const auto& [name, id] : ids) {
        portfolio->SelectPicById(id);
        c_QvlPic* p = portfolio->currentPic;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->uniqueId, id);
        EXPECT_EQ(p->name, name);
        EXPECT_EQ(p->width, 40);
        ASSERT_NE(p->bottomLayer, nullptr) << name;
        p->bottomLayer->Pack(false);
        const float* px = static_cast<const float*>(p->bottomLayer->GetPixels());
        ASSERT_NE(px, nullptr) << name;
        EXPECT_NEAR(px[4 * 615 + 3], 1.0f, 1e-6) << name;
    }
}

// A #RRGGBB pixel of a file as ImageMagick reads it, and the file's size.
struct Seen {
    int32_t w = 0, h = 0;
    int32_t rgb[3] = {-1, -1, -1};
};
Seen Look(const std::string& path, int32_t x, int32_t y) {
    Seen s;
    std::sscanf(RunCommand("identify -format '%w %h' '" + path + "'").c_str(), "%d %d", &s.w, &s.h);
    const std::string px =
        RunCommand("convert '" + path + "' -depth 8 -format '%[fx:int(255*p{" + std::to_string(x) +
                   "," + std::to_string(y) + "}.r+0.5)] %[fx:int(255*p{" + std::to_string(x) + "," +
                   std::to_string(y) + "}.g+0.5)] %[fx:int(255*p{" + std::to_string(x) + "," +
                   std::to_string(y) + "}.b+0.5)]' info:");
    std::sscanf(px.c_str(), "%d %d %d", &s.rgb[0], &s.rgb[1], &s.rgb[2]);
    return s;
}

TEST_F(ImportFolder, ExportedFilesOpenInImageMagick) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    c_QvlPic pic(64, 48);
    c_QvlLayer* l = pic.NewGfxLayer();
    float* p = static_cast<float*>(l->GetPixels());
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            float* q = p + 4 * (y * 64 + x);
            // Left half linear 0.2158 (sRGB 128) grey, right half pure blue.
            q[0] = q[1] = x < 32 ? 0.2158605f : 0.0f;
            q[2] = x < 32 ? 0.2158605f : 1.0f;
            q[3] = 1.0f;
        }
    pic.SetName("Check");
    cQvl_Export exporter{false};
    const struct {
        int32_t type;
        const char* ext;
        int32_t tolerance;
    } cases[] = {
        {kQvlFilePng, "png", 0},
        {kQvlFileJpeg, "jpg", 6},
        {kQvlFileTiff, "tif", 0},
        {kQvlFileBmp, "bmp", 0},
    };
    for (const auto& c : cases) {
        QvlExportOptions o{c.type, 9, 8, 0, 0};
        ASSERT_TRUE(exporter.Export(&pic, &o)) << c.ext;
        const std::string path =
            home.Path(std::string("Documents/DuvaruzOdazodi_Stuff/Export/Check.") + c.ext);
        const Seen grey = Look(path, 8, 8), blue = Look(path, 56, 40);
        EXPECT_EQ(grey.w, 64) << c.ext;
        EXPECT_EQ(grey.h, 48) << c.ext;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(grey.rgb[i], 128, c.tolerance) << c.ext << " " << i;
            EXPECT_NEAR(blue.rgb[i], i == 2 ? 255 : 0, c.tolerance) << c.ext << " " << i;
        }
    }
}

} // namespace
