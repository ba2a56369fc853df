// Colour curves and the picture model's own math: square root, exponential, 2^n-th roots,
// Gaussian weights for the separable blurs and the sRGB <-> linear-light conversions.
#pragma once

#include "foundation/KivHandle.h"

#include <cstdint>

// Square root from a halved-exponent estimate and five Newton steps; x > 0.
double MathSqrt(double x);
// e^x, assembled from the root table; 0 and +inf outside the double range.
double MathExp(double x);
// The value y with y^(2^n) = v, for v > 0; n < 0 or n > 1024 gives 1.0, n = 0 gives v.
double MathRootPow2(int n, double v);

// Builds the table of 52 roots of two, T[k-1] = 2^(2^-k), once; later calls only store
// their marker. Every user of the table also builds it on first use, so the call order
// does not matter.
void InitMathTables(const void* marker);
// The root table (52 entries); T[0] is the square root of two.
const double* MathRootTable();
constexpr int kMathRootTableSize = 52;

// Normalised Gaussian weights exp(-k^2 / (4 r^2)) for k = -a..a, a = int(r * e + 0.999999),
// as doubles in a new handle the caller frees. r * e below 0.000001 gives the one weight
// 1.0; a negative (or unusable) size gives null with *count 0 and *weights null.
KivHandle MakeGaussianKernel(float radius, float extent, int* count, double** weights);

// n-entry curves sampled at v = i / (n - 1) (stepped in double); the last entry is 1.0.
void MakeLinearToSrgbTable(int n, float* table);
void MakeSrgbToLinearTable(int n, float* table);
void MakePowerTable(float exponent, int n, float* table);
// One value through such a table (last = n - 1): linear between entries; values outside 0..1
// and NaN pass unchanged.
inline float ApplyCurveTable(float v, const float* table, float last) {
    if (!(v >= 0.0f && v <= 1.0f)) return v;
    const float x = v * last;
    const int32_t i = int32_t(x);
    const float f = x - float(i);
    return f == 0.0f ? table[i] : f * table[i + 1] + (1.0f - f) * table[i];
}

// The sRGB transfer curves, one value at a time (computed in double).
float SrgbToLinear(float v);
float LinearToSrgb(float v);
