// The Cyber text display: what it hands the vector font (scale, opacity, layers, textures),
// fixed colour layers against the mark-up, the label offset and the monospaced measure.
#include "ui/KivTextDisplayCyber.h"
#include "ui/tests/KivCyberRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Each test starts from a reset font that draws into the recorder. The records are shared by all
// tests, so they are emptied here, and again inside a test before a second drawing is examined.
class KivCyberDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        KivCyberFont_Reset();
        KivCyberFont_SetSink(KivCyberRecorder());
        KivCyberRecords().clear();
    }
    void TearDown() override { KivCyberFont_Reset(); }
    // The distinct colours recorded since the last clear, without their top byte. Being a set, it
    // says nothing about order or about how often a colour was applied.
    static std::set<uint32_t> Colours() {
        std::set<uint32_t> colours;
        for (const KivCyberRecord& r : KivCyberRecords())
            if (r.kind == KivCyberRecord::kColour) colours.insert(r.value & 0xFFFFFF);
        return colours;
    }
};

TEST_F(KivCyberDisplay, PrepareHandsItsStateToTheFont) {
    cKiv_TextDisplay_Cyber d(0x123456, nullptr, 0, 0.05f, 0.01f);
    d.SetOpacity(0.8f);
    d.SetFade(2);
    d.Prepare();
    const KivCyberFontState& s = KivCyberFont_State();
    // A glyph's width is 0.625 of its height, here 0.03125.
    EXPECT_FLOAT_EQ(s.scaleX, 0.05f * 0.625f);
    EXPECT_FLOAT_EQ(s.scaleY, 0.05f);
    EXPECT_FLOAT_EQ(s.depth, 0.01f);
    // 0.8 x 2 would be 1.6.
    EXPECT_FLOAT_EQ(s.opacity, 1) << "opacity x fade held in 0..1";
    for (const KivCyberLayer& l : s.layers) {
        EXPECT_EQ(l.colour, 0x123456u);
        EXPECT_EQ(l.texture, 0u);
        EXPECT_FLOAT_EQ(l.s1, 1);
    }
}

TEST_F(KivCyberDisplay, ThreeCharactersAreThreeWidthsAndTwoSpacings) {
    cKiv_TextDisplay_Cyber d(0xFFFFFF, nullptr, 0, 0.04f, 0);
    const float w = 0.04f * 0.625f;
    // With w = 0.025 this is 0.075 + 0.01 = 0.085; the spacing, a fifth of the width, falls
    // between characters and not after the last.
    EXPECT_NEAR(d.TextWidth("A[C"), 3 * w + 2 * w * 0.2f, 1e-6f)
        << "a character without a glyph advances like any other";
}

TEST_F(KivCyberDisplay, FixedLayersIgnoreColourMarkup) {
    // The literal is split because a hex escape takes every hex digit that follows, so "C" and "A"
    // would be swallowed by the escapes before them. The bytes are a colour command for 0x01FE02
    // and then the letter A.
    const char* green = "\xA4\xA4"
                        "C\x01\xFE\x02"
                        "A";
    cKiv_TextDisplay_Cyber d(0xFFFFFF, nullptr, 0, 0.05f, 0.01f);
    d.SetColourLayer(1, 0x0000FF);
    d.DrawLine(green, 0, 0, 0);
    // Layer 1 fixes the sides and the back (which keeps its white): only the front follows.
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0x01FE02, 0x0000FF, 0xFFFFFF}));

    KivCyberRecords().clear();
    d.SetColourLayer(0, 0xFF0000);
    EXPECT_TRUE(d.IsFixed(0) && d.IsFixed(1) && d.IsFixed(2));
    d.DrawLine(green, 0, 0, 0);
    // With the front fixed too, the mark-up's 0x01FE02 no longer appears anywhere.
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0xFF0000, 0x0000FF, 0xFFFFFF}));

    // The caller owns the clone. It comes back as the base type, so the cast below is needed to
    // reach `IsFixed`.
    std::unique_ptr<cKiv_TextDisplay> copy(d.Clone());
    EXPECT_EQ(copy->GetColourLayer(0), 0xFF0000u);
    EXPECT_EQ(copy->GetColourLayer(1), 0x0000FFu);
    EXPECT_TRUE(static_cast<cKiv_TextDisplay_Cyber*>(copy.get())->IsFixed(2));
}

TEST_F(KivCyberDisplay, StylesPickTexturesFromEitherTable) {
    // The entries are non-zero, so none can be mistaken for 0, which means no texture.
    static const uint32_t textures[3] = {11, 12, 13};
    cKiv_TextDisplay_Cyber d(0xFFFFFF, textures, 0, 0.05f, 0.01f);
    // Style 0 is no texture, a positive style counts from 1 in the first table and a negative one
    // from -1 in the second: 3 gives 13, and -1 gives 11.
    d.SetStyles(0, 3, -1);
    d.Prepare();
    EXPECT_EQ(KivCyberFont_State().layers[0].texture, 0u);
    EXPECT_EQ(KivCyberFont_State().layers[1].texture, 13u);
    EXPECT_EQ(KivCyberFont_State().layers[2].texture, 11u) << "the constructor's table is both";
    cKiv_TextDisplay_Cyber none;
    none.SetStyles(1, -1, 2);
    none.Prepare();
    for (const KivCyberLayer& l : KivCyberFont_State().layers)
        EXPECT_EQ(l.texture, 0u) << "no table, no texture";
}

// Labels are lowered by half the baseline fraction of the height, twice that when aligned
// to the bottom; other text keeps its place.
TEST_F(KivCyberDisplay, LabelOffset) {
    // For this height f is 0.005, so a label drops by 0.005 in the middle and by 0.01 at the
    // bottom.
    const float h = 0.08f, f = h * 0.125f * 0.5f;
    const struct {
        int32_t label, vAlign;
        float dy;
    } cases[] = {{0, 0, 0}, {1, -1, 0}, {1, 0, -f}, {1, 1, -2 * f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label << " " << c.vAlign);
        cKiv_TextDisplay_Cyber d(0xFFFFFF, nullptr, 0, h, 0);
        d.SetLabelPlacement(c.label);
        d.SetAlignment(0, c.vAlign);
        KivCyberRecords().clear();
        d.Prepare();
        d.DrawGlyph('-', 0, 0, 0);
        const auto prims = KivCyberPrimitives();
        ASSERT_EQ(prims.size(), 1u);
        // The dash's first corner lies at h x 0.0625 = 0.005 when nothing is lowered, so a
        // bottom-aligned label puts it at -0.005.
        EXPECT_NEAR(prims[0].v[0].y, h * 0.0625f + c.dy, 1e-6f);
    }
}

} // namespace
