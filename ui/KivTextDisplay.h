// Text display: every text of the interface is read, measured, laid out and drawn by one of
// these, every frame, straight from its bytes (no cache of laid-out text).
//
// Text is single-byte Mac Roman: 0 ends it, '\r' (13) ends a line, '\n' (10) is skipped, and
// the pair 0xA4 0xA4 opens an inline mark-up command (KivTextMarkup below). The base class
// does the layout and the mark-up and draws nothing; a back end (cKiv_TextDisplay_SpriteQuad
// in KivFont.h) draws the glyphs. Positions are world units of the plane z = 0, y up.
//
// Texts are 0-terminated. A colour command carries three bytes that may be 0, so a text
// whose buffer may end inside one passes its end to ReadChar and MeasureLine; texts typed by
// the user or taken from file names go through KivText_DisarmMarkup first and then carry
// no command at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class cKiv_Font;

// The mark-up: 0xA4 0xA4 then a command byte.
//   '0' separator; 'C' r g b apply a colour; 'P' n apply palette entry n (a byte 0..9);
//   'c', 'p' back to the main colour; 'H' code, 'W' code scale the height or the width
//   (codes L M S l m s); 'h', 'w' reset them. Any other command shows as the byte 0xA4.
namespace KivTextMarkup {
constexpr uint8_t kLead = 0xA4;
constexpr uint8_t kLineEnd = 13;
constexpr uint8_t kSkipped = 10;
} // namespace KivTextMarkup

// Makes a text from outside (typed, or a file name) unable to carry mark-up: the second
// byte of every 0xA4 0xA4 pair becomes a space, in place; the length never changes.
void KivText_DisarmMarkup(char* text);
// The bytes of a text before its terminating 0, the three bytes of each colour command
// counted as the text's own (they may be 0): what a copy of the text must hold.
size_t KivText_Length(const char* text);

// The focused value field of the window whose content is being drawn, as the line layout
// needs it for the caret and the selection. The window implements it and names itself
// with KivText_SetDrawnField while it draws (null otherwise); the text display keeps no
// window of its own.
class cKiv_TextFieldFocus {
public:
    enum Pointer : int32_t { kNone = 0, kPlaceCursor = 1, kDrag = 2 };
    virtual ~cKiv_TextFieldFocus() = default;
    // The focused field's text (the line layout compares pointers), or null.
    virtual const char* EditedText() = 0;
    // What the pointer does to the caret this frame, with its x in the coordinates the
    // content is drawn in: a press that places the cursor, a drag of the selection, or none
    // (a double click selects the whole text in the window itself).
    virtual int32_t CaretPointer(float* x) = 0;
    virtual int32_t& Cursor() = 0;
    virtual int32_t& SelectionLength() = 0;
    virtual void SelectFieldText() = 0;
    virtual void ClearSelectAll() = 0;
    virtual bool IsFrontmost() = 0;
    virtual uint32_t HighlightColour() = 0;
};
void KivText_SetDrawnField(cKiv_TextFieldFocus* field);
cKiv_TextFieldFocus* KivText_DrawnField();

// The size state the mark-up changes while a text is read; Prepare sets it.
struct KivTextSize {
    float height;      // current height
    float widthFactor; // current width factor
    float glyphWidth;  // current glyph width
    float spacing;     // current letter spacing
};

class cKiv_TextDisplay {
public:
    cKiv_TextDisplay();
    cKiv_TextDisplay(uint32_t colour, const uint32_t* textures, int32_t style, float height,
                     float depth);
    cKiv_TextDisplay(const cKiv_TextDisplay&) = default;
    cKiv_TextDisplay& operator=(const cKiv_TextDisplay&) = default;
    virtual ~cKiv_TextDisplay() = default;

