// The six brushes' records, tips and kernels. Whatever a kernel needs once per dab (the
// highlight colour, Smudge's factor, Drag's per-dab strength) is computed before its rows.
#include "app/WimblecrawTools.h"

#include "app/WimblecrawToolBox.h"
#include "paint/QvlDab.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace wimblecraw {

namespace {

constexpr QvlRgbaPixel kClear = {0, 0, 0, 0};

void SetTip(QvlDabRecord* dab, float hardness, float profile) {
    dab->tip->hardness = hardness;
    dab->tip->profile = profile;
}
void SetTip(QvlDabRecord* dab, float hardness, float profile, float spacing) {
    SetTip(dab, hardness, profile);
    dab->spacing = spacing;
}

// Calls pixel(l, o, c) for the pixels whose coverage c is above the work map's value, which
// then takes it: the stroke's strongest dab wins.
template <typename Pixel> void ForEachStrongerPixel(QvlDabRecord* dab, Pixel pixel) {
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float*, float* map, QvlRgbaPixel*, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            if (!(c > map[i])) continue;
            map[i] = c;
            pixel(l[i], o[i], c);
        }
    });
}

// The tube's colour at shade h: the paint colour c at h = 0.5, rising to the highlight at
// the ridge and darkening to 0.04 c at the rim.
inline void TubeColor(const float* c, const float* hl, float h, float out[3]) {
    const float w = 2.0f * h;
    if (w > 1.0f) {
        for (int32_t k = 0; k < 3; ++k) out[k] = hl[k] * (w - 1.0f) + c[k] * (2.0f - w);
        return;
    }
    const float z = (1.0f - w) * 0.8f + 0.2f;
    const float f = 1.0f - (z * z - 0.04f);
    for (int32_t k = 0; k < 3; ++k) out[k] = c[k] * f;
}

// The two shaded pens, gated on the shade map; ring(h) scales the opacity.
template <typename Ring> void ShadedPenKernel(QvlDabRecord* dab, Ring ring) {
    const float* c = dab->colors[kQvlColorPaint];
    if (!c || !dab->shade) return;
    float hl[3];
    WormHighlight(c, hl);
    const float s = dab->strength;
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float* shade, float* map, QvlRgbaPixel*, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float h = shade[i];
            if (!(cov[i] > 0.0f) || !(h > map[i])) continue;
            map[i] = h;
            float x[3];
            TubeColor(c, hl, h, x);
            l[i] = LayOver(o[i], x, cov[i] * s * ring(h));
        }
    });
}

} // namespace

void WormHighlight(const float* c, float out[3]) {
    const float sum = c[0] + c[1] + c[2];
    const float grey[3] = {0.3333f, 0.3333f, 0.3334f};
    const float k = 1.63f * sum + 0.06f;
    for (int32_t i = 0; i < 3; ++i) out[i] = (sum > 0.0f ? c[i] / sum : grey[i]) * k;
    // A part of what a channel has above 1 goes to all three, weighted by how bright the
    // channel looks.
    const float weight[3] = {0.81f, 1.77f, 0.42f};
    float e = 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
        if (!(out[i] > 1.0f)) continue;
        const float u = (out[i] - 1.0f) * 0.75f;
        out[i] -= u;
        e += u * weight[i];
    }
    if (e > 0.0f)
        for (int32_t i = 0; i < 3; ++i) out[i] += e * grey[i];
}

// ---- Pen ----

PenTool::PenTool() {
    id = kToolPen;
    name = "Pen";
}

void PenTool::ConfigureTip(QvlDabRecord* dab) {
    SetTip(dab, 0.85f, 1.0f, 0.05f);
}

void PenTool::PixelKernel(QvlDabRecord* dab) {
    const float* color = dab->colors[kQvlColorPaint];
    if (!color) return;
    const float s = dab->strength;
    ForEachStrongerPixel(dab, [color, s](QvlRgbaPixel& l, const QvlRgbaPixel& o, float c) {
        l = LayOver(o, color, c * s);
    });
}

