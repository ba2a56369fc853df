// The button template: setters, the draw calls around the per-draw fields, anchored
// placement and zone registration. The kinds' bodies are in KivButtonDraw.cpp.
#include "ui/KivButton.h"

#include "ui/KivTextDisplayCyber.h"
#include "ui/KivFont.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivPopupHelp.h"
#include "ui/KivTextDisplay.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// The one-shot cursor pair for the next button zone, kept by value.
KivCursorPair gNextZoneCursor;

// An empty pointer stays empty, so a copied button has the same kinds of display as its source,
// each a separate object.
std::unique_ptr<cKiv_TextDisplay> CloneOf(const std::unique_ptr<cKiv_TextDisplay>& d) {
    return d ? std::unique_ptr<cKiv_TextDisplay>(d->Clone()) : nullptr;
}

} // namespace

// The pair waits here until the next RegisterZone call of whichever button comes first, which
// takes it and puts the default back. That happens even if that button has id 0 and registers no
// zone, so set the pair directly before the draw it is meant for.
void KivUi_SetNextZoneCursor(const KivCursorPair& pair) {
    gNextZoneCursor = pair;
}

// The pair is shared by all buttons, so one left over from a test would otherwise reach the first
// button of the next.
void KivButton_ResetForTests() {
    gNextZoneCursor = KivCursorPair{};
}

cKiv_SimpleButton::cKiv_SimpleButton() = default;

// Written by hand because the box and the displays are owned and must be cloned, not shared. A new
// field has to be added to this list or copies lose its value. The zone pointer, state and plane
// position are left out on purpose of the copy: they belong to a registration, and the copy gets
// its own in RegisterZone.
cKiv_SimpleButton::cKiv_SimpleButton(const cKiv_SimpleButton& o)
    : d_(o.d_), saved_(o.saved_), lastX_(o.lastX_), lastY_(o.lastY_), lastZ_(o.lastZ_),
      labelX_(o.labelX_), labelY_(o.labelY_), labelZ_(o.labelZ_), labelHeight_(o.labelHeight_),
      lift_(o.lift_), textScale_(o.textScale_), gapX_(o.gapX_), gapY_(o.gapY_),
      box_(o.box_ ? o.box_->Clone() : nullptr), vectorDisplay_(CloneOf(o.vectorDisplay_)),
      fontDisplay_(CloneOf(o.fontDisplay_)), tables_{o.tables_[0], o.tables_[1]},
      faceTextures_{o.faceTextures_[0], o.faceTextures_[1], o.faceTextures_[2]},
      labelStyles_{o.labelStyles_[0], o.labelStyles_[1]}, glow_(o.glow_),
      glowStrength_(o.glowStrength_), tilt_(o.tilt_), push_(o.push_), tiltAngle_(o.tiltAngle_),
      pushDepth_(o.pushDepth_), linkedId_(o.linkedId_), opacity_(o.opacity_),
      backgroundOpacity_(o.backgroundOpacity_), helpLines_{o.helpLines_[0], o.helpLines_[1],
                                                           o.helpLines_[2]} {}

cKiv_SimpleButton::~cKiv_SimpleButton() = default;

// The caller owns the returned button.
cKiv_SimpleButton* cKiv_SimpleButton::Clone() const {
    return new cKiv_SimpleButton(*this);
}

// The base kind shows nothing; DrawStored calls this last, once position and label are settled.
void cKiv_SimpleButton::Draw() {}

// --- Size and label

void cKiv_SimpleButton::UpdateDisplays(float factor) {
    // The factor scales only what the displays get; labelHeight_ keeps the unscaled value. Either
    // display may be missing.
    for (cKiv_TextDisplay* d : {vectorDisplay_.get(), fontDisplay_.get()}) {
        if (!d) continue;
        d->SetHeight(factor * labelHeight_);
        d->SetDepth(lift_);
    }
}

void cKiv_SimpleButton::SetSize(float w, float h, float d) {
    d_.width = w, d_.height = h, d_.depth = d;
    // Half the depth plus half the lift in front of z: z 0, depth 4 and lift 1 give 2.5. The lift
    // is also the depth of the text itself, see UpdateDisplays.
    labelZ_ = d_.z + (d + lift_) / 2;
    // The shorter side decides, so text on a 30 x 10 button at scale 0.5 is 5 high.
    labelHeight_ = textScale_ * std::min(w, h);
    UpdateDisplays();
}

void cKiv_SimpleButton::SetHeight(float h, float factor) {
    d_.height = h;
    labelHeight_ = textScale_ * std::min(h, d_.width);
    UpdateDisplays(factor);
}

