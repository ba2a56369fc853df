/*
 * Decodes sound bytes into sample records. Each reader works out how many values the input really
 * holds, copies them into a fresh handle and calls Fill last, so a failure changes nothing. A WAV
 * takes two steps: KivSound_WavToCache builds the mono image, which KivSound_ReadCache then
 * decodes.
 */
#include "ui/KivSoundFile.h"

#include "host/KivBytes.h"

#include <algorithm>
#include <cstring>

namespace {

// The highest rate whose << 12 still fits the sample record.
constexpr uint32_t kMaxRate = UINT32_MAX >> 12;

// `count` big-endian 16-bit words into a new handle of host-order words.
KivHandle WordsFromBigEndian(const uint8_t* src, uint64_t count) {
    KivHandle h = KivHandle_Alloc(uint32_t(count * 2));
    if (!h) return nullptr;
    int16_t* dst = KivHandle_Ptr<int16_t>(h);
    for (uint64_t i = 0; i < count; ++i) dst[i] = int16_t(KivBytes_GetBE16(src + 2 * i));
    return h;
}

// Overwrites the owner without freeing it, so the caller releases an earlier handle first. The
// length counts frames, a stereo pair being one. The rate gets 12 fraction bits: 44100 is stored
// as 180633600.
void Fill(KivSoundSample* sample, KivHandle owner, uint64_t samples, uint32_t rate, uint8_t flags) {
    sample->data = owner->data;
    sample->length = uint32_t(samples);
    sample->rate = std::min(rate, kMaxRate) << 12;
    sample->flags = flags;
    sample->owner = owner;
}

} // namespace

bool KivSound_ReadAvr(const uint8_t* file, size_t size, KivSoundSample* sample) {
    if (!file || size <= kKivAvrHeader) return false;
    const bool stereo = file[12] & 1;
    const bool wide = file[15] & 0x10;
    const uint32_t rate = KivBytes_GetBE32(file + 22);
    const uint64_t bytesPerFrame = (wide ? 2 : 1) * (stereo ? 2 : 1);
    const uint64_t held = (size - kKivAvrHeader) / bytesPerFrame;
    // With 16-bit stereo, a 1128-byte file holds (1128 - 128) / 4 = 250 frames, so a header
    // claiming 300 still gives 250.
    const uint64_t frames = std::min<uint64_t>(KivBytes_GetBE32(file + 26), held);
    if (frames == 0) return false;
    const uint64_t values = frames * (stereo ? 2 : 1);
    KivHandle h;
    if (wide) {
        h = WordsFromBigEndian(file + kKivAvrHeader, values);
    } else {
        h = KivHandle_Alloc(uint32_t(values));
        if (h) std::memcpy(h->data, file + kKivAvrHeader, size_t(values));
    }
    if (!h) return false;
    Fill(sample, h, frames, rate,
         uint8_t((stereo ? kKivSoundStereo : 0) | (wide ? kKivSound16Bit : 0)));
    return true;
}

bool KivSound_ReadCache(const uint8_t* bytes, size_t size, KivSoundSample* sample) {
    // An odd last byte is dropped: 5 bytes give 2 samples.
    const uint64_t count = bytes ? size / 2 : 0;
    if (count == 0) return false;
    KivHandle h = WordsFromBigEndian(bytes, count);
    if (!h) return false;
    Fill(sample, h, count, kKivCacheRate, kKivSound16Bit);
    return true;
}

bool KivSound_MakeSilence(KivSoundSample* sample) {
    KivHandle h = KivHandle_AllocZeroed(32);
    if (!h) return false;
    Fill(sample, h, 16, kKivCacheRate, kKivSound16Bit);
    return true;
}

uint32_t KivSound_WavFrames(const uint8_t* file, size_t size) {
    if (!file || size < kKivWavHeader) return 0;
    const uint32_t riff = KivBytes_GetLE32(file + 4);
    // A RIFF size of 4036 claims 1000 four-byte frames; below 36 the unsigned subtraction would
    // wrap, hence the zero.
    const uint64_t claimed = riff >= 36 ? (riff - 36) / 4 : 0;
    return uint32_t(std::min<uint64_t>(claimed, (size - kKivWavHeader) / 4));
}

KivHandle KivSound_WavToCache(const uint8_t* file, size_t size) {
    const uint32_t frames = KivSound_WavFrames(file, size);
    if (frames == 0) return nullptr;
    // The frame count stays below 2^30, so doubling it fits 32 bits.
    KivHandle h = KivHandle_Alloc(frames * 2);
    if (!h) return nullptr;
    uint8_t* dst = KivHandle_Ptr<uint8_t>(h);
    for (uint32_t i = 0; i < frames; ++i) {
        const uint16_t left = KivBytes_GetLE16(file + kKivWavHeader + 4 * size_t(i));
        KivBytes_PutBE16(dst + 2 * size_t(i), left);
    }
    return h;
}
