// Buttons: immediate-mode painters. A button object is a style template (size, colours,
// fonts, sounds, behaviour) that content callbacks draw any number of times per frame, each
// time at another place with another label, help, id and callback. Every draw registers a
// hit zone on the current mouse surface and reads back the state the zone had, so the hover
// glow and the 3d kind's push live in the zones: one template drawn at several places
// animates each place on its own. Clicks are not handled here; the surface calls the zone's
// callback.
//
// Kinds: cKiv_SimpleButton (the template base; a zone only), cKiv_SimpleButton_2d (a flat
// bevelled plate), cKiv_LiteButton_2d (a soft box that whitens on hover) and
// cKiv_SimpleButton_3d (a lit box that tilts toward the pointer and pushes in).
//
// Copies own copies: a copied or cloned button gets its own box and label displays.
#pragma once

#include "ui/KivInterfaceShape.h"
#include "ui/KivMouseZone.h"

#include <cstdint>
#include <memory>

class cKiv_Font;
class cKiv_TextDisplay;

// The cursor pair the next button zone registered takes (once).
void KivUi_SetNextZoneCursor(const KivCursorPair& pair);
// Drops a pair not taken yet (tests).
void KivButton_ResetForTests();

class cKiv_SimpleButton {
public:
    cKiv_SimpleButton();
    cKiv_SimpleButton(const cKiv_SimpleButton& other);
    cKiv_SimpleButton& operator=(const cKiv_SimpleButton&) = delete;
    virtual ~cKiv_SimpleButton();
    // A new button of the same kind with copies of what this one owns.
    virtual cKiv_SimpleButton* Clone() const;
    // Draws at the stored place; the base draws nothing (an invisible zone).
    virtual void Draw();

    // --- Size and label
    void SetSize(float w, float h, float d);
    void SetWidth(float w) { d_.width = w; }
    // Label height from the new height; the displays get factor x label height.
    void SetHeight(float h, float factor);
    void SetDepth(float d);
    void SetTextScale(float scale);
    void SetTextLift(float lift);
    void SetTextScaleAndLift(float scale, float lift);
    float GetWidth() const { return d_.width; }
    float GetHeight() const { return d_.height; }
    float GetDepth() const { return d_.depth; }
    float GetTextScale() const { return textScale_; }
    float GetTextLift() const { return lift_; }
    float GetLabelHeight() const { return labelHeight_; }
    // The font display when there is one, else the vector display (null for the base kind).
    cKiv_TextDisplay* GetTextDisplay() const;
    cKiv_InterfaceShape* GetBox() const { return box_.get(); }

    // --- Colours and look
    void SetColorPair(uint32_t a, uint32_t b); // body colours a, b, a
    void SetBodyColor(uint32_t c);
    void SetTextColor(uint32_t c);
    void SetOpacity(float o) { opacity_ = o; }
    void SetBackgroundOpacity(float o) { backgroundOpacity_ = o; }
    void SetGlow(int32_t on) { glow_ = on; }
    void SetImagePair(KivTextureTable a, KivTextureTable b);
    void SetImage(KivTextureTable a) { SetImagePair(a, {}); }
    void SetFaceTextures(int32_t front, int32_t side, int32_t back);
    void SetFaceTexture(int32_t all) { SetFaceTextures(all, all, all); }
    void SetTextEffect(int32_t a, int32_t b);
    void SetTilt(uint8_t on) { tilt_ = on; }
    uint8_t GetTilt() const { return tilt_; }
    void SetTiltAngle(uint8_t on, float degrees);
    void SetPush(uint8_t on) { push_ = on; }
    uint8_t GetPush() const { return push_; }
    void SetPushDepth(uint8_t on, float depth);

    // --- Zone
    void SetClickSound(int32_t n) { d_.clickSound = n; }
    void SetHoverSoundFlag(int32_t on) { d_.hoverSound = on; }
    void SetId(int32_t id) { d_.id = id; }
    void SetCallback(KivZoneCallback cb) { d_.callback = cb; }
    void SetZoneArgs(intptr_t intArg, void* ptrArg);
    void SetFiresWhileHeld(int32_t on) { d_.firesWhileHeld = on; }
    void SetFiresOnWheel(int32_t on) { d_.firesOnWheel = on; }
    // While the zone with this id is active, this button shows pressed (state 2).
    void SetLinkedId(int32_t id) { linkedId_ = id; }
    void SetHelpLines(const char* a, const char* b, const char* c);
    void ClearHelpLines() { SetHelpLines(nullptr, nullptr, nullptr); }
    void SetPosition(float x, float y, float z);

    // --- Placement from the window's edges
    // Columns c > 0 count from the right edge (1 touches it), c < 0 from the left; rows
    // r > 0 from the bottom, r < 0 from the top; 0 centres on that axis.
    void SetAnchor(int32_t column, int32_t row);
    void SetAnchorGap(float gx, float gy);
    void PlaceAnchored();
    float GetX() const { return d_.x; }
    float GetY() const { return d_.y; }

