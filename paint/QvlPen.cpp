// The pens: their tool records, tips and kernels. Each kernel walks its piece row by row;
// a pixel whose gate value (the coverage, or the shade for the gradient pens) is not above
// the work map's is left alone, otherwise the gate value goes into the work map and the
// pixel is rewritten from the backup.
#include "paint/QvlPen.h"

#include "foundation/KivRandom.h"
#include "paint/QvlDab.h"
#include "picture/QvlBlend.h"

namespace {

using V4 = float __attribute__((vector_size(16)));
using M4 = int32_t __attribute__((vector_size(16)));

// The paint colour laid over the backup at weight c: a = (1 - c) O.a + c, and the colour
// mixed by c / a. Not written when a is not above 0. Four pixels at a time: the gate, the
// alpha and the one division in lanes (each lane the scalar arithmetic), so that the runs a
// stroke has already covered, where every gate fails, cost one compare.
void LayOverRow(QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov, float* map, int32_t n,
                const float* color) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        V4 c, m;
        __builtin_memcpy(&c, cov + i, sizeof c);
        __builtin_memcpy(&m, map + i, sizeof m);
        const M4 pass = c > m;
        if (!(pass[0] | pass[1] | pass[2] | pass[3])) continue;
        const V4 kept = V4((M4(c) & pass) | (M4(m) & ~pass));
        __builtin_memcpy(map + i, &kept, sizeof kept);
        const V4 oa = {o[i].a, o[i + 1].a, o[i + 2].a, o[i + 3].a};
        const V4 a = (1.0f - c) * oa + c;
        const V4 w = c / a;
        const M4 write = pass & (a > V4{});
        for (int32_t j = 0; j < 4; ++j)
            if (write[j]) l[i + j] = QvlPen_MixToward(o[i + j], w[j], color, a[j]);
    }
    for (; i < n; ++i) {
        const float c = cov[i];
        if (!(c > map[i])) continue;
        map[i] = c;
        const float a = (1.0f - c) * o[i].a + c;
        if (a > 0.0f) l[i] = QvlPen_MixToward(o[i], c / a, color, a);
    }
}

// A blend mode applied where paint already is: L.rgb = (1 - c) O.rgb + c B, alpha kept.
void BlendRow(QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov, float* map, int32_t n,
              const float* color, QvlBlendKernel kernel) {
    for (int32_t i = 0; i < n; ++i) {
        const float c = cov[i];
        if (!(c > map[i])) continue;
        map[i] = c;
        if (!(c > 0.0f) || !(o[i].a > 0.0f)) continue;
        float br = color[0], bg = color[1], bb = color[2];
        kernel(o[i].r, o[i].g, o[i].b, br, bg, bb);
        const float k = 1.0f - c;
        l[i] = {k * o[i].r + c * br, k * o[i].g + c * bg, k * o[i].b + c * bb, o[i].a};
    }
}

// The gradient pens' colour at shade s.
struct DuoColor {
    const float *p, *e2;
    void operator()(float s, float out[3]) const {
        for (int32_t k = 0; k < 3; ++k) out[k] = p[k] * s + e2[k] * (1.0f - s);
    }
};
struct TriColor {
    const float *p, *e1, *e2;
    void operator()(float s, float out[3]) const {
        const float t = 2.0f * s;
        if (t > 1.0f)
            for (int32_t k = 0; k < 3; ++k) out[k] = p[k] * (t - 1.0f) + e1[k] * (2.0f - t);
        else
            for (int32_t k = 0; k < 3; ++k) out[k] = e1[k] * t + e2[k] * (1.0f - t);
    }
};

template <typename Color> void GradientKernel(const QvlDabRecord* dab, Color color) {
    if (!dab->shade) return;
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float* shade, float* map, QvlRgbaPixel*, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float s = shade[i];
            if (!(s > map[i])) continue;
            map[i] = s;
            const float c = cov[i];
            const float a = (1.0f - c) * o[i].a + c;
            if (!(a > 0.0f)) continue;
            float rgb[3];
            color(s, rgb);
            l[i] = QvlPen_MixToward(o[i], c / a, rgb, a);
        }
    });
}

} // namespace

// ---- Pen, Pixel Pen, Lighten, Darken, Colorizer ----

cQvl_Tool_Pen::cQvl_Tool_Pen() {
    id = 1;
    name = "Pen";
}

void cQvl_Tool_Pen::PixelKernel(QvlDabRecord* dab) {
    const float* color = dab->colors[kQvlColorPaint];
    if (!color) return;
    const int32_t mode = blendMode < 0 ? dab->blendMode : blendMode;
    if (mode == 0) {
        QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                                   const float*, float* map, QvlRgbaPixel*,
                                   int32_t n) { LayOverRow(l, o, cov, map, n, color); });
        return;
    }
    const QvlBlendKernel kernel = GetBlendKernel(mode);
    if (!kernel) return;
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float*, float* map, QvlRgbaPixel*,
                               int32_t n) { BlendRow(l, o, cov, map, n, color, kernel); });
}

