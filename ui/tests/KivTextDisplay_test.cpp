#include "ui/KivFont.h"
#include "ui/KivTextDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A display that records what it would draw. The base class gives every character the
// advance 1, so with height 1 a glyph is 1 wide and the spacing 0.2.
class Recorder : public cKiv_TextDisplay {
public:
    struct Glyph {
        uint8_t c;
        float x, y;
        uint32_t colour;
    };
    Recorder() { SetHeight(1), SetDepth(0), Reset(); }
    // As a back end does: every call starts from the display's own size.
    void Prepare() override {
        size_ = {height_, widthScale_, width_ * glyphWidthFactor_, width_ * spacingFactor_};
    }
    void ApplyColour(uint32_t colour) override {
        cKiv_TextDisplay::ApplyColour(colour);
        applied.push_back(colour);
    }
    void DrawGlyph(uint8_t c, float x, float y, float) override {
        glyphs.push_back({c, x, y, AppliedColour()});
    }
    std::string Drawn() const {
        std::string s;
        for (const Glyph& g : glyphs) s += char(g.c);
        return s;
    }
    using cKiv_TextDisplay::Reset;
    std::vector<uint32_t> applied;
    std::vector<Glyph> glyphs;
};

// A SpriteQuad display over a font whose map is given (no textures needed to measure).
struct FontDisplay {
    cKiv_Font font;
    cKiv_TextDisplay_SpriteQuad display;
    explicit FontDisplay(const KivGlyphEntry* map, float height = 1) {
        font.SetGlyphs(map, kKivFontMapFirst, kKivFontMapCount);
        display.SetFont(&font);
        display.SetHeight(height);
    }
};

const KivGlyphPart kOnePart[] = {{1, 0, 0}, {0, 0, 0}};
// Advance 1 for every code from 33 on.
const KivGlyphEntry* UnitMap() {
    static KivGlyphEntry map[kKivFontMapCount];
    for (KivGlyphEntry& e : map) e = {1.0f, kOnePart};
    return map;
}

