/*
 * Tests the handle table and the blocks behind it: allocation, resizing, zeroing, copying and
 * freeing, followed by the raw KivMem helpers. A handle stays valid through a resize while its
 * data pointer may change, so the pointer is fetched again after growing. A refused size must
 * leave the handle as it was. HandleTest sets up the table before each test and frees everything
 * afterwards, which is why many tests leave their handles unfreed.
 */
#include "foundation/KivHandle.h"

#include "host/HostSanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class HandleTest : public ::testing::Test {
protected:
    void SetUp() override { KivHandle_InitTable(); }
    void TearDown() override { KivHandle_FreeAll(); }
};

TEST_F(HandleTest, ZeroBytesGiveUsableLengthOne) {
    KivHandle h = KivHandle_Alloc(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(KivHandle_GetSize(h), 1u);
    // The block is 512 bytes longer than the usable length: 1 + 512 = 513.
    EXPECT_EQ(h->allocated, 513u);
}

TEST_F(HandleTest, NullHandleIsAcceptedEverywhere) {
    KivHandle h = nullptr;
    EXPECT_EQ(KivHandle_GetSize(h), 0u);
    EXPECT_FALSE(KivHandle_Resize(h, 10));
    EXPECT_FALSE(KivHandle_Grow(h, 10));
    EXPECT_FALSE(KivHandle_GrowZeroed(h, 10));
    KivHandle_Clear(h);
    EXPECT_EQ(KivHandle_Duplicate(h), nullptr);
    KivHandle_Free(&h);
    EXPECT_EQ(h, nullptr);
}

TEST_F(HandleTest, ResizeToSameLengthKeepsBlock) {
    KivHandle h = KivHandle_Alloc(100);
    void* before = h->data;
    EXPECT_TRUE(KivHandle_Resize(h, 100));
    EXPECT_EQ(h->data, before);
    // Length 0 is raised to 1, as in an allocation.
    EXPECT_TRUE(KivHandle_Resize(h, 0));
    EXPECT_EQ(KivHandle_GetSize(h), 1u);
}

TEST_F(HandleTest, GrowRefusesLengthsAtOrBelowZeroAndWraps) {
    KivHandle h = KivHandle_Alloc(10);
    struct Case {
        int32_t delta;
        bool ok;
        uint32_t size;
    } cases[] = {
        {-10, false, 10}, {-11, false, 10}, {INT32_MIN, false, 10}, {-9, true, 1}, {+5, true, 6}};
    // The rows run in order on one handle. From 10, the deltas -10 and -11 would give 0 or less
    // and are refused; -9 leaves 1, and +5 then makes 6.
    for (const Case& c : cases) {
        EXPECT_EQ(KivHandle_Grow(h, c.delta), c.ok) << c.delta;
        EXPECT_EQ(KivHandle_GetSize(h), c.size) << c.delta;
    }
}

TEST_F(HandleTest, GrowZeroedZeroesOnlyNewBytes) {
    KivHandle h = KivHandle_Alloc(4);
    std::memcpy(h->data, "abcd", 4);
    ASSERT_TRUE(KivHandle_GrowZeroed(h, 6));
    const uint8_t* b = KivHandle_Ptr<uint8_t>(h);
    EXPECT_EQ(std::memcmp(b, "abcd", 4), 0);
    for (int i = 4; i < 10; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST_F(HandleTest, SizesThatWouldWrapAreRefused) {
    EXPECT_EQ(KivHandle_Alloc(UINT32_MAX), nullptr);
    EXPECT_EQ(KivHandle_Alloc(kKivHandleMaxSize + 1), nullptr);
    KivHandle h = KivHandle_Alloc(16);
    // 16 + (UINT32_MAX - 8) wraps to 7, which would pass for a small valid length if it were
    // computed in 32 bits.
    EXPECT_FALSE(KivHandle_GrowZeroed(h, UINT32_MAX - 8)); // old + n wraps in 32 bits
    EXPECT_EQ(KivHandle_GetSize(h), 16u);
    EXPECT_FALSE(KivHandle_Resize(h, UINT32_MAX));
    EXPECT_EQ(KivHandle_GetSize(h), 16u);
}

TEST_F(HandleTest, FreeReusesLowestSlotAndClearsVariable) {
    KivHandle a = KivHandle_Alloc(1);
    KivHandle b = KivHandle_Alloc(1);
    KivHandle c = KivHandle_Alloc(1);
    // Kept because the free sets a to null. The next allocation returns this same value, so a copy
    // held past a free comes to name somebody else's handle.
    KivHandle oldA = a;
    KivHandle_Free(&a);
    EXPECT_EQ(a, nullptr);
    KivHandle_Free(&a); // second free through the same variable is harmless
    EXPECT_EQ(KivHandle_Alloc(1), oldA);
    (void)b;
    (void)c;
}

TEST_F(HandleTest, FullTableReturnsNullAndTakesNoSlot) {
    for (uint32_t i = 0; i < kKivHandleSlots; ++i) ASSERT_NE(KivHandle_Alloc(8), nullptr) << i;
    // The table is full at this point, and the failed call must not disturb the count checked
    // next.
    EXPECT_EQ(KivHandle_Alloc(8), nullptr);
    EXPECT_EQ(KivHandle_CountLive(), kKivHandleSlots);
}

TEST_F(HandleTest, FreeAllLeavesUsableEmptyTable) {
    KivHandle a = KivHandle_Alloc(100);
    KivHandle_Alloc(200);
    KivHandle_FreeAll();
    EXPECT_EQ(KivHandle_CountLive(), 0u);
    // FreeAll cannot reach the caller's variable, so a still holds its old value here.
    KivHandle_Free(&a); // a late free after teardown does nothing
    EXPECT_NE(KivHandle_Alloc(5), nullptr);
}

TEST_F(HandleTest, AllocZeroedAndClearZeroTheUsableBytes) {
    for (uint32_t n : {1u, 7u, 600u}) {
        KivHandle h = KivHandle_AllocZeroed(n);
        ASSERT_NE(h, nullptr);
        const uint8_t* b = KivHandle_Ptr<uint8_t>(h);
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(b[i], 0) << n << " at " << i;
        // Dirties the bytes first, so that the check after KivHandle_Clear proves something.
        std::memset(h->data, 0xAB, n);
        KivHandle_Clear(h);
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(b[i], 0) << n << " at " << i;
    }
}

TEST_F(HandleTest, DuplicateCopiesBytes) {
    KivHandle a = KivHandle_Alloc(5);
    std::memcpy(a->data, "hello", 5);
    KivHandle d = KivHandle_Duplicate(a);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d, a);
    EXPECT_EQ(KivHandle_GetSize(d), 5u);
    EXPECT_EQ(std::memcmp(d->data, "hello", 5), 0);
}

// The value depends only on the index, so contents can be checked after any resize without keeping
// a second copy.
uint8_t PatternAt(uint32_t i) {
    return uint8_t((i * 2654435761u) >> 11);
}

// Large blocks come from elsewhere than small ones: a resize across that line, either way,
// still keeps the bytes both lengths hold.
TEST_F(HandleTest, ResizeAcrossLargeBlockSizesKeepsContents) {
    constexpr uint32_t kMB = 1u << 20;
    KivHandle h = KivHandle_Alloc(1000);
    uint32_t size = 1000;
    for (uint32_t i = 0; i < size; ++i) KivHandle_Ptr<uint8_t>(h)[i] = PatternAt(i);
    // The sizes go up and down between small and large. Even with 512 bytes of slack, 4 * kMB -
    // 600 stays below 4 MiB, while the last step reaches it.
    for (uint32_t to : {6 * kMB, 13 * kMB, 5 * kMB, 1500u, 9 * kMB, 4 * kMB - 600, 4 * kMB}) {
        ASSERT_TRUE(KivHandle_Resize(h, to)) << to;
        ASSERT_EQ(KivHandle_GetSize(h), to);
        uint8_t* b = KivHandle_Ptr<uint8_t>(h);
        uint32_t bad = 0;
        // Only the bytes that both lengths hold must survive, and they are counted so that a
        // failure prints one line, not millions.
        for (uint32_t i = 0; i < std::min(size, to); ++i) bad += b[i] != PatternAt(i);
        EXPECT_EQ(bad, 0u) << size << " to " << to;
        // Fills the newly gained part, so that the next round can check the whole length. When
        // shrinking, the loop does not run.
        for (uint32_t i = size; i < to; ++i) b[i] = PatternAt(i);
        size = to;
    }
    KivHandle d = KivHandle_Duplicate(h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::memcmp(d->data, h->data, size), 0);
}

// A freed large block may serve the next handle of its size: zeroed handles are zero anyway.
TEST_F(HandleTest, LargeZeroedHandleIsZeroAfterAFreedOneOfItsSize) {
    constexpr uint32_t n = 6u << 20;
    // The second round may be given the block that the first one dirtied and freed.
    for (int round = 0; round < 2; ++round) {
        KivHandle h = KivHandle_AllocZeroed(n);
        ASSERT_NE(h, nullptr);
        const uint8_t* b = KivHandle_Ptr<uint8_t>(h);
        uint32_t nonzero = 0;
        for (uint32_t i = 0; i < n; ++i) nonzero += b[i] != 0;
        EXPECT_EQ(nonzero, 0u) << round;
        // Dirty the slack too, which the sanitizer otherwise keeps every caller out of.
        KivHost_UnpoisonBytes(b + n, kKivHandleSlack);
        std::memset(h->data, 0xCD, n + kKivHandleSlack);
        // Growing turns former slack into usable bytes, so the 0xCD written there must be zeroed
        // along with the rest.
        ASSERT_TRUE(KivHandle_GrowZeroed(h, 3u << 20));
        b = KivHandle_Ptr<uint8_t>(h); // the grow may have moved the block
        nonzero = 0;
        for (uint32_t i = n; i < n + (3u << 20); ++i) nonzero += b[i] != 0;
        EXPECT_EQ(nonzero, 0u) << round;
        KivHandle_Free(&h);
    }
}

// The slack lies past a handle's end like any other memory: a read of its first byte is
// reported, whether the end was set by the allocation or moved by a resize.
TEST_F(HandleTest, ReadingOneBytePastTheEndIsReportedUnderAddressSanitizer) {
    if (!kKivHostUnderAddressSanitizer) GTEST_SKIP() << "needs AddressSanitizer";
    // In this style the child process starts the test binary afresh instead of continuing from a
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        uint32_t first, then; // allocated length, then the length it is resized to
    };
    for (const Case& c : {Case{"fresh", 10, 10}, Case{"grown", 10, 20}, Case{"shrunk", 100, 10}}) {
        KivHandle h = KivHandle_Alloc(c.first);
        ASSERT_NE(h, nullptr) << c.name;
        ASSERT_TRUE(KivHandle_Resize(h, c.then)) << c.name;
        // Volatile keeps the compiler from dropping reads whose values go unused.
        const volatile uint8_t* b = KivHandle_Ptr<uint8_t>(h);
        const uint8_t last = b[c.then - 1]; // the last usable byte stays readable
        (void)last;
        // The bad read happens in a child process, so this one goes on and frees the handle.
        // Either report will do, since the byte may be poisoned slack or lie past the heap block.
        EXPECT_DEATH(
            {
                const uint8_t past = b[c.then];
                std::printf("read %d\n", past);
            },
            "use-after-poison|heap-buffer-overflow")
            << "a read one byte past a " << c.name << " handle of " << c.then
            << " bytes went unreported";
        KivHandle_Free(&h);
    }
}

TEST(KivMem, MoveMatchesCopyThroughTemporaryInBothDirections) {
    for (int shift : {-3, 3}) {
        std::vector<uint8_t> buf(32), expect;
        for (int i = 0; i < 32; ++i) buf[i] = uint8_t(i);
        expect = buf;
        std::vector<uint8_t> tmp(expect.begin() + 8, expect.begin() + 20);
        std::copy(tmp.begin(), tmp.end(), expect.begin() + 8 + shift);
        // The source comes first and the destination second, the reverse of memmove. With a shift
        // of 3 the two 12-byte ranges share 9 bytes, so copying in the wrong direction would
        // overwrite source bytes not yet read.
        KivMem_Move(buf.data() + 8, buf.data() + 8 + shift, 12);
        EXPECT_EQ(buf, expect) << shift;
    }
}

TEST(KivMem, NegativeOrZeroLengthsDoNothing) {
    uint8_t b[4] = {1, 2, 3, 4};
    KivMem_Zero(b, -5);
    // Moving even one byte would put 2 into b[0]. A negative length must not be taken as a huge
    // unsigned count.
    KivMem_Move(b + 1, b, -1);
    KivMem_Move(b + 1, b, 0);
    EXPECT_EQ(b[0], 1);
    KivMem_Zero(b, 2);
    // The bytes are unsigned, so a sum of 0 means that both are 0.
    EXPECT_EQ(b[0] + b[1], 0);
    EXPECT_EQ(b[2], 3);
}

} // namespace
