// The layout builder's prototypes: the buttons and the frame shape every element
// reconfigures, and the setters that pass the builder's style on to them.
#include "ui/KivInterfaceGadget.h"

#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

namespace {
// Label lift of the element prototypes, in rows.
constexpr float kElementLiftFactor = 0.4f;

// A null prototype stays null. The copy is owned by the returned pointer, and the cast brings it
// back to the prototype's own type.
template <class T> std::unique_ptr<T> CloneOf(const std::unique_ptr<T>& b) {
    return std::unique_ptr<T>(b ? static_cast<T*>(b->Clone()) : nullptr);
}
} // namespace

// Order matters here: slider_ and indicator_ start as copies of valueBox_, so its colours, size
// and text scale must be set before they are cloned. Later changes to valueBox_ do not reach them
// by themselves.
void cKiv_InterfaceGadget::BuildPrototypes() {
    const float h = rowHeight_, b = Bevel();
    zoneButton_ = std::make_unique<cKiv_SimpleButton>();
    flatButton_ = std::make_unique<cKiv_LiteButton_2d>(font_);
    flatButton_->SetSize(0.42f, h, 0);
    flatButton_->SetTextScale(0.6f);
    baseButton_ = std::make_unique<cKiv_SimpleButton_3d>(font_);
    button_ = std::make_unique<cKiv_SimpleButton_3d>(font_);
    button_->SetColorPair(buttonBody_, border_);
    button_->SetTextColor(buttonLabel_);
    button_->SetSize(0.42f, h, b);
    button_->SetTextScale(0.6f);
    valueBox_ = std::make_unique<cKiv_SimpleButton_3d>(font_);
    valueBox_->SetColorPair(valueBoxBody_, border_);
    valueBox_->SetTextColor(valueBoxLabel_);
    valueBox_->SetSize(0.42f, h, b);
    valueBox_->SetTextScale(valueBoxLabelScale_);
    valueBox_->SetGlow(0);
    slider_ = CloneOf(valueBox_);
    slider_->SetBodyColor(border_);
    slider_->SetFiresWhileHeld(1);
    indicator_ = CloneOf(valueBox_);
    indicator_->SetWidth(0.03f);
    indicator_->SetTextColor(indicatorLabel_);
    // The copy came with the value box's glow switched off, so it is switched on again.
    indicator_->SetGlow(1);
    indicator_->SetTextScale(0.8f);
    caption_ = std::make_unique<cKiv_SimpleButton_3d>(font_);
    caption_->SetSize(elementWidth_, h, b / 2);
    caption_->SetTextScale(0.6f);
    caption_->SetBodyColor(frameColour_);
    caption_->SetTextColor(titleTextColour_);
    squareButton_ = std::make_unique<cKiv_SimpleButton_3d>(font_);
    squareButton_->SetSize(h, h, b);
    bottomButton_ = std::make_unique<cKiv_SimpleButton_3d>(font_);
    // Passes the current height back through the setter to size the button; bottomButton_ must
    // already exist, as the setter uses it unchecked.
    SetBottomBarHeight(bottomBarHeight_);
    bottomButton_->SetTextScale(0.55f);
    frameShape_ = std::make_unique<cKiv_InterfaceShape>();
    frameShape_->SetTileSize(tileSize_);
}

// Gives this builder its own copies, so restyling one builder leaves the other's elements alone.
// The source must have its prototypes built, since zoneButton_ and frameShape_ are used without a
// null check. Style fields such as colours and heights are not copied here.
void cKiv_InterfaceGadget::ClonePrototypes(const cKiv_InterfaceGadget& o) {
    zoneButton_.reset(o.zoneButton_->Clone());
    flatButton_ = CloneOf(o.flatButton_);
    // The loop takes the prototypes that share the 3d button type; the zone and flat buttons have
    // types of their own and are copied above.
    for (auto [to, from] : {std::pair{&baseButton_, &o.baseButton_},
                            {&button_, &o.button_},
                            {&valueBox_, &o.valueBox_},
                            {&slider_, &o.slider_},
                            {&indicator_, &o.indicator_},
                            {&caption_, &o.caption_},
                            {&squareButton_, &o.squareButton_},
                            {&bottomButton_, &o.bottomButton_}})
        *to = CloneOf(*from);
    frameShape_ = o.frameShape_->Clone();
}

