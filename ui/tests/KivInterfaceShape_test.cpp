// The box primitive's numbers: bevel lengths, the alpha rules, texture indices and the front
// face's texture coordinates. Drawing itself is checked in KivInterfaceShape_gltest.cpp.
#include "platform/KivGLDraw.h"
#include "ui/KivInterfaceShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(KivInterfaceShape, BevelIsAFractionOfHalfTheSmallerSideOrALength) {
    cKiv_InterfaceShape s;
    s.SetSize(0.5f, 0.1f, 0.03f);
    EXPECT_FLOAT_EQ(s.BevelLength(), 0.015f) << "the default relative bevel of 0.3";
    s.SetRelativeBevel(0.4f);
    EXPECT_FLOAT_EQ(s.BevelLength(), 0.02f);
    s.SetAbsoluteBevel(0.005f);
    EXPECT_FLOAT_EQ(s.BevelLength(), 0.005f);
    s.SetDefaultBevel();
    EXPECT_FLOAT_EQ(s.BevelLength(), 0.015f);
}

// Edge alpha is A(c) x o with o held in 0..1: no carry into the alpha byte, no undefined
// conversion for opacities out of range.
TEST(KivInterfaceShape, AlphaRules) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        uint32_t colour;
        float opacity, second;
        int fill, edge, glow;
    } cases[] = {
        {0x00ff0000, 1, 1, 255, 0, 255},   // no alpha byte: opaque fill, transparent edge
        {0xff00ff00, 1, 1, 255, 255, 255}, //
        {0x80123456, 1, 1, 128, 128, 255}, //
        {0x80123456, 0.5f, 1, 64, 64, 127},
        {0x7fffffff, 1, 1, 127, 127, 255}, // would carry into 0x80 through a float product
        {0xff000000, 0.5f, 0.5f, 63, 63, 63},
        {0xff000000, 2, 3, 255, 255, 255}, // above 1 counts as 1
        {0xff000000, -1, 1, 0, 0, 0},
        {0xff000000, nan, 1, 0, 0, 0},
        {0xff000000, 1e30f, 1e30f, 255, 255, 255},
    };
    for (const Case& c : cases) {
        cKiv_InterfaceShape s;
        s.SetOpacity(c.opacity);
        s.SetSecondOpacity(c.second);
        EXPECT_EQ(s.FillAlpha(c.colour), c.fill) << std::hex << c.colour << " " << c.opacity;
        EXPECT_EQ(s.EdgeAlpha(c.colour), c.edge) << std::hex << c.colour << " " << c.opacity;
        EXPECT_EQ(s.GlowAlpha(), c.glow) << c.opacity << " x " << c.second;
    }
}

// Index n > 0 is entry n - 1 of the first table, n < 0 entry -n - 1 of the second, 0 none.
TEST(KivInterfaceShape, TextureIndicesCountFromOne) {
    const uint32_t first[3] = {11, 12, 13}, second[2] = {21, 22};
    cKiv_InterfaceShape s;
    struct Case {
        int32_t index;
        uint32_t name;
    } cases[] = {{0, 0},   {1, 11}, {3, 13},        {4, 0},        {-1, 21},
                 {-2, 22}, {-3, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}};
    s.SetTextureTables(first, second);
    for (const Case& c : cases) EXPECT_EQ(s.TextureFor(c.index), c.name) << c.index;
    s.SetTextureIndices(2, -1, 0);
    s.ResolveFaces();
    EXPECT_EQ(s.Face(0).texture, 12u);
    EXPECT_EQ(s.Face(1).texture, 21u);
    EXPECT_EQ(s.Face(2).texture, 0u);
    cKiv_InterfaceShape none;
    none.SetTextureIndex(1);
    none.ResolveFaces();
    EXPECT_EQ(none.Face(0).texture, 0u) << "a missing table names no texture";
}

TEST(KivInterfaceShape, TileSizeSetsTheRepeatsOnTheFront) {
    cKiv_InterfaceShape s;
    s.SetSize(0.415f, 0.115f, 0.03f); // front face 0.4 x 0.1
    s.ResolveFaces();
    KivGL_Vec2 tc[4];
    s.FrontTexCoords(tc);
    EXPECT_FLOAT_EQ(tc[2].v - tc[0].v, 1.0f) << "tile size 0: one repeat over the height";
    EXPECT_NEAR(tc[1].u - tc[0].u, 4.0f, 1e-5f) << "the same texel density across";
    s.SetTileSize(0.2f);
    s.FrontTexCoords(tc);
    EXPECT_NEAR(tc[2].v - tc[0].v, 0.5f, 1e-6f) << "half a repeat on a face 0.1 high";
    EXPECT_NEAR(tc[1].u - tc[0].u, 2.0f, 1e-5f);
    s.SetSize(0.4f, 0.01f, 0.02f); // no front height left: no NaN
    s.FrontTexCoords(tc);
    for (const KivGL_Vec2& t : tc) EXPECT_TRUE(std::isfinite(t.u) && std::isfinite(t.v));
}

TEST(KivInterfaceShape, AtFormsAndCloneLeaveTheShapeAsItWas) {
    cKiv_InterfaceShape s;
    s.SetPosition(0.1f, 0.2f, 0.3f);
    s.SetColourPair(0xff112233, 0x445566);
    s.SetRelativeBevel(0.25f);
    s.DrawBevelBoxAt(0, 0, 0, 1, 1, 0, 0, 0);
    s.DrawLitBoxAt(0, 0, 0, 1, 1, 1, 1, 2, 3, 1);
    s.DrawBevelFrameAt(0, 0, 0, 1, 1, 0, 0.5f, 1, 2);
    s.DrawBevelTriangleAt(0, 0, 1, 1, 1, 2);
    s.DrawGlowDiamondAt(0, 0, 1, 1, 1, 0.5f);
    s.DrawGlowBarAt(0, 0, 0, 1, 1, 0.5f, 1, 0.5f);
    s.DrawBevelBoxWithShadow(0.01f);
    EXPECT_FLOAT_EQ(s.X(), 0.1f);
    EXPECT_FLOAT_EQ(s.Width(), 0.5f);
    EXPECT_EQ(s.FrontColour(), 0xff112233u);
    EXPECT_EQ(s.SideColour(), 0x445566u);
    EXPECT_FLOAT_EQ(s.BevelLength(), 0.0125f);
    EXPECT_EQ(s.FillAlpha(0), 255);
    auto copy = s.Clone();
    EXPECT_EQ(copy->FrontColour(), 0xff112233u);
    EXPECT_FLOAT_EQ(copy->BevelLength(), 0.0125f);
}

} // namespace
