// The colour sets with a known random state: first start, the fills of the menu, the
// generators' edge colours, selection and its bounds, the replace-set menu.
#include "app/WimblecrawColorSets.h"

#include "app/WimblecrawPanels.h"
#include "app/WimblecrawToolBox.h"
#include "app/WimblecrawToolChoice.h"
#include "foundation/KivRandom.h"
#include "paint/QvlDab.h"
#include "picture/QvlServices.h"
#include "platform/KivGrund.h"
#include "platform/tests/KivScriptedHost.h"
#include "ui/KivMouseZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace wimblecraw;

// A fixed state makes the random fills and the first chosen colour the same on each run.
constexpr uint64_t kSeed = 0x1234abcd5678ef01ull;

// Compares three channels with an absolute tolerance of 1e-5. Alpha is not looked at, so cases
// that care about it check it themselves.
void ExpectRgb(const float* got, float r, float g, float b, const std::string& what) {
    EXPECT_NEAR(got[0], r, 1e-5f) << what;
    EXPECT_NEAR(got[1], g, 1e-5f) << what;
    EXPECT_NEAR(got[2], b, 1e-5f) << what;
}

TEST(WimblecrawColorGenerators, ShadesAroundTheColour) {
    struct Row {
        float grey;
        // The darker entry has 0.2 of the lightness and the lighter one goes 0.3265306 of the way
        // to 1. For 0.5 that gives 0.1 and about 0.663.
        float want[3]; // lightness of the three entries (greys: every channel)
    } rows[] = {
        {0.0f, {0.0f, 0.0f, 0.3265306f}},
        {0.5f, {0.1f, 0.5f, 0.5f + 0.3265306f * 0.5f}},
        {1.0f, {0.2f, 1.0f, 1.0f}}, // lightness 1: the lighter entry stays, no 0 / 0
    };
    for (const Row& r : rows) {
        float out[9];
        MakeShades(r.grey, r.grey, r.grey, out, 3);
        for (int i = 0; i < 3; ++i) {
            // Checked before the comparison, so that a division by zero at the black or white end
            // is reported as such and stops the test.
            ASSERT_FALSE(std::isnan(out[3 * i])) << r.grey;
            ExpectRgb(out + 3 * i, r.want[i], r.want[i], r.want[i], std::to_string(r.grey));
        }
    }
    // A colour keeps its place in the middle of any count; the darker ones go to 0 first.
    float out[5 * 3];
    // Five entries take fifteen floats, and the source colour is entry 2, at out + 6.
    MakeShades(1, 0, 0, out, 5);
    ExpectRgb(out + 6, 1, 0, 0, "middle of five");
    EXPECT_LT(out[0], out[3]);
    EXPECT_LT(out[3], out[6]);
    // Green is compared because red is already 1 in the source and cannot show the lightening.
    EXPECT_GT(out[12 + 1], out[9 + 1]) << "lighter towards the end";
}

TEST(WimblecrawColorGenerators, AnaloguesAndComplements) {
    float out[9];
    MakeAnalogues(0.4f, 0.4f, 0.4f, out, 3);
    // A grey has no hue to turn, so its three analogues are the grey itself.
    for (int i = 0; i < 3; ++i) ExpectRgb(out + 3 * i, 0.4f, 0.4f, 0.4f, "grey analogue");
    MakeAnalogues(1, 0, 0, out, 3);
    ExpectRgb(out + 3, 1, 0, 0, "red in the middle");
    // Red's step is the smallest (0.25 x 0.075 of a turn): towards magenta, then orange.
    EXPECT_NEAR(out[0], 1, 1e-5f);
    // 0.25 x 0.075 is 0.01875 of a turn. A channel crosses its full range in a sixth of a turn, so
    // blue in the first entry, and green in the last, rises to 6 x 0.01875 = 0.1125.
    EXPECT_NEAR(out[2], 6 * 0.01875f, 1e-4f);
    EXPECT_NEAR(out[7], 6 * 0.01875f, 1e-4f);

    struct Row {
        float in[3], want[3];
    } rows[] = {
        {{1, 0, 0}, {0, 1, 1}}, {{0, 0, 1}, {1, 1, 0}}, {{0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}}};
    for (const Row& r : rows) {
        // The complement lies half a turn round the hue circle, so red gives cyan and blue gives
        // yellow. The fourth argument is alpha and comes back unchanged.
        const auto c = MakeComplementColor(r.in[0], r.in[1], r.in[2], 0.5f);
        ExpectRgb(c.data(), r.want[0], r.want[1], r.want[2], "complement");
        EXPECT_EQ(c[3], 0.5f);
    }
}

