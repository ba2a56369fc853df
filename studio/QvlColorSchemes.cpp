// The UI colour schemes: five steps that together write every scheme colour (table entries
// 0..47, the four layout builders, the menu colours and the field highlight colours), the
// formula that derives a scheme from five colours, and the five numbered schemes.
#include "studio/QvlStudio.h"

#include "studio/QvlStudioSettings.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivMenuWindow.h"
#include "ui/KivWindowFields.h"

#include <algorithm>
#include <initializer_list>

namespace kiv::tool::qvl {

namespace {

// Opacity bytes or-ed onto a colour.
constexpr uint32_t Alpha(uint32_t colour, uint32_t opacity) {
    // The opacity is or-ed in, so bits already in the top byte stay. ApplyQuarvelScheme passes
    // 0xe0101040 as the menu fill, and with 0x5f that gives 0xff101040.
    return colour | opacity << 24;
}

float Channel(uint32_t colour, int32_t shift) {
    return float((colour >> shift) & 0xff) / 255.0f;
}

// Any channel above 0.49.
bool IsLight(uint32_t colour) {
    // The lowest byte that counts as light is 0x7d: 125 / 255 is about 0.4902, while 124 / 255 is
    // about 0.4863. One such channel is enough, so pure blue is light too.
    for (int32_t shift : {16, 8, 0})
        if (double(Channel(colour, shift)) > 0.49) return true;
    return false;
}

// Each channel times the factor in single precision, back to a byte through a double,
// truncated and capped.
uint32_t Scale(uint32_t colour, float factor) {
    // The top byte is not carried over, so the result has no opacity. For example, 0x80 times 0.45
    // is 57.6 and becomes 57 (0x39), and 0x50 times 4 is capped at 0xff.
    uint32_t out = 0;
    for (int32_t shift : {16, 8, 0}) {
        const double v = double(Channel(colour, shift) * factor) * 255.0;
        out |= uint32_t(std::min(int64_t(v), int64_t(255))) << shift;
    }
    return out;
}

} // namespace

// --- The five steps. "Panel builders" are builders 1 and 2, "dialog builders" 3 and 4.

void QvlStudio::SetSchemePanels(uint32_t panel, uint32_t caption, uint32_t menuFill,
                                uint32_t borderBack, uint32_t borderFront) {
    // All nine entries start from one panel colour; the Classic Grey and Quarvel schemes change
    // some of them afterwards.
    for (int32_t i = 0; i <= 8; ++i) SetUiColor(i, panel);
    for (cKiv_InterfaceGadget* g : {GetDialogGadget(), GetCompactDialogGadget()})
        g->SetCaptionColours(caption, caption);
    cKiv_Window_Lite::SetFrameColor(Alpha(menuFill, 0xe0));
    cKiv_Window_Lite::SetBorderColors(Alpha(borderBack, 0xff), Alpha(borderFront, 0xff));
    // Entries 36 and 37 reuse the menu fill and the back border colour at a lower opacity.
    SetUiColor(36, Alpha(menuFill, 0x5f));
    SetUiColor(37, Alpha(borderBack, 0x1f));
}

void QvlStudio::SetSchemeButtons(uint32_t face) {
    // These entries interleave with ones that SetSchemeTexts writes (10, 12, 14, 16, 20 and 21),
    // so neither list can become a plain range.
    for (int32_t i : {9, 11, 13, 15, 18, 19}) SetUiColor(i, face);
    for (cKiv_InterfaceGadget* g : {GetPanelGadget(), GetAltPanelGadget()}) {
        g->SetCaptionColours(0x808080, 0x808080);
        g->SetButtonColours(face, face, 0, 1, 0);
        g->SetSelectedColour(0xffffff);
    }
    for (cKiv_InterfaceGadget* g : {GetDialogGadget(), GetCompactDialogGadget()}) {
        g->SetButtonColours(face, face, 0, 1, 0);
        g->SetBarColours(face, 0x404040, 0, 0, 0, 1, 0);
        g->SetSelectedColour(0xffffff);
    }
    // Fixed defaults: BuildColorScheme and ApplyQuarvelScheme both replace entries 43 to 46 and
    // the menu button colours once the steps have run.
    SetUiColor(43, 0xa0000000);
    SetUiColor(44, 0xff000000);
    SetUiColor(45, 0x80000000);
    SetUiColor(46, 0x50000000);
    KivMenuColours& menu = KivMenu_Colours();
    menu.buttonCovered[0] = 0xb0505050, menu.buttonCovered[1] = 0xff808080;
    menu.buttonFront[0] = 0xa0000000, menu.buttonFront[1] = 0xffa0a0a0;
}

void QvlStudio::SetSchemeTexts(uint32_t bright, uint32_t text, int32_t useAlt, uint32_t alt1,
                               uint32_t alt2, uint32_t alt3) {
    // Without useAlt the three alt arguments are ignored: entries 38, 40 and 41 take the text
    // colour and 42 a fixed dark grey.
    const uint32_t a = useAlt ? alt1 : text;
    // The built schemes' "2nd Button:" caption reads in the text colour: their panels are often
    // the mid grey a fixed grey would vanish into.
    const uint32_t b = useAlt ? alt2 : text;
    const uint32_t c = useAlt ? alt3 : 0x404040;
    for (int32_t i : {10, 12, 14, 16, 20, 21, 39}) SetUiColor(i, bright);
    SetUiColor(17, 0x808080);
    SetUiColor(38, a);
    SetUiColor(40, a);
    SetUiColor(41, b);
    SetUiColor(42, c);
    SetUiColor(47, text);
    cKiv_InterfaceGadget* const all[] = {GetPanelGadget(), GetAltPanelGadget(), GetDialogGadget(),
                                         GetCompactDialogGadget()};
    for (cKiv_InterfaceGadget* g : all) {
        g->SetButtonColours(0, 0, bright, 0, 1);
        g->SetBodyTextColour(text);
        g->SetSecondTextColour(text);
        g->SetTitleTextColour(bright);
        // All four, not only the dialog builders: no scheme may keep another's check boxes.
        g->SetCheckBoxColours(0, 0, 0);
    }
    for (cKiv_InterfaceGadget* g : {GetDialogGadget(), GetCompactDialogGadget()})
        g->SetBarColours(0, 0, bright, 0, bright, 0, 1);
    // A plain default for the value boxes, replaced when SetSchemeValueBoxes runs after this step.
    for (cKiv_InterfaceGadget* g : all) g->SetValueBoxColours(0xffffff, 0, 0, 0, 0);
    KivMenuColours& menu = KivMenu_Colours();
    menu.title = menu.hover = menu.marker = menu.checkMark = bright;
    menu.closeText = menu.minimiseText = bright;
    menu.action = menu.checkText = menu.submenu = menu.dialog = menu.separator = text;
    menu.keepOpenText = 0;
    gKiv_FieldCaretColour = 0;
    gKiv_FieldSelectionColour = 0xa0a0a0;
}

void QvlStudio::SetSchemeSliders(uint32_t fill1, uint32_t fill2, int32_t useEmpty, uint32_t empty1,
                                 uint32_t empty2, int32_t emptyOnly) {
    // Entries 22 and 23 are written on every call, from the given pair or from fixed greys.
    SetUiColor(22, useEmpty ? empty1 : 0x202020);
    SetUiColor(23, useEmpty ? empty2 : 0x505050);
    // With emptyOnly the fills and channel colours stay as they are, which lets
    // ApplyCappuccinoScheme change just entries 22 and 23.
    if (emptyOnly) return;
    for (int32_t i : {24, 26, 28}) SetUiColor(i, fill1);
    for (int32_t i : {25, 27, 29}) SetUiColor(i, fill2);
    // Lighter and darker pairs for red, green and blue in entry order: 30 and 31 are the reds, 34
    // and 35 the blues. No scheme here overrides them.
    const uint32_t channels[] = {0xc05050, 0x402020, 0x50c050, 0x204020, 0x5050c0, 0x202040};
    for (int32_t i = 0; i < 6; ++i) SetUiColor(30 + i, channels[i]);
}

void QvlStudio::SetSchemeValueBoxes(uint32_t body, uint32_t valueText, int32_t useCheck,
                                    uint32_t check1, uint32_t check2) {
    for (cKiv_InterfaceGadget* g :
         {GetPanelGadget(), GetAltPanelGadget(), GetDialogGadget(), GetCompactDialogGadget()})
        g->SetValueBoxColours(body, valueText, useCheck, check1, check2);
    // Follows the check colour when one is in use and the value text otherwise. SetSchemeTexts
    // resets this field to 0, so this step has to run after it.
    KivMenu_Colours().keepOpenText = useCheck ? check1 : valueText;
}

// --- The derived schemes.

void QvlStudio::BuildColorScheme(uint32_t base, uint32_t text, uint32_t highlight, uint32_t bright,
                                 uint32_t valueText) {
    // The first part derives extra colours by lightening or darkening the given ones, choosing the
    // factor by whether the source colour is light.
    bool baseDark = !IsLight(base);
    // For a dark base this is a lighter colour, whatever the name says. The Deep Sea base 0x202040
    // gives 0x8080ff: 32 times 4 is 128, and 64 times 4 is 256, capped at 255.
    const uint32_t darkBase = Scale(base, baseDark ? 4.0f : 0.25f);
    const bool highlightDark = !IsLight(highlight);
    const uint32_t fill = Scale(highlight, highlightDark ? 2.25f : 0.75f);
    // Moves back the other way: the light 0x8080ff times 0.45 becomes 0x393972.
    const uint32_t shade = Scale(darkBase, IsLight(darkBase) ? 0.45f : 3.25f);
    uint32_t menuFill = base;
    // Light text needs a darker ground, so the menu fill becomes a quarter of the text colour.
    // Classic Grey takes this path, and its text 0xd0d0d0 gives 0x343434. The colours derived
    // above still come from the real base.
    if (IsLight(base) && IsLight(text)) {
        menuFill = Scale(text, 0.25f);
        baseDark = true;
    }
    // Brightened text is used only when both the highlight and the ground are dark. All four calls
    // in this file pass a light highlight, which is used unchanged.
    const uint32_t selection = highlightDark && baseDark ? Scale(text, 1.5f) : highlight;

    SetSchemePanels(base, base, menuFill, 0x808080, 0xffffff);
    SetSchemeButtons(base);
    SetSchemeTexts(bright, text, 0, 0, 0, 0);
    SetSchemeSliders(fill, 0x202020, 0, 0, 0, 0);
    SetSchemeValueBoxes(0xffffff, valueText, 0, 0, 0);

    // From here on, values the steps have just written are replaced with derived ones: caret,
    // selection, entries 43 to 46, menu buttons and bars. Moved above the steps, these lines would
    // be overwritten.
    gKiv_FieldCaretColour = gKiv_FieldSelectionColour = highlight;
    SetUiColor(43, Alpha(highlight, 0xa0));
    SetUiColor(44, Alpha(base, 0xf0));
    SetUiColor(45, Alpha(shade, 0x60));
    SetUiColor(46, Alpha(base, 0x80));
    KivMenuColours& menu = KivMenu_Colours();
    menu.buttonCovered[0] = Alpha(shade, 0xb0), menu.buttonCovered[1] = Alpha(base, 0xff);
    menu.buttonFront[0] = Alpha(highlight, 0xa0), menu.buttonFront[1] = Alpha(base, 0xff);
    for (cKiv_InterfaceGadget* g : {GetDialogGadget(), GetCompactDialogGadget()}) {
        g->SetBarColours(shade, fill, 0, 0, 0, 1, 0);
        g->SetSelectedColour(selection);
    }
    menu.hover = text;
    menu.marker = menu.checkMark = selection;
}

void QvlStudio::ApplyClassicGreyScheme() {
    BuildColorScheme(0x808080, 0xd0d0d0, 0x80ffff, 0xffffff, 0);
    // Has to follow the build, which writes the panel colour to entry 0 and the button face to 9
    // and 15. Entries 1 to 8 keep 0x808080.
    for (int32_t i : {0, 9, 15}) SetUiColor(i, 0x404040);
}

void QvlStudio::ApplyCappuccinoScheme() {
    BuildColorScheme(0xd0a060, 0x402000, 0xff6000, 0xffffff, 0);
    // The last argument is emptyOnly, so the two zero fills are not used and the slider fills from
    // the build stay.
    SetSchemeSliders(0, 0, 1, 0x302000, 0x604020, 1);
}

// --- The scheme given colour by colour.

void QvlStudio::ApplyQuarvelScheme() {
    // The steps lay down a full set of colours, and everything after them replaces chosen parts,
    // so they must come first.
    SetSchemePanels(0xa0b0c0, 0x4040c0, 0xe0101040, 0xff206060, 0xe0e0e0);
    SetSchemeButtons(0x505030);
    SetSchemeTexts(0xffffff, 0xffffff, 1, 0xffff80, 0x00a040, 0x808080);
    SetSchemeSliders(0x80a0a0, 0x305050, 1, 0x302000, 0x604020, 0);
    SetSchemeValueBoxes(0xf8e8d0, 0, 0, 0, 0);

    // Entries not listed keep what the steps wrote: 0, 22 to 25, 30 to 35, 40 to 42 and 47.
    static constexpr struct {
        int32_t index;
        uint32_t colour;
    } kOwn[] = {
        {1, 0x70b070},    {2, 0x6090b0},    {3, 0xa06080},    {4, 0x707070},  {5, 0xa08060},
        {6, 0x707070},    {7, 0x7070a0},    {8, 0x00ff80},    {9, 0x300060},  {10, 0x80ff00},
        {11, 0xc04040},   {12, 0xf0f0f0},   {13, 0x60c020},   {14, 0xf0f0f0}, {15, 0x604510},
        {16, 0xffff80},   {17, 0x808080},   {18, 0xc0600c},   {19, 0xc0600c}, {20, 0xf0f0f0},
        {21, 0xf0f0f0},   {26, 0x40a080},   {27, 0x205030},   {28, 0xc0a040}, {29, 0x704020},
        {36, 0x5f00000f}, {37, 0x1f0000ff}, {38, 0xffff80},   {39, 0xffffff}, {43, 0x60ff0000},
        {44, 0xa0ff0000}, {45, 0x40ff0000}, {46, 0x50500000},
    };
    for (const auto& e : kOwn) SetUiColor(e.index, e.colour);

    for (cKiv_InterfaceGadget* g : {GetPanelGadget(), GetAltPanelGadget()}) {
        g->SetCaptionColours(0x904090, 0x808080);
        g->SetButtonColours(0x505060, 0x505030, 0x90b0a0, 1, 1);
        g->SetCheckBoxColours(0xf04040, 1, 0x8000);
        g->SetSelectedColour(0xff4000);
    }
    // Captions are not set in this loop, so the dialog builders keep 0x4040c0 from
    // SetSchemePanels.
    for (cKiv_InterfaceGadget* g : {GetDialogGadget(), GetCompactDialogGadget()}) {
        g->SetButtonColours(0x404050, 0x606080, 0x60c0c0, 1, 1);
        g->SetBarColoursDefault(0x7070a0, 0x308040, 0xd0d020);
        g->SetCheckBoxColours(0xf04040, 1, 0x8000);
        g->SetSelectedColour(0xff4000);
    }
    KivMenuColours& menu = KivMenu_Colours();
    // The title field is not set here and stays white from SetSchemeTexts.
    menu.action = 0x40a040, menu.hover = 0xff5000, menu.marker = 0xffff00;
    menu.checkText = 0xc0a0c0, menu.checkMark = 0x00ff00, menu.submenu = 0xa0fafa;
    menu.dialog = 0xa0c0ff, menu.separator = 0xa0c0c0;
    menu.buttonCovered[0] = 0xb0505050, menu.buttonCovered[1] = 0xff808080;
    menu.buttonFront[0] = 0xb0408040, menu.buttonFront[1] = 0xff60c060;
    menu.closeText = 0xc0c020, menu.minimiseText = 0x50a050, menu.keepOpenText = 0x404080;
    gKiv_FieldCaretColour = 0xff0000;
    gKiv_FieldSelectionColour = 0xb0f0f0;
}

// --- Choosing a scheme.

void QvlStudio::ApplyScheme(int32_t number) {
    switch (number) {
    case kQvlSchemeQuarvel:
        ApplyQuarvelScheme();
        break;
    case kQvlSchemeDeepSea:
        BuildColorScheme(0x202040, 0x80a0a0, 0x20f0a0, 0xffffff, 0);
        break;
    case kQvlSchemeClassicGrey:
        ApplyClassicGreyScheme();
        break;
    case kQvlSchemeDarkness:
        BuildColorScheme(0x202020, 0xd0d0d0, 0x8080a0, 0xffffff, 0);
        break;
    case kQvlSchemeCappuccino:
        ApplyCappuccinoScheme();
        break;
    default: // an unknown number applies nothing
        break;
    }
}

// Zero means the stored scheme, or Classic Grey when none is stored yet, and that fallback is
// stored as well. Other numbers are stored first and then applied.
void QvlStudio::SetColorScheme(int32_t number) {
    if (number == 0) {
        if (QvlStudio_ColorScheme == 0) QvlStudio_ColorScheme = kQvlSchemeClassicGrey;
        number = QvlStudio_ColorScheme;
    } else {
        QvlStudio_ColorScheme = number;
    }
    ApplyScheme(number);
    RequestLayout();
}

} // namespace kiv::tool::qvl