// The factor multiplies the current tile size, so calls add up: 2 and then 2 gives four times the
// size, and 0.5 undoes a 2.
void cKiv_InterfaceGadget::ScaleShape(float f) {
    tileSize_ *= f;
    frameShape_->SetTileSize(tileSize_);
}

// Prototypes hold their own sizes, so this must run after the row height or element width changes;
// SetRowHeight does so itself. The bottom button is left out because its size follows the bottom
// bar's height.
void cKiv_InterfaceGadget::ResizePrototypes() {
    const float h = rowHeight_, b = Bevel(), w = elementWidth_;
    button_->SetSize(w, h, b);
    flatButton_->SetSize(w, h, 0);
    squareButton_->SetSize(h, h, b);
    valueBox_->SetSize(w, h, b);
    slider_->SetSize(w, h, b);
    caption_->SetSize(w, h, b / 2);
    indicator_->SetSize(h, h, b);
    // Labels stand a fraction of a row above their faces: the 3d kind's own lift, made for
    // buttons several rows high, would float a row's label off its box in the perspective, the
    // more the farther from the screen's centre. The row button's lift is its owner's style.
    for (cKiv_SimpleButton_3d* p :
         {squareButton_.get(), valueBox_.get(), slider_.get(), caption_.get(), indicator_.get()})
        p->SetTextLift(kElementLiftFactor * h);
}

// The depth is a fraction of the row height: factor 0.2 and row height 0.1 give 0.02, and 0.01 for
// the caption, which is half as deep. The flat button is not touched and keeps the depth 0 it is
// sized with.
void cKiv_InterfaceGadget::SetBevelFactor(float f) {
    bevelFactor_ = f;
    const float d = f * rowHeight_;
    for (cKiv_SimpleButton* p : {static_cast<cKiv_SimpleButton*>(button_.get()),
                                 static_cast<cKiv_SimpleButton*>(squareButton_.get()),
                                 static_cast<cKiv_SimpleButton*>(valueBox_.get()),
                                 static_cast<cKiv_SimpleButton*>(slider_.get()),
                                 static_cast<cKiv_SimpleButton*>(indicator_.get())})
        p->SetDepth(d);
    caption_->SetDepth(d / 2);
}

// The button scales with the bar: height 0.1 gives a button of 0.2 by 0.06, 0.03 deep. A window
// that is already fitted keeps its height, since FitWindow reads the bar's height once.
void cKiv_InterfaceGadget::SetBottomBarHeight(float h) {
    bottomBarHeight_ = h;
    bottomButton_->SetSize(2 * h, 0.6f * h, 0.3f * h);
}

// Changes the prototype alone; titleTextColour_, which BuildPrototypes gives the caption at first,
// keeps its value.
void cKiv_InterfaceGadget::SetCaptionLabelColour(uint32_t c) {
    caption_->SetTextColor(c);
}

// Pushes the stored colours to the prototypes, so it has to follow any change to those fields. The
// indicator shares the box's body and border but has its own label colour.
void cKiv_InterfaceGadget::ApplyValueBoxColours() {
    valueBox_->SetColorPair(valueBoxBody_, border_);
    valueBox_->SetTextColor(valueBoxLabel_);
    indicator_->SetColorPair(valueBoxBody_, border_);
    indicator_->SetTextColor(indicatorLabel_);
}

void cKiv_InterfaceGadget::ApplyCaptionColours() {
    caption_->SetColorPair(frameColour_, frameBorderColour_);
}

