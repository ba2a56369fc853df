// The text display's settings, the mark-up reader and the measuring of lines and blocks.
#include "ui/KivTextDisplay.h"

#include "ui/KivFont.h"

#include <algorithm>
#include <cstddef>

using namespace KivTextMarkup;

namespace {

// Packed as 0xRRGGBB, the form in which ReadMarkup builds the operand of a 'C' command. Entry 0 is
// the main colour, to which 'c' and 'p' return.
constexpr uint32_t kDefaultPalette[10] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF,
                                          0xFF00FF, 0xFFFF00, 0xFF8000, 0x00FF80, 0x8000FF};

// Only stored here, never deleted, so the field has to outlive its registration or be replaced by
// null first.
cKiv_TextFieldFocus* gDrawnField = nullptr;

// Size factors of the 'H' and 'W' commands by code; 0 for a code outside the table.
float HeightFactor(uint8_t code) {
    // The small letters are the reciprocals of the capitals: 'M' gives 1.5 and 'm' 1 / 1.5. As no
    // real factor is 0, ReadMarkup can take 0 to mean an unknown code.
    switch (code) {
    case 'L':
        return 2.0f;
    case 'M':
        return 1.5f;
    case 'S':
        return 1.25f;
    case 'l':
        return 0.5f;
    case 'm':
        return 1 / 1.5f;
    case 's':
        return 1 / 1.25f;
    default:
        return 0;
    }
}

float WidthFactor(uint8_t code) {
    switch (code) {
    case 'L':
        return 3.0f;
    case 'M':
        return 2.0f;
    case 'S':
        return 1.5f;
    case 'l':
        return 1 / 3.0f;
    case 'm':
        return 0.5f;
    case 's':
        return 1 / 1.5f;
    default:
        return 0;
    }
}

} // namespace

void KivText_DisarmMarkup(char* text) {
    if (!text) return;
    // The increment inside the body steps onto the byte just replaced, so the loop goes on after
    // it and no pair survives: A4 A4 A4 becomes A4 20 A4. Reading p[1] is fine at the last
    // character, where it is the terminating 0.
    for (uint8_t* p = reinterpret_cast<uint8_t*>(text); *p; ++p) {
        if (p[0] == kLead && p[1] == kLead) *++p = ' ';
    }
}

// Steps over whole commands, because strlen would stop at a 0 inside a colour. For 'a', A4 A4 'C'
// 0 0 0, 'b' the result is 1 + 6 + 1 = 8. A command cut short by the terminating 0 is left out of
// the count, as the reader shows nothing for it.
size_t KivText_Length(const char* text) {
    if (!text) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    // As the reader goes: a command of 0, or an operand of 0 of the one-byte commands, ends
    // the text.
    while (*p) {
        if (p[0] != kLead || p[1] != kLead) {
            ++p;
        } else if (p[2] == 'C') {
            p += 6;
        } else if (p[2] == 0 || ((p[2] == 'P' || p[2] == 'H' || p[2] == 'W') && p[3] == 0)) {
            break;
        } else {
            p += p[2] == 'P' || p[2] == 'H' || p[2] == 'W' ? 4 : 3;
        }
    }
    return size_t(p - reinterpret_cast<const uint8_t*>(text));
}

void KivText_SetDrawnField(cKiv_TextFieldFocus* field) {
    gDrawnField = field;
}

cKiv_TextFieldFocus* KivText_DrawnField() {
    return gDrawnField;
}

// ---- construction and settings ----

cKiv_TextDisplay::cKiv_TextDisplay() {
    std::copy(std::begin(kDefaultPalette), std::end(kDefaultPalette), palette_);
    // Set before Reset, which derives the width, the depth and the size state from it.
    height_ = 1.0f / 25; // the plane is one unit high
    Reset();
}

cKiv_TextDisplay::cKiv_TextDisplay(uint32_t colour, const uint32_t* textures, int32_t style,
                                   float height, float depth) {
    std::copy(std::begin(kDefaultPalette), std::end(kDefaultPalette), palette_);
    palette_[0] = colour;
    height_ = height;
    // Has to come after the colour and height, which it reads, and before the textures, styles and
    // depth, which it overwrites with defaults.
    Reset();
    textures_ = textures2_ = textures;
    SetStyles(style, style, style);
    depth_ = depth;
}

