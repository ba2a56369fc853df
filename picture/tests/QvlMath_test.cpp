/*
 * Checks the math helpers against the standard library and against values worked out by hand:
 * exponentials, power-of-two roots, Gaussian weights and the sRGB curves with their lookup tables.
 * The exponential and root tests share one process-wide table that is built on first use, so no
 * test here depends on another having run first. Tolerances differ by purpose: exact comparison
 * where a result must hit a fixed point or branch, a small margin where an approximation is
 * allowed.
 */
#include "picture/QvlMath.h"

#include "foundation/KivHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(QvlMath, ExpMatchesTheLibraryAndIsSymmetric) {
    // Usable before InitMathTables: the table is built on first use.
    // log2(e) is taken to nine digits, so the relative error grows by about 1e-9 per unit.
    for (double x : {0.0, 1e-9, 0.25, 0.5, 1.0, 2.5, 10.0, 37.75, 100.0, 700.0}) {
        SCOPED_TRACE(x);
        // The ratio is compared because exp(700) is near 1e304, where an absolute margin would
        // mean nothing. At x = 700 the allowed relative error is about 7e-7.
        EXPECT_NEAR(MathExp(x) / std::exp(x), 1.0, 1e-12 + 1e-9 * x);
        EXPECT_DOUBLE_EQ(MathExp(-x), 1.0 / MathExp(x));
    }
    EXPECT_EQ(MathExp(0.0), 1.0);
    EXPECT_NEAR(MathExp(1.0), M_E, 1e-8);
    // Outside the double range the results saturate instead of building a bad power.
    EXPECT_EQ(MathExp(1e6), HUGE_VAL);
    EXPECT_EQ(MathExp(-1e6), 0.0);
}

TEST(QvlMath, RootTableIsBuiltOnceWhateverTheOrder) {
    const double* before = MathRootTable();
    // The values are copied because the pointer check alone would not notice a table refilled in
    // place by the two InitMathTables calls.
    std::vector<double> copy(before, before + kMathRootTableSize);
    int marker = 0;
    InitMathTables(&marker);
    InitMathTables(&marker);
    EXPECT_EQ(MathRootTable(), before);
    EXPECT_EQ(std::vector<double>(before, before + kMathRootTableSize), copy);
    EXPECT_DOUBLE_EQ(before[0], std::sqrt(2.0));
    // Entry k - 1 holds 2 to the power 2^-k: k = 1 gives the square root of 2, k = 2 its fourth
    // root, about 1.189.
    for (int k = 1; k <= kMathRootTableSize; ++k)
        EXPECT_NEAR(before[k - 1], std::pow(2.0, std::ldexp(1.0, -k)), 1e-15) << k;
}

TEST(QvlMath, SquareAndPowerOfTwoRoots) {
    EXPECT_EQ(MathSqrt(4.0), 2.0);
    EXPECT_DOUBLE_EQ(MathSqrt(2.0), std::sqrt(2.0));
    for (double x : {1e-300, 1e-6, 0.3, 7.0, 12345.678, 1e300})
        EXPECT_DOUBLE_EQ(MathSqrt(x), std::sqrt(x)) << x;

    struct Case {
        int n;
        double v, want;
    } cases[] = {
        {-1, 5.0, 1.0}, {0, 5.0, 5.0},   {1, 9.0, 3.0},
        {2, 16.0, 2.0}, {3, 256.0, 2.0}, {1025, 5.0, 1.0},
    };
    // MathRootPow2 takes the 2^n-th root of v: n = 3 is the eighth root, so 256 gives 2, and n = 0
    // returns v itself. The out-of-range n values -1 and 1025 give 1.0.
    for (const Case& c : cases) EXPECT_NEAR(MathRootPow2(c.n, c.v), c.want, 1e-12) << c.n;
    // Large n: the estimate's shift is capped, the Newton steps still run.
    EXPECT_TRUE(std::isfinite(MathRootPow2(64, 2.0)));
    EXPECT_TRUE(std::isfinite(MathRootPow2(100, 2.0)));
}

