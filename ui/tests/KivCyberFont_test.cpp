// The vector font's data (checked for every glyph, as the font trusts it) and what
// DrawGlyph sends for the hyphen, with and without depth.
#include "ui/KivCyberFont.h"
#include "ui/tests/KivCyberRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// Checks the vector font from two sides. The first tests fetch the faces of each glyph, split
// their bytes into lists and test the geometry on column and row pairs. The later ones draw single
// glyphs into a recording sink and compare the primitives with positions worked out by hand. The
// font's settings and the recording are global, so the fixture resets the font, initialises it,
// installs the recorder and empties the recording before each drawing test.
struct Pt {
    int col, row;
};
// Grid indexes run row by row with row 0 at the top. With 11 columns, index 186 is column 10, row
// 16.
Pt At(uint8_t p) {
    return {p % kKivCyberGridColumns, p / kKivCyberGridColumns};
}

// The seven lists of a face, read up to its seventh terminator (at most `limit` bytes).
std::vector<std::vector<uint8_t>> Lists(const uint8_t* data, int limit = 4096) {
    // One list is open from the start and each terminator opens the next, so the seventh
    // terminator makes the size eight and ends the loop.
    std::vector<std::vector<uint8_t>> lists(1);
    for (int i = 0; i < limit && lists.size() <= kKivCyberFaceLists; ++i) {
        if (data[i] == kKivCyberListEnd) {
            lists.emplace_back();
        } else {
            lists.back().push_back(data[i]);
        }
    }
    // Drops the list opened after the last terminator. If the limit ran out first, it drops the
    // unfinished list instead, so a face with too few terminators returns fewer than seven lists
    // and the caller's size check fails.
    lists.pop_back();
    return lists;
}

// The codes the font covers: printable ASCII but the space and brackets, braces and bar,
// the accented letters and the listed symbols.
std::set<int> ExpectedCodes() {
    // The groups add up to 94 - 5 = 89 from ASCII, then 32, 9, 11 and 15, which makes 156.
    std::set<int> codes;
    for (int c = 33; c <= 126; ++c)
        if (c != '[' && c != ']' && c != '{' && c != '}' && c != '|') codes.insert(c);
    for (int c = 0x80; c <= 0x9F; ++c) codes.insert(c);
    for (int c : {0xCB, 0xCC, 0xCD, 0xD8, 0xD9, 0xF1, 0xF2, 0xF3, 0xF4}) codes.insert(c);
    for (int c = 0xE5; c <= 0xEF; ++c) codes.insert(c);
    for (int c :
         {0xA1, 0xA5, 0xA7, 0xA9, 0xAB, 0xAE, 0xAF, 0xBE, 0xBF, 0xC0, 0xC1, 0xC3, 0xCE, 0xCF, 0xE4})
        codes.insert(c);
    return codes;
}

TEST(KivCyberFont, EveryListedCodeHasAGlyphAndNoOther) {
    const std::set<int> expected = ExpectedCodes();
    // A set swallows duplicates, so a code entered in two groups would lower this count and show
    // the mistake here rather than as a font error.
    ASSERT_EQ(expected.size(), 156u);
    // The counter is an int because a uint8_t would wrap to 0 after 255 and the loop would not
    // end.
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const KivCyberFace* g = KivCyberFont_Glyph(uint8_t(c));
        EXPECT_EQ(g != nullptr, expected.count(c) == 1);
        if (g) {
            EXPECT_NE(g->data, nullptr) << "a glyph has at least one face";
        }
    }
}

