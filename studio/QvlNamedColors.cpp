/*
 * Holds the named colours of the studio in eleven families and converts colours between packed
 * sRGB, linear floats and display values. A family ties together a word, three colour bytes, a
 * table of names and a list of favourites that refers to the table by position. The conversions go
 * through linear light and end in the picture editor's own display conversion when there is an
 * editor, else in plain sRGB. QvlColoredWord wraps a family's word in colour marks made from its
 * bytes.
 */
#include "studio/QvlNamedColors.h"

#include "paint/QvlPicEditor.h"
#include "picture/QvlMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Colours are packed as 0xRRGGBB, so Red is 0xFF0000. The order of the rows matters, because the
// favourites below refer to them by number.
constexpr QvlNamedColor kRed[] = {
    {"Tea Rose", 0xF88379},  {"Burnt Sienna", 0xE97451},     {"Coral Red", 0xFF4040},
    {"Vermilion", 0xE34234}, {"Cerise", 0xDE3163},           {"Amaranth", 0xE52B50},
    {"Scarlet", 0xFF2400},   {"Alizarin Crimson", 0xE32636}, {"Persian Red", 0xCC3333},
    {"Red", 0xFF0000},       {"Crimson", 0xDC143C},          {"Fire Engine Red", 0xCE2029},
    {"Cardinal", 0xC41E3A},  {"Venetian Red", 0xC80815},     {"Carmine", 0x960018},
    {"Sangria", 0x92000A},   {"Falu Red", 0x801818},         {"Burgundy", 0x800020},
    {"Maroon", 0x800000}};
// Zero-based positions in the table above: 4, 9 and 17 are Cerise, Red and Burgundy. Inserting,
// removing or sorting rows there shifts what these numbers select, without a compile error.
constexpr int32_t kRedFav[] = {4, 9, 17};

constexpr QvlNamedColor kOrange[] = {
    {"Peach-Orange", 0xFFCC99},  {"Amber", 0xFFBF00},
    {"Pink-Orange", 0xFF9966},   {"Gold", 0xD4AF37},
    {"Goldenrod", 0xDAA520},     {"Orange Peel", 0xFFA000},
    {"Gamboge", 0xEF9B0F},       {"Terra Cotta", 0xE2725B},
    {"Carrot Orange", 0xED9121}, {"Tangerine", 0xF28500},
    {"Orange", 0xFF7F00},        {"Pumpkin", 0xFF7518},
    {"Safety Orange", 0xFF6600}, {"International Orange", 0xFF4F00},
    {"Pomegranate", 0xF34723},   {"Burnt Orange", 0xCC5500}};
// Amber, Orange and Burnt Orange. 15 is the last of sixteen rows, so dropping a row would put it
// out of range.
constexpr int32_t kOrangeFav[] = {1, 10, 15};

constexpr QvlNamedColor kYellow[] = {{"Peach-Yellow", 0xFADFAD},
                                     {"Wheat", 0xF5DEB3},
                                     {"Corn", 0xFBEC5D},
                                     {"Yellow", 0xFFFF00},
                                     {"Chartreuse Yellow", 0xDFFF00},
                                     {"Lemon", 0xFDE910},
                                     {"Flax", 0xEEDC82},
                                     {"Buff", 0xF0DC82},
                                     {"Mustard", 0xFFDB58},
                                     {"Golden Yellow", 0xFFDF00},
                                     {"Pear", 0xD1E231},
                                     {"Tangerine Yellow", 0xFFCC00},
                                     {"Pale Gold", 0xE6BE8A},
                                     {"Saffron", 0xF4C430},
                                     {"Golden Poppy", 0xFCC200},
                                     {"Old Gold", 0xCFB53B},
                                     {"Satin Sheen Gold", 0xCBA135},
                                     {"Dark Goldenrod", 0xB8860B}};
// Wheat, Yellow and Saffron.
constexpr int32_t kYellowFav[] = {1, 3, 13};

