// Drawing primitives: immediate-mode triangles and quads, colours from packed words, and
// the vertex, colour and texture-coordinate arrays with their draws.
//
// Vertex orders are part of the contract (front faces are clockwise, back faces culled): a
// quad's corners are given row by row (0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right) and sent 0, 1, 3, 2; a triangle is sent 0, 2, 1, so it faces the viewer when
// its corners are given counter-clockwise. Texture coordinates are sent only while the
// bound-texture cache holds a texture. The coloured and flat primitives draw untextured and
// leave the bound texture as it was. No checks: callers pass arrays of the stated lengths.
#pragma once

#include <cstdint>

struct KivGL_Vec3 {
    float x, y, z;
};
struct KivGL_Vec2 {
    float u, v;
};

void KivGL_DrawTriangle(const KivGL_Vec3 v[3], const KivGL_Vec3& normal, const KivGL_Vec2 tc[3]);
void KivGL_DrawColoredTriangle(const KivGL_Vec3 v[3], const KivGL_Vec3& normal,
                               const uint32_t argb[3]);
void KivGL_DrawTexturedQuad(const KivGL_Vec3 v[4], const KivGL_Vec3& normal,
                            const KivGL_Vec2 tc[4]);
// The whole texture, inset by 1/1024 so that no edge texel of a neighbour bleeds in.
void KivGL_DrawQuadFullTextureWithNormal(const KivGL_Vec3 v[4], const KivGL_Vec3& normal);
void KivGL_DrawQuadFullTexture(const KivGL_Vec3 v[4]);
void KivGL_DrawColoredQuad(const KivGL_Vec3 v[4], const KivGL_Vec3& normal, const uint32_t argb[4]);
void KivGL_DrawColoredQuadRgb(const KivGL_Vec3 v[4], const KivGL_Vec3& normal,
                              const uint32_t rgb[4]);
void KivGL_DrawColoredQuadRgbFacing(const KivGL_Vec3 v[4], const uint32_t rgb[4]);
void KivGL_DrawFlatQuad(const KivGL_Vec3 v[4], const KivGL_Vec3& normal, uint32_t rgb);
void KivGL_DrawFlatQuadFacing(const KivGL_Vec3 v[4], uint32_t rgb);

// Current colour from 0xAARRGGBB, or opaque from 0x??RRGGBB; current normal (0, 0, 1).
void KivGL_SetColorArgb(uint32_t argb);
void KivGL_SetColorRgb(uint32_t rgb);
void KivGL_SetNormalZ();

// Arrays, tightly packed: two floats per vertex and per texture coordinate, four bytes
// R, G, B, A per colour. The vertex array is switched on by the default state.
void KivGL_SetVertexArray(const float* vertices);
void KivGL_SetTexCoordArray(const float* coords);
void KivGL_SetColorArray(const uint8_t* colors);
void KivGL_EnableTexCoordArray(int32_t flag);
void KivGL_EnableColorArray(int32_t flag);
void KivGL_DrawStrip(int32_t count, int32_t first);
void KivGL_DrawIndexedFan(int32_t count, const uint16_t* indices);
void KivGL_DrawIndexedStrip(int32_t count, const uint16_t* indices);