// The colour sets, tool box, tool ids and random state are shared by the whole process, so SetUp
// puts each into a known state before a panel exists. The panel must go before the tool box whose
// paint it sets.
class ColorSetsTest : public ::testing::Test {
protected:
    KivScriptedHost host;
    std::unique_ptr<ToolColorsPanel> panel;
    void SetUp() override {
        KivHandle_InitTable();
        QvlServices_ResetForTests();
        QvlDab_ResetForTests();
        KivGrund_ResetForTests();
        host.displayW = 1024, host.displayH = 768;
        KivGrund_SetHost(&host);
        (new ToolBox)->Init();
        std::memset(ColorSets::colors, 0, sizeof ColorSets::colors);
        // -1 means that no colour has been chosen in the set yet. The first request for its index
        // then draws one at random.
        std::fill(std::begin(ColorSets::selected), std::end(ColorSets::selected), -1);
        ColorSets::current = 0;
        gCurrentToolId = kDefaultToolId, gLastColorToolId = 0;
        // Comes before Make, because constructing the panel on empty sets already draws random
        // numbers.
        KivRandom_SetState(kSeed);
    }
    void TearDown() override {
        panel.reset();
        cKiv_ToolBox::ResetForTests();
        gCurrentToolId = kDefaultToolId, gLastColorToolId = 0;
        KivGrund_ResetForTests();
        KivGrund_SetHost(nullptr); // the fake host dies with the fixture
        QvlServices_ResetForTests();
        KivHandle_FreeAll();
    }
    // Kept out of SetUp so that a case can plant stored values first and see what the constructor
    // makes of them.
    void Make() { panel = std::make_unique<ToolColorsPanel>(); }
    static const float* Colour(int32_t set, int32_t i) { return ColorSets::colors[set][i]; }
    // Points into the live tool box, so each call sees the paint colour as the last action left
    // it.
    static const float* Paint() { return ToolBox::Get()->paint.primary; }
    // What MakeRandomColor gives from the state now, leaving the state where it was.
    std::vector<float> RandomColours(int32_t n, bool dark, bool pale) {
        const uint64_t s = KivRandom_GetState();
        std::vector<float> c(size_t(n) * 3);
        // Draws the colours one straight after another. They match a fill only as long as the fill
        // draws nothing else in between.
        for (int32_t i = 0; i < n; ++i) panel->MakeRandomColor(&c[size_t(i) * 3], dark, pale);
        KivRandom_SetState(s);
        return c;
    }
};

TEST_F(ColorSetsTest, FirstStartFillsEverySetAndPaintsWithAMiddleColour) {
    Make();
    for (int32_t s = 0; s < ColorSets::kSets; ++s)
        for (int32_t i = 0; i < ColorSets::kColors; ++i)
            ASSERT_EQ(Colour(s, i)[3], 1.0f) << s << " " << i;
    const int32_t index = ColorSets::selected[0];
    // Entries 0 to 2 are the grey row and groups of three start at 3, so the middles are 4, 7 and
    // so on up to 22.
    EXPECT_TRUE(index >= 4 && index <= 22 && (index - 4) % 3 == 0) << index;
    ExpectRgb(Paint(), Colour(0, index)[0], Colour(0, index)[1], Colour(0, index)[2], "paint");
    EXPECT_TRUE(IsSelectedColor(Colour(0, index)[0], Colour(0, index)[1], Colour(0, index)[2]));
    EXPECT_FALSE(
        IsSelectedColor(Colour(0, index)[0] + 0.001f, Colour(0, index)[1], Colour(0, index)[2]))
        << "strictly within 0.001";
    EXPECT_EQ(ColorSets::selected[1], -1) << "other sets choose on their first use";
    // A stored index draws no random number.
    const uint64_t state = KivRandom_GetState();
    EXPECT_EQ(panel->GetSelectedIndex(0), index);
    EXPECT_EQ(KivRandom_GetState(), state);
    // Set 1 still holds -1, so asking for its index chooses one and moves the random state on.
    EXPECT_NE(panel->GetSelectedIndex(1), -1);
    EXPECT_NE(KivRandom_GetState(), state);
}

