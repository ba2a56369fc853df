/*
 * Tests the allocator of big blocks, whose lengths are whole multiples of 2 MB, and the cache that
 * keeps freed blocks for reuse. The tests cover rounding, reuse, zeroing, resizing, the cache's
 * limits and its release, mostly by comparing addresses and the allocator's own counts. Since the
 * cache outlives a single test, the fixture empties it before and after each one. A block is freed
 * with the size it was last asked for, from which its length follows.
 */
#include "host/HostBigBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t kMB = size_t(1) << 20;

// Every test starts from an empty cache; the counts are compared as differences.
class BigBlocks : public ::testing::Test {
protected:
    void SetUp() override { KivHost_BigBlockRelease(); }
    void TearDown() override { KivHost_BigBlockRelease(); }
};

// Each byte depends on its index (0, 187, 119 for the first three), so bytes copied to a wrong
// offset show up, which a constant fill would hide.
uint8_t PatternAt(size_t i) {
    return uint8_t((i * 2654435761u) >> 13);
}
void FillPattern(void* p, size_t from, size_t to) {
    auto* b = static_cast<uint8_t*>(p);
    for (size_t i = from; i < to; ++i) b[i] = PatternAt(i);
}
// Returns n when all bytes match, so a failed comparison with n prints the first bad offset.
size_t FirstMismatch(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != PatternAt(i)) return i;
    return n;
}

TEST_F(BigBlocks, LengthsAreWholeUnits) {
    // One byte over a unit takes a whole further unit. Sizes near SIZE_MAX must give 0 instead of
    // wrapping round to a small length.
    struct Case {
        size_t bytes, length;
    } cases[] = {{0, 0},        {1, 2 * kMB},           {2 * kMB, 2 * kMB}, {2 * kMB + 1, 4 * kMB},
                 {SIZE_MAX, 0}, {SIZE_MAX - 2 * kMB, 0}};
    for (const Case& c : cases) EXPECT_EQ(KivHost_BigBlockLength(c.bytes), c.length) << c.bytes;
    EXPECT_EQ(KivHost_BigBlockAlloc(0), nullptr);
    EXPECT_EQ(KivHost_BigBlockAlloc(SIZE_MAX), nullptr);
}

// A freed block serves the next block of the same length, never one of another length.
TEST_F(BigBlocks, FreedBlockServesNextOfSameLength) {
    struct Case {
        size_t first, second;
        // 7 MB + 512 bytes rounds up to 8 MB and so fits the freed block exactly; 2 MB must not be
        // cut from a cached 6 MB block.
        bool same;
    } cases[] = {{8 * kMB, 8 * kMB, true},
                 {8 * kMB, 7 * kMB + 512, true},
                 {8 * kMB, 10 * kMB, false},
                 {6 * kMB, 2 * kMB, false}};
    for (const Case& c : cases) {
        void* a = KivHost_BigBlockAlloc(c.first);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(uintptr_t(a) % kKivHostBigBlockUnit, 0u);
        std::memset(a, 1, c.first);
        KivHost_BigBlockFree(a, c.first);
        const KivHostBigBlockCounts before = KivHost_BigBlockGetCounts();
        void* b = KivHost_BigBlockAlloc(c.second);
        const KivHostBigBlockCounts after = KivHost_BigBlockGetCounts();
        // A block waiting in the cache is still mapped, so a fresh mapping cannot land on its
        // address.
        EXPECT_EQ(b == a, c.same) << c.first << " then " << c.second;
        EXPECT_EQ(after.reused - before.reused, c.same ? 1u : 0u) << c.second;
        EXPECT_EQ(after.mapped - before.mapped, c.same ? 0u : 1u) << c.second;
        KivHost_BigBlockFree(b, c.second);
        // Keeps the blocks of one row from serving the next.
        KivHost_BigBlockRelease();
    }
}

TEST_F(BigBlocks, ZeroedBlockIsZeroFreshAndReused) {
    const size_t n = 5 * kMB + 100;
    // The first round gets a fresh mapping, the second the block that the first left full of 0xAB.
    for (int round = 0; round < 2; ++round) {
        auto* p = static_cast<uint8_t*>(KivHost_BigBlockAllocZeroed(n));
        ASSERT_NE(p, nullptr);
        size_t nonzero = 0;
        for (size_t i = 0; i < n; ++i) nonzero += p[i] != 0;
        EXPECT_EQ(nonzero, 0u) << "round " << round;
        // Dirties the whole 6 MB length, not just the n bytes asked for.
        std::memset(p, 0xAB, KivHost_BigBlockLength(n));
        KivHost_BigBlockFree(p, n);
    }
    // A single cached block shows that the second round reused the first one's; a second mapping
    // would have left two.
    EXPECT_EQ(KivHost_BigBlockGetCounts().cachedBlocks, 1u);
}

