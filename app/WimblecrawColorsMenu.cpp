/*
 * Builds the menu that changes the selected colour, and the adjust menus below it that offer
 * variants along one colour component. Items carry plain integers: the address of a colour or flag
 * inside the menu object, or a mode, which the callbacks cast back, so the menu has to be alive
 * when they run. A single new colour goes through the panel's ReplaceSelectedColor, while a
 * transfer writes a whole group straight into ColorSets::colors and then calls SelectColor. An
 * adjust menu keeps its base colour until its rebuild flag is set, so choosing a variant does not
 * shift the list.
 */
#include "app/WimblecrawColorsMenu.h"

#include "app/WimblecrawColorSets.h"
#include "app/WimblecrawMenus.h"
#include "paint/QvlPicEditor.h"
#include "paint/QvlToolBox.h"
#include "picture/QvlHsv.h"
#include "studio/QvlColorsMenu.h"
#include "studio/QvlLayerControls.h"
#include "studio/QvlNamedColors.h"
#include "ui/KivWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace wimblecraw {

namespace {

constexpr int32_t kPasteTag = 1, kAdjustTag = 2, kComplementTag = 3;
// These tags belong to the adjust menus and may repeat the values above, because a search by tag
// covers only the menu's own items.
constexpr int32_t kRefreshTag = 1, kTightTag = 2;
constexpr size_t kBulletColour = 11; // of the template's 24 bytes

// The three swatch texts; "rgb" is overwritten with display bytes before each use.
char gSelectedText[] = "Selected Color\xA4\xA4WM\xA4\xA4HL\xA4\xA4"
                       "Crgb\xA5\xA4\xA4"
                       "c\xA4\xA4h\xA4\xA4w";
// Each literal is split before "C" and "c" because both are hexadecimal digits and would otherwise
// be read as part of the preceding \xA4 escape.
char gPasteText[] = "Paste Color\xA4\xA4WM\xA4\xA4HL\xA4\xA4"
                    "Crgb\xA5\xA4\xA4"
                    "c\xA4\xA4h\xA4\xA4w";
char gComplementText[] = "Complement\xA4\xA4WM\xA4\xA4HL\xA4\xA4"
                         "Crgb\xA5\xA4\xA4"
                         "c\xA4\xA4h\xA4\xA4w";

// Writes the colour into the bytes that follow the swatch text's word.
const char* Swatch(char* text, size_t wordLength, const float* rgb) {
    // "Paste Color" has 11 characters, so its colour bytes are 11 + 11 = 22 to 24. The word length
    // passed in must match the word in the text, or other bytes are overwritten. Without a picture
    // view the old bytes stay.
    WriteDisplayBytes(reinterpret_cast<uint8_t*>(text) + wordLength + kBulletColour, rgb[0], rgb[1],
                      rgb[2]);
    return text;
}

struct FamilyItem {
    std::string label, help;
};

const std::array<FamilyItem, 11>& FamilyItems() {
    // Built on first use and then kept for the rest of the program, so the c_str() pointers handed
    // to the menu stay valid.
    static const std::array<FamilyItem, 11> items = [] {
        std::array<FamilyItem, 11> t;
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = {QvlColoredWord(QvlColorFamilies[i]) + " Colors",
                    std::string(QvlColorFamilies[i].word) + " hues."};
        return t;
    }();
    return items;
}

void Replace(const float* rgba) {
    if (ToolColorsPanel* panel = ToolColorsPanel::Get()) panel->ReplaceSelectedColor(rgba);
}

} // namespace

// --- Colours for labels

void WriteDisplayBytes(uint8_t* out, float r, float g, float b) {
    // The bytes depend on the editor's display conversion, so the same linear colour can need
    // rewriting later; the menus do this on each Refresh.
    const cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal();
    if (!view || !out) return;
    const float rgb[3] = {r, g, b};
    const uint32_t d = view->ColorToDisplayRgb(rgb);
    out[0] = uint8_t(d >> 16), out[1] = uint8_t(d >> 8), out[2] = uint8_t(d);
}