// ---- Eraser ----

EraserTool::EraserTool() {
    id = kToolEraser;
    name = "Eraser";
    usesPaint = 0;
}

void EraserTool::ConfigureTip(QvlDabRecord* dab) {
    SetTip(dab, 0.25f, 0.75f, 0.1f);
}

void EraserTool::PixelKernel(QvlDabRecord* dab) {
    const float half = dab->strength * 0.5f;
    ForEachStrongerPixel(dab, [half](QvlRgbaPixel& l, const QvlRgbaPixel& o, float c) {
        const float f = c * half;
        const float a = o.a * (1.0f - f) - f;
        if (a > 0.0f)
            l.a = a;
        else
            l = kClear;
    });
}

// ---- Smudge ----

SmudgeTool::SmudgeTool() {
    id = kToolSmudge;
    name = "Smudge";
    pickUpPersistence = 0.3f;
}

void SmudgeTool::ConfigureTip(QvlDabRecord* dab) {
    SetTip(dab, 0.35f, 0.5f, 0.15f);
}

QvlRgbaPixel SmudgeTool::PickedColor() const {
    return {std::bit_cast<float>(own[0]), std::bit_cast<float>(own[1]),
            std::bit_cast<float>(own[2]), std::bit_cast<float>(own[3])};
}

void SmudgeTool::SetPickedColor(const QvlRgbaPixel& p) {
    own[0] = std::bit_cast<uint32_t>(p.r), own[1] = std::bit_cast<uint32_t>(p.g);
    own[2] = std::bit_cast<uint32_t>(p.b), own[3] = std::bit_cast<uint32_t>(p.a);
}

void SmudgeTool::OnPoint(QvlDabRecord* dab) {
    const QvlStrokeContext* ctx = dab->context;
    if (!ctx || !ctx->layer || !dab->point) return SetPickedColor(kClear);
    QvlRgbaPixel sample;
    ctx->layer->GetPixelAt(dab->point->x, dab->point->y, &sample.r, &sample.g, &sample.b,
                           &sample.a);
    if (dab->point->number == 1) return SetPickedColor(sample);

    // How much of the sample the picked colour takes in: more where the sample is more
    // opaque than the picked colour, little where it is less.
    QvlRgbaPixel picked = PickedColor();
    const float size = dab->tip ? dab->tip->size : 1.0f;
    const float k = (1.0f - (1.0f - pickUpPersistence) / (size + 3.0f) * 4.0f * persistenceValue) *
                    (0.2f * dab->strength + 0.8f);
    const float d = sample.a - picked.a;
    float e, f;
    if (d >= 0.0f) {
        f = (1.0f - d) * (1.0f - d) * k;
        e = 1.0f - f;
    } else {
        const float d1 = d + 1.0f;
        e = (1.0f - k) * d1 * d1 * d1 * d1;
        f = 1.0f - e;
    }
    const float g = picked.a * f + sample.a * e;
    if (!(g > 0.0f)) return SetPickedColor(kClear);
    const float t = sample.a * e / g, tk = 1.0f - t;
    SetPickedColor({picked.r * tk + sample.r * t, picked.g * tk + sample.g * t,
                    picked.b * tk + sample.b * t, g});
}