void cKiv_TextDisplay::Reset() {
    spacingFactor_ = 0.2f;
    glyphWidthFactor_ = 1;
    width_ = height_ * widthScale_;
    depth_ = 0.4f * height_;
    opacity_ = fade_ = 1;
    hAlign_ = vAlign_ = labelPlacement_ = 0;
    textures_ = textures2_ = nullptr;
    ResetStyles();
    forceColour_ = 0;
    shadowColour_ = 0;
    shadowOpacity_ = 0.5f;
    fixedAdvance_ = 0;
    font_ = nullptr;
    editing_ = 0;
    suffix_ = nullptr;
    appliedColour_ = palette_[0];
    size_ = {height_, widthScale_, width_ * glyphWidthFactor_, width_ * spacingFactor_};
}

// Keeps width_ in step with the height. The depth is left alone, and so is size_, the state that
// reading and measuring use.
void cKiv_TextDisplay::SetHeight(float height) {
    height_ = height;
    width_ = height * widthScale_;
}

void cKiv_TextDisplay::SetPaletteColour(int32_t n, uint32_t colour) {
    if (n >= 0 && n < 10) palette_[n] = colour;
}

void cKiv_TextDisplay::SetAlignment(int32_t horizontal, int32_t vertical) {
    hAlign_ = horizontal;
    vAlign_ = vertical;
}

void cKiv_TextDisplay::SetFont(cKiv_Font* font) {
    font_ = font;
    textures_ = textures2_ = font ? font->TextureNames() : nullptr;
}

void cKiv_TextDisplay::SetFixedAdvanceRange(uint8_t a, uint8_t b) {
    fixedAdvance_ = 0; // measure the characters' own advances
    uint8_t best = 0;
    float bestAdvance = 0;
    // The counter is wider than the characters: with an upper bound of 255 a uint8_t would wrap to
    // 0 and the loop would never end.
    for (int32_t c = std::min(a, b); c <= std::max(a, b); ++c) {
        const float advance = GlyphAdvance(uint8_t(c));
        if (advance > bestAdvance) bestAdvance = advance, best = uint8_t(c);
    }
    fixedAdvance_ = best;
}

// ---- virtual operations of the base ----

cKiv_TextDisplay* cKiv_TextDisplay::Clone() const {
    return new cKiv_TextDisplay(*this);
}

void cKiv_TextDisplay::DrawBlock(const char* text, float x, float y, float z) {
    Prepare();
    BeginDraw();
    DrawBlockAt(text, x, y, z);
    EndDraw();
}

void cKiv_TextDisplay::DrawLine(const char* text, float x, float y, float z) {
    Prepare();
    BeginDraw();
    DrawLineAt(text, x, y, z);
    EndDraw();
}

void cKiv_TextDisplay::DrawChar(uint8_t character, float x, float y, float z) {
    Prepare();
    BeginDraw();
    DrawGlyph(character, x, y, z);
    EndDraw();
}

void cKiv_TextDisplay::DrawGlyph(uint8_t, float, float, float) {}

// In units of the current glyph width, which Advance multiplies in. A constant 1 makes the text
// monospaced unless a back end overrides it.
float cKiv_TextDisplay::GlyphAdvance(uint8_t) {
    return 1.0f;
}

void cKiv_TextDisplay::SetColourLayer(int32_t, uint32_t colour) {
    palette_[0] = colour;
}

uint32_t cKiv_TextDisplay::GetColourLayer(int32_t) {
    return palette_[0];
}

void cKiv_TextDisplay::ResetWidthScale() {
    ApplyWidthScale(1.0f);
}

void cKiv_TextDisplay::SetWidthScale(float scale) {
    ApplyWidthScale(scale);
}

// The reset and the setter both end here, so width_ always follows widthScale_. A back end with
// another natural proportion only has to override ResetWidthScale.
void cKiv_TextDisplay::ApplyWidthScale(float scale) {
    widthScale_ = scale;
    width_ = scale * height_;
}

void cKiv_TextDisplay::ResetStyles() {
    SetStyles(0, 0, 0);
}

void cKiv_TextDisplay::SetStyle(int32_t a) {
    SetStyles(a, a, a);
}

void cKiv_TextDisplay::SetStylePair(int32_t a, int32_t b) {
    SetStyles(a, b, a);
}

void cKiv_TextDisplay::SetStyles(int32_t a, int32_t b, int32_t c) {
    styles_[0] = a, styles_[1] = b, styles_[2] = c;
}

void cKiv_TextDisplay::Prepare() {}
void cKiv_TextDisplay::BeginDraw() {}
void cKiv_TextDisplay::EndDraw() {}

void cKiv_TextDisplay::ApplyColour(uint32_t colour) {
    appliedColour_ = colour;
}

