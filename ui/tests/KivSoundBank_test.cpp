// The UI sounds: the file readers on whole and damaged files, the WAV's one-time conversion
// into its cache in a temporary Data folder, and what the mixer receives from Play (over
// the hand-driven output, so no fill runs unless the test pulls one).
#include "ui/KivSoundBank.h"
#include "ui/KivSoundFile.h"

#include "foundation/KivFil.h"
#include "host/HostAudio.h"
#include "host/KivBytes.h"
#include "host/testing/KivTestHome.h"
#include "host/testing/KivTestWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A canonical 44-byte-header WAV of 16-bit stereo frames: left i x 100, right -1.
Bytes Wav(uint32_t frames, uint32_t riffSize = 0) {
    Bytes b(44 + 4 * size_t(frames));
    std::memcpy(&b[0], "RIFF", 4);
    // Passing 0 for `riffSize` selects the consistent value, the file's size less its first 8
    // bytes: 300 frames give 36 + 1200 = 1236. Other values go in as they are, so a test can claim
    // more or less than the file holds. The data size written at 40 stays true to `frames` either
    // way.
    KivBytes_PutLE32(&b[4], riffSize ? riffSize : 36 + 4 * frames);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    KivBytes_PutLE32(&b[16], 16);
    KivBytes_PutLE16(&b[20], 1);
    KivBytes_PutLE16(&b[22], 2);
    KivBytes_PutLE32(&b[24], 44100);
    KivBytes_PutLE32(&b[28], 176400);
    KivBytes_PutLE16(&b[32], 4);
    KivBytes_PutLE16(&b[34], 16);
    std::memcpy(&b[36], "data", 4);
    KivBytes_PutLE32(&b[40], 4 * frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // The left value fits a signed 16-bit sample up to frame 327 (32700); the longest file
        // here, 300 frames, ends at 29900. The constant right channel shows up at once if a reader
        // takes the wrong side or mixes the two.
        KivBytes_PutLE16(&b[44 + 4 * i], uint16_t(i * 100));
        KivBytes_PutLE16(&b[46 + 4 * i], 0xffff);
    }
    return b;
}

// An AVR of `held` samples whose header claims `count`: 16-bit mono i x 7, or 8-bit bytes.
Bytes Avr(uint32_t count, uint32_t held, bool wide = true, bool stereo = false,
          uint32_t rate = 22050) {
    // Bytes in one frame, from 1 (8-bit mono) to 4 (16-bit stereo). `held` and `count` are in
    // frames too, so a stereo file carries twice as many values as `held`.
    const size_t per = (wide ? 2 : 1) * (stereo ? 2 : 1);
    Bytes b(128 + per * held, 0);
    std::memcpy(&b[0], "2BIT", 4);
    if (stereo) KivBytes_PutBE16(&b[12], 0xffff);
    KivBytes_PutBE16(&b[14], wide ? 16 : 8);
    KivBytes_PutBE32(&b[22], rate);
    KivBytes_PutBE32(&b[26], count);
    for (size_t i = 0; i < held * (stereo ? 2 : 1); ++i) {
        // Values are numbered across both channels, so in stereo the even ones are left and the
        // odd ones right. The 16-bit ones start at -300 to cover the sign: value 4 is 4 x 7 - 300
        // = -272.
        if (wide)
            KivBytes_PutBE16(&b[128 + 2 * i], uint16_t(int16_t(i * 7 - 300)));
        else
            b[128 + i] = uint8_t(i);
    }
    return b;
}

// Built from the byte range, not from a C string, so zero bytes in the file are kept.
std::string AsString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Valid only for a 16-bit sample, and only as long as the block behind `data` lives; nothing is
// copied.
const int16_t* Samples(const KivSoundSample& s) {
    return static_cast<const int16_t*>(s.data);
}

