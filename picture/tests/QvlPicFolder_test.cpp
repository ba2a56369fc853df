/*
 * Checks how a picture is tied to its folder on disk: name and number are parsed from a folder
 * name, joined into one again, and written out by Save. The picture remembers the folder name it
 * last built, and BuildFolderPath itself moves the folder when name or number has changed since.
 * The folder tests therefore build the path once under the old name before changing it. They work
 * inside a test home folder and look at the disk for the result.
 */
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "picture/tests/QvlLayerTestUtil.h"

#include "host/testing/KivTestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace qvltest;

namespace {

TEST_F(LayerTest, NameAndNumberFromAFolderName) {
    // The suffix counts only when nothing but digits follows the last underscore: "Sunset_12a"
    // stays whole and "My_Big_Picture_3" splits at its third underscore. A suffix of 0 or of ten
    // digits is still cut from the name, but the picture keeps its number 7. Empty and null text
    // both give "NoName", and names are cut to 20 characters.
    struct Case {
        const char* text;
        const char* name;
        int32_t number; // the picture starts with 7
    } cases[] = {
        {"Sunset_12", "Sunset", 12},
        {"Sunset_12a", "Sunset_12a", 7},
        {"Sunset_0", "Sunset", 7},
        {"Sunset_", "Sunset_", 7},
        {"My_Big_Picture_3", "My_Big_Picture", 3},
        {"NoDigits", "NoDigits", 7},
        {"", "NoName", 7},
        {nullptr, "NoName", 7},
        {"abcdefghijklmnopqrstuvwxyz_5", "abcdefghijklmnopqrst", 5},
        {"Sunset_9999999999", "Sunset", 7}, // too many digits for a number
        {"Sunset_999999999", "Sunset", 999999999},
    };
    for (const Case& c : cases) {
        // A new picture for each case keeps the name and number of one case from showing up in the
        // next.
        c_QvlPic pic(4, 4);
        pic.number = 7;
        pic.SetNameFromFolder(c.text);
        pic.SetNumberFromFolder(c.text);
        EXPECT_STREQ(pic.GetName(), c.name) << (c.text ? c.text : "(null)");
        EXPECT_EQ(pic.number, c.number) << (c.text ? c.text : "(null)");
    }
}

TEST_F(LayerTest, TheFolderPathIsTheSafeNameAndTheNumber) {
    struct Case {
        const char* name;
        int32_t number;
        const char* path;
    } cases[] = {
        {"Sunset", 3, "/Sunset_3"},
        {"a/b:c", 12, "/a b c_12"},
        {"abcdefghijklmnopqrst", 1, "/abcdefghijklmnopqrst_1"},
        {"Neg", -2147483647 - 1, "/Neg_-2147483648"},
    };
    for (const Case& c : cases) {
        c_QvlPic pic(4, 4);
        // The name is copied straight into the field, past SetName, so the replacement of "/" and
        // ":" by spaces is shown to happen when the path is built.
        std::memcpy(pic.name, c.name, std::strlen(c.name) + 1);
        pic.number = c.number;
        std::string path;
        EXPECT_TRUE(pic.BuildFolderPath(&path));
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(pic.GetFolderName(), c.path);
    }
    c_QvlPic pic(4, 4);
    pic.SetName("abcdefghijklmnopqrstuvwxyz");
    pic.number = 2;
    std::string path;
    pic.BuildFolderPath(&path);
    EXPECT_EQ(path, "/abcdefghijklmnopqrst_2"); // cut to 20
}

struct FolderTest : LayerTest {
    KivTestHome home;
    std::unique_ptr<c_QvlPic> owner;
    c_QvlPic* pic = nullptr;
    void SetUp() override {
        LayerTest::SetUp();
        owner = std::make_unique<c_QvlPic>(4, 4);
        pic = owner.get();
    }
    void TearDown() override {
        // The picture is destroyed before the base fixture is torn down; pic must not be used
        // after this.
        owner.reset();
        LayerTest::TearDown();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(home.Path(name)); }
    void MakeFolderWithFile(const std::string& name) {
        std::filesystem::create_directory(home.Path(name));
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // disk before the test goes on.
        std::ofstream(home.Path(name + "/Pic.Head")) << "x";
    }
};

TEST_F(FolderTest, RenamingThePictureRenamesItsFolderOnce) {
    pic->SetName("Sunset");
    pic->number = 3;
    std::string path;
    // This call makes the picture remember "/Sunset_3". It creates no folder, so the next line
    // makes one by hand for the rename to move.
    pic->BuildFolderPath(&path);
    MakeFolderWithFile("Sunset_3");
    pic->SetName("Dawn");
    EXPECT_TRUE(pic->BuildFolderPath(&path));
    EXPECT_EQ(path, "/Dawn_3");
    EXPECT_FALSE(Exists("Sunset_3"));
    EXPECT_TRUE(Exists("Dawn_3/Pic.Head"));
    // Again with the same name and number: nothing changes.
    EXPECT_TRUE(pic->BuildFolderPath(&path));
    EXPECT_EQ(path, "/Dawn_3");
    EXPECT_TRUE(Exists("Dawn_3/Pic.Head"));
    // A new number renames it too.
    pic->number = 4;
    EXPECT_TRUE(pic->BuildFolderPath(&path));
    EXPECT_TRUE(Exists("Dawn_4/Pic.Head"));
}

TEST_F(FolderTest, AFailedRenameKeepsTheOldFolderName) {
    pic->SetName("Sunset");
    pic->number = 3;
    std::string path;
    pic->BuildFolderPath(&path);
    MakeFolderWithFile("Sunset_3");
    MakeFolderWithFile("Dawn_3"); // another picture's folder, not empty: the move fails
    pic->SetName("Dawn");
    EXPECT_FALSE(pic->BuildFolderPath(&path));
    // Even when the call returns false the path is filled in, with the old folder that still holds
    // the picture's files.
    EXPECT_EQ(path, "/Sunset_3");
    EXPECT_EQ(pic->GetFolderName(), "/Sunset_3");
    EXPECT_TRUE(Exists("Sunset_3/Pic.Head"));
}

TEST_F(FolderTest, AFolderNeverMadeTakesTheNewName) {
    pic->SetName("Sunset");
    pic->number = 3;
    std::string path;
    pic->BuildFolderPath(&path);
    pic->SetName("Dawn");
    // With no old folder on disk there is nothing to move, so the new name is taken and the call
    // succeeds.
    EXPECT_TRUE(pic->BuildFolderPath(&path));
    EXPECT_EQ(path, "/Dawn_3");
}

TEST_F(FolderTest, EnterFolderGoesIntoThePictureFolderOfThePortfolio) {
    EXPECT_FALSE(pic->EnterFolder(true)); // no portfolio
    c_QvlPortfolio portfolio;
    pic->portfolio = &portfolio;
    pic->SetName("Sunset");
    pic->number = 3;
    const std::string base = "Documents/DuvaruzOdazodi_Stuff/Portfolio/";
    // The argument says whether the folder may be created: with false, a folder that does not
    // exist makes the call fail.
    EXPECT_FALSE(pic->EnterFolder(false)); // nothing made yet
    ASSERT_TRUE(pic->EnterFolder(true));
    EXPECT_EQ(KivHost_CurrentFolder(), home.Path(base + "Sunset_3"));
    pic->SetName("Dawn");
    // False is enough here because the existing folder is renamed on the way in, so nothing has to
    // be created.
    ASSERT_TRUE(pic->EnterFolder(false));
    EXPECT_EQ(KivHost_CurrentFolder(), home.Path(base + "Dawn_3"));
    EXPECT_FALSE(Exists(base + "Sunset_3"));
}

} // namespace

