// Importing files into the portfolio: the shrink rule, the report's lines, the system reader
// with its linearisation and size refusals, the Import-folder scan with its lists, and the
// deletion of exactly the listed files by their real names.
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"
#include "picture/tests/QvlImportTestUtil.h"
#include "picture/tests/QvlPortfolioTestUtil.h"

#include "foundation/KivFil.h"
#include "foundation/KivMemoryBudget.h"
#include "host/HostImage.h"
#include "host/testing/KivTestDiskFaults.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlServices.h"
#include "picture/tests/QvlSaveFailurePrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace qvltest;
namespace fs = std::filesystem;

namespace {

TEST(QvlImportShrink, TheRatioRule) {
    const struct {
        int32_t w, h;
        double ratio;
        bool shrunk;
        int32_t nw, nh;
    } cases[] = {
        {4000, 3000, 0.5, true, 2820, 2115},  // sqrt(0.5) = 0.707: 2828 rounded down to 2820
        {4000, 3000, 0.7, true, 3340, 2505},  // t = 0.837 is used
        {4000, 3000, 0.75, true, 3200, 2400}, // t = 0.866 > 0.85: factor 0.8
        {4000, 3000, 0.8, true, 3200, 2400},  // not above 0.8
        {4000, 3000, 0.85, false, 0, 0},      // kept
        {9, 100, 0.5, true, 6, 67},           // a width below 10 is not rounded to 0
        {1, 1, 0.01, true, 1, 1},             // never a side of 0
        {3000, 5, 0.01, true, 300, 1},        // the height stays at least 1
    };
    for (const auto& c : cases) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(QvlImport_ShrinkSize(c.w, c.h, c.ratio, &w, &h), c.shrunk) << c.ratio;
        if (!c.shrunk) continue;
        EXPECT_EQ(w, c.nw) << c.w << " x " << c.h << " at " << c.ratio;
        EXPECT_EQ(h, c.nh) << c.w << " x " << c.h << " at " << c.ratio;
    }
}

TEST(QvlImportReport, LinesByCountsAndCauses) {
    using Lines = std::vector<std::string>;
    const std::string q1 = "Do you want to delete this file from the 'Import' folder?";
    const std::string qn = "Do you want to delete these files from the 'Import' folder?";
    const struct {
        QvlImportCounts counts;
        Lines lines;
    } cases[] = {
        {{2, 0, {1, 0, 0}},
         {"You have just imported 2 pictures.", qn,
          "You failed to import 1 file, due to unknown format.", q1}},
        {{0, 1, {}},
         {"You have just imported 1 picture.", "(It was resized to ensure optimal performance.)",
          q1}},
        {{0, 3, {}},
         {"You have just imported 3 pictures.",
          "(They were resized to ensure optimal performance.)", qn}},
        {{2, 1, {}},
         {"You have just imported 3 pictures.",
          "(One of them was resized to ensure optimal performance.)", qn}},
        {{1, 2, {}},
         {"You have just imported 3 pictures.",
          "(Some of them were resized to ensure optimal performance.)", qn}},
        {{0, 0, {2, 1, 1}},
         {"You failed to import 2 files, due to unknown format.",
          "You failed to import 1 file, which could not be read.",
          "You failed to import 1 file, too large for memory.", qn}},
        {{12345, 0, {}}, {"You have just imported 9999 pictures.", qn}}, // at most 4 digits
        // Good files that stay, whatever is ticked: no question is asked of them.
        {{2, 0, {0, 0, 0, 1, 0}, {0, 0, 1}},
         {"You have just imported 2 pictures.", qn,
          "You failed to import 1 file, which could not be saved.", "The disk is full.",
          "This file stays in the 'Import' folder."}},
        {{0, 0, {1, 0, 0, 2, 1}, {0, 1, 1}},
         {"You failed to import 1 file, due to unknown format.", q1,
          "You failed to import 2 files, which could not be saved.", "Its folder is read-only.",
          "The disk is full.", "You failed to import 1 file, with no free Work In Progress slot.",
          "If all slots are taken, you should 'Export' one of them",
          "and then 'Clear' it to make room for a new drawing.",
          "These files stay in the 'Import' folder."}},
    };
    // Every report ends by saying what becomes of the files left in the folder.
    const std::string kept =
        "Files left in the 'Import' folder are imported again at the next start.";
    for (const auto& c : cases) {
        Lines want = c.lines;
        want.push_back(kept);
        EXPECT_EQ(QvlImport_ReportLines(c.counts), want);
    }
}