// The pointer leads into ColorSets::colors itself, so the values change with the next replacement
// or transfer; copy them if they must last. GetSelectedIndex also chooses an index when the set
// has none.
const float* GetSelectedColor() {
    ToolColorsPanel* panel = ToolColorsPanel::Get();
    if (!panel) return nullptr;
    const int32_t set = std::clamp(ColorSets::current, 0, ColorSets::kSets - 1);
    return ColorSets::colors[set][panel->GetSelectedIndex(set)];
}

std::array<float, 4> GetSelectedComplement() {
    const float* c = GetSelectedColor();
    return c ? MakeComplementColor(c[0], c[1], c[2], c[3]) : std::array<float, 4>{0, 0, 0, 1};
}

// Paint alpha is dropped on purpose of the return type's use here: callers get an opaque colour in
// every case.
std::array<float, 4> GetPaintColorRgba() {
    cKiv_ToolBox* box = cKiv_ToolBox::GetGlobal();
    const float* paint = box ? box->GetPaintColor(nullptr) : nullptr;
    if (!paint) return {1, 1, 1, 1};
    return {paint[0], paint[1], paint[2], 1.0f};
}

// --- The Colors menu

ColorsMenu::ColorsMenu(intptr_t level) : kiv::ui::MenuList(level) {
    if (level == 1) {
        const auto& items = FamilyItems();
        for (size_t i = 0; i < items.size(); ++i)
            AddSubmenu(items[i].label.c_str(), items[i].help.c_str(),
                       kiv::tool::qvl::ColorsMenuList::Create, intptr_t(i + 1), 0);
    } else {
        SetTitle("Selected Color");
        AddSubmenu("Pick By Name", "Change the selected color,\rby choosing a new from a list.",
                   Create, 1, 0);
        AddAction("Pick Random", "Change the selected color\rto a randomly chosen one.", 0,
                  PickRandomColorAction, 0, 0);
        AddSeparator(0);
        // The three adjust items share one tag, so that Refresh can reach them all in one loop.
        AddSubmenu("Adjust Lightness", "Adjust the selected color,\rto make it darker or lighter.",
                   AdjustLightnessMenu::Create, 0, kAdjustTag);
        AddSubmenu("Adjust Saturation", "Adjust the selected color,\rto make it more/less intense.",
                   AdjustSaturationMenu::Create, 0, kAdjustTag);
        AddSubmenu("Adjust Hue", "Change the selected color\rto an adjacent/similar hue.",
                   AdjustHueMenu::Create, 0, kAdjustTag);
        AddAction("Complement",
                  "Change the selected color\rinto its direct opposite\r(on the color wheel).",
                  kComplementTag, ComplementAction, 0, 0);
        AddSeparator(0);
        AddAction("Copy Color", "Copy the selected color.", 0, CopyColorAction, 0, 0);
        AddAction("Paste", "Paste over the selected color.", kPasteTag, PasteColorAction, 0, 0);
        AddSeparator(0);
        AddAction("Use As Paper",
                  "Set the background color\rto the currently\rselected color\r(the one you draw "
                  "with).",
                  0, QvlUsePaintColorAsPaper, 0, 0);
        AddHelpSection(kHelpColorSets, this);
    }
    // The labels, the paste state and the adjust arguments are set only by Refresh, so it has to
    // run after the items exist.
    Refresh(level);
}

kiv::ui::MenuList* ColorsMenu::Create(intptr_t level) {
    return new (std::nothrow) ColorsMenu(level);
}

