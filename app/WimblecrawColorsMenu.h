// The Colors menu the selected swatch opens (pick by name or at random, adjust, complement,
// copy and paste, use as paper) and its three adjust menus, each of eleven variants of the
// selected colour's hue, saturation or lightness that can be chosen or transferred into the
// colour set.
#pragma once

#include "foundation/KivHandle.h"
#include "ui/KivMenuList.h"

#include <array>
#include <cstdint>

class cKiv_Window;
struct KivMouseZone;

namespace wimblecraw {

class ColorsMenu : public kiv::ui::MenuList {
public:
    // Level 1: the eleven families of named colours; any other level the Colors menu.
    explicit ColorsMenu(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
    void Refresh(intptr_t level) override;
};

// What varies along an adjust menu's eleven colours; the value is the wide-range mode its
// "Wide Range To Set" hands the transfer.
enum class AdjustKind : int32_t { kHue = -1, kSaturation = -2, kLightness = -3 };

// The state the three adjust menus share: the base colour is kept until "Refresh" is chosen.
class AdjustMenu : public kiv::ui::MenuList {
public:
    static constexpr int32_t kVariants = 11;
    static constexpr uint32_t kLabelBytes = 3200;
    static constexpr uint32_t kLabelLength = 25;

    AdjustMenu(intptr_t level, AdjustKind kind);
    ~AdjustMenu() override;
    void Refresh(intptr_t level) override;
    bool HasLabels() const { return labels_ != nullptr; }
    // Colour i of the eleven (i = 10 is listed first).
    const float* Variant(int32_t i) const { return colors_[i]; }
    int32_t TightIndex() const { return tightIndex_; }

    int32_t rebuild = 1;
    int32_t colorKey = 0;
    float base[4] = {0, 0, 0, 0};

private:
    // The varied component of colour i from the base colour's hue, saturation, lightness.
    void MakeVariant(int32_t i, float hue, float s, float l, float scale, float offset);

    AdjustKind kind_;
    KivHandle labels_ = nullptr;
    float colors_[32][4] = {};
    int32_t tightIndex_ = -1;
};

class AdjustHueMenu : public AdjustMenu {
public:
    explicit AdjustHueMenu(intptr_t level) : AdjustMenu(level, AdjustKind::kHue) {}
    static kiv::ui::MenuList* Create(intptr_t level);
};

class AdjustSaturationMenu : public AdjustMenu {
public:
    explicit AdjustSaturationMenu(intptr_t level) : AdjustMenu(level, AdjustKind::kSaturation) {}
    static kiv::ui::MenuList* Create(intptr_t level);
};

class AdjustLightnessMenu : public AdjustMenu {
public:
    explicit AdjustLightnessMenu(intptr_t level) : AdjustMenu(level, AdjustKind::kLightness) {}
    static kiv::ui::MenuList* Create(intptr_t level);
};

// Menu item callbacks; each does nothing without the colour panel.
void PickRandomColorAction(cKiv_Window* window, KivMouseZone* zone);
void ComplementAction(cKiv_Window* window, KivMouseZone* zone);
void CopyColorAction(cKiv_Window* window, KivMouseZone* zone);
void PasteColorAction(cKiv_Window* window, KivMouseZone* zone);
// The item's argument is the address of the chosen colour (R, G, B, A).
void OnAdjustedColorItem(cKiv_Window* window, KivMouseZone* zone);
// The item's argument is the address of the menu's rebuild flag; the menu stays open.
void OnAdjustRefresh(cKiv_Window* window, KivMouseZone* zone);
// The item's argument is the address of the menu's colours, its data the wide-range mode
// (AdjustKind) or the tight index.
void TransferToSetAction(cKiv_Window* window, KivMouseZone* zone);
// The transfer itself: n = max(3, group size) colours into the selected colour's group.
void TransferToSet(const float (*colors)[4], intptr_t mode);

// The display bytes of a linear colour into out[0..2]; nothing while there is no picture view.
void WriteDisplayBytes(uint8_t* out, float r, float g, float b);
// The current set's selected colour; null without the panel.
const float* GetSelectedColor();
// The complement of the selected colour with its alpha; black without the panel.
std::array<float, 4> GetSelectedComplement();
// The tool box's primary paint colour with alpha 1; white without a tool box.
std::array<float, 4> GetPaintColorRgba();

} // namespace wimblecraw
