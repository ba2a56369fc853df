#include "host/HostAudio.h"
#include "host/testing/KivTestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Counter {
    std::atomic<int> fills{0};
    std::atomic<bool> closed{false}; // set once the close has returned
    std::atomic<int> lateFills{0};   // fills that ran after that
};

// Writes the fill's number into every sample, so a test sees which fill it got.
void CountingFill(void* user, float* out) {
    auto* c = static_cast<Counter*>(user);
    if (c->closed.load()) ++c->lateFills;
    const int n = ++c->fills;
    for (int i = 0; i < kKivHostAudioSamples; ++i) out[i] = float(n);
}

struct ManualKind : testing::Test {
    void SetUp() override { KivHostAudio_UseKind(KivHostAudioKind::Manual); }
    void TearDown() override { KivHostAudio_UseKind(KivHostAudioKind::Device); }
};

TEST_F(ManualKind, PullsOnlyWhileOpenAndStarted) {
    Counter c;
    std::vector<float> out(kKivHostAudioSamples, -1.0f);
    EXPECT_FALSE(KivHostAudio_ManualPull(out.data())); // nothing open

    KivHostAudio* a = KivHostAudio_Open(&CountingFill, &c);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(KivHostAudio_Open(&CountingFill, &c), nullptr); // one manual output at a time
    EXPECT_FALSE(KivHostAudio_ManualIsPlaying());             // opens paused
    EXPECT_FALSE(KivHostAudio_ManualPull(out.data()));
    EXPECT_EQ(out[0], -1.0f);

    KivHostAudio_Start(a);
    EXPECT_TRUE(KivHostAudio_ManualIsPlaying());
    ASSERT_TRUE(KivHostAudio_ManualPull(out.data()));
    EXPECT_EQ(out[0], 1.0f);
    KivHostAudio_SetVolume(a, 0.5f);
    ASSERT_TRUE(KivHostAudio_ManualPull(out.data()));
    EXPECT_EQ(out[kKivHostAudioSamples - 1], 1.0f); // fill 2 at half volume

    KivHostAudio_Pause(a);
    EXPECT_FALSE(KivHostAudio_ManualPull(out.data()));
    KivHostAudio_Close(a);
    EXPECT_FALSE(KivHostAudio_ManualIsPlaying());
    EXPECT_EQ(c.fills.load(), 2);
}

// Pulls on another thread while the output closes: the close waits for a pull in progress,
// and no fill runs after it.
TEST_F(ManualKind, CloseWaitsForThePullInProgress) {
    Counter c;
    KivHostAudio* a = KivHostAudio_Open(&CountingFill, &c);
    ASSERT_NE(a, nullptr);
    KivHostAudio_Start(a);
    std::thread puller([&] {
        std::vector<float> out(kKivHostAudioSamples);
        while (KivHostAudio_ManualPull(out.data())) {
        }
    });
    while (c.fills.load() < 10) std::this_thread::yield();
    KivHostAudio_Close(a);
    c.closed = true;
    puller.join();
    EXPECT_EQ(c.lateFills.load(), 0);
}

// Over SDL's dummy driver the fills come from SDL's audio thread in real time; after the
// close none comes any more.
TEST(HostAudioDevice, DummyDriverFillsUntilClosed) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    KivHostAudio_UseKind(KivHostAudioKind::Device);
    Counter c;
    KivHostAudio* a = KivHostAudio_Open(&CountingFill, &c);
    ASSERT_NE(a, nullptr);
    KivHostAudio_Start(a);
    KivTest_WaitFor("three fills from SDL's audio thread", [&] { return c.fills.load() >= 3; });
    EXPECT_GE(c.fills.load(), 3);
    KivHostAudio_Close(a);
    c.closed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(c.lateFills.load(), 0);
    KivHostAudio_EndThread();
}

TEST(HostAudioDevice, NoDriverGivesNoOutput) {
    setenv("SDL_AUDIODRIVER", "kiv-no-such-driver", 1);
    KivHostAudio_UseKind(KivHostAudioKind::Device);
    Counter c;
    EXPECT_EQ(KivHostAudio_Open(&CountingFill, &c), nullptr);
    EXPECT_EQ(KivHostAudio_Open(nullptr, &c), nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    KivHostAudio_EndThread();
}

} // namespace