// The displays need no update, since neither their height nor their depth depends on the body's
// depth.
void cKiv_SimpleButton::SetDepth(float d) {
    d_.depth = d;
    labelZ_ = d_.z + (d + lift_) / 2;
}

void cKiv_SimpleButton::SetTextScale(float scale) {
    textScale_ = scale;
    labelHeight_ = scale * std::min(d_.width, d_.height);
    UpdateDisplays();
}

void cKiv_SimpleButton::SetTextLift(float lift) {
    lift_ = lift;
    labelZ_ = d_.z + (d_.depth + lift) / 2;
    UpdateDisplays();
}

// The lift is stored first because SetTextScale ends in UpdateDisplays, which then passes on the
// new height and the new lift together.
void cKiv_SimpleButton::SetTextScaleAndLift(float scale, float lift) {
    lift_ = lift;
    labelZ_ = d_.z + (d_.depth + lift) / 2;
    SetTextScale(scale);
}

// The font display wins when both exist; the result is null before MakeDisplays has run.
cKiv_TextDisplay* cKiv_SimpleButton::GetTextDisplay() const {
    return fontDisplay_ ? fontDisplay_.get() : vectorDisplay_.get();
}

// A font selects the sprite display, null the vector one. The stored label height and lift are not
// passed on here; the next size, scale or lift setter does that.
void cKiv_SimpleButton::MakeDisplays(cKiv_Font* font) {
    if (font) {
        fontDisplay_ =
            std::make_unique<cKiv_TextDisplay_SpriteQuad>(0xff0000, nullptr, 0, 0.42f, 0);
        fontDisplay_->SetFont(font);
    } else {
        vectorDisplay_ = std::make_unique<cKiv_TextDisplay_Cyber>(0xff0000, nullptr, 0, 0.42f, 0);
    }
    GetTextDisplay()->SetLabelPlacement(1);
}

// --- Colours and look

void cKiv_SimpleButton::SetColorPair(uint32_t a, uint32_t b) {
    d_.body[0] = a, d_.body[1] = b, d_.body[2] = a;
}

void cKiv_SimpleButton::SetBodyColor(uint32_t c) {
    d_.body[0] = d_.body[1] = d_.body[2] = c;
}

void cKiv_SimpleButton::SetTextColor(uint32_t c) {
    d_.text[0] = d_.text[1] = c;
}

void cKiv_SimpleButton::SetImagePair(KivTextureTable a, KivTextureTable b) {
    tables_[0] = a, tables_[1] = b;
    if (box_) box_->SetTextureTables(a, b);
}

void cKiv_SimpleButton::SetFaceTextures(int32_t front, int32_t side, int32_t back) {
    faceTextures_[0] = front, faceTextures_[1] = side, faceTextures_[2] = back;
    if (box_) box_->SetTextureIndices(front, side, back);
}

// Only the vector display takes the styles; a font display is left as it is.
void cKiv_SimpleButton::SetTextEffect(int32_t a, int32_t b) {
    labelStyles_[0] = a, labelStyles_[1] = b;
    if (vectorDisplay_) vectorDisplay_->SetStylePair(a, b);
}

void cKiv_SimpleButton::SetTiltAngle(uint8_t on, float degrees) {
    tilt_ = on, tiltAngle_ = degrees;
}

void cKiv_SimpleButton::SetPushDepth(uint8_t on, float depth) {
    push_ = on, pushDepth_ = depth;
}

// --- Zone

void cKiv_SimpleButton::SetZoneArgs(intptr_t intArg, void* ptrArg) {
    d_.intArg = intArg, d_.ptrArg = ptrArg;
}

// Only the pointers are kept, and clones share them, so the strings must outlive their use by the
// button.
void cKiv_SimpleButton::SetHelpLines(const char* a, const char* b, const char* c) {
    helpLines_[0] = a, helpLines_[1] = b, helpLines_[2] = c;
}

void cKiv_SimpleButton::SetPosition(float x, float y, float z) {
    d_.x = x, d_.y = y, d_.z = z;
    labelZ_ = z + (d_.depth + lift_) / 2;
}

float cKiv_SimpleButton::ZoneGlow() const {
    return zone_ ? float(zone_->glow) : 0.0f;
}