void QvlPen_WholePixels(QvlStrokeContext* context) {
    context->subPixel = 0;
}

void QvlPen_SizeOne(QvlDabRecord* dab) {
    dab->tip->size = 1.0f;
}

void QvlPen_PixelToolRecord(cQvl_Tool* tool, QvlToolId id, const char* name, QvlToolId complement) {
    tool->id = id;
    tool->name = name;
    tool->usesSize = tool->usesSoftness = 0;
    tool->noSmoothing = 1;
    tool->complementId = complement;
}

cQvl_Tool_PixelPen::cQvl_Tool_PixelPen() {
    QvlPen_PixelToolRecord(this, 9, "Pixel Pen", 10);
}

void cQvl_Tool_PixelPen::Prepare(QvlStrokeContext* context) {
    QvlPen_WholePixels(context);
}

void cQvl_Tool_PixelPen::ConfigureTip(QvlDabRecord* dab) {
    QvlPen_SizeOne(dab);
}

// Lighten and Darken paint with white in their blend mode; each has its own white.
const float cQvl_Tool_LightenPen::kWhite[3] = {1.0f, 1.0f, 1.0f};
const float cQvl_Tool_DarkenPen::kWhite[3] = {1.0f, 1.0f, 1.0f};

namespace {
void WhitePenRecord(cQvl_Tool* tool, QvlToolId id, const char* name, int32_t mode,
                    QvlToolId complement) {
    tool->id = id;
    tool->name = name;
    tool->blendMode = mode;
    tool->usesPaint = 0;
    tool->complementId = complement;
}
} // namespace

cQvl_Tool_LightenPen::cQvl_Tool_LightenPen() {
    WhitePenRecord(this, 19, "Lighten", 1, 20);
}

void cQvl_Tool_LightenPen::ConfigureTip(QvlDabRecord* dab) {
    dab->colors[kQvlColorPaint] = const_cast<float*>(kWhite);
}

cQvl_Tool_DarkenPen::cQvl_Tool_DarkenPen() {
    WhitePenRecord(this, 20, "Darken", 2, 19);
}

void cQvl_Tool_DarkenPen::ConfigureTip(QvlDabRecord* dab) {
    dab->colors[kQvlColorPaint] = const_cast<float*>(kWhite);
}

cQvl_Tool_ColorizerPen::cQvl_Tool_ColorizerPen() {
    id = 18;
    name = "Colorizer";
    blendMode = 56;
    complementId = 5;
}

// ---- The gradient pens ----

cQvl_Tool_DuoColorPen::cQvl_Tool_DuoColorPen() {
    id = 3;
    name = "2-Color Pen";
    usesOuterEdge = 1;
    usesShadeMap = 1;
}

void cQvl_Tool_DuoColorPen::ConfigureTip(QvlDabRecord* dab) {
    dab->tip->profile = 1.0f;
    dab->tip->hardness = float(0.5 + double(dab->tip->hardness) / 2.0);
}

void cQvl_Tool_DuoColorPen::PixelKernel(QvlDabRecord* dab) {
    const float* p = dab->colors[kQvlColorPaint];
    const float* e2 = dab->colors[kQvlColorOuterEdge];
    if (p && e2) GradientKernel(dab, DuoColor{p, e2});
}

cQvl_Tool_TriColorPen::cQvl_Tool_TriColorPen() {
    id = 4;
    name = "3-Color Pen";
    usesInnerEdge = 1;
}

void cQvl_Tool_TriColorPen::PixelKernel(QvlDabRecord* dab) {
    const float* p = dab->colors[kQvlColorPaint];
    const float* e1 = dab->colors[kQvlColorInnerEdge];
    const float* e2 = dab->colors[kQvlColorOuterEdge];
    if (p && e1 && e2) GradientKernel(dab, TriColor{p, e1, e2});
}

// ---- Sprinkled Pen ----

cQvl_Tool_SprinkledPen::cQvl_Tool_SprinkledPen() {
    id = 8;
    name = "Sprinkled Pen";
    usesHighlight = 1;
}

void cQvl_Tool_SprinkledPen::PixelKernel(QvlDabRecord* dab) {
    const float* p = dab->colors[kQvlColorPaint];
    const float* h = dab->colors[kQvlColorHighlight];
    if (!p || !h) return;
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float*, float* map, QvlRgbaPixel*, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            if (!(c > map[i])) continue;
            map[i] = c;
            const float a = (1.0f - c) * o[i].a + c;
            if (!(a > 0.0f)) continue;
            // Drawn only here, so a pixel is rolled again whenever a stronger dab reaches it.
            float v = 0.0f;
            if (KivRandom_Range(999999) <= 99999) v = float(KivRandom_Range(65536)) / 65536.0f;
            float rgb[3];
            for (int32_t j = 0; j < 3; ++j) rgb[j] = p[j] * (1.0f - v) + h[j] * v;
            l[i] = QvlPen_MixToward(o[i], c / a, rgb, a);
        }
    });
}
