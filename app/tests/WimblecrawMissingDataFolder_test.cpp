// A start whose drawings' folder cannot be reached or made: ~/.local/share a link to a drive
// that is not there, a file where a folder of HOME goes, a HOME that may not be written, HOME
// unset. The start tells it once, naming what is in the way and what to do, and nothing says
// the drawing is kept; once the drive is back, the new drawing is saved in a folder and under
// an id of its own, and the drawings already on the drive stay as they were.
#include "app/WimblecrawApp.h"
#include "app/tests/WimblecrawPortfolioScene.h"

#include "host/HostFiles.h"
#include "host/HostFolders.h"
#include "host/testing/KivTestDiskFaults.h"
#include "picture/QvlSaveFailure.h"
#include "picture/QvlUndo.h"
#include "platform/KivGrund.h"
#include "ui/KivDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;

constexpr char kPortfolio[] = ".local/share/Kivlane/Wimblecraw_Stuff/Portfolio";

std::string Shown() {
    const char* text = KivWindowInfo_LastTextForTests();
    return text ? text : "";
}

// The current layer painted over a rectangle as a tool paints it, with its undo step.
void Stroke(c_QvlPic* pic, int32_t x, int32_t w, float v) {
    c_QvlLayer* l = pic->currentLayer;
    l->Pack(false);
    l->GetBackup();
    float* p = KivHandle_Ptr<float>(l->pixels);
    for (int32_t j = 0; j < l->height; ++j)
        for (int32_t i = x; i < x + w; ++i) {
            float* px = p + (int64_t(j) * l->width + i) * 4;
            px[0] = px[1] = px[2] = v, px[3] = 1.0f;
        }
    l->AddChangedRect(x, 0, w, l->height);
    pic->undo->AddStep(kQvlUndoRect, 0);
    l->CommitChanges();
}

class MissingDataFolder : public WimblecrawPortfolio {
public:
    std::string HomePath(const std::string& rel) const { return home.Path(rel); }
    void SetUp() override {
        WimblecrawPortfolio::SetUp();
        KivGrund_ResetForTests();
        QvlUndo_ResetForTests();
        Restart();
    }
    void TearDown() override {
        KivHost_SetAccountHomeForTests("");
        QvlUndo_ResetForTests();
        KivGrund_ResetForTests();
        WimblecrawPortfolio::TearDown();
    }
    void Restart() {
        NewProcess();
        // As a process starts: in a folder that is there, whose free space the start measures
        // when the drawings' folder cannot be reached.
        KivHost_SetCurrentFolder(home.Root());
    }
    void StartUp() {
        portfolio->startupCounter = -1;
        portfolio->StartupStep(nullptr);
        portfolio->StartupStep(nullptr);
    }
    // A first run that leaves drawings with a stroke each on disk; their unique ids.
    std::vector<int32_t> SavedDrawings(int n) {
        std::vector<int32_t> ids;
        StartUp();
        for (int i = 0; i < n; ++i) {
            c_QvlPic* pic = i == 0 ? portfolio->currentPic : portfolio->NewDefaultPic();
            if (!pic) return ids;
            Stroke(pic, 0, 8, 0.2f + 0.1f * float(i));
            ids.push_back(pic->uniqueId);
        }
        EXPECT_TRUE(portfolio->SaveHeader(true));
        portfolio->ClearAllUndo(); // as the quit does
        return ids;
    }
    // ~/.local/share moved to a drive and linked there, then the drive taken away.
    std::string UnplugDrive() {
        fs::create_directories(home.Path("drive"));
        fs::rename(home.Path(".local/share"), home.Path("drive/share"));
        fs::create_directory_symlink(home.Path("drive/share"), home.Path(".local/share"));
        fs::rename(home.Path("drive"), home.Path("drive.away"));
        return home.Path(".local/share");
    }
    void PlugDriveIn() { fs::rename(home.Path("drive.away"), home.Path("drive")); }
    std::string Portfolio(const std::string& rel = "") const {
        return home.Path(std::string(kPortfolio) + (rel.empty() ? "" : "/" + rel));
    }
};

