/*
 * Checks the bisection root over its special cases: degree 0 gives 1, degree 1 returns x, odd
 * degrees keep the sign, and an even root of -9 is 3.
 */
#include "foundation/KivMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(KivMath, NthRootByBisection) {
    struct Case {
        int n;
        double x, want;
    } cases[] = {
        {0, 5.0, 1.0},  {1, -7.5, -7.5}, {2, 2.0, M_SQRT2}, {2, 0.25, 0.5},
        {3, -8.0, -2.0}, {3, 27.0, 3.0},  {2, -9.0, 3.0},   {5, 1e10, 100.0},
        {2, 0.0, 0.0},
    };
    for (const Case& c : cases)
        // 52 halvings of max(1, |x|).
        EXPECT_NEAR(KivMath_NthRoot(c.n, c.x), c.want, std::ldexp(std::max(1.0, std::fabs(c.x)), -50))
            << c.n << " " << c.x;
}
