#include "picture/QvlMath.h"

#include <atomic>
#include <bit>
#include <cmath>

namespace {

constexpr int64_t kOneBits = 0x3FF0000000000000; // bit pattern of 1.0

int64_t Bits(double x) {
    return std::bit_cast<int64_t>(x);
}

double FromBits(int64_t b) {
    return std::bit_cast<double>(b);
}

struct RootTable {
    double t[kMathRootTableSize];
    RootTable() {
        for (int k = 1; k <= kMathRootTableSize; ++k) t[k - 1] = MathRootPow2(k, 2.0);
    }
};

// Built on first use (thread-safe static), so MathExp never sees an empty table.
const RootTable& Roots() {
    static const RootTable table;
    return table;
}

std::atomic<const void*> gMarker{nullptr};

// The shared pattern of the table builders: v = 0, 1/(n-1), ... in double; last entry 1.0.
template <typename F> void FillTable(int n, float* table, F curve) {
    if (n <= 0) return;
    const double step = n > 1 ? 1.0 / (n - 1) : 0.0;
    double v = 0.0;
    for (int i = 0; i < n - 1; ++i, v += step) table[i] = float(curve(v));
    table[n - 1] = 1.0f;
}

double LinearToSrgbD(double v) {
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

double SrgbToLinearD(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

} // namespace

double MathSqrt(double x) {
    if (x == 0.0) return 0.0;
    double g = FromBits(((Bits(x) - kOneBits) >> 1) + kOneBits);
    for (int i = 0; i < 5; ++i) g = (x / g + g) * 0.5;
    return g;
}

double MathRootPow2(int n, double v) {
    if (n < 0 || n > 1024) return 1.0;
    if (n == 0) return v;
    // A shift of 63 or more would be undefined; the estimate is then 1.0.
    double y = n >= 63 ? 1.0 : FromBits(((Bits(v) - kOneBits) >> n) + kOneBits);
    const double c = std::ldexp(1.0, n);
    for (int i = 0; i < 5; ++i) {
        double yc = y;
        for (int k = 0; k < n; ++k) yc *= yc;
        y = (v * y / yc + (c - 1.0) * y) / c;
    }
    return y;
}

void InitMathTables(const void* marker) {
    Roots();
    gMarker.store(marker, std::memory_order_relaxed);
}

const double* MathRootTable() {
    return Roots().t;
}

double MathExp(double x) {
    const double y = std::fabs(x) * 1.44269504;
    if (std::isnan(y)) return y;
    if (y >= 1024.0) return x >= 0 ? HUGE_VAL : 0.0; // 2^n would leave the exponent range
    const int n = int(y);
    double r = std::ldexp(1.0, n);
    // The fraction's binary digits 2^-1 .. 2^-52, taken from the top: the factors are the
    // roots T[k-1] for each digit k that is set, multiplied in order of k.
    const double* t = Roots().t;
    uint64_t digits = uint64_t(std::ldexp(y - n, kMathRootTableSize));
    while (digits) {
        const int top = 63 - std::countl_zero(digits); // digit k = 52 - top
        r *= t[kMathRootTableSize - 1 - top];
        digits &= ~(uint64_t(1) << top);
    }
    return x >= 0 ? r : 1.0 / r;
}

KivHandle MakeGaussianKernel(float radius, float extent, int* count, double** weights) {
    *count = 0;
    *weights = nullptr;
    const double half = double(float(radius * extent)) + 0.999999;
    // Negative, NaN or too large for a handle of doubles: refused.
    constexpr double kMaxHalf = (kKivHandleMaxSize / sizeof(double) - 1) / 2;
    if (!(half >= 0.0) || half > kMaxHalf) return nullptr;
    const int a = int(half);
    const int n = 2 * a + 1;
    KivHandle h = KivHandle_Alloc(uint32_t(n) * sizeof(double));
    if (!h) return nullptr;
    double* w = KivHandle_Ptr<double>(h);
    w[a] = 1.0;
    double sum = 1.0;
    if (a > 0) {
        const double s = (double(a) / radius) * 0.5 / a;
        double x = 0.0;
        for (int k = 1; k <= a; ++k) {
            x += s;
            const double g = MathExp(-x * x);
            w[a - k] = w[a + k] = float(g);
            sum += 2.0 * g;
        }
    }
    for (int i = 0; i < n; ++i) w[i] /= sum;
    *count = n;
    *weights = w;
    return h;
}

void MakeLinearToSrgbTable(int n, float* table) {
    FillTable(n, table, LinearToSrgbD);
}

void MakeSrgbToLinearTable(int n, float* table) {
    FillTable(n, table, SrgbToLinearD);
}

void MakePowerTable(float exponent, int n, float* table) {
    const double p = exponent;
    FillTable(n, table, [p](double v) { return std::pow(v, p); });
}

// The thresholds are compared in the argument's precision: the float nearest 0.0031308 lies
// just above the double constant and must still take the linear branch. NaN takes the curve
// branch in both: the comparisons are false for it.
float SrgbToLinear(float v) {
    return v <= 0.04045f ? float(double(v) / 12.92) : float(SrgbToLinearD(v));
}

float LinearToSrgb(float v) {
    return v <= 0.0031308f ? float(12.92 * double(v)) : float(LinearToSrgbD(v));
}
