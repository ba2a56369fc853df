// The text display that draws with the grid vector font (KivCyberFont.h): no font file,
// monospaced, extruded by the display's depth, with a colour and a texture per surface
// (front, sides, back). Every draw and measure begins with Prepare, which hands this
// display's opacity, layers, scale and textures to the font's one drawing state.
#pragma once

#include "ui/KivCyberFont.h"
#include "ui/KivTextDisplay.h"

class cKiv_TextDisplay_Cyber : public cKiv_TextDisplay {
public:
    static constexpr float kWidthScale = 0.625f; // a square grid cell
    static constexpr float kBaselineFraction = 0.125f;

    cKiv_TextDisplay_Cyber();
    cKiv_TextDisplay_Cyber(uint32_t colour, const uint32_t* textures, int32_t style, float height,
                           float depth);

    cKiv_TextDisplay* Clone() const override;
    void DrawGlyph(uint8_t character, float x, float y, float z) override;
    // Layer 0 fixes layers 0 to 2, layer 1 fixes 1 and 2, layer 2 fixes 2: a fixed layer
    // keeps its colour whatever the mark-up says, until the display is made again.
    void SetColourLayer(int32_t layer, uint32_t colour) override;
    uint32_t GetColourLayer(int32_t layer) override;
    void ResetWidthScale() override;
    void Prepare() override;
    void ApplyColour(uint32_t colour) override;
    void SizeChanged(float currentHeight) override;
    // Style value i picks layer i's texture: 0 none, s > 0 entry s - 1 of the first table,
    // s < 0 entry -s - 1 of the second.
    virtual void ApplyStyles();

    const KivCyberLayer& Layer(int32_t layer) const { return layers_[Clamp(layer)]; }
    bool IsFixed(int32_t layer) const { return fixed_[Clamp(layer)] != 0; }

private:
    static int32_t Clamp(int32_t layer) { return layer < 0 ? 0 : layer > 2 ? 2 : layer; }
    void SetUp();

    KivCyberLayer layers_[3];
    int32_t fixed_[3];
};
