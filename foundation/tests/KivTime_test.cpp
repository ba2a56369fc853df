/*
 * Checks the conversion from Unix time to seconds since a reference date, the agreement of the
 * monotonic clocks, and the limits of the memory budget.
 */
#include "foundation/KivMemoryBudget.h"
#include "foundation/KivTime.h"

#include <gtest/gtest.h>

TEST(KivTime, SecondsSinceReferenceTruncatesAndSaturates) {
    struct Case {
        double unix;
        uint32_t expect;
    } cases[] = {
        {0.0, 0},                                   // before the reference date
        {kKivReferenceDateUnix, 0},                 // the reference date itself
        {kKivReferenceDateUnix + 1.999, 1},         // truncated
        {kKivReferenceDateUnix + 86400.5, 86400},   // one day later
        {kKivReferenceDateUnix + 5e9, 4294967295u}, // far future saturates
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KivTime_SecondsSinceReferenceAt(c.unix), c.expect) << c.unix;
    EXPECT_GT(KivTime_SecondsSinceReference(), 800000000u); // any date after 2026
}

TEST(KivTime, MonotonicClocksAgree) {
    const double a = KivTime_Now();
    uint64_t us = 0;
    KivTime_Microseconds(&us);
    const double b = KivTime_Seconds();
    EXPECT_LE(a, b);
    // Both clocks must share one origin; the half second leaves room for the time between the
    // calls.
    EXPECT_NEAR(double(us) * 1e-6, a, 0.5);
}

// The budget is the whole megabytes less 70, held within 64 to 2944: 1000 gives 930, and 134 gives
// exactly 64. Less than one megabyte counts as zero, which yields 2874 instead of the minimum.
TEST(KivMemoryBudget, Clamp) {
    struct Case {
        uint64_t bytes;
        int32_t mb;
    } cases[] = {{0, 2874},
                 {100ull << 20, 64},
                 {134ull << 20, 64},
                 {1000ull << 20, 930},
                 {3014ull << 20, 2944},
                 {64ull << 30, 2944},
                 {(1ull << 20) - 1, 2874}};
    for (const Case& c : cases) EXPECT_EQ(KivGrund_MemoryBudgetForBytes(c.bytes), c.mb) << c.bytes;
    const int32_t real = KivGrund_GetMemoryBudgetMB();
    EXPECT_GE(real, 64);
    EXPECT_LE(real, 2944);
}
