// The button kinds: their defaults, clones and bodies.
#include "ui/KivButton.h"

#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "ui/KivCyberFont.h"
#include "ui/KivMouseSurface.h"
#include "ui/KivTextDisplay.h"

#include <algorithm>

namespace {

// rgb with an alpha held in 0..255 (NaN gives 0).
uint32_t Argb(uint32_t rgb, float alpha) {
    // The cap comes before the cast because converting a float that uint32_t cannot hold is
    // undefined. The fraction is dropped: 100.8 gives 100.
    const uint32_t a = alpha > 0 ? uint32_t(std::min(alpha, 255.0f)) : 0;
    return (a << 24) | (rgb & 0xffffff);
}

// c (1 - l) + 255 l per channel, at most 255; the alpha byte kept.
uint32_t TowardWhite(uint32_t c, float l) {
    uint32_t out = c & 0xff000000;
    for (int shift = 0; shift <= 16; shift += 8) {
        // A channel of 64 with l at 0.5 gives 64 x 0.5 + 127.5 = 159.5, stored as 159. An l above
        // 1 would overshoot white, which the clamp catches.
        const float v = float((c >> shift) & 0xff) * (1 - l) + 255 * l;
        out |= uint32_t(std::clamp(v, 0.0f, 255.0f)) << shift;
    }
    return out;
}

} // namespace

void cKiv_SimpleButton::DrawLabel() {
    cKiv_TextDisplay* display = GetTextDisplay();
    if (!display || !d_.label) return;
    const float inset = display->GetHeight() / 4;
    display->SetFade(opacity_);
    display->DrawInBox(d_.label, labelX_, labelY_, labelZ_, d_.width - inset, d_.height - inset,
                       d_.text[0], d_.text[1], d_.text[1], 0, 0, 0);
    display->ResetFade();
}

// --- Flat plate

cKiv_SimpleButton_2d::cKiv_SimpleButton_2d(cKiv_Font* font) {
    MakeDisplays(font);
    textScale_ = 0.5f;
    lift_ = 0;
    SetSize(0.4f, 0.08f, 0);
}

cKiv_SimpleButton* cKiv_SimpleButton_2d::Clone() const {
    return new cKiv_SimpleButton_2d(*this);
}

// The plate and its rings share one plane. With depth writes off, none of them can hide what is
// drawn after it.
void cKiv_SimpleButton_2d::BeginFlat() {
    KivGL_EnableLighting(0);
    KivGL_SetDepthMask(0);
    KivGL_EnableBlend(1);
}

void cKiv_SimpleButton_2d::EndFlat() {
    KivGL_EnableLighting(1);
    KivGL_SetDepthMask(1);
    KivGL_EnableBlend(0);
    KivCyberFont_SetOpacity(1);
}

void cKiv_SimpleButton_2d::Draw() {
    RegisterZone();
    const float o = opacity_;
    // At full opacity and strength 1 the plate's alpha goes from 72 without glow to 144 at a glow
    // of 1.
    const float plate = glow_ ? 72 + 72 * o * ZoneGlow() * glowStrength_ : 72 * o;
    BeginFlat();
    const float x = d_.x, y = d_.y, z = d_.z, w = d_.width, h = d_.height;
    KivGL_Vec3 outer[4], middle[4], inner[4];
    KivShape_RectCorners(x, y, z, w, h, 0, outer);
    const uint32_t pc = Argb(d_.body[0], plate);
    const KivGL_Vec3 q[4] = {outer[0], outer[1], outer[3], outer[2]};
    const uint32_t c[4] = {pc, pc, pc, pc};
    KivGL_DrawColoredQuad(q, {0, 0, 1}, c);
    // The bevel takes 15 percent of the shorter side: the default 0.4 x 0.08 gives 0.012, with the
    // middle outline at half of that, 0.006.
    const float j = 0.15f * std::min(w, h);
    KivShape_RectCorners(x, y, z, w, h, j / 2, middle);
    KivShape_RectCorners(x, y, z, w, h, j, inner);
    KivShape_DrawRing(outer, middle, 4, Argb(d_.body[0], 240 * o), Argb(d_.body[1], 96 * o));
    KivShape_DrawRing(middle, inner, 4, Argb(d_.body[1], 96 * o), Argb(d_.body[1], 240 * o));
    KivGL_SetSmoothShading(0);
    DrawLabel();
    EndFlat();
    RequestHelp();
}

// --- Soft box