// A file not saved is counted under the disk's own reason, whichever kind it is (a link to a
// drive that is not there too), and the report gives that reason's sentence.
TEST(QvlImportReport, EveryKindOfSaveFailureIsCountedAndToldByItsOwnReason) {
    for (int32_t reason = 1; reason < kKivFilFailureCount; ++reason) {
        SCOPED_TRACE(::testing::PrintToString(KivFilFailure(reason)));
        cQvl_Import run{false};
        run.failed.push_back({"a.png", "a.png", kQvlImportNotSaved, reason});
        const QvlImportCounts counts = run.Counts();
        for (int32_t r = 0; r < kQvlImportSaveReasons; ++r)
            EXPECT_EQ(counts.notSavedBy[r], r == reason ? 1 : 0) << r;
        const std::vector<std::string> lines = QvlImport_ReportLines(counts);
        EXPECT_NE(
            std::find(lines.begin(), lines.end(), QvlSaveFailure_Reason(KivFilFailure(reason))),
            lines.end());
    }
    EXPECT_EQ(::testing::PrintToString(KivFilFailure::kMissing), "kMissing");
}

TEST_F(Import, APngIsLinearisedWithTheSrgbCurve) {
    MakeImportFolder();
    WritePng(ImportPath("grey.PNG"), 5, 3, 128, 255);
    KivFil_SelectFolder(kKivFolder_Documents);
    KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Import", false);
    std::unique_ptr<c_QvlPic> p(importer.ImportFile("grey.PNG", false));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "grey");
    EXPECT_EQ(p->width, 5);
    EXPECT_EQ(p->height, 3);
    EXPECT_EQ(p->sourceDepth, 8);
    c_QvlLayer* l = p->bottomLayer;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l, p->topLayer);
    l->Pack(false);
    const float* px = static_cast<const float*>(l->GetPixels());
    const float c = 128.0f / 255.0f;
    const float linear = std::pow((c + 0.055f) / 1.055f, 2.4f);
    EXPECT_NEAR(px[0], linear, 2e-3);
    EXPECT_NEAR(px[3], 1.0f, 1e-6);
    // The clipboard's way: nothing listed for the report's deletions.
    ASSERT_EQ(importer.imported.size(), 1u);
    EXPECT_TRUE(importer.imported[0].hostName.empty());
}

TEST_F(Import, RefusalsNameTheirCause) {
    MakeImportFolder();
    WriteBytes(ImportPath("huge.png"), PngHeaderOnly(60000, 60000));
    WriteBytes(ImportPath("wide.png"), PngHeaderOnly(70000, 1)); // beyond the side cap
    WriteBytes(ImportPath("empty.png"), {});
    WriteBytes(ImportPath("text.png"), {'h', 'e', 'l', 'l', 'o'});
    // A text chunk whose length says 2 GB, in a file of 50 bytes.
    std::vector<uint8_t> longText = PngHeaderOnly(4, 4);
    longText.resize(33); // the signature and the header chunk
    AppendChunk(&longText, "tEXt", {'k', 0, 'x'});
    KivBytes_PutBE32(&longText[33], 0x7FFFFFFF);
    WriteBytes(ImportPath("longtext.png"), longText);
    // A file larger than the memory budget (sparse: nothing is written) is never read.
    WriteBytes(ImportPath("vast.tga"), {0});
    fs::resize_file(ImportPath("vast.tga"), (uint64_t(KivGrund_GetMemoryBudgetMB()) << 20) + 1);
    KivFil_SelectFolder(kKivFolder_Documents);
    KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Import", false);
    const struct {
        const char* name;
        int32_t cause;
    } cases[] = {
        {"huge.png", kQvlImportTooLarge},       {"wide.png", kQvlImportTooLarge},
        {"empty.png", kQvlImportUnreadable},    {"text.png", kQvlImportUnreadable},
        {"missing.png", kQvlImportUnreadable},  {"vast.tga", kQvlImportTooLarge},
        {"longtext.png", kQvlImportUnreadable},
    };
    for (const auto& c : cases) {
        importer.failed.clear();
        EXPECT_EQ(importer.ImportFile(c.name, false), nullptr) << c.name;
        ASSERT_EQ(importer.failed.size(), 1u) << c.name;
        EXPECT_EQ(importer.failed[0].cause, c.cause) << c.name;
    }
    EXPECT_EQ(importer.ImportFile("notes.txt", false), nullptr); // type 0: no entry at all
    EXPECT_EQ(importer.failed.size(), 1u);
}

