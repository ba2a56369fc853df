#include "host/HostBigBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Threads allocate, fill, check and free blocks of a few shared lengths at once: a block the
// cache hands out is never also held by another thread.
TEST(BigBlockThreads, ConcurrentChurnKeepsEveryBlockPrivate) {
    KivHost_BigBlockRelease();
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    constexpr size_t kMB = size_t(1) << 20;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int r = 0; r < kRounds; ++r) {
                const size_t bytes = (2 + r % 3 * 2) * kMB;
                const bool zeroed = r % 2 == 0;
                auto* p = static_cast<uint8_t*>(zeroed ? KivHost_BigBlockAllocZeroed(bytes)
                                                       : KivHost_BigBlockAlloc(bytes));
                if (!p) {
                    ++failures[t];
                    continue;
                }
                // Only a page's worth of bytes in every 64 KB, to keep the rounds quick.
                const uint8_t mark = uint8_t(1 + t);
                for (size_t at = 0; at < bytes; at += 65536) {
                    if (zeroed) failures[t] += p[at] != 0;
                    std::memset(p + at, mark, 4096);
                }
                std::this_thread::yield();
                for (size_t at = 0; at < bytes; at += 65536) failures[t] += p[at + 4095] != mark;
                KivHost_BigBlockFree(p, bytes);
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
    const KivHostBigBlockCounts c = KivHost_BigBlockGetCounts();
    EXPECT_LE(c.cachedBlocks, kKivHostBigBlockCacheBlocks);
    EXPECT_GT(c.reused, 0u);
    KivHost_BigBlockRelease();
}

} // namespace
