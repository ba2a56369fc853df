/*
 * Sends triangles and quads to OpenGL in immediate mode and sets up client arrays for the array
 * draws. The immediate-mode primitives end in one of two templates: DrawTextured, which follows
 * the bound-texture cache, or DrawColored, which unbinds the texture for the draw and calls a
 * colour setter per vertex. Both walk an index table, so callers index positions, coordinates and
 * colours by corner. The array setters and switches must run before the strip and fan draws that
 * read them.
 */
#include "platform/KivGLDraw.h"

#include "platform/KivGL.h"
#include "host/HostGL.h"

namespace {
constexpr KivGL_Vec3 kFacing = {0, 0, 1};
constexpr int kQuadOrder[4] = {0, 1, 3, 2}; // clockwise seen from +z
constexpr int kTriangleOrder[3] = {0, 2, 1};

// Draws untextured for its lifetime without touching the bound-texture cache.
class TexturingSuspended {
public:
    // The name comes from the cache, not from GL, so the cache must be accurate here. It keeps its
    // value, which lets the destructor restore the same texture.
    TexturingSuspended() : bound_(KivGL_GetBoundTexture()) {
        if (bound_) glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~TexturingSuspended() {
        if (bound_) glBindTexture(GL_TEXTURE_2D, bound_);
    }

private:
    uint32_t bound_;
};

void Vertex(const KivGL_Vec3& v) {
    glVertex3f(v.x, v.y, v.z);
}
void Normal(const KivGL_Vec3& n) {
    glNormal3f(n.x, n.y, n.z);
}

template <int N>
void DrawTextured(GLenum mode, const int (&order)[N], const KivGL_Vec3* v, const KivGL_Vec3& n,
                  const KivGL_Vec2* tc) {
    // With no texture bound, `tc` is never read.
    const bool textured = KivGL_GetBoundTexture() != 0;
    glBegin(mode);
    Normal(n);
    for (int i : order) {
        // glVertex captures the current coordinate, so the coordinate has to be sent first.
        if (textured) glTexCoord2f(tc[i].u, tc[i].v);
        Vertex(v[i]);
    }
    glEnd();
}

template <int N>
void DrawColored(GLenum mode, const int (&order)[N], const KivGL_Vec3* v, const KivGL_Vec3& n,
                 const uint32_t* colors, void (*setColor)(uint32_t)) {
    // Built before glBegin and destroyed after glEnd, because GL rejects a texture bind between
    // the two.
    TexturingSuspended untextured;
    glBegin(mode);
    Normal(n);
    for (int i : order) {
        setColor(colors[i]);
        Vertex(v[i]);
    }
    glEnd();
}
} // namespace

void KivGL_DrawTriangle(const KivGL_Vec3 v[3], const KivGL_Vec3& normal, const KivGL_Vec2 tc[3]) {
    DrawTextured(GL_TRIANGLES, kTriangleOrder, v, normal, tc);
}

void KivGL_DrawColoredTriangle(const KivGL_Vec3 v[3], const KivGL_Vec3& normal,
                               const uint32_t argb[3]) {
    DrawColored(GL_TRIANGLES, kTriangleOrder, v, normal, argb, KivGL_SetColorArgb);
}

void KivGL_DrawTexturedQuad(const KivGL_Vec3 v[4], const KivGL_Vec3& normal,
                            const KivGL_Vec2 tc[4]) {
    DrawTextured(GL_QUADS, kQuadOrder, v, normal, tc);
}

void KivGL_DrawQuadFullTextureWithNormal(const KivGL_Vec3 v[4], const KivGL_Vec3& normal) {
    // On a 256-texel side the inset is a quarter of a texel.
    constexpr float lo = 1.0f / 1024, hi = 1023.0f / 1024;
    // Indexed by corner: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    const KivGL_Vec2 tc[4] = {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}};
    DrawTextured(GL_QUADS, kQuadOrder, v, normal, tc);
}

void KivGL_DrawQuadFullTexture(const KivGL_Vec3 v[4]) {
    KivGL_DrawQuadFullTextureWithNormal(v, kFacing);
}

void KivGL_DrawColoredQuad(const KivGL_Vec3 v[4], const KivGL_Vec3& normal,
                           const uint32_t argb[4]) {
    DrawColored(GL_QUADS, kQuadOrder, v, normal, argb, KivGL_SetColorArgb);
}

void KivGL_DrawColoredQuadRgb(const KivGL_Vec3 v[4], const KivGL_Vec3& normal,
                              const uint32_t rgb[4]) {
    DrawColored(GL_QUADS, kQuadOrder, v, normal, rgb, KivGL_SetColorRgb);
}

void KivGL_DrawColoredQuadRgbFacing(const KivGL_Vec3 v[4], const uint32_t rgb[4]) {
    KivGL_DrawColoredQuadRgb(v, kFacing, rgb);
}

void KivGL_DrawFlatQuad(const KivGL_Vec3 v[4], const KivGL_Vec3& normal, uint32_t rgb) {
    const uint32_t colors[4] = {rgb, rgb, rgb, rgb};
    DrawColored(GL_QUADS, kQuadOrder, v, normal, colors, KivGL_SetColorRgb);
}

void KivGL_DrawFlatQuadFacing(const KivGL_Vec3 v[4], uint32_t rgb) {
    KivGL_DrawFlatQuad(v, kFacing, rgb);
}

void KivGL_SetColorArgb(uint32_t argb) {
    // The casts keep the low eight bits of each shift: 0x80FF4000 gives red 255, green 64, blue 0,
    // alpha 128.
    glColor4ub(GLubyte(argb >> 16), GLubyte(argb >> 8), GLubyte(argb), GLubyte(argb >> 24));
}

void KivGL_SetColorRgb(uint32_t rgb) {
    glColor4ub(GLubyte(rgb >> 16), GLubyte(rgb >> 8), GLubyte(rgb), 255);
}

void KivGL_SetNormalZ() {
    glNormal3f(0, 0, 1);
}

void KivGL_SetVertexArray(const float* vertices) {
    // GL keeps the pointer and reads the floats at draw time, so the array must outlive the draws
    // that use it. The same holds for the two setters below.
    glVertexPointer(2, GL_FLOAT, 0, vertices);
}
void KivGL_SetTexCoordArray(const float* coords) {
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
}
void KivGL_SetColorArray(const uint8_t* colors) {
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
}

void KivGL_EnableTexCoordArray(int32_t flag) {
    // Only the low byte of the flag counts: 0x100 switches the array off.
    if (flag & 0xFF)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void KivGL_EnableColorArray(int32_t flag) {
    if (flag & 0xFF)
        glEnableClientState(GL_COLOR_ARRAY);
    else
        glDisableClientState(GL_COLOR_ARRAY);
}

void KivGL_DrawStrip(int32_t count, int32_t first) {
    // The parameters come in the opposite order to glDrawArrays: count first, then the first
    // vertex.
    glDrawArrays(GL_TRIANGLE_STRIP, first, count);
}

void KivGL_DrawIndexedFan(int32_t count, const uint16_t* indices) {
    // `count` is the number of indices, not of triangles: n indices make n - 2 triangles. The
    // indices are 16 bits wide, so they reach vertices 0 to 65535.
    glDrawElements(GL_TRIANGLE_FAN, count, GL_UNSIGNED_SHORT, indices);
}

void KivGL_DrawIndexedStrip(int32_t count, const uint16_t* indices) {
    glDrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_SHORT, indices);
}
