// Bitmap fonts: cutting the strip into cells, and the textured-quad back end.
#include "ui/KivFont.h"

#include "foundation/KivFil.h"
#include "foundation/KivImage.h"
#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "platform/KivGLTexture.h"

#include <algorithm>
#include <vector>

namespace {

// Linear magnification and minification, no mipmaps; clamped at the cell's edges.
constexpr uint32_t kCellFilter = 3;

// The ink box of one d x d cell of coverage bytes: the first and last rows holding ink,
// then the first and last columns within them.
KivFontCell InkBox(const uint8_t* cell, int32_t d) {
    // A float divisor keeps the divisions below from truncating to whole numbers.
    const float fd = float(d);
    int32_t top = -1, bottom = -1;
    for (int32_t y = 0; y < d; ++y) {
        const uint8_t* row = cell + size_t(y) * d;
        if (std::any_of(row, row + d, [](uint8_t v) { return v != 0; })) {
            // The first row with ink fixes top, while bottom follows each later one, so blank rows
            // between two inked ones stay inside the box.
            if (top < 0) top = y;
            bottom = y;
        }
    }
    // A cell without ink gets its last pixel as the box, so the quad keeps a small positive size:
    // with d = 32 both axes run from 0.96875 to 1.
    if (top < 0) return {0, (fd - 1) / fd, (fd - 1) / fd, 1, 1};
    int32_t left = d, right = -1;
    for (int32_t y = top; y <= bottom; ++y) {
        const uint8_t* row = cell + size_t(y) * d;
        for (int32_t x = 0; x < d; ++x) {
            if (row[x]) left = std::min(left, x), right = std::max(right, x);
        }
    }
    // Adding 1 puts the right and bottom edges past the last inked pixel: with d = 8, ink in
    // columns 2 to 5 gives 0.25 and 0.75.
    return {0, left / fd, top / fd, (right + 1) / fd, (bottom + 1) / fd};
}

} // namespace

cKiv_Font::cKiv_Font() {
    // Characters that SetGlyphs never fills keep null parts: they draw nothing and advance by 0.5.
    for (KivGlyphEntry& e : map_) e = {0, nullptr};
}

cKiv_Font::~cKiv_Font() {
    KivHandle_Free(&cellHandle_);
}

// Entries past 255 are dropped: first 250 with count 10 fills 250 to 255. The part lists are kept
// by pointer, so they must outlive their use by the font.
void cKiv_Font::SetGlyphs(const KivGlyphEntry* table, int32_t first, int32_t count) {
    if (!table || first < 0) return;
    for (int32_t i = 0; i < count && first + i < 256; ++i) map_[first + i] = table[i];
}

// Cell numbers start at 1 because 0 ends a glyph's part list; a number outside the loaded strip
// gives null.
const KivFontCell* cKiv_Font::Cell(int32_t n) const {
    return n >= 1 && n <= cellCount_ ? &cells_[n - 1] : nullptr;
}

// Expects `cells` squares of d by d bytes, one after another. The old cells go first, so a refused
// strip leaves the font with none.
bool cKiv_Font::CutCells(const uint8_t* coverage, int32_t d, int32_t cells) {
    KivHandle_Free(&cellHandle_);
    cells_ = nullptr;
    cellCount_ = 0;
    // Rows of an alpha upload start at multiples of 4 bytes.
    if (!coverage || d <= 0 || d % 4 != 0 || cells <= 0) return false;
    cells = std::min(cells, kKivFontMaxCells);
    cellHandle_ = KivHandle_AllocZeroed(uint32_t(cells) * sizeof(KivFontCell));
    if (!cellHandle_) return false;
    cells_ = KivHandle_Ptr<KivFontCell>(cellHandle_);
    // Set after the allocation has succeeded, so Cell cannot index a null array.
    cellCount_ = cells;
    KivGL_GenTextures(textures_, cells); // names stay 0 without a GL context
    for (int32_t i = 0; i < cells; ++i) {
        // Cells follow each other without gaps: with d = 32, cell index 3 starts at byte 3072.
        const uint8_t* cell = coverage + size_t(i) * size_t(d) * size_t(d);
        cells_[i] = InkBox(cell, d);
        KivGL_CreateTextureAlpha(&textures_[i], cell, d, d, 0, kCellFilter);
    }
    return true;
}