constexpr QvlNamedColor kGreen[] = {{"Lime", 0xBFFF00},
                                    {"Green-Yellow", 0xADFF2F},
                                    {"Spring Bud", 0xA7FC00},
                                    {"Celadon", 0xACE1AF},
                                    {"Mint Green", 0x98FF98},
                                    {"June Bud", 0xBDDA57},
                                    {"Chartreuse Green", 0x7FFF00},
                                    {"Bright Green", 0x66FF00},
                                    {"Harlequin", 0x3FFF00},
                                    {"Green", 0x00FF00},
                                    {"Emerald", 0x50C878},
                                    {"Swamp Green", 0xACB78E},
                                    {"Asparagus", 0x7BA05B},
                                    {"Camouflage Green", 0x78866B},
                                    {"Olive Drab", 0x6B8E23},
                                    {"Olive", 0x808000},
                                    {"Sea Green", 0x2E8B57},
                                    {"Fern Green", 0x4F7942},
                                    {"Hunter Green", 0x355E3B},
                                    {"Myrtle", 0x21421E}};
// Mint Green, Green and Olive.
constexpr int32_t kGreenFav[] = {4, 9, 15};

constexpr QvlNamedColor kCyan[] = {
    {"Electric Blue", 0x7DF9FF},    {"Aquamarine", 0x7FFFD4}, {"Cyan", 0x00FFFF},
    {"Bright Turquoise", 0x08E8DE}, {"Turquoise", 0x30D5C8},  {"Persian Green", 0x00A693},
    {"Blue-Green", 0x0095B6},       {"Jade", 0x00A86B},       {"Cerulean", 0x007BA7},
    {"Viridian", 0x40826D},         {"Pine Green", 0x01796F}, {"Teal", 0x008080}};
// Cyan and Teal, two favourites where other families have three, so code that walks a list must
// use its length.
constexpr int32_t kCyanFav[] = {2, 11};

constexpr QvlNamedColor kBlue[] = {
    {"Light Blue", 0xADD8E6},    {"Lavender Blue", 0xCCCCFF}, {"Cornflower Blue", 0x6495ED},
    {"Azure", 0x007FFF},         {"Steel Blue", 0x4682B4},    {"Cerulean Blue", 0x2A52BE},
    {"Cobalt Blue", 0x0047AB},   {"Blue", 0x0000FF},          {"Persian Blue", 0x1C39BB},
    {"Prussian Blue", 0x003153}, {"Ultramarine", 0x120A8F},   {"Sapphire", 0x082567},
    {"Royal Blue", 0x002366},    {"Dark Blue", 0x00008B},     {"Navy Blue", 0x000080}};
// Azure, Blue and Navy Blue, the last row of the table.
constexpr int32_t kBlueFav[] = {3, 7, 14};

constexpr QvlNamedColor kViolet[] = {
    {"Thistle", 0xD8BFD8},       {"Mauve", 0xE0B0FF},        {"Heliotrope", 0xDF73FF},
    {"Lilac", 0xC8A2C8},         {"Lavender", 0xB57EDC},     {"Orchid", 0xDA70D6},
    {"Puce", 0xCC8899},          {"Sky Magenta", 0xCF71AF},  {"Magenta", 0xFF00FF},
    {"Rich Lavender", 0xA76BCF}, {"Amethyst", 0x9966CC},     {"Deep Lilac", 0x9955BB},
    {"Mulberry", 0xC54B8C},      {"Fandango", 0xB55489},     {"Purple", 0xC71585},
    {"Vivid Violet", 0x9900FF},  {"Deep Violet", 0x9900CC},  {"Royal Purple", 0x6B3FA0},
    {"Aubergine", 0x990066},     {"Pansy Purple", 0x78184A}, {"Imperial Purple", 0x66023C},
    {"Tokyo Purple", 0x5A004A},  {"Regimental", 0x32127A}};
