/*
 * Churns the shared handle table from four threads, each working through its own ring of eight
 * handles and checking that the bytes it wrote survive a resize. The table is set up before the
 * threads start, and counted and cleared after they have joined.
 */
#include "foundation/KivHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Several threads allocate, resize, fill and free their own handles at once: the table's
// one mutex must keep slots from being handed out twice.
TEST(HandleThreads, ConcurrentChurnKeepsEveryBlockPrivate) {
    KivHandle_InitTable();
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            KivHandle mine[8] = {};
            for (int r = 0; r < kRounds; ++r) {
                KivHandle& h = mine[r % 8];
                KivHandle_Free(&h);
                h = KivHandle_Alloc(uint32_t(16 + r % 64));
                if (!h) continue;
                // The marks of different threads never overlap: thread 1 uses 64 to 127, thread 2
                // uses 128 to 191, so a foreign byte shows.
                const uint8_t mark = uint8_t(t * 64 + r % 64);
                std::memset(h->data, mark, KivHandle_GetSize(h));
                if (!KivHandle_Grow(h, 32)) continue;
                const uint8_t* b = KivHandle_Ptr<uint8_t>(h);
                for (uint32_t i = 0; i < 16; ++i) failures[t] += b[i] != mark;
            }
            for (KivHandle& h : mine) KivHandle_Free(&h);
        });
    }
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
    EXPECT_EQ(KivHandle_CountLive(), 0u);
    KivHandle_FreeAll();
}

} // namespace