// Takes over `bytes` and frees it whether or not decoding works.
KivGlyphStrip KivFont_DecodeStrip(KivHandle bytes) {
    KivImage image;
    KivImage_Init(&image);
    image.source = bytes;
    KivGlyphStrip strip;
    bool whole = false;
    const bool decoded = image.source && KivImage_DecodeJpeg(&image, &whole);
    KivHandle_Free(&image.source);
    const int32_t d = image.width;
    // The side must be a multiple of 4 here too, as CutCells would refuse the strip otherwise.
    if (decoded && whole && image.pixels && d > 0 && d % 4 == 0) {
        strip.side = d;
        // The image width is the cell side, and rows that don't fill a last cell are ignored: 32
        // by 100 pixels gives 3 cells.
        strip.cells = std::min(image.height / d, kKivFontMaxCells);
        // The red channel is the coverage.
        const uint32_t* words = KivHandle_Ptr<uint32_t>(image.pixels);
        strip.coverage.resize(size_t(d) * size_t(d) * size_t(strip.cells));
        for (size_t i = 0; i < strip.coverage.size(); ++i)
            strip.coverage[i] = uint8_t(words[i] >> 16);
    }
    // Outside the test, so pixels from a decode that was rejected are released as well.
    KivHandle_Free(&image.pixels);
    return strip;
}

bool cKiv_Font::LoadGlyphTextures(const char* fileName) {
    return LoadGlyphTextures(KivFont_DecodeStrip(KivFil_ReadFile(fileName)));
}

// Names and cells are cleared before the strip is checked; after a failed load Cell returns null
// and DrawGlyph skips the parts.
bool cKiv_Font::LoadGlyphTextures(const KivGlyphStrip& strip) {
    std::fill(std::begin(textures_), std::end(textures_), 0u);
    KivHandle_Free(&cellHandle_);
    cells_ = nullptr;
    cellCount_ = 0;
    return strip.cells > 0 && CutCells(strip.coverage.data(), strip.side, strip.cells);
}

// ---- the back end ----

cKiv_TextDisplay_SpriteQuad::cKiv_TextDisplay_SpriteQuad() {
    // Depth 0 makes Render draw a single pass without a shadow.
    depth_ = 0;
    spacingFactor_ = 0.1f;
    glyphWidthFactor_ = kGlyphWidthFactor;
    baselineFraction_ = kBaselineFraction;
    ApplyWidthScale(1.0f);
}

cKiv_TextDisplay_SpriteQuad::cKiv_TextDisplay_SpriteQuad(uint32_t colour, const uint32_t* textures,
                                                         int32_t style, float height, float depth)
    : cKiv_TextDisplay(colour, textures, style, height, depth) {
    spacingFactor_ = 0.1f;
    glyphWidthFactor_ = kGlyphWidthFactor;
    baselineFraction_ = kBaselineFraction;
    ApplyWidthScale(1.0f);
}

cKiv_TextDisplay* cKiv_TextDisplay_SpriteQuad::Clone() const {
    return new cKiv_TextDisplay_SpriteQuad(*this);
}

void cKiv_TextDisplay_SpriteQuad::DrawBlock(const char* text, float x, float y, float z) {
    Render(2, text, x, y, z);
}

void cKiv_TextDisplay_SpriteQuad::DrawLine(const char* text, float x, float y, float z) {
    Render(1, text, x, y, z);
}

// Wraps the character in a terminated string because Render takes text; mode 0 reads just its
// first byte.
void cKiv_TextDisplay_SpriteQuad::DrawChar(uint8_t character, float x, float y, float z) {
    const char text[2] = {char(character), 0};
    Render(0, text, x, y, z);
}

// A non-zero fixedAdvance_ is itself a character whose advance stands in for that of the others,
// which lines up columns. A glyph without parts advances by 0.5 whatever its table entry says.
float cKiv_TextDisplay_SpriteQuad::GlyphAdvance(uint8_t character) {
    if (!font_) return 0.5f;
    const KivGlyphEntry& e = font_->Glyph(fixedAdvance_ ? fixedAdvance_ : character);
    return e.parts ? e.advance : 0.5f;
}

// Runs before each pass, so the text starts from the base colour and sizes again. Render must have
// put the pass's colour in palette_[0] by then.
void cKiv_TextDisplay_SpriteQuad::Prepare() {
    glyphWidthFactor_ = kGlyphWidthFactor;
    ApplyColour(palette_[0]);
    size_.widthFactor = widthScale_;
    size_.glyphWidth = width_ * kGlyphWidthFactor;
    size_.height = height_;
    // The glyph width factor is left out of the spacing here, unlike the mark-up's update.
    size_.spacing = width_ * spacingFactor_;
    baselineFraction_ = kBaselineFraction;
}

// EndDraw undoes the polygon offset and the coordinate array, so the two calls must stay paired.
void cKiv_TextDisplay_SpriteQuad::BeginDraw() {
    KivGL_SetPolygonOffset(-1);
    KivGL_SetNormalZ();
    KivGL_EnableTexCoordArray(1);
}

