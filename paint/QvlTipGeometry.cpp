// The tip's derived sizes and the distance tables its coverage is read from.
#include "paint/QvlTipGeometry.h"

#include "paint/QvlToolBox.h"

#include <cmath>

namespace {

// Makes a handle hold at least `bytes`, keeping one that is large enough.
bool EnsureBytes(KivHandle* h, uint64_t bytes) {
    // Refused before anything is freed, so a request that is too large leaves the old handle in
    // place.
    if (bytes > kKivHandleMaxSize) return false;
    if (*h && KivHandle_GetSize(*h) >= bytes) return true;
    // The old block goes before the new one is asked for: its contents are not carried over, and a
    // failed allocation leaves the handle null.
    KivHandle_Free(h);
    *h = KivHandle_Alloc(uint32_t(bytes ? bytes : 1));
    return *h != nullptr;
}

} // namespace

bool ComputeTipGeometry(QvlTipGeometry* tip, bool allocate) {
    const float s = tip->size, h = tip->hardness, p = tip->profile;
    const float hs = s > 2.9f ? h * s / (s + 2.0f) : h;
    const float q = 1.0f - p;
    // A softer tip reaches further than its size, and a lower profile further still. Size 10,
    // hardness 0, profile 0.5 gives 10 + 10 * (0.125 * 0.6 + 0.1) = 11.75.
    const float e = s + (1.0f - hs) * s * (q * q * q * 0.6f + 0.1f);
    // A size that gives no extent (0, negative, NaN) or one too large to index is no tip.
    if (!(e > 0.0f) || !(e < 65536.0f)) {
        tip->width = tip->height = tip->baseWidth = 0;
        return false;
    }
    int32_t g = int32_t(e + 0.9999f);
    // An extent of 10.29 for size 10 rounds up to 11, then becomes 12 to stay even like the size.
    if ((g & 1) != (int32_t(s) & 1)) ++g;
    tip->extent = e;
    tip->baseWidth = g;
    tip->centreX = tip->centreY = g / 2;
    tip->width = g + (tip->offsetX != 0.0f ? 1 : 0);
    tip->height = g + (tip->offsetY != 0.0f ? 1 : 0);
    // The 1.0001 keeps the divisor above 0 when a small tip of hardness 1 has an extent equal to
    // its size.
    tip->edgeFactor = 1.0f / (1.0001f - hs * s / e);
    if (!allocate) return true;
    const uint64_t bytes = uint64_t(tip->width) * uint64_t(tip->height) * sizeof(float);
    if (!EnsureBytes(&tip->coverage, bytes)) return false;
    return !tip->usesShadeMap || EnsureBytes(&tip->shadeMap, bytes);
}

void QvlTip_Free(QvlTipGeometry* tip) {
    KivHandle_Free(&tip->coverage);
    KivHandle_Free(&tip->shadeMap);
    KivHandle_Free(&tip->quarter);
}

bool BuildTipDistanceTable(KivHandle* table, int32_t width) {
    if (width < 1) return false;
    const int32_t n = (width + 1) / 2;
    if (!EnsureBytes(table, uint64_t(n) * uint64_t(n) * sizeof(float))) return false;
    float* t = KivHandle_Ptr<float>(*table);
    const double half = width / 2.0;
    for (int32_t i = 0; i < n; ++i) {
        const double y = half - 0.5 - i;
        for (int32_t j = 0; j < n; ++j) {
            const double x = half - 0.5 - j;
            double sum = 0;
            for (const double dy : {-0.25, 0.25})
                for (const double dx : {-0.25, 0.25})
                    sum += std::sqrt((x + dx) * (x + dx) + (y + dy) * (y + dy));
            const double d = sum / 4.0 / half;
            t[i * n + j] = float(d < 1.0 ? d : 1.0);
        }
    }
    // The four sub-samples never average to 0: at width 5 they would leave 0.354 / 2.5 = 0.14
    // here.
    t[n * n - 1] = 0.0f; // the centre
    return true;
}

void QvlTip_BuildToolBoxTables(cKiv_ToolBox* box) {
    QvlTipGeometry widest;
    widest.size = float(box->maxTipSize);
    widest.hardness = 0.0f;
    widest.profile = 0.0f;
    if (!ComputeTipGeometry(&widest, false)) return;
    const int32_t w = widest.baseWidth;
    // A width of 18 gives tables of 18 and 17, a width of 17 gives 16 and 17. Each width is
    // recorded once its table is built.
    const int32_t even = w & ~1, odd = (w - 1) | 1;
    if (even >= 2 && BuildTipDistanceTable(&box->tipTableEven, even)) box->tipTableEvenWidth = even;
    if (odd >= 1 && BuildTipDistanceTable(&box->tipTableOdd, odd)) box->tipTableOddWidth = odd;
}
