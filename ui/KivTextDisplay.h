// Text displays: blocks of mark-up text drawn with a font.
//
// Only what the desktop's busy and quitting messages need exists so far; the text display
// itself draws nothing yet (docs/seams.md).
#pragma once

#include <cstdint>

class cKiv_Font;

class cKiv_TextDisplay {
public:
    virtual ~cKiv_TextDisplay() = default;
    void SetFont(cKiv_Font* font) { font_ = font; }
    cKiv_Font* GetFont() const { return font_; }
    // Draws `text` as a block at the origin in `colour` (0xRRGGBB); the mark-up sets the
    // height.
    void DrawBlockInColour(const char* text, uint32_t colour);
    // Blocks drawn so far, for tests.
    int32_t BlockCount() const { return blocks_; }

protected:
    cKiv_Font* font_ = nullptr;
    int32_t blocks_ = 0;
};

class cKiv_TextDisplay_SpriteQuad : public cKiv_TextDisplay {
public:
    cKiv_TextDisplay_SpriteQuad(uint32_t colour, const void* textureTable, uint32_t shadowColour,
                                float height, float depth)
        : colour_(colour), textureTable_(textureTable), shadowColour_(shadowColour),
          height_(height), depth_(depth) {}
    uint32_t GetColour() const { return colour_; }
    uint32_t GetShadowColour() const { return shadowColour_; }
    const void* GetTextureTable() const { return textureTable_; }
    float GetHeight() const { return height_; }
    float GetDepth() const { return depth_; }

private:
    uint32_t colour_;
    const void* textureTable_;
    uint32_t shadowColour_;
    float height_, depth_;
};
