// The text font: "font.jpg", a strip of 64 x 64 cells rendered from a Debian font, and the
// character map source (ui/KivTextFontMap.cpp) that names the cells of every Mac Roman code.
//
// A cell is 256 design units high, drawn as a glyph box 0.807571 character heights tall. In
// those units the baseline lies 233 below the top of an unshifted box and capitals are 210
// high. Each cell is drawn with its ink centred, or as near as the part's vertical offset
// dy needs: its baseline sits 233 + 256 dy units below the cell's top, so a glyph drawn
// with its dy stands on the line whatever the ink's own shape.
#include "host/HostText.h"
#include "tools/ResGenOutline.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

namespace resgen {

namespace {

constexpr double kPxPerUnit = kCell / 256.0;
constexpr double kBaselinePx = 233 * kPxPerUnit; // baseline below the cell top at dy 0
constexpr double kCapPx = 210 * kPxPerUnit;
constexpr double kMarginPx = 2;
constexpr double kMaxInkPx = kCell - 2 * kMarginPx;
constexpr double kBearingUnits = 8; // added to the ink width for an advance
constexpr double kDotLift = 10 / 256.0;

// Vertical offsets the letters stand on the baseline with, in units of 1/256.
constexpr double kCapitalDy = 0, kXHeightDy = -25 / 256.0, kDescenderDy = -58 / 256.0;

// Accent heights over capitals and small letters, and the diaeresis dots' offsets.
constexpr double kAccentCapital = 0.60546875, kAccentSmall = 0.390625;
constexpr double kRingCapital = 0.66796875, kRingSmall = 0.47265625;
constexpr double kCedillaDy = -0.57421875, kDiaeresisDx = 0.17578125;

// Advances fixed by the program's layout rules, as written there.
const std::map<uint8_t, const char*> kFixedAdvances = {
    {'!', "0.25"},    {'A', "0.82422"}, {'B', "0.63672"}, {'M', "0.92188"},
    {'a', "0.56641"}, {'i', "0.25"},    {'m', "0.82422"}, {'0', "0.60156"},
    {'1', "0.46875"}, {'@', "0.96484"}, {'-', "0.47266"},
};

// One cell of the strip: the code point it is rendered from (with fallbacks), the contours
// it keeps counted from the bottom (-1: all), its preferred dy and the map code whose
// fixed advance it must fit.
struct CellRecipe {
    std::vector<uint32_t> codePoints;
    int first = 0, last = -1;
    std::optional<double> dy;
    uint8_t fitsCode = 0;
    double maxInkWidthPx = 0; // squeezed to it when wider (0: no limit)
};

// The menus draw the check mark twice as high as their rows, its left edge a little right of
// the row's zone edge: a mark much wider than tall would reach over the label's first letter.
constexpr double kCheckInkWidthPx = 28;

double LetterDy(char c) {
    switch (c) {
    case 'b':
    case 'd':
    case 'f':
    case 'h':
    case 'k':
    case 'l':
        return kCapitalDy;
    case 'i':
        return -0.11328125;
    case 'j':
        return -0.24609375;
    case 't':
        return -0.02734375;
    case 'g':
    case 'p':
    case 'q':
    case 'y':
        return kDescenderDy;
    default:
        return kXHeightDy;
    }
}

std::vector<CellRecipe> Cells() {
    std::vector<CellRecipe> cells;
    auto add = [&](std::vector<uint32_t> cps, std::optional<double> dy = std::nullopt,
                   uint8_t fits = 0, int first = 0, int last = -1, double maxInkWidth = 0) {
        cells.push_back({std::move(cps), first, last, dy, fits, maxInkWidth});
    };
    for (char c = 'A'; c <= 'Z'; ++c) add({uint32_t(c)}, kCapitalDy, uint8_t(c));
    for (char c = 'a'; c <= 'z'; ++c) {
        // The dots of i and j are cell 63, drawn as parts of their own.
        const uint32_t cp = c == 'i' ? 0x131 : c == 'j' ? 0x237 : uint32_t(c);
        add({cp}, LetterDy(c), uint8_t(c));
    }
    for (char c = '0'; c <= '9'; ++c) add({uint32_t(c)}, std::nullopt, uint8_t(c));
    add({'.'}, -0.359375);                                                    // 63
    add({','}, -0.4140625);                                                   // 64
    add({'!'}, std::nullopt, '!', 1, -1);                                     // 65, without its dot
    add({'?'}, std::nullopt, 0, 1, -1);                                       // 66, without its dot
    for (uint32_t cp : {'(', ')', '-'}) add({cp}, std::nullopt, uint8_t(cp)); // 67-69
    add({'_'}, -0.546875);                                                    // 70
    for (uint32_t cp : {0x2B, 0x2F, 0x5C, 0x26, 0x24, 0x40, 0x27, 0xA9, 0x2022, 0x25, 0x23, 0x2A,
                        0x3C, 0x3E, 0xB0}) {
        add({cp}, std::nullopt, cp < 128 ? uint8_t(cp) : 0); // 71-85
    }
    add({0x2713, 0x221A}, std::nullopt, 0, 0, -1, kCheckInkWidthPx); // 86 the check mark
    for (uint32_t cp : {0xB4, 0x60, 0x2C6, 0x2DC, 0xB8}) add({cp});  // 87-91 accents
    for (uint32_t cp : {0xDF, 0xD8, 0xF8, 0xC6}) add({cp});          // 92-95
    // 96 on: the other symbols of Mac Roman that have no cell above.
    for (uint32_t cp :
         {0x22,   0x5B,   0x5D,   0x5E,   0x7B,   0x7C,   0x7D,   0x7E,   0x2020, 0xA2,   0xA3,
          0xA7,   0xB6,   0xAE,   0x2122, 0x2260, 0x221E, 0xB1,   0x2264, 0x2265, 0xA5,   0xB5,
          0x2202, 0x2211, 0x220F, 0x3C0,  0x222B, 0xAA,   0xBA,   0x3A9,  0xE6,   0xBF,   0xA1,
          0xAC,   0x192,  0x2248, 0x2206, 0xAB,   0xBB,   0x152,  0x153,  0x2013, 0x2014, 0x201C,
          0x201D, 0x2018, 0x2019, 0xF7,   0x25CA, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
          0x2021, 0xB7,   0x201A, 0x201E, 0x2030, 0xAF,   0x2D8,  0x2DD,  0x2DB,  0x2C7}) {
        add({cp});
    }
    return cells;
}

// A cell as drawn: its dy, and its ink box in font pixels (y up from the baseline).
struct DrawnCell {
    double dy = 0;
    Box ink;
    uint32_t codePoint = 0;
};

struct Part {
    int cell;
    double dx, dy;
};
struct Entry {
    std::string advance; // as written into the source
    std::vector<Part> parts;
};

std::string Advance(double inkWidthPx) {
    const double units = std::round(inkWidthPx / kPxPerUnit + kBearingUnits);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", units / 256);
    return text;
}

double Round256(double v) {
    return std::round(v * 256) / 256;
}

class TextFont {
public:
    explicit TextFont(const FontFace& face) : face_(face), recipes_(Cells()) {}

