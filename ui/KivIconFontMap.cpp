// The icon font's character map: every mapped code is one cell of "icons.jpg", centred,
// one glyph width wide.
#include "ui/KivFont.h"

#include <array>
#include <utility>

namespace {

// Code to cell; the strip holds the cells in this order.
constexpr std::array<std::pair<uint8_t, int32_t>, kKivIconFontCells> kIcons = {{
    {0xA5, 1}, // bullet: large disc
    {'.', 2},  {'*', 3},  {'<', 4},  {'>', 5},  {'@', 6},  {';', 7},  {'!', 8},
    {'$', 9},  {'#', 10}, {'&', 11}, {'0', 12}, {'1', 13}, {'2', 14}, {'|', 15},
    {'A', 16}, {'B', 17}, {'C', 18}, {'a', 19}, {'b', 20}, {'c', 21},
}};

struct IconParts {
    KivGlyphPart parts[kKivIconFontCells][2];
    constexpr IconParts() : parts{} {
        for (int32_t i = 0; i < kKivIconFontCells; ++i) parts[i][0] = {i + 1, 0, 0};
    }
};
constexpr IconParts kParts;

struct IconMap {
    KivGlyphEntry entries[kKivFontMapCount];
    constexpr IconMap() : entries{} {
        for (const auto& [code, cell] : kIcons) {
            entries[code - kKivFontMapFirst] = {1.0f, kParts.parts[cell - 1]};
        }
    }
};
constexpr IconMap kMap;

} // namespace

const KivGlyphEntry* KivFont_IconCharMap() {
    return kMap.entries;
}