// The two flags work separately, so a caller can change the label without the body, or the
// reverse. The border is shared with the value box, which keeps its own body colour, while the
// slider takes the button's body colour. The indicator takes up a new border at the next
// ApplyValueBoxColours.
void cKiv_InterfaceGadget::SetButtonColours(uint32_t body, uint32_t border, uint32_t label,
                                            int32_t colours, int32_t labelFlag) {
    if (colours) {
        buttonBody_ = body, border_ = border;
        button_->SetColorPair(body, border);
        valueBox_->SetColorPair(valueBoxBody_, border);
        slider_->SetBodyColor(body);
    }
    if (labelFlag) {
        buttonLabel_ = label;
        button_->SetTextColor(label);
    }
}

// The front texture goes to the row button alone; the indicator and value box get 0 for the front
// and share the side texture. It also becomes the texture that SetHighlighted(0) returns to.
void cKiv_InterfaceGadget::SetButtonStyle(int32_t side, int32_t front) {
    buttonSideTexture_ = side;
    buttonFrontTexture_ = currentFrontTexture_ = front;
    button_->SetFaceTextures(front, side, side);
    indicator_->SetFaceTextures(0, side, side);
    valueBox_->SetFaceTextures(0, side, side);
    caption_->SetFaceTexture(side);
    slider_->SetFaceTexture(side);
}

// The texture stays on the shared button until it is set again, so a highlight must be switched
// off before the next plain button is drawn.
void cKiv_InterfaceGadget::SetHighlighted(int32_t on) {
    button_->SetFaceTextures(on ? highlightTexture_ : currentFrontTexture_, buttonSideTexture_,
                             buttonSideTexture_);
}

void cKiv_InterfaceGadget::SetSmallButtonStyle(int32_t t) {
    smallButtonTexture_ = t;
    squareButton_->SetFaceTexture(t);
    bottomButton_->SetFaceTexture(t);
}

// The callback is a plain function pointer, so lambdas given to it cannot capture and get what
// they need through data. The pointers are not checked, so the prototypes must be built first. A
// new prototype has to join this list to receive textures, fonts and help lines.
void cKiv_InterfaceGadget::ForEachButton(void (*f)(cKiv_SimpleButton&, void*), void* data) {
    cKiv_SimpleButton* all[] = {zoneButton_.get(),  flatButton_.get(), baseButton_.get(),
                                button_.get(),      valueBox_.get(),   slider_.get(),
                                indicator_.get(),   caption_.get(),    squareButton_.get(),
                                bottomButton_.get()};
    for (cKiv_SimpleButton* b : all) f(*b, data);
}

void cKiv_InterfaceGadget::SetTextureTables(KivTextureTable a, KivTextureTable b) {
    // The local array is enough because ForEachButton finishes with it before returning.
    KivTextureTable both[2] = {a, b};
    ForEachButton(
        [](cKiv_SimpleButton& button, void* d) {
            auto* t = static_cast<KivTextureTable*>(d);
            button.SetImagePair(t[0], t[1]);
        },
        both);
    // The frame shape is no button, so the loop does not reach it.
    frameShape_->SetTextureTables(a, b);
}

// Returns the previous font without freeing it, so the caller can put it back later.
cKiv_Font* cKiv_InterfaceGadget::SetFont(cKiv_Font* font) {
    cKiv_Font* old = font_;
    cKiv_TextDisplay* base = baseButton_->GetTextDisplay();
    // The base button stands for the whole set: if its display already has this font, nothing is
    // changed.
    if (base && base->GetFont() == font) return old;
    font_ = font;
    ForEachButton(
        [](cKiv_SimpleButton& button, void* d) {
            // Not every button need have a text display, so a null one is skipped.
            if (cKiv_TextDisplay* t = button.GetTextDisplay())
                t->SetFont(static_cast<cKiv_Font*>(d));
        },
        font);
    return old;
}

void cKiv_InterfaceGadget::SetHelpLines(const char* a, const char* b, const char* c) {
    const char* lines[3] = {a, b, c};
    ForEachButton(
        [](cKiv_SimpleButton& button, void* d) {
            auto* l = static_cast<const char**>(d);
            button.SetHelpLines(l[0], l[1], l[2]);
        },
        lines);
}

// The buttons keep no state between draws (it lives in the zones): nothing to clear.
void cKiv_InterfaceGadget::ClearButtonStates() {}

