// The drawings' folder, or a folder above it, moved from under a run that holds its locks:
// no save goes into whatever stands at the path now (nothing, the path made again, another
// run's folders, a copy put back), each fails naming the folder that moved, and the strokes
// stay; the settings are written while the data folder's lock still stands at its path, and
// refused where it moved too. Once the folder is put back, the drawing is saved whole with
// every stroke.
#include "app/tests/WimblecrawMovedFolders.h"
#include "app/tests/WimblecrawPortfolioScene.h"

#include "host/HostText.h"
#include "picture/QvlSaveFailure.h"
#include "picture/tests/QvlSaveFailurePrint.h"
#include "platform/KivGrund.h"
#include "ui/tests/KivTestDesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// What stands at the path once the folder moved.
enum class AtThePath { Nothing, AnotherRun, ACopy };

struct Case {
    const char* name;
    KivMovedFolder moved;
    AtThePath there;
    bool settingsSaved; // the data folder's lock still stands at its path
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class MovedFolders : public WimblecrawPortfolio, public ::testing::WithParamInterface<Case> {
public:
    KivScriptedHost host;
    void SetUp() override {
        WimblecrawPortfolio::SetUp();
        Launch(&host);
        // The locks the program takes before its launch reads any file.
        KivGrund_SetSingleRun(kKivFolder_AppSupport2, wimblecraw::kSettingsFolder, "Wimblecraw");
        KivGrund_SetSingleRunDrawings(kKivFolder_AppSupport, wimblecraw::kPortfolioFolder);
        ASSERT_TRUE(KivGrund_TakeRunLock());
        Restart();
    }
    void TearDown() override {
        KivGrund_ReleaseRunLock();
        KivGrund_SetSingleRun(-1, "", "");
        KivGrund_SetSingleRunDrawings(-1, "");
        KivTest_DeleteDesktop();
        Unlaunch();
        WimblecrawPortfolio::TearDown();
    }
    void Restart() {
        NewProcess();
        KivHost_SetCurrentFolder(home.Root());
    }
    // A stroke as one opaque pixel at `x` of the first row of the top layer.
    static void Paint(c_QvlPic* pic, int32_t x) {
        c_QvlLayer* l = pic->GetTopLayer();
        l->Pack(false);
        KivHandle_Ptr<float>(l->pixels)[4 * x + 3] = 1.0f;
        l->SetChanged(true);
        l->Pack(true);
    }
    static bool Painted(c_QvlPic* pic, int32_t x) {
        c_QvlLayer* l = pic->GetTopLayer();
        l->Pack(false);
        return KivHandle_Ptr<float>(l->pixels)[4 * x + 3] > 0.0f;
    }
};

} // namespace

TEST_P(MovedFolders, NoSaveGoesWhereTheFolderWasAndOnceItIsBackEveryStrokeIsSaved) {
    const Case& c = GetParam();
    const std::string share = home.Path(".local/share");
    const std::string folder = share + "/" + c.moved.folder;
    StartUpWithSettings();
    c_QvlPic* pic = portfolio->currentPic;
    ASSERT_NE(pic, nullptr);
    Paint(pic, 1);
    ASSERT_TRUE(portfolio->SaveHeader(false)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    ASSERT_TRUE(wimblecraw::SaveSettings());
    Paint(pic, 2);

    fs::rename(folder, folder + ".moved");
    if (c.there == AtThePath::AnotherRun) {
        KivTestHome::Put(share + "/Kivlane/Wimblecraw_Stuff/Portfolio/Noname_1/Pic.Head", "its");
        KivTestHome::Put(share + "/Kivlane/Wbc/DATA2.BIN", "its");
    }
    if (c.there == AtThePath::ACopy)
        fs::copy(folder + ".moved", folder, fs::copy_options::recursive);
    std::map<std::string, std::string> before = KivTest_Tree(share);

    EXPECT_FALSE(portfolio->SaveHeader(false)) << "a save went into the folder at the path";
    const QvlSaveFailure failure = portfolio->LastSaveFailure();
    EXPECT_EQ(failure.picture, "Drawing 1");
    EXPECT_EQ(failure.reason, KivFilFailure::kMoved) << QvlSaveFailure_Lines(failure);
    EXPECT_EQ(failure.inTheWay, KivHost_Utf8ToMacRoman(folder)) << "not the folder that moved";
    EXPECT_TRUE(Painted(pic, 2)) << "the stroke not saved was dropped";
    EXPECT_EQ(wimblecraw::SaveSettings(), c.settingsSaved);
    if (!c.settingsSaved) {
        const QvlSaveFailure settings = wimblecraw::SettingsFailure();
        EXPECT_EQ(settings.reason, KivFilFailure::kMoved);
        EXPECT_EQ(settings.inTheWay, KivHost_Utf8ToMacRoman(folder));
    }
    std::map<std::string, std::string> after = KivTest_Tree(share);
    // The settings' own folder, where they are written.
    if (c.settingsSaved)
        for (auto* tree : {&before, &after})
            std::erase_if(
                *tree, [](const auto& entry) { return entry.first.rfind("Kivlane/Wbc", 0) == 0; });
    EXPECT_TRUE(after == before) << "something was written at the moved folder's path or into it";

    if (c.there != AtThePath::Nothing) fs::remove_all(folder);
    fs::rename(folder + ".moved", folder);
    EXPECT_TRUE(portfolio->SaveHeader(true)) << QvlSaveFailure_Lines(portfolio->LastSaveFailure());
    EXPECT_TRUE(wimblecraw::SaveSettings());
    Restart();
    StartUpWithSettings();
    ASSERT_NE(portfolio->currentPic, nullptr);
    EXPECT_EQ(portfolio->CountPics(), 1);
    EXPECT_TRUE(Painted(portfolio->currentPic, 1));
    EXPECT_TRUE(Painted(portfolio->currentPic, 2)) << "the stroke made while it was away is lost";
}

namespace {

const Case kCases[] = {
    {"ItsParentMoved", kKivMovedStuff, AtThePath::Nothing, true},
    {"KivlaneMoved", kKivMovedKivlane, AtThePath::Nothing, false},
    {"KivlaneMovedAndAnotherRunThere", kKivMovedKivlane, AtThePath::AnotherRun, false},
    {"ReplacedByACopy",
     {"the drawings' folder replaced by a copy", "Kivlane/Wimblecraw_Stuff/Portfolio"},
     AtThePath::ACopy,
     true},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(, MovedFolders, ::testing::ValuesIn(kCases), CaseName);