TEST_F(Import, AnImportedSelectionGetsAFreshId) {
    c_QvlPic source(8, 6);
    source.NewGfxLayer();
    Paint(source.GetOrCreateSelectionLayer(), 0.5f);
    source.SetName("Sel");
    cQvl_Export exporter{false};
    exporter.pic = &source;
    ASSERT_EQ(exporter.WriteNative(nullptr, false), 1); // exported files carry no layer ids
    MakeImportFolder();
    KivFil_SelectFolder(kKivFolder_Documents);
    KivFil_ChangeDir("DuvaruzOdazodi_Stuff/Import", false);
    ASSERT_TRUE(KivFil_WriteFile(exporter.output, "sel.qvlp"));
    std::unique_ptr<c_QvlPic> p(importer.ImportFile("sel.qvlp", false));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->selectionLayer, nullptr);
    EXPECT_NE(p->selectionLayer->id, 0u);
    EXPECT_EQ(p->FindLayer(p->selectionLayer->id), nullptr);
    EXPECT_STREQ(p->name, "sel");
    EXPECT_EQ(p->width, 8);
    EXPECT_EQ(p->height, 6);
    int32_t w = 0, h = 0;
    p->bottomLayer->Pack(false);
    p->bottomLayer->GetSize(&w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
}

TEST_F(Import, ScanListsEveryFileAndOkDeletesOnlyTicked) {
    MakeImportFolder();
    WritePng(ImportPath("a.png"), 4, 4, 10, 255);
    WritePng(ImportPath("b.png"), 6, 2, 200, 128);
    WriteBytes(ImportPath("notes.txt"), {'x'});
    WriteBytes(ImportPath("README"), {'y'});
    WriteBytes(ImportPath("\xE6\x97\xA5\xE6\x9C\xAC.txt"), {'z'}); // no Mac Roman form
    StartUp();
    EXPECT_EQ(portfolio->CountPics(), 2);
    EXPECT_EQ(importer.imported.size(), 2u);
    ASSERT_EQ(importer.failed.size(), 3u);
    for (const QvlImportEntry& e : importer.failed) EXPECT_EQ(e.cause, kQvlImportUnknownFormat);
    // Nothing was resized: the imported files start ticked; the failed ones never do.
    EXPECT_EQ(importer.deleteImported, 1);
    EXPECT_EQ(importer.deleteFailed, 0);

    // An activation while the report waits imports nothing again.
    EXPECT_EQ(importer.ScanImportFolder(true), 0);
    EXPECT_EQ(importer.ScanImportFolder(false), 0);
    EXPECT_EQ(portfolio->CountPics(), 2);

    // A file that arrives later is not the report's to delete.
    WriteBytes(ImportPath("late.txt"), {'l'});
    importer.deleteImported = 0;
    importer.deleteFailed = 1;
    importer.ReportOk(nullptr);
    EXPECT_TRUE(fs::exists(ImportPath("a.png")));
    EXPECT_TRUE(fs::exists(ImportPath("b.png")));
    EXPECT_FALSE(fs::exists(ImportPath("notes.txt")));
    EXPECT_FALSE(fs::exists(ImportPath("README")));
    EXPECT_FALSE(fs::exists(ImportPath("\xE6\x97\xA5\xE6\x9C\xAC.txt"))); // by its real name
    EXPECT_TRUE(fs::exists(ImportPath("late.txt")));
    EXPECT_FALSE(importer.ReportListed());
}

