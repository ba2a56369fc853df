/*
 * Finds the root of |x| by bisection against a repeated-multiplication power, then restores the
 * sign.
 */
#include "foundation/KivMath.h"

#include <algorithm>
#include <cmath>

namespace {
double PowInt(double g, int32_t n) {
    double p = 1.0;
    for (int32_t i = 0; i < n; ++i) p *= g;
    return p;
}
} // namespace

double KivMath_NthRoot(int32_t n, double x) {
    if (n == 0) return 1.0;
    if (n == 1) return x;
    const double a = std::fabs(x);
    const double s = (x < 0 && (n & 1)) ? -1.0 : 1.0;
    // The root of |x| lies within 0..max(1, |x|): the square root of 0.25 is 0.5, above 0.25
    // itself.
    const double hi = std::max(1.0, a);
    double guess = hi / 2, step = hi / 2;
    for (int i = 0; i < 52; ++i) {
        step /= 2;
        if (a > PowInt(guess, n))
            guess += step;
        else
            guess -= step;
    }
    return guess * s;
}
