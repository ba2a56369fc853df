// The five colour sets of 64 linear RGBA colours the user paints from, a selected index per
// set and the current set (kept by the settings file); the colour panel that owns their
// operations (fills from presets, random colours, shades and analogues; selecting a colour
// makes it the paint colour); the generators; and the "Replace Color Set" menu. Main thread.
#pragma once

#include "ui/KivMenuList.h"
#include "ui/KivStudio.h"

#include <array>
#include <cstdint>

class cKiv_Window;
struct KivMouseZone;

namespace wimblecraw {

struct ColorSets {
    static constexpr int32_t kSets = 5;
    static constexpr int32_t kColors = 64;
    static constexpr int32_t kSelectedWords = 10; // the first five are used
    // A set whose first colour has alpha 0 was never filled.
    static float colors[kSets][kColors][4];
    static int32_t selected[kSelectedWords]; // -1: none chosen yet
    static int32_t current;                  // 0..4
};

// The argument of FillCurrentSet and of the colour-set menu's items.
enum ColorSetFillKind : int32_t {
    kFillByCurrentSet = 0,   // set 0 basic colours, set 1 random shades, others random analogues
    kFillSpectrumShades = 1, // also any kind above 7
    kFillSpectrumAnalogues = 2,
    kFillBasicColors = 3,
    kFillAssortedColors = 4,
    kFillRandomShades = 5,
    kFillRandomAnalogues = 6,
    kFillDarkShades = 7,
};

// How a fill makes each group from its source colour.
enum class ColorGenerator : int32_t { kSingle, kShades, kAnalogues };

// The three presets: 64 RGB triples, of which the first seven are colours and the rest black.
using ColorPreset = std::array<std::array<float, 3>, ColorSets::kColors>;
const ColorPreset& BasicPreset();
const ColorPreset& SpectrumPreset();
const ColorPreset& DarkPreset();

// count RGB triples into out: dark to light around the colour (itself in entry count / 2).
void MakeShades(float r, float g, float b, float* out, int32_t count);
// count RGB triples with neighbouring hues around the colour (itself in entry count / 2).
void MakeAnalogues(float r, float g, float b, float* out, int32_t count);
// The colour of the opposite hue, with alpha a.
std::array<float, 4> MakeComplementColor(float r, float g, float b, float a);
// Whether each channel lies strictly within 0.001 of the current set's selected colour;
// false without a panel.
bool IsSelectedColor(float r, float g, float b);
// The selected colour as 0xRRGGBB, each byte truncated from channel x 255 (no gamma); 0
// without a panel. It only tells that the selected colour changed.
uint32_t GetSelectedColorKey();

class ToolColorsPanel : public kiv::ui::Panel {
public:
    // Fills every set never filled and selects the current set's colour (the paint colour).
    ToolColorsPanel();
    ~ToolColorsPanel() override;
    // Draws nothing yet (docs/seams.md).
    void Draw(cKiv_Window* window) override;

    // Set n's selected index (n < 0: the current set), drawn at random in the middle of one
    // of the groups 1 to 7 when none is stored.
    int32_t GetSelectedIndex(int32_t n);
    // Colour n (clamped to the set) of the current set becomes selected and the paint colour;
    // the last tool that paints with it becomes current again.
    void SelectColor(int32_t n);
    void ReplaceSelectedColor(const float* rgba);
    void SwitchColorSet(int32_t n);
    // Rewrites all 64 colours of a set; source: one colour per group, or null for random ones.
    void FillSet(int32_t set, const ColorPreset* source, ColorGenerator generator, bool greyRow,
                 int32_t minimumGroup);
    void FillCurrentSet(int32_t kind);
    void MakeRandomColor(float* rgb, bool dark, bool pale);

    int32_t groupSize = 3;
    float copiedColor[4] = {0, 0, 0, 0};
    int32_t hasCopiedColor = 0;

    // The one panel, null when none.
    static ToolColorsPanel* Get();

private:
    void FillSetOfKind(int32_t set, int32_t kind);
};

// "Replace Color Set": the fills of the kind table as actions.
class ColorSetMenu : public kiv::ui::MenuList {
public:
    explicit ColorSetMenu(intptr_t level);
    static kiv::ui::MenuList* Create(intptr_t level);
};

// Item callback: fills the current set with the kind in the item's argument.
void OnColorSetMenuItem(cKiv_Window* window, KivMouseZone* zone);

} // namespace wimblecraw