// Every face of every glyph: indexes inside the grid, seven lists, quads given row by row,
// triangles counter-clockwise, edges of each kind running their way, and the outline
// closed (as many edges leave each point as arrive).
TEST(KivCyberFont, EveryFaceIsValid) {
    for (int c = kKivCyberFirstCode; c < 256; ++c) {
        // A glyph is an array of faces closed by one whose data is null. A code without a glyph
        // gives a null pointer and is skipped.
        for (const KivCyberFace* f = KivCyberFont_Glyph(uint8_t(c)); f && f->data; ++f) {
            SCOPED_TRACE(testing::Message()
                         << "code " << c << " face " << (f - KivCyberFont_Glyph(uint8_t(c))));
            const auto lists = Lists(f->data);
            // An ASSERT, not an EXPECT, because the code below indexes lists 0 to 6: quads,
            // triangles, then five kinds of edge.
            ASSERT_EQ(lists.size(), size_t(kKivCyberFaceLists));
            for (const auto& list : lists)
                for (uint8_t p : list) ASSERT_LT(p, kKivCyberGridPoints);
            // The loops below read whole groups of four and three indexes, so a leftover index
            // would make them read past the end.
            ASSERT_EQ(lists[0].size() % 4, 0u);
            ASSERT_EQ(lists[1].size() % 3, 0u);
            EXPECT_FALSE(lists[0].empty() && lists[1].empty()) << "a face fills something";
            for (size_t k = 0; k < lists[0].size(); k += 4) {
                // Corners come as top left, top right, bottom left, bottom right. The strict
                // comparisons below also refuse a quad of no width or height.
                const Pt tl = At(lists[0][k]), tr = At(lists[0][k + 1]);
                const Pt bl = At(lists[0][k + 2]), br = At(lists[0][k + 3]);
                EXPECT_TRUE(tl.row == tr.row && bl.row == br.row && tl.row < bl.row);
                EXPECT_TRUE(tl.col == bl.col && tr.col == br.col && tl.col < tr.col);
            }
            for (size_t k = 0; k < lists[1].size(); k += 3) {
                // The cross product is twice the signed area. With (column, row) points a (0,1), b
                // (1,1), d (0,0) it is 1 * 1 - 0 * 0 = 1; swapping b and d gives -1. Three points
                // in a line give 0 and fail too.
                const Pt a = At(lists[1][k]), b = At(lists[1][k + 1]), d = At(lists[1][k + 2]);
                // y up is -row: counter-clockwise is a positive area with y = -row.
                const int area =
                    (b.col - a.col) * (a.row - d.row) - (a.row - b.row) * (d.col - a.col);
                EXPECT_GT(area, 0) << "triangle " << k / 3;
            }
            // Each edge adds one at its start and takes one off at its end, so a point on a closed
            // outline ends at 0. A missing or reversed edge leaves its end points unbalanced.
            std::map<int, int> balance;
            for (int kind = 0; kind < 5; ++kind) {
                const auto& list = lists[2 + kind];
                ASSERT_EQ(list.size() % 2, 0u);
                for (size_t k = 0; k < list.size(); k += 2) {
                    const Pt a = At(list[k]), b = At(list[k + 1]);
                    // Together the directions run clockwise round the filled area seen from the
                    // front, which keeps the outside on the left of each edge. Side normals that
                    // point outward depend on this.
                    switch (kind) {
                    case 0:
                        EXPECT_TRUE(a.row == b.row && a.col < b.col) << "top";
                        break;
                    case 1:
                        EXPECT_TRUE(a.row == b.row && a.col > b.col) << "bottom";
                        break;
                    case 2:
                        EXPECT_TRUE(a.col == b.col && a.row > b.row) << "left";
                        break;
                    case 3:
                        EXPECT_TRUE(a.col == b.col && a.row < b.row) << "right";
                        break;
                    // An edge along a row or column belongs in one of the four lists before, so it
                    // is refused here.
                    default:
                        EXPECT_TRUE(a.col != b.col && a.row != b.row) << "slanted";
                        break;
                    }
                    ++balance[list[k]];
                    --balance[list[k + 1]];
                }
            }
            for (const auto& [p, n] : balance) EXPECT_EQ(n, 0) << "outline open at " << p;
        }
    }
}

class KivCyberDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset has to come first, as Init does nothing on a font that is already initialised and
        // would leave the last test's scale in place.
        KivCyberFont_Reset();
        KivCyberFont_Init();
        KivCyberFont_SetSink(KivCyberRecorder());
        KivCyberRecords().clear();
    }
    void TearDown() override { KivCyberFont_Reset(); }
};

