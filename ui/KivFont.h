// Bitmap fonts: a glyph strip image cut into square cells (one alpha texture per cell) and
// a character map built into the program that gives every code its advance and the cells
// (with offsets) its glyph is made of; and the text display back end that draws them as
// textured quads, with an optional shadow pass.
#pragma once

#include "foundation/KivHandle.h"
#include "ui/KivTextDisplay.h"

#include <cstdint>
#include <vector>

// One cell of a glyph: cell number from 1 (0 ends a list), offset from the glyph's centre
// in glyph widths (dx) and glyph heights (dy), y up.
struct KivGlyphPart {
    int32_t cell;
    float dx, dy;
};
// A character's advance in glyph widths and its parts (null: no glyph, advance 0.5).
struct KivGlyphEntry {
    float advance;
    const KivGlyphPart* parts;
};
// A cell's ink box in texture coordinates of the cell, row 0 at the top.
struct KivFontCell {
    float unused, x0, y0, x1, y1;
};

constexpr int32_t kKivFontMaxCells = 256;

// A glyph strip image decoded: the cell side (the image's width) and the coverage (the red
// channel) of its whole cells, cell 1 at the top. No cells when the bytes are no baseline
// JPEG, their data ends before the image's last row (a cut file, whose missing cells would
// come out flat) or the width is no cell side an alpha texture takes (a positive multiple
// of 4).
struct KivGlyphStrip {
    int32_t side = 0, cells = 0;
    std::vector<uint8_t> coverage;
};
// Decodes the file's bytes (null: no cells) and frees them.
KivGlyphStrip KivFont_DecodeStrip(KivHandle bytes);

class cKiv_Font {
public:
    cKiv_Font();
    virtual ~cKiv_Font();
    cKiv_Font(const cKiv_Font&) = delete;
    cKiv_Font& operator=(const cKiv_Font&) = delete;

    // Copies `count` entries into the map at codes first .. first + count - 1 (cut at 255).
    void SetGlyphs(const KivGlyphEntry* table, int32_t first, int32_t count);
    // Reads the strip image (baseline JPEG, current folder), cuts it into cells of its
    // width, finds their ink boxes and uploads the textures (none without a GL context).
    // A missing or unusable image leaves the font without cells: its characters still
    // advance but draw nothing. False then.
    bool LoadGlyphTextures(const char* fileName);
    // The same from a strip already decoded (no cells: false, the font without cells).
    bool LoadGlyphTextures(const KivGlyphStrip& strip);
    // The same from coverage bytes (width d, `cells` cells stacked), for the loader and tests.
    bool CutCells(const uint8_t* coverage, int32_t d, int32_t cells);

    const uint32_t* TextureNames() const { return textures_; }
    int32_t CellCount() const { return cellCount_; }
    const KivFontCell* Cell(int32_t n) const; // cell n from 1; null outside the loaded cells
    const KivGlyphEntry& Glyph(uint8_t code) const { return map_[code]; }

private:
    uint32_t textures_[kKivFontMaxCells] = {};
    KivHandle cellHandle_ = nullptr;
    KivFontCell* cells_ = nullptr;
    int32_t cellCount_ = 0;
    KivGlyphEntry map_[256];
};

// The built-in character maps, codes 33..255 (first code 33, count 223).
constexpr int32_t kKivFontMapFirst = 33;
constexpr int32_t kKivFontMapCount = 223;
const KivGlyphEntry* KivFont_TextCharMap();
const KivGlyphEntry* KivFont_IconCharMap();
// Cells each font's strip holds.
int32_t KivFont_TextCellCount();
constexpr int32_t kKivIconFontCells = 21;

class cKiv_TextDisplay_SpriteQuad : public cKiv_TextDisplay {
public:
    // Glyph width factor and baseline fraction of the bitmap fonts' cells.
    static constexpr float kGlyphWidthFactor = 0.807571f;
    static constexpr float kBaselineFraction = 0.205047f;

    cKiv_TextDisplay_SpriteQuad();
    cKiv_TextDisplay_SpriteQuad(uint32_t colour, const uint32_t* textures, int32_t style,
                                float height, float depth);

    cKiv_TextDisplay* Clone() const override;
    void DrawBlock(const char* text, float x, float y, float z) override;
    void DrawLine(const char* text, float x, float y, float z) override;
    void DrawChar(uint8_t character, float x, float y, float z) override;
    void DrawGlyph(uint8_t character, float x, float y, float z) override;
    float GlyphAdvance(uint8_t character) override;
    void Prepare() override;
    void BeginDraw() override;
    void EndDraw() override;
    // Mode 0 one character (the text's first byte), 1 a line, 2 a block: the shadow pass
    // (when the depth is above 0), then the main pass.
    virtual void Render(int32_t mode, const char* text, float x, float y, float z);
};