// Three files, one of them too large for the memory budget: the imported files' tick starts
// unticked only when one was resized (deleting it would lose its full-size original). Files
// the user keeps are not imported again while the program runs; a new run imports them again,
// as the report says.
TEST_F(Import, KeptFilesWaitForTheNextStart) {
    const std::string keptLine =
        "Files left in the 'Import' folder are imported again at the next start.";
    const struct {
        int32_t bigWidth; // 300 x 100 does not fit a 1 MB budget
        size_t imported, resized;
        int32_t tick;
    } cases[] = {{60, 2, 0, 1}, {300, 1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bigWidth);
        Restart();
        cQvl_Import run{true};
        EmptyFoldersOfOneMegabyte();
        WritePng(ImportPath("a.png"), 40, 30, 10, 255);
        WritePng(ImportPath("big.png"), c.bigWidth, 100, 20, 255);
        WriteBytes(ImportPath("notes.txt"), {'x'});
        StartUp();
        ASSERT_EQ(run.imported.size(), c.imported);
        ASSERT_EQ(run.resizedList.size(), c.resized);
        ASSERT_EQ(run.failed.size(), 1u);
        EXPECT_EQ(run.deleteImported, c.tick);
        EXPECT_EQ(run.deleteFailed, 0);
        EXPECT_EQ(QvlImport_ReportLines(run.Counts()).back(), keptLine);
        const int32_t pictures = portfolio->CountPics();
        EXPECT_EQ(pictures, 2); // the two imported

        run.deleteImported = run.deleteFailed = 0;
        run.ReportOk(nullptr);
        for (const char* f : {"a.png", "big.png", "notes.txt"})
            EXPECT_TRUE(fs::exists(ImportPath(f)));
        // An activation in the same run: nothing new to import, no report.
        EXPECT_EQ(run.ScanImportFolder(true), 0);
        StartUp();
        EXPECT_EQ(portfolio->CountPics(), pictures);
        EXPECT_FALSE(run.ReportListed());
        // A file changed since counts as new.
        WritePng(ImportPath("a.png"), 41, 30, 10, 255);
        StartUp();
        EXPECT_EQ(portfolio->CountPics(), pictures + 1);
        run.ReportCancel(nullptr);

        // A new start imports the kept files again.
        ASSERT_TRUE(portfolio->SaveHeader(true));
        Restart();
        cQvl_Import next{true};
        StartUp();
        EXPECT_EQ(next.imported.size() + next.resizedList.size(), 2u);
        EXPECT_EQ(next.failed.size(), 1u);
        EXPECT_EQ(portfolio->CountPics(), pictures + 3);
        next.ReportCancel(nullptr);
        KivGrund_SetMemoryBudgetForTests(0);
    }
}

