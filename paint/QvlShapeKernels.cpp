// The coverage functions and the paint kernels of the shapes and fills. Each walks its piece
// row by row in bands of the worker pool; a row's values depend only on its own row number,
// so the bands may run anywhere.
#include "paint/QvlToolSelectionShapes.h"
#include "paint/QvlToolShapes.h"

#include "picture/QvlPool.h"

#include <cmath>

namespace {

// f(row, first word of the row) for every row of a piece, in bands.
template <typename T, typename F>
void ForEachRow(T* first, int32_t count, int32_t rows, int32_t rowGap, int32_t components, F&& f) {
    if (count <= 0 || rows <= 0) return;
    // Counts T values, not pixels, and is 64-bit so that the product with r cannot overflow on a
    // large piece.
    const int64_t pitch = (int64_t(count) + rowGap) * components;
    QvlPool_ForEachBand(rows, count, [&](int64_t r0, int64_t r1) {
        for (int64_t r = r0; r < r1; ++r) f(int32_t(r), first + r * pitch);
    });
}

// An infinite product comes out as 1, so an infinite edge factor gives a hard edge.
inline float Min1(float v) {
    return v < 1.0f ? v : 1.0f;
}
inline float Pos(float v) {
    return v > 0.0f ? v : 0.0f;
}

// Takes four samples, a quarter step to either side on both axes, and averages how deep they lie
// inside R as a share of R. The result is a ramp from near 1 at the centre to 0 at the rim, not
// yet an edge: with R = 10 and four samples at distance 5 it is 20 / 40 = 0.5, which an edge
// factor of 4 later turns into full cover.
template <bool Ellipse> void Coverage(const QvlShapeCoverageRecord* r) {
    const float R = r->radius, qx = r->xStep * 0.25f, qy = r->yStep * 0.25f, x0 = r->x0,
                xs = r->xStep, div = 4.0f * R;
    const int32_t n = r->count;
    ForEachRow(r->out, n, r->rows, r->rowGap, 1, [&](int32_t row, float* out) {
        const float y = r->y0 + float(row) * r->yStep;
        const float ya = y - qy, yb = y + qy;
        const float ay = std::fabs(ya), by = std::fabs(yb);
        for (int32_t i = 0; i < n; ++i) {
            const float x = x0 + float(i) * xs;
            const float xa = x - qx, xb = x + qx;
            float d0, d1, d2, d3;
            if constexpr (Ellipse) {
                d0 = std::sqrt(xa * xa + ya * ya), d1 = std::sqrt(xb * xb + ya * ya);
                d2 = std::sqrt(xa * xa + yb * yb), d3 = std::sqrt(xb * xb + yb * yb);
            } else {
                // The larger axis distance makes the outline a square in these scaled coordinates;
                // unequal steps stretch it to a rectangle.
                const float ax = std::fabs(xa), bx = std::fabs(xb);
                d0 = ax > ay ? ax : ay, d1 = bx > ay ? bx : ay;
                d2 = ax > by ? ax : by, d3 = bx > by ? bx : by;
            }
            const float v = Min1((Pos(R - d0) + Pos(R - d1) + Pos(R - d2) + Pos(R - d3)) / div);
            // Keeps the larger value, so overlapping pieces join without adding up; out must hold
            // coverage values before the call.
            out[i] = v > out[i] ? v : out[i];
        }
    });
}

// The colour a kernel lays at raw coverage c.
struct OneColor {
    const float* p;
    void At(float, float* rgb) const { rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2]; }
};
struct TwoColors {
    const float *p, *o;
    // c is the raw ramp, before the edge factor, so the blend runs from o at the rim to p at the
    // centre.
    void At(float c, float* rgb) const {
        for (int32_t i = 0; i < 3; ++i) rgb[i] = p[i] * c + o[i] * (1.0f - c);
    }
};
struct ThreeColors {
    const float *p, *in, *o;
    void At(float c, float* rgb) const {
        // The middle colour is reached at c = 0.5: c = 0.75 gives s = 1.5, half p and half in, and
        // c = 0.25 gives half in and half o.
        const float s = 2.0f * c;
        if (s > 1.0f)
            for (int32_t i = 0; i < 3; ++i) rgb[i] = p[i] * (s - 1.0f) + in[i] * (2.0f - s);
        else
            for (int32_t i = 0; i < 3; ++i) rgb[i] = in[i] * s + o[i] * (1.0f - s);
    }
};

