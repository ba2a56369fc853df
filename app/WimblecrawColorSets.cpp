/*
 * Keeps the colour sets, fills them from presets or random colours, and ties the selected entry to
 * the paint colour. A menu item or a set's first use names a fill kind, which a small table turns
 * into a source, a generator and a group size; FillSet then builds groups of related colours from
 * one base colour each. Selecting an entry hands its colour to the tool box and brings back the
 * last painting tool. The sets are static and outlast the panel, while the free functions that ask
 * for the selected colour need a living panel.
 */
#include "app/WimblecrawColorSets.h"

#include "app/WimblecrawMenus.h"
#include "app/WimblecrawPanels.h"
#include "app/WimblecrawToolBox.h"
#include "app/WimblecrawToolChoice.h"
#include "foundation/KivRandom.h"
#include "picture/QvlHsv.h"
#include "platform/KivGL.h"
#include "platform/KivGrund.h"
#include "studio/QvlStudio.h"

#include <algorithm>
#include <cmath>

namespace wimblecraw {

// Alpha 0 in a set's first entry marks the set as not filled yet; SwitchColorSet looks for it and
// FillSet ends it by writing alpha 1.
float ColorSets::colors[kSets][kColors][4] = {};
// -1 means nothing chosen yet; GetSelectedIndex then picks an entry and stores it here.
int32_t ColorSets::selected[kSelectedWords] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t ColorSets::current = 0;

namespace {

// The panel made last, or null when there is none.
ToolColorsPanel* gPanel = nullptr;
constexpr int32_t kColors = ColorSets::kColors;

// Entries beyond the listed ones stay zero, which is black. The list must not be longer than
// ColorPreset, as the copy does not check.
ColorPreset MakePreset(std::initializer_list<std::array<float, 3>> first) {
    ColorPreset p{};
    std::copy(first.begin(), first.end(), p.begin());
    return p;
}

int32_t ClampSet(int32_t n) {
    return std::clamp(n, 0, ColorSets::kSets - 1);
}

int32_t ClampColor(int32_t n) {
    return std::clamp(n, 0, kColors - 1);
}

// Steps of the hue around the wheel: smallest at red, green and blue.
float HueStep(float h) {
    // x runs from 0 to 6 around the wheel. The factor is 0.25 at red (0 and 6), 0.8 at green (2)
    // and 0.35 at blue (4), and rises to 1 at 1, 3 and 5, which reach the last return.
    const float x = 6 * h;
    if (x > 5) return 0.75f * std::fabs(x - 6) + 0.25f;
    if (x < 1) return 0.75f * std::fabs(x) + 0.25f;
    if (x > 1 && x < 3) return 0.2f * std::fabs(x - 2) + 0.8f;
    if (x > 3 && x < 5) return 0.65f * std::fabs(x - 4) + 0.35f;
    return 1;
}

float Unit() {
    return float(KivRandom_Range(10000)) / 10000.0f;
}

// What a fill kind means to FillSet. A null source asks for random base colours.
struct FillRow {
    const ColorPreset* source;
    ColorGenerator generator;
    bool greyRow;
    int32_t minimumGroup;
};

FillRow RowOfKind(int32_t kind, int32_t set) {
    // Resolved by the set being filled, not by the current one, so that sets filled together on
    // first use get different contents.
    if (kind == kFillByCurrentSet)
        kind = set == 0 ? kFillBasicColors : set == 1 ? kFillRandomShades : kFillRandomAnalogues;
    switch (kind) {
    case kFillSpectrumAnalogues:
        return {&SpectrumPreset(), ColorGenerator::kAnalogues, true, 0};
    case kFillBasicColors:
        return {&BasicPreset(), ColorGenerator::kAnalogues, true, 0};
    case kFillAssortedColors:
        return {nullptr, ColorGenerator::kSingle, false, 0};
    case kFillRandomShades:
        return {nullptr, ColorGenerator::kShades, false, 3};
    case kFillRandomAnalogues:
        return {nullptr, ColorGenerator::kAnalogues, false, 3};
    case kFillDarkShades:
        return {&DarkPreset(), ColorGenerator::kShades, true, 0};
    default: // spectrum shades, also for any kind outside the table
        return {&SpectrumPreset(), ColorGenerator::kShades, true, 0};
    }
}

// The index -1 asks for the current set. If nothing is selected there yet, this call makes the
// choice.
const float* SelectedColor(ToolColorsPanel* panel) {
    return ColorSets::colors[ClampSet(ColorSets::current)][panel->GetSelectedIndex(-1)];
}

} // namespace

// Seven base colours: with groups of three they and the grey group make the 24 entries that the
// larger panel layouts show.
const ColorPreset& BasicPreset() {
    static const ColorPreset p = MakePreset({{1, 0, 0},
                                             {1, 1, 0},
                                             {0, 0.5f, 0},
                                             {0.21f, 1, 0.66f},
                                             {0, 0, 1},
                                             {1, 0.6f, 0.32f},
                                             {0.3f, 0.07f, 0}});
    return p;
}

const ColorPreset& SpectrumPreset() {
    static const ColorPreset p = MakePreset(
        {{1, 0, 0}, {1, 0.33f, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}});
    return p;
}

// These are the middle shades of their groups, so MakeShades still puts lighter entries after
// them.
const ColorPreset& DarkPreset() {
    static const ColorPreset p = MakePreset({{0.25f, 0.03f, 0.02f},
                                             {0.16f, 0.05f, 0.01f},
                                             {0.08f, 0.08f, 0},
                                             {0.02f, 0.05f, 0.01f},
                                             {0.01f, 0.05f, 0.05f},
                                             {0.01f, 0.01f, 0.04f},
                                             {0.04f, 0.01f, 0.03f}});
    return p;
}

// --- Generators

void MakeShades(float r, float g, float b, float* out, int32_t count) {
    if (count <= 0) return;
    float hue, s, l, scale, offset;
    // Scale and offset have to go back into HslToRgb along with the changed lightness.
    RgbToHsl(r, g, b, hue, s, l, scale, offset);
    const int32_t m = count / 2;
    const bool odd = count % 2 != 0;
    // The divisors keep the computed entries short of black and white. For count 3 and l = 0.5,
    // down is 1 / 2.5 = 0.4 and up is 1 / 3.5 = 0.286: the darker entry gets 0.1 and the lighter
    // one 0.5 + 0.286 * 0.286 / 0.5 = 0.66. An even count has one more darker entry than lighter
    // ones, hence the count + 1 and count - 1.
    const float down = 2 * l / (float(odd ? count : count + 1) - 0.5f);
    const float up = 2 * (1 - l) / (float(odd ? count : count - 1) + 0.5f);
    for (int32_t i = 0; i < count; ++i) {
        float* o = out + 3 * i;
        if (i == m) {
            // The base colour is copied as given, so it does not drift through the conversion.
            o[0] = r, o[1] = g, o[2] = b;
            continue;
        }
        const float step = float(i - m) * up;
        // At lightness 1 and above the lighter entries stay where they are (no 0 / 0).
        const float li = i < m ? l - float(m - i) * down : l >= 1 ? l : l + step * step / (1 - l);
        HslToRgb(hue, s, li, scale, offset, o[0], o[1], o[2]);
    }
}

void MakeAnalogues(float r, float g, float b, float* out, int32_t count) {
    if (count <= 0) return;
    float hue, s, l, scale, offset;
    RgbToHsl(r, g, b, hue, s, l, scale, offset);
    const int32_t m = count / 2;
    out[3 * m] = r, out[3 * m + 1] = g, out[3 * m + 2] = b;
    float h = hue;
    // Walks outward from the middle, each step sized by the hue reached so far. From red, hue 0,
    // the first step is 0.075 * 0.25 = 0.01875, and the hue wraps to 0.98125; HueStep relies on
    // this wrap to stay within 0 to 1.
    for (int32_t i = m - 1; i >= 0; --i) {
        h -= 0.075f * HueStep(h);
        if (h < 0) h += 1;
        HslToRgb(h, s, l, scale, offset, out[3 * i], out[3 * i + 1], out[3 * i + 2]);
    }
    // The other side starts again from the base hue, not from where the first walk ended.
    h = hue;
    for (int32_t i = m + 1; i < count; ++i) {
        h += 0.075f * HueStep(h);
        if (h > 1) h -= 1;
        HslToRgb(h, s, l, scale, offset, out[3 * i], out[3 * i + 1], out[3 * i + 2]);
    }
}

std::array<float, 4> MakeComplementColor(float r, float g, float b, float a) {
    float hue, s, l, scale, offset;
    RgbToHsl(r, g, b, hue, s, l, scale, offset);
    // Half a turn of the wheel: hue 0.7 becomes 1.2 and wraps to 0.2. Alpha passes through
    // unchanged.
    hue += 0.5f;
    if (hue > 1) hue -= 1;
    std::array<float, 4> c{0, 0, 0, a};
    HslToRgb(hue, s, l, scale, offset, c[0], c[1], c[2]);
    return c;
}

bool IsSelectedColor(float r, float g, float b) {
    if (!gPanel) return false;
    const float* c = SelectedColor(gPanel);
    // The tolerance is smaller than one step of an 8-bit channel, 1 / 255 or about 0.0039, so
    // neighbouring byte values still count as different. Alpha is not compared.
    return std::fabs(c[0] - r) < 0.001f && std::fabs(c[1] - g) < 0.001f &&
           std::fabs(c[2] - b) < 0.001f;
}

uint32_t GetSelectedColorKey() {
    if (!gPanel) return 0;
    const float* c = SelectedColor(gPanel);
    uint32_t key = 0;
    for (int32_t i = 0; i < 3; ++i) {
        // The float clamp first: a huge or NaN channel must not overflow the conversion.
        const float v = std::clamp(c[i] * 255.0f, 0.0f, 255.0f);
        // Red ends up in the highest of the three bytes and fractions are cut off: 1, 0.5, 0 gives
        // 255, 127, 0, the key 0xFF7F00. Black gives 0, the same as having no panel.
        key = key << 8 | uint32_t(std::isnan(v) ? 0 : int32_t(v));
    }
    return key;
}

// --- The panel

ToolColorsPanel::ToolColorsPanel() {
    gPanel = this;
    // Has to come before the first fill, which builds its groups by this size. The limit is the
    // same as the panel layout's kDenseUnitsPerCm, and the two should change together.
    if (KivGrund_AltPlatformUi() && KivGL_UnitsPerCm() >= 0.08f) groupSize = 1;
    // A damaged settings file may name any set.
    ColorSets::current = ClampSet(ColorSets::current);
    SwitchColorSet(ColorSets::current);
}

ToolColorsPanel::~ToolColorsPanel() {
    // A newer panel may already have taken the place; it must stay reachable.
    if (gPanel == this) gPanel = nullptr;
}

ToolColorsPanel* ToolColorsPanel::Get() {
    return gPanel;
}

void ToolColorsPanel::Draw(cKiv_Window*) {
    SetColor(QvlStudio_UiColor(7));
}

int32_t ToolColorsPanel::GetSelectedIndex(int32_t n) {
    n = ClampSet(n < 0 ? ColorSets::current : n);
    int32_t& index = ColorSets::selected[n];
    // A stored index that is too large is clamped for the caller but left as stored.
    if (index >= 0) return ClampColor(index);
    const int32_t g = groupSize, k = g == 1 ? 3 : 1;
    const int32_t r = int32_t(KivRandom_Range(uint32_t(7 - k)));
    // Picks the middle entry of a random group, where the generators put the base colour, and
    // skips the greys at the start. With g = 3 and r = 2 this is (2 + 1) * 3 + 1 = 10; with g = 1,
    // where k is 3, it is 5.
    index = ClampColor((r + k) * g + g / 2);
    return index;
}

void ToolColorsPanel::SelectColor(int32_t n) {
    n = ClampColor(n);
    const int32_t set = ClampSet(ColorSets::current);
    ColorSets::selected[set] = n;
    // The paint colour has to follow the selection at once, because FollowPaintColor copies it
    // back into the selected entry at the next drawing.
    if (ToolBox* box = ToolBox::Get()) box->SetPaintColor(ColorSets::colors[set][n], nullptr);
    if (gLastColorToolId != 0) {
        gCurrentToolId = gLastColorToolId;
        SelectCurrentTool();
    }
}

void ToolColorsPanel::ReplaceSelectedColor(const float* rgba) {
    const int32_t i = GetSelectedIndex(ColorSets::current);
    // Takes four floats, alpha included. An alpha of 0 in entry 0 would make the set look unfilled
    // and have it filled anew at the next switch.
    std::copy(rgba, rgba + 4, ColorSets::colors[ClampSet(ColorSets::current)][i]);
    SelectColor(i);
}

void ToolColorsPanel::SwitchColorSet(int32_t n) {
    // Not just set n but every unfilled set is filled, since the panel shows a colour on each
    // set's button.
    for (int32_t s = 0; s < ColorSets::kSets; ++s)
        if (ColorSets::colors[s][0][3] == 0) FillSetOfKind(s, kFillByCurrentSet);
    // Must be set before SelectColor, which works on the current set.
    ColorSets::current = ClampSet(n);
    SelectColor(GetSelectedIndex(ColorSets::current));
}

void ToolColorsPanel::FillSetOfKind(int32_t set, int32_t kind) {
    const FillRow row = RowOfKind(kind, set);
    FillSet(set, row.source, row.generator, row.greyRow, row.minimumGroup);
}

void ToolColorsPanel::FillSet(int32_t set, const ColorPreset* source, ColorGenerator generator,
                              bool greyRow, int32_t minimumGroup) {
    // Entries after the last whole group stay black.
    float buffer[kColors][3] = {};
    // The set is built in the buffer from whole groups and copied over at the end.
    const int32_t g = std::max(groupSize, 1);
    int32_t start = 0;
    if (greyRow && g == 1) {
        // Single-entry groups have no room for a grey scale: entry 0 stays black, entry 1 is
        // white, and the colours start at 2.
        buffer[1][0] = buffer[1][1] = buffer[1][2] = 1;
        start = 2;
    } else if (greyRow) {
        const int32_t n = std::max(g, 3);
        MakeShades(0.25f, 0.25f, 0.25f, buffer[0], n);
        // The ends of the grey group are forced to pure black and white, which MakeShades does not
        // reach; with g = 3 it becomes black, 0.25 grey and white.
        std::fill_n(buffer[0], 3, 0.0f);
        std::fill_n(buffer[n - 1], 3, 1.0f);
        start = n;
    }
    // The random kinds ask for groups of at least three even when the panel's group size is 1.
    // With 64 entries, a start of 3 and a step of 3 there are 61 / 3 = 20 groups, and entry 63 is
    // left over.
    const int32_t step = generator == ColorGenerator::kSingle ? 1 : std::max(g, minimumGroup);
    const int32_t groups = (kColors - start) / step;
    for (int32_t i = 0; i < groups; ++i) {
        // The generators write step colours in a row from here, running on into the following
        // entries.
        float* out = buffer[start + i * step];
        float c[3];
        if (source) {
            std::copy_n((*source)[size_t(i)].data(), 3, c);
        } else if (generator == ColorGenerator::kSingle) {
            MakeRandomColor(c, false, false);
        } else {
            const bool pale = generator == ColorGenerator::kAnalogues;
            MakeRandomColor(c, true, pale);
        }
        if (generator == ColorGenerator::kSingle)
            std::copy_n(c, 3, out);
        else if (generator == ColorGenerator::kShades)
            MakeShades(c[0], c[1], c[2], out, step);
        else
            MakeAnalogues(c[0], c[1], c[2], out, step);
    }
    float(*target)[4] = ColorSets::colors[ClampSet(set)];
    for (int32_t i = 0; i < kColors; ++i) {
        std::copy_n(buffer[i], 3, target[i]);
        target[i][3] = 1.0f;
    }
}

void ToolColorsPanel::FillCurrentSet(int32_t kind) {
    const int32_t set = ClampSet(ColorSets::current);
    FillSetOfKind(set, kind);
    // Selecting the same index again gives the new colour to the paint; without it the next
    // drawing would write the old paint colour over the fresh entry.
    SelectColor(GetSelectedIndex(set));
}

void ToolColorsPanel::MakeRandomColor(float* rgb, bool dark, bool pale) {
    const float hue = Unit();
    const float u = Unit();
    // The cube pulls most draws towards full saturation: u = 0.5 gives 0.875 * 1.0625 = 0.93.
    float s = std::min(1.0f, (1 - (1 - u) * (1 - u) * (1 - u)) * 1.0625f);
    // Lifts the saturation to at least 0.4, so that a group of neighbouring hues does not turn out
    // grey.
    if (pale) s = s * 0.6f + 0.4f;
    const float v = Unit();
    const float t = (v - 0.5f) * 2;
    // Half of the draws land below 0.27 and the rest climb slowly at first: v = 0.75 gives t = 0.5
    // and l = 0.36. Both branches meet at 0.27.
    float l = v < 0.5f ? v * 0.54f : t * t * t * 0.73f + 0.27f;
    // Narrows the lightness to between 0.1 and 0.8, leaving room for darker and lighter entries
    // around the base colour.
    if (dark) l = l * 0.7f + 0.1f;
    HslToRgb(hue, std::min(1.0f, s), l, 1, 0, rgb[0], rgb[1], rgb[2]);
}

// --- The menu

ColorSetMenu::ColorSetMenu(intptr_t level) : kiv::ui::MenuList(level) {
    SetTitle("Replace Color Set");
    const auto add = [this](const char* label, const char* help, int32_t kind) {
        // The fill kind travels as the item's int argument, which OnColorSetMenuItem reads back.
        AddAction(label, help, 0, OnColorSetMenuItem, kind, 0);
    };
    add("Basic Colors", "Fill the color set\rwith basic shades.", kFillBasicColors);
    add("Spectrum Shades", "Fill the color set with\rspectrum ordered shades.",
        kFillSpectrumShades);
    AddSeparator(0);
    add("Random Shades", "Fill the color set\rwith dark to light shades\rof random colors.",
        kFillRandomShades);
    add("Random Analogues",
        "Fill the color set\rwith analogues of random colors.\r\rThese are colors that "
        "are\rneighbors "
        "on the color wheel,\rand therefore blend well together",
        kFillRandomAnalogues);
    AddSeparator(0);
    add("Assorted Colors", "Fill the color set\rwith random colors.", kFillAssortedColors);
    AddHelpSection(3, this);
}

kiv::ui::MenuList* ColorSetMenu::Create(intptr_t level) {
    return new ColorSetMenu(level);
}

void OnColorSetMenuItem(cKiv_Window*, KivMouseZone* zone) {
    // Fills whichever set is current at the moment of the press; without a panel nothing happens.
    if (gPanel && zone) gPanel->FillCurrentSet(int32_t(zone->intArg));
}

} // namespace wimblecraw