// A file that was not imported may be the user's only copy (a format this program does not
// read, a picture it reads wrongly as damaged): the failed files never start ticked for
// deletion, whatever the cause.
TEST_F(Import, TheFailedTickStartsOffForEveryCause) {
    const struct {
        const char* name;
        std::vector<std::string> files; // "big.png" does not fit a 1 MB budget
        int32_t tick;
    } cases[] = {
        {"unknown format", {"notes.txt"}, 0},
        {"damaged", {"cut.png"}, 0},
        {"unknown and damaged", {"notes.txt", "cut.png"}, 0},
        {"too large", {"big.png"}, 0},
        {"unknown and too large", {"notes.txt", "big.png"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        cQvl_Import run{true};
        EmptyFoldersOfOneMegabyte();
        for (const std::string& f : c.files) {
            if (f == "big.png")
                WritePng(ImportPath(f), 400, 200, 20, 255);
            else if (f == "cut.png")
                WriteBytes(ImportPath(f), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0});
            else
                WriteBytes(ImportPath(f), {'x'});
        }
        StartUp();
        EXPECT_EQ(run.failed.size(), c.files.size());
        EXPECT_EQ(run.deleteFailed, c.tick);
        run.ReportCancel(nullptr);
        for (const std::string& f : c.files) EXPECT_TRUE(fs::exists(ImportPath(f)));
        KivGrund_SetMemoryBudgetForTests(0);
    }
}

TEST_F(Import, CancelDeletesNothingAndUnticks) {
    MakeImportFolder();
    WritePng(ImportPath("a.png"), 4, 4, 10, 255);
    WriteBytes(ImportPath("notes.txt"), {'x'});
    StartUp();
    importer.deleteImported = importer.deleteFailed = 1;
    importer.ReportCancel(nullptr);
    EXPECT_TRUE(fs::exists(ImportPath("a.png")));
    EXPECT_TRUE(fs::exists(ImportPath("notes.txt")));
    EXPECT_EQ(importer.deleteImported, 0);
    EXPECT_EQ(importer.deleteFailed, 0);
    EXPECT_FALSE(importer.ReportListed());
}

TEST_F(Import, NoImportFolderNoScan) {
    StartUp();
    EXPECT_FALSE(fs::exists(ImportPath())); // never created
    EXPECT_FALSE(importer.ReportListed());
    EXPECT_EQ(portfolio->CountPics(), 1); // the default picture
}

// A disk that fills up while the Import folder is imported (a file-size limit fails the
// large picture's layer map as a full disk would): a picture counts as imported only once
// its folder is written whole; the one that could not be saved is listed with the disk's
// reason, is in no list of the portfolio, leaves no folder, and its file is never deleted.
// Once there is room, the next start imports it.
TEST_F(ImportToDisk, APictureWhoseSaveFailsIsNotImportedAndItsFileStays) {
    const struct {
        const char* name;
        bool startEmpty; // no picture yet: the failed one was the only one
        std::vector<std::pair<std::string, int32_t>> files; // name, side
        std::set<std::string> imported;
    } cases[] = {
        {"the third of three",
         false,
         {{"a.png", 4}, {"b.png", 5}, {"c.png", 40}},
         {"a.png", "b.png"}},
        {"the only picture", true, {{"c.png", 40}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        cQvl_Import run{true};
        fs::remove_all(PortfolioPath());
        fs::remove_all(ImportPath());
        if (!c.startEmpty) StartUp(); // a portfolio with its default picture
        MakeImportFolder();
        for (const auto& [file, side] : c.files) WritePng(ImportPath(file), side, side, 90, 255);
        FakePlaces::Register(100, PortfolioPath());
        const int32_t before = portfolio->CountPics();
        {
            // Small layer maps fit, the 40 x 40 one (25600 bytes) does not.
            KivTestFileSizeLimit limit;
            limit.Set(8000);
            StartUp();
        }
        EXPECT_EQ(Names(run.imported), c.imported);
        ASSERT_EQ(run.failed.size(), 1u);
        EXPECT_EQ(run.failed[0].hostName, "c.png");
        EXPECT_EQ(run.failed[0].cause, kQvlImportNotSaved);
        EXPECT_EQ(run.failed[0].reason, int32_t(KivFilFailure::kFull));
        const std::vector<std::string> lines = QvlImport_ReportLines(run.Counts());
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "You failed to import 1 file, which could not be saved."),
                  lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "The disk is full."), lines.end());
        if (!c.imported.empty()) {
            EXPECT_EQ(lines[0],
                      "You have just imported " + std::to_string(c.imported.size()) + " pictures.");
        }
        // Only the pictures written whole are in the portfolio, and each took its place then.
        EXPECT_EQ(PicNames().count("c"), 0u);
        EXPECT_EQ(portfolio->CountPics(),
                  std::max(before + int32_t(c.imported.size()), 1)); // else the default one
        EXPECT_EQ(FakePlaces::taken.size(), c.imported.size());
        for (bool whole : FakePlaces::writtenWhole) EXPECT_TRUE(whole);
        ExpectOnlyFoldersOfPictures();
        EXPECT_EQ(run.deleteFailed, 0);

        // OK with both ticks deletes the imported files only.
        run.deleteImported = run.deleteFailed = 1;
        run.ReportOk(nullptr);
        for (const auto& [file, side] : c.files)
            EXPECT_EQ(fs::exists(ImportPath(file)), c.imported.count(file) == 0) << file;

        // With room again, the next start brings the pictures back and imports the file.
        ASSERT_TRUE(portfolio->SaveHeader(true));
        Restart();
        cQvl_Import next{true};
        StartUp();
        EXPECT_EQ(Names(next.imported), std::set<std::string>{"c.png"});
        EXPECT_EQ(PicNames().count("c"), 1u);
        for (const std::string& file : c.imported)
            EXPECT_EQ(PicNames().count(file.substr(0, 1)), 1u) << file;
        next.ReportCancel(nullptr);
    }
}

