// The coverage of one dab: the quarter of the tip read from the distance table through the
// fall-off and the profile curve, mirrored into the whole square and moved by the dab's
// sub-pixel offset (rows first, then columns). With sub-pixel placement this runs for every
// dab, so the profiled quarter is kept while nothing it depends on changes and the mirror
// and both shifts are one pass of plain row loops.
#include "paint/QvlTipGeometry.h"

#include "paint/QvlToolBox.h"

#include <algorithm>
#include <cstring>

namespace {

// What the profiled quarters depend on besides the table's contents.
struct QuarterKey {
    const void* table;
    int32_t tableWidth, baseWidth;
    float scale, edgeFactor, profile, strength;
    uint8_t shade;
    bool operator==(const QuarterKey&) const = default;
};

// The scratch block: the key, the two quarters (coverage, shade), one mirrored row and two
// shifted rows.
struct Scratch {
    QuarterKey key;
    float* coverageQuarter;
    float* shadeQuarter;
    float* mirrored; // baseWidth + 2: a zero on each side
    float* rowA;
    float* rowB;
};

// The key sits in front of the floats, which start 16-byte aligned.
constexpr uint32_t kHeaderBytes = 64;
static_assert(sizeof(QuarterKey) <= kHeaderBytes);

uint64_t ScratchFloats(int32_t g, int32_t ng) {
    return 2u * uint64_t(ng) * uint64_t(ng) + uint64_t(g + 2) + 2u * uint64_t(g + 1);
}

bool TakeScratch(QvlTipGeometry* tip, int32_t g, int32_t ng, Scratch* s) {
    const uint64_t bytes = kHeaderBytes + ScratchFloats(g, ng) * sizeof(float);
    if (bytes > kKivHandleMaxSize) return false;
    if (!tip->quarter || KivHandle_GetSize(tip->quarter) < bytes) {
        KivHandle_Free(&tip->quarter);
        tip->quarter = KivHandle_AllocZeroed(uint32_t(bytes)); // a zero key matches no tip
        if (!tip->quarter) return false;
    }
    uint8_t* base = KivHandle_Ptr<uint8_t>(tip->quarter);
    std::memcpy(&s->key, base, sizeof s->key);
    float* f = reinterpret_cast<float*>(base + kHeaderBytes);
    s->coverageQuarter = f;
    s->shadeQuarter = f + ng * ng;
    s->mirrored = s->shadeQuarter + ng * ng;
    s->rowA = s->mirrored + g + 2;
    s->rowB = s->rowA + g + 1;
    return true;
}

// The fall-off through one of the three profile curves, times the strength.
template <int Curve>
void ProfileRow(const float* d, int32_t n, float q, float k, float m, float strength, float* out) {
    for (int32_t j = 0; j < n; ++j) {
        const float t = 1.0f - d[j] * q;
        const float lin = (t > 0.0f ? t : 0.0f) * k;
        float c;
        if constexpr (Curve == 0) {
            c = std::min(1.0f, lin);
        } else if constexpr (Curve == 1) {
            const float b = std::min(1.0f, lin);
            c = b * (1.0f - m) + (1.0f - (1.0f - b) * (1.0f - b)) * m;
        } else {
            const float b = lin;
            const float b2 = b * (1.0f - m) + b * b * m;
            c = b2 < 0.8f ? b2 * (1.0f - m) + 0.64f * b2 * m : b2 * (1.0f - m) + b2 * b2 * b2 * m;
            c = std::min(1.0f, c);
        }
        out[j] = c * strength;
    }
}

void ShadeRow(const float* d, int32_t n, float q, float* out) {
    for (int32_t j = 0; j < n; ++j) {
        const float t = 1.0f - d[j] * q;
        out[j] = t > 0.0f ? t : 0.0f;
    }
}

void FillQuarters(const QvlTipGeometry* tip, const float* table, int32_t nA, int32_t o, int32_t ng,
                  float q, const Scratch& s) {
    const float p = tip->profile, k = tip->edgeFactor, st = tip->strength;
    for (int32_t i = 0; i < ng; ++i) {
        const float* d = table + int64_t(o + i) * nA + o;
        float* out = s.coverageQuarter + i * ng;
        if (p == 0.5f)
            ProfileRow<0>(d, ng, q, k, 0.0f, st, out);
        else if (p > 0.5f)
            ProfileRow<1>(d, ng, q, k, 2.0f * (p - 0.5f), st, out);
        else
            ProfileRow<2>(d, ng, q, k, 1.0f - 2.0f * p, st, out);
        if (tip->usesShadeMap) ShadeRow(d, ng, q, s.shadeQuarter + i * ng);
    }
}

// Row r of the g x g square, moved right by f into `out` (g + 1 wide) when shifted.
void SpreadRow(const float* quarter, int32_t ng, int32_t g, int32_t r, bool shifted, float f,
               float* mirrored, float* out) {
    const float* q = quarter + (r < ng ? r : g - 1 - r) * ng;
    if (!shifted) {
        std::memcpy(out, q, size_t(ng) * sizeof(float));
        for (int32_t j = ng; j < g; ++j) out[j] = q[g - 1 - j];
        return;
    }
    // mirrored[1 + j] is the square's column j; old[-1] and old[g] are 0.
    mirrored[0] = mirrored[g + 1] = 0.0f;
    std::memcpy(mirrored + 1, q, size_t(ng) * sizeof(float));
    for (int32_t j = ng; j < g; ++j) mirrored[1 + j] = q[g - 1 - j];
    const float keep = 1.0f - f;
    for (int32_t i = 0; i <= g; ++i) out[i] = keep * mirrored[i + 1] + f * mirrored[i];
}

// The whole map (width x height) from a quarter: mirrored, then moved by the offsets.
void Spread(const float* quarter, const QvlTipGeometry* tip, const Scratch& s, float* out) {
    const int32_t g = tip->baseWidth, ng = (g + 1) / 2, w = tip->width;
    const bool sx = tip->width != g, sy = tip->height != g;
    const float fx = tip->offsetX < 0.0f ? tip->offsetX + 1.0f : tip->offsetX;
    const float fy = tip->offsetY < 0.0f ? tip->offsetY + 1.0f : tip->offsetY;
    if (!sy) {
        for (int32_t r = 0; r < g; ++r)
            SpreadRow(quarter, ng, g, r, sx, fx, s.mirrored, out + r * w);
        return;
    }
    // Columns: new[r] = (1 - f) old[r] + f old[r - 1], with old[-1] and old[g] 0.
    float* prev = s.rowA;
    float* cur = s.rowB;
    std::fill(prev, prev + w, 0.0f);
    const float keep = 1.0f - fy;
    for (int32_t r = 0; r <= g; ++r) {
        if (r < g)
            SpreadRow(quarter, ng, g, r, sx, fx, s.mirrored, cur);
        else
            std::fill(cur, cur + w, 0.0f);
        float* o = out + int64_t(r) * w;
        for (int32_t i = 0; i < w; ++i) o[i] = keep * cur[i] + fy * prev[i];
        std::swap(prev, cur);
    }
}

} // namespace