    // --- Draws: each sets its fields for one draw and gives the template back afterwards.
    void DrawAt(float x, float y, const char* label, const char* help, int32_t id,
                KivZoneCallback cb, intptr_t intArg);
    void DrawAtColoured(float x, float y, const char* label, const char* help, uint32_t body,
                        uint32_t text, int32_t id, KivZoneCallback cb, intptr_t intArg);
    void DrawAnchored(int32_t column, int32_t row, const char* label, const char* help, int32_t id,
                      intptr_t intArg);
    void DrawAnchoredKeepHelp(int32_t column, int32_t row, const char* label, int32_t id,
                              intptr_t intArg);
    void DrawWithLabel(const char* label, const char* help, intptr_t intArg);
    // Registers only the zone; its state 0, 1 or 2.
    int32_t InvisibleZone(float x, float y, float w, float h, const char* help, int32_t id,
                          KivZoneCallback cb, intptr_t intArg);
    void DrawStored();
    // save 1 keeps the per-draw fields aside, 0 puts them back.
    void SaveOrRestore(int32_t save);

    // The state the last draw read from its zone (0 without one).
    int32_t LastState() const { return state_; }

protected:
    // The fields one draw may change, kept aside around it.
    struct DrawFields {
        float x = 0, y = 0, z = 0;
        float width = 0, height = 0, depth = 0;
        int32_t anchorColumn = 0, anchorRow = 0;
        int32_t id = 0;
        KivZoneCallback callback = nullptr;
        intptr_t intArg = 0;
        void* ptrArg = nullptr;
        const char* label = nullptr;
        const char* help = nullptr;
        uint32_t body[3] = {0xffffff, 0xffffff, 0xffffff};
        uint32_t text[2] = {0xffffff, 0xffffff};
        int32_t clickSound = 2;
        int32_t hoverSound = 1;
        int32_t firesOnWheel = 0;
        int32_t firesWhileHeld = 0;
        uint8_t anchored = 0;
    };

    // Zone registration, glow and the help lines; every kind's Draw starts with it. The
    // state is also kept in state_, the record (or null) in zone_.
    int32_t RegisterZone();
    // The popup help for a hovered button, at the end of a draw.
    void RequestHelp();
    // The label wrapped into the button's box, faded by the opacity.
    void DrawLabel();
    // Gives the displays the label height (times factor) and lift.
    void UpdateDisplays(float factor = 1);
    // Label displays for a kind that shows labels: the font's, or the vector one.
    void MakeDisplays(cKiv_Font* font);
    float ZoneGlow() const;

    DrawFields d_, saved_;
    float lastX_ = 0, lastY_ = 0, lastZ_ = 0;
    float labelX_ = 0, labelY_ = 0, labelZ_ = 0;
    float labelHeight_ = 0;
    float lift_ = 0;
    float textScale_ = 0.5f;
    float gapX_ = 0.01f, gapY_ = 0.01f;
    std::unique_ptr<cKiv_InterfaceShape> box_;
    std::unique_ptr<cKiv_TextDisplay> vectorDisplay_;
    std::unique_ptr<cKiv_TextDisplay> fontDisplay_;
    KivTextureTable tables_[2];
    int32_t faceTextures_[3] = {0, 0, 0};
    int32_t labelStyles_[2] = {0, 0};
    int32_t glow_ = 1;
    float glowStrength_ = 1.0f;
    uint8_t tilt_ = 0, push_ = 0;
    float tiltAngle_ = 10;
    float pushDepth_ = 0.05f;
    int32_t linkedId_ = 0;
    float opacity_ = 1.0f;
    float backgroundOpacity_ = 0.85f;
    const char* helpLines_[3] = {nullptr, nullptr, nullptr};

    // Per draw.
    int32_t state_ = 0;
    KivMouseZone* zone_ = nullptr;
    float planeX_ = 0, planeY_ = 0;
};

class cKiv_SimpleButton_2d : public cKiv_SimpleButton {
public:
    explicit cKiv_SimpleButton_2d(cKiv_Font* font);
    cKiv_SimpleButton* Clone() const override;
    void Draw() override;

protected:
    // Lighting and depth writes off, blending on for a flat kind; Restore puts them back.
    static void BeginFlat();
    static void EndFlat();
};

class cKiv_LiteButton_2d : public cKiv_SimpleButton_2d {
public:
    explicit cKiv_LiteButton_2d(cKiv_Font* font);
    cKiv_SimpleButton* Clone() const override;
    void Draw() override;
};

class cKiv_SimpleButton_3d : public cKiv_SimpleButton {
public:
    explicit cKiv_SimpleButton_3d(cKiv_Font* font);
    cKiv_SimpleButton* Clone() const override;
    void Draw() override;
    // 1: lighting stays on for the box front and the label.
    void SetLit(int32_t lit) { lit_ = lit; }
    int32_t GetLit() const { return lit_; }

private:
    int32_t lit_ = 1;
};
