#include "ui/KivCyberFont.h"

#include "platform/KivGL.h"
#include "platform/KivGLTexture.h"

#include <algorithm>

namespace {

constexpr float kRow = 0.0625f; // grid rows per glyph box height: 16

struct Grid {
    bool built = false;
    float x[kKivCyberGridColumns];
    float y[kKivCyberGridRows];
};
Grid gGrid;
KivCyberFontState gState{};

// The points one face uses, placed once per face.
struct WorkPoint {
    KivGL_Vec2 pos;   // placed x, y
    KivGL_Vec2 front; // texture coordinates of layer 0
    KivGL_Vec2 back;  // of layer 2, mirrored in s
    float side;       // running outline s of layer 1
};
WorkPoint gWork[kKivCyberGridPoints];
uint32_t gStamp[kKivCyberGridPoints];
uint32_t gFaceCount = 0;

void GLNormalize(bool on) {
    static const int kOn = 1;
    KivGL_EnableNormalize(on ? &kOn : nullptr);
}
void GLTexture(const uint32_t* name) {
    KivGL_BindTexture(name);
}
constexpr KivCyberFontSink kGLSink = {KivGL_DrawTexturedQuad, KivGL_DrawTriangle,
                                      KivGL_SetColorArgb, GLTexture, GLNormalize};
const KivCyberFontSink* gSink = &kGLSink;

void BuildGrid() {
    // Single-precision stepping from -0.3, as the glyph data was measured against.
    gGrid.x[0] = -0.5f;
    gGrid.x[1] = -0.4f;
    gGrid.x[2] = -0.3f;
    for (int c = 3; c < kKivCyberGridColumns; ++c) gGrid.x[c] = gGrid.x[c - 1] + 0.1f;
    for (int r = 0; r < kKivCyberGridRows; ++r) gGrid.y[r] = 0.5f - kRow * float(r);
    gGrid.built = true;
}

// The seven lists of a face.
struct FaceLists {
    const uint8_t* list[kKivCyberFaceLists];
    int32_t length[kKivCyberFaceLists];
};
FaceLists SplitFace(const uint8_t* data) {
    FaceLists f;
    for (int i = 0; i < kKivCyberFaceLists; ++i) {
        f.list[i] = data;
        while (*data != kKivCyberListEnd) ++data;
        f.length[i] = int32_t(data - f.list[i]);
        ++data;
    }
    return f;
}

uint32_t Argb(const KivCyberLayer& layer) {
    const float alpha = std::clamp(gState.opacity, 0.0f, 1.0f) * 255;
    return (uint32_t(alpha) << 24) | (layer.colour & 0xFFFFFF);
}

void UseLayer(int n) {
    gSink->colour(Argb(gState.layers[n]));
    gSink->texture(&gState.layers[n].texture);
}

// Places every point the face uses into the work table.
void PlacePoints(const FaceLists& f, const KivCyberFace& face, float x, float y) {
    const float sx = gState.scaleX, sy = gState.scaleY;
    const float a = sy != 0 ? sx / sy : 0;
    const float x0 = x + sx * face.dx / 10, y0 = y + sy * face.dy * kRow;
    const float ox = face.dx / 10, oy = face.dy * kRow;
    const KivCyberLayer &l0 = gState.layers[0], &l1 = gState.layers[1], &l2 = gState.layers[2];
    ++gFaceCount;
    for (int i = 0; i < kKivCyberFaceLists; ++i) {
        for (int32_t k = 0; k < f.length[i]; ++k) {
            const uint8_t p = f.list[i][k];
            if (p >= kKivCyberGridPoints || gStamp[p] == gFaceCount) continue;
            gStamp[p] = gFaceCount;
            const float px = gGrid.x[p % kKivCyberGridColumns];
            const float py = gGrid.y[p / kKivCyberGridColumns];
            const float C = px + 0.5f, D = 0.5f - py;
            WorkPoint& w = gWork[p];
            w.pos = {sx * px + x0, sy * py + y0};
            w.front = {l0.s0 + (l0.s1 - l0.s0) * a * (C + ox), l0.t0 + (l0.t1 - l0.t0) * (D + oy)};
            w.back = {l2.s1 + (l2.s0 - l2.s1) * a * (C - ox), l2.t0 + (l2.t1 - l2.t0) * (D + oy)};
            w.side = l1.s0 + (l1.s1 - l1.s0) * (a * C + D + ox + oy);
        }
    }
}

// One side quad per edge of a list. Horizontal and vertical edges take b at a's height or
// a's x; slanted ones get their normal from the edge itself.
void DrawSides(const uint8_t* list, int32_t length, int kind, float zf, float zb) {
    static const KivGL_Vec3 kNormals[4] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    const KivCyberLayer& l1 = gState.layers[1];
    const float tFront =
        gState.scaleY != 0 ? l1.t0 + (l1.t1 - l1.t0) * gState.depth / gState.scaleY : l1.t0;
    for (int32_t k = 0; k + 1 < length; k += 2) {
        const WorkPoint &a = gWork[list[k]], &b = gWork[list[k + 1]];
        KivGL_Vec2 bp = b.pos;
        if (kind < 2)
            bp.v = a.pos.v;
        else if (kind < 4)
            bp.u = a.pos.u;
        const KivGL_Vec3 v[4] = {
            {a.pos.u, a.pos.v, zb}, {bp.u, bp.v, zb}, {a.pos.u, a.pos.v, zf}, {bp.u, bp.v, zf}};
        const KivGL_Vec2 tc[4] = {
            {a.side, l1.t0}, {b.side, l1.t0}, {a.side, tFront}, {b.side, tFront}};
        const KivGL_Vec3 n =
            kind < 4 ? kNormals[kind] : KivGL_Vec3{-(bp.v - a.pos.v), bp.u - a.pos.u, 0};
        gSink->quad(v, n, tc);
    }
}

void DrawQuadsAndTriangles(const FaceLists& f, float z, bool back) {
    const KivGL_Vec3 normal = {0, 0, back ? -1.0f : 1.0f};
    auto corner = [&](uint8_t p, KivGL_Vec3* v, KivGL_Vec2* tc) {
        *v = {gWork[p].pos.u, gWork[p].pos.v, z};
        *tc = back ? gWork[p].back : gWork[p].front;
    };
    // Seen from behind, left and right swap: the mirror keeps the faces facing out.
    static const int kFront4[4] = {0, 1, 2, 3}, kBack4[4] = {1, 0, 3, 2};
    static const int kFront3[3] = {0, 1, 2}, kBack3[3] = {0, 2, 1};
    const int* order4 = back ? kBack4 : kFront4;
    const int* order3 = back ? kBack3 : kFront3;
    for (int32_t k = 0; k + 3 < f.length[0]; k += 4) {
        KivGL_Vec3 v[4];
        KivGL_Vec2 tc[4];
        for (int i = 0; i < 4; ++i) corner(f.list[0][k + order4[i]], &v[i], &tc[i]);
        gSink->quad(v, normal, tc);
    }
    for (int32_t k = 0; k + 2 < f.length[1]; k += 3) {
        KivGL_Vec3 v[3];
        KivGL_Vec2 tc[3];
        for (int i = 0; i < 3; ++i) corner(f.list[1][k + order3[i]], &v[i], &tc[i]);
        gSink->triangle(v, normal, tc);
    }
}

} // namespace