cKiv_LiteButton_2d::cKiv_LiteButton_2d(cKiv_Font* font) : cKiv_SimpleButton_2d(font) {
    box_ = std::make_unique<cKiv_InterfaceShape>();
    box_->SetRelativeBevel(0.4f);
    SetTextScale(0.7f);
}

cKiv_SimpleButton* cKiv_LiteButton_2d::Clone() const {
    return new cKiv_LiteButton_2d(*this);
}

void cKiv_LiteButton_2d::Draw() {
    RegisterZone();
    const uint32_t second =
        glow_ ? TowardWhite(d_.body[1], glowStrength_ * ZoneGlow()) : d_.body[1];
    BeginFlat();
    // One box serves all the places the template is drawn at, so opacity, place, size and colours
    // are given again for each draw.
    box_->SetOpacity(opacity_ * backgroundOpacity_);
    box_->SetPosition(d_.x, d_.y, 0);
    box_->SetSize(d_.width, d_.height, 0);
    box_->SetColourPair(d_.body[0], second);
    box_->DrawBevelBox();
    DrawLabel();
    EndFlat();
    RequestHelp();
}

// --- Lit box

cKiv_SimpleButton_3d::cKiv_SimpleButton_3d(cKiv_Font* font) {
    MakeDisplays(font);
    box_ = std::make_unique<cKiv_InterfaceShape>();
    textScale_ = 0.5f;
    lift_ = 0.03f;
    SetSize(0.4f, 0.08f, 0.025f);
}

cKiv_SimpleButton* cKiv_SimpleButton_3d::Clone() const {
    return new cKiv_SimpleButton_3d(*this);
}

void cKiv_SimpleButton_3d::Draw() {
    KivGL_PushMatrix();
    // The zone is registered before tilt and push change the matrix, so the hit area stays still
    // while the box moves under the pointer.
    RegisterZone();
    const float x = d_.x, y = d_.y, z = d_.z;
    if (zone_) {
        // Moves the origin to the button so that the rotations turn about its own place; the
        // opposite translation below lets box and label keep using plane coordinates.
        KivGL_Translate(x, y, z);
        if (glow_) {
            const float g = glowStrength_ * ZoneGlow() * 0.5f;
            KivGL_SetEmission(g, g, g);
        }
        if ((tilt_ || push_) && gKiv_MouseSurface) {
            const double step = gKiv_MouseSurface->GetFrameStep();
            // The press rises faster than it falls: with a step of 0.05, 0.25 per frame reaches 1
            // in four frames, while 0.06 per frame takes seventeen to return to 0.
            zone_->press = state_ != kKivZoneIdle ? std::min(1.0, zone_->press + 5 * step)
                                                  : std::max(0.0, zone_->press - 1.2 * step);
            float u = 0, v = 0;
            gKiv_MouseSurface->MouseInZone(d_.id, &u, &v);
            // Scaled by half the size: an offset of 0.1 on a width of 0.4 gives 0.5, which at full
            // press and the default 10 degrees tilts by 5. A zero size gives 0 instead of a
            // division.
            u = std::clamp(d_.width > 0 ? u / (d_.width / 2) : 0.0f, -1.0f, 1.0f);
            v = std::clamp(d_.height > 0 ? v / (d_.height / 2) : 0.0f, -1.0f, 1.0f);
            const float press = float(zone_->press);
            // Pushed before the rotations, so the movement follows the untilted z axis.
            if (push_) KivGL_Translate(0, 0, pushDepth_ * press);
            if (tilt_) {
                KivGL_RotateAboutAxis(u * tiltAngle_ * press, 1);
                KivGL_RotateAboutAxis(-v * tiltAngle_ * press, 0);
            }
        }
        KivGL_Translate(-x, -y, -z);
    }
    box_->DrawLitBoxAt(x, y, z, d_.width, d_.height, d_.depth, d_.body[0], d_.body[1], d_.body[2],
                       lit_);
    if (fontDisplay_) {
        if (!lit_) KivGL_EnableLighting(0);
        KivGL_SetDepthMask(0);
        KivGL_EnableBlend(1);
        DrawLabel();
        KivGL_EnableLighting(1);
        KivGL_SetDepthMask(1);
        KivGL_EnableBlend(0);
    } else {
        if (lift_ == 0) KivGL_SetPolygonOffset(-1);
        DrawLabel();
        KivGL_SetPolygonOffset(0);
    }
    KivGL_PopMatrix();
    // Emission is not part of the matrix stack, so the pop leaves it; without this reset whatever
    // is lit next would glow too.
    KivGL_SetEmission(0, 0, 0);
    RequestHelp();
}