TEST_F(ColorSetsTest, BasicColorsAreAGreyRowThenSevenGroupsOfAnaloguesThenBlack) {
    Make();
    // Entry 7 is the middle of the second group (3 + 3 x 1 + 1), where the group's own colour
    // stands unchanged.
    ColorSets::selected[0] = 7;
    panel->FillCurrentSet(kFillBasicColors);
    ExpectRgb(Colour(0, 0), 0, 0, 0, "row black");
    ExpectRgb(Colour(0, 1), 0.25f, 0.25f, 0.25f, "row grey");
    ExpectRgb(Colour(0, 2), 1, 1, 1, "row white");
    const ColorPreset& basic = BasicPreset();
    for (int32_t g = 0; g < 7; ++g) {
        float want[9];
        MakeAnalogues(basic[size_t(g)][0], basic[size_t(g)][1], basic[size_t(g)][2], want, 3);
        for (int32_t k = 0; k < 3; ++k)
            ExpectRgb(Colour(0, 3 + 3 * g + k), want[3 * k], want[3 * k + 1], want[3 * k + 2],
                      "group " + std::to_string(g));
    }
    // The grey row and seven groups fill 3 + 7 x 3 = 24 entries. The rest become opaque black, not
    // leftovers of the earlier fill.
    for (int32_t i = 24; i < 64; ++i) ExpectRgb(Colour(0, i), 0, 0, 0, std::to_string(i));
    EXPECT_EQ(Colour(0, 63)[3], 1.0f);
    EXPECT_EQ(ColorSets::selected[0], 7) << "the position stays";
    ExpectRgb(Paint(), 1, 1, 0, "paint: yellow at 7");
}

TEST_F(ColorSetsTest, RandomFillsFromAKnownState) {
    Make();
    ColorSets::current = 2;
    ColorSets::selected[2] = 10;
    struct Row {
        int32_t kind;
        // Sources drawn, and entries written for each: 64 x 1 fills the set, while 21 x 3 ends at
        // entry 62.
        int32_t groups, step;
        bool dark, pale;
    } rows[] = {{kFillAssortedColors, 64, 1, false, false},
                {kFillRandomShades, 21, 3, true, false},
                {kFillRandomAnalogues, 21, 3, true, true}};
    for (const Row& r : rows) {
        // Drawn ahead of the fill from the same random state, which is then put back, so the fill
        // meets the same numbers.
        const std::vector<float> sources = RandomColours(r.groups, r.dark, r.pale);
        panel->FillCurrentSet(r.kind);
        for (int32_t g = 0; g < r.groups; ++g) {
            const float* s = &sources[size_t(g) * 3];
            float want[9];
            if (r.kind == kFillRandomShades) MakeShades(s[0], s[1], s[2], want, 3);
            if (r.kind == kFillRandomAnalogues) MakeAnalogues(s[0], s[1], s[2], want, 3);
            if (r.kind == kFillAssortedColors) std::copy_n(s, 3, want);
            for (int32_t k = 0; k < r.step; ++k)
                ExpectRgb(Colour(2, g * r.step + k), want[3 * k], want[3 * k + 1], want[3 * k + 2],
                          "kind " + std::to_string(r.kind));
        }
        // Groups of three leave one entry over, which has to be written explicitly.
        if (r.step == 3) {
            const float* last = Colour(2, 63);
            EXPECT_EQ(last[0] + last[1] + last[2], 0.0f) << "entry 63 is black, never undefined";
            EXPECT_EQ(last[3], 1.0f);
        }
        EXPECT_EQ(ColorSets::selected[2], 10);
        // The position stays at 10 while its colour changes, so the paint has to be set again
        // after each fill.
        ExpectRgb(Paint(), Colour(2, 10)[0], Colour(2, 10)[1], Colour(2, 10)[2], "paint");
    }
}