    bool DrawStrip(Grey* strip) {
        drawn_.resize(recipes_.size());
        for (size_t i = 0; i < recipes_.size(); ++i) {
            if (!DrawCell(int(i) + 1, recipes_[i], strip->Row(int(i) * kCell), strip->width)) {
                return false;
            }
        }
        for (size_t i = 0; i < recipes_.size(); ++i)
            byCodePoint_.emplace(drawn_[i].codePoint, int(i) + 1);
        return true;
    }

    std::string MapSource() const;

private:
    Shape Select(const CellRecipe& recipe, uint32_t* codePoint) const {
        for (uint32_t cp : recipe.codePoints) {
            Shape s = face_.Load(cp);
            if (s.Empty()) continue;
            *codePoint = cp;
            const int last = recipe.last < 0 ? s.ContourCount() - 1 : recipe.last;
            return recipe.first == 0 && recipe.last < 0 ? s : s.Contours(recipe.first, last);
        }
        return {};
    }

    bool DrawCell(int n, const CellRecipe& recipe, uint8_t* cell, int stride) {
        uint32_t cp = 0;
        Shape s = Select(recipe, &cp);
        if (s.Empty()) {
            std::fprintf(stderr, "kiv_resgen: the font has no glyph for cell %d\n", n);
            return false;
        }
        Box box = s.Bounds();
        if (auto fixed = kFixedAdvances.find(recipe.fitsCode); fixed != kFixedAdvances.end()) {
            // Squeezed to fit an advance fixed narrower than its ink.
            const double room = std::atof(fixed->second) * kCell - 1;
            if (box.W() > room) s.Scale(room / box.W(), 1), box = s.Bounds();
        }
        if (recipe.maxInkWidthPx > 0 && box.W() > recipe.maxInkWidthPx)
            s.Scale(recipe.maxInkWidthPx / box.W(), 1), box = s.Bounds();
        if (std::max(box.W(), box.H()) > kMaxInkPx) {
            const double k = kMaxInkPx / std::max(box.W(), box.H());
            s.Scale(k, k);
            box = s.Bounds();
        }
        double dy = Round256((kCell / 2.0 + box.Cy() - kBaselinePx) / kCell); // centred
        if (recipe.dy) {
            const double baseline = kBaselinePx + *recipe.dy * kCell;
            if (baseline - box.y1 >= kMarginPx && baseline - box.y0 <= kCell - kMarginPx)
                dy = *recipe.dy;
        }
        const double baseline = kBaselinePx + dy * kCell; // rows below the cell top
        s.Move(kCell / 2.0 - box.Cx(), kCell - baseline);
        face_.Render(s, cell, kCell, stride);
        drawn_[size_t(n) - 1] = {dy, box, cp};
        return true;
    }