bool BuildTipCoverage(cKiv_ToolBox* box, QvlTipGeometry* tip) {
    if (!box || !ComputeTipGeometry(tip, true)) return false;
    const int32_t g = tip->baseWidth;
    KivHandle* table = (g & 1) ? &box->tipTableOdd : &box->tipTableEven;
    int32_t* tableWidth = (g & 1) ? &box->tipTableOddWidth : &box->tipTableEvenWidth;
    if (!*table || *tableWidth < g) {
        *tableWidth = 0;
        if (!BuildTipDistanceTable(table, g)) return false;
        *tableWidth = g;
    }
    const int32_t a = *tableWidth, nA = (a + 1) / 2, ng = (g + 1) / 2;
    Scratch s;
    if (!TakeScratch(tip, g, ng, &s)) return false;
    const float q = float(a) / tip->extent;
    const QuarterKey key = {KivHandle_Ptr<void>(*table),
                            a,
                            g,
                            q,
                            tip->edgeFactor,
                            tip->profile,
                            tip->strength,
                            tip->usesShadeMap};
    if (!(s.key == key)) {
        FillQuarters(tip, KivHandle_Ptr<float>(*table), nA, (a - g) / 2, ng, q, s);
        std::memcpy(KivHandle_Ptr<void>(tip->quarter), &key, sizeof key);
    }
    Spread(s.coverageQuarter, tip, s, KivHandle_Ptr<float>(tip->coverage));
    if (tip->usesShadeMap) Spread(s.shadeQuarter, tip, s, KivHandle_Ptr<float>(tip->shadeMap));
    return true;
}