void cKiv_TextDisplay::ResetSize() {
    SizeChanged(size_.height);
}

void cKiv_TextDisplay::SizeChanged(float) {}

// ---- the mark-up reader ----

void cKiv_TextDisplay::UpdateSize(bool drawing, bool reset) {
    size_.glyphWidth = size_.height * size_.widthFactor * glyphWidthFactor_;
    size_.spacing = size_.glyphWidth * spacingFactor_;
    if (!drawing) return;
    if (reset) {
        ResetSize();
    } else {
        SizeChanged(size_.height);
    }
}

// Consumes skipped bytes and any run of commands until a character to show, or the end, turns up.
// Size commands change size_ even when not drawing, since measuring depends on them, and the
// change lasts beyond the line until something sets size_ again.
uint8_t cKiv_TextDisplay::ReadMarkup(const char*& p, bool drawing, const char* end) {
    const float spacingBefore = size_.spacing;
    // Bytes left before the end (unbounded without one).
    auto left = [&](std::ptrdiff_t n) { return !end || end - p >= n; };
    uint8_t c = 0;
    for (;;) {
        if (!left(1)) { // the buffer ends: so does the text
            c = 0;
            break;
        }
        c = uint8_t(*p++);
        if (c == kSkipped) continue;
        // A single lead byte, or one that is the last byte before the end, is an ordinary
        // character and is returned as such.
        if (c != kLead || !left(1) || uint8_t(*p) != kLead) break;
        ++p; // the pair: a command follows
        if (!left(1)) {
            c = 0;
            break;
        }
        const uint8_t command = uint8_t(*p++);
        // An operand (or command) of 0 is the text's end, never a byte to read past.
        if (command == 0) {
            c = 0;
            break;
        }
        // A break inside the switch leaves only the switch, so this flag carries the decision to
        // leave the loop.
        bool ended = false;
        switch (command) {
        case '0':
            break;
        case 'C':
            if (!left(3)) {
                p = end, c = 0, ended = true;
                break;
            }
            if (drawing) {
                const uint8_t* rgb = reinterpret_cast<const uint8_t*>(p);
                ApplyColour(uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
            }
            p += 3;
            break;
        case 'P':
        case 'H':
        case 'W': {
            if (!left(1)) {
                c = 0, ended = true;
                break;
            }
            const uint8_t operand = uint8_t(*p++);
            if (operand == 0) {
                c = 0, ended = true;
            } else if (command == 'P') {
                // An operand of 0 has already ended the text, so 'P' reaches entries 1 to 9.
                // Larger operands are consumed without effect.
                if (drawing && operand <= 9) ApplyColour(palette_[operand]);
            } else if (const float f =
                           command == 'H' ? HeightFactor(operand) : WidthFactor(operand)) {
                if (command == 'H') {
                    // Relative to the display's own height, not the current one, so commands do
                    // not pile up: 'H' 'L' twice still gives twice the height, not four times.
                    size_.height = height_ * f;
                } else {
                    size_.widthFactor = widthScale_ * f;
                }
                UpdateSize(drawing, false);
            }
            break;
        }
        case 'c':
        case 'p':
            if (drawing) ApplyColour(palette_[0]);
            break;
        case 'h':
            size_.height = height_;
            UpdateSize(drawing, true);
            break;
        case 'w':
            size_.widthFactor = widthScale_;
            UpdateSize(drawing, true);
            break;
        default:
            c = kLead, ended = true;
            break;
        }
        if (ended) break;
    }
    // Half the change in spacing, so that the gap where the size changes is the mean of both
    // sizes. Going from spacing 0.2 to 0.4 adds 0.1 to the 0.2 already trailing the last
    // character, which makes 0.3.
    sizeChangeAdvance_ = (size_.spacing - spacingBefore) * 0.5f;
    // Comes after the commands, so the main colour wins over any colour they applied.
    if (drawing && forceColour_) ApplyColour(palette_[0]);
    return c;
}

// ---- measuring ----

int32_t cKiv_TextDisplay::LineLength(const char* text, bool bytes, const char* end) {
    // Reads through line ends and counts them as characters; only a 0 or the end stops it. The
    // byte count includes each terminating 0 read: "ab" with the suffix "%" gives 3 characters but
    // 5 bytes.
    int32_t chars = 0, readBytes = 0;
    for (const char* t : {text, static_cast<const char*>(suffix_)}) {
        if (!t) continue;
        const char* p = t;
        while (ReadChar(p, false, t == text ? end : nullptr) != 0) ++chars;
        readBytes += int32_t(p - t);
    }
    return bytes ? readBytes : chars;
}

// Writes no terminating 0 and returns the place after the last byte, so that pieces can be
// appended one after another; the caller ends the result.
char* cKiv_TextDisplay::CopyText(const char* text, char* destination) {
    if (!text || !destination) return destination;
    while (*text) *destination++ = *text++;
    return destination;
}

// Adds to *chars rather than setting it, so the caller starts it at 0 and can continue a count.
// Each character brings its trailing spacing: three plain ones of width 1 and spacing 0.2 give
// 3.6, and the caller takes off the last 0.2.
float cKiv_TextDisplay::SumLine(const char*& p, const char* end, int32_t* chars, bool* more) {
    // Advances and spacings in two sums, so that neither waits for the other.
    float advances = 0, spacings = 0;
    int32_t n = 0;
    for (;;) {
        const uint8_t c = ReadChar(p, false, end);
        spacings += sizeChangeAdvance_;
        if (c == 0 || c == kLineEnd) {
            if (more) *more = c == kLineEnd;
            break;
        }
        advances += Advance(c);
        spacings += size_.spacing;
        ++n;
    }
    *chars += n;
    return advances + spacings;
}

int32_t cKiv_TextDisplay::MeasureLine(const char* text, float* width, bool bytes, const char* end) {
    float w = 0;
    int32_t chars = 0, readBytes = 0;
    if (text) {
        const char* p = text;
        w = SumLine(p, end, &chars);
        readBytes = int32_t(p - text);
        if (chars > 0) w -= size_.spacing;
    }
    if (suffix_) {
        const char* p = suffix_;
        const int32_t before = chars;
        // Puts back the spacing removed above, as the text's last character is no longer the last
        // one. With width 1 and spacing 0.2, "12" gives 2.2, and the suffix "%" makes it 2.2 + 0.2
        // + 1.2 - 0.2 = 3.4.
        if (before > 0) w += size_.spacing; // the suffix continues the sum
        w += SumLine(p, nullptr, &chars);
        readBytes += int32_t(p - suffix_);
        if (chars > 0) w -= size_.spacing;
    }
    if (width) *width = w;
    return bytes ? readBytes : chars;
}

float cKiv_TextDisplay::TextWidth(const char* text) {
    Prepare();
    float w = 0;
    MeasureLine(text, &w);
    return w;
}

bool cKiv_TextDisplay::MeasureBlockLine(const char*& p, const char* end, float* lineHeight,
                                        float* gap) {
    // Starts from the size carried over from the line before, so a smaller size set within the
    // line does not lower the result. The gap is taken along with the greatest height.
    float h = size_.height, g = size_.spacing;
    uint8_t c;
    do {
        c = ReadChar(p, false, end);
        if (size_.height > h) h = size_.height, g = size_.spacing;
    } while (c != 0 && c != kLineEnd);
    *lineHeight = h;
    *gap = g;
    return c == kLineEnd;
}

float cKiv_TextDisplay::BlockHeightOf(const char* text, const char* end, int32_t* lines) {
    float total = 0, h = 0, gap = 0;
    int32_t n = 0;
    const char* p = text;
    bool more = true;
    while (more) {
        more = MeasureBlockLine(p, end, &h, &gap);
        total += h + gap;
        ++n;
    }
    if (lines) *lines = n;
    // The gap belongs between lines, so the last one is dropped: two lines of height 1 and gap 0.2
    // give 2.2. An empty text counts as one line, and a line end at the very end opens another.
    return total - gap;
}

int32_t cKiv_TextDisplay::BlockHeight(const char* text, float* height, const char* end) {
    int32_t lines = 0;
    const float h = text ? BlockHeightOf(text, end, &lines) : 0;
    if (height) *height = h;
    return lines;
}

int32_t cKiv_TextDisplay::MeasureBlock(const char* text, float* width, float* height) {
    float widest = 0, h = 0;
    if (text) {
        Prepare();
        // The width pass may leave size_ changed by mark-up. Restoring it lets the height pass
        // start from the same size as the first line did.
        const KivTextSize start = size_;
        const char* p = text;
        for (bool more = true; more;) {
            int32_t chars = 0;
            float w = SumLine(p, nullptr, &chars, &more);
            if (chars > 0) w -= size_.spacing;
            widest = std::max(widest, w);
        }
        size_ = start;
        BlockHeight(text, &h);
    }
    if (width) *width = widest;
    if (height) *height = h;
    return text ? 1 : 0;
}
