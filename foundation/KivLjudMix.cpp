// The mixing side of the sound system: runs on the thread the output fills on.
#include "foundation/KivLjud.h"

#include <algorithm>
#include <cstring>

namespace {

// Mixes the calls that come with no queue record (a fill before any output exists).
float gFallbackMix[kKivLjudSamples];

uint32_t CappedGain(uint64_t gain) {
    return gain > kKivLjudUnityGain ? kKivLjudUnityGain : uint32_t(gain);
}

// step × factor in 16.16 needs more than 64 bits for a fast voice sped up further.
uint64_t ScaledStep(uint64_t step, uint32_t factor) {
    const unsigned __int128 p = (unsigned __int128)step * factor >> 16;
    return p > UINT64_MAX ? UINT64_MAX : uint64_t(p);
}

// Values this high can only come from an endless voice counting down; keep it endless.
int32_t KeptRepeats(int32_t repeats) {
    return repeats >= 0x66666667 ? kKivLjudEndless : repeats;
}

void Finish(KivLjudVoice* v) {
    v->active.store(0, std::memory_order_release);
}

template <typename T> int32_t MixSamples(KivLjudVoice* v, float* out, int32_t n, float scale) {
    const T* data = static_cast<const T*>(v->data);
    const uint64_t end = uint64_t(v->length) << 32;
    uint32_t gainL = CappedGain(v->gainLeft), gainR = CappedGain(v->gainRight);
    uint64_t pos = v->position % end, step = v->step;
    int32_t repeats = v->repeatsLeft;
    float fl = float(gainL) / kKivLjudUnityGain * scale;
    float fr = float(gainR) / kKivLjudUnityGain * scale;
    bool finished = false;
    int32_t i = 0;
    while (i < n) {
        const float s = float(data[pos >> 32]);
        out[2 * i] += s * fl;
        out[2 * i + 1] += s * fr;
        ++i;
        // pos stays below end, so neither the room nor the overshoot can overflow.
        const uint64_t room = end - pos;
        if (step < room) {
            pos += step;
            continue;
        }
        if (--repeats < 0) {
            finished = true;
            break;
        }
        // A step longer than the sample skips whole passes' worth of position, not reads.
        pos = (step - room) % end;
        gainL = CappedGain(uint64_t(gainL) * v->repeatGainLeft >> 16);
        gainR = CappedGain(uint64_t(gainR) * v->repeatGainRight >> 16);
        fl = float(gainL) / kKivLjudUnityGain * scale;
        fr = float(gainR) / kKivLjudUnityGain * scale;
        step = ScaledStep(step, v->repeatPitch);
        if (step == 0) { // a voice that no longer advances would never end
            finished = true;
            break;
        }
    }
    v->repeatsLeft = KeptRepeats(repeats);
    v->gainLeft = uint16_t(gainL);
    v->gainRight = uint16_t(gainR);
    v->step = step;
    if (finished) {
        Finish(v);
        return n - i;
    }
    v->position = pos;
    return -1;
}

} // namespace

uint64_t KivLjud_StepFor(uint32_t rate, uint32_t pitch) {
    const uint64_t perFrame = (uint64_t(rate) << 20) / kKivLjudRate; // 32.32 at pitch 1
    const unsigned __int128 step = (unsigned __int128)perFrame * pitch >> 16;
    return step > UINT64_MAX ? UINT64_MAX : uint64_t(step);
}

int32_t KivLjud_MixVoice(KivLjudVoice* voice, float* out, int32_t n) {
    // Stereo samples are not mixed; such a voice (or one that cannot play) ends at once
    // rather than holding its slot forever.
    if ((voice->format & kKivSoundStereo) || !voice->data || voice->length == 0 ||
        voice->step == 0) {
        Finish(voice);
        return n;
    }
    if (voice->format & kKivSound16Bit) return MixSamples<int16_t>(voice, out, n, 1.0f / 32768.0f);
    return MixSamples<int8_t>(voice, out, n, 1.0f / 128.0f);
}

void KivLjud_FillBuffer(KivLjudQueue* queue, float* out) {
    KivLjudSoundPlayer* player = queue ? queue->player : KivLjud_GetPlayer();
    KivLjudVoice* voices = KivLjud_GetVoices();
    if (!player || !voices) {
        std::fill_n(out, kKivLjudSamples, 0.0f);
        return;
    }
    std::lock_guard<std::mutex> lock(player->playerMutex);
    float* mix = queue ? queue->mix : gFallbackMix;
    std::fill_n(mix, kKivLjudSamples, 0.0f);
    for (int i = 0; i < kKivLjudVoices; ++i) {
        KivLjudVoice& v = voices[i];
        if (!v.active.load(std::memory_order_acquire)) continue;
        if (v.control.load(std::memory_order_relaxed) & kKivLjudStopRequest)
            Finish(&v);
        else
            KivLjud_MixVoice(&v, mix, kKivLjudFrames);
    }
    std::memcpy(out, mix, sizeof(float) * kKivLjudSamples);
}
