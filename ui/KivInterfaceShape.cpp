/*
 * Draws the UI's rectangles, triangles and glows straight from one set of values, s_, with no
 * geometry kept between calls. The drawing methods turn the centre and size into corners, work out
 * alpha from the colours and the two opacity factors, and hand quads, strips or fans to the KivGL
 * calls. Of these methods only DrawLitBox reads faces_, which ResolveFaces refreshes from s_ and
 * the texture tables at its start. The At forms copy s_, change it, call the plain form and copy
 * it back, so they can nest.
 */
#include "ui/KivInterfaceShape.h"

#include "platform/KivGL.h"
#include "platform/KivGLDraw.h"
#include "platform/KivGLTexture.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t AlphaOf(uint32_t c) {
    return uint8_t(c >> 24);
}
// The colour's own top byte is dropped, not blended: 0x80112233 with alpha 0xff gives 0xff112233.
uint32_t WithAlpha(uint32_t c, uint8_t a) {
    return (uint32_t(a) << 24) | (c & 0xffffff);
}
// 0 for a zero (or non-finite) divisor, so degenerate boxes draw without NaNs.
float Ratio(float a, float b) {
    const float r = b != 0 ? a / b : 0;
    return std::isfinite(r) ? r : 0;
}

// The GL helper takes the name by pointer, so the by-value parameter gives it something to point
// at, even for a literal 0.
void BindTexture(uint32_t name) {
    KivGL_BindTexture(&name);
}

} // namespace

void KivShape_RectCorners(float x, float y, float z, float w, float h, float inset,
                          KivGL_Vec3 out[4]) {
    const float l = x - w / 2 + inset, r = x + w / 2 - inset;
    const float t = y + h / 2 - inset, b = y - h / 2 + inset;
    out[0] = {l, t, z}, out[1] = {r, t, z}, out[2] = {r, b, z}, out[3] = {l, b, z};
}

// Corner i of one outline is joined to corner i of the other, so both must start at the matching
// corner and hold n points.
void KivShape_DrawRing(const KivGL_Vec3* outer, const KivGL_Vec3* inner, int32_t n,
                       uint32_t outerArgb, uint32_t innerArgb) {
    // The blend from outer to inner colour needs smooth shading; it is left on afterwards.
    KivGL_SetSmoothShading(1);
    for (int32_t i = 0; i < n; ++i) {
        // The modulo closes the ring: with n = 4, the last corner, 3, pairs with 0.
        const int32_t j = (i + 1) % n;
        // Row by row: the quad draws its corners 0, 1, 3, 2.
        const KivGL_Vec3 q[4] = {outer[i], outer[j], inner[i], inner[j]};
        const uint32_t c[4] = {outerArgb, outerArgb, innerArgb, innerArgb};
        KivGL_DrawColoredQuad(q, {0, 0, 1}, c);
    }
}

// The result is a plain cKiv_InterfaceShape even when called on a derived object. The spans in
// tables_ are copied as views, so both shapes read the same texture arrays.
std::unique_ptr<cKiv_InterfaceShape> cKiv_InterfaceShape::Clone() const {
    return std::make_unique<cKiv_InterfaceShape>(*this);
}

void cKiv_InterfaceShape::SetPosition(float x, float y, float z) {
    s_.x = x, s_.y = y, s_.z = z;
}
void cKiv_InterfaceShape::SetSize(float width, float height, float depth) {
    s_.width = width, s_.height = height, s_.depth = depth;
}
void cKiv_InterfaceShape::SetColourPair(uint32_t c1, uint32_t c2) {
    SetColours(c1, c2, c2);
}
void cKiv_InterfaceShape::SetColours(uint32_t front, uint32_t side, uint32_t back) {
    s_.colours[0] = front, s_.colours[1] = side, s_.colours[2] = back;
}
// Only views are kept: the arrays must outlive their use here. Names are looked up again at each
// ResolveFaces, so changed entries show at the next lit draw.
void cKiv_InterfaceShape::SetTextureTables(KivTextureTable first, KivTextureTable second) {
    tables_[0] = first, tables_[1] = second;
}
void cKiv_InterfaceShape::SetTextureIndices(int32_t front, int32_t side, int32_t back) {
    s_.textures[0] = front, s_.textures[1] = side, s_.textures[2] = back;
}
void cKiv_InterfaceShape::SetTextureIndex(int32_t index) {
    SetTextureIndices(index, index, index);
}
void cKiv_InterfaceShape::SetTileSize(float size) {
    s_.tileSize = size;
}
void cKiv_InterfaceShape::SetOpacity(float opacity) {
    s_.opacity = opacity;
}
void cKiv_InterfaceShape::SetSecondOpacity(float opacity) {
    s_.secondOpacity = opacity;
}
void cKiv_InterfaceShape::SetDefaultBevel() {
    SetRelativeBevel(0.3f);
}
// The number and its mode are set together because BevelLength reads the same field either as a
// fraction or as a length.
void cKiv_InterfaceShape::SetRelativeBevel(float fraction) {
    s_.bevel = fraction, s_.relativeBevel = 1;
}
void cKiv_InterfaceShape::SetAbsoluteBevel(float length) {
    s_.bevel = length, s_.relativeBevel = 0;
}