    // Virtual operations, in slot order.
    virtual cKiv_TextDisplay* Clone() const;
    virtual void DrawBlock(const char* text, float x, float y, float z);
    virtual void DrawLine(const char* text, float x, float y, float z);
    virtual void DrawChar(uint8_t character, float x, float y, float z);
    virtual void DrawGlyph(uint8_t character, float x, float y, float z);
    virtual float GlyphAdvance(uint8_t character);
    virtual void SetColourLayer(int32_t layer, uint32_t colour);
    virtual uint32_t GetColourLayer(int32_t layer);
    virtual void ResetWidthScale();
    virtual void SetWidthScale(float scale);
    virtual void ApplyWidthScale(float scale);
    virtual void ResetStyles();
    virtual void SetStyle(int32_t a);
    virtual void SetStylePair(int32_t a, int32_t b);
    virtual void SetStyles(int32_t a, int32_t b, int32_t c);
    virtual void Prepare();
    virtual void BeginDraw();
    virtual void EndDraw();
    virtual void ApplyColour(uint32_t colour);
    virtual void ResetSize();
    virtual void SizeChanged(float currentHeight);

    // Settings.
    void SetHeight(float height);
    float GetHeight() const { return height_; }
    float GetWidthScale() const { return widthScale_; }
    void SetDepth(float depth) { depth_ = depth; }
    float GetDepth() const { return depth_; }
    void SetOpacity(float opacity) { opacity_ = opacity; }
    float GetOpacity() const { return opacity_; }
    void SetFade(float fade) { fade_ = fade; }
    void ResetFade() { fade_ = 1; }
    void SetColour(uint32_t colour) { palette_[0] = colour; }
    uint32_t GetColour() const { return palette_[0]; }
    // Entries above 9 (and below 0) are ignored.
    void SetPaletteColour(int32_t n, uint32_t colour);
    void SetShadowColour(uint32_t colour) { shadowColour_ = colour; }
    uint32_t GetShadowColour() const { return shadowColour_; }
    void SetShadowOpacityFactor(float factor) { shadowOpacity_ = factor; }
    void SetAlignment(int32_t horizontal, int32_t vertical);
    int32_t GetAlignment(int32_t vertical) const { return vertical ? vAlign_ : hAlign_; }
    void SetLabelPlacement(int32_t flag) { labelPlacement_ = flag; }
    void SetFont(cKiv_Font* font);
    cKiv_Font* GetFont() const { return font_; }
    void SetForceColour(int32_t flag) { forceColour_ = flag; }
    void SetSpacingFactor(float factor) { spacingFactor_ = factor; }
    void SetSuffix(const char* suffix) { suffix_ = suffix; }
    // Every character then takes the largest advance of the characters a..b (tabular
    // digits); the first wins a tie; stays 0 when every advance is 0.
    void SetFixedAdvanceRange(uint8_t a, uint8_t b);
    uint8_t GetFixedAdvanceCharacter() const { return fixedAdvance_; }

    // The mark-up reader: the next character, p left after it (one past a terminating 0).
    // With `drawing` the colour commands are applied. With an end, no byte at or past it is
    // read: reaching it ends the text (0 is returned and p stays at the end).
    uint8_t ReadChar(const char*& p, bool drawing, const char* end = nullptr) {
        // Most bytes are plain characters: no command, no size change.
        if (!end || p < end) {
            const uint8_t c = uint8_t(*p);
            if (c != KivTextMarkup::kLead && c != KivTextMarkup::kSkipped) {
                ++p;
                sizeChangeAdvance_ = 0;
                if (drawing && forceColour_) ApplyColour(palette_[0]);
                return c;
            }
        }
        return ReadMarkup(p, drawing, end);
    }

    // Measuring (without Prepare unless said).
    int32_t LineLength(const char* text, bool bytes, const char* end = nullptr);
    static char* CopyText(const char* text, char* destination);
    // Width of the first line plus the suffix; characters read (bytes with `bytes`).
    int32_t MeasureLine(const char* text, float* width, bool bytes = false,
                        const char* end = nullptr);
    float TextWidth(const char* text); // Prepare, then MeasureLine
    int32_t BlockHeight(const char* text, float* height, const char* end = nullptr);
    int32_t MeasureBlock(const char* text, float* width, float* height);