void cKiv_TextDisplay_SpriteQuad::EndDraw() {
    KivGL_SetPolygonOffset(0);
    KivGL_EnableTexCoordArray(0);
}

void cKiv_TextDisplay_SpriteQuad::DrawGlyph(uint8_t character, float x, float y, float z) {
    if (!font_ || !textures_) return;
    const KivGlyphPart* part = font_->Glyph(character).parts;
    if (!part) return;
    // The glyph width already contains the factor from Prepare, but the height does not, so it is
    // applied here.
    const float gw = size_.glyphWidth, gh = size_.height * glyphWidthFactor_;
    if (!labelPlacement_ && vAlign_ != -1) {
        // With height 0.1 and a baseline fraction of 0.2, g is 0.01: alignment 1 raises the glyph
        // by 0.02, other values except -1 by 0.01.
        const float g = size_.height * baselineFraction_ * 0.5f;
        y += vAlign_ == 1 ? 2 * g : g;
    }
    // Clamped before the conversion, so that the alpha fits its 8 bits; 0.5 becomes 127.
    const float alpha = std::clamp(opacity_ * fade_, 0.0f, 1.0f) * 255;
    KivGL_SetColorArgb(uint32_t(alpha) << 24 | (appliedColour_ & 0xFFFFFF));
    for (; part->cell != 0; ++part) {
        const KivFontCell* cell = font_->Cell(part->cell);
        if (!cell) continue; // beyond the loaded strip
        KivGL_BindTexture(&textures_[part->cell - 1]);
        // Each part is offset from the glyph's own origin, so the matrix is restored before the
        // next one.
        KivGL_PushMatrix();
        KivGL_Translate(x + part->dx * gw, y + part->dy * gh, z);
        // The quad covers just the ink box, measured from the cell's centre: x0 = 0.25 and x1 =
        // 0.75 with gw = 0.04 give -0.01 and 0.01. Cell rows run downwards, so y is subtracted
        // from the top.
        const float l = cell->x0 * gw - gw / 2, r = cell->x1 * gw - gw / 2;
        const float t = gh / 2 - cell->y0 * gh, b = gh / 2 - cell->y1 * gh;
        // Strip order is top left, top right, bottom left, bottom right; the texture coordinates
        // below must keep it.
        const float vertices[8] = {l, t, r, t, l, b, r, b};
        const float coords[8] = {cell->x0, cell->y0, cell->x1, cell->y0,
                                 cell->x0, cell->y1, cell->x1, cell->y1};
        KivGL_SetVertexArray(vertices);
        KivGL_SetTexCoordArray(coords);
        KivGL_DrawStrip(4, 0);
        KivGL_PopMatrix();
    }
}

void cKiv_TextDisplay_SpriteQuad::Render(int32_t mode, const char* text, float x, float y,
                                         float z) {
    if (!text) return;
    BeginDraw();
    // The passes borrow these members, because Prepare and the drawing calls read them; the saved
    // values are put back at the end.
    const uint32_t main = palette_[0];
    const float opacity = opacity_;
    const int32_t force = forceColour_;
    struct Pass {
        float z, opacity;
        uint32_t colour;
        int32_t force;
    };
    Pass passes[2];
    int32_t count = 0;
    // With z = 0 and depth 0.02 the shadow lies at -0.01 and the text at 0.01.
    if (depth_ > 0) {
        // The shadow first, behind, in one colour whatever the mark-up says.
        passes[count++] = {z - depth_ / 2, opacity * shadowOpacity_, shadowColour_, 1};
        passes[count++] = {z + depth_ / 2, opacity, main, force};
    } else {
        // Depth 0 draws at z itself; a negative depth moves the text forward by half its size.
        passes[count++] = {z - depth_ / 2, opacity, main, force};
    }
    for (int32_t i = 0; i < count; ++i) {
        const Pass& pass = passes[i];
        palette_[0] = pass.colour;
        forceColour_ = pass.force;
        Prepare();
        // Each pass's opacity was worked out from the saved value, so the shadow's factor does not
        // carry over into the text.
        opacity_ = pass.opacity;
        if (mode == 1) {
            DrawLineAt(text, x, y, pass.z);
        } else if (mode == 2) {
            DrawBlockAt(text, x, y, pass.z);
        } else {
            DrawGlyph(uint8_t(text[0]), x, y, pass.z);
        }
    }
    // Without this the next call would start from the last pass's settings.
    palette_[0] = main;
    opacity_ = opacity;
    forceColour_ = force;
    EndDraw();
}