TEST(KivSoundFile, AvrHeaderGivesFlagsRateAndSamples) {
    KivSoundSample s{};
    const Bytes f = Avr(5, 5);
    ASSERT_TRUE(KivSound_ReadAvr(f.data(), f.size(), &s));
    EXPECT_EQ(s.length, 5u);
    // The rate carries 12 fraction bits, so 22050 is held as 90316800.
    EXPECT_EQ(s.rate, 22050u << 12);
    EXPECT_EQ(s.flags, kKivSound16Bit);
    EXPECT_EQ(Samples(s)[0], -300);
    EXPECT_EQ(Samples(s)[4], -272);
    // Each successful read hands the caller a block through `owner`. It is freed here because `s`
    // is filled again below, and the handle would be lost.
    KivHandle_Free(&s.owner);
    const Bytes eight = Avr(6, 6, false, true, 11025);
    ASSERT_TRUE(KivSound_ReadAvr(eight.data(), eight.size(), &s));
    EXPECT_EQ(s.flags, kKivSoundStereo);
    // Length counts frames, not values: 6 stereo frames are 12 bytes, so index 11 is the last
    // right-hand value.
    EXPECT_EQ(s.length, 6u);
    EXPECT_EQ(static_cast<const int8_t*>(s.data)[11], 11);
    KivHandle_Free(&s.owner);
}

// Every truncation of a file, and headers that claim far more than the file holds, give the
// samples present and never read past the bytes (the copies are exactly as long as the
// file, so the sanitizer build sees any overread).
TEST(KivSoundFile, DamagedFilesGiveWhatTheyHold) {
    struct Case {
        const char* what;
        Bytes file;
        bool avr;
    } cases[] = {
        {"avr 16-bit", Avr(40, 40), true},
        {"avr 8-bit", Avr(40, 40, false), true},
        {"avr stereo", Avr(40, 40, true, true), true},
        {"avr huge count", Avr(0xffffffff, 40), true},
        {"wav", Wav(40), false},
        {"wav huge riff", Wav(40, 0xffffffff), false},
    };
    for (const Case& c : cases) {
        // The upper bound is included, so the uncut file is tested as well as each shorter piece,
        // down to no bytes at all.
        for (size_t n = 0; n <= c.file.size(); ++n) {
            const Bytes cut(c.file.begin(), c.file.begin() + ptrdiff_t(n));
            if (c.avr) {
                // Zeroed afresh for each cut, so that nothing from the previous cut can enter the
                // byte count.
                KivSoundSample s{};
                const bool ok = KivSound_ReadAvr(cut.data(), cut.size(), &s);
                const uint64_t bytes = uint64_t(s.length) * ((s.flags & kKivSound16Bit) ? 2 : 1) *
                                       ((s.flags & kKivSoundStereo) ? 2 : 1);
                // Success has to mean at least one whole frame. With 16-bit mono cut at 129, one
                // byte follows the header, which is half a sample, so the read must be refused; at
                // 130 it must succeed with one sample.
                EXPECT_EQ(ok, n > 128 && bytes > 0) << c.what << " cut at " << n;
                EXPECT_LE(bytes, n > 128 ? n - 128 : 0) << c.what << " cut at " << n;
                KivHandle_Free(&s.owner);
            } else {
                KivHandle h = KivSound_WavToCache(cut.data(), cut.size());
                // Only whole frames count, and the cache keeps one 16-bit channel, hence 2 bytes a
                // frame. A cut at 50 leaves 6 bytes after the header: one frame, so a 2-byte
                // block. Below 48 no frame is complete, and a null handle counts as size 0.
                const uint32_t frames = n >= 44 ? uint32_t((n - 44) / 4) : 0;
                EXPECT_EQ(h ? KivHandle_GetSize(h) : 0u, 2 * frames) << c.what << " at " << n;
                KivHandle_Free(&h);
            }
        }
    }
    // A RIFF size under 36 claims no frames at all.
    const Bytes small = Wav(10, 20);
    EXPECT_EQ(KivSound_WavFrames(small.data(), small.size()), 0u);
    EXPECT_EQ(KivSound_WavToCache(small.data(), small.size()), nullptr);
    // The RIFF size claims 3 frames while the data size and the file itself have 10; the smaller
    // claim wins.
    const Bytes fewer = Wav(10, 36 + 4 * 3);
    EXPECT_EQ(KivSound_WavFrames(fewer.data(), fewer.size()), 3u);
}

