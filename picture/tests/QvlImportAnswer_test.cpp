// Answering the Import's report: files are deleted only while their pictures are whole on
// disk and placed, the pictures of a run that ended before the answer keep every layer, an
// entry that is no regular file never holds the program nor goes, and a file that waited for
// a free place is tried again once there is one.
#include "picture/QvlImport.h"
#include "picture/tests/QvlImportTestUtil.h"

#include "host/testing/KivTestFifo.h"
#include "picture/QvlPic.h"
#include "picture/tests/QvlPicFolderLayers.h"
#include "ui/KivDialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace qvltest;

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kFiles = {"a.png", "b.png", "c.png"};

struct Answer : ImportToDisk {
    using Layers = PicFolderLayers;
    Layers LayersOnDisk(const c_QvlPic* pic) const {
        return LayersInFolder(PortfolioPath() + pic->GetFolderName());
    }
    // Every picture made from an Import file, by its file's name.
    std::map<std::string, Layers> ImportedOnDisk() const {
        std::map<std::string, Layers> out;
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            if (kFiles.count(std::string(p->name) + ".png")) out[p->name] = LayersOnDisk(p);
        return out;
    }
    bool SourceRecordOnDisk(const std::string& picName) const {
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            if (picName == p->name)
                return HeadRecord(PortfolioPath() + p->GetFolderName(), kQvlHeadImportSource) !=
                       "none";
        return false;
    }
    // A portfolio with its default picture and three pictures imported from a.png, b.png and
    // c.png, then a kill before the report was answered.
    std::map<std::string, Layers> ImportThreeAndKill() {
        cQvl_Import first{true};
        StartUp();
        MakeImportFolder();
        WritePng(ImportPath("a.png"), 4, 4, 90, 255);
        WritePng(ImportPath("b.png"), 5, 3, 60, 200);
        WritePng(ImportPath("c.png"), 3, 6, 30, 255);
        StartUp();
        EXPECT_EQ(Names(first.imported), kFiles);
        std::map<std::string, Layers> before = ImportedOnDisk();
        EXPECT_EQ(before.size(), 3u);
        Restart();
        return before;
    }
};

