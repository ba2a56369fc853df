// The mixer's arithmetic, on voices built by hand: no sound thread, no output.
#include "foundation/KivLjud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32; // 1.0 in 32.32

void SetUpVoice(KivLjudVoice* v, const void* data, uint32_t length, uint32_t format, uint64_t step,
                int32_t repeatsLeft = 0, uint32_t gain = 16384, uint32_t gainFactor = 65536,
                uint32_t pitchFactor = 65536) {
    v->control.store(0);
    v->gainLeft = v->gainRight = uint16_t(gain);
    v->repeatsLeft = repeatsLeft;
    v->position = 0;
    v->step = step;
    v->repeatGainLeft = v->repeatGainRight = gainFactor;
    v->repeatPitch = pitchFactor;
    v->data = data;
    v->length = length;
    v->format = format;
    v->active.store(1);
}

std::vector<float> Silence(int frames) {
    return std::vector<float>(size_t(2 * frames), 0.0f);
}

} // namespace

TEST(KivLjudMix, StepForRateAndPitch) {
    struct Case {
        uint32_t hz, rate, pitch;
    } cases[] = {
        {22050, 22050u << 12, 65536},  // half the output rate: 0.5 per frame
        {22050, 22050u << 12, 131072}, // doubled pitch: one sample per frame
        {44100, 44100u << 12, 65536},  // the output rate: 1.0
        {11025, 11025u << 12, 65536},  // 0.25
        {44100, 44100u << 12, 98304},  // 1.5
        {0, 0xFFFFFFFFu, 0xFFFFFFFFu}, // the product needs more than 64 bits
        {0, 1, 1},                     // too slow to move at all: 0
        {0, 0, 65536},                 // no rate
        {0, 44100u << 12, 0},          // no pitch
    };
    for (const Case& c : cases) {
        const double expect =
            double(c.rate) / 4096.0 / 44100.0 * (double(c.pitch) / 65536.0) * 4294967296.0;
        const double step = double(KivLjud_StepFor(c.rate, c.pitch));
        EXPECT_NEAR(step, expect, 1.0 + expect * 1e-9 + c.pitch / 65536.0)
            << c.rate << " " << c.pitch;
    }
    EXPECT_EQ(KivLjud_StepFor(22050u << 12, 65536), kOne / 2);
    EXPECT_EQ(KivLjud_StepFor(44100u << 12, 65536), kOne);
}

