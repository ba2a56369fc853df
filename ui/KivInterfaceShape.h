// The box primitive: the one shape of the UI beside text. A box has a centre, a size, three
// face colours (0xAARRGGBB) and textures, a bevel and two opacity factors, and draws at once
// in the current model-view matrix as a lit 3d box, a flat box with soft bevelled edges, a
// bevelled outline or triangle, a vertical gradient bar or one of two glows. It keeps no GL
// objects. The At forms draw with the values given and leave the shape as they found it.
//
// Texture indices name entries of the two texture tables, counted from 1: n > 0 is entry
// n - 1 of the first table, n < 0 entry -n - 1 of the second, 0 (or an entry past a table's
// end) binds no texture.
//
// Alpha, with o = opacity x second opacity taken in 0..1:
// - fill: (A(c), or 255 when A(c) is 0) x o;
// - edge: A(c) x o, so an edge colour given as 0xRRGGBB fades out;
// - glow: 255 x o at the opaque points, 0 at the rim.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct KivGL_Vec2;
struct KivGL_Vec3;

// What ResolveFaces finds for one face: the colour, the texture name and the part of the
// texture the face shows.
struct KivShapeFace {
    uint32_t colour = 0xffffff;
    uint32_t texture = 0;
    float ua = 0, va = 0, ub = 1, vb = 1;
};

using KivTextureTable = std::span<const uint32_t>;

// The corners, clockwise from the top left, of the w x h rectangle centred at (x, y) after an
// inset on every side.
void KivShape_RectCorners(float x, float y, float z, float w, float h, float inset,
                          KivGL_Vec3 out[4]);
// Quads between two outlines of n corners, both clockwise, smooth shaded from the outer
// colour to the inner one (0xAARRGGBB); untextured.
void KivShape_DrawRing(const KivGL_Vec3* outer, const KivGL_Vec3* inner, int32_t n,
                       uint32_t outerArgb, uint32_t innerArgb);

class cKiv_InterfaceShape {
public:
    cKiv_InterfaceShape() = default;
    virtual ~cKiv_InterfaceShape() = default;
    std::unique_ptr<cKiv_InterfaceShape> Clone() const;

    void SetPosition(float x, float y, float z);
    void SetSize(float width, float height, float depth);
    // Front colour c1, side and back colour c2.
    void SetColourPair(uint32_t c1, uint32_t c2);
    void SetColours(uint32_t front, uint32_t side, uint32_t back);
    void SetTextureTables(KivTextureTable first, KivTextureTable second);
    void SetTextureIndices(int32_t front, int32_t side, int32_t back);
    void SetTextureIndex(int32_t index);
    // World units per texture repeat; 0 repeats once over the front face's height.
    void SetTileSize(float size);
    void SetOpacity(float opacity);
    void SetSecondOpacity(float opacity);
    void SetDefaultBevel();
    // A fraction of half the smaller side.
    void SetRelativeBevel(float fraction);
    void SetAbsoluteBevel(float length);
    void ResolveFaces();

    // The 3d box of frames and 3d buttons; lighting stays on for the front only when asked.
    void DrawLitBox(int32_t litFront);
    void DrawLitBoxAt(float x, float y, float z, float width, float height, float depth,
                      uint32_t front, uint32_t side, uint32_t back, int32_t litFront);
    // Flat box: front colour inside, side colour at the soft edges.
    void DrawBevelBox();
    // The fill also becomes the back colour.
    void DrawBevelBoxAt(float x, float y, float z, float width, float height, float depth,
                        uint32_t fill, uint32_t edge);
    // A faint black box offset down and right, then the box.
    void DrawBevelBoxWithShadow(float offset);
    // The soft edges only: front colour inside, side colour outside.
    void DrawBevelFrame();
    void DrawBevelFrameAt(float x, float y, float z, float width, float height, float depth,
                          float bevel, uint32_t inner, uint32_t outer);
    void DrawBevelTriangle();
    void DrawBevelTriangleAt(float x, float y, float width, float height, uint32_t fill,
                             uint32_t edge);
    // Slider tracks: side colour at the top and bottom edges, front colour along the middle.
    void DrawGradientBar();
    void DrawGlowDiamond();
    void DrawGlowDiamondAt(float x, float y, float width, float height, uint32_t colour,
                           float opacity);
    // With the bevel as the fraction of half the width that fades at each end.
    void DrawGlowBar();
    void DrawGlowBarAt(float x, float y, float ignored, float width, float height, float bevel,
                       uint32_t colour, float opacity);

    // The numbers the forms draw with.
    float BevelLength() const;
    float Opacity() const; // opacity x second opacity in 0..1
    uint8_t FillAlpha(uint32_t colour) const;
    uint8_t EdgeAlpha(uint32_t colour) const;
    uint8_t GlowAlpha() const;
    // The texture name an index resolves to.
    uint32_t TextureFor(int32_t index) const;
    // Texture coordinates of the lit box's front corners (top-left, top-right, bottom-left,
    // bottom-right) for the resolved front face.
    void FrontTexCoords(KivGL_Vec2 tc[4]) const;
    const KivShapeFace& Face(int32_t n) const { return faces_[n]; } // 0 front, 1 side, 2 back
    float X() const { return s_.x; }
    float Y() const { return s_.y; }
    float Width() const { return s_.width; }
    float Height() const { return s_.height; }
    float Depth() const { return s_.depth; }
    uint32_t FrontColour() const { return s_.colours[0]; }
    uint32_t SideColour() const { return s_.colours[1]; }

private:
    // The values the At forms change and put back.
    struct Values {
        float tileSize = 0;
        int32_t relativeBevel = 1;
        float x = 0, y = 0, z = 0;
        float width = 0.5f, height = 0.1f, depth = 0.03f;
        uint32_t colours[3] = {0xffffff, 0xffffff, 0xffffff}; // front, side, back
        int32_t textures[3] = {0, 0, 0};
        float bevel = 0.3f;
        float opacity = 1.0f;
        float secondOpacity = 1.0f;
    };

    void DrawGlowPoints(const float* xy, const uint8_t* alphas, int32_t points,
                        const uint16_t* indices, int32_t count, bool fan) const;

    Values s_;
    KivShapeFace faces_[3];
    KivTextureTable tables_[2];
};
