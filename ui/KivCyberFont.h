// The grid vector font: text without any font file. Every glyph is a list of faces whose
// corners are points of a fixed 11 x 17 grid, drawn as flat front faces and, when the text
// has depth, extruded with sides and a back face. The faces are written at build time from
// the glyph art in ui/KivCyberFont.glyphs (tools/cyberglyphs).
//
// Grid point index = row x 11 + column; column 0..10 left to right, row 0..16 top to
// bottom; the glyph box is 1 x 1 centred on the origin, y up. Face data is seven lists of
// point indexes, each ended by 255: quads (top-left, top-right, bottom-left, bottom-right),
// triangles (counter-clockwise seen from the front), then the outline, clockwise seen from
// the front: top edges (left to right), bottom edges (right to left), left edges (upward),
// right edges (downward), slanted edges.
//
// One drawing state for the process, main thread only; the Cyber text display sets it
// before it draws.
#pragma once

#include "platform/KivGLDraw.h"

#include <cstdint>

constexpr int32_t kKivCyberGridColumns = 11;
constexpr int32_t kKivCyberGridRows = 17;
constexpr int32_t kKivCyberGridPoints = kKivCyberGridColumns * kKivCyberGridRows;
constexpr uint8_t kKivCyberListEnd = 255;
constexpr int32_t kKivCyberFaceLists = 7;
constexpr int32_t kKivCyberFirstCode = 33;
constexpr int32_t kKivCyberGlyphCount = 223; // codes 33..255

// A face of a glyph: its data at an offset of dx grid columns and dy grid rows (up).
struct KivCyberFace {
    const uint8_t* data;
    float dx, dy;
};

// One surface: front (0), sides (1) or back (2).
struct KivCyberLayer {
    uint32_t colour;  // 0xRRGGBB
    uint32_t texture; // 0: none
    float s0, t0, s1, t1;
};

struct KivCyberFontState {
    float scaleX, scaleY, depth;
    float opacity;
    KivCyberLayer layers[3];
};

// The glyph table (generated): per code from 33, a list ended by a null face, or null.
extern const KivCyberFace* const kKivCyberGlyphs[kKivCyberGlyphCount];

// Once per process (later calls do nothing): the grid, layers cleared, scale 0.1 x 0.1,
// depth 0.02, opacity 1.
void KivCyberFont_Init();
// Back to the state before the first KivCyberFont_Init (for tests).
void KivCyberFont_Reset();
void KivCyberFont_SetOpacity(float opacity);
void KivCyberFont_SetLayers(const KivCyberLayer layers[3]);
// Each value is taken only when it is >= 0.
void KivCyberFont_SetScale(float scaleX, float scaleY, float depth);
// The glyph of `character` centred at (x, y), its mid-depth at z: with depth, the sides,
// then the front, then the back; without, the front only. Nothing for codes below 33 and
// codes without a glyph.
void KivCyberFont_DrawGlyph(uint8_t character, float x, float y, float z);

const KivCyberFontState& KivCyberFont_State();
// The faces of `character`, or null.
const KivCyberFace* KivCyberFont_Glyph(uint8_t character);
// The nominal position of a grid point in the glyph box.
KivGL_Vec2 KivCyberFont_GridPoint(int32_t index);

// Where the font's primitives go: the GL utilities unless a test or benchmark records them.
struct KivCyberFontSink {
    void (*quad)(const KivGL_Vec3 v[4], const KivGL_Vec3& normal, const KivGL_Vec2 tc[4]);
    void (*triangle)(const KivGL_Vec3 v[3], const KivGL_Vec3& normal, const KivGL_Vec2 tc[3]);
    void (*colour)(uint32_t argb);
    void (*texture)(const uint32_t* name);
    void (*normalize)(bool on);
};
// Null puts the GL utilities back.
void KivCyberFont_SetSink(const KivCyberFontSink* sink);