// A Data folder of a temporary home, with the file services started on it.
class KivSoundBankFiles : public testing::Test {
protected:
    // The folder has to exist before the file services are started on it.
    void SetUp() override {
        std::filesystem::create_directories(home_.Path("Data"));
        KivFil_Init();
    }
    // Runs before the fixture's members are destroyed, so the services are released while `home_`
    // still exists.
    void TearDown() override { KivFil_Release(); }
    std::string Data(const std::string& name) const { return home_.Path("Data/" + name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Data(name)); }

    KivTestHome home_;
};

TEST_F(KivSoundBankFiles, WavIsConvertedOnceThenReadFromItsCache) {
    const Bytes wav = Wav(300);
    KivTestHome::Put(Data("Klink.WAV"), AsString(wav));
    // The null name ends the list. Sounds are numbered from 1, so this entry is `Get(1)`.
    const KivSoundListEntry list[] = {{"Klink.WAV", 0.05, 1.0}, {nullptr, 0, 0}};
    {
        cKiv_SoundBank bank;
        bank.Load(list);
        EXPECT_FALSE(Exists("Klink.WAV")) << "deleted once the cache is in place";
        ASSERT_TRUE(Exists("Klink.DAT"));
        // The cache is bare samples without a header: 300 left values of 2 bytes make 600 bytes,
        // half of the WAV's 1200 bytes of data.
        EXPECT_EQ(std::filesystem::file_size(Data("Klink.DAT")), (wav.size() - 44) / 2);
        const KivSoundSample& s = bank.Get(1)->Sample();
        EXPECT_EQ(s.length, 300u);
        EXPECT_EQ(s.rate, 44100u << 12);
        EXPECT_EQ(s.flags, kKivSound16Bit);
        EXPECT_EQ(Samples(s)[299], int16_t(299 * 100)) << "the left channel";
        const std::string dat = KivTestHome::Get(Data("Klink.DAT"));
        EXPECT_EQ(uint8_t(dat[2]), 0) << "big-endian 100";
        EXPECT_EQ(uint8_t(dat[3]), 100);
    }
    // The list still names the WAV, but that file is gone, so these samples can come only from
    // Klink.DAT. Sample 7 also checks the byte order on the way back: 700 is 0x02BC, and unswapped
    // bytes would read as 0xBC02.
    cKiv_SoundBank again; // the second run
    again.Load(list);
    EXPECT_EQ(again.Get(1)->Sample().length, 300u);
    EXPECT_EQ(Samples(again.Get(1)->Sample())[7], 700);
}

// When the cache cannot be written the WAV stays, and the sound still plays this run.
TEST_F(KivSoundBankFiles, WavStaysWhenItsCacheCannotBeWritten) {
    KivTestHome::Put(Data("Klink.WAV"), AsString(Wav(50)));
    std::filesystem::create_directories(Data("Klink.DAT")); // a folder stands in the way
    const KivSoundListEntry list[] = {{"Klink.WAV", 0.05, 1.0}, {nullptr, 0, 0}};
    cKiv_SoundBank bank;
    bank.Load(list);
    EXPECT_TRUE(Exists("Klink.WAV"));
    EXPECT_EQ(bank.Get(1)->Sample().length, 50u);
}

