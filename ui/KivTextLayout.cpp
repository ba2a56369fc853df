// Line and block layout, the caret and selection of the focused field, and the drawing
// calls that change a setting for one call.
#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace KivTextMarkup;

// Lays out a line or a block of marked-up text and draws it glyph by glyph. A block is cut into
// lines, each drawn through DrawLineAt and LayoutLine, which calls PlaceCaret when the text is
// that of the focused field. Reading mark-up can change size_, so it is put back after measuring,
// before the same characters are drawn. The colour calls at the end set members, draw, and restore
// the old values.
void cKiv_TextDisplay::DrawLineAt(const char* text, float x, float y, float z, const char* end) {
    if (text) LayoutLine(text, x, y, z, end);
}

void cKiv_TextDisplay::LayoutLine(const char* text, float x, float y, float z, const char* end) {
    cKiv_TextFieldFocus* field = KivText_DrawnField();
    editing_ = field && field->EditedText() == text;
    // Measuring reads the line's mark-up too: draw it from the state it starts in.
    const KivTextSize start = size_;
    float width = 0;
    const int32_t chars = MeasureLine(text, &width, false, end);
    size_ = start;
    if (chars == 0) {
        editing_ = 0;
        return;
    }
    // hAlign_ 0 centres the line on x, 1 ends it at x, and other values start it there. A width of
    // 10 at x = 100 gives 95, 90 and 100.
    float x0 = hAlign_ == 0 ? x - width / 2 : hAlign_ == 1 ? x - width : x;
    if (editing_) {
        PlaceCaret(text, x0, y, z, end);
        if (field->IsFrontmost()) {
            const float top = y + size_.height / 2, bottom = y - size_.height / 2;
            const float left = caretX_, right = caretX_ + selectionWidth_;
            const KivGL_Vec3 v[4] = {
                {left, top, z}, {right, top, z}, {left, bottom, z}, {right, bottom, z}};
            KivGL_DrawFlatQuad(v, {0, 0, 1}, field->HighlightColour());
        }
    }
    // The suffix is read without end, which belongs to text and means nothing in another string.
    // x0 carries on, so the suffix follows the last glyph.
    for (const char* t : {text, static_cast<const char*>(suffix_)}) {
        if (!t) continue;
        const char* p = t;
        for (;;) {
            const uint8_t c = ReadChar(p, true, t == text ? end : nullptr);
            if (c == 0 || c == kLineEnd) break;
            const float a = Advance(c);
            const float centre = x0 + sizeChangeAdvance_ + a / 2;
            DrawGlyph(c, centre, y, z);
            x0 = centre + a / 2 + size_.spacing;
        }
    }
    editing_ = 0;
}

// Turns the pointer's x into a cursor or a selection, then sets caretX_ and selectionWidth_ for
// LayoutLine to draw. A line of n characters has n + 1 positions.
void cKiv_TextDisplay::PlaceCaret(const char* text, float x0, float, float, const char* end) {
    cKiv_TextFieldFocus* field = KivText_DrawnField();
    float px = 0;
    const int32_t pointer = field->CaretPointer(&px);
    int32_t& cursor = field->Cursor();
    int32_t& length = field->SelectionLength();
    const KivTextSize start = size_;
    // Walk the characters as the line layout does; each position's x is its character's
    // left edge less half the spacing, and the position after the last one follows it.
    int32_t n = 0;
    bool placed = false, dragged = false;
    float left = x0;
    std::vector<float> xs; // x of every position, 0..n
    const char* p = text;
    for (;;) {
        const uint8_t c = ReadChar(p, false, end);
        if (c == 0 || c == kLineEnd) break;
        const float a = Advance(c);
        left += sizeChangeAdvance_;
        xs.push_back(left - size_.spacing / 2);
        const float centre = left + a / 2;
        // The cursor goes before the first character whose centre is right of the pointer: with
        // centres at 10, 20 and 30, a pointer at 22 gives cursor 2. Past the last centre it
        // becomes n below.
        if (pointer == cKiv_TextFieldFocus::kPlaceCursor && !placed && centre > px) {
            cursor = n, length = 0, placed = true;
        }
        if (pointer == cKiv_TextFieldFocus::kDrag && !dragged && centre > px) {
            length = n - cursor, dragged = true;
        }
        left += a + size_.spacing;
        ++n;
    }
    xs.push_back(left - size_.spacing / 2);
    size_ = start;
    if (pointer == cKiv_TextFieldFocus::kPlaceCursor && !placed) cursor = n, length = 0;
    if (pointer == cKiv_TextFieldFocus::kDrag && !dragged) length = n - cursor;
    // The cursor is clamped first, as the selection's far end is counted from it. With n = 8,
    // cursor 5 and length -7, the end moves from -2 to 0 and length becomes -5.
    cursor = std::clamp(cursor, 0, n);
    length = std::clamp(cursor + length, 0, n) - cursor;
    caretX_ = xs[size_t(cursor)];
    if (length == 0) {
        selectionWidth_ = 0.12f * size_.glyphWidth;
        caretX_ -= selectionWidth_ / 2;
    } else {
        const float other = xs[size_t(cursor + length)];
        selectionWidth_ = std::fabs(other - caretX_);
        // A negative length runs left of the cursor, so the rectangle starts at the other end.
        if (length < 0) caretX_ = other;
    }
    if (pointer == cKiv_TextFieldFocus::kDrag) {
        if (std::abs(length) >= n) {
            field->SelectFieldText();
        } else {
            field->ClearSelectAll();
        }
    }
}

