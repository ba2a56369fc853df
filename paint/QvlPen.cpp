// The pens: their tool records, tips and kernels. Each kernel walks its piece row by row;
// a pixel whose gate value (the coverage, or the shade for the gradient pens) is not above
// the work map's is left alone, otherwise the gate value goes into the work map and the
// pixel is rewritten from the backup.
#include "paint/QvlPen.h"

#include "foundation/KivRandom.h"
#include "paint/QvlDab.h"
#include "picture/QvlBlend.h"

namespace {

// The paint colour laid over the backup at weight c: a = (1 - c) O.a + c, and the colour
// mixed by c / a. Not written when a is not above 0.
void LayOverRow(QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov, float* map, int32_t n,
                const float* color) {
    const float cr = color[0], cg = color[1], cb = color[2];
    for (int32_t i = 0; i < n; ++i) {
        const float c = cov[i];
        if (!(c > map[i])) continue;
        map[i] = c;
        const float a = (1.0f - c) * o[i].a + c;
        if (!(a > 0.0f)) continue;
        const float w = c / a, k = 1.0f - w;
        l[i] = {k * o[i].r + w * cr, k * o[i].g + w * cg, k * o[i].b + w * cb, a};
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
            const float w = c / a, k = 1.0f - w;
            l[i] = {k * o[i].r + w * rgb[0], k * o[i].g + w * rgb[1], k * o[i].b + w * rgb[2], a};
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

cQvl_Tool_PixelPen::cQvl_Tool_PixelPen() {
    id = 9;
    name = "Pixel Pen";
    usesSize = usesSoftness = 0;
    noSmoothing = 1;
    complementId = 10;
}

void cQvl_Tool_PixelPen::Prepare(QvlStrokeContext* context) {
    context->subPixel = 0;
}

void cQvl_Tool_PixelPen::ConfigureTip(QvlDabRecord* dab) {
    dab->tip->size = 1.0f;
}

const float cQvl_Tool_LightenPen::kWhite[3] = {1.0f, 1.0f, 1.0f};
const float cQvl_Tool_DarkenPen::kWhite[3] = {1.0f, 1.0f, 1.0f};

cQvl_Tool_LightenPen::cQvl_Tool_LightenPen() {
    id = 19;
    name = "Lighten";
    blendMode = 1;
    usesPaint = 0;
    complementId = 20;
}

void cQvl_Tool_LightenPen::ConfigureTip(QvlDabRecord* dab) {
    dab->colors[kQvlColorPaint] = const_cast<float*>(kWhite);
}

cQvl_Tool_DarkenPen::cQvl_Tool_DarkenPen() {
    id = 20;
    name = "Darken";
    blendMode = 2;
    usesPaint = 0;
    complementId = 19;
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
            const float w = c / a, k = 1.0f - w;
            float rgb[3];
            for (int32_t j = 0; j < 3; ++j) rgb[j] = p[j] * (1.0f - v) + h[j] * v;
            l[i] = {k * o[i].r + w * rgb[0], k * o[i].g + w * rgb[1], k * o[i].b + w * rgb[2], a};
        }
    });
}