int32_t cKiv_SimpleButton::RegisterZone() {
    KivMouseZone z;
    z.callback = d_.callback;
    z.intArg = d_.intArg;
    z.ptrArg = d_.ptrArg;
    z.x = d_.x, z.y = d_.y, z.w = d_.width, z.h = d_.height;
    z.id = d_.id;
    z.clickSound = d_.clickSound;
    z.hoverSound = d_.hoverSound;
    z.firesOnWheel = uint8_t(d_.firesOnWheel != 0);
    z.firesWhileHeld = uint8_t(d_.firesWhileHeld != 0);
    z.cursor = gNextZoneCursor;
    // Cleared before the early return below, so the pair serves one call whether or not a zone
    // results.
    gNextZoneCursor = KivCursorPair{};
    cKiv_MouseSurface* surface = gKiv_MouseSurface;
    planeX_ = d_.x, planeY_ = d_.y;
    if (surface) surface->LocalToPlane(&planeX_, &planeY_);

    // Drops the pointer from the previous draw, so that ZoneGlow gives 0 when this call registers
    // nothing.
    zone_ = nullptr;
    state_ = 0;
    if (d_.id == 0 || !surface) return 0;
    state_ = surface->RegisterZone(z, &zone_);
    // The linked zone's state comes from the last frame's list, where it is registered
    // whichever of the two is drawn first.
    if (state_ == kKivZoneIdle && linkedId_ != 0) {
        const KivMouseZone* linked = surface->FindPreviousZone(linkedId_);
        if (linked && linked->state != kKivZoneIdle) {
            state_ = kKivZoneLinked;
            if (zone_) zone_->state = kKivZoneLinked;
        }
    }
    // The glow jumps to 1 and then falls by three times the frame step: with steps of 0.1 it runs
    // 1, 0.7, 0.4, 0.1, 0. A button without a callback takes the fading branch even while its zone
    // is active.
    if (glow_ && zone_) {
        if (state_ != kKivZoneIdle && d_.callback)
            zone_->glow = 1;
        else
            zone_->glow = std::max(0.0, zone_->glow - 3 * surface->GetFrameStep());
    }
    return state_;
}

// Needs RegisterZone to have run in the same draw, as it relies on the state and plane position
// found there.
void cKiv_SimpleButton::RequestHelp() {
    if (state_ != kKivZoneHot || !gKiv_PopupHelp) return;
    const char* lines[3] = {helpLines_[0], helpLines_[1], helpLines_[2]};
    if (!d_.help && !lines[0] && !lines[1] && !lines[2]) return;
    if (d_.help) {
        int32_t i = 0;
        while (i < 3 && lines[i]) ++i;
        // The help text goes into the first empty line: with two lines set it becomes the third.
        // With all three set it takes the place of the first.
        lines[i < 3 ? i : 0] = d_.help;
    }
    gKiv_PopupHelp->Request(planeX_, planeY_, 0, d_.width, d_.height, d_.depth, lines[0], lines[1],
                            lines[2], d_.id);
}

// --- Placement

void cKiv_SimpleButton::SetAnchor(int32_t column, int32_t row) {
    d_.anchorColumn = column, d_.anchorRow = row;
    d_.anchored = 1;
}

void cKiv_SimpleButton::SetAnchorGap(float gx, float gy) {
    gapX_ = gx, gapY_ = gy;
    d_.anchored = 1;
    PlaceAnchored();
}

void cKiv_SimpleButton::PlaceAnchored() {
    // Without a surface the area counts as 1 x 1.
    float a = 1, b = 1;
    if (cKiv_MouseSurface* surface = gKiv_MouseSurface) {
        surface->GetSize(&a, &b);
        const float margin = surface->GetWindow() ? surface->GetWindow()->GetMargin() : 0;
        a -= 2 * margin, b -= 2 * margin;
    }
    const float w = d_.width, h = d_.height;
    const float c = float(d_.anchorColumn), r = float(d_.anchorRow);
    // Columns count inward from the edges, 1 being flush right and -1 flush left. With a = 100, w
    // = 20 and a gap of 5, column 1 gives 40, column 2 gives 15 and column -1 gives -40.
    if (d_.anchorColumn > 0)
        d_.x = a / 2 + w / 2 - c * (gapX_ + w) + gapX_;
    else if (d_.anchorColumn < 0)
        d_.x = -a / 2 - w / 2 - c * (gapX_ + w) - gapX_;
    else
        d_.x = 0;
    // Positive rows count from the negative y edge, negative rows from the positive one. With b =
    // 60, h = 10 and a gap of 5, row 1 gives -25, row 2 gives -10 and row -1 gives 25.
    if (d_.anchorRow > 0)
        d_.y = -b / 2 - h / 2 + r * (gapY_ + h) - gapY_;
    else if (d_.anchorRow < 0)
        d_.y = b / 2 + h / 2 + r * (gapY_ + h) + gapY_;
    else
        d_.y = 0;
    labelX_ = d_.x, labelY_ = d_.y;
}

