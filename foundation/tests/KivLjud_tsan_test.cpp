// The sound system with its sound thread: over the hand-driven output (the test pulls the
// buffers, so what it hears is deterministic), then over SDL's dummy driver and with no
// audio driver at all.
#include "foundation/KivLjud.h"

#include "host/HostAudio.h"
#include "host/testing/KivTestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Buffer = std::vector<float>; // interleaved stereo frames

template <typename Pred> bool WaitUntil(Pred pred) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kKivTestDeadlineSeconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int ActiveVoices() {
    int n = 0;
    for (int i = 0; i < kKivLjudVoices; ++i) n += KivLjud_GetVoices()[i].active.load();
    return n;
}

KivSoundSample Sample16(const std::vector<int16_t>& data, uint32_t hz) {
    return {data.data(), uint32_t(data.size()), hz << 12, kKivSound16Bit, nullptr};
}

void PlayEndless(const KivSoundSample& s, uint16_t gain = 16384) {
    KivLjud_PlayVoice(&s, gain, gain, 65536, -1, 65536, 65536, 65536);
}

class LjudManual : public testing::Test {
protected:
    void SetUp() override {
        KivHostAudio_UseKind(KivHostAudioKind::Manual);
        KivLjud_SetAppActive(true);
        KivLjud_Start();
        ASSERT_TRUE(KivLjud_IsRunning());
        KivLjud_SetSoundOn(1); // the first command opens the output and starts it
        WaitForCommands();
        ASSERT_TRUE(KivHostAudio_ManualIsPlaying());
        Pull(); // the two buffers queued when the output opened
        Pull();
    }
    void TearDown() override {
        KivLjud_Stop();
        EXPECT_FALSE(KivHostAudio_ManualIsPlaying()); // the output is closed
        KivHostAudio_UseKind(KivHostAudioKind::Device);
        KivLjud_SetSoundOn(0);
    }