// The pictures a run made before it was killed with the report open are only listed by the
// next start (never loaded): whatever that start's answer, each keeps its layer list and its
// layer files as they were, and drops its source record.
TEST_F(Answer, ThePicturesOfARunKilledBeforeTheAnswerKeepTheirLayers) {
    const struct {
        const char* name;
        bool ok;
        bool filesStay;
    } cases[] = {{"OK, ticked", true, false}, {"Cancel", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(PortfolioPath());
        fs::remove_all(ImportPath());
        Restart();
        const std::map<std::string, Layers> before = ImportThreeAndKill();
        cQvl_Import next{true};
        StartUp();
        ASSERT_EQ(Names(next.imported), kFiles);
        if (c.ok) {
            next.deleteImported = 1;
            next.ReportOk(nullptr);
        } else {
            next.ReportCancel(nullptr);
        }
        EXPECT_EQ(LayerChanges(before, ImportedOnDisk()), "")
            << "pictures lost layers to the answer";
        for (const std::string& file : kFiles) {
            EXPECT_EQ(fs::exists(ImportPath(file)), c.filesStay) << file;
            EXPECT_FALSE(SourceRecordOnDisk(file.substr(0, 1))) << file;
        }
        if (!c.ok) continue; // the files kept are imported again at a later start
        // A later start finds each as it was.
        Restart();
        cQvl_Import later{true};
        StartUp();
        EXPECT_EQ(LayerChanges(before, ImportedOnDisk()), "");
        later.ReportCancel(nullptr);
    }
}

// A run killed halfway through the answer's deletions: a.png is gone, its picture still names
// it, b.png and c.png wait. The next answer deletes those two and every picture stays whole;
// a.png put back later (its copy with the same time) is listed, not made again, and its
// answer leaves its picture whole too.
TEST_F(Answer, ARunKilledHalfwayThroughTheDeletionsLosesNoLayer) {
    const std::map<std::string, Layers> before = ImportThreeAndKill();
    const std::string kept = KivTestHome::Get(ImportPath("a.png"));
    const fs::file_time_type time = fs::last_write_time(ImportPath("a.png"));
    fs::remove(ImportPath("a.png")); // the first deletion, then the kill
    {
        cQvl_Import next{true};
        StartUp();
        EXPECT_EQ(Names(next.imported), (std::set<std::string>{"b.png", "c.png"}));
        next.deleteImported = 1;
        next.ReportOk(nullptr);
        EXPECT_EQ(LayerChanges(before, ImportedOnDisk()), "")
            << "pictures lost layers to the answer";
        EXPECT_FALSE(fs::exists(ImportPath("b.png")));
    }
    std::ofstream(ImportPath("a.png"), std::ios::binary) << kept;
    fs::last_write_time(ImportPath("a.png"), time);
    Restart();
    cQvl_Import later{true};
    StartUp();
    EXPECT_EQ(Names(later.imported), std::set<std::string>{"a.png"});
    EXPECT_EQ(portfolio->CountPics(), 4) << "a second picture of a.png";
    later.deleteImported = 1;
    later.ReportOk(nullptr);
    EXPECT_EQ(LayerChanges(before, ImportedOnDisk()), "") << "pictures lost layers to the answer";
    EXPECT_FALSE(fs::exists(ImportPath("a.png")));
}

// Answered while the places of the new pictures are not on disk (the application's list
// could not be written): the files stay whatever is ticked, are not imported again in this
// run, and the next start lists them again without making second pictures; once the places
// are on disk its answer deletes them.
TEST_F(Answer, FilesStayWhileThePlacesOfTheirPicturesAreNotOnDisk) {
    StartUp();
    MakeImportFolder();
    WritePng(ImportPath("a.png"), 4, 4, 90, 255);
    WritePng(ImportPath("b.png"), 5, 5, 90, 255);
    FakePlaces::Register(10, PortfolioPath());
    StartUp();
    ASSERT_EQ(importer.imported.size(), 2u);
    const int32_t pictures = portfolio->CountPics();
    FakePlaces::kept = false;
    importer.deleteImported = 1;
    importer.ReportOk(nullptr);
    for (const char* file : {"a.png", "b.png"})
        EXPECT_TRUE(fs::exists(ImportPath(file))) << file << " deleted with no place on disk";
    StartUp(); // an activation
    EXPECT_FALSE(importer.ReportListed()) << "the files kept were listed again in the run";
    EXPECT_EQ(portfolio->CountPics(), pictures);

    Restart();
    cQvl_Import next{true};
    FakePlaces::kept = true;
    StartUp();
    EXPECT_EQ(Names(next.imported), (std::set<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(portfolio->CountPics(), pictures) << "a second picture of a kept file";
    next.deleteImported = 1;
    next.ReportOk(nullptr);
    for (const char* file : {"a.png", "b.png"}) EXPECT_FALSE(fs::exists(ImportPath(file))) << file;
}

// A picture whose folder is no longer whole when the report is answered (damaged by something
// else meanwhile, its other layer whole): its file is the only copy left, stays whatever is
// ticked, and the user is told; the file of the picture beside it, whole, goes.
TEST_F(Answer, AFileStaysWhileItsPictureIsNotWholeOnDisk) {
    const struct {
        const char* damage;
        void (*apply)(const fs::path& folder);
    } cases[] = {
        {"its header cut",
         [](const fs::path& folder) { fs::resize_file(folder / "Pic.Head", 30); }},
        {"its layer headers gone",
         [](const fs::path& folder) {
             for (const auto& e : fs::directory_iterator(folder))
                 if (e.path().extension() == ".LayHead") fs::remove(e.path());
         }},
        {"its folder gone", [](const fs::path& folder) { fs::remove_all(folder); }},
        {"its image layer's map cut to half",
         [](const fs::path& folder) {
             const fs::path map = ImageLayerFile(folder, ".LayMap");
             fs::resize_file(map, fs::file_size(map) / 2);
         }},
        {"its image layer's header cut to 10 bytes",
         [](const fs::path& folder) { fs::resize_file(ImageLayerFile(folder, ".LayHead"), 10); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        fs::remove_all(PortfolioPath());
        fs::remove_all(ImportPath());
        Restart();
        cQvl_Import run{true};
        StartUp();
        MakeImportFolder();
        WritePng(ImportPath("a.png"), 4, 4, 90, 255);
        WritePng(ImportPath("b.png"), 5, 5, 90, 255);
        StartUp();
        ASSERT_EQ(run.imported.size(), 2u);
        const c_QvlPic* a = nullptr;
        for (const c_QvlPic* p = portfolio->firstPic; p; p = p->nextPic)
            if (std::string(p->name) == "a") a = p;
        ASSERT_NE(a, nullptr);
        // A second layer, whole on disk, beside the one damaged.
        ASSERT_TRUE(portfolio->SelectPic(const_cast<c_QvlPic*>(a)));
        ASSERT_NE(portfolio->currentPic->NewGfxLayer(), nullptr);
        ASSERT_TRUE(portfolio->SaveCurrentPic(true));
        int32_t headers = 0;
        for (const auto& [file, bytes] : LayersOnDisk(a)) headers += file.find(".LayHead") == 10;
        ASSERT_EQ(headers, 2);
        c.apply(PortfolioPath() + a->GetFolderName());
        KivWindowInfo_ResetForTests();
        run.deleteImported = 1;
        run.ReportOk(nullptr);
        EXPECT_TRUE(fs::exists(ImportPath("a.png"))) << "deleted while its picture is not whole";
        EXPECT_FALSE(fs::exists(ImportPath("b.png")));
        const char* told = KivWindowInfo_LastTextForTests();
        const std::string text = told ? told : "";
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << text;
        EXPECT_NE(text.find("\rcannot be read whole, so its file\r\"a.png\" stays in the 'Import' "
                            "folder.\r"),
                  std::string::npos)
            << "the file kept is not told: " << text;
    }
}

// Entries that are no regular file (a pipe with no writer, one named as a picture too) are
// never opened, which could hold the program for good: each is counted among the files that
// could not be read and stays whatever is ticked; the picture beside them is imported.
TEST_F(Answer, APipeInTheImportFolderNeitherHoldsTheProgramNorGoes) {
    StartUp();
    MakeImportFolder();
    WritePng(ImportPath("ok.png"), 4, 4, 90, 255);
    const std::vector<std::string> pipes = {ImportPath("pipe.png"), ImportPath("pipe.txt")};
    for (const std::string& pipe : pipes) ASSERT_TRUE(KivTest_MakePipe(pipe));
    ASSERT_TRUE(KivTest_RunsWithoutWaitingOnPipes([&] { StartUp(); }, pipes))
        << "the scan waited for a writer of a pipe in the Import folder";
    EXPECT_EQ(Names(importer.imported), std::set<std::string>{"ok.png"});
    std::map<std::string, int32_t> causes;
    for (const QvlImportEntry& e : importer.failed) causes[e.hostName] = e.cause;
    EXPECT_EQ(causes, (std::map<std::string, int32_t>{{"pipe.png", kQvlImportUnreadable},
                                                      {"pipe.txt", kQvlImportUnreadable}}));
    importer.deleteImported = importer.deleteFailed = 1;
    importer.ReportOk(nullptr);
    EXPECT_FALSE(fs::exists(ImportPath("ok.png")));
    for (const char* pipe : {"pipe.png", "pipe.txt"})
        EXPECT_TRUE(fs::is_fifo(ImportPath(pipe))) << pipe << " deleted by the answer";
    StartUp(); // an activation: the pipes were answered
    EXPECT_FALSE(importer.ReportListed());
}

// A file that found no free place waits while there is none (an activation says nothing new)
// and is imported at the first activation after room was made, as a new file is.
TEST_F(Answer, AFileThatWaitedForAPlaceIsImportedOnceThereIsOne) {
    StartUp();
    MakeImportFolder();
    WritePng(ImportPath("a.png"), 4, 4, 90, 255);
    WritePng(ImportPath("b.png"), 4, 4, 90, 255);
    FakePlaces::Register(1, PortfolioPath());
    StartUp();
    ASSERT_EQ(importer.imported.size(), 1u);
    ASSERT_EQ(importer.failed.size(), 1u);
    const std::string waiting = importer.failed[0].hostName;
    importer.ReportOk(nullptr);
    const int32_t pictures = portfolio->CountPics();
    StartUp(); // an activation, still no room
    EXPECT_FALSE(importer.ReportListed()) << "told again while there is still no place";
    FakePlaces::free = 1; // the user cleared a slot
    StartUp();
    EXPECT_EQ(Names(importer.imported), std::set<std::string>{waiting})
        << "the file that waited for a place is not tried again";
    EXPECT_EQ(portfolio->CountPics(), pictures + 1);
    importer.ReportOk(nullptr);
    EXPECT_FALSE(fs::exists(ImportPath(waiting)));
}

} // namespace