// Whatever the step, the repeat pitch factor or the length, the mixer reads only the sample:
// guards around it hold a value the sample never has, so a read outside shows in the output.
TEST(KivLjudMix, PositionsStayInsideTheSample) {
    struct Case {
        const char* what;
        uint32_t length;
        uint64_t step;
        int32_t repeatsLeft;
        uint32_t pitchFactor;
        bool sixteenBit;
    } cases[] = {
        {"short sample, high pitch", 3, kOne * 7 + kOne / 3, kKivLjudEndless, 65536, true},
        {"one sample, huge step", 1, kOne * 1000, kKivLjudEndless, 65536, true},
        {"pitch doubling every pass", 5, kOne + kOne / 2, kKivLjudEndless, 131072, true},
        {"largest step", 2, UINT64_MAX, kKivLjudEndless, 65536, true},
        {"step longer than the sample, finite", 7, kOne * 9, 40, 3 * 65536, true},
        {"8-bit, fractional step", 3, kOne * 5 / 2, kKivLjudEndless, 65536, false},
        {"8-bit, pitch doubling", 4, kOne * 3, kKivLjudEndless, 131072, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int guard = 16;
        std::vector<int16_t> words(c.length + 2 * guard, 32767);
        std::vector<int8_t> bytes(c.length + 2 * guard, 127);
        std::set<float> allowed{0.0f};
        for (uint32_t i = 0; i < c.length; ++i) {
            words[guard + i] = int16_t(100 + i);
            bytes[guard + i] = int8_t(10 + i);
            allowed.insert(c.sixteenBit ? float(100 + i) / 32768.0f : float(10 + i) / 128.0f);
        }
        const void* data = c.sixteenBit ? static_cast<const void*>(words.data() + guard)
                                        : static_cast<const void*>(bytes.data() + guard);
        KivLjudVoice v{};
        SetUpVoice(&v, data, c.length, c.sixteenBit ? kKivSound16Bit : 0, c.step, c.repeatsLeft);
        v.repeatPitch = c.pitchFactor;
        for (int buffer = 0; buffer < 8 && v.active.load(); ++buffer) {
            std::vector<float> out = Silence(1024);
            KivLjud_MixVoice(&v, out.data(), 1024);
            for (float s : out) {
                ASSERT_TRUE(allowed.count(s)) << s;
            }
            if (v.active.load()) {
                EXPECT_LT(v.position >> 32, c.length);
            }
        }
    }
}

TEST(KivLjudMix, VoicesThatCannotPlayEndAtOnce) {
    const int16_t data[4] = {1000, 1000, 1000, 1000};
    struct Case {
        const char* what;
        const void* data;
        uint32_t length, format;
        uint64_t step;
    } cases[] = {
        {"stereo", data, 4, kKivSoundStereo | kKivSound16Bit, kOne},
        {"empty sample", data, 0, kKivSound16Bit, kOne},
        {"no data", nullptr, 4, kKivSound16Bit, kOne},
        {"step of 0", data, 4, kKivSound16Bit, 0},
    };
    for (const Case& c : cases) {
        KivLjudVoice v{};
        SetUpVoice(&v, c.data, c.length, c.format, c.step, kKivLjudEndless);
        std::vector<float> out = Silence(1024);
        EXPECT_EQ(KivLjud_MixVoice(&v, out.data(), 1024), 1024) << c.what;
        EXPECT_EQ(v.active.load(), 0) << c.what;
        EXPECT_EQ(out, Silence(1024)) << c.what;
    }
}

// The gain of a further pass is (gain × factor) >> 16, done in 64 bits and used as at most
// 16384; in 32 bits 8192 × 2^20 would wrap to 0 and silence the pass.
TEST(KivLjudMix, RepeatGainProductsDoNotOverflow) {
    struct Case {
        uint32_t gain, factor, secondPassGain;
    } cases[] = {
        {8192, 1u << 20, 16384},     // 16 × wraps in 32 bits
        {16384, 0xFFFFFFFFu, 16384}, // largest factor
        {16384, 32768, 8192},        // halves
        {20000, 65536, 16384},       // a gain above 1.0 plays as 1.0
        {100, 0, 0},                 // silenced
    };
    const int16_t data[4] = {16384, 16384, 16384, 16384};
    for (const Case& c : cases) {
        KivLjudVoice v{};
        SetUpVoice(&v, data, 4, kKivSound16Bit, kOne, 1, c.gain, c.factor);
        std::vector<float> out = Silence(16);
        EXPECT_EQ(KivLjud_MixVoice(&v, out.data(), 16), 8) << c.factor;
        const float first = 0.5f * float(std::min<uint32_t>(c.gain, 16384)) / 16384.0f;
        const float second = 0.5f * float(c.secondPassGain) / 16384.0f;
        for (int f = 0; f < 8; ++f) {
            EXPECT_EQ(out[2 * f], f < 4 ? first : second) << c.factor << " frame " << f;
            EXPECT_EQ(out[2 * f + 1], out[2 * f]);
        }
        EXPECT_EQ(v.gainLeft, c.secondPassGain);
    }
}

// step × pitch factor in 32.32 × 16.16 needs 128 bits: 2^33 × 2^31 wraps to 0 in 64 bits.
TEST(KivLjudMix, RepeatStepProductDoesNotOverflow) {
    std::vector<int16_t> data(16, 1000);
    KivLjudVoice v{};
    SetUpVoice(&v, data.data(), 16, kKivSound16Bit, 2 * kOne, 1, 16384, 65536, 1u << 31);
    std::vector<float> out = Silence(1024);
    // First pass: 8 frames at 2 samples each; second pass: one frame, then past the end.
    EXPECT_EQ(KivLjud_MixVoice(&v, out.data(), 1024), 1024 - 9);
    EXPECT_EQ(v.step, uint64_t(1) << 48);
    EXPECT_EQ(v.active.load(), 0);
}

TEST(KivLjudMix, EndlessVoicesStayEndless) {
    std::vector<int16_t> data(4, 1000);
    struct Case {
        int32_t repeatsLeft, after;
    } cases[] = {
        {kKivLjudEndless, kKivLjudEndless}, // 256 passes taken off, stored back endless
        {1000, 1000 - 256},                 // a finite count just counts down
    };
    for (const Case& c : cases) {
        KivLjudVoice v{};
        SetUpVoice(&v, data.data(), 4, kKivSound16Bit, kOne, c.repeatsLeft);
        std::vector<float> out = Silence(1024);
        EXPECT_EQ(KivLjud_MixVoice(&v, out.data(), 1024), -1);
        EXPECT_EQ(v.repeatsLeft, c.after);
        EXPECT_EQ(v.active.load(), 1);
    }
}

// A ring of 32 holds 31 commands; each push beyond that drops the oldest.
TEST(KivLjudRing, OverflowKeepsTheLast31) {
    KivCocoaSoundPlayer player; // no sound thread: nothing drains the ring
    for (int32_t c = 1; c <= 33; ++c) player.PushCommand(c);
    std::vector<int32_t> pending;
    for (int i = player.readIndex; i != player.writeIndex; i = (i + 1) % kKivLjudRingSize)
        pending.push_back(player.ring[i]);
    std::vector<int32_t> expect;
    for (int32_t c = 3; c <= 33; ++c) expect.push_back(c);
    EXPECT_EQ(pending, expect);
    EXPECT_TRUE(player.HasPendingCommands());
}