TEST(QvlMath, GaussianKernel) {
    int count = -1;
    double* w = nullptr;
    KivHandle h = MakeGaussianKernel(2.0f, 3.0f, &count, &w);
    ASSERT_NE(h, nullptr);
    // The kernel reaches 2.0 * 3.0 = 6 weights to each side of the centre, so it has 2 * 6 + 1 =
    // 13 entries with the centre at index 6.
    ASSERT_EQ(count, 13);
    // The weights pointer leads into the handle's own data, so it must not be used once the handle
    // is freed.
    ASSERT_EQ(w, KivHandle_Ptr<double>(h));
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += w[i];
    EXPECT_NEAR(sum, 1.0, 1e-6);
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(w[6 - k], w[6 + k]);
        EXPECT_LT(w[6 + k], w[6 + k - 1]);
        // exp(-k^2 / (4 r^2)) relative to the centre, within single precision.
        EXPECT_NEAR(w[6 + k] / w[6], std::exp(-k * k / 16.0), 1e-6) << k;
    }
    KivHandle_Free(&h);

    // Below 0.000001 one weight of 1.0.
    h = MakeGaussianKernel(0.0000001f, 1.0f, &count, &w);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(w[0], 1.0);
    KivHandle_Free(&h);

    // A negative or unusable size is refused.
    for (float r : {-2.0f, -100.0f, NAN, 1e30f}) {
        // Both outputs start with values other than zero and null, so the checks below prove that
        // a refusal clears them. The pointer is a dummy and is not read through.
        count = 7;
        w = reinterpret_cast<double*>(&count);
        EXPECT_EQ(MakeGaussianKernel(r, 3.0f, &count, &w), nullptr) << r;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(w, nullptr);
    }
}

TEST(QvlMath, CurveTables) {
    // With n = 2 the table has just its two end points and the inner loop does not run.
    for (int n : {2, 3, 1024, 4096}) {
        std::vector<float> toSrgb(n), toLinear(n), power(n);
        MakeLinearToSrgbTable(n, toSrgb.data());
        MakeSrgbToLinearTable(n, toLinear.data());
        MakePowerTable(0.56f, n, power.data());
        EXPECT_EQ(toSrgb[0], 0.0f);
        EXPECT_EQ(toLinear[0], 0.0f);
        EXPECT_EQ(toSrgb[n - 1], 1.0f);
        EXPECT_EQ(toLinear[n - 1], 1.0f);
        EXPECT_EQ(power[n - 1], 1.0f);
        for (int i = 1; i < n - 1; ++i) {
            // Index i stands for i / (n - 1), so the last entry falls exactly on 1.0; for n = 3
            // the middle entry is the curve at 0.5.
            const double v = double(i) / (n - 1);
            ASSERT_NEAR(toSrgb[i], LinearToSrgb(float(v)), 1e-6) << i;
            ASSERT_NEAR(toLinear[i], SrgbToLinear(float(v)), 1e-6) << i;
            ASSERT_NEAR(power[i], std::pow(v, 0.56), 1e-6) << i;
        }
    }
}

TEST(QvlMath, SrgbCurvesAndTheirThresholds) {
    struct Case {
        float v;
        double toLinear, toSrgb;
    } cases[] = {
        {0.0f, 0.0, 0.0},
        {0.04045f, 0.04045f / 12.92, 1.055 * std::pow(0.04045f, 1 / 2.4) - 0.055},
        {0.0031308f, 0.0031308f / 12.92, 0.0031308f * 12.92},
        {0.5f, std::pow(0.5550 / 1.055, 2.4), 1.055 * std::pow(0.5, 1 / 2.4) - 0.055},
        {1.0f, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SrgbToLinear(c.v), c.toLinear, 1e-7) << c.v;
        EXPECT_NEAR(LinearToSrgb(c.v), c.toSrgb, 1e-7) << c.v;
    }
    // The float step accumulates rounding, so the loop need not land on 1.0; the case table covers
    // that end.
    for (float v = 0.0f; v <= 1.0f; v += 0.01f)
        EXPECT_NEAR(LinearToSrgb(SrgbToLinear(v)), v, 1e-5) << v;
    EXPECT_TRUE(std::isnan(SrgbToLinear(NAN)));
    EXPECT_TRUE(std::isnan(LinearToSrgb(NAN)));
}

// Both thresholds, as floats, take the linear branch exactly; the next float up takes the
// curve. (The float nearest 0.0031308 lies above the double constant.)
TEST(QvlMath, ThresholdsAsFloatsTakeTheLinearBranch) {
    // Compared without a margin: the expected value is worked out in double and rounded to float
    // once, and arithmetic done wholly in float could differ in the last bit.
    EXPECT_EQ(LinearToSrgb(0.0031308f), float(12.92 * double(0.0031308f)));
    EXPECT_EQ(SrgbToLinear(0.04045f), float(double(0.04045f) / 12.92));
    const float above = std::nextafter(0.0031308f, 1.0f);
    EXPECT_EQ(LinearToSrgb(above), float(1.055 * std::pow(double(above), 1 / 2.4) - 0.055));
    const float aboveS = std::nextafter(0.04045f, 1.0f);
    EXPECT_EQ(SrgbToLinear(aboveS), float(std::pow((double(aboveS) + 0.055) / 1.055, 2.4)));
}