    int CellOf(uint32_t cp) const {
        auto it = byCodePoint_.find(cp);
        return it == byCodePoint_.end() ? 0 : it->second;
    }
    Part Direct(int cell, double dx = 0) const { return {cell, dx, drawn_[size_t(cell) - 1].dy}; }
    std::string CellAdvance(int cell) const { return Advance(drawn_[size_t(cell) - 1].ink.W()); }

    // A glyph of several contours drawn from other cells: each range of contours (counted
    // from the bottom) by its cell, moved to where the glyph has it.
    std::optional<Entry> Composite(uint32_t cp,
                                   std::vector<std::tuple<int, int, int>> ranges) const {
        const Shape g = face_.Load(cp);
        if (g.Empty()) return std::nullopt;
        const Box whole = g.Bounds();
        Entry e{Advance(whole.W()), {}};
        for (auto [cell, first, last] : ranges) {
            if (last < 0) last = g.ContourCount() - 1;
            if (last >= g.ContourCount()) return std::nullopt;
            const Box part = g.Contours(first, last).Bounds();
            const DrawnCell& c = drawn_[size_t(cell) - 1];
            e.parts.push_back({cell, Round256((part.Cx() - whole.Cx()) / kCell),
                               Round256(c.dy + (part.Cy() - c.ink.Cy()) / kCell)});
        }
        return e;
    }

    std::optional<Entry> EntryFor(uint8_t code) const;