namespace {

TEST_F(FolderTest, SaveWritesTheHeaderWhenDirtyAndTheLayers) {
    c_QvlPortfolio portfolio;
    pic->portfolio = &portfolio;
    pic->SetName("Sunset");
    pic->number = 1;
    c_QvlLayer* l = pic->NewGfxLayer();
    ASSERT_NE(l, nullptr);
    const std::string folder = "Documents/DuvaruzOdazodi_Stuff/Portfolio/Sunset_1/";
    char map[32];
    // Layer files are named by the id padded to ten digits, so id 5 gives "0000000005.LayMap".
    std::snprintf(map, sizeof(map), "%010u.LayMap", l->id);
    // The header is written although layers are skipped, and writing it clears the dirty flag that
    // the next save depends on.
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kSkip, QvlUnload::kKeep));
    EXPECT_EQ(pic->dirty, 0);
    EXPECT_TRUE(Exists(folder + "Pic.Head"));
    EXPECT_FALSE(Exists(folder + map)); // layers skipped
    // The header is removed so that its absence after the second save proves that it was not
    // written again.
    std::filesystem::remove(home.Path(folder + "Pic.Head"));
    ASSERT_TRUE(pic->Save(QvlSaveLayers::kWrite, QvlUnload::kUnload));
    EXPECT_FALSE(Exists(folder + "Pic.Head")); // not dirty: no header written
    EXPECT_TRUE(Exists(folder + map));
    // Unloading releases the layer's pixels and the picture's thumbnail textures once the layer
    // file has been written.
    EXPECT_EQ(l->pixels, nullptr);
    EXPECT_EQ(pic->thumbTextures, nullptr);
}

} // namespace
