// The airbrush tip and its two kernels.
#include "paint/QvlToolAirbrush.h"

#include "paint/QvlDab.h"

#include <algorithm>

namespace {

// The record both airbrushes share: Flow instead of the draw mode, a dab for every event.
void AirbrushRecord(cQvl_Tool* tool, QvlToolId id, const char* name, QvlToolId complement) {
    tool->id = id;
    tool->name = name;
    tool->usesFlow = 1;
    tool->usesDrawMode = 0;
    tool->pointPerEvent = 1;
    tool->complementId = complement;
}

// A dab without a point counts as no time spent, which makes the rate 0 in both kernels.
float PointTime(const QvlDabRecord* dab) {
    return dab->point ? dab->point->time : 0.0f;
}

} // namespace

cQvl_Tool_Airbrush::cQvl_Tool_Airbrush() {
    AirbrushRecord(this, 16, "Airbrush", 17);
}

void cQvl_Tool_Airbrush::ConfigureTip(QvlDabRecord* dab) {
    dab->tip->strength = 1.0f;
    // Scales the hardness that the tip already holds, so it must run once per setting of the tip:
    // 0.5 becomes 0.2, and a second run would give 0.08.
    dab->tip->hardness = float(0.4 * double(dab->tip->hardness));
}

void cQvl_Tool_Airbrush::PixelKernel(QvlDabRecord* dab) {
    const float* p = dab->colors[kQvlColorPaint];
    if (!p) return;
    // With flow 0.25 an event of 0.02 s gives 0.25 * 100 * 0.02 = 0.5; from 0.035 s on the cap
    // holds.
    double rate = double(dab->flow) * 100.0 * double(PointTime(dab));
    if (!(rate <= kQvlAirbrushRateCap)) rate = kQvlAirbrushRateCap; // also not a number
    const float r = float(rate), s = dab->strength;
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float*, float*, QvlRgbaPixel*, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            if (!(c > 0.0f)) continue;
            // The spray: the paint colour laid over the backup at the strength.
            const float A = (1.0f - s) * o[i].a + s;
            const float k = r * c;
            // Moves the layer's alpha towards A by the share k. On an empty pixel with s = 0.5 and
            // k = 0.5, the first dab gives 0.25 and the second 0.375, closing in on 0.5.
            const float u = (1.0f - k) * l[i].a + A * k;
            // Also keeps the division by u below away from 0.
            if (!(u > 0.0f)) {
                l[i] = {0, 0, 0, 0};
                continue;
            }
            if (!(A > 0.0f)) continue;
            const float ws = s / A, keep = 1.0f - ws;
            const float dr = keep * o[i].r + ws * p[0], dg = keep * o[i].g + ws * p[1],
                        db = keep * o[i].b + ws * p[2];
            // Colours are not premultiplied, so they mix by their share of the new alpha: layer
            // alpha 1, A 0.5 and k 0.5 give u = 0.75 and w = 0.25 / 0.75, a third.
            const float w = A * k / u, lw = 1.0f - w;
            l[i] = {lw * l[i].r + w * dr, lw * l[i].g + w * dg, lw * l[i].b + w * db, u};
        }
    });
}

cQvl_Tool_EraserAirbrush::cQvl_Tool_EraserAirbrush() {
    // The base constructor has already filled the record as the airbrush, so these values must be
    // written over it here.
    AirbrushRecord(this, 17, "Eraser Airbrush", 53);
    usesPaint = 0;
}

void cQvl_Tool_EraserAirbrush::PixelKernel(QvlDabRecord* dab) {
    const float step = dab->flow * PointTime(dab), s = dab->strength;
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float*, float* map, QvlRgbaPixel*, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float e = std::min(1.0f, map[i] + step * cov[i]);
            // Pixels whose total does not rise, outside the tip or already at 1, keep what the
            // layer holds.
            if (!(e > map[i])) continue;
            map[i] = e;
            // Taken from the backup and the running total, not from the layer, so overlapping dabs
            // do not compound: backup alpha 1, total 0.6 and strength 0.5 leave 0.7.
            const float a = o[i].a - e * s;
            if (a > 0.0f)
                l[i] = {o[i].r, o[i].g, o[i].b, a};
            else
                l[i] = {0, 0, 0, 0};
        }
    });
}