    const FontFace& face_;
    std::vector<CellRecipe> recipes_;
    std::vector<DrawnCell> drawn_;
    std::map<uint32_t, int> byCodePoint_;
};

// Accented letters: the letter's part, then the accent's.
enum class Accent { Acute, Grave, Circumflex, Tilde, Diaeresis, Ring, Cedilla };
struct Accented {
    uint32_t codePoint;
    char base;
    Accent accent;
};
const Accented kAccented[] = {
    {0xC0, 'A', Accent::Grave},      {0xC1, 'A', Accent::Acute},
    {0xC2, 'A', Accent::Circumflex}, {0xC3, 'A', Accent::Tilde},
    {0xC4, 'A', Accent::Diaeresis},  {0xC5, 'A', Accent::Ring},
    {0xC7, 'C', Accent::Cedilla},    {0xC8, 'E', Accent::Grave},
    {0xC9, 'E', Accent::Acute},      {0xCA, 'E', Accent::Circumflex},
    {0xCB, 'E', Accent::Diaeresis},  {0xCC, 'I', Accent::Grave},
    {0xCD, 'I', Accent::Acute},      {0xCE, 'I', Accent::Circumflex},
    {0xCF, 'I', Accent::Diaeresis},  {0xD1, 'N', Accent::Tilde},
    {0xD2, 'O', Accent::Grave},      {0xD3, 'O', Accent::Acute},
    {0xD4, 'O', Accent::Circumflex}, {0xD5, 'O', Accent::Tilde},
    {0xD6, 'O', Accent::Diaeresis},  {0xD9, 'U', Accent::Grave},
    {0xDA, 'U', Accent::Acute},      {0xDB, 'U', Accent::Circumflex},
    {0xDC, 'U', Accent::Diaeresis},  {0x178, 'Y', Accent::Diaeresis},
    {0xE0, 'a', Accent::Grave},      {0xE1, 'a', Accent::Acute},
    {0xE2, 'a', Accent::Circumflex}, {0xE3, 'a', Accent::Tilde},
    {0xE4, 'a', Accent::Diaeresis},  {0xE5, 'a', Accent::Ring},
    {0xE7, 'c', Accent::Cedilla},    {0xE8, 'e', Accent::Grave},
    {0xE9, 'e', Accent::Acute},      {0xEA, 'e', Accent::Circumflex},
    {0xEB, 'e', Accent::Diaeresis},  {0xEC, 'i', Accent::Grave},
    {0xED, 'i', Accent::Acute},      {0xEE, 'i', Accent::Circumflex},
    {0xEF, 'i', Accent::Diaeresis},  {0xF1, 'n', Accent::Tilde},
    {0xF2, 'o', Accent::Grave},      {0xF3, 'o', Accent::Acute},
    {0xF4, 'o', Accent::Circumflex}, {0xF5, 'o', Accent::Tilde},
    {0xF6, 'o', Accent::Diaeresis},  {0xF9, 'u', Accent::Grave},
    {0xFA, 'u', Accent::Acute},      {0xFB, 'u', Accent::Circumflex},
    {0xFC, 'u', Accent::Diaeresis},  {0xFF, 'y', Accent::Diaeresis},
};

constexpr int kDot = 63, kComma = 64, kExclam = 65, kQuestion = 66, kHyphen = 69, kRing = 85,
              kCheck = 86, kAcute = 87, kGrave = 88, kCircumflex = 89, kTilde = 90, kCedilla = 91,
              kDotlessI = 35, kDotlessJ = 36;

int LetterCell(char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : c - 'a' + 27;
}

std::optional<Entry> TextFont::EntryFor(uint8_t code) const {
    const uint32_t cp = KivHost_MacRomanToUnicode(code);
    auto fixed = [&](Entry e) {
        if (auto f = kFixedAdvances.find(code); f != kFixedAdvances.end()) e.advance = f->second;
        return e;
    };
    // Letters, digits and the cells drawn from this very code point.
    if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) {
        if (code == 'i' || code == 'j') {
            const int stem = code == 'i' ? kDotlessI : kDotlessJ;
            if (auto e = Composite(code, {{stem, 0, 0}, {kDot, 1, 1}})) {
                // The dot a little higher than the font has it, so that it stays apart from
                // the stem when small glyphs are sampled from the large cells.
                e->parts[1].dy += kDotLift;
                return fixed(*e);
            }
        }
        const int cell = LetterCell(char(code));
        return fixed({CellAdvance(cell), {Direct(cell, code == 'l' ? 0.01953125 : 0)}});
    }
    for (const Accented& a : kAccented) {
        if (a.codePoint != cp) continue;
        const bool capital = a.base >= 'A' && a.base <= 'Z';
        const int baseCell = a.base == 'i' ? kDotlessI : LetterCell(a.base);
        Entry e{CellAdvance(baseCell), {Direct(baseCell)}};
        if (auto f = kFixedAdvances.find(uint8_t(a.base)); f != kFixedAdvances.end())
            e.advance = f->second;
        const double over = capital ? kAccentCapital : kAccentSmall;
        switch (a.accent) {
        case Accent::Acute:
            e.parts.push_back({kAcute, 0, over});
            break;
        case Accent::Grave:
            e.parts.push_back({kGrave, 0, over});
            break;
        case Accent::Circumflex:
            e.parts.push_back({kCircumflex, 0, over});
            break;
        case Accent::Tilde:
            e.parts.push_back({kTilde, 0, over});
            break;
        case Accent::Ring:
            e.parts.push_back({kRing, 0, capital ? kRingCapital : kRingSmall});
            break;
        case Accent::Cedilla:
            e.parts.push_back({kCedilla, 0, kCedillaDy});
            break;
        case Accent::Diaeresis:
            e.parts.push_back({kDot, -kDiaeresisDx, over});
            e.parts.push_back({kDot, kDiaeresisDx, over});
            break;
        }
        return e;
    }
    switch (cp) {
    case '!':
        return fixed(Composite(cp, {{kExclam, 1, -1}, {kDot, 0, 0}}).value_or(Entry{}));
    case '?':
        return Composite(cp, {{kQuestion, 1, -1}, {kDot, 0, 0}});
    case ':':
        return Composite(cp, {{kDot, 0, 0}, {kDot, 1, 1}});
    case ';':
        return Composite(cp, {{kComma, 0, 0}, {kDot, 1, 1}});
    case '=':
        return Composite(cp, {{kHyphen, 0, 0}, {kHyphen, 1, 1}});
    case 0x2026:
        return Composite(cp, {{kDot, 0, 0}, {kDot, 1, 1}, {kDot, 2, 2}});
    case 0xA8: // diaeresis alone
        return Entry{Advance(2 * kDiaeresisDx * kCell + drawn_[kDot - 1].ink.W()),
                     {{kDot, -kDiaeresisDx, kAccentSmall}, {kDot, kDiaeresisDx, kAccentSmall}}};
    case 0x2D9:
        return Entry{CellAdvance(kDot), {{kDot, 0, kAccentSmall}}}; // dot above
    case 0x131:
        return Entry{"0.25", {Direct(kDotlessI)}};
    case 0x221A:
        return Entry{CellAdvance(kCheck), {Direct(kCheck)}};
    case 0x2DA:
        return Entry{CellAdvance(kRing), {Direct(kRing)}};
    default:
        break;
    }
    if (const int cell = CellOf(cp)) return fixed({CellAdvance(cell), {Direct(cell)}});
    return std::nullopt; // no glyph: the no-break space and the maker's mark
}

std::string Float(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

std::string TextFont::MapSource() const {
    std::ostringstream parts, map;
    for (int code = 33; code <= 255; ++code) {
        const std::optional<Entry> e = EntryFor(uint8_t(code));
        if (!e || e->parts.empty()) {
            map << "        {0.0f, nullptr}, // " << code << "\n";
            continue;
        }
        parts << "constexpr KivGlyphPart kG" << code << "[] = {";
        for (const Part& p : e->parts) {
            parts << "{" << p.cell << ", " << Float(p.dx) << ", " << Float(p.dy) << "}, ";
        }
        parts << "{0, 0, 0}};\n";
        std::string advance = e->advance;
        if (advance.find('.') == std::string::npos) advance += ".0";
        map << "        {" << advance << "f, kG" << code << "}, // " << code << "\n";
    }
    std::ostringstream out;
    out << "// The text font's character map, written by the resource generator (tools/) with the\n"
           "// strip \"font.jpg\" whose cells it names: generate both again rather than edit "
           "this.\n"
           "// clang-format off\n"
           "#include \"ui/KivFont.h\"\n\nnamespace {\n\n"
        << parts.str()
        << "\n} // namespace\n\n"
           "const KivGlyphEntry* KivFont_TextCharMap() {\n"
           "    static const KivGlyphEntry map[kKivFontMapCount] = {\n"
        << map.str()
        << "    };\n    return map;\n}\n\n"
           "int32_t KivFont_TextCellCount() {\n    return "
        << recipes_.size() << ";\n}\n// clang-format on\n";
    return out.str();
}

} // namespace

bool WriteTextFont(const std::string& data, const std::string& mapSource) {
    const FontFace face(FontPath(), kCapPx);
    if (!face.Ok()) {
        std::fprintf(stderr, "kiv_resgen: cannot open %s\n", FontPath().c_str());
        return false;
    }
    TextFont font(face);
    Grey strip(kCell, kCell * int(Cells().size()));
    if (!font.DrawStrip(&strip)) return false;
    const std::string source = font.MapSource();
    return WriteGreyJpeg(data + "/font.jpg", strip) &&
           WriteBytes(mapSource, std::vector<uint8_t>(source.begin(), source.end()));
}

} // namespace resgen
