// Which glyph strips of a Data folder cannot serve the fonts: a missing file, one that is no
// baseline JPEG, one cut short, one whose width is no cell side, one of fewer cells than its
// font's map draws; and the fonts cut from the strips the start's check decoded.
#include "app/WimblecrawApp.h"

#include "host/HostImage.h"
#include "host/testing/KivTestHome.h"
#include "ui/KivFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A black strip of `cells` cells of side `side`, as a JPEG.
void PutStrip(const std::string& path, int32_t side, int32_t cells) {
    const std::vector<uint8_t> argb(size_t(side) * size_t(side) * size_t(cells) * 4, 0);
    ASSERT_TRUE(
        KivHost_WriteImage(path, kKivHostImageJpeg, side, side * cells, argb.data(), false, 0.9f));
}

// The file's first tenth of its bytes in place of the whole.
void CutToATenth(const std::string& path) {
    const std::string whole = KivTestHome::Get(path);
    KivTestHome::Put(path, whole.substr(0, whole.size() / 10));
}

std::string Described(const std::vector<wimblecraw::DataFileLack>& lacks) {
    std::string all;
    for (const auto& l : lacks) all += std::string(l.name) + " " + l.trouble + "; ";
    return all;
}

} // namespace

TEST(DataCheck, EachStripThatCannotServeItsFontIsNamedWithWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<void(const std::string& data)> damage;
        const char* expected;
    };
    const Case kCases[] = {
        {"the whole Data folder", [](const std::string&) {}, ""},
        {"font.jpg missing", [](const std::string& d) { fs::remove(d + "/font.jpg"); },
         "font.jpg is missing; "},
        {"font.jpg of 10 cells", [](const std::string& d) { PutStrip(d + "/font.jpg", 64, 10); },
         "font.jpg cannot be read or is damaged; "},
        {"font.jpg cut to a tenth", [](const std::string& d) { CutToATenth(d + "/font.jpg"); },
         "font.jpg cannot be read or is damaged; "},
        {"icons.jpg cut to a tenth", [](const std::string& d) { CutToATenth(d + "/icons.jpg"); },
         "icons.jpg cannot be read or is damaged; "},
        {"icons.jpg 30 pixels wide",
         [](const std::string& d) { PutStrip(d + "/icons.jpg", 30, kKivIconFontCells); },
         "icons.jpg cannot be read or is damaged; "},
        {"icons.jpg no picture, font.jpg missing",
         [](const std::string& d) {
             KivTestHome::Put(d + "/icons.jpg", "not a picture");
             fs::remove(d + "/font.jpg");
         },
         "font.jpg is missing; icons.jpg cannot be read or is damaged; "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        KivTestHome home;
        const std::string data = home.Path("Data");
        fs::copy(std::string(KIV_SOURCE_DIR) + "/resources/Data", data);
        c.damage(data);
        EXPECT_EQ(Described(wimblecraw::FontsLackingIn(data)), c.expected);
    }
}

// Each strip is read and decoded once per start: the fonts are cut from what the check kept.
TEST(DataCheck, TheFontsAreCutFromTheStripsTheStartsCheckDecoded) {
    KivTestHome home;
    const std::string data = home.Path("Data");
    fs::copy(std::string(KIV_SOURCE_DIR) + "/resources/Data", data);
    const char* saved = std::getenv("KIV_DATA_DIR");
    const std::string before = saved ? saved : "";
    setenv("KIV_DATA_DIR", data.c_str(), 1);
    EXPECT_TRUE(wimblecraw::DataFolderServesTheStart());
    // The files gone after the check: only what it decoded can give the fonts their cells.
    fs::remove(data + "/font.jpg");
    fs::remove(data + "/icons.jpg");
    cKiv_Font text, icons;
    wimblecraw::LoadFontStrips(&text, &icons);
    EXPECT_EQ(text.CellCount(), KivFont_TextCellCount())
        << "the text font was not cut from the strip the check decoded";
    EXPECT_EQ(icons.CellCount(), kKivIconFontCells)
        << "the icon font was not cut from the strip the check decoded";
    // Kept for that one load: a later one reads the files, here gone.
    cKiv_Font again;
    wimblecraw::LoadFontStrips(&again, nullptr);
    EXPECT_EQ(again.CellCount(), 0) << "the check's strips were kept after the fonts were cut";
    if (saved)
        setenv("KIV_DATA_DIR", before.c_str(), 1);
    else
        unsetenv("KIV_DATA_DIR");
}