TEST_F(ColorSetsTest, SelectionStaysInsideTheSetAndTheSets) {
    ColorSets::current = 9; // from a damaged settings file
    // Planted before Make, since it is the constructor that brings stored values into range: set 9
    // becomes 4 and index 500 becomes 63.
    ColorSets::selected[4] = 500;
    Make();
    EXPECT_EQ(ColorSets::current, 4);
    EXPECT_EQ(ColorSets::selected[4], 63);
    ExpectRgb(Paint(), Colour(4, 63)[0], Colour(4, 63)[1], Colour(4, 63)[2], "paint");
    panel->SelectColor(-5);
    EXPECT_EQ(ColorSets::selected[4], 0);
    const float grey[4] = {0.5f, 0.25f, 0.125f, 1};
    // Written past the end once the panel exists, to show that replacing a colour limits the index
    // by itself and does not rely on the constructor.
    ColorSets::selected[4] = 1000;
    panel->ReplaceSelectedColor(grey);
    ExpectRgb(Colour(4, 63), 0.5f, 0.25f, 0.125f, "replaced the last colour");
    // Each channel is scaled by 255 and cut, not rounded: 127.5 gives 0x7f, 63.75 gives 0x3f and
    // 31.875 gives 0x1f.
    EXPECT_EQ(GetSelectedColorKey(), 0x7f3f1fu);
}

TEST_F(ColorSetsTest, PickingAColourReturnsToTheLastColourTool) {
    Make();
    KivMouseZone z{};
    z.intArg = kToolPen;
    SelectToolButton(nullptr, &z);
    // The eraser becomes the current tool but does not replace the pen as the last colour tool,
    // which is what SelectColor goes back to.
    z.intArg = kToolEraser;
    SelectToolButton(nullptr, &z);
    ASSERT_EQ(ToolBox::Get()->primaryTool->id, kToolEraser);
    panel->SelectColor(5);
    EXPECT_EQ(gCurrentToolId, kToolPen);
    // The tool box has its own current tool, so both it and the global id must change together.
    EXPECT_EQ(ToolBox::Get()->primaryTool->id, kToolPen);
}

TEST_F(ColorSetsTest, TheReplaceMenuFillsWithItsKinds) {
    ColorSetMenu menu(0);
    EXPECT_STREQ(menu.GetTitle(), "Replace Color Set");
    struct Row {
        // A null label stands for a separator, which has no label or callback to compare.
        const char* label;
        int32_t kind;
    } rows[] = {{"Basic Colors", 3},   {"Spectrum Shades", 1},  {nullptr, 0},
                {"Random Shades", 5},  {"Random Analogues", 6}, {nullptr, 0},
                {"Assorted Colors", 4}};
    // Stops the test if the menu is shorter, because the loop reads items 0 to 6. Further items
    // are allowed.
    ASSERT_GE(menu.GetCount(), 7);
    for (int32_t i = 0; i < 7; ++i) {
        const KivMenuItem* item = menu.ItemAt(i);
        if (!rows[i].label) {
            EXPECT_EQ(item->kind, kKivMenuSeparator) << i;
            continue;
        }
        EXPECT_STREQ(item->label, rows[i].label);
        EXPECT_EQ(item->argument, rows[i].kind);
        EXPECT_EQ(item->callback, OnColorSetMenuItem);
    }
    KivMouseZone z{};
    z.intArg = kFillSpectrumShades;
    OnColorSetMenuItem(nullptr, &z); // no panel: nothing
    Make();
    // Position 4 is the middle of the first group, so after the fill the paint must be that
    // group's plain red.
    ColorSets::selected[0] = 4;
    OnColorSetMenuItem(nullptr, &z);
    float want[9];
    MakeShades(1, 0, 0, want, 3);
    // The first group starts after the three entries of the grey row: 3 is the darker red, 4 the
    // red itself.
    ExpectRgb(Colour(0, 3), want[0], want[1], want[2], "spectrum shades: red's darker one");
    ExpectRgb(Colour(0, 4), 1, 0, 0, "red");
    ExpectRgb(Paint(), 1, 0, 0, "paint follows at the same position");
}

} // namespace
