// The smear family: the three pick-ups that fill the carried paint, the persistence of the
// pre-stroke layer under the smear, and the two kernels that lay the carried paint down.
#include "paint/QvlToolSmear.h"

#include "foundation/KivRandom.h"
#include "paint/QvlDab.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr QvlRgbaPixel kClear = {0, 0, 0, 0};
constexpr float kNoColor[3] = {0, 0, 0};

// Calls row(buffer, sample, n) for each row of the pick-up buffer: the buffer has no row
// gap, the sample under the tip the dab's pick-up row skip.
template <typename Row> void ForEachPickUpRow(const QvlDabRecord* d, Row row) {
    QvlRgbaPixel* q = d->pixels;
    const QvlRgbaPixel* s = d->pickUp;
    if (!q || !s) return;
    const int32_t n = d->pieceWidth;
    for (int32_t r = 0; r < d->pieceHeight; ++r) {
        row(q, s, n);
        q += n + d->layerSkip;
        s += n + d->pickUpSkip;
    }
}

// The buffer keeps p of its paint and takes in 1 - p of the sample, weighted by alpha.
void SmearPickUpRow(QvlRgbaPixel* q, const QvlRgbaPixel* s, int32_t n, float p) {
    const float keep = 1.0f - p;
    for (int32_t i = 0; i < n; ++i) {
        const float d = keep * s[i].a;
        const float e = p * q[i].a + d;
        if (!(e > 0.0f)) {
            q[i] = kClear;
            continue;
        }
        const float w = d / e, k = 1.0f - w;
        q[i] = {k * q[i].r + w * s[i].r, k * q[i].g + w * s[i].g, k * q[i].b + w * s[i].b, e};
    }
}

void SmearPickUp(const QvlDabRecord* dab, float p) {
    ForEachPickUpRow(dab, [p](QvlRgbaPixel* q, const QvlRgbaPixel* s, int32_t n) {
        SmearPickUpRow(q, s, n, p);
    });
}

// The carried paint Q laid over the layer L at coverage c, against the pre-stroke pixel O at
// weight k. Coverage(c, index) may lower the coverage per pixel (the pastel's grain); the
// smear kernel takes L.a (1 - c) in double precision, the pastel in single.
template <bool kWide, typename Coverage>
void DepositRow(QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov, const QvlRgbaPixel* q,
                int32_t n, float k, Coverage coverage) {
    const float kq = 1.0f - k;
    for (int32_t i = 0; i < n; ++i) {
        float c = cov[i];
        if (!(c > 0.0f)) continue;
        const float t = kq * q[i].a;
        const float oa = k * o[i].a + t;
        c = coverage(c, i);
        const float u = kWide ? float(double(l[i].a) * (1.0 - double(c)) + double(oa * c))
                              : (1.0f - c) * l[i].a + oa * c;
        if (!(u > 0.0f)) {
            l[i] = kClear;
            continue;
        }
        if (!(oa > 0.0f)) continue; // no deposit: the pixel stays
        const float r = t / oa, ro = 1.0f - r;
        const float w = oa * c / u, wl = 1.0f - w;
        l[i] = {wl * l[i].r + w * (ro * o[i].r + r * q[i].r),
                wl * l[i].g + w * (ro * o[i].g + r * q[i].g),
                wl * l[i].b + w * (ro * o[i].b + r * q[i].b), u};
    }
}

const float* PaintColor(const QvlDabRecord* dab) {
    const float* p = dab->colors[kQvlColorPaint];
    return p ? p : kNoColor;
}

} // namespace

void QvlSmear_LoadBuffer(const QvlDabRecord* dab) {
    ForEachPickUpRow(
        dab, [](QvlRgbaPixel* q, const QvlRgbaPixel* s, int32_t n) { std::copy(s, s + n, q); });
}

// ---- Smear ----

cQvl_Tool_Smear::cQvl_Tool_Smear() {
    id = 11;
    name = "Smear";
    carriesPaint = 1;
    usesPaint = 0;
    complementId = 53;
}

void cQvl_Tool_Smear::ComputePersistence(QvlDabRecord* dab) {
    const float size = dab->tip ? dab->tip->size : 1.0f;
    const float a = std::min(dab->spacing, 1.0f);
    if (!(a > 0.0f)) {
        int32_t n = int32_t(size) / 2 - 3;
        if (n <= 0) n = 1;
        persistenceValue = float(std::pow(0.95, n));
        return;
    }
    // The dabs across the tip's radius, less 3.
    const double b = double(size) / (double(a) * double(size) + 1.0) * 0.5 - 3.0;
    persistenceValue = float(std::pow(0.95, std::max(b, 1.0)));
}