    static void WaitForCommands() {
        ASSERT_TRUE(WaitUntil([] { return !KivLjud_GetPlayer()->HasPendingCommands(); }));
    }
    static Buffer Pull() {
        Buffer b(kKivLjudSamples, -99.0f);
        EXPECT_TRUE(KivHostAudio_ManualPull(b.data()));
        return b;
    }
    // What voices started since the last pull sound like: the output plays its two queued
    // buffers first, so the buffers that follow them are returned, joined.
    static Buffer Hear(int buffers) {
        WaitForCommands();
        Pull();
        Pull();
        Buffer all;
        for (int i = 0; i < buffers; ++i) {
            Buffer b = Pull();
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    }
};

// A ramp of 16 samples at various rates and pitches: frame j plays sample floor(j × step),
// left at gain 20000 (used as 1.0), right at half gain, and the voice ends at the sample's end.
TEST_F(LjudManual, PlaysAtItsRateAndPitch) {
    std::vector<int16_t> ramp(16);
    for (int i = 0; i < 16; ++i) ramp[i] = int16_t((i + 1) * 100);
    struct Case {
        uint32_t hz, pitch;
        double step;
    } cases[] = {
        {22050, 65536, 0.5},  {22050, 131072, 1.0}, {44100, 65536, 1.0},
        {11025, 65536, 0.25}, {44100, 98304, 1.5},
    };
    for (const Case& c : cases) {
        const KivSoundSample s = Sample16(ramp, c.hz);
        KivLjud_PlaySound(&s, 20000, 8192, c.pitch);
        const Buffer out = Hear(1);
        for (int j = 0; j < kKivLjudFrames; ++j) {
            const double at = std::floor(j * c.step);
            const float expect = at < 16 ? float(ramp[int(at)]) / 32768.0f : 0.0f;
            ASSERT_EQ(out[2 * j], expect) << c.hz << " " << c.pitch << " frame " << j;
            ASSERT_EQ(out[2 * j + 1], expect / 2) << c.hz << " " << c.pitch << " frame " << j;
        }
        EXPECT_EQ(ActiveVoices(), 0);
    }
}

// Three passes with a gain factor of 1/2: gains 1, 1/2, 1/4; a pitch factor of 2 also halves
// each pass's length.
TEST_F(LjudManual, RepeatsScaleGainAndPitch) {
    const std::vector<int16_t> flat(16, 16384); // 0.5 at gain 1
    struct Case {
        uint32_t pitchFactor;
        int passFrames[3];
    } cases[] = {{65536, {16, 16, 16}}, {131072, {16, 8, 4}}};
    for (const Case& c : cases) {
        const KivSoundSample s = Sample16(flat, 44100);
        KivLjud_PlayVoice(&s, 16384, 16384, 65536, 3, 32768, 32768, c.pitchFactor);
        const Buffer out = Hear(1);
        std::vector<float> expect;
        for (int pass = 0; pass < 3; ++pass)
            for (int f = 0; f < c.passFrames[pass]; ++f) expect.push_back(0.5f / float(1 << pass));
        expect.resize(kKivLjudFrames, 0.0f);
        for (int j = 0; j < kKivLjudFrames; ++j) {
            ASSERT_EQ(out[2 * j], expect[j]) << c.pitchFactor << " frame " << j;
            ASSERT_EQ(out[2 * j + 1], expect[j]);
        }
        EXPECT_EQ(ActiveVoices(), 0);
    }
}

// The last frame of a voice is its last sample, also when it ends in a later buffer or right
// on a buffer's edge.
TEST_F(LjudManual, VoiceEndsExactlyAtItsEnd) {
    struct Case {
        uint32_t length;
        bool sixteenBit;
    } cases[] = {{1500, true}, {1024, false}, {1, true}, {2047, false}};
    for (const Case& c : cases) {
        std::vector<int16_t> words(c.length, 1000);
        std::vector<int8_t> bytes(c.length, 64);
        const KivSoundSample s =
            c.sixteenBit ? Sample16(words, 44100)
                         : KivSoundSample{bytes.data(), c.length, 44100u << 12, 0, nullptr};
        KivLjud_PlaySound(&s, 16384, 16384, 65536);
        const Buffer out = Hear(3);
        const float level = c.sixteenBit ? 1000.0f / 32768.0f : 0.5f;
        for (int j = 0; j < 3 * kKivLjudFrames; ++j)
            ASSERT_EQ(out[2 * j], j < int(c.length) ? level : 0.0f) << c.length << " frame " << j;
        EXPECT_EQ(ActiveVoices(), 0);
    }
}

TEST_F(LjudManual, EndlessVoicePlaysOn) {
    const std::vector<int16_t> flat(100, 3000);
    const KivSoundSample s = Sample16(flat, 44100);
    PlayEndless(s);
    const Buffer out = Hear(8);
    for (float v : out) {
        ASSERT_EQ(v, 3000.0f / 32768.0f);
    }
    EXPECT_EQ(ActiveVoices(), 1);
}

// StopAll returns at once, leaving the voices to the mixer: the next fill has none of them,
// and a voice started right after StopAll plays in that same fill.
TEST_F(LjudManual, StopAllSilencesWithinOneBufferAndANewVoiceStartsAtOnce) {
    const std::vector<int16_t> old(64, 2000), fresh(64, 5000);
    const KivSoundSample a = Sample16(old, 44100), b = Sample16(fresh, 44100);
    for (int i = 0; i < 3; ++i) PlayEndless(a);
    const Buffer before = Hear(1);
    EXPECT_EQ(before[0], 3 * 2000.0f / 32768.0f);

    KivLjud_StopAll();
    EXPECT_EQ(ActiveVoices(), 3); // not waited for, not cleared by the main thread
    PlayEndless(b);
    EXPECT_EQ(ActiveVoices(), 4);
    const Buffer after = Hear(1);
    for (float v : after) {
        ASSERT_EQ(v, 5000.0f / 32768.0f);
    }
    EXPECT_EQ(ActiveVoices(), 1);
    EXPECT_EQ(KivLjud_GetVoices()[3].data, fresh.data());
}

// Stopping the voices of one sample (its owner is about to free it) silences only them, also
// while another thread keeps filling buffers; the other sample plays on.
TEST_F(LjudManual, StopVoicesOfOneSampleLeavesTheOthers) {
    const std::vector<int16_t> gone(64, 2000), kept(64, 5000);
    const KivSoundSample a = Sample16(gone, 44100), b = Sample16(kept, 44100);
    PlayEndless(a);
    PlayEndless(a);
    PlayEndless(b);
    EXPECT_EQ(Hear(1)[0], (2 * 2000.0f + 5000.0f) / 32768.0f);
    std::atomic<bool> pulling{true};
    std::thread puller([&] {
        Buffer fill(kKivLjudSamples);
        while (pulling.load()) KivHostAudio_ManualPull(fill.data());
    });
    KivLjud_StopVoicesOf(gone.data());
    pulling = false;
    puller.join();
    for (float v : Hear(1)) ASSERT_EQ(v, 5000.0f / 32768.0f);
    EXPECT_EQ(ActiveVoices(), 1);
    KivLjud_StopVoicesOf(nullptr); // nothing plays null: nothing changes
    EXPECT_EQ(ActiveVoices(), 1);
}

// With 64 voices busy a further request changes none of them and is dropped; once the mixer
// has cleared stopped voices, new ones start again.
TEST_F(LjudManual, SixtyFifthVoiceIsDropped) {
    const std::vector<int16_t> busy(50, 100), extra(50, 7000);
    const KivSoundSample a = Sample16(busy, 44100), b = Sample16(extra, 44100);
    for (int i = 0; i < kKivLjudVoices; ++i) PlayEndless(a);
    ASSERT_EQ(ActiveVoices(), 64);
    PlayEndless(b);
    for (int i = 0; i < kKivLjudVoices; ++i) ASSERT_EQ(KivLjud_GetVoices()[i].data, busy.data());
    const Buffer out = Hear(1);
    for (float v : out) {
        ASSERT_EQ(v, 64 * 100.0f / 32768.0f);
    }

    KivLjud_StopAll();
    PlayEndless(b); // still all busy until the next fill: dropped, but it wakes the output
    WaitForCommands();
    EXPECT_TRUE(KivHostAudio_ManualIsPlaying());
    Pull();
    EXPECT_EQ(ActiveVoices(), 0);
    PlayEndless(b);
    const Buffer later = Hear(1);
    for (float v : later) {
        ASSERT_EQ(v, 7000.0f / 32768.0f);
    }
}

TEST_F(LjudManual, SoundOnPausesAndResumes) {
    const std::vector<int16_t> flat(4000, 1000);
    const KivSoundSample s = Sample16(flat, 44100);
    KivLjud_SetSoundOn(0);
    WaitForCommands();
    EXPECT_FALSE(KivHostAudio_ManualIsPlaying());
    Buffer b(kKivLjudSamples);
    EXPECT_FALSE(KivHostAudio_ManualPull(b.data()));
    KivLjud_PlaySound(&s, 16384, 16384, 65536);
    EXPECT_EQ(ActiveVoices(), 0); // refused while off

    KivLjud_SetSoundOn(1);
    WaitForCommands();
    EXPECT_TRUE(KivHostAudio_ManualIsPlaying());
    KivLjud_PlaySound(&s, 16384, 16384, 65536);
    EXPECT_EQ(Hear(1)[0], 1000.0f / 32768.0f);
}

TEST_F(LjudManual, RefusedRequestsStartNoVoice) {
    const std::vector<int16_t> flat(100, 1000);
    const KivSoundSample ok = Sample16(flat, 44100);
    KivSoundSample empty = ok, noData = ok, noRate = ok;
    empty.length = 0;
    noData.data = nullptr;
    noRate.rate = 0;
    struct Case {
        const char* what;
        const KivSoundSample* sample;
        uint32_t pitch;
        bool active;
    } cases[] = {
        {"inactive application", &ok, 65536, false},
        {"empty sample", &empty, 65536, true},
        {"no data", &noData, 65536, true},
        {"no sample", nullptr, 65536, true},
        {"rate 0", &noRate, 65536, true},
        {"pitch 0", &ok, 0, true},
    };
    for (const Case& c : cases) {
        KivLjud_SetAppActive(c.active);
        KivLjud_PlaySound(c.sample, 16384, 16384, c.pitch);
        EXPECT_EQ(ActiveVoices(), 0) << c.what;
    }
    KivLjud_SetAppActive(true);
    KivLjud_PlaySound(&ok, 16384, 16384, 65536);
    EXPECT_EQ(ActiveVoices(), 1);
}

TEST_F(LjudManual, StereoVoiceEndsAtOnce) {
    const std::vector<int16_t> frames(200, 1000);
    KivSoundSample s = Sample16(frames, 44100);
    s.flags |= kKivSoundStereo;
    KivLjud_PlaySound(&s, 16384, 16384, 65536);
    EXPECT_EQ(ActiveVoices(), 1);
    for (float v : Hear(1)) {
        ASSERT_EQ(v, 0.0f);
    }
    EXPECT_EQ(ActiveVoices(), 0);
}

TEST(Ljud, RequestsWhileStoppedDoNothing) {
    const std::vector<int16_t> flat(100, 1000);
    const KivSoundSample s = Sample16(flat, 44100);
    KivLjud_SetAppActive(true);
    KivLjud_SetSoundOn(1);
    KivLjud_PlaySound(&s, 16384, 16384, 65536);
    KivLjud_StopAll();
    KivLjud_Stop();
    EXPECT_FALSE(KivLjud_IsRunning());
    EXPECT_EQ(KivLjud_GetVoices(), nullptr);
    KivLjud_SetSoundOn(0);
}

// Starts the system over the device output of an SDL audio driver, sound on.
void StartOverDriver(const char* driver) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    KivHostAudio_UseKind(KivHostAudioKind::Device);
    KivLjud_SetAppActive(true);
    KivLjud_Start();
    ASSERT_TRUE(KivLjud_IsRunning());
    KivLjud_SetSoundOn(1);
}

