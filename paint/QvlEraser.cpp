// The erasers: the plain one takes the coverage off the backup's alpha, the tinted one
// scales the alpha by 1 - coverage and pulls the colour left toward the paint colour.
#include "paint/QvlDab.h"
#include "paint/QvlPen.h"

#include <cmath>

namespace {
// Written whole where no alpha is left, so an erased pixel keeps no leftover colour.
constexpr QvlRgbaPixel kClear = {0, 0, 0, 0};
}

cQvl_Tool_Eraser::cQvl_Tool_Eraser() {
    id = 2;
    name = "Eraser";
    usesPaint = 0;
    complementId = 53;
}

void cQvl_Tool_Eraser::PixelKernel(QvlDabRecord* dab) {
    QvlDab_ForEachRow(dab, [](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                              const float*, float* map, QvlRgbaPixel*, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            // The work map holds the stroke's highest coverage so far; a weaker or equal dab, or a
            // NaN coverage, changes nothing.
            if (!(c > map[i])) continue;
            map[i] = c;
            // Subtracting from the backup, not the layer, keeps overlapping dabs from adding up:
            // alpha 0.8 under coverage 0.3, then 0.5, ends at 0.3, not 0.
            const float a = o[i].a - c;
            // Also when a is not a number.
            l[i] = !(a > 0.0f) ? kClear : QvlRgbaPixel{o[i].r, o[i].g, o[i].b, a};
        }
    });
}

cQvl_Tool_PixelEraser::cQvl_Tool_PixelEraser() {
    QvlPen_PixelToolRecord(this, 10, "Pixel Eraser", 9);
}

void cQvl_Tool_PixelEraser::Prepare(QvlStrokeContext* context) {
    QvlPen_WholePixels(context);
}

void cQvl_Tool_PixelEraser::ConfigureTip(QvlDabRecord* dab) {
    QvlPen_SizeOne(dab);
}

cQvl_Tool_EraserWithColor::cQvl_Tool_EraserWithColor() {
    id = 5;
    name = "Tinted Eraser";
    complementId = 53;
}

void cQvl_Tool_EraserWithColor::PixelKernel(QvlDabRecord* dab) {
    const float* p = dab->colors[kQvlColorPaint];
    // Without a paint colour the piece stays untouched, its work map included.
    if (!p) return;
    QvlDab_ForEachRow(dab, [p](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float*, float* map, QvlRgbaPixel*, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            if (!(c > map[i])) continue;
            map[i] = c;
            float a0 = o[i].a;
            // A NaN alpha counts as transparent, so the pixel ends up cleared below.
            if (std::isnan(a0)) a0 = 0.0f;
            const float a = (1.0f - c) * a0;
            // Keeps the divisor of the mix weight above zero.
            if (!(a + c > 0.0f)) continue;
            if (!(a > 0.0f)) {
                l[i] = kClear;
                continue;
            }
            // The weight grows as alpha falls: a0 = 0.8 and c = 0.5 leave a = 0.4 and weigh the
            // paint 0.5 / 0.9, about 0.56.
            l[i] = QvlPen_MixToward(o[i], c / (a + c), p, a);
        }
    });
}