uint32_t cKiv_InterfaceShape::TextureFor(int32_t index) const {
    if (index == 0) return 0;
    const KivTextureTable& table = tables_[index > 0 ? 0 : 1];
    // Widening before abs keeps the most negative int32_t from overflowing. Index -3 gives entry 2
    // of the second table; an entry past the end falls through to 0.
    const int64_t entry = std::abs(int64_t(index)) - 1;
    return entry < int64_t(table.size()) ? table[size_t(entry)] : 0;
}

// Copies colour and texture name only; the ua, va, ub and vb of each face stay as they are. Face()
// and FrontTexCoords therefore show the state of the last call, not later setter changes.
void cKiv_InterfaceShape::ResolveFaces() {
    for (int i = 0; i < 3; ++i) {
        faces_[i].colour = s_.colours[i];
        faces_[i].texture = TextureFor(s_.textures[i]);
    }
}

float cKiv_InterfaceShape::BevelLength() const {
    // With the default 0.5 x 0.1 size and fraction 0.3 this is 0.1 * 0.3 / 2 = 0.015. Fraction 1
    // reaches the middle of the smaller side.
    return s_.relativeBevel ? std::min(s_.width, s_.height) * s_.bevel / 2 : s_.bevel;
}

float cKiv_InterfaceShape::Opacity() const {
    // The product is clamped, not each factor, so 2 and 0.5 together still give full opacity.
    const float o = s_.opacity * s_.secondOpacity;
    return o > 0 ? std::min(o, 1.0f) : 0; // NaN too becomes 0
}

uint8_t cKiv_InterfaceShape::FillAlpha(uint32_t colour) const {
    // Alpha 0 counts as "not given", so a fill cannot be hidden through its colour, only through
    // opacity. At opacity 0.5, 0xRRGGBB gives 127 (127.5 cut down) and alpha 128 gives 64.
    const uint8_t a = AlphaOf(colour) ? AlphaOf(colour) : 255;
    return uint8_t(a * Opacity());
}

uint8_t cKiv_InterfaceShape::EdgeAlpha(uint32_t colour) const {
    return uint8_t(AlphaOf(colour) * Opacity());
}

// Takes no colour, so alpha in the caller's colour has no effect on glows or on the triangle's
// fill.
uint8_t cKiv_InterfaceShape::GlowAlpha() const {
    return uint8_t(255 * Opacity());
}

// Reads faces_[0], so ResolveFaces must have run. One repeat spans the same world length in u and
// v, which keeps the texture unstretched.
void cKiv_InterfaceShape::FrontTexCoords(KivGL_Vec2 tc[4]) const {
    const KivShapeFace& f = faces_[0];
    // The bevel takes depth / 4 from each side of the front, hence depth / 2 in all. With the
    // default sizes hf = 0.085 and wf = 0.485; without a tile size v1 is 1 and u1 about 5.7, while
    // tile size 0.17 halves both.
    const float hf = s_.height - s_.depth / 2, wf = s_.width - s_.depth / 2;
    const float s = s_.tileSize != 0 ? Ratio(hf, s_.tileSize) : 1;
    const float u1 = f.ua + (f.ub - f.ua) * Ratio(wf, hf) * s;
    const float v1 = f.va + (f.vb - f.va) * s;
    tc[0] = {f.ua, f.va}, tc[1] = {u1, f.va}, tc[2] = {f.ua, v1}, tc[3] = {u1, v1};
}