void ColorsMenu::Refresh(intptr_t level) {
    if (level == 1) {
        SetTitle("Pick New Color");
        return;
    }
    ToolColorsPanel* panel = ToolColorsPanel::Get();
    if (const float* selected = GetSelectedColor())
        SetTitle(Swatch(gSelectedText, std::strlen("Selected Color"), selected));
    // SetEnabled and SetLabel name no item: they act on the one the preceding FindFirst or
    // FindNext found, so the search must come directly before them.
    if (FindFirst(kPasteTag) && panel) {
        SetEnabled(panel->hasCopiedColor != 0);
        SetLabel(panel->hasCopiedColor
                     ? Swatch(gPasteText, std::strlen("Paste Color"), panel->copiedColor)
                     : "Paste Color");
    }
    // Replaces the initial argument 0 with a key that follows the selected colour.
    // AdjustMenu::Refresh ignores its level, so the number has no other meaning there.
    for (int32_t t = FindFirst(kAdjustTag); t; t = FindNext(kAdjustTag))
        SetArg(intptr_t(GetSelectedColorKey()));
    if (FindFirst(kComplementTag)) {
        const auto c = GetSelectedComplement();
        SetLabel(Swatch(gComplementText, std::strlen("Complement"), c.data()));
    }
}

// --- Its actions

void PickRandomColorAction(cKiv_Window*, KivMouseZone*) {
    ToolColorsPanel* panel = ToolColorsPanel::Get();
    if (!panel) return;
    // MakeRandomColor fills in RGB; the alpha of 1 is set here.
    float c[4] = {0, 0, 0, 1};
    panel->MakeRandomColor(c, false, false);
    panel->ReplaceSelectedColor(c);
}

void ComplementAction(cKiv_Window*, KivMouseZone*) {
    if (!ToolColorsPanel::Get()) return;
    // The temporary array lives until the end of this full expression, so the pointer is valid
    // throughout the call.
    Replace(GetSelectedComplement().data());
}

void CopyColorAction(cKiv_Window*, KivMouseZone*) {
    ToolColorsPanel* panel = ToolColorsPanel::Get();
    if (!panel) return;
    // Takes the tool box's paint colour rather than the set's entry, so the copy has alpha 1, and
    // is white when there is no paint colour.
    const auto c = GetPaintColorRgba();
    std::copy(c.begin(), c.end(), panel->copiedColor);
    panel->hasCopiedColor = 1;
}

void PasteColorAction(cKiv_Window*, KivMouseZone*) {
    ToolColorsPanel* panel = ToolColorsPanel::Get();
    if (panel && panel->hasCopiedColor) panel->ReplaceSelectedColor(panel->copiedColor);
}

void OnAdjustedColorItem(cKiv_Window*, KivMouseZone* zone) {
    if (zone && zone->intArg) Replace(reinterpret_cast<const float*>(zone->intArg));
}

void OnAdjustRefresh(cKiv_Window* window, KivMouseZone* zone) {
    if (!zone || !zone->intArg) return;
    // The flag is flipped, not set: a second call before the menu refreshes cancels the first.
    // AdjustMenu::Refresh clears it when it takes the new base.
    int32_t* flag = reinterpret_cast<int32_t*>(zone->intArg);
    *flag = *flag ? 0 : 1;
    // The menu stays open because the new variants appear in this same menu.
    if (window && window->IsMenuWindow()) window->SetCloseAfterUse(0);
}

void TransferToSetAction(cKiv_Window*, KivMouseZone* zone) {
    // ptrArg holds a small number here, not an address; it is cast back to the mode below.
    if (!zone || !zone->intArg) return;
    TransferToSet(reinterpret_cast<const float(*)[4]>(zone->intArg),
                  reinterpret_cast<intptr_t>(zone->ptrArg));
}