TEST(TextMarkup, TableOfByteStrings) {
    constexpr uint32_t kMain = 0xFFFFFF;
    struct Case {
        std::string bytes;
        std::string chars;             // characters returned before the end
        std::vector<uint32_t> colours; // colours applied while reading (drawing)
        float height;                  // current height after reading
    } cases[] = {
        {"ab", "ab", {}, 1},
        {"a\nb", "ab", {}, 1},
        {"a\rb", "a\rb", {}, 1},
        {"\xA4x", "\xA4x", {}, 1},
        {"\xA4\xA4Zx", "\xA4x", {}, 1},
        {"\xA4\xA4HLa", "a", {}, 2},
        {"\xA4\xA4HMa\xA4\xA4h", "a", {}, 1},
        {"\xA4\xA4Hqa", "a", {}, 1}, // a code outside the table
        {"\xA4\xA4Hla", "a", {}, 0.5f},
        {"\xA4\xA4P\x03x", "x", {0x0000FF}, 1},
        {"\xA4\xA4P\x0Ax", "x", {}, 1}, // palette index above 9: ignored
        {std::string("\xA4\xA4"
                     "C\xFF\x00\x00\xA4\xA4"
                     "0Blue",
                     13),
         "Blue",
         {0xFF0000},
         1},
        {"\xA4\xA4P\x01r\xA4\xA4"
         "cx",
         "rx",
         {0xFF0000, kMain},
         1},
        {"\xA4\xA4WLa", "a", {}, 1},
        // Mark-up at the end of the text: an operand or command of 0 ends it.
        {"a\xA4\xA4H", "a", {}, 1},
        {"a\xA4\xA4W", "a", {}, 1},
        {"a\xA4\xA4P", "a", {}, 1},
        {"a\xA4\xA4", "a", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Recorder r;
        // The buffer holds the bytes and one terminator, nothing more: a read past it is
        // caught by the address sanitizer.
        std::vector<char> buffer(c.bytes.begin(), c.bytes.end());
        buffer.push_back(0);
        const char* p = buffer.data();
        std::string got;
        while (uint8_t ch = r.ReadChar(p, true)) got += char(ch);
        EXPECT_EQ(got, c.chars);
        EXPECT_EQ(r.applied, c.colours);
        EXPECT_FLOAT_EQ(r.Size().height, c.height);
        EXPECT_EQ(p, buffer.data() + buffer.size()); // one past the terminator
    }
}

TEST(TextMarkup, ColourBytesMayBeZeroButTheEndOfTheBufferHolds) {
    Recorder r;
    // A colour command whose three bytes are cut by the end of the buffer.
    for (size_t cut = 3; cut <= 6; ++cut) {
        SCOPED_TRACE(cut);
        std::vector<char> buffer = {'a', '\xA4', '\xA4', 'C', '\0', '\0', '\0'};
        buffer.resize(cut + 1);
        const char* end = buffer.data() + buffer.size();
        const char* p = buffer.data();
        EXPECT_EQ(r.ReadChar(p, true, end), 'a');
        EXPECT_EQ(r.ReadChar(p, true, end), 0);
        EXPECT_LE(p, end);
    }
    // The whole command inside the buffer: black is applied, then the text goes on.
    const char text[] = "\xA4\xA4"
                        "C\0\0\0x";
    const char* p = text;
    r.applied.clear();
    EXPECT_EQ(r.ReadChar(p, true, text + sizeof text), 'x');
    EXPECT_EQ(r.applied, std::vector<uint32_t>{0});
}

TEST(TextMarkup, DisarmedTextCarriesNoCommand) {
    char typed[] = "name\xA4\xA4"
                   "C\xA4\xA4\xA4";
    KivText_DisarmMarkup(typed);
    EXPECT_STREQ(typed, "name\xA4 C\xA4 \xA4");
    Recorder r;
    const char* p = typed;
    std::string got;
    while (uint8_t ch = r.ReadChar(p, true)) got += char(ch);
    EXPECT_EQ(got, "name\xA4 C\xA4 \xA4");
    EXPECT_TRUE(r.applied.empty());
    KivText_DisarmMarkup(nullptr);
}

// A text's length is where the reader finds its end: zero colour bytes are the text's own.
TEST(TextMarkup, LengthEndsWhereTheReaderEnds) {
    struct Case {
        std::string bytes; // with the terminating 0
        size_t length;
    };
    const Case cases[] = {
        {std::string("plain\0", 6), 5},
        {std::string("\xA4\xA4"
                     "C\xFF\0\0red\0",
                     10),
         9},
        {std::string("a\xA4\xA4"
                     "C\0\0\0\0",
                     8),
         7},
        {std::string("a\xA4\xA4"
                     "Hb\0",
                     6),
         5},
        {std::string("a\xA4\xA4"
                     "H\0b\0",
                     7),
         1},
        {std::string("a\xA4\xA4\0", 5), 1},
        {std::string("\xA4\xA4\xA4"
                     "C\0",
                     5),
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(KivText_Length(c.bytes.data()), c.length);
        // A copy of that length reads as the text does.
        const std::string copy(c.bytes.data(), c.length);
        auto read = [](const char* p) {
            Recorder r;
            std::string got;
            while (uint8_t ch = r.ReadChar(p, true)) got += char(ch);
            return got + "/" + std::to_string(r.applied.size());
        };
        EXPECT_EQ(read(copy.c_str()), read(c.bytes.data()));
    }
    EXPECT_EQ(KivText_Length(nullptr), 0u);
}

TEST(TextMeasure, SpriteQuadSpacingEdgeCases) {
    const float h = 0.1f;
    FontDisplay f(UnitMap(), h);
    cKiv_TextDisplay_SpriteQuad& d = f.display;
    const float gw = 0.807571f * h;
    EXPECT_NEAR(d.TextWidth("ab"), 2 * gw + 0.1f * h, 1e-6);
    // After a height reset the mark-up's update applies the glyph width factor to the
    // spacing; the read that changed it adds half the change before the first character.
    float w = 0;
    d.Prepare();
    EXPECT_EQ(d.MeasureLine("\xA4\xA4hab", &w), 2);
    const float s = 0.0807571f * h;
    EXPECT_NEAR(d.Size().spacing, s, 1e-7);
    EXPECT_NEAR(w, (s - 0.1f * h) / 2 + 2 * gw + s, 1e-6);
    // Double height first: the size-change advance is half the increase of the spacing.
    d.Prepare();
    d.MeasureLine("\xA4\xA4HLab", &w);
    const float s2 = 2 * gw * 0.1f;
    EXPECT_NEAR(w, (s2 - 0.1f * h) / 2 + 4 * gw + s2, 1e-6);
}

TEST(TextMeasure, LengthsAndBlocks) {
    Recorder r;
    EXPECT_EQ(r.LineLength("a\xA4\xA4HLb\rc", false), 4);
    EXPECT_EQ(r.LineLength("a\xA4\xA4HLb\rc", true), 9);
    EXPECT_EQ(r.LineLength(nullptr, false), 0);
    r.SetSuffix(" px");
    EXPECT_EQ(r.LineLength("12", false), 5);
    float w = 0;
    r.Prepare();
    EXPECT_EQ(r.MeasureLine("12", &w), 5);
    EXPECT_NEAR(w, 5 * 1.0f + 4 * 0.2f, 1e-6);
    r.SetSuffix(nullptr);

    float height = 0;
    r.Prepare();
    EXPECT_EQ(r.BlockHeight("a\rb", &height), 2);
    EXPECT_NEAR(height, 2 + 0.2f, 1e-6);
    // A line's height is the largest met in it, its gap the spacing met with it.
    r.Prepare();
    r.BlockHeight("a\xA4\xA4HLb\xA4\xA4h\rc", &height);
    EXPECT_NEAR(height, 2 + 0.4f + 1, 1e-6);
    EXPECT_EQ(r.BlockHeight(nullptr, &height), 0);
    EXPECT_EQ(height, 0);

    float bw = 0;
    EXPECT_EQ(r.MeasureBlock("ab\rabcd\r", &bw, &height), 1);
    EXPECT_NEAR(bw, 4 + 3 * 0.2f, 1e-6);
    EXPECT_EQ(r.MeasureBlock(nullptr, &bw, &height), 0);
    EXPECT_EQ(bw, 0);

    char buffer[16] = {};
    char* end = cKiv_TextDisplay::CopyText("x\xA4\xA4HLy", buffer);
    EXPECT_EQ(end, buffer + 6);
    EXPECT_EQ(cKiv_TextDisplay::CopyText(nullptr, buffer), buffer);
}

TEST(TextMeasure, FixedAdvanceRangeMakesDigitsTabular) {
    FontDisplay f(KivFont_TextCharMap());
    cKiv_TextDisplay_SpriteQuad& d = f.display;
    float widest = 0;
    for (char c = '0'; c <= '9'; ++c) widest = std::max(widest, d.GlyphAdvance(uint8_t(c)));
    d.SetFixedAdvanceRange('9', '0');
    EXPECT_NE(d.GetFixedAdvanceCharacter(), 0);
    EXPECT_FLOAT_EQ(d.GlyphAdvance('1'), widest);
    EXPECT_FLOAT_EQ(d.GlyphAdvance('A'), widest); // every character, not only digits
    // Every advance 0: stays 0.
    Recorder r;
    cKiv_Font empty;
    cKiv_TextDisplay_SpriteQuad none;
    none.SetFont(&empty);
    none.SetFixedAdvanceRange('0', '9');
    EXPECT_FLOAT_EQ(none.GlyphAdvance('1'), 0.5f); // no parts: 0.5
}

TEST(TextLayout, LinesAndColours) {
    Recorder r;
    r.SetAlignment(-1, -1);
    r.DrawLine("a\nb", 0, 0, 0);
    EXPECT_EQ(r.Drawn(), "ab");
    ASSERT_EQ(r.glyphs.size(), 2u);
    EXPECT_NEAR(r.glyphs[0].x, 0.5f, 1e-6);
    EXPECT_NEAR(r.glyphs[1].x, 1.7f, 1e-6);

    r.glyphs.clear();
    r.DrawBlock("a\rb", 0, 0, 0);
    ASSERT_EQ(r.glyphs.size(), 2u);
    EXPECT_NEAR(r.glyphs[0].y - r.glyphs[1].y, 1.2f, 1e-6); // line height plus gap

    r.glyphs.clear();
    r.DrawLine("a\xA4\xA4P\x01"
               "b\xA4\xA4"
               "cc",
               0, 0, 0);
    ASSERT_EQ(r.Drawn(), "abc");
    EXPECT_EQ(r.glyphs[1].colour, 0xFF0000u);
    EXPECT_EQ(r.glyphs[2].colour, 0xFFFFFFu);

    // With the force-colour flag every read re-applies the main colour.
    r.glyphs.clear();
    r.SetForceColour(1);
    r.DrawLine("a\xA4\xA4P\x01"
               "b",
               0, 0, 0);
    EXPECT_EQ(r.glyphs[1].colour, 0xFFFFFFu);
}

TEST(TextLayout, SizeHeldFromLineToLineAndMeasuredFromItsStart) {
    Recorder r;
    r.SetAlignment(-1, 0);
    // The second line keeps the double height until the reset; the first line is drawn
    // from the state it starts in, not the one its measuring left.
    r.DrawBlock("ab\xA4\xA4HLc\rd", 0, 0, 0);
    ASSERT_EQ(r.Drawn(), "abcd");
    EXPECT_NEAR(r.glyphs[0].x, 0.5f, 1e-6);
    EXPECT_NEAR(r.glyphs[1].x, 1.7f, 1e-6);
    EXPECT_NEAR(r.glyphs[3].x, 1.0f, 1e-6); // 'd' is two glyph widths wide
}

// A box `n` glyphs wide for the recorder (glyph 1, spacing 0.2).
float Glyphs(int n) {
    return 1.2f * n - 0.2f + 0.01f;
}

TEST(TextWrap, TableOfTextsAndBoxes) {
    struct Case {
        std::string text;
        float bw;
        std::string wrapped;
    } cases[] = {
        {"hello world", Glyphs(8), "hello\rworld"},
        {"hello world", Glyphs(11), "hello world"},
        {"abcd ef", Glyphs(6), "abcd\ref"},                // a short word moves whole
        {"abcdefghijkl", Glyphs(5), "abcd-\refgh-\rijkl"}, // a long word is hyphenated
        {"abc", 0.5f, "a\rb\rc"},                          // narrower than one glyph
        {"ab cd", Glyphs(1), "a\rb\rc\rd"},
        {"abcd \ref", Glyphs(4), "abcd\ref"}, // the text's break is dropped
        {"ab-cdefgh", Glyphs(5), "ab-\rcdef-\rgh"},
        {"one\rtwo three", Glyphs(5), "one\rtwo\rthree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Recorder r;
        EXPECT_EQ(r.DrawInBox(c.text.c_str(), 0, 0, 0, c.bw, 0, 0xFFFFFF, 0, 0, 0, 0, 1), 0);
        EXPECT_EQ(std::string(r.WrappedText()), c.wrapped);
    }
}

TEST(TextWrap, HeightLimitCutsLinesAndSaysSo) {
    Recorder r;
    // One line fits in 1.5 units of height, two do not (2 + 0.2).
    EXPECT_EQ(r.DrawInBox("aaa bbb ccc", 0, 0, 0, Glyphs(7), 1.5f, 0, 0, 0, 0, 0, 1), 1);
    EXPECT_EQ(std::string(r.WrappedText()), "aaa bbb");
    // Hyphenating the long word instead of moving it saves a line.
    EXPECT_EQ(r.DrawInBox("a bcdefgh", 0, 0, 0, Glyphs(5), 0, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(std::string(r.WrappedText()), "a\rbcde-\rfgh");
    EXPECT_EQ(r.DrawInBox("a bcdefgh", 0, 0, 0, Glyphs(5), 2.5f, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(std::string(r.WrappedText()), "a bc-\rdefgh");
    // Height 0 is unlimited.
    EXPECT_EQ(r.DrawInBox("aaa bbb ccc", 0, 0, 0, Glyphs(3), 0, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(std::string(r.WrappedText()), "aaa\rbbb\rccc");
}

TEST(TextWrap, RefusalsAndShortTexts) {
    Recorder r;
    EXPECT_EQ(r.DrawInBox(nullptr, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(r.DrawInBox("", 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(r.DrawInBox("abc", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(r.DrawInBox("abc", 0, 0, 0, 5, -1, 0, 0, 0, 0, 0, 1), 0);
    // One character is not wrapped; it does not fit when wider than the box.
    EXPECT_EQ(r.FitsInBox(0, 0, "a", 0.5f, 0, 0, 1), 1);
    EXPECT_EQ(r.FitsInBox(0, 0, "a", 1.5f, 0, 0, 1), 0);
}

TEST(TextWrap, AlwaysEndsWithinBoundsWhateverTheBox) {
    // Every kind of break on a text of words, hyphens, breaks and mark-up, in boxes from
    // far narrower than a glyph to wider than the text: the wrapping ends, keeps every
    // source character and grows by at most two bytes per character.
    const std::string text =
        "The \xA4\xA4HLquick\xA4\xA4h brown-fox jumps\rover a-b-c lazy dogs veryveryverylongword "
        "x y z.";
    Recorder r;
    for (float bw = 0.05f; bw < 40; bw *= 1.3f) {
        for (float bh : {0.0f, 1.0f, 3.5f}) {
            SCOPED_TRACE(testing::Message() << bw << " " << bh);
            r.DrawInBox(text.c_str(), 0, 0, 0, bw, bh, 0, 0, 0, 0, 0, 1);
            const std::string out = r.WrappedText();
            EXPECT_LE(out.size(), 3 * text.size());
            if (bh == 0) {
                // Breaks only turn spaces into '\r' and insert '\r' or "-\r".
                auto letters = [](const std::string& t) {
                    std::string kept;
                    for (char c : t) {
                        if (c != '\r' && c != ' ' && c != '-') kept += c;
                    }
                    return kept;
                };
                EXPECT_EQ(letters(out), letters(text));
            }
        }
    }
}

} // namespace

namespace {

// A focused field as a window would report it, without GL (not front-most: no quad).
class Field : public cKiv_TextFieldFocus {
public:
    const char* text = "abc";
    int32_t pointer = kNone;
    float x = 0;
    int32_t cursor = 0, length = 0;
    int selectedAll = 0, cleared = 0;
    const char* EditedText() override { return text; }
    int32_t CaretPointer(float* px) override {
        *px = x;
        return pointer;
    }
    int32_t& Cursor() override { return cursor; }
    int32_t& SelectionLength() override { return length; }
    void SelectFieldText() override { ++selectedAll; }
    void ClearSelectAll() override { ++cleared; }
    bool IsFrontmost() override { return false; }
    uint32_t HighlightColour() override { return 0xFF0000; }
};

TEST(TextCaret, PressesAndDragsOfTheFocusedField) {
    Field field;
    KivText_SetDrawnField(&field);
    Recorder r;
    r.SetAlignment(-1, 0);
    // Characters start at 0, 1.2 and 2.4; a position's x is its character's left edge less
    // half the spacing, and the caret bar is 0.12 glyph widths wide, centred there.
    struct Case {
        int32_t pointer;
        float x;
        int32_t cursorBefore, cursor, length;
        float caretX, width;
        int selectedAll, cleared;
    } cases[] = {
        {cKiv_TextFieldFocus::kPlaceCursor, 1.5f, 0, 1, 0, 1.1f - 0.06f, 0.12f, 0, 0},
        {cKiv_TextFieldFocus::kPlaceCursor, 9.0f, 0, 3, 0, 3.5f - 0.06f, 0.12f, 0, 0},
        {cKiv_TextFieldFocus::kDrag, 3.0f, 1, 1, 2, 1.1f, 2.4f, 0, 1},
        {cKiv_TextFieldFocus::kDrag, 0.2f, 1, 1, -1, -0.1f, 1.2f, 0, 1},
        {cKiv_TextFieldFocus::kDrag, 9.0f, 0, 0, 3, -0.1f, 3.6f, 1, 0}, // all of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer << " " << c.x);
        field.pointer = c.pointer, field.x = c.x, field.cursor = c.cursorBefore, field.length = 0;
        field.selectedAll = field.cleared = 0;
        r.DrawLine(field.text, 0, 0, 0);
        EXPECT_EQ(field.cursor, c.cursor);
        EXPECT_EQ(field.length, c.length);
        EXPECT_NEAR(r.CaretX(), c.caretX, 1e-5);
        EXPECT_NEAR(r.SelectionWidth(), c.width, 1e-5);
        EXPECT_EQ(field.selectedAll, c.selectedAll);
        EXPECT_EQ(field.cleared, c.cleared);
    }
    // Another text is not the field's: nothing moves.
    field.pointer = cKiv_TextFieldFocus::kPlaceCursor, field.x = 0, field.cursor = 2;
    const char other[] = "abc";
    r.DrawLine(other, 0, 0, 0);
    EXPECT_EQ(field.cursor, 2);
    // The edited text is never wrapped.
    EXPECT_EQ(r.DrawInBox(field.text, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 1), 0);
    KivText_SetDrawnField(nullptr);
}

} // namespace