// --- Draws

void cKiv_SimpleButton::SaveOrRestore(int32_t save) {
    // There is one slot, so pairs must not nest: a second save before the restore would overwrite
    // the caller's fields. Only d_ is covered; label position, zone and state keep the values of
    // the last draw.
    if (save)
        saved_ = d_;
    else
        d_ = saved_;
}

void cKiv_SimpleButton::DrawStored() {
    lastX_ = d_.x, lastY_ = d_.y, lastZ_ = d_.z;
    labelX_ = d_.x, labelY_ = d_.y;
    labelZ_ = d_.z + (d_.depth + lift_) / 2;
    // Comes after the label assignments because it moves x and y and sets the label again; lastX_
    // and lastY_ keep the position from before anchoring.
    if (d_.anchored) PlaceAnchored();
    Draw();
}

void cKiv_SimpleButton::DrawAt(float x, float y, const char* label, const char* help, int32_t id,
                               KivZoneCallback cb, intptr_t intArg) {
    SaveOrRestore(1);
    d_.x = x, d_.y = y;
    d_.label = label, d_.help = help;
    d_.id = id, d_.callback = cb, d_.intArg = intArg;
    // Otherwise DrawStored would replace the given x and y with the anchored place.
    d_.anchored = 0;
    DrawStored();
    SaveOrRestore(0);
}

void cKiv_SimpleButton::DrawAtColoured(float x, float y, const char* label, const char* help,
                                       uint32_t body, uint32_t text, int32_t id, KivZoneCallback cb,
                                       intptr_t intArg) {
    SaveOrRestore(1);
    // Read before the fields change, because the choice below compares the stored colours.
    const uint32_t firstText = d_.text[0], secondText = d_.text[1], firstBody = d_.body[0];
    d_.x = x, d_.y = y;
    d_.label = label, d_.help = help;
    d_.body[0] = d_.body[1] = d_.body[2] = body;
    d_.text[0] = text;
    // The second text colour keeps its role: equal to the first, it follows the new text colour;
    // equal to the body, it follows the new body colour; otherwise it stays as stored.
    if (firstText == secondText)
        d_.text[1] = text;
    else if (secondText == firstBody)
        d_.text[1] = body;
    d_.id = id, d_.callback = cb, d_.intArg = intArg;
    d_.anchored = 0;
    DrawStored();
    SaveOrRestore(0);
}

// The callback is not a parameter, so the stored one applies.
void cKiv_SimpleButton::DrawAnchored(int32_t column, int32_t row, const char* label,
                                     const char* help, int32_t id, intptr_t intArg) {
    SaveOrRestore(1);
    d_.anchorColumn = column, d_.anchorRow = row, d_.anchored = 1;
    d_.label = label, d_.help = help;
    d_.id = id, d_.intArg = intArg;
    DrawStored();
    SaveOrRestore(0);
}

void cKiv_SimpleButton::DrawAnchoredKeepHelp(int32_t column, int32_t row, const char* label,
                                             int32_t id, intptr_t intArg) {
    SaveOrRestore(1);
    d_.anchorColumn = column, d_.anchorRow = row, d_.anchored = 1;
    d_.label = label;
    d_.id = id, d_.intArg = intArg;
    DrawStored();
    SaveOrRestore(0);
}

// Position, anchoring, id and callback stay as stored.
void cKiv_SimpleButton::DrawWithLabel(const char* label, const char* help, intptr_t intArg) {
    SaveOrRestore(1);
    d_.label = label, d_.help = help, d_.intArg = intArg;
    DrawStored();
    SaveOrRestore(0);
}

int32_t cKiv_SimpleButton::InvisibleZone(float x, float y, float w, float h, const char* help,
                                         int32_t id, KivZoneCallback cb, intptr_t intArg) {
    SaveOrRestore(1);
    d_.x = x, d_.y = y, d_.width = w, d_.height = h;
    d_.help = help, d_.id = id, d_.callback = cb, d_.intArg = intArg;
    d_.anchored = 0;
    // Registration and help both read d_, so they must come before the restore. Draw is not
    // called, which is what keeps the zone invisible.
    const int32_t state = RegisterZone();
    RequestHelp();
    SaveOrRestore(0);
    return state;
}