void TransferToSet(const float (*colors)[4], intptr_t mode) {
    ToolColorsPanel* panel = ToolColorsPanel::Get();
    // Modes -1 to -3 are the wide ranges, and 0 and up is the index of the variant to centre on.
    // The colours must be an array of at least kVariants entries.
    if (!panel || !colors || mode < intptr_t(AdjustKind::kLightness)) return;
    const int32_t n = std::max(3, panel->groupSize);
    const int32_t set = std::clamp(ColorSets::current, 0, ColorSets::kSets - 1);
    // With n = 3, entry 62 gives the group 60 to 62, while entry 63 gives 61 to 63, so the
    // selected entry is always among those overwritten.
    const int32_t sel = panel->GetSelectedIndex(set);
    // The last group may be short: its transfer ends at the set's last entry, never past it.
    const int32_t start = std::min(sel / n * n, ColorSets::kColors - n);
    // n is at least 3, so the divisions below never divide by zero.
    const float n1 = float(n - 1);
    float p = 0, d = 1;
    // Wide ranges spread n picks over the variants. For n = 3, hue takes 0, 5, 10; saturation
    // starts at 1, leaving out the colourless variant, and takes 1, 5, 10; lightness leaves out
    // both ends and takes 1, 5, 9.
    switch (mode) {
    case intptr_t(AdjustKind::kHue):
        p = 0, d = 10 / n1;
        break;
    case intptr_t(AdjustKind::kSaturation):
        p = 1, d = 9 / n1;
        break;
    case intptr_t(AdjustKind::kLightness):
        p = 1, d = 8 / n1;
        break;
    default: {
        // Centres the n neighbours on the index and shifts them inward at the ends: for n = 3,
        // index 10 starts at 8 and takes 8, 9, 10, and index 0 takes 0, 1, 2.
        const int32_t tight = int32_t(std::min<intptr_t>(mode, 11));
        p = float(std::clamp(tight - n / 2, 0, AdjustMenu::kVariants - n));
        break;
    }
    }
    // Saved first, because the loop overwrites the selected entry.
    float before[4];
    std::copy_n(ColorSets::colors[set][sel], 4, before);
    // The middle of the group is selected unless a transferred colour matches the old one; with
    // several matches the last wins.
    int32_t selection = start + n / 2;
    // The small offset keeps a sum such as 4.9999 from being truncated to the index below.
    float x = p + 0.001f;
    for (int32_t k = 0; k < n; ++k, x += d) {
        const float* c = colors[std::clamp(int32_t(x), 0, AdjustMenu::kVariants - 1)];
        std::copy_n(c, 4, ColorSets::colors[set][start + k]);
        if (std::fabs(c[0] - before[0]) < 0.001f && std::fabs(c[1] - before[1]) < 0.001f &&
            std::fabs(c[2] - before[2]) < 0.001f)
            selection = start + k;
    }
    panel->SelectColor(selection);
}

// --- The adjust menus

AdjustMenu::AdjustMenu(intptr_t level, AdjustKind kind) : kiv::ui::MenuList(level), kind_(kind) {
    labels_ = KivHandle_AllocZeroed(kLabelBytes);
    SetTitle("Pick A Color");
    // Refresh returns at once if the allocation failed; MakeAdjust then discards the menu.
    Refresh(level);
}

AdjustMenu::~AdjustMenu() {
    KivHandle_Free(&labels_);
}