// Growing, shrinking, staying within one length, and moving into a cached block.
TEST_F(BigBlocks, ResizeKeepsTheBytesBothBlocksHold) {
    // Left in the cache for the last row, which grows from 6 to 12 MB, to move into.
    void* spare = KivHost_BigBlockAlloc(12 * kMB);
    KivHost_BigBlockFree(spare, 12 * kMB);
    struct Case {
        size_t from, to;
        // Only the third row stays put: 5 MB and 5 MB + 4096 bytes both take 6 MB.
        bool inPlace;
    } cases[] = {{4 * kMB, 9 * kMB, false},
                 {9 * kMB, 3 * kMB, false},
                 {5 * kMB, 5 * kMB + 4096, true},
                 {6 * kMB, 12 * kMB, false}};
    for (const Case& c : cases) {
        void* p = KivHost_BigBlockAlloc(c.from);
        ASSERT_NE(p, nullptr);
        FillPattern(p, 0, c.from);
        void* q = KivHost_BigBlockResize(p, c.from, c.to);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q == p, c.inPlace) << c.from << " to " << c.to;
        // Growing from 4 to 9 MB must keep 4 MB, shrinking from 9 to 3 MB only 3 MB.
        const size_t kept = std::min(c.from, c.to);
        EXPECT_EQ(FirstMismatch(q, kept), kept) << c.from << " to " << c.to;
        FillPattern(q, 0, c.to); // the whole new length is writable
        KivHost_BigBlockFree(q, c.to);
    }
}

TEST_F(BigBlocks, CacheIsBoundedInBlocksAndBytesOldestOutFirst) {
    // Untouched blocks cost address space only.
    std::vector<void*> blocks;
    // All are allocated before the first is freed; otherwise each would reuse the one before and
    // the cache would never fill. The last four frees then push out the four oldest.
    for (uint32_t i = 0; i < kKivHostBigBlockCacheBlocks + 4; ++i)
        blocks.push_back(KivHost_BigBlockAlloc(2 * kMB));
    for (void* b : blocks) KivHost_BigBlockFree(b, 2 * kMB);
    EXPECT_EQ(KivHost_BigBlockGetCounts().cachedBlocks, kKivHostBigBlockCacheBlocks);
    EXPECT_EQ(KivHost_BigBlockAlloc(2 * kMB), blocks.back()); // the newest comes back first
    KivHost_BigBlockRelease();

    const uint64_t most = KivHost_BigBlockCacheBytes();
    EXPECT_LE(most, uint64_t(1) << 30);
    // Just under a quarter of the limit, rounded up to whole units. With a limit of 1024 MB, say,
    // 255 MB becomes 256 MB: four blocks fit and the fifth free must push one out.
    const size_t big = KivHost_BigBlockLength(size_t(most / 4) - kMB);
    blocks.clear();
    for (int i = 0; i < 5; ++i) blocks.push_back(KivHost_BigBlockAlloc(big));
    for (void* b : blocks) KivHost_BigBlockFree(b, big);
    const KivHostBigBlockCounts c = KivHost_BigBlockGetCounts();
    EXPECT_EQ(c.cachedBlocks, uint32_t(most / big));
    EXPECT_LE(c.cachedBytes, most);
    KivHost_BigBlockRelease();

    // A block larger than the whole cache goes straight back.
    const size_t huge = size_t(most) + kMB;
    void* h = KivHost_BigBlockAlloc(huge);
    ASSERT_NE(h, nullptr);
    KivHost_BigBlockFree(h, huge);
    EXPECT_EQ(KivHost_BigBlockGetCounts().cachedBlocks, 0u);
}

TEST_F(BigBlocks, ReleaseGivesEveryCachedBlockBack) {
    // Each block is freed before the next is asked for, which lets the second 4 MB request find
    // the first one's block.
    for (size_t mb : {2u, 4u, 4u, 8u})
        KivHost_BigBlockFree(KivHost_BigBlockAlloc(mb * kMB), mb * kMB);
    EXPECT_EQ(KivHost_BigBlockGetCounts().cachedBlocks,
              3u); // the second 4 MB block reused the first
    KivHost_BigBlockRelease();
    const KivHostBigBlockCounts c = KivHost_BigBlockGetCounts();
    EXPECT_EQ(c.cachedBlocks, 0u);
    EXPECT_EQ(c.cachedBytes, 0u);
    const uint64_t mapped = c.mapped;
    void* p = KivHost_BigBlockAlloc(8 * kMB);
    // An 8 MB block was cached before the release, so a new mapping here shows it is really gone
    // and not merely uncounted.
    EXPECT_EQ(KivHost_BigBlockGetCounts().mapped, mapped + 1);
    KivHost_BigBlockFree(p, 8 * kMB);
}

} // namespace