// Each imported picture takes a free place of the application; a file for which no place is
// free is listed with that reason, and stays in the Import folder.
TEST_F(ImportToDisk, AFileWithNoFreePlaceIsNotImportedAndStays) {
    StartUp(); // a portfolio with its default picture first
    MakeImportFolder();
    for (const char* file : {"a.png", "b.png", "c.png"}) WritePng(ImportPath(file), 4, 4, 90, 255);
    cQvl_Import& run = importer;
    FakePlaces::Register(2, PortfolioPath());
    const int32_t before = portfolio->CountPics();
    StartUp();
    EXPECT_EQ(run.imported.size(), 2u);
    ASSERT_EQ(run.failed.size(), 1u);
    EXPECT_EQ(run.failed[0].cause, kQvlImportNoPlace);
    EXPECT_EQ(portfolio->CountPics(), before + 2);
    ASSERT_EQ(FakePlaces::taken.size(), 2u);
    for (int32_t id : FakePlaces::taken) EXPECT_NE(portfolio->FindPic(id), nullptr);
    const std::vector<std::string> lines = QvlImport_ReportLines(run.Counts());
    EXPECT_EQ(lines[0], "You have just imported 2 pictures.");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "You failed to import 1 file, with no free Work In Progress slot."),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "This file stays in the 'Import' folder."),
              lines.end());
    const std::string stays = run.failed[0].hostName;
    run.deleteImported = run.deleteFailed = 1;
    run.ReportOk(nullptr);
    EXPECT_TRUE(fs::exists(ImportPath(stays)));
    int32_t left = 0;
    for (const auto& e : fs::directory_iterator(ImportPath())) left += e.is_regular_file();
    EXPECT_EQ(left, 1);
}

// With no free place a file is read first: one that cannot be read keeps its own reason (and
// the tick that may delete it); one that reads is refused for want of a place.
TEST_F(ImportToDisk, WithNoFreePlaceAFileIsReadBeforeItIsRefused) {
    StartUp();
    MakeImportFolder();
    WritePng(ImportPath("good.png"), 4, 4, 90, 255);
    KivTestHome::Put(ImportPath("cut.png"), "not a picture");
    FakePlaces::Register(0, PortfolioPath());
    StartUp();
    std::map<std::string, int32_t> causes;
    for (const QvlImportEntry& e : importer.failed) causes[e.hostName] = e.cause;
    EXPECT_EQ(causes, (std::map<std::string, int32_t>{{"cut.png", kQvlImportUnreadable},
                                                      {"good.png", kQvlImportNoPlace}}));
    importer.deleteFailed = 1;
    importer.ReportOk(nullptr);
    EXPECT_FALSE(fs::exists(ImportPath("cut.png"))) << "its tick deletes it";
    EXPECT_TRUE(fs::exists(ImportPath("good.png")));
}