    // Drawing (the "At" forms without Prepare, BeginDraw and EndDraw).
    void DrawLineAt(const char* text, float x, float y, float z, const char* end = nullptr);
    void DrawBlockAt(const char* text, float x, float y, float z, const char* end = nullptr);
    void DrawLineInColour(const char* text, uint32_t colour, float x, float y, float z);
    void DrawLineInColourFaded(float factor, const char* text, uint32_t colour, float x, float y,
                               float z);
    void DrawBlockInColour(const char* text, uint32_t colour);
    void DrawBlockStyled(const char* text, float x, float y, float z, uint32_t colour,
                         uint32_t layer1, uint32_t layer2, int32_t hAlign, int32_t vAlign);
    // Wraps the text into the box of bw x bh centred at (x, y) (bh 0: unlimited height)
    // and draws it unless measure-only; 1 when it did not fit.
    int32_t DrawInBox(const char* text, float x, float y, float z, float bw, float bh,
                      uint32_t colour, uint32_t layer1, uint32_t layer2, int32_t hAlign,
                      int32_t vAlign, int32_t measureOnly);
    int32_t FitsInBox(int32_t hAlign, int32_t vAlign, const char* text, float bw, float bh,
                      uint32_t colour, int32_t measureOnly);
    // The wrapped copy the last DrawInBox made (0-terminated), for tests and callers that
    // lay out the lines themselves.
    const char* WrappedText() const { return wrapped_.data(); }

    // State read by back ends and tests.
    const KivTextSize& Size() const { return size_; }
    float SizeChangeAdvance() const { return sizeChangeAdvance_; }
    uint32_t AppliedColour() const { return appliedColour_; }
    float CaretX() const { return caretX_; }
    float SelectionWidth() const { return selectionWidth_; }

protected:
    void Reset();
    // ReadChar from a byte that may open mark-up (or a skipped byte, or the buffer's end).
    uint8_t ReadMarkup(const char*& p, bool drawing, const char* end);
    // Width of the item ReadChar just returned: its advance times the glyph width.
    float Advance(uint8_t c) { return GlyphAdvance(c) * size_.glyphWidth; }
    // Size update after a mark-up size command.
    void UpdateSize(bool drawing, bool reset);
    // The width sum of one line (each item with its trailing spacing), p moved past its end.
    float SumLine(const char*& p, const char* end, int32_t* chars, bool* more = nullptr);
    void LayoutLine(const char* text, float x, float y, float z, const char* end);
    void PlaceCaret(const char* text, float x0, float y, float z, const char* end);
    // One line of a block: its height and gap, p moved past its end; false at the text end.
    bool MeasureBlockLine(const char*& p, const char* end, float* lineHeight, float* gap);
    float BlockHeightOf(const char* text, const char* end, int32_t* lines);
    void BuildWrapped(const char* text, float bw, int32_t allowedWord, bool lastPass,
                      int32_t* longestWord);

    // Fields, in the order the design gives them.
    int32_t hAlign_ = 0;
    int32_t vAlign_ = 0;
    int32_t labelPlacement_ = 0;
    float opacity_ = 1;
    float fade_ = 1;
    float widthScale_ = 1;
    float width_ = 0;
    float height_ = 0;
    float depth_ = 0;
    float spacingFactor_ = 0.2f;
    KivTextSize size_{};
    float glyphWidthFactor_ = 1;
    float sizeChangeAdvance_ = 0;
    float baselineFraction_ = 0;
    uint32_t palette_[10];
    uint32_t appliedColour_ = 0;
    uint32_t shadowColour_ = 0;
    float shadowOpacity_ = 0.5f;
    const uint32_t* textures_ = nullptr;
    const uint32_t* textures2_ = nullptr;
    int32_t styles_[3] = {0, 0, 0};
    int32_t forceColour_ = 0;
    uint8_t fixedAdvance_ = 0;
    cKiv_Font* font_ = nullptr;
    float caretX_ = 0;
    float selectionWidth_ = 0;
    int32_t editing_ = 0;
    const char* suffix_ = nullptr;
    // The scratch buffer of DrawInBox, kept between calls so that a frame allocates nothing.
    std::vector<char> wrapped_{0};
};