// Mauve, Magenta and Imperial Purple.
constexpr int32_t kVioletFav[] = {1, 8, 20};

constexpr QvlNamedColor kPink[] = {
    {"Pale Pink", 0xFADADD},    {"Pastel  Pink", 0xFFD1DC},       {"Tamarisk", 0xFFCBDB},
    {"Pink", 0xFFC0CB},         {"Lavender Pink", 0xFBAED2},      {"Nadeshiko Pink", 0xF6ADC6},
    {"Rugosa Pink", 0xF8A1E6},  {"Light Thulian Pink", 0xE68FAC}, {"Salmon Pink", 0xFF91A4},
    {"Persian Pink", 0xF77FBE}, {"Rose Pink", 0xFF66CC},          {"Thulian Pink", 0xDE6FA1},
    {"Dark Pink", 0xE75480},    {"Shocking Pink", 0xFC0FC0},      {"Hollywood Cerise", 0xF400A1},
    {"Rose", 0xFF007F}};
// Pink and Dark Pink.
constexpr int32_t kPinkFav[] = {3, 12};

constexpr QvlNamedColor kWhite[] = {
    {"White", 0xFFFFFF},        {"Alice Blue", 0xF0F8FF},   {"Lavender Blush", 0xFFF0F5},
    {"Magnolia", 0xF8F4FF},     {"Ivory", 0xFFFFF0},        {"Seashell", 0xFFF5EE},
    {"Cosmic Latte", 0xFFF8E7}, {"Linen", 0xFAF0E6},        {"Beige", 0xF5F5DC},
    {"Cream", 0xFFFDD0},        {"Papaya Whip", 0xFFEFD5},  {"Lavendula", 0xE6E6FA},
    {"Peach", 0xFFE5B4},        {"Navajo White", 0xFFDEAD}, {"Tea Green", 0xD0F0C0},
    {"Apricot", 0xFBCEB1},      {"Powder Blue", 0xB0E0E6},  {"Light Mauve", 0xDCD0FF}};
// White and Navajo White; 0 is a real position here, not a mark for none.
constexpr int32_t kWhiteFav[] = {0, 13};

constexpr QvlNamedColor kGrey[] = {
    {"Silver", 0xC0C0C0},       {"Rose Quartz", 0xAA98A9},  {"Taupe Grey", 0x8B8589},
    {"Davy's Grey", 0x788878},  {"Slate Grey", 0x708090},   {"Grey", 0x808080},
    {"Old Lavender", 0x796878}, {"Feldgrau", 0x4D5D53},     {"Medium Taupe", 0x674C47},
    {"Liver", 0x534B4F},        {"Purple Taupe", 0x50404D}, {"Arsenic", 0x3B444B},
    {"Payne's Grey", 0x404048}, {"Dark Taupe", 0x483C32},   {"Black", 0x000000}};
// Grey and Black, the last row.
constexpr int32_t kGreyFav[] = {5, 14};

constexpr QvlNamedColor kBrown[] = {
    {"Zinnwaldite", 0xEBC2AF}, {"Tan", 0xD2B48C},        {"Sandy Brown", 0xF4A460},
    {"Khaki", 0xC3B091},       {"Ecru", 0xC2B280},       {"Pale Copper", 0xDA8A67},
    {"Fallow", 0xC19A6B},      {"Pale Taupe", 0xBC987E}, {"Ochre", 0xCC7722},
    {"Chestnut", 0xCD5C5C},    {"Copper", 0xB87333},     {"Sandy Taupe", 0x967117},
    {"Mahogany", 0xC04000},    {"Rust", 0xB7410E},       {"Brown", 0x964B00},
    {"Russet", 0x80461B},      {"Raw Umber", 0x734A12},  {"Bole", 0x79443B},
    {"Burnt Umber", 0x8A3324}, {"Sepia", 0x704214},      {"Auburn", 0x712F26},
    {"Bistre", 0x3D2B1F},      {"Seal Brown", 0x321414}};
