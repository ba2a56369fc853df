// Slider arithmetic of the layout builder and the bound value's reading and storing.
#include "foundation/KivStr.h"
#include "ui/KivInterfaceGadget.h"
#include "ui/KivWindowFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

double KivSlider_ValueAt(float pointerX, float centre, float track, int32_t squared, double min,
                         double max) {
    double t = track > 0 ? (double(pointerX) - centre + track / 2.0) / track : 0;
    t = std::clamp(t, 0.0, 1.0);
    if (squared) t *= t;
    // The ends exactly: min + 1 x (max - min) may round away from max.
    if (t >= 1) return max;
    return min + t * (max - min);
}

double KivSlider_Fraction(double value, int32_t squared, double min, double max) {
    if (std::isnan(value)) return 0;
    // Clamped before the root: a value below the minimum would give the root of a negative.
    double f = max != min ? (value - min) / (max - min) : (value >= max ? 1 : 0);
    f = std::clamp(f, 0.0, 1.0);
    return squared ? KivMath_NthRoot(2, f) : f;
}

double KivSlider_EmptyPart(double f) {
    if (f <= 0) return 1;
    if (f >= 1) return 0.001;
    return std::min(1.0, 1 - f + 0.001);
}

double KivField_ReadValue(const KivWindowField& f) {
    if (!f.value) return 0;
    if (f.type == kKivFieldInt) return *static_cast<const int32_t*>(f.value);
    if (f.type == kKivFieldFloat) return *static_cast<const float*>(f.value);
    return *static_cast<const double*>(f.value);
}

void KivField_StoreValue(KivWindowField& f, double value) {
    if (!f.value) return;
    if (f.type == kKivFieldInt) {
        constexpr double lo = std::numeric_limits<int32_t>::min();
        constexpr double hi = std::numeric_limits<int32_t>::max();
        const double r = std::isnan(value) ? 0 : std::clamp(std::round(value), lo, hi);
        *static_cast<int32_t*>(f.value) = int32_t(r);
    } else if (f.type == kKivFieldFloat) {
        *static_cast<float*>(f.value) = float(value);
    } else {
        *static_cast<double*>(f.value) = value;
    }
}