// The four bad entries are a missing AVR, a missing WAV, an empty WAV and an AVR of 100 bytes,
// shorter than its 128-byte header. Each still gets a sample, 16 zeros long, so `Get(n)` can be
// used without a check. Own.DAT has 5 bytes: two big-endian samples, with the odd last byte
// dropped.
TEST_F(KivSoundBankFiles, MissingAndEmptyFilesAreSilent) {
    KivTestHome::Put(Data("Empty.WAV"), "");
    KivTestHome::Put(Data("Bad.AVR"), std::string(100, 'x'));
    KivTestHome::Put(Data("Own.DAT"), std::string("\x01\x02\x03\x04\x05", 5));
    const KivSoundListEntry list[] = {{"TARGET.AVR", 1, 1}, {"Gone.WAV", 1, 1}, {"Empty.WAV", 1, 1},
                                      {"Bad.AVR", 1, 1},    {"Own.DAT", 1, 1},  {nullptr, 0, 0}};
    cKiv_SoundBank bank;
    bank.Load(list);
    for (int n = 1; n <= 4; ++n) {
        const KivSoundSample& s = bank.Get(n)->Sample();
        EXPECT_EQ(s.length, 16u) << n;
        for (uint32_t i = 0; i < s.length; ++i) EXPECT_EQ(Samples(s)[i], 0) << n;
    }
    EXPECT_TRUE(Exists("Empty.WAV")) << "nothing to convert: left alone";
    EXPECT_EQ(bank.Get(5)->Sample().length, 2u) << "a cache named as such is read, not converted";
    EXPECT_EQ(Samples(bank.Get(5)->Sample())[0], 0x0102);
    EXPECT_TRUE(Exists("Own.DAT"));
}

// A list longer than the table grows the table to fit; later loads keep the sounds past
// their list.
TEST_F(KivSoundBankFiles, LongListGrowsTheTable) {
    // 70 entries against a first capacity of 32. The terminator takes no place, so the table ends
    // at exactly 70 and number 71 has no sound.
    std::vector<KivSoundListEntry> list(70, KivSoundListEntry{"None.WAV", 0.5, 1});
    list.push_back({nullptr, 0, 0});
    cKiv_SoundBank bank;
    EXPECT_EQ(bank.Capacity(), 32);
    bank.Load(list.data());
    EXPECT_EQ(bank.Capacity(), 70);
    EXPECT_NE(bank.Get(70), nullptr);
    EXPECT_EQ(bank.Get(71), nullptr);
    // The address is kept to show that the second load leaves sound 3 as the same object, while
    // sound 1 is replaced and its volume goes from 0.5 to 1.
    const cKiv_Sound* kept = bank.Get(3);
    const KivSoundListEntry two[] = {{"A.WAV", 1, 1}, {"B.WAV", 1, 1}, {nullptr, 0, 0}};
    bank.Load(two);
    EXPECT_EQ(bank.Get(3), kept);
    EXPECT_EQ(bank.Get(1)->volume, 1.0);
    // A null list must be accepted; the test passes if the call returns.
    bank.Load(nullptr);
}