// Tan and Brown.
constexpr int32_t kBrownFav[] = {1, 14};

} // namespace

// The three bytes are red, green and blue of a colour that also stands in the family's own table:
// E5 2B 50 is Amaranth, FF 75 18 is Pumpkin. The flag after them makes QvlColoredWord put an extra
// mark between the bytes and the word. The array size is fixed, so a new family needs a larger
// count here and in the declaration.
const std::array<QvlColorFamily, 11> QvlColorFamilies = {{
    {"Red", {0xE5, 0x2B, 0x50}, false, kRed, kRedFav},
    {"Orange", {0xFF, 0x75, 0x18}, false, kOrange, kOrangeFav},
    {"Yellow", {0xFB, 0xEC, 0x5D}, false, kYellow, kYellowFav},
    {"Green", {0x50, 0xC8, 0x78}, false, kGreen, kGreenFav},
    {"Cyan", {0x7F, 0xFF, 0xD4}, true, kCyan, kCyanFav},
    {"Blue", {0x64, 0x95, 0xED}, true, kBlue, kBlueFav},
    {"Violet", {0x99, 0x66, 0xCC}, false, kViolet, kVioletFav},
    {"Pink", {0xF8, 0xA1, 0xE6}, false, kPink, kPinkFav},
    {"White", {0xFF, 0xFF, 0xFF}, false, kWhite, kWhiteFav},
    {"Grey", {0x8B, 0x85, 0x89}, false, kGrey, kGreyFav},
    {"Brown", {0x96, 0x71, 0x17}, true, kBrown, kBrownFav},
}};

void QvlRgbToLinear(uint32_t rgb, float* out) {
    for (int32_t c = 0; c < 3; ++c) {
        // The shift runs 16, 8, 0, so out receives red, green, blue. For 0xFF7518 the second pass
        // takes 0x75 = 117 and converts 117 / 255, about 0.459. Bits above the lower 24 are
        // ignored.
        out[c] = SrgbToLinear(float((rgb >> (16 - 8 * c)) & 0xFF) / 255.0f);
    }
}

uint32_t QvlLinearToDisplay(const float* rgb) {
    if (const cQvl_PicEditor* view = cQvl_PicEditor::GetGlobal()) {
        // The mask keeps only the 24 colour bits, so both paths return the same form.
        return view->ColorToDisplayRgb(rgb) & 0xFFFFFF;
    }
    uint32_t out = 0;
    for (int32_t c = 0; c < 3; ++c) {
        // Clamping comes before rounding, since a value above 1 would exceed 255 and spill into
        // the component beside it, and a negative one would wrap.
        const float v = std::clamp(LinearToSrgb(rgb[c]), 0.0f, 1.0f);
        // Earlier components move up by eight bits, which leaves red on top: 1, 0, 0 ends as
        // 0xFF0000.
        out = out << 8 | uint32_t(std::lround(v * 255.0f));
    }
    return out;
}

// Takes the detour through linear floats because the display conversion expects them.
uint32_t QvlRgbToDisplay(uint32_t rgb) {
    float linear[3];
    QvlRgbToLinear(rgb, linear);
    return QvlLinearToDisplay(linear);
}

std::string QvlColoredWord(const QvlColorFamily& family) {
    // The literal is split because a hex escape takes in every hex digit that follows, and the C
    // would become part of it. The same holds for the 0 and the c below.
    std::string s = "\xA4\xA4"
                    "C";
    // The length is given because the bytes are raw values without a terminator.
    s.append(reinterpret_cast<const char*>(family.bytes), 3);
    if (family.separated)
        s += "\xA4\xA4"
             "0";
    s += family.word;
    // Closes the colour mark. For Red the whole string is 3 + 3 + 3 + 3 = 12 bytes, so its size
    // says nothing about the width of the visible word.
    s += "\xA4\xA4"
         "c";
    return s;
}
