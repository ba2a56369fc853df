// A recording sink for the vector font: every primitive, colour, texture and normalize
// switch it is handed, in order, so tests see what DrawGlyph would send to GL.
#pragma once

#include "ui/KivCyberFont.h"

#include <vector>

struct KivCyberRecord {
    enum Kind { kQuad, kTriangle, kColour, kTexture, kNormalize } kind;
    KivGL_Vec3 v[4];
    KivGL_Vec3 normal;
    KivGL_Vec2 tc[4];
    uint32_t value; // colour, texture name or normalize flag
};

inline std::vector<KivCyberRecord>& KivCyberRecords() {
    static std::vector<KivCyberRecord> records;
    return records;
}

inline const KivCyberFontSink* KivCyberRecorder() {
    static const KivCyberFontSink sink = {
        [](const KivGL_Vec3 v[4], const KivGL_Vec3& n, const KivGL_Vec2 tc[4]) {
            KivCyberRecord r{KivCyberRecord::kQuad,
                             {v[0], v[1], v[2], v[3]},
                             n,
                             {tc[0], tc[1], tc[2], tc[3]},
                             0};
            KivCyberRecords().push_back(r);
        },
        [](const KivGL_Vec3 v[3], const KivGL_Vec3& n, const KivGL_Vec2 tc[3]) {
            KivCyberRecord r{
                KivCyberRecord::kTriangle, {v[0], v[1], v[2], {}}, n, {tc[0], tc[1], tc[2], {}}, 0};
            KivCyberRecords().push_back(r);
        },
        [](uint32_t argb) {
            KivCyberRecords().push_back({KivCyberRecord::kColour, {}, {}, {}, argb});
        },
        [](const uint32_t* name) {
            KivCyberRecords().push_back({KivCyberRecord::kTexture, {}, {}, {}, name ? *name : 0});
        },
        [](bool on) {
            KivCyberRecords().push_back({KivCyberRecord::kNormalize, {}, {}, {}, on ? 1u : 0u});
        },
    };
    return &sink;
}

// Only the primitives of a recording.
inline std::vector<KivCyberRecord> KivCyberPrimitives() {
    std::vector<KivCyberRecord> out;
    for (const KivCyberRecord& r : KivCyberRecords())
        if (r.kind == KivCyberRecord::kQuad || r.kind == KivCyberRecord::kTriangle)
            out.push_back(r);
    return out;
}