// Draws front, back, sides and bevels from three depths: the back at zb, the end of the straight
// sides at zm and the smaller front at zf. Lighting is expected to be on at entry, since it is
// switched off only around an unlit front and then on again.
void cKiv_InterfaceShape::DrawLitBox(int32_t litFront) {
    ResolveFaces();
    const float w = s_.width, h = s_.height, d = s_.depth;
    const float hx = w / 2, hy = h / 2, fx = hx - d / 4, fy = hy - d / 4;
    const float zf = s_.z + d / 2, zm = s_.z + d / 4, zb = s_.z - d / 2;
    const float x = s_.x, y = s_.y;
    // The front's height is the texture scale for the back and sides too, so a repeat has the same
    // size on every face.
    const float hf = h - d / 2;
    const float s = s_.tileSize != 0 ? Ratio(hf, s_.tileSize) : 1;

    // Front.
    const KivShapeFace& front = faces_[0];
    BindTexture(front.texture);
    KivGL_SetColorArgb(WithAlpha(front.colour, FillAlpha(front.colour)));
    if (!litFront) KivGL_EnableLighting(0);
    const KivGL_Vec3 fv[4] = {
        {x - fx, y + fy, zf}, {x + fx, y + fy, zf}, {x - fx, y - fy, zf}, {x + fx, y - fy, zf}};
    KivGL_Vec2 ftc[4];
    FrontTexCoords(ftc);
    KivGL_DrawTexturedQuad(fv, {0, 0, 1}, ftc);
    if (!litFront) KivGL_EnableLighting(1);

    // Back, seen from behind: top right, top left, bottom right, bottom left.
    const KivShapeFace& back = faces_[2];
    BindTexture(back.texture);
    KivGL_SetColorArgb(WithAlpha(back.colour, FillAlpha(back.colour)));
    const KivGL_Vec3 bv[4] = {
        {x + hx, y + hy, zb}, {x - hx, y + hy, zb}, {x + hx, y - hy, zb}, {x - hx, y - hy, zb}};
    // The back is the full w x h, larger than the front, so its ratios to hf exceed 1 when there
    // is depth.
    const float bu = back.ua + (back.ub - back.ua) * Ratio(w, hf) * s;
    const float bvv = back.va + (back.vb - back.va) * Ratio(h, hf) * s;
    const KivGL_Vec2 btc[4] = {{back.ua, back.va}, {bu, back.va}, {back.ua, bvv}, {bu, bvv}};
    KivGL_DrawTexturedQuad(bv, {0, 0, -1}, btc);

    // Sides, then the bevels, clockwise from the top as seen from the front: each runs from
    // one ring corner to the next, so its u marks follow the ring.
    const KivShapeFace& side = faces_[1];
    BindTexture(side.texture);
    KivGL_SetColorArgb(WithAlpha(side.colour, FillAlpha(side.colour)));
    // U is the box height and F its width in texture units; Y is the part of F that the bevel cuts
    // off at each corner.
    const float U = (side.ub - side.ua) * Ratio(h, hf) * s;
    const float F = U * Ratio(w, h);
    const float Y = F * Ratio(d / 4, w);
    // Top and right count u up from a to b to c, bottom and left count it down to e and back to a,
    // so the texture meets at every corner, including the last. With the default sizes and no tile
    // size, U is about 1.18 and F about 5.88, so the marks are 0, 5.88, 7.06, 1.18 and 0.
    const float a = side.ua, b = a + F, c = b + U, e = a + U;
    const float dv = Ratio(side.vb - side.va, hf) * s;
    // From zb to zm is 3/4 of the depth, and dv is v per world unit.
    const float vm = side.va + (3 * d / 4) * dv;
    // The bevel goes d / 4 inwards and d / 4 forwards, so its slanted length is d / 4 times about
    // the root of 2.
    const float vf = vm + (d / 4) * dv * 1.41f;
    // The fifth entry repeats the first, letting the loops read i + 1 without wrapping.
    const float ringX[5] = {-1, 1, 1, -1, -1}, ringY[5] = {1, 1, -1, -1, 1};
    const float uFrom[4] = {a, b, c, e}, uTo[4] = {b, c, e, a};
    // The inset's sign follows the direction of u: on the bottom and left u falls, so the start
    // loses Y and the end gains it.
    const float inFrom[4] = {a + Y, b + Y, c - Y, e - Y}, inTo[4] = {b - Y, c - Y, e + Y, a + Y};
    const KivGL_Vec3 sideNormal[4] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}};
    const KivGL_Vec3 bevelNormal[4] = {{0, 0.7071f, 0.7071f},
                                       {0.7071f, 0, 0.7071f},
                                       {0, -0.7071f, 0.7071f},
                                       {-0.7071f, 0, 0.7071f}};
    for (int i = 0; i < 4; ++i) {
        const KivGL_Vec3 q[4] = {{x + ringX[i] * hx, y + ringY[i] * hy, zb},
                                 {x + ringX[i + 1] * hx, y + ringY[i + 1] * hy, zb},
                                 {x + ringX[i] * hx, y + ringY[i] * hy, zm},
                                 {x + ringX[i + 1] * hx, y + ringY[i + 1] * hy, zm}};
        const KivGL_Vec2 tc[4] = {
            {uFrom[i], side.va}, {uTo[i], side.va}, {uFrom[i], vm}, {uTo[i], vm}};
        KivGL_DrawTexturedQuad(q, sideNormal[i], tc);
    }
    for (int i = 0; i < 4; ++i) {
        const KivGL_Vec3 q[4] = {{x + ringX[i] * hx, y + ringY[i] * hy, zm},
                                 {x + ringX[i + 1] * hx, y + ringY[i + 1] * hy, zm},
                                 {x + ringX[i] * fx, y + ringY[i] * fy, zf},
                                 {x + ringX[i + 1] * fx, y + ringY[i + 1] * fy, zf}};
        const KivGL_Vec2 tc[4] = {{uFrom[i], vm}, {uTo[i], vm}, {inFrom[i], vf}, {inTo[i], vf}};
        KivGL_DrawTexturedQuad(q, bevelNormal[i], tc);
    }
}