// Compares each component on its own, so a failure tells which axis is off.
void ExpectVec(const KivGL_Vec3& v, float x, float y, float z) {
    constexpr float tol = 1e-6f; // the grid's x steps in single precision
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST_F(KivCyberDraw, InitialStateAndOnceOnly) {
    // A reference to the live state, so the checks after SetScale and the second Init read the new
    // values without fetching it again.
    const KivCyberFontState& s = KivCyberFont_State();
    EXPECT_FLOAT_EQ(s.scaleX, 0.1f);
    EXPECT_FLOAT_EQ(s.scaleY, 0.1f);
    EXPECT_FLOAT_EQ(s.depth, 0.02f);
    EXPECT_FLOAT_EQ(s.opacity, 1);
    EXPECT_EQ(s.layers[2].colour, 0u);
    // Zero is a real depth and is stored; only a negative value means keep.
    KivCyberFont_SetScale(0.3f, -1, 0);
    KivCyberFont_Init();
    EXPECT_FLOAT_EQ(s.scaleX, 0.3f) << "a second Init changes nothing";
    EXPECT_FLOAT_EQ(s.scaleY, 0.1f) << "a negative value keeps the current one";
    EXPECT_FLOAT_EQ(s.depth, 0);
    // The grid spans -0.5 to 0.5 both ways: point 10 ends the first row and point 186 is the
    // bottom right corner.
    EXPECT_FLOAT_EQ(KivCyberFont_GridPoint(0).u, -0.5f);
    EXPECT_NEAR(KivCyberFont_GridPoint(10).u, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(KivCyberFont_GridPoint(186).v, -0.5f);
}

TEST_F(KivCyberDraw, HyphenAtDepthZeroIsOneFrontQuad) {
    // Without depth there are no sides and no back. The hyphen reaches 0.4 to each side and 0.0625
    // up and down on the grid, which at scale 0.1 gives 0.04 and 0.00625.
    KivCyberFont_SetScale(0.1f, 0.1f, 0);
    KivCyberFont_DrawGlyph('-', 0, 0, 0);
    const auto prims = KivCyberPrimitives();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].kind, KivCyberRecord::kQuad);
    ExpectVec(prims[0].v[0], -0.04f, 0.00625f, 0);
    ExpectVec(prims[0].v[1], 0.04f, 0.00625f, 0);
    ExpectVec(prims[0].v[2], -0.04f, -0.00625f, 0);
    ExpectVec(prims[0].v[3], 0.04f, -0.00625f, 0);
    ExpectVec(prims[0].normal, 0, 0, 1);
}