template <typename Color> void Paint(const QvlCoverageKernelRecord* r, const Color& color) {
    const float k = r->edgeFactor, strength = r->strength;
    const int32_t n = r->count, pitch = n + r->rowGap;
    ForEachRow(r->pixels, n, r->rows, r->rowGap, 4, [&](int32_t row, float* px) {
        const int64_t at = int64_t(row) * pitch;
        // The old colour comes from the backup, so painting a piece again does not lay paint over
        // its own paint.
        const float* b = r->backup + at * 4;
        const float* cov = r->coverage + at;
        const float* m = r->mask ? r->mask + at : nullptr;
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            if (!(c > 0.0f)) continue; // also -0.0, and an infinite k times 0
            float t = Min1(k * c) * strength;
            if (m) t *= 1.0f - m[i];
            const float* o = b + 4 * i;
            const float a = (1.0f - t) * o[3] + t;
            if (!(a > 0.0f)) continue;
            // Colours are not multiplied by alpha, so the new colour's share is t / a: t = 0.5
            // over alpha 0.5 gives a = 0.75 and w = 2/3.
            const float w = t / a;
            float rgb[3];
            color.At(c, rgb);
            float* l = px + 4 * i;
            for (int32_t j = 0; j < 3; ++j) l[j] = (1.0f - w) * o[j] + w * rgb[j];
            l[3] = a;
        }
    });
}

} // namespace

void QvlShape_RectCoverage(const QvlShapeCoverageRecord* record) {
    Coverage<false>(record);
}

void QvlShape_EllipseCoverage(const QvlShapeCoverageRecord* record) {
    Coverage<true>(record);
}

void QvlShape_NoCoverage(const QvlShapeCoverageRecord*) {}

// A kernel without its colours paints nothing.
void QvlShape_PaintOneColor(const QvlCoverageKernelRecord* r) {
    const float* const* c = r->context->colors;
    if (c[kQvlColorPaint]) Paint(r, OneColor{c[kQvlColorPaint]});
}

void QvlShape_PaintTwoColors(const QvlCoverageKernelRecord* r) {
    const float* const* c = r->context->colors;
    if (c[kQvlColorPaint] && c[kQvlColorOuterEdge])
        Paint(r, TwoColors{c[kQvlColorPaint], c[kQvlColorOuterEdge]});
}

void QvlShape_PaintThreeColors(const QvlCoverageKernelRecord* r) {
    const float* const* c = r->context->colors;
    if (c[kQvlColorPaint] && c[kQvlColorInnerEdge] && c[kQvlColorOuterEdge])
        Paint(r, ThreeColors{c[kQvlColorPaint], c[kQvlColorInnerEdge], c[kQvlColorOuterEdge]});
}

// Modes 0 and 1 lower the selection to 1 - g, mode 2 raises it to g and mode 3 raises it to 1 - g.
// With g = 0.3 that is min(sel, 0.7), max(sel, 0.3) and max(sel, 0.7). Unlike in Paint, pixels
// without coverage count too: mode 3 sets them to 1.
void QvlShape_MergeIntoSelection(const QvlCoverageKernelRecord* r) {
    const int32_t mode = r->context->selectionMode;
    if (mode < 0 || mode > 3) return;
    const float k = r->edgeFactor;
    const int32_t n = r->count, pitch = n + r->rowGap;
    ForEachRow(r->pixels, n, r->rows, r->rowGap, 1, [&](int32_t row, float* sel) {
        const float* cov = r->coverage + int64_t(row) * pitch;
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            const float g = c > 0.0f ? Min1(k * c) : 0.0f;
            const float v = mode == 2 ? g : 1.0f - g;
            const bool take = mode == 0 || mode == 1 ? v < sel[i] : v > sel[i];
            sel[i] = take ? v : sel[i];
        }
    });
}