void cKiv_TextDisplay::DrawBlockAt(const char* text, float x, float y, float z, const char* end) {
    if (!text || !*text) return;
    const KivTextSize start = size_;
    const float total = BlockHeightOf(text, end, nullptr);
    size_ = start;
    // vAlign_ 0 centres the block on y, 1 stands it on y, and other values hang it from y.
    float top = vAlign_ == 0 ? y + total / 2 : vAlign_ == 1 ? y + total : y;
    const char* line = text;
    for (bool more = true; more;) {
        const KivTextSize lineStart = size_;
        const char* next = line;
        float h = 0, gap = 0;
        more = MeasureBlockLine(next, end, &h, &gap);
        size_ = lineStart;
        const float centre = top - h / 2;
        DrawLineAt(line, x, centre, z, end);
        // The line's own reading leaves the state where the next line starts.
        size_ = lineStart;
        next = line;
        MeasureBlockLine(next, end, &h, &gap);
        // With top 10, h 2 and gap 0.5, the centre is 9 and the next line's top 7.5.
        top = centre - (h / 2 + gap);
        line = next;
    }
}

void cKiv_TextDisplay::DrawLineInColour(const char* text, uint32_t colour, float x, float y,
                                        float z) {
    DrawLineInColourFaded(1.0f, text, colour, x, y, z);
}

// opacity_ is restored from a copy, not divided by factor, so a factor of 0 is undone too. At
// opacity 0.8, a factor of 0.5 draws at 0.4.
void cKiv_TextDisplay::DrawLineInColourFaded(float factor, const char* text, uint32_t colour,
                                             float x, float y, float z) {
    const uint32_t main = palette_[0];
    const float opacity = opacity_;
    palette_[0] = colour;
    opacity_ *= factor;
    DrawLine(text, x, y, z);
    palette_[0] = main;
    opacity_ = opacity;
}

void cKiv_TextDisplay::DrawBlockInColour(const char* text, uint32_t colour) {
    const uint32_t main = palette_[0];
    palette_[0] = colour;
    DrawBlock(text, 0, 0, 0);
    palette_[0] = main;
}

void cKiv_TextDisplay::DrawBlockStyled(const char* text, float x, float y, float z, uint32_t colour,
                                       uint32_t layer1, uint32_t layer2, int32_t hAlign,
                                       int32_t vAlign) {
    const uint32_t main = palette_[0];
    // Both layers have to be read before the setters below replace them.
    const uint32_t old1 = GetColourLayer(1), old2 = GetColourLayer(2);
    const int32_t oldH = hAlign_, oldV = vAlign_;
    SetColourLayer(1, layer1);
    SetColourLayer(2, layer2);
    palette_[0] = colour;
    hAlign_ = hAlign, vAlign_ = vAlign;
    DrawBlock(text, x, y, z);
    hAlign_ = oldH, vAlign_ = oldV;
    SetColourLayer(2, old2);
    SetColourLayer(1, old1);
    palette_[0] = main;
}