TEST_F(KivCyberDraw, HyphenWithDepthHasSidesFrontAndBack) {
    // Layers are ordered front, sides, back, though the drawing order checked at the end is sides,
    // front, back.
    KivCyberLayer layers[3] = {
        {0xFF0000, 0, 0, 0, 1, 1}, {0x00FF00, 0, 0, 0, 1, 1}, {0x0000FF, 0, 0, 0, 1, 1}};
    KivCyberFont_SetLayers(layers);
    KivCyberFont_SetOpacity(0.5f);
    KivCyberFont_SetScale(0.1f, 0.1f, 0.02f);
    KivCyberFont_DrawGlyph('-', 0, 0, 0);
    const auto prims = KivCyberPrimitives();
    ASSERT_EQ(prims.size(), 6u);
    // Sides in list order: top, bottom, left, right; the back plane first in each.
    const struct {
        KivGL_Vec3 a, b, normal;
    } sides[4] = {{{-0.04f, 0.00625f, 0}, {0.04f, 0.00625f, 0}, {0, 1, 0}},
                  {{0.04f, -0.00625f, 0}, {-0.04f, -0.00625f, 0}, {0, -1, 0}},
                  {{-0.04f, -0.00625f, 0}, {-0.04f, 0.00625f, 0}, {-1, 0, 0}},
                  {{0.04f, 0.00625f, 0}, {0.04f, -0.00625f, 0}, {1, 0, 0}}};
    // The depth of 0.02 is split evenly about z = 0, so the planes lie at -0.01 and 0.01.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectVec(prims[i].v[0], sides[i].a.x, sides[i].a.y, -0.01f);
        ExpectVec(prims[i].v[1], sides[i].b.x, sides[i].b.y, -0.01f);
        ExpectVec(prims[i].v[2], sides[i].a.x, sides[i].a.y, 0.01f);
        ExpectVec(prims[i].v[3], sides[i].b.x, sides[i].b.y, 0.01f);
        ExpectVec(prims[i].normal, sides[i].normal.x, sides[i].normal.y, 0);
    }
    ExpectVec(prims[4].v[0], -0.04f, 0.00625f, 0.01f);
    ExpectVec(prims[4].normal, 0, 0, 1);
    // The back mirrored so that it faces backward: top-right corner first.
    ExpectVec(prims[5].v[0], 0.04f, 0.00625f, -0.01f);
    ExpectVec(prims[5].v[3], -0.04f, -0.00625f, -0.01f);
    ExpectVec(prims[5].normal, 0, 0, -1);
    // Colours per surface, alpha from the opacity: sides, front, back.
    std::vector<uint32_t> colours;
    for (const KivCyberRecord& r : KivCyberRecords())
        if (r.kind == KivCyberRecord::kColour) colours.push_back(r.value);
    // Opacity 0.5 gives 0.5 * 255 = 127.5, cut to 127, or 0x7F. Three entries mean that the colour
    // is sent once per surface, not once per side.
    EXPECT_EQ(colours, (std::vector<uint32_t>{0x7F00FF00, 0x7FFF0000, 0x7F0000FF}));
}

TEST_F(KivCyberDraw, SlantedSidesOutwardWithNormalizeAroundThem) {
    // Drawn at the initial depth of 0.02; at depth 0 there would be no sides to look at.
    KivCyberFont_DrawGlyph('/', 0, 0, 0);
    bool on = false;
    int slanted = 0;
    for (const KivCyberRecord& r : KivCyberRecords()) {
        if (r.kind == KivCyberRecord::kNormalize) on = r.value != 0;
        // Front and back faces have a normal along z, so this leaves the side quads.
        if (r.kind != KivCyberRecord::kQuad || r.normal.z != 0) continue;
        if (r.normal.x != 0 && r.normal.y != 0) {
            ++slanted;
            EXPECT_TRUE(on) << "normalize is on for slanted sides";
        } else {
            EXPECT_FALSE(on);
        }
    }
    // Without this the test would pass on a glyph that sent no slanted side.
    EXPECT_GT(slanted, 0);
    EXPECT_FALSE(on) << "and off again after them";
}

TEST_F(KivCyberDraw, NothingForControlCodesSpaceAndUncoveredCodes) {
    // Codes below the first glyph, brackets the font leaves out, and codes past its last one. The
    // recording must stay empty, without even a colour or texture change.
    for (int c : {0, 13, 31, 32, int('['), int('|'), 0xF5, 0xFF})
        KivCyberFont_DrawGlyph(uint8_t(c), 0, 0, 0);
    EXPECT_TRUE(KivCyberRecords().empty());
}

// A composite reuses the faces of others at their offsets: the dot of '.' sits 5 rows low.
TEST_F(KivCyberDraw, CompositeFacesAreOffset) {
    KivCyberFont_SetScale(0.1f, 0.1f, 0);
    KivCyberFont_DrawGlyph('.', 0, 0, 0);
    const auto prims = KivCyberPrimitives();
    ASSERT_EQ(prims.size(), 1u);
    // Five rows of 0.0625 at scale 0.1 are 0.03125, written here as 0.5 * 0.0625. The top edge
    // lands at 0.00625 - 0.03125 = -0.025.
    ExpectVec(prims[0].v[0], -0.01f, 0.00625f - 0.5f * 0.0625f, 0);
    ExpectVec(prims[0].v[3], 0.01f, -0.00625f - 0.5f * 0.0625f, 0);
}

} // namespace