void cKiv_InterfaceShape::DrawLitBoxAt(float x, float y, float z, float width, float height,
                                       float depth, uint32_t front, uint32_t side, uint32_t back,
                                       int32_t litFront) {
    // Only s_ is put back; faces_ keeps the colours resolved for this call until the next
    // ResolveFaces.
    const Values saved = s_;
    SetPosition(x, y, z);
    SetSize(width, height, depth);
    SetColours(front, side, back);
    DrawLitBox(litFront);
    s_ = saved;
}

void cKiv_InterfaceShape::DrawBevelBox() {
    const uint32_t fill = WithAlpha(s_.colours[0], FillAlpha(s_.colours[0]));
    const uint32_t edge = WithAlpha(s_.colours[1], EdgeAlpha(s_.colours[1]));
    KivGL_Vec3 o[4], in[4];
    KivShape_RectCorners(s_.x, s_.y, s_.z, s_.width, s_.height, 0, o);
    KivShape_RectCorners(s_.x, s_.y, s_.z, s_.width, s_.height, BevelLength(), in);
    // Reorders the clockwise corners to row by row, as the quad call expects.
    const KivGL_Vec3 q[4] = {in[0], in[1], in[3], in[2]};
    const uint32_t c[4] = {fill, fill, fill, fill};
    KivGL_DrawColoredQuad(q, {0, 0, 1}, c);
    // The ring ends in the same fill colour as the middle quad, so no seam shows at the inner
    // outline.
    KivShape_DrawRing(o, in, 4, edge, fill);
}

void cKiv_InterfaceShape::DrawBevelBoxAt(float x, float y, float z, float width, float height,
                                         float depth, uint32_t fill, uint32_t edge) {
    const Values saved = s_;
    SetPosition(x, y, z);
    SetSize(width, height, depth);
    SetColours(fill, edge, fill);
    DrawBevelBox();
    s_ = saved;
}

