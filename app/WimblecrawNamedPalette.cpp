/*
 * Turns a fixed table of named sRGB colours into linear-light floats and answers lookups by
 * number. The first Get walks the table and fills an array shared by the whole file; the palette
 * object itself holds no colours. The lookups accept the object pointer but ignore it and read the
 * array directly, so until Get has run they find only blank entries. Each lookup goes through
 * Slot, which sends a number out of range to slot 0 instead of failing. GetDisplayRgb makes the
 * return trip, encoding the floats as sRGB bytes again.
 */
#include "app/WimblecrawNamedPalette.h"

#include "picture/QvlMath.h"

#include <algorithm>
#include <array>

namespace wimblecraw {

namespace {

// One colour as written in the table below. The index, not the row's position, decides which slot
// a row fills, so rows can move without changing a lookup, but a changed index changes the colour
// callers get for that number.
struct SourceRow {
    int32_t index;
    const char* name;
    // Red sits in the highest byte: 0xE32636 is red 227, green 38 and blue 54.
    uint32_t rgb; // sRGB bytes 0xRRGGBB
};

// In index order, ended by index 0.
constexpr SourceRow kSource[] = {
    {1, "Alice Blue", 0xF0F8FF},
    {2, "Alizarin Crimson", 0xE32636},
    {3, "Amaranth", 0xE52B50},
    {4, "Amber", 0xFFBF00},
    {5, "Amethyst", 0x9966CC},
    {6, "Antique Fuchsia", 0x915C83},
    {7, "Antique White", 0xFAEBD7},
    {8, "Apple Green", 0x8DB600},
    {9, "Apricot", 0xFBCEB1},
    {10, "Aquamarine", 0x7FFFD4},
    {11, "Army Green", 0x4B5320},
    {12, "Arylide Yellow", 0xE9D66B},
    {13, "Ash Grey", 0xB2BEB5},
    {14, "Auburn", 0xA52A2A},
    {15, "Aureolin", 0xFDEE00},
    {16, "Azure", 0x007FFF},
    {17, "Azure Mist", 0xF0FFFF},
    {18, "Baby Blue", 0x89CFF0},
    {19, "Baby Pink", 0xF4C2C2},
    {20, "Banana Yellow", 0xFFE135},
    {21, "Battleship Grey", 0x848482},
    {22, "Beige", 0xF5F5DC},
    {23, "Bisque", 0xFFE4C4},
    {24, "Bistre", 0x3D2B1F},
    {25, "Black", 0x000000},
    {26, "Blanched Almond", 0xFFEBCD},
    {27, "Bleu De France", 0x318CE7},
    {28, "Blond", 0xFAF0BE},
    {29, "Blue", 0x0000FF},
    {30, "Bole", 0x79443B},
    {31, "Bottle Green", 0x006A4E},
    {32, "Brass", 0xB5A642},
    {33, "Bright Green", 0x66FF00},
    {34, "British Racing Green", 0x004225},
    {35, "Bronze", 0xCD7F32},
    {36, "Brown", 0x964B00},
    {37, "Buff", 0xF0DC82},
    {38, "Burgundy", 0x800020},
    {39, "Burlywood", 0xDEB887},
    {40, "Burnt Orange", 0xCC5500},
    {41, "Burnt Umber", 0x8A3324},
    {42, "Byzantium", 0x702963},
    {43, "Cadet Grey", 0x91A3B0},
    {44, "Cadmium Green", 0x006B3C},
    {45, "Cadmium Orange", 0xED872D},
    {46, "Cadmium Red", 0xE30022},
    {47, "Cadmium Yellow", 0xFFF600},
    {48, "Cafe Au Lait", 0xA67B5B},
    {49, "Cafe Noir", 0x4B3621},
    {50, "Camel", 0xC19A6B},
    {51, "Camouflage Green", 0x78866B},
    {52, "Canary Yellow", 0xFFEF00},
    {53, "Candy Pink", 0xE4717A},
    {54, "Capri", 0x00BFFF},
    {55, "Caput Mortuum", 0x592720},
    {56, "Cardinal", 0xC41E3A},
    {57, "Carmine", 0xFF0040},
    {58, "Carnelian", 0xB31B1B},
    {59, "Carrot Orange", 0xED9121},
    {60, "Celadon", 0xACE1AF},
    {61, "Celestial Blue", 0x4997D0},
    {62, "Cerise", 0xDE3163},
    {63, "Cerulean", 0x007BA7},
    {64, "Chamoisee", 0xA0785A},
    {65, "Champagne", 0xF7E7CE},
    {66, "Charcoal", 0x36454F},
    {67, "Chartreuse Yellow", 0xDFFF00},
    {68, "Cherry", 0xDE3163},
    {69, "Cherry Blossom Pink", 0xFFB7C5},
    {70, "Chestnut", 0x954535},
    {71, "Chocolate", 0x7B3F00},
    {72, "Chrome Yellow", 0xFFA700},
    {73, "Cinereous", 0x98817B},
    {74, "Cinnabar", 0xE34234},
    {75, "Cinnamon", 0xD2691E},
    {76, "Citrine", 0xE4D00A},
    {77, "Cobalt", 0x0047AB},
    {78, "Cocoa Brown", 0xD2691E},
    {79, "Coffee", 0x6F4E37},
    {80, "Cool Grey", 0x8C92AC},
    {81, "Copper", 0xB87333},
    {82, "Coquelicot", 0xFF3800},
    {83, "Coral", 0xFF7F50},
    {84, "Coral Pink", 0xF88379},
    {85, "Cornflower Blue", 0x6495ED},
    {86, "Cornsilk", 0xFFF8DC},
    {87, "Cosmic Latte", 0xFFF8E7},
    {88, "Cotton Candy", 0xFFBCD9},
    {89, "Cream", 0xFFFDD0},
    {90, "Crimson", 0xDC143C},
    {91, "Crimson Glory", 0xBE0032},
    {92, "Daffodil", 0xFFFF31},
    {93, "Dandelion", 0xF0E130},
    {94, "Dark Blue", 0x00008B},
    {95, "Dark Brown", 0x654321},
    {96, "Dark Byzantium", 0x5D3954},
    {97, "Dark Cerulean", 0x08457E},
    {98, "Dark Green", 0x013220},
    {99, "Dark Magenta", 0x8B008B},
    {100, "Dark Orange", 0xFF8C00},
    {101, "Dark Pink", 0xE75480},
    {102, "Dark Red", 0x8B0000},
    {103, "Dark Sienna", 0x3C1414},
    {104, "Dark Taupe", 0x483C32},
    {105, "Dark Terra Cotta", 0xCC4E5C},
    {106, "Davy's Grey", 0x555555},
    {107, "Deep Carmine", 0xA9203E},
    {108, "Deep Indigo", 0x8A2BE2},
    {109, "Desert", 0xC19A6B},
    {110, "Dim Grey", 0x696969},
    {111, "Dogwood Rose", 0xD71868},
    {112, "Drab", 0x967117},
    {113, "Earth Yellow", 0xE1A95F},
    {114, "Ecru", 0xC2B280},
    {115, "Eggshell", 0xF0EAD6},
    {116, "Egyptian Blue", 0x1034A6},
    {117, "Electric Blue", 0x7DF9FF},
    {118, "Electric Crimson", 0xFF003F},
    {119, "Electric Cyan", 0x00FFFF},
    {120, "Electric Green", 0x00FF00},
    {121, "Electric Indigo", 0x6F00FF},
    {122, "Electric Magenta", 0xFF00FF},
    {123, "Electric Purple", 0xBF00FF},
    {124, "Electric Ultramarine", 0x3F00FF},
    {125, "Emerald", 0x50C878},
    {126, "Fallow", 0xC19A6B},
    {127, "Falu Red", 0x801818},
    {128, "Fandango", 0xB53389},
    {129, "Fawn", 0xE5AA70},
    {130, "Feldgrau", 0x4D5D53},
    {131, "Fern Green", 0x4F7942},
    {132, "Field Drab", 0x6C541E},
    {133, "Fire Brick", 0xB22222},
    {134, "Flame", 0xE25822},
    {135, "Flamingo Pink", 0xFC8EAC},
    {136, "Flavescent", 0xF7E98E},
    {137, "Flax", 0xEEDC82},
    {138, "Floral Lavender", 0xB57EDC},
    {139, "Floral White", 0xFFFAF0},
    {140, "Folly", 0xFF004F},
    {141, "Forest Green", 0x014421},
    {142, "French Beige", 0xA67B5B},
    {143, "French Blue", 0x0072BB},
    {144, "French Lilac", 0x86608E},
    {145, "French Rose", 0xF64A8A},
    {146, "Fulvous", 0xE48400},
    {147, "Gainsboro", 0xDCDCDC},
    {148, "Gamboge", 0xE49B0F},
    {149, "Ginger", 0xB06500},
    {150, "Glaucous", 0x6082B6},
    {151, "Gold", 0xD4AF37},
    {152, "Golden Brown", 0x996515},
    {153, "Golden Poppy", 0xFCC200},
    {154, "Golden Yellow", 0xFFDF00},
    {155, "Goldenrod", 0xDAA520},
    {156, "Grey", 0x808080},
    {157, "Green", 0x008000},
    {158, "Green-Yellow", 0xADFF2F},
    {159, "Grullo", 0xA99A86},
    {160, "Han Blue", 0x446CCF},
    {161, "Han Purple", 0x5218FA},
    {162, "Hansa Yellow", 0xE9D66B},
    {163, "Harlequin", 0x3FFF00},
    {164, "Heliotrope", 0xDF73FF},
    {165, "Honeydew", 0xF0FFF0},
    {166, "Hooker's Green", 0x49796B},
    {167, "Hot Pink", 0xFF69B4},
    {168, "Hunter Green", 0x355E3B},
    {169, "Icterine", 0xFCF75E},
    {170, "India Green", 0x138808},
    {171, "Indian Red", 0xCD5C5C},
    {172, "Indian Yellow", 0xE3A857},
    {173, "Indigo Dye", 0x00416A},
    {174, "International Klein Blue", 0x002FA7},
    {175, "Iris", 0x5A4FCF},
    {176, "Isabelline", 0xF4F0EC},
    {177, "Islamic Green", 0x009000},
    {178, "Ivory", 0xFFFFF0},
    {179, "Jade", 0x00A86B},
    {180, "Jasmine", 0xF8DE7E},
    {181, "Jasper", 0xD73B3E},
    {182, "Jonquil", 0xFADA5E},
    {183, "June Bud", 0xBDDA57},
    {184, "Kelly Green", 0x4CBB17},
    {185, "Khaki", 0xC3B091},
    {186, "Languid Lavender", 0xD6CADD},
    {187, "Lapis Lazuli", 0x26619C},
    {188, "Laurel Green", 0xA9BA9D},
    {189, "Lavender Blue", 0xCCCCFF},
    {190, "Lavender Grey", 0xC4C3D0},
    {191, "Lawn Green", 0x7CFC00},
    {192, "Lemon", 0xFFF700},
    {193, "Lemon Chiffon", 0xFFFACD},
    {194, "Light Blue", 0xADD8E6},
    {195, "Light Brown", 0xB5651D},
    {196, "Light Grey", 0xD3D3D3},
    {197, "Light Green", 0x90EE90},
    {198, "Light Pink", 0xFFB6C1},
    {199, "Light Yellow", 0xFFFFED},
    {200, "Lilac", 0xC8A2C8},
    {201, "Lime", 0xBFFF00},
    {202, "Lincoln Green", 0x195905},
    {203, "Linen", 0xFAF0E6},
    {204, "Lion", 0xC19A6B},
    {205, "Liver", 0x534B4F},
    {206, "Lust", 0xE62020},
    {207, "Magenta Dye", 0xCA1F7B},
    {208, "Magnolia", 0xF8F4FF},
    {209, "Mahogany", 0xC04000},
    {210, "Maize", 0xFBEC5D},
    {211, "Majorelle Blue", 0x6050DC},
    {212, "Malachite", 0x0BDA51},
    {213, "Mantis", 0x74C365},
    {214, "Maroon", 0x800000},
    {215, "Mauve Taupe", 0x915F6D},
    {216, "Maya Blue", 0x73C2FB},
    {217, "Medium Blue", 0x0000CD},
    {218, "Medium Carmine", 0xAF4035},
    {219, "Medium Electric Blue", 0x035096},
    {220, "Midnight Blue", 0x191970},
    {221, "Midnight Green", 0x004953},
    {222, "Mikado Yellow", 0xFFC40C},
    {223, "Mint Leaf", 0x3EB489},
    {224, "Mint Cream", 0xF5FFFA},
    {225, "Misty Rose", 0xFFE4E1},
    {226, "Moonstone Blue", 0x73A9C2},
    {227, "Mordant Red 19", 0xAE0C00},
    {228, "Moss Green", 0xADDFAD},
    {229, "Mountbatten Pink", 0x997A8D},
    {230, "Mulberry", 0xC54B8C},
    {231, "Mustard", 0xFFDB58},
    {232, "Myrtle", 0x21421E},
    {233, "Nadeshiko Pink", 0xF6ADC6},
    {234, "Napier Green", 0x2A8000},
    {235, "Naples Yellow", 0xFADA5E},
    {236, "Navajo White", 0xFFDEAD},
    {237, "Navy Blue", 0x000080},
    {238, "Neon Green", 0x39FF14},
    {239, "Ochre", 0xCC7722},
    {240, "Old Gold", 0xCFB53B},
    {241, "Old Lace", 0xFDF5E6},
    {242, "Old Lavender", 0x796878},
    {243, "Old Mauve", 0x673147},
    {244, "Old Rose", 0xC08081},
    {245, "Olive", 0x808000},
    {246, "Olivine", 0x9AB973},
    {247, "Onyx", 0x0F0F0F},
    {248, "Opera Mauve", 0xB784A7},
    {249, "Orange", 0xFF7F00},
    {250, "Orange Peel", 0xFF9F00},
    {251, "Orange-Red", 0xFF4500},
    {252, "Otter Brown", 0x654321},
    {253, "Pakistan Green", 0x006600},
    {254, "Pale Aqua", 0xBCD4E6},
    {255, "Pale Blue", 0xAFEEEE},
    {256, "Pale Brown", 0x987654},
    {257, "Pale Carmine", 0xAF4035},
    {258, "Pale Green", 0x98FB98},
    {259, "Pale Lavender", 0xDCD0FF},
    {260, "Pale Taupe", 0xBC987E},
    {261, "Pansy Purple", 0x78184A},
    {262, "Papaya Whip", 0xFFEFD5},
    {263, "Paris Green", 0x50C878},
    {264, "Payne's Grey", 0x536878},
    {265, "Peach", 0xFFE5B4},
    {266, "Pear", 0xD1E231},
    {267, "Pearl", 0xEAE0C8},
    {268, "Peridot", 0xE6E200},
    {269, "Persian Blue", 0x0067A5},
    {270, "Persian Green", 0x00A693},
    {271, "Persian Red", 0xCC3333},
    {272, "Phthalo Blue", 0x000F89},
    {273, "Phthalo Green", 0x123524},
    {274, "Pigment Indigo", 0x4B0082},
    {275, "Pink", 0xFFC0CB},
    {276, "Pistachio", 0x93C572},
    {277, "Platinum", 0xE5E4E2},
    {278, "Powder Blue", 0xB0E0E6},
    {279, "Prune", 0x701C1C},
    {280, "Prussian Blue", 0x003153},
    {281, "Puce", 0xCC8899},
    {282, "Pumpkin", 0xFF7518},
    {283, "Purple", 0x9F00C5},
    {284, "Rich Lavender", 0xA76BCF},
    {285, "Rich Lilac", 0xB666D2},
    {286, "Rosewood", 0x65000B},
    {287, "Royal Blue", 0x002366},
    {288, "Sepia", 0x704214},
    {289, "Sienna", 0x882D17},
    {290, "Silver", 0xC0C0C0},
    {291, "Tan", 0xD2B48C},
    {292, "Tea Green", 0xD0F0C0},
    {293, "Umber", 0x635147},
    {294, "White", 0xFFFFFF},
    {0, nullptr, 0},
};

// Gives each slot a valid name and colour before the table is loaded, so a lookup never meets a
// null name. Slot 0 keeps this blank for good, because index 0 is the table's end mark and is
// never copied in.
std::array<NamedColor, NamedPalette::kSlots> MakeBlankSlots() {
    std::array<NamedColor, NamedPalette::kSlots> slots;
    // The index is 0 in each blank, so an unfilled slot can be told from a loaded one, whose index
    // equals its position.
    slots.fill({0, "NoName", 0, 0, 0});
    return slots;
}

// The storage behind all lookups. The blanks are written when this file's statics are initialised
// and the colours when Get first runs; Get must come second, or the blanks would replace the
// colours.
std::array<NamedColor, NamedPalette::kSlots> gSlots = MakeBlankSlots();
// Stays 0 until the first Get and is 1 from then on.
int32_t gBuildCount = 0;

// Takes one channel out of a packed colour and makes it linear; shift is 16 for red, 8 for green
// and 0 for blue.
float Linear(uint32_t rgb, int shift) {
    // The mask drops the channels above the wanted one, and the division brings the byte into 0..1
    // before the curve is applied. For 0xF0F8FF and shift 16 that is 0xF0 = 240, and 240 / 255 is
    // about 0.941.
    return SrgbToLinear(float((rgb >> shift) & 0xff) / 255.0f);
}

// The way back from a linear channel to a display byte. It expects v not to be negative, since
// only the upper end is limited.
uint8_t DisplayByte(float v) {
    // Adding 0.5 makes the cast round to the nearest byte rather than down: a value that comes
    // back as 239.999 after the float round trip gives 240, not 239. An encoded 1.0 gives 255.5
    // and so 255; the cap matters above that, where 258 would wrap to 2 in a byte.
    return uint8_t(std::min(int32_t(LinearToSrgb(v) * 255.0f + 0.5f), 255));
}

} // namespace

// Loads the slots and creates the object inside the initialiser of a local static, which the
// language runs once even when several threads arrive together. Later calls only return the
// pointer.
NamedPalette* NamedPalette::Get() {
    static NamedPalette* palette = [] {
        // The row with index 0 ends the walk, so the table needs no separate length and any row
        // placed after that mark would be ignored.
        for (const SourceRow* row = kSource; row->index != 0; ++row) {
            // Keeps a mistyped index from writing outside the array. With 295 slots the last
            // usable index is 294, the table's last colour, so no present row is skipped.
            if (row->index >= kSlots || row->index < 0) continue;
            // If two rows shared an index, the later one would win. The name is stored as a
            // pointer to the literal, which lives as long as the program.
            gSlots[size_t(row->index)] = {row->index, row->name, Linear(row->rgb, 16),
                                          Linear(row->rgb, 8), Linear(row->rgb, 0)};
        }
        // Counted inside the initialiser, so the number shows real loads and not calls to Get.
        ++gBuildCount;
        // Never deleted, so the pointer remains valid for code that runs while the program shuts
        // down.
        return new NamedPalette;
    }();
    return palette;
}

// The one place where a number becomes an array position; the lookups rely on it for their range
// check. The reference points into the shared array and needs no release.
const NamedColor& NamedPalette::Slot(int32_t n) {
    // The test comes before the cast to size_t, because a negative number would turn into a huge
    // position. So -1 and 295 both read slot 0, while 294 reads White.
    return gSlots[n >= 0 && n < kSlots ? size_t(n) : 0];
}

// Hands out the linear values, not display values. The palette argument is unnamed and never read,
// but r, g and b are written without a check and must all point to floats.
void NamedPalette::GetRgb(const NamedPalette*, int32_t n, float* r, float* g, float* b) {
    const NamedColor& c = Slot(n);
    *r = c.r, *g = c.g, *b = c.b;
}

// The result is never null, as blank slots carry a name too. It belongs to the program, so callers
// must not free or change it.
const char* NamedPalette::GetName(const NamedPalette*, int32_t n) {
    return Slot(n).name;
}

// Encodes the slot's linear floats afresh on each call, since the original bytes are not kept in
// the slots.
uint32_t NamedPalette::GetDisplayRgb(const NamedPalette*, int32_t n, uint8_t* rgb) {
    const NamedColor& c = Slot(n);
    // Red, green, blue order, both here and in the caller's buffer.
    const uint8_t bytes[3] = {DisplayByte(c.r), DisplayByte(c.g), DisplayByte(c.b)};
    // A null buffer is allowed and means that only the packed value is wanted; otherwise it must
    // have room for three bytes.
    if (rgb) std::copy(bytes, bytes + 3, rgb);
    // Each byte is widened before the shift so that it lands in its own part of the result: 0xE3,
    // 0x26 and 0x36 become 0xE32636.
    return uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
}

// Only reads the counter; asking does not load the palette, so the answer can be 0.
int32_t NamedPalette::BuildCount() {
    return gBuildCount;
}

} // namespace wimblecraw
