#include "foundation/KivFil.h"
#include "foundation/KivImage.h"
#include "host/testing/KivTestHome.h"
#include "host/HostImage.h"
#include "host/HostText.h"
#include "ui/KivFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(KIV_SOURCE_DIR) + "/resources/Data";

// The committed Data folder as the current folder, for reading only.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = KivHost_CurrentFolder();
        KivHost_SetCurrentFolder(kData);
    }
    void TearDown() override { KivHost_SetCurrentFolder(saved_); }
    // Both fonts with their maps and the committed strips.
    bool LoadFonts() {
        text_.SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
        icons_.SetGlyphs(KivFont_IconCharMap(), kKivFontMapFirst, kKivFontMapCount);
        return text_.LoadGlyphTextures("font.jpg") && icons_.LoadGlyphTextures("icons.jpg");
    }
    std::string saved_;
    cKiv_Font text_, icons_;
};

struct Decoded {
    int32_t width = 0, height = 0;
    bool ok = false;
};

Decoded DecodeWithOwnDecoder(const char* name) {
    KivImage image;
    KivImage_Init(&image);
    image.source = KivFil_ReadFile(name);
    Decoded d;
    if (!image.source) return d;
    d.ok = KivImage_DecodeJpeg(&image);
    d.width = image.width, d.height = image.height;
    KivHandle_Free(&image.source);
    KivHandle_Free(&image.pixels);
    return d;
}

TEST_F(DataFolder, EveryJpegDecodesWithTheEnginesDecoder) {
    struct Case {
        const char* name;
        int32_t width, height;
    } cases[] = {
        {"font.jpg", 64, 64 * KivFont_TextCellCount()},
        {"icons.jpg", 64, 64 * kKivIconFontCells},
        {"Material128.JPG", 128, 7 * 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = DecodeWithOwnDecoder(c.name);
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
    }
}

// Every part of every mapped character names a loaded cell with ink.
void ExpectInkForEveryMappedCharacter(const cKiv_Font& font) {
    for (int code = 0; code < 256; ++code) {
        const KivGlyphPart* part = font.Glyph(uint8_t(code)).parts;
        for (; part && part->cell; ++part) {
            SCOPED_TRACE(testing::Message() << "code " << code << " cell " << part->cell);
            const KivFontCell* cell = font.Cell(part->cell);
            ASSERT_NE(cell, nullptr);
            EXPECT_LT(cell->x0, cell->x1);
            EXPECT_LT(cell->y0, cell->y1);
            EXPECT_LT(cell->x0, 63.0f / 64); // not the box of an empty cell
        }
    }
}

TEST_F(DataFolder, StripsGiveTheCellsTheirMapsName) {
    ASSERT_TRUE(LoadFonts());
    cKiv_Font &text = text_, &icons = icons_;
    EXPECT_EQ(text.CellCount(), KivFont_TextCellCount());
    EXPECT_EQ(icons.CellCount(), kKivIconFontCells);
    ExpectInkForEveryMappedCharacter(text);
    ExpectInkForEveryMappedCharacter(icons);
    // Every printable ASCII character has a glyph.
    for (int c = 33; c < 127; ++c) EXPECT_NE(text.Glyph(uint8_t(c)).parts, nullptr) << c;
}

// Every character the interface's texts and icon labels use: printable ASCII, and of Mac
// Roman the bullet, the degree sign, the check mark and the copyright sign; the icon labels of
// the drawing application's column.
TEST_F(DataFolder, EveryCharacterTheTextsUseHasAGlyphWithInk) {
    ASSERT_TRUE(LoadFonts());
    cKiv_Font &text = text_, &icons = icons_;
    std::string used;
    for (int c = 33; c < 127; ++c) used += char(c);
    used += "\xA5\xA1\xC3\xA9";
    const std::string iconLabels = ".\xA5*<>@;!$#&012|ABCabc";
    for (auto [font, codes] : {std::pair{&text, used}, {&icons, iconLabels}}) {
        for (char code : codes) {
            const KivGlyphPart* part = font->Glyph(uint8_t(code)).parts;
            ASSERT_NE(part, nullptr) << int(uint8_t(code));
            for (; part->cell; ++part) {
                const KivFontCell* cell = font->Cell(part->cell);
                ASSERT_NE(cell, nullptr) << int(uint8_t(code));
                EXPECT_LT(cell->x0, cell->x1) << int(uint8_t(code));
            }
        }
    }
    // The check box's mark stands alone at the menu row's left, twice as high as the row's
    // text: one cell holding a tall mark, narrow enough not to cover the label's first letter.
    const KivGlyphEntry& check = text.Glyph(0xC3);
    ASSERT_NE(check.parts, nullptr);
    EXPECT_EQ(check.parts[1].cell, 0);
    const KivFontCell* mark = text.Cell(check.parts[0].cell);
    EXPECT_GT(mark->y1 - mark->y0, 0.5f);
    EXPECT_GT(check.advance, 0.3f);
    EXPECT_LT(check.advance, 0.5f);
}

TEST(TextFontMap, FixedRowsAndComposedGlyphs) {
    cKiv_Font font;
    font.SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
    cKiv_TextDisplay_SpriteQuad d;
    d.SetFont(&font);
    struct Row {
        uint8_t code;
        float advance;
    } rows[] = {{'!', 0.25f},    {'A', 0.82422f}, {'B', 0.63672f}, {'M', 0.92188f},
                {'a', 0.56641f}, {'i', 0.25f},    {'m', 0.82422f}, {'0', 0.60156f},
                {'1', 0.46875f}, {'@', 0.96484f}, {'-', 0.47266f}, {' ', 0.5f}};
    for (const Row& r : rows) EXPECT_FLOAT_EQ(d.GlyphAdvance(r.code), r.advance) << r.code;

    // 'Ä': the letter centred, the two dots over it.
    const KivGlyphPart* a = font.Glyph(0x80).parts;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[0].cell, 1);
    EXPECT_EQ(a[0].dx, 0);
    EXPECT_EQ(a[0].dy, 0);
    EXPECT_EQ(a[1].cell, 63);
    EXPECT_FLOAT_EQ(a[1].dx, -0.17578125f);
    EXPECT_FLOAT_EQ(a[1].dy, 0.60546875f);
    EXPECT_EQ(a[2].cell, 63);
    EXPECT_FLOAT_EQ(a[2].dx, 0.17578125f);
    EXPECT_EQ(a[3].cell, 0);
    // Baselines: x-height, descender and dot rows; 'l' is moved right.
    EXPECT_FLOAT_EQ(font.Glyph('x').parts[0].dy, -0.09765625f);
    EXPECT_FLOAT_EQ(font.Glyph('g').parts[0].dy, -0.2265625f);
    EXPECT_FLOAT_EQ(font.Glyph('.').parts[0].dy, -0.359375f);
    EXPECT_FLOAT_EQ(font.Glyph('l').parts[0].dx, 0.01953125f);
    EXPECT_EQ(font.Glyph(0xCA).parts, nullptr); // the no-break space has no glyph
}