// The shadow's fill 0x000000 has no alpha, so it is drawn as 255 x 0.1, or 25 when the second
// opacity is 1. Its edge alpha stays 0, which fades the shadow out over the 0.005 bevel.
void cKiv_InterfaceShape::DrawBevelBoxWithShadow(float offset) {
    const Values saved = s_;
    s_.opacity = 0.1f;
    SetAbsoluteBevel(0.005f);
    DrawBevelBoxAt(s_.x + offset, s_.y - offset, s_.z, s_.width, s_.height, s_.depth, 0x000000,
                   0x000000);
    // The opacity and bevel set for the shadow must be undone before the box itself is drawn.
    s_ = saved;
    DrawBevelBox();
}

void cKiv_InterfaceShape::DrawBevelFrame() {
    KivGL_Vec3 o[4], in[4];
    KivShape_RectCorners(s_.x, s_.y, s_.z, s_.width, s_.height, 0, o);
    KivShape_RectCorners(s_.x, s_.y, s_.z, s_.width, s_.height, BevelLength(), in);
    // Both colours use FillAlpha, so unlike in DrawBevelBox an outer colour given as 0xRRGGBB is
    // opaque.
    KivShape_DrawRing(o, in, 4, WithAlpha(s_.colours[1], FillAlpha(s_.colours[1])),
                      WithAlpha(s_.colours[0], FillAlpha(s_.colours[0])));
}

void cKiv_InterfaceShape::DrawBevelFrameAt(float x, float y, float z, float width, float height,
                                           float depth, float bevel, uint32_t inner,
                                           uint32_t outer) {
    const Values saved = s_;
    SetPosition(x, y, z);
    SetSize(width, height, depth);
    // Sets the number alone: whether it is a fraction or a length depends on the mode the shape
    // already has.
    s_.bevel = bevel;
    SetColourPair(inner, outer);
    DrawBevelFrame();
    s_ = saved;
}

void cKiv_InterfaceShape::DrawBevelTriangle() {
    const float b = BevelLength();
    const float l = s_.x - s_.width / 2, r = s_.x + s_.width / 2;
    const float t = s_.y + s_.height / 2, bo = s_.y - s_.height / 2, z = s_.z;
    const uint32_t fill = WithAlpha(s_.colours[0], GlowAlpha());
    const uint32_t edge = WithAlpha(s_.colours[1], EdgeAlpha(s_.colours[1]));
    // Clockwise: apex, bottom right, bottom left.
    const KivGL_Vec3 outer[3] = {{s_.x, t, z}, {r, bo, z}, {l, bo, z}};
    // The inset is b along the axes, not at right angles to the slanted sides, so the edge's
    // visible width there varies with the triangle's proportions.
    const KivGL_Vec3 inner[3] = {{s_.x, t - b, z}, {r - b, bo + b, z}, {l + b, bo + b, z}};
    // The triangle primitive wants its corners counter-clockwise.
    const KivGL_Vec3 tri[3] = {inner[0], inner[2], inner[1]};
    const uint32_t c[3] = {fill, fill, fill};
    KivGL_DrawColoredTriangle(tri, {0, 0, 1}, c);
    KivShape_DrawRing(outer, inner, 3, edge, fill);
}

void cKiv_InterfaceShape::DrawBevelTriangleAt(float x, float y, float width, float height,
                                              uint32_t fill, uint32_t edge) {
    const Values saved = s_;
    SetPosition(x, y, 0);
    SetSize(width, height, 0);
    SetColourPair(fill, edge);
    DrawBevelTriangle();
    s_ = saved;
}

// Two quads share the middle row and its colour, so the gradient is mirrored around y. The opacity
// factors are not applied here.
void cKiv_InterfaceShape::DrawGradientBar() {
    const float l = s_.x - s_.width / 2, r = s_.x + s_.width / 2;
    const float t = s_.y + s_.height / 2, m = s_.y, bo = s_.y - s_.height / 2, z = s_.z;
    const uint32_t mid = s_.colours[0], rim = s_.colours[1];
    const KivGL_Vec3 upper[4] = {{l, t, z}, {r, t, z}, {l, m, z}, {r, m, z}};
    const uint32_t cu[4] = {rim, rim, mid, mid};
    KivGL_DrawColoredQuadRgb(upper, {0, 0, 1}, cu);
    const KivGL_Vec3 lower[4] = {{l, m, z}, {r, m, z}, {l, bo, z}, {r, bo, z}};
    const uint32_t cl[4] = {mid, mid, rim, rim};
    KivGL_DrawColoredQuadRgb(lower, {0, 0, 1}, cl);
}