// The mixer over the hand-driven output, with the application's sound list.
class KivSoundBankPlay : public KivSoundBankFiles {
protected:
    // The order matters: the files must be in the folder before the bank loads them, and the
    // manual output is chosen before the mixer starts.
    void SetUp() override {
        KivSoundBankFiles::SetUp();
        KivTestHome::Put(Data("TARGET.AVR"), AsString(Avr(200, 200)));
        KivTestHome::Put(Data("Klink.WAV"), AsString(Wav(100)));
        KivHostAudio_UseKind(KivHostAudioKind::Manual);
        KivLjud_SetAppActive(true);
        KivLjud_Start();
        ASSERT_TRUE(KivLjud_IsRunning());
        KivLjud_SetSoundOn(1);
        WaitForCommands();
        bank_ = std::make_unique<cKiv_SoundBank>();
        bank_->Load(kList);
    }
    // The set-up undone in reverse: the bank goes while the mixer still runs, because its end
    // stops the voices that read its samples. The output kind is put back once the mixer has
    // stopped.
    void TearDown() override {
        bank_.reset();
        KivLjud_Stop();
        KivHostAudio_UseKind(KivHostAudioKind::Device);
        KivLjud_SetSoundOn(0);
        KivSoundBankFiles::TearDown();
    }
    // Polls until the player has taken its commands, or fails at the deadline. The assertion
    // leaves this function only, so after a timeout the caller still carries on.
    static void WaitForCommands() {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration<double>(kKivTestDeadlineSeconds);
        while (KivLjud_GetPlayer()->HasPendingCommands()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static std::vector<KivLjudVoice*> Active() {
        std::vector<KivLjudVoice*> v;
        for (int i = 0; i < kKivLjudVoices; ++i) {
            KivLjudVoice& voice = KivLjud_GetVoices()[i];
            // A stopped voice may stay active until a fill sees the request, and here none runs by
            // itself. Voices with a stop request are therefore left out, or stopped sounds would
            // still be counted.
            if (voice.active.load() && !(voice.control.load() & kKivLjudStopRequest))
                v.push_back(&voice);
        }
        return v;
    }

    static constexpr KivSoundListEntry kList[] = {
        {"TARGET.AVR", 0.025, 3.0}, {"Klink.WAV", 0.05, 1.0}, {nullptr, 0, 0}};
    std::unique_ptr<cKiv_SoundBank> bank_;
};

TEST_F(KivSoundBankPlay, PlayHandsTheMixerTheSampleGainAndPitch) {
    // Both factors multiply the list's own values. Sound 1 with 2 and 0.5 gives 16384 x 0.025 x 2
    // = 819.2, cut to 819, and 65536 x 3 x 0.5 = 98304. Sound 2 with 100 would reach a gain factor
    // of 5, which is held at 1.
    struct Case {
        int32_t n;
        double v, r; // 0: Play, else PlayScaled
        uint16_t gain;
        uint32_t pitch;
    } cases[] = {
        {1, 0, 0, 409, 196608},     // 16384 x 0.025 truncated; 65536 x 3
        {2, 0, 0, 819, 65536},      //
        {1, 2, 0.5, 819, 98304},    // scaled
        {2, 100, 2, 16384, 131072}, // the gain factor stops at 1
    };
    for (const Case& c : cases) {
        if (c.v == 0)
            bank_->Play(c.n);
        else
            bank_->PlayScaled(c.n, c.v, c.r);
        const std::vector<KivLjudVoice*> voices = Active();
        ASSERT_EQ(voices.size(), 1u) << c.n;
        const KivSoundSample& s = bank_->Get(c.n)->Sample();
        EXPECT_EQ(voices[0]->data, s.data) << c.n;
        EXPECT_EQ(voices[0]->gainLeft, c.gain) << c.n;
        EXPECT_EQ(voices[0]->gainRight, c.gain) << c.n;
        EXPECT_EQ(voices[0]->step, KivLjud_StepFor(s.rate, c.pitch)) << c.n;
        // Without this the next case would find two voices.
        KivLjud_StopVoicesOf(s.data);
    }
    // The last case went through `PlayScaled`, so that call is remembered as well as `Play`.
    EXPECT_EQ(bank_->LastPlayed(), 2);
}

TEST_F(KivSoundBankPlay, OutOfRangeEmptyAndMutedAreSilent) {
    // Numbers start at 1, so 0 and -1 are out. 3 and 32 lie within the table's 32 places but the
    // list fills just two, and 33 is the first past the end.
    for (int32_t n : {0, -1, 3, 32, 33, INT32_MAX}) {
        bank_->Play(n);
        bank_->PlayScaled(n, 1, 1);
        EXPECT_TRUE(Active().empty()) << n;
    }
    bank_->SetMuted(1);
    bank_->Play(1);
    EXPECT_TRUE(Active().empty());
    bank_->SetMuted(0);
    // One voice, not two: the sound asked for while muted was dropped, not kept for later.
    bank_->Play(1);
    EXPECT_EQ(Active().size(), 1u);
}

// A sound replaced by a later load, or gone with its bank, first has its voices stopped.
TEST_F(KivSoundBankPlay, SoundsStopTheirVoicesBeforeTheyGo) {
    bank_->Play(1);
    bank_->Play(2);
    ASSERT_EQ(Active().size(), 2u);
    // Only compared later, never read through, since the load lets go of this sample.
    const void* old = bank_->Get(1)->Sample().data;
    const KivSoundListEntry one[] = {{"TARGET.AVR", 0.5, 1.0}, {nullptr, 0, 0}};
    bank_->Load(one);
    // The voice left is sound 2's: the new list has one entry, so the load replaces sound 1 and
    // keeps the rest.
    ASSERT_EQ(Active().size(), 1u);
    EXPECT_NE(Active()[0]->data, old);
    bank_.reset();
    EXPECT_TRUE(Active().empty());
}

} // namespace
