// The layout builder's construction, copies, style setters and default zone callbacks.
#include "ui/KivInterfaceGadget.h"

#include "ui/KivFont.h"
#include "ui/KivWindow.h"

namespace {
std::unique_ptr<cKiv_TextDisplay> NewText(cKiv_Font* font, uint32_t colour, float height) {
    auto t = std::make_unique<cKiv_TextDisplay_SpriteQuad>(colour, nullptr, 0, height, 0.0f);
    t->SetFont(font);
    return t;
}
// A display that was never made stays null in the copy; otherwise the new unique_ptr takes
// ownership of the clone.
std::unique_ptr<cKiv_TextDisplay> CloneText(const std::unique_ptr<cKiv_TextDisplay>& t) {
    return std::unique_ptr<cKiv_TextDisplay>(t ? t->Clone() : nullptr);
}
} // namespace

// The second text is cloned from the body text, so the body must exist first; both start white at
// height 0.025 and can then be styled apart. The font is only pointed to and must outlive the
// builder.
cKiv_InterfaceGadget::cKiv_InterfaceGadget(cKiv_Font* font) : font_(font) {
    titleText_ = NewText(font, 0xffffff, titleTextScale_ * titleBarHeight_);
    bodyText_ = NewText(font, 0xffffff, 0.025f);
    secondText_ = CloneText(bodyText_);
    BuildPrototypes();
    SetRowHeight(nullptr, rowHeight_, 0);
    savedRowHeight_ = rowHeight_;
    gap_ = 0.003f;
    ResetRow();
}

// The metrics base comes over whole, row cursor, id counter and remembered option pointer
// included. Displays and prototypes are cloned, so restyling the copy leaves the source alone; the
// font is shared, and holdActivation_ starts again at 0.
cKiv_InterfaceGadget::cKiv_InterfaceGadget(const cKiv_InterfaceGadget& o)
    : KivGadgetMetrics(o), font_(o.font_), titleText_(CloneText(o.titleText_)),
      bodyText_(CloneText(o.bodyText_)), secondText_(CloneText(o.secondText_)) {
    ClonePrototypes(o);
}

// Defined here because the header only forward-declares cKiv_TextDisplay, and unique_ptr needs the
// complete type to delete it.
cKiv_InterfaceGadget::~cKiv_InterfaceGadget() = default;

cKiv_InterfaceGadget* cKiv_InterfaceGadget::CloneScaled(float f) const {
    cKiv_InterfaceGadget* g = Clone();
    g->ScaleShape(f);
    g->SetTitleBarHeight(titleBarHeight_ * f);
    g->SetBottomBarHeight(bottomBarHeight_ * f);
    g->elementWidth_ = elementWidth_ * f;
    g->SetRowHeight(nullptr, rowHeight_ * f, 0);
    g->SetBodyTextStyle(bodyText_->GetHeight() * f, bodyText_->GetDepth() * f);
    g->SetSecondTextStyle(secondText_->GetHeight() * f, secondText_->GetDepth() * f);
    g->frameBorder_ = frameBorder_ * f;
    g->frameMargin_ = g->frameBorder_ / 2;
    return g;
}

// With the default row height 0.03 and factor 0.5 the bevel is 0.015; a maximum of 0.01 would cut
// it to 0.01.
float cKiv_InterfaceGadget::Bevel() const {
    const float b = rowHeight_ * bevelFactor_;
    return b < maxBevel_ ? b : maxBevel_;
}

// --- Style setters

void cKiv_InterfaceGadget::SetTitleBarHeight(float h) {
    titleBarHeight_ = h;
    // A bar of 0.066 at scale 0.65 gives text 0.0429 high. SetTitleTextScale stores only the
    // factor, so set it before this call.
    titleText_->SetHeight(h * titleTextScale_);
}

void cKiv_InterfaceGadget::SetBodyTextHeight(float h) {
    bodyText_->SetHeight(h);
}

void cKiv_InterfaceGadget::SetBodyTextStyle(float height, float depth) {
    bodyText_->SetHeight(height);
    bodyText_->SetDepth(depth);
}

