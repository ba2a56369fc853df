/*
 * Draws text by passing this display's settings to the vector font, which keeps a single drawing
 * state for all displays. Prepare loads that state and resets the running size, so it has to run
 * before glyphs are drawn. While a text is drawn, the base class's reader calls back into
 * ApplyColour and SizeChanged as mark-up commands turn up. Colours and textures meet in layers_,
 * which is handed over whole after either changes.
 */
#include "ui/KivTextDisplayCyber.h"

#include <algorithm>

cKiv_TextDisplay_Cyber::cKiv_TextDisplay_Cyber() {
    SetUp();
}

cKiv_TextDisplay_Cyber::cKiv_TextDisplay_Cyber(uint32_t colour, const uint32_t* textures,
                                               int32_t style, float height, float depth)
    : cKiv_TextDisplay(colour, textures, style, height, depth) {
    SetUp();
}

void cKiv_TextDisplay_Cyber::SetUp() {
    KivCyberFont_Init();
    // The base constructor worked with a width scale of 1; this recomputes the width, for example
    // 0.04 * 0.625 = 0.025 for the default height.
    ResetWidthScale();
    for (KivCyberLayer& layer : layers_) layer = {palette_[0], 0, 0, 0, 1, 1};
    std::fill(std::begin(fixed_), std::end(fixed_), 0);
    baselineFraction_ = kBaselineFraction;
}

cKiv_TextDisplay* cKiv_TextDisplay_Cyber::Clone() const {
    return new cKiv_TextDisplay_Cyber(*this);
}

void cKiv_TextDisplay_Cyber::DrawGlyph(uint8_t character, float x, float y, float z) {
    // Button labels sit a little lower, so that capitals look centred.
    if (labelPlacement_ && vAlign_ != -1) {
        // At height 1 the shift is 0.0625, doubled to 0.125 for alignment 1.
        const float f = size_.height * baselineFraction_ * 0.5f;
        y -= vAlign_ == 1 ? 2 * f : f;
    }
    KivCyberFont_DrawGlyph(character, x, y, z);
}

void cKiv_TextDisplay_Cyber::SetColourLayer(int32_t layer, uint32_t colour) {
    const int32_t n = Clamp(layer);
    layers_[n].colour = colour;
    // Only layer n takes the new colour; the later ones freeze with the colour they have.
    for (int32_t i = n; i < 3; ++i) fixed_[i] = 1;
}

uint32_t cKiv_TextDisplay_Cyber::GetColourLayer(int32_t layer) {
    return layers_[Clamp(layer)].colour;
}

void cKiv_TextDisplay_Cyber::ResetWidthScale() {
    ApplyWidthScale(kWidthScale);
}

void cKiv_TextDisplay_Cyber::Prepare() {
    KivCyberFont_SetOpacity(std::clamp(opacity_ * fade_, 0.0f, 1.0f));
    ApplyColour(palette_[0]);
    KivCyberFont_SetScale(width_, height_, depth_);
    size_.widthFactor = widthScale_;
    size_.glyphWidth = width_ * glyphWidthFactor_;
    size_.height = height_;
    size_.spacing = width_ * spacingFactor_;
    ApplyStyles();
}

void cKiv_TextDisplay_Cyber::ApplyColour(uint32_t colour) {
    cKiv_TextDisplay::ApplyColour(colour);
    for (int32_t i = 0; i < 3; ++i)
        if (!fixed_[i]) layers_[i].colour = colour;
    KivCyberFont_SetLayers(layers_);
}

void cKiv_TextDisplay_Cyber::SizeChanged(float currentHeight) {
    const float h = currentHeight * glyphWidthFactor_;
    KivCyberFont_SetScale(h * size_.widthFactor, h, depth_);
}

void cKiv_TextDisplay_Cyber::ApplyStyles() {
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t s = styles_[i];
        uint32_t texture = 0;
        // Style 1 is entry 0, so the table must hold at least s entries. Without a table the layer
        // gets texture 0.
        if (s > 0 && textures_) texture = textures_[s - 1];
        if (s < 0 && textures2_) texture = textures2_[-s - 1];
        layers_[i].texture = texture;
    }
    KivCyberFont_SetLayers(layers_);
}
