// The layout builder's prototypes: the buttons and the frame shape every element reconfigures.
#include "ui/KivInterfaceGadget.h"

#include "ui/KivTextDisplay.h"

void cKiv_InterfaceGadget::BuildPrototypes() {}
void cKiv_InterfaceGadget::ClonePrototypes(const cKiv_InterfaceGadget&) {}
void cKiv_InterfaceGadget::ScaleShape(float) {}
void cKiv_InterfaceGadget::SetCaptionLabelColour(uint32_t) {}
void cKiv_InterfaceGadget::ApplyValueBoxColours() {}
void cKiv_InterfaceGadget::ApplyCaptionColours() {}
void cKiv_InterfaceGadget::DrawFrameBox(cKiv_Window*, float, uint32_t) {}
void cKiv_InterfaceGadget::DrawSeparatorBars(cKiv_Window*, float) {}
void cKiv_InterfaceGadget::ResizePrototypes() {}

void cKiv_InterfaceGadget::SetBevelFactor(float f) {
    bevelFactor_ = f;
}
void cKiv_InterfaceGadget::SetBottomBarHeight(float h) {
    bottomBarHeight_ = h;
}
void cKiv_InterfaceGadget::SetButtonColours(uint32_t body, uint32_t border, uint32_t label,
                                            int32_t colours, int32_t labelFlag) {
    if (colours) buttonBody_ = body, border_ = border;
    if (labelFlag) buttonLabel_ = label;
}
void cKiv_InterfaceGadget::SetButtonStyle(int32_t side, int32_t front) {
    buttonSideTexture_ = side;
    buttonFrontTexture_ = currentFrontTexture_ = front;
}
void cKiv_InterfaceGadget::SetHighlighted(int32_t) {}
void cKiv_InterfaceGadget::SetSmallButtonStyle(int32_t t) {
    smallButtonTexture_ = t;
}
void cKiv_InterfaceGadget::SetTextureTables(const uint32_t* a, const uint32_t* b) {
    textures_ = a, textures2_ = b;
}
cKiv_Font* cKiv_InterfaceGadget::SetFont(cKiv_Font* font) {
    cKiv_Font* old = font_;
    font_ = font;
    return old;
}
void cKiv_InterfaceGadget::SetHelpLines(const char*, const char*, const char*) {}
void cKiv_InterfaceGadget::ClearButtonStates() {}
void cKiv_InterfaceGadget::AddMinimiseButton() {}
void cKiv_InterfaceGadget::AddPermanentCheckBox() {}