void KivCyberFont_Init() {
    if (gGrid.built) return;
    BuildGrid();
    gState = {};
    gState.scaleX = gState.scaleY = 0.1f;
    gState.depth = 0.02f;
    gState.opacity = 1;
}

void KivCyberFont_Reset() {
    gGrid = {};
    gState = {};
    gSink = &kGLSink;
}

void KivCyberFont_SetOpacity(float opacity) {
    gState.opacity = opacity;
}

void KivCyberFont_SetLayers(const KivCyberLayer layers[3]) {
    std::copy(layers, layers + 3, gState.layers);
}

void KivCyberFont_SetScale(float scaleX, float scaleY, float depth) {
    if (scaleX >= 0) gState.scaleX = scaleX;
    if (scaleY >= 0) gState.scaleY = scaleY;
    if (depth >= 0) gState.depth = depth;
}

const KivCyberFontState& KivCyberFont_State() {
    return gState;
}

const KivCyberFace* KivCyberFont_Glyph(uint8_t character) {
    if (character < kKivCyberFirstCode) return nullptr;
    return kKivCyberGlyphs[character - kKivCyberFirstCode];
}

KivGL_Vec2 KivCyberFont_GridPoint(int32_t index) {
    if (!gGrid.built) BuildGrid();
    if (index < 0 || index >= kKivCyberGridPoints) return {0, 0};
    return {gGrid.x[index % kKivCyberGridColumns], gGrid.y[index / kKivCyberGridColumns]};
}

void KivCyberFont_SetSink(const KivCyberFontSink* sink) {
    gSink = sink ? sink : &kGLSink;
}

void KivCyberFont_DrawGlyph(uint8_t character, float x, float y, float z) {
    const KivCyberFace* faces = KivCyberFont_Glyph(character);
    if (!faces) return;
    if (!gGrid.built) BuildGrid();
    const float d = gState.depth;
    const float zf = z + d / 2, zb = z - d / 2;
    for (const KivCyberFace* face = faces; face->data; ++face) {
        const FaceLists f = SplitFace(face->data);
        PlacePoints(f, *face, x, y);
        if (d != 0) {
            UseLayer(1);
            for (int kind = 0; kind < 4; ++kind)
                DrawSides(f.list[2 + kind], f.length[2 + kind], kind, zf, zb);
            if (f.length[6]) {
                gSink->normalize(true);
                DrawSides(f.list[6], f.length[6], 4, zf, zb);
                gSink->normalize(false);
            }
        }
        UseLayer(0);
        DrawQuadsAndTriangles(f, zf, false);
        if (d != 0) {
            UseLayer(2);
            DrawQuadsAndTriangles(f, zb, true);
        }
    }
}
