// The named-colour palette: slots by index (out of range reads "NoName", black), the display
// bytes of every colour against its table bytes, and one build per process.
#include "app/WimblecrawNamedPalette.h"

#include "picture/QvlMath.h"

#include <gtest/gtest.h>

#include <string>

using wimblecraw::NamedPalette;

namespace {

class NamedPaletteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(nullptr); }
    NamedPalette* palette = NamedPalette::Get();
};

TEST_F(NamedPaletteTest, SlotsByIndex) {
    struct Case {
        int32_t n;
        const char* name;
        float r, g, b;
    } cases[] = {
        {0, "NoName", 0, 0, 0},
        {295, "NoName", 0, 0, 0},
        {-1, "NoName", 0, 0, 0},
        {100000, "NoName", 0, 0, 0},
        {294, "White", 1, 1, 1},
        {25, "Black", 0, 0, 0},
        {1, "Alice Blue", SrgbToLinear(240 / 255.0f), SrgbToLinear(248 / 255.0f), 1},
    };
    for (const Case& c : cases) {
        float r = -1, g = -1, b = -1;
        NamedPalette::GetRgb(palette, c.n, &r, &g, &b);
        EXPECT_STREQ(NamedPalette::GetName(palette, c.n), c.name) << c.n;
        EXPECT_FLOAT_EQ(r, c.r) << c.n;
        EXPECT_FLOAT_EQ(g, c.g) << c.n;
        EXPECT_FLOAT_EQ(b, c.b) << c.n;
    }
}

TEST_F(NamedPaletteTest, DisplayBytesWithAndWithoutABuffer) {
    uint8_t rgb[3] = {1, 2, 3};
    EXPECT_EQ(NamedPalette::GetDisplayRgb(palette, 55, rgb), 0x592720u);
    EXPECT_EQ(rgb[0], 0x59);
    EXPECT_EQ(rgb[1], 0x27);
    EXPECT_EQ(rgb[2], 0x20);
    EXPECT_STREQ(NamedPalette::GetName(palette, 55), "Caput Mortuum");
    EXPECT_EQ(NamedPalette::GetDisplayRgb(palette, 55, nullptr), 0x592720u);
    EXPECT_EQ(NamedPalette::GetDisplayRgb(palette, 295, nullptr), 0u);
}

// The table's bytes, a few rows spread over it: every slot's display bytes must give them back.
TEST_F(NamedPaletteTest, EveryColourGivesBackItsTableBytes) {
    struct Row {
        int32_t n;
        uint32_t rgb;
        const char* name;
    } rows[] = {{2, 0xE32636, "Alizarin Crimson"}, {106, 0x555555, "Davy's Grey"},
                {166, 0x49796B, "Hooker's Green"}, {227, 0xAE0C00, "Mordant Red 19"},
                {247, 0x0F0F0F, "Onyx"},           {293, 0x635147, "Umber"}};
    for (const Row& r : rows) {
        EXPECT_EQ(NamedPalette::GetDisplayRgb(palette, r.n, nullptr), r.rgb) << r.n;
        EXPECT_STREQ(NamedPalette::GetName(palette, r.n), r.name);
    }
    // All 294: the curve back and forth returns the byte each slot was built from.
    for (int32_t n = 1; n <= 294; ++n) {
        float c[3];
        NamedPalette::GetRgb(palette, n, &c[0], &c[1], &c[2]);
        uint8_t bytes[3];
        NamedPalette::GetDisplayRgb(palette, n, bytes);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(SrgbToLinear(bytes[i] / 255.0f), c[i]) << n << " channel " << i;
        EXPECT_STRNE(NamedPalette::GetName(palette, n), "NoName") << n;
    }
}

TEST_F(NamedPaletteTest, BuiltOnce) {
    EXPECT_EQ(NamedPalette::Get(), palette);
    EXPECT_EQ(NamedPalette::Get(), palette);
    EXPECT_EQ(NamedPalette::BuildCount(), 1);
}

} // namespace