void cQvl_Tool_Smear::PickUp(QvlDabRecord* dab) {
    if (dab->newPickUp) {
        ComputePersistence(dab);
        QvlSmear_LoadBuffer(dab);
        return;
    }
    SmearPickUp(dab, pickUpPersistence);
}

void cQvl_Tool_Smear::PixelKernel(QvlDabRecord* dab) {
    if (!dab->pickUp) return;
    const float s1 = 1.0f - dab->strength;
    const float k = s1 * s1 * s1 * persistenceValue;
    QvlDab_ForEachRow(dab, [k](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float*, float*, QvlRgbaPixel* q, int32_t n) {
        DepositRow<true>(l, o, cov, q, n, k, [](float c, int32_t) { return c; });
    });
}

// ---- Smudge, Fingerpaint ----

cQvl_Tool_Smudge::cQvl_Tool_Smudge() {
    id = 12;
    name = "Smudge";
    pickUpPersistence = 0.25f;
}

cQvl_Tool_FingerPaint::cQvl_Tool_FingerPaint() {
    id = 13;
    name = "Fingerpaint";
    pickUpPersistence = 0.7f;
    usesPaint = 1;
    complementId = 11;
}

void cQvl_Tool_FingerPaint::PickUp(QvlDabRecord* dab) {
    if (!dab->newPickUp) return SmearPickUp(dab, pickUpPersistence);
    ComputePersistence(dab);
    const float* p = PaintColor(dab);
    ForEachPickUpRow(dab, [p](QvlRgbaPixel* q, const QvlRgbaPixel*, int32_t n) {
        std::fill(q, q + n, QvlRgbaPixel{p[0], p[1], p[2], 1.0f});
    });
}

// ---- Oil Paint ----

cQvl_Tool_OilPaint::cQvl_Tool_OilPaint() {
    id = 14;
    name = "Oil Paint";
    pickUpPersistence = 0.8f;
    usesPaint = 1;
    complementId = 11;
}

void cQvl_Tool_OilPaint::PickUp(QvlDabRecord* dab) {
    const float p = pickUpPersistence;
    float h = p * persistenceValue;
    if (dab->newPickUp) {
        ComputePersistence(dab);
        QvlSmear_LoadBuffer(dab);
        h = 1.0f;
    }
    const float* paint = PaintColor(dab);
    const float keep = 1.0f - p;
    ForEachPickUpRow(dab, [&](QvlRgbaPixel* q, const QvlRgbaPixel* s, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // The sample tinted toward the paint colour at the constant rate h.
            const float u = (1.0f - h) * s[i].a + h;
            const float u1 = u * keep;
            const float e = p * q[i].a + u1;
            if (!(e > 0.0f)) {
                q[i] = kClear;
                continue;
            }
            if (!(u > 0.0f)) continue;
            const float t = h / u, ts = 1.0f - t;
            const float w = u1 / e, wq = 1.0f - w;
            q[i] = {wq * q[i].r + w * (ts * s[i].r + t * paint[0]),
                    wq * q[i].g + w * (ts * s[i].g + t * paint[1]),
                    wq * q[i].b + w * (ts * s[i].b + t * paint[2]), e};
        }
    });
}

// ---- Pastel ----

cQvl_Tool_Pastel::cQvl_Tool_Pastel() {
    id = 15;
    name = "Pastel";
    pickUpPersistence = 0.4f;
    complementId = 12;
}

void cQvl_Tool_Pastel::PixelKernel(QvlDabRecord* dab) {
    if (!dab->pickUp || !dab->workMap) return;
    const float s1 = 1.0f - dab->strength;
    const float k = s1 * s1 * persistenceValue * pickUpPersistence;
    const float limit = dab->strength * grainDepth;
    const uint32_t rate = uint32_t(std::max(grainRate, 0));
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float*, float* map, QvlRgbaPixel* q, int32_t n) {
        // Each pixel draws its grain once per stroke (the commit zeroes the work map); a
        // grain of exactly 0 is drawn again at the next dab.
        auto grained = [&](float c, int32_t i) {
            float g = map[i];
            if (g == 0.0f) {
                g = -1.0f;
                if (KivRandom_Range(999999) < rate)
                    g = float(KivRandom_Range(65536)) / 65536.0f * limit;
                map[i] = g;
            }
            return g > 0.0f ? std::max(0.0f, c - g) : c;
        };
        DepositRow<false>(l, o, cov, q, n, k, grained);
    });
}