void SmudgeTool::PixelKernel(QvlDabRecord* dab) {
    if (!dab->pickUp) return;
    const QvlRgbaPixel picked = PickedColor();
    const float s1 = 1.0f - dab->strength;
    const float k = 1.0f - persistenceValue * s1 * s1 * s1;
    const float pa = 0.2f * picked.a;
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel*, const float* cov, const float*,
                               float*, QvlRgbaPixel* q, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            if (!(c > 0.0f)) continue;
            const float w = 0.8f * q[i].a + pa;
            const float o = c * k;
            const float A = l[i].a * (1.0f - o) + w * o;
            if (!(A > 0.0f)) {
                l[i] = kClear;
                continue;
            }
            if (!(w > 0.0f)) continue; // nothing carried: the pixel stays
            const float a = pa / w, ak = 1.0f - a;
            const float t = w * o / A, tk = 1.0f - t;
            l[i] = {l[i].r * tk + (q[i].r * ak + picked.r * a) * t,
                    l[i].g * tk + (q[i].g * ak + picked.g * a) * t,
                    l[i].b * tk + (q[i].b * ak + picked.b * a) * t, A};
        }
    });
}

// ---- Worm Pen, Pods ----

HighlightWormPenTool::HighlightWormPenTool() {
    id = kToolWormPen;
    name = "Worm Pen";
}

void HighlightWormPenTool::ConfigureTip(QvlDabRecord* dab) {
    SetTip(dab, 0.95f, 0.5f, 0.23f);
}

void HighlightWormPenTool::PixelKernel(QvlDabRecord* dab) {
    ShadedPenKernel(dab, [](float) { return 1.0f; });
}

SpacedBioBubblePenTool::SpacedBioBubblePenTool() {
    id = kToolPods;
    name = "Pods";
}

void SpacedBioBubblePenTool::ConfigureTip(QvlDabRecord* dab) {
    SetTip(dab, 0.97f, 0.5f, 1.15f);
}

void SpacedBioBubblePenTool::PixelKernel(QvlDabRecord* dab) {
    // Half opacity on the ring at shade 0.4, full at the rim and in the middle.
    ShadedPenKernel(dab, [](float h) {
        const float r = 2.5f * h - 1.0f;
        const float q = r * r * 0.5f + 0.5f;
        return q < 1.0f ? q : 1.0f;
    });
}

// ---- Drag ----

DragTool::DragTool() {
    id = kToolDrag;
    name = "Drag";
    pickUpPersistence = 1.0f;
}

void DragTool::ConfigureTip(QvlDabRecord* dab) {
    SetTip(dab, 0.97f, 0.5f); // the spacing stays 0: every stroke point gets a dab
}

void DragTool::ComputePersistence(QvlDabRecord* dab) {
    const float size = dab->tip ? dab->tip->size : 1.0f;
    const float a = std::min(1.0f, dab->spacing);
    const float q = std::max(0.001f, dab->strength);
    float n = a == 0.0f ? size : size / (a * size + 1.0f);
    n = std::max(1.0f, n);
    persistenceValue = q < 1.0f ? float(1.0 - std::pow(1.0 - double(q), 1.0 / double(n))) : 1.0f;
}

void DragTool::PickUp(QvlDabRecord* dab) {
    if (!dab->newPickUp) return; // the first dab's paint is carried to the stroke's end
    ComputePersistence(dab);
    QvlSmear_LoadBuffer(dab);
}

void DragTool::PixelKernel(QvlDabRecord* dab) {
    if (!dab->pickUp) return;
    const float r = persistenceValue;
    QvlDab_ForEachRow(dab, [r](QvlRgbaPixel* l, const QvlRgbaPixel*, const float* cov, const float*,
                               float*, QvlRgbaPixel* q, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            if (!(c > 0.0f)) continue;
            const float s = c * r;
            const float A = l[i].a * (1.0f - s) + q[i].a * s;
            if (!(A > 0.0f)) {
                l[i] = kClear;
                continue;
            }
            // A transparent carried pixel lowers the alpha and keeps the colour.
            if (q[i].a > 0.0f) {
                const float t = q[i].a * s / A, tk = 1.0f - t;
                l[i].r = l[i].r * tk + q[i].r * t;
                l[i].g = l[i].g * tk + q[i].g * t;
                l[i].b = l[i].b * tk + q[i].b * t;
            }
            l[i].a = A;
        }
    });
}

} // namespace wimblecraw
