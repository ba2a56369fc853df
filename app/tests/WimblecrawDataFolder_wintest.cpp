// The real program started with an incomplete copy of its Data folder, under a fresh home.
// Without a usable glyph strip of either font (missing, empty, cut short) it says which file,
// naming the folder, on standard error and in its own box, and ends with 1 once the box is
// answered, having made nothing in the home. A missing sound or texture is told once and the
// program runs.
#include <gtest/gtest.h>

#include "app/tests/WimblecrawSecondStart.h"
#include "host/testing/HostXTest.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every entry under `root`, one a line.
std::string Entries(const std::string& root) {
    std::string all;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        all += it->path().string() + "\n";
    return all;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class DataFolder : public ::testing::Test {
public:
    std::string Data(const char* name) const { return data_ + "/" + name; }
    // A strip whose data ends before its last row: most of its cells would decode flat.
    void CutToATenth(const char* name) const {
        const std::string whole = KivTestHome::Get(Data(name));
        KivTestHome::Put(Data(name), whole.substr(0, whole.size() / 10));
    }

protected:
    // A fresh copy of the program's Data folder, outside the home, as the program's.
    void SetUp() override {
        data_ = KivTest_MakeTempFolder("wimblecraw-data");
        ASSERT_FALSE(data_.empty());
        fs::copy(std::string(KIV_SOURCE_DIR) + "/resources/Data", data_);
        setenv("KIV_DATA_DIR", data_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(data_, ec);
    }
    std::string ErrorFile(const char* name) const {
        return std::string(KIV_BINARY_DIR) + "/" + name;
    }
    KivTestHome home;
    std::string data_;
};

} // namespace

TEST_F(DataFolder, WithoutAFontTheStartSaysWhichFileInABoxAndEndsBeforeTouchingTheHome) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const DataFolder&)> damage;
        const char* told; // behind the file's name and the folder's
    };
    const Case kCases[] = {
        {"font.jpg deleted", "font.jpg",
         [](const DataFolder& t) { fs::remove(t.Data("font.jpg")); }, "is missing"},
        {"icons.jpg left empty", "icons.jpg",
         [](const DataFolder& t) { KivTestHome::Put(t.Data("icons.jpg"), ""); },
         "cannot be read or is damaged"},
        {"font.jpg cut to a tenth of its bytes", "font.jpg",
         [](const DataFolder& t) { t.CutToATenth("font.jpg"); }, "cannot be read or is damaged"},
        {"icons.jpg cut to a tenth of its bytes", "icons.jpg",
         [](const DataFolder& t) { t.CutToATenth("icons.jpg"); }, "cannot be read or is damaged"},
        {"a folder at font.jpg", "font.jpg",
         [](const DataFolder& t) {
             fs::remove(t.Data("font.jpg"));
             fs::create_directory(t.Data("font.jpg"));
         },
         "cannot be read or is damaged"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data_);
        fs::copy(std::string(KIV_SOURCE_DIR) + "/resources/Data", data_);
        c.damage(*this);
        const std::string errPath = ErrorFile("wimblecraw_data_folder_stderr.txt");
        const pid_t pid = KivTest_SpawnProgram(errPath);
        ASSERT_GT(pid, 0);
        const unsigned long box = KivTest_WaitForFocusedBox(pid);
        const bool boxed = box != 0;
        if (boxed) KivTest_GrabBox(box, "wimblecraw_data_folder_box.png");
        if (boxed) KivTest_Shell("xdotool key Return");
        const int status = KivTest_WaitForExit(pid);
        KivTest_EndIfRunning(pid);
        const std::string told = KivTestHome::Get(errPath);
        EXPECT_TRUE(boxed) << "no box told the user why nothing can be read";
        EXPECT_EQ(status, 1) << "the start did not end with 1 (-1: it ran on)";
        EXPECT_NE(told.find(std::string(c.file) + " in the Data folder " + data_ + " " + c.told),
                  std::string::npos)
            << "standard error does not name the file and the folder: " << told;
        EXPECT_EQ(Entries(home.Root()), "") << "the start touched the home";
    }
}

TEST_F(DataFolder, AMissingSoundOrTextureIsToldOnceAndTheProgramRuns) {
    fs::remove(Data("Klink.WAV"));
    fs::remove(Data("pg128.bin"));
    const std::string errPath = ErrorFile("wimblecraw_data_folder_partial_stderr.txt");
    const pid_t pid = KivTest_SpawnProgram(errPath);
    ASSERT_GT(pid, 0);
    EXPECT_NE(KivTest_WaitForWindow("Wimblecraw"), 0u) << KivTestHome::Get(errPath);
    const std::string inData = " in the Data folder " + data_ + " is missing";
    // Told when loaded, before the first frames.
    KivTest_WaitFor("the missing files told", [&] {
        const std::string told = KivTestHome::Get(errPath);
        return told.find("Klink.WAV" + inData) != std::string::npos &&
               told.find("pg128.bin" + inData) != std::string::npos;
    });
    EXPECT_EQ(KivTest_WaitForExit(pid, 0), -1) << "the program ended";
    kill(pid, SIGTERM);
    EXPECT_EQ(KivTest_WaitForExit(pid), 0);
    KivTest_EndIfRunning(pid);
    const std::string told = KivTestHome::Get(errPath);
    EXPECT_EQ(Count(told, "Klink.WAV" + inData), 1u)
        << "the missing sound is not told once, naming the Data folder: " << told;
    EXPECT_EQ(Count(told, "pg128.bin" + inData), 1u)
        << "the missing texture file is not told once, naming the Data folder: " << told;
    EXPECT_EQ(told.find("does not start"), std::string::npos) << told;
}