// --- The frame's boxes

void cKiv_InterfaceGadget::DrawFrameBox(cKiv_Window* window, float e, uint32_t sides) {
    float w, h;
    window->GetSize(&w, &h);
    frameShape_->SetTextureIndex(frameTexture_);
    // The box is centred half its depth back, so its front face lies at z 0: with e 0.1 it runs
    // from -0.1 to 0.
    frameShape_->DrawLitBoxAt(0, contentOffsetY_, -e / 2, w, h, e, frameColour_, sides,
                              frameBorderColour_, 1);
}

void cKiv_InterfaceGadget::DrawSeparatorBars(cKiv_Window* window, float e) {
    float w, h, iw, ih;
    window->GetSize(&w, &h);
    Inner(&iw, &ih);
    const float m = window->GetMargin(), rh = rowHeight_;
    // This comes to a tenth of the row height, half the bar's depth, so the bars rest with their
    // backs on the frame's front face.
    const float z = -e / 2 + (e + rh / 5) / 2;
    // The bars lie inside the title and bottom bars, mirrored. With row height 0.2 each is 0.05
    // thick and centred 0.075 from the content band's edge, so it covers 0.05 to 0.1 from it.
    const float ys[2] = {h / 2 - m - titleBarHeight_ + 1.5f * rh / 4 + contentOffsetY_,
                         m - h / 2 + bottomBarHeight_ - 1.5f * rh / 4 + contentOffsetY_};
    for (float y : ys)
        frameShape_->DrawLitBoxAt(0, y, z, iw, rh / 4, rh / 5, frameColour_, frameColour_,
                                  frameColour_, 1);
}

// --- The bottom bar's window controls

namespace {
void FlipMinimised(cKiv_Window* window, KivMouseZone*) {
    // The dialog's remembered minimised size goes with the dialog window kind.
    window->SetMinimised(window->IsMinimised() ? 0 : 1);
}
void FlipKeepOpen(cKiv_Window* window, KivMouseZone*) {
    window->SetKeepOpen(window->GetKeepOpen() ? 0 : 1);
}
} // namespace

// The label and help text tell what a click will do, not the present state.
void cKiv_InterfaceGadget::AddMinimiseButton() {
    cKiv_Window* w = Current();
    if (!w) return;
    float iw, ih;
    Inner(&iw, &ih);
    const bool minimised = w->IsMinimised() != 0;
    // The square button is shared with other elements, so its text scale is put back after
    // drawing.
    const float scale = squareButton_->GetTextScale();
    squareButton_->SetTextScale(1.2f);
    squareButton_->DrawAtColoured(
        ColumnX(2, -1, rowHeight_), -ih / 2 + bottomBarHeight_ / 2 + contentOffsetY_,
        minimised ? "+" : "-",
        minimised ? "Make this window return to its normal size." : "Make this window smaller.",
        bottomButtonBody_, minimiseLabel_, kKivZoneMinimise, FlipMinimised, 0);
    squareButton_->SetTextScale(scale);
}

// Takes the first slot from the left edge, beside the minimise button in the second. The mark's
// colour is set for this one draw and then returned to the stored label colour.
void cKiv_InterfaceGadget::AddPermanentCheckBox() {
    cKiv_Window* w = Current();
    if (!w) return;
    float iw, ih;
    Inner(&iw, &ih);
    indicator_->SetTextColor(keepOpenMark_);
    indicator_->DrawAt(ColumnX(1, -1, indicatorWidth_),
                       -ih / 2 + bottomBarHeight_ / 2 + contentOffsetY_,
                       w->GetKeepOpen() ? "\xC3" : " ",
                       "If checked, this will become a re-usable permanent window instead of "
                       "closing after 1 use.",
                       kKivZoneKeepOpen, FlipKeepOpen, 0);
    indicator_->SetTextColor(indicatorLabel_);
    // Elements added later count on from here, so their ids do not collide with the box's.
    idCounter_ = kKivZoneKeepOpen + 1;
}