TEST(FontCells, InkBoxesAndCellCounts) {
    // One ink pixel at column 5, row 7 of a 32-pixel cell; the second cell is empty.
    std::vector<uint8_t> coverage(32 * 32 * 2, 0);
    coverage[7 * 32 + 5] = 200;
    cKiv_Font font;
    ASSERT_TRUE(font.CutCells(coverage.data(), 32, 2));
    const KivFontCell* ink = font.Cell(1);
    EXPECT_FLOAT_EQ(ink->x0, 5 / 32.0f);
    EXPECT_FLOAT_EQ(ink->y0, 7 / 32.0f);
    EXPECT_FLOAT_EQ(ink->x1, 6 / 32.0f);
    EXPECT_FLOAT_EQ(ink->y1, 8 / 32.0f);
    const KivFontCell* empty = font.Cell(2);
    EXPECT_FLOAT_EQ(empty->x0, 31 / 32.0f);
    EXPECT_FLOAT_EQ(empty->y1, 1.0f);
    EXPECT_EQ(font.Cell(3), nullptr);
    EXPECT_EQ(font.Cell(0), nullptr);
    // A cell side that would skew the rows of an upload is refused.
    EXPECT_FALSE(font.CutCells(coverage.data(), 30, 2));
    EXPECT_EQ(font.CellCount(), 0);
}