// Takes two floats and one alpha per point, at most 8 points because of the rgba buffer. The
// colour comes from colours[0] as r, g, b bytes. Both arrays are only pointed to, so they must
// live until the draw call.
void cKiv_InterfaceShape::DrawGlowPoints(const float* xy, const uint8_t* alphas, int32_t points,
                                         const uint16_t* indices, int32_t count, bool fan) const {
    uint8_t rgba[8 * 4];
    const uint32_t c = s_.colours[0];
    for (int32_t i = 0; i < points; ++i) {
        rgba[4 * i] = uint8_t(c >> 16), rgba[4 * i + 1] = uint8_t(c >> 8);
        rgba[4 * i + 2] = uint8_t(c), rgba[4 * i + 3] = alphas[i];
    }
    BindTexture(0);
    KivGL_SetNormalZ();
    KivGL_SetVertexArray(xy);
    KivGL_SetColorArray(rgba);
    KivGL_EnableColorArray(1);
    if (fan)
        KivGL_DrawIndexedFan(count, indices);
    else
        KivGL_DrawIndexedStrip(count, indices);
    // Later draws that set a single colour would otherwise still take colours from this local
    // buffer.
    KivGL_EnableColorArray(0);
}

void cKiv_InterfaceShape::DrawGlowDiamond() {
    const float x = s_.x, y = s_.y, w = s_.width, h = s_.height;
    const float xy[10] = {x, y + h / 2, x - w / 2, y, x, y, x + w / 2, y, x, y - h / 2};
    const uint8_t alphas[5] = {0, 0, GlowAlpha(), 0, 0};
    // Starts at the centre, point 2, and goes top, right, bottom, left; the repeated 0 closes the
    // last triangle.
    static const uint16_t kFan[6] = {2, 0, 3, 4, 1, 0};
    DrawGlowPoints(xy, alphas, 5, kFan, 6, true);
}

void cKiv_InterfaceShape::DrawGlowDiamondAt(float x, float y, float width, float height,
                                            uint32_t colour, float opacity) {
    const Values saved = s_;
    SetPosition(x, y, s_.z);
    SetSize(width, height, s_.depth);
    s_.colours[0] = colour;
    s_.opacity = opacity;
    DrawGlowDiamond();
    s_ = saved;
}

void cKiv_InterfaceShape::DrawGlowBar() {
    const float x = s_.x, y = s_.y, w = s_.width, h = s_.height;
    // c is half the length of the fully opaque middle line. Bevel is read as a fraction whatever
    // the mode: width 0.5 and bevel 0.3 give c = 0.175, leaving 0.075 to fade at each end.
    const float c = (1 - s_.bevel) * w / 2;
    const float xy[16] = {x - c, y + h / 2, x + c, y + h / 2, x - w / 2, y,     x - c,    y, x + c,
                          y,     x + w / 2, y,     x - c,     y - h / 2, x + c, y - h / 2};
    const uint8_t g = GlowAlpha();
    // Only points 3 and 4, the ends of the middle line, are opaque; the six rim points fade to 0.
    const uint8_t alphas[8] = {0, 0, 0, g, g, 0, 0, 0};
    static const uint16_t kUpper[6] = {2, 0, 3, 1, 4, 5};
    // Both strips start at the left tip, 2, end at the right tip, 5, and share the middle line, so
    // the halves join without a gap.
    static const uint16_t kLower[6] = {2, 3, 6, 4, 7, 5};
    DrawGlowPoints(xy, alphas, 8, kUpper, 6, false);
    DrawGlowPoints(xy, alphas, 8, kLower, 6, false);
}

void cKiv_InterfaceShape::DrawGlowBarAt(float x, float y, float, float width, float height,
                                        float bevel, uint32_t colour, float opacity) {
    const Values saved = s_;
    SetPosition(x, y, s_.z);
    SetSize(width, height, s_.depth);
    SetRelativeBevel(bevel);
    s_.colours[0] = colour;
    s_.opacity = opacity;
    DrawGlowBar();
    s_ = saved;
}