void StopAndRestore() {
    KivLjud_Stop();
    EXPECT_FALSE(KivLjud_IsRunning());
    KivLjud_SetSoundOn(0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Over SDL's dummy driver the fills run on SDL's audio thread, in real time.
TEST(Ljud, DummyDriverStartPlayStop) {
    ASSERT_NO_FATAL_FAILURE(StartOverDriver("dummy"));
    const std::vector<int16_t> flat(2000, 1000);
    const KivSoundSample s = Sample16(flat, 44100);
    KivLjud_PlaySound(&s, 16384, 16384, 65536);
    EXPECT_TRUE(WaitUntil([] { return ActiveVoices() == 0; })); // mixed to its end
    PlayEndless(s);
    KivLjud_StopAll();
    EXPECT_TRUE(WaitUntil([] { return !KivLjud_GetPlayer()->HasPendingCommands(); }));
    StopAndRestore();
}

// No audio device at all: everything runs, silent; no voice stays playing.
TEST(Ljud, NoAudioDeviceRunsSilent) {
    ASSERT_NO_FATAL_FAILURE(StartOverDriver("kiv-no-such-driver"));
    const std::vector<int16_t> flat(2000, 1000);
    const KivSoundSample s = Sample16(flat, 44100);
    for (int i = 0; i < 3; ++i) {
        PlayEndless(s);
        EXPECT_TRUE(WaitUntil(
            [] { return !KivLjud_GetPlayer()->HasPendingCommands() && ActiveVoices() == 0; }));
    }
    KivLjud_StopAll();
    StopAndRestore();
}

} // namespace