// Each way the folder is out of reach: told once at the start, with the path of what is in
// the way and what to do (HOME by name where it is unset); the first stroke's undo step,
// which fails for the same reason, tells nothing more; and no message says the drawing is
// kept.
TEST_F(MissingDataFolder, TheStartTellsOnceThatTheDrawingCannotBeSavedAndWhy) {
    struct Case {
        const char* what;
        std::function<std::string(MissingDataFolder&)> make; // what is in the way
        KivFilFailure reason;
        bool homeUnset;
        const char* advice;
    } cases[] = {
        {"~/.local/share a link to a drive that is not there",
         [](MissingDataFolder& t) {
             t.SavedDrawings(1);
             t.Restart();
             return t.UnplugDrive();
         },
         KivFilFailure::kMissing, false, "Please connect that drive or mend the link"},
        {"a file where ~/.local goes",
         [](MissingDataFolder& t) {
             KivTestHome::Put(t.HomePath(".local"), "in the way");
             return t.HomePath(".local");
         },
         KivFilFailure::kNotAFolder, false, "Please move that file away"},
        // Root writes anywhere but into the system's own folders.
        {"a HOME that may not be written",
         [](MissingDataFolder&) {
             setenv("HOME", "/sys/kiv-no-home", 1);
             unsetenv("XDG_DATA_HOME");
             return std::string("/sys");
         },
         KivFilFailure::kDenied, false, "Please make the folder writable"},
        {"HOME unset, the account's home a file",
         [](MissingDataFolder& t) {
             KivTestHome::Put(t.HomePath("account"), "not a folder");
             KivHost_SetAccountHomeForTests(t.HomePath("account"));
             unsetenv("HOME");
             unsetenv("XDG_DATA_HOME");
             return t.HomePath("account");
         },
         KivFilFailure::kNotAFolder, true, "with HOME set to your home folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(home.Root())) fs::remove_all(e.path());
        setenv("HOME", home.Root().c_str(), 1);
        setenv("XDG_DATA_HOME", home.Path(".local/share").c_str(), 1);
        KivHost_SetAccountHomeForTests("");
        QvlUndo_ResetForTests();
        Restart();
        const std::string inTheWay = KivHost_Utf8ToMacRoman(c.make(*this));
        ASSERT_FALSE(HasFatalFailure());
        StartUp();
        ASSERT_NE(portfolio->currentPic, nullptr) << "an empty drawing to draw on";
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1);
        const std::string told = Shown();
        EXPECT_EQ(told, QvlSaveFailure_StartMessage(c.reason, inTheWay, c.homeUnset));
        EXPECT_NE(told.find(QvlSaveFailure_ShownPath(inTheWay)), std::string::npos) << told;
        EXPECT_NE(told.find(c.advice), std::string::npos) << told;
        EXPECT_EQ(told.find("HOME") != std::string::npos, c.homeUnset) << told;
        EXPECT_EQ(told.find("kept"), std::string::npos) << told;
        Stroke(portfolio->currentPic, 0, 4, 0.9f);
        EXPECT_EQ(KivWindowInfo_OpenCountForTests(), 1) << "told again: " << Shown();
    }
}

// The drive back after a start without it: the quit's save never writes into a drawing's
// folder that this run did not make or read. The new drawing, and a picture added beside it,
// take numbers and ids that nothing on the drive holds; the slot list follows; the drawings
// on the drive are left byte for byte and all of them are there at the next start.
TEST_F(MissingDataFolder, OnceTheDriveIsBackTheNewDrawingTakesAFolderAndAnIdOfItsOwn) {
    const std::vector<int32_t> onDrive = SavedDrawings(2);
    ASSERT_EQ(onDrive.size(), 2u);
    const auto before = KivTest_SubfolderFiles(Portfolio());
    Restart();
    UnplugDrive();
    StartUp();
    c_QvlPic* drawn = portfolio->currentPic;
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(WipSlots::ids[0], drawn->uniqueId);
    Stroke(drawn, 10, 6, 0.7f);
    PlugDriveIn();
    // An imported picture is added before the drawing left is saved.
    c_QvlPic* added = portfolio->NewPic("Test", 48, 32, kQvlPicAtEnd);
    ASSERT_NE(added, nullptr);
    WimblecrawPortfolio::Draw(added->NewGfxLayer(), true);
    ASSERT_TRUE(portfolio->SelectPic(drawn)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    Stroke(drawn, 20, 6, 0.8f);
    ASSERT_TRUE(portfolio->SaveHeader(true)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());

    const std::set<int32_t> ids = {onDrive[0], onDrive[1], drawn->uniqueId, added->uniqueId};
    EXPECT_EQ(ids.size(), 4u) << "an id the drive held was taken again";
    EXPECT_EQ(WipSlots::ids[0], drawn->uniqueId) << "the slot lost the drawing";
    EXPECT_NE(drawn->GetFolderName(), added->GetFolderName());
    for (const auto& [file, bytes] : before) {
        const auto now = KivTest_SubfolderFiles(Portfolio());
        if (file.rfind("Portfolio_Data/", 0) == 0) continue; // the list of drawings is rewritten
        EXPECT_TRUE(now.count(file) && now.at(file) == bytes) << file << " changed";
    }
    for (const char* folder : {"Noname_1", "Noname_2"}) {
        std::error_code ec;
        EXPECT_TRUE(!fs::exists(Portfolio(std::string(folder) + "/Undo"), ec) ||
                    fs::is_empty(Portfolio(std::string(folder) + "/Undo"), ec))
            << "an undo step went into " << folder;
    }

    Restart();
    StartUp();
    EXPECT_EQ(portfolio->CountPics(), 4);
    for (int32_t id : ids) EXPECT_NE(portfolio->FindPic(id), nullptr) << id;
}

} // namespace