TEST(FontCells, StripHeightCutIntoWholeCellsAndBadFilesGiveNone) {
    KivTestHome home;
    for (int32_t height : {3200, 3210}) {
        SCOPED_TRACE(height);
        const std::vector<uint8_t> argb(size_t(32) * height * 4, 0);
        ASSERT_TRUE(KivHost_WriteImage(home.Path("strip.jpg"), kKivHostImageJpeg, 32, height,
                                       argb.data(), false, 0.9f));
        cKiv_Font font;
        EXPECT_TRUE(font.LoadGlyphTextures("strip.jpg"));
        EXPECT_EQ(font.CellCount(), 100);
    }
    // Missing, not a JPEG, cut inside its headers or before its last row (its cells after the
    // cut would be flat): no cells; the characters still advance, draw nothing.
    KivTestHome::Put(home.Path("text.jpg"), "not a picture");
    const std::string whole = KivTestHome::Get(home.Path("strip.jpg"));
    KivTestHome::Put(home.Path("cut.jpg"), whole.substr(0, 30)); // inside its headers
    KivTestHome::Put(home.Path("short.jpg"), whole.substr(0, whole.size() - 3));
    for (const char* name : {"missing.jpg", "text.jpg", "cut.jpg", "short.jpg"}) {
        SCOPED_TRACE(name);
        cKiv_Font font;
        font.SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
        EXPECT_FALSE(font.LoadGlyphTextures(name));
        EXPECT_EQ(font.CellCount(), 0);
        cKiv_TextDisplay_SpriteQuad d;
        d.SetFont(&font);
        EXPECT_FLOAT_EQ(d.GlyphAdvance('A'), 0.82422f);
    }
    // A display without a font measures every character as half a glyph.
    cKiv_TextDisplay_SpriteQuad none;
    EXPECT_FLOAT_EQ(none.GlyphAdvance('A'), 0.5f);
}

TEST(IconFontMap, CellsAndAdvances) {
    cKiv_Font font;
    font.SetGlyphs(KivFont_IconCharMap(), kKivFontMapFirst, kKivFontMapCount);
    const std::pair<uint8_t, int32_t> some[] = {{0xA5, 1}, {'.', 2}, {'|', 15}, {'c', 21}};
    for (auto [code, cell] : some) {
        ASSERT_NE(font.Glyph(code).parts, nullptr);
        EXPECT_EQ(font.Glyph(code).parts[0].cell, cell);
        EXPECT_EQ(font.Glyph(code).parts[1].cell, 0);
        EXPECT_FLOAT_EQ(font.Glyph(code).advance, 1.0f);
    }
    int mapped = 0;
    for (int c = 0; c < 256; ++c) mapped += font.Glyph(uint8_t(c)).parts != nullptr;
    EXPECT_EQ(mapped, kKivIconFontCells);
}

uint32_t BE(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}
uint32_t LE(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

TEST(Resources, SoundsAndByteTexturesInTheLayoutsRead) {
    const std::string avr = KivTestHome::Get(kData + "/TARGET.AVR");
    ASSERT_GE(avr.size(), 128u);
    EXPECT_EQ(BE(avr, 12, 2), 0u);  // mono
    EXPECT_EQ(BE(avr, 14, 2), 16u); // 16-bit
    EXPECT_EQ(avr.size(), 128 + 2 * size_t(BE(avr, 26, 4)));
    EXPECT_GT(BE(avr, 22, 4), 8000u);

    const std::string wav = KivTestHome::Get(kData + "/Klink.WAV");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(LE(wav, 4, 4), wav.size() - 8); // nothing after the data
    EXPECT_EQ(LE(wav, 22, 2), 2u);
    EXPECT_EQ(LE(wav, 24, 4), 44100u);
    EXPECT_EQ(LE(wav, 34, 2), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    // Soft: it starts and ends near silence and never clips.
    const size_t frames = (wav.size() - 44) / 4;
    auto left = [&](size_t f) { return int16_t(LE(wav, 44 + 4 * f, 2)); };
    EXPECT_LT(std::abs(left(0)), 200);
    EXPECT_LT(std::abs(left(frames - 1)), 200);
    for (size_t f = 0; f < frames; ++f) ASSERT_LT(std::abs(left(f)), 32000);

    // Eight grey frames, each tiling: the wrap from the last row and column to the first
    // is no larger a step than the steps inside the frame.
    const std::string pg = KivTestHome::Get(kData + "/pg128.bin");
    ASSERT_EQ(pg.size(), 131072u);
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        auto at = [&](int x, int y) {
            return int(uint8_t(pg[size_t(frame) * 16384 + y * 128 + x]));
        };
        double inside = 0, wrap = 0;
        for (int i = 0; i < 128; ++i) {
            inside += std::abs(at(64, i) - at(63, i)) + std::abs(at(i, 64) - at(i, 63));
            wrap += std::abs(at(0, i) - at(127, i)) + std::abs(at(i, 0) - at(i, 127));
        }
        EXPECT_LE(wrap, 2 * inside + 256);
    }
}

} // namespace