// A run that ends (killed) after the imported pictures were written and before the report was
// answered: the next start makes no second picture of a file still in the Import folder, but
// lists it again for the answer (a resized one as resized, so that its full-size original
// starts unticked). Once answered, a file the user kept is imported again at a later start,
// as the report says.
TEST_F(ImportToDisk, ARunEndedBeforeTheReportsAnswerMakesNoSecondPicture) {
    StartUp();
    MakeImportFolder();
    WritePng(ImportPath("a.png"), 4, 4, 90, 255);
    WritePng(ImportPath("b.png"), 5, 5, 90, 255);
    WritePng(ImportPath("big.png"), 300, 100, 90, 255); // does not fit a 1 MB budget
    KivGrund_SetMemoryBudgetForTests(1);
    StartUp();
    ASSERT_EQ(importer.imported.size(), 2u);
    ASSERT_EQ(Names(importer.resizedList), std::set<std::string>{"big.png"});
    const auto named = [&](const char* name) {
        int32_t n = 0;
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            n += std::string(p->name) == name;
        return n;
    };
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        Restart(); // killed: no answer
        cQvl_Import next{true};
        StartUp();
        EXPECT_EQ(named("a"), 1) << "a second picture of a file";
        EXPECT_EQ(named("b"), 1) << "a second picture of a file";
        EXPECT_EQ(named("big"), 1) << "a second picture of a file";
        EXPECT_EQ(Names(next.imported), (std::set<std::string>{"a.png", "b.png"}));
        EXPECT_EQ(Names(next.resizedList), std::set<std::string>{"big.png"});
        for (const QvlImportEntry& e : next.imported)
            EXPECT_NE(portfolio->FindPic(e.picId), nullptr);
        EXPECT_EQ(next.deleteImported, 0) << "the full-size original of a resized one";
        if (start == 1) {
            next.deleteImported = 0;
            next.ReportOk(nullptr); // both kept
        }
    }
    Restart();
    cQvl_Import later{true};
    StartUp();
    EXPECT_EQ(named("a"), 2) << "a kept file is imported again";
    EXPECT_EQ(named("b"), 2) << "a kept file is imported again";
    later.ReportCancel(nullptr);
}

// A picture whose undo history the disk cannot hold: its storage warning waits until the
// import report is answered, so that neither box hides the other.
struct HugeOnLoad : TestPortfolio {
    bool armed = false;
    void OnPicLoaded(c_QvlPic* pic) override {
        // The storage check counts the picture's size; no disk holds a layer of this one.
        if (armed) pic->width = pic->height = 1 << 28;
    }
};

TEST_F(ImportToDisk, TheStorageWarningWaitsForTheImportReport) {
    portfolio.reset();
    auto* huge = new HugeOnLoad;
    portfolio.reset(huge);
    StartUp();
    MakeImportFolder();
    WriteBytes(ImportPath("notes.txt"), {'x'});
    KivWindowInfo_ResetForTests();
    c_QvlPic* pic = portfolio->currentPic;
    ASSERT_NE(pic, nullptr);
    const int32_t w = pic->width, h = pic->height;
    huge->armed = true;
    StartUp();
    EXPECT_TRUE(importer.ReportListed());
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0);
    portfolio->viewed = 1;           // the view drew the picture
    portfolio->StartupStep(nullptr); // a frame while the report waits
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 0);
    importer.ReportOk(nullptr);
    portfolio->StartupStep(nullptr);
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    EXPECT_EQ(std::string(KivWindowInfo_LastTextForTests(), kQvlStorageWarningLength),
              std::string(kQvlStorageWarning, kQvlStorageWarningLength));
    EXPECT_EQ(portfolio->storageOK, 0);
    portfolio->StartupStep(nullptr); // told once
    EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
    huge->armed = false;
    pic->width = w;
    pic->height = h;
}

} // namespace