namespace {

template <typename T> kiv::ui::MenuList* MakeAdjust(intptr_t level) {
    auto* menu = new (std::nothrow) T(level);
    if (menu && !menu->HasLabels()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

// Corrects by one turn only, which is enough for a hue in 0 to 1 moved by at most 0.25.
float Wrap(float h) {
    if (h > 1) return h - 1;
    if (h < 0) return h + 1;
    return h;
}

} // namespace

kiv::ui::MenuList* AdjustHueMenu::Create(intptr_t level) {
    return MakeAdjust<AdjustHueMenu>(level);
}

kiv::ui::MenuList* AdjustSaturationMenu::Create(intptr_t level) {
    return MakeAdjust<AdjustSaturationMenu>(level);
}

kiv::ui::MenuList* AdjustLightnessMenu::Create(intptr_t level) {
    return MakeAdjust<AdjustLightnessMenu>(level);
}

// Only the component of kind_ is replaced. Hue runs from -0.25 at i = 0 to +0.25 at i = 10, with
// the base hue at i = 5; saturation runs from 0 to 1 in tenths.
void AdjustMenu::MakeVariant(int32_t i, float hue, float s, float l, float scale, float offset) {
    const int32_t below = kVariants - 1 - i; // steps down from colour 10
    switch (kind_) {
    case AdjustKind::kHue:
        hue = Wrap(hue + 0.25f - 0.05f * float(below));
        break;
    case AdjustKind::kSaturation:
        s = std::max(0.0f, 1.0f - 0.1f * float(below));
        break;
    case AdjustKind::kLightness: {
        const bool grey = s <= 0.01f;
        // Even steps are squared, which places the variants closer together in the dark. For i = 5
        // a coloured base gives 0.5 squared, 0.25; a grey one reaches full black and white, a
        // coloured one stops at 0.0025 and 0.9025.
        const float v =
            std::max(0.0f, (grey ? 1.0f : 0.95f) - (grey ? 0.1f : 0.09f) * float(below));
        l = v * v;
        break;
    }
    }
    float* c = colors_[i];
    HslToRgb(hue, s, l, scale, offset, c[0], c[1], c[2]);
    c[3] = 1.0f;
}

void AdjustMenu::Refresh(intptr_t) {
    if (!labels_) return;
    // The key is stored together with the base, so that comparing it later tells whether the
    // selection has moved away from it.
    if (rebuild) {
        rebuild = 0;
        colorKey = int32_t(GetSelectedColorKey());
        if (const float* selected = GetSelectedColor()) std::copy_n(selected, 4, base);
    }
    // The list is built anew even when the base is unchanged, since the mark and the tight index
    // follow the current selection.
    Clear();
    AddAction("Refresh",
              "Update the colors below\rso they're based on\rthe currently selected color",
              kRefreshTag, OnAdjustRefresh, reinterpret_cast<intptr_t>(&rebuild), 0);
    float hue, s, l, scale, offset;
    RgbToHsl(base[0], base[1], base[2], hue, s, l, scale, offset);
    tightIndex_ = -1;
    char* labels = KivHandle_Ptr<char>(labels_);
    for (int32_t i = kVariants - 1; i >= 0; --i) {
        MakeVariant(i, hue, s, l, scale, offset);
        const float* c = colors_[i];
        // Each label has its own 25-byte slot in the block: the 24 template bytes and a
        // terminating zero.
        char* label = labels + size_t(i) * kLabelLength;
        std::memcpy(label, QvlColorLabelTemplate.data(), QvlColorLabelTemplate.size());
        label[kLabelLength - 1] = 0;
        WriteDisplayBytes(reinterpret_cast<uint8_t*>(label) + kBulletColour, c[0], c[1], c[2]);
        // Compared with the colour selected now, not with the base. If several variants match, the
        // lowest index is kept, as the loop runs downwards.
        const bool chosen = IsSelectedColor(c[0], c[1], c[2]);
        label[3] = chosen ? 'L' : 'M';
        if (chosen) tightIndex_ = i;
        AddAction(label, "Select this color.", 0, OnAdjustedColorItem,
                  reinterpret_cast<intptr_t>(c), 0);
    }
    AddAction("Wide Range To Set",
              "Transfer some of the colors\rabove to the color set.\r\rThis will overwrite\rthe "
              "selected color and\rthe ones adjacent to it.",
              0, TransferToSetAction, reinterpret_cast<intptr_t>(colors_), intptr_t(kind_));
    AddAction("Tight Range To Set",
              "Transfer the colors above that\rare closest to the selected color,\rto the color "
              "set.\r\rThis will overwrite\rthe selected color and\rthe ones adjacent to it.",
              kTightTag, TransferToSetAction, reinterpret_cast<intptr_t>(colors_), tightIndex_);
    // Keys hold truncated bytes, so a tiny change can go unnoticed: 0.500 and 0.501 both give 127.
    if (FindFirst(kRefreshTag)) SetEnabled(int32_t(GetSelectedColorKey()) != colorKey);
    // Without a match the index is -1, which TransferToSet would take for the wide hue mode, so
    // the item must be disabled.
    if (FindFirst(kTightTag)) SetEnabled(tightIndex_ != -1);
}

} // namespace wimblecraw