void cKiv_InterfaceGadget::SetSecondTextStyle(float height, float depth) {
    secondText_->SetHeight(height);
    secondText_->SetDepth(depth);
}

void cKiv_InterfaceGadget::SetTitleTextColour(uint32_t c) {
    titleTextColour_ = c;
    titleText_->SetColour(c);
    SetCaptionLabelColour(c);
}

void cKiv_InterfaceGadget::SetBodyTextColour(uint32_t c) {
    // Kept beside the display's own colour because DrawCentredText passes this field on; the two
    // must change together.
    bodyTextColour_ = c;
    bodyText_->SetColour(c);
}

void cKiv_InterfaceGadget::SetSecondTextColour(uint32_t c) {
    secondTextColour_ = c;
    secondText_->SetColour(c);
}

void cKiv_InterfaceGadget::SetValueBoxColours(uint32_t body, uint32_t label, int32_t ownCheck,
                                              uint32_t check, uint32_t keepOpen) {
    valueBoxBody_ = body;
    valueBoxLabel_ = label;
    // Without ownCheck all the marks take the label colour. This also overwrites what
    // SetCheckBoxColours stored, so call that one afterwards.
    indicatorLabel_ = checkMark_ = ownCheck ? check : label;
    keepOpenMark_ = ownCheck ? keepOpen : label;
    ApplyValueBoxColours();
}

void cKiv_InterfaceGadget::SetCheckBoxColours(uint32_t indicatorLabel, int32_t ownCheck,
                                              uint32_t check) {
    indicatorLabel_ = indicatorLabel;
    checkMark_ = ownCheck ? check : indicatorLabel;
    ApplyValueBoxColours();
}

void cKiv_InterfaceGadget::SetCaptionColour(uint32_t frame) {
    frameColour_ = frame;
    ApplyCaptionColours();
}

void cKiv_InterfaceGadget::SetCaptionColours(uint32_t frame, uint32_t frameBorder) {
    frameColour_ = frame;
    frameBorderColour_ = frameBorder;
    ApplyCaptionColours();
}

void cKiv_InterfaceGadget::SetBarColours(uint32_t bottomBody, uint32_t defaultBody,
                                         uint32_t bottomLabel, uint32_t keepOpen, uint32_t minimise,
                                         int32_t bodies, int32_t labels) {
    // Each flag guards its own group, and the arguments of a group switched off are ignored.
    if (bodies) bottomButtonBody_ = bottomBody, defaultBottomBody_ = defaultBody;
    if (labels)
        bottomButtonLabel_ = bottomLabel, keepOpenMark_ = keepOpen, minimiseLabel_ = minimise;
}

// --- Default callbacks

void cKiv_InterfaceGadget::ValueBoxCallback(cKiv_Window* window, KivMouseZone* zone) {
    // An intArg of 0 means the zone's id is also the field's: zone 12 focuses field 12, but with
    // intArg 5 it focuses field 5.
    const int32_t field = zone->intArg ? int32_t(zone->intArg) : zone->id;
    window->FocusField(field, zone->id);
}

// Flips the lowest bit, so 0 and 1 swap; a null pointer does nothing.
void cKiv_InterfaceGadget::ToggleDefaultCallback(cKiv_Window*, KivMouseZone* zone) {
    // The int travels in the pointer argument: an address does not fit 32 bits.
    if (auto* v = static_cast<int32_t*>(zone->ptrArg)) *v ^= 1;
}

// Options bound to the same int exclude each other, since each writes its own number over the
// last. The int must still exist when the click arrives, not just while drawing.
void cKiv_InterfaceGadget::RadioDefaultCallback(cKiv_Window*, KivMouseZone* zone) {
    if (auto* v = static_cast<int32_t*>(zone->ptrArg)) *v = int32_t(zone->intArg);
}

void cKiv_InterfaceGadget::NoOpCallback(cKiv_Window*, KivMouseZone*) {}

void cKiv_InterfaceGadget::DefaultCloseCallback(cKiv_Window* window, KivMouseZone*) {
    // A dialog is marked cancelled before its content is switched off, so the flag is already set
    // when closing starts.
    if (window->IsDialog()) window->SetCancelled(1);
    window->SwitchContent(nullptr);
}
