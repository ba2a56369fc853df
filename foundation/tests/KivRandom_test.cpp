/*
 * Pins the generator to known outputs and states, so a change to its arithmetic shows as a
 * different number. Each test sets or seeds the one shared state first, since a draw depends on
 * the state left by earlier ones.
 */
#include "foundation/KivRandom.h"

#include "foundation/KivTime.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Random, KnownSequenceFromStateZero) {
    KivRandom_SetState(0);
    const uint64_t expect[] = {0x1DB75321ull, 0x1756C763F97C9C47ull, 0xE6E6437B898E4076ull};
    for (uint64_t e : expect) EXPECT_EQ(KivRandom_Next64(), e);
    EXPECT_EQ(KivRandom_GetState(), 0xE6E6437B6F68030Dull);
}

TEST(Random, RangeOfTheWholeU32SpanIsTheOutputWord) {
    // (word * (n + 1)) >> 32 with n + 1 = 2^32 is the word itself; in 32 bits it would be 0.
    KivRandom_SetState(0x123456789ABCDEF0ull);
    EXPECT_EQ(KivRandom_Range(UINT32_MAX), 0x1264BB5Bu);
    KivRandom_SetState(0);
    EXPECT_EQ(KivRandom_Range(UINT32_MAX), 0x1DB75321u);
}

TEST(Random, RangeStaysInsideAndCoversSmallSpans) {
    KivRandom_SetState(12345);
    // A span of 0 leaves only (word * 1) >> 32, which is 0 for any 32-bit word.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(KivRandom_Range(0), 0u);
    std::set<uint32_t> seen;
    for (int i = 0; i < 1000; ++i) {
        const uint32_t v = KivRandom_Range(9);
        ASSERT_LE(v, 9u);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST(Random, SeedUsesTheClockInBothHalvesThenAdvances42Times) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint64_t t = KivTime_SecondsSinceReference();
        KivRandom_Seed();
        const uint64_t seeded = KivRandom_GetState();
        // Seed reads the clock itself, so t is its seed only if the second is the same before and
        // after; otherwise try again.
        if (KivTime_SecondsSinceReference() != t) continue; // the second ticked over
        KivRandom_SetState(t | (t << 32));
        for (int i = 0; i < 42; ++i) KivRandom_Next64();
        EXPECT_EQ(KivRandom_GetState(), seeded);
        return;
    }
    FAIL() << "clock kept ticking";
}

} // namespace
