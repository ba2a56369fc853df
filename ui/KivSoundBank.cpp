#include "ui/KivSoundBank.h"

#include "foundation/KivFil.h"
#include "ui/KivSoundFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A double as an unsigned fixed-point value, truncated and held in range (NaN gives 0).
template <typename T> T ToFixed(double v) {
    if (!(v > 0)) return 0;
    return v >= double(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max() : T(v);
}

// The text after the first '.', or null without one.
const char* Extension(const char* name) {
    const char* dot = std::strchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

std::string CacheName(const char* name) {
    const char* ext = Extension(name);
    return (ext ? std::string(name, size_t(ext - name)) : std::string(name) + ".") + "DAT";
}

bool SameLength(const std::string& name, uint32_t length) {
    KivHandle back = KivFil_ReadFile(name.c_str());
    const bool same = back && KivHandle_GetSize(back) == length;
    KivHandle_Free(&back);
    return same;
}

// The WAV's cache: written, read back at its full length, and only then the WAV deleted.
// Null when the file holds no frame (then nothing is written or deleted).
KivHandle ConvertWav(KivHandle wav, const char* name, const std::string& cache) {
    KivHandle converted = KivSound_WavToCache(KivHandle_Ptr<uint8_t>(wav), KivHandle_GetSize(wav));
    if (!converted) return nullptr;
    if (KivFil_WriteFile(converted, cache.c_str()) &&
        SameLength(cache, KivHandle_GetSize(converted)))
        KivFil_DeleteFile(name);
    return converted;
}

} // namespace

cKiv_Sound::~cKiv_Sound() {
    Release();
}

void cKiv_Sound::Release() {
    KivLjud_StopVoicesOf(sample_.data);
    KivHandle_Free(&sample_.owner);
    sample_ = {};
}

bool cKiv_Sound::LoadFile(const char* name) {
    Release();
    if (!name) {
        KivSound_MakeSilence(&sample_);
        return false;
    }
    const char* ext = Extension(name);
    const bool avr = ext && std::strcmp(ext, "AVR") == 0;
    const std::string cache = avr ? std::string(name) : CacheName(name);
    bool made = false;
    if (KivHandle file = KivFil_ReadFile(name)) {
        const uint8_t* bytes = KivHandle_Ptr<uint8_t>(file);
        const uint32_t size = KivHandle_GetSize(file);
        if (avr) {
            made = KivSound_ReadAvr(bytes, size, &sample_);
        } else if (cache == name) {
            // Named by its cache: converting it would write over itself, then delete it.
            made = KivSound_ReadCache(bytes, size, &sample_);
        } else if (KivHandle converted = ConvertWav(file, name, cache)) {
            made = KivSound_ReadCache(KivHandle_Ptr<uint8_t>(converted),
                                      KivHandle_GetSize(converted), &sample_);
            KivHandle_Free(&converted);
        }
        KivHandle_Free(&file);
    } else if (!avr) {
        if (KivHandle file2 = KivFil_ReadFile(cache.c_str())) {
            made = KivSound_ReadCache(KivHandle_Ptr<uint8_t>(file2), KivHandle_GetSize(file2),
                                      &sample_);
            KivHandle_Free(&file2);
        }
    }
    if (!made) KivSound_MakeSilence(&sample_);
    return made;
}

cKiv_SoundBank::cKiv_SoundBank() : slots_(kInitialSlots) {}

cKiv_SoundBank::~cKiv_SoundBank() = default; // each sound stops its voices as it goes

std::vector<const char*> cKiv_SoundBank::Load(const KivSoundListEntry* list) {
    std::vector<const char*> silent;
    if (!list) return silent;
    size_t count = 0;
    while (list[count].name) ++count;
    // The table grows by a block of slots, or to the list when that is longer.
    if (count > slots_.size()) slots_.resize(std::max(count, slots_.size() + kInitialSlots));
    KivFil_SelectFolder(kKivFolder_Data);
    for (size_t i = 0; i < count; ++i) {
        slots_[i].reset();
        auto sound = std::make_unique<cKiv_Sound>();
        if (!sound->LoadFile(list[i].name)) silent.push_back(list[i].name);
        sound->volume = list[i].volume;
        sound->rate = list[i].rate;
        slots_[i] = std::move(sound);
    }
    return silent;
}

const cKiv_Sound* cKiv_SoundBank::Get(int32_t n) const {
    return n >= 1 && n <= Capacity() ? slots_[size_t(n - 1)].get() : nullptr;
}

void cKiv_SoundBank::Start(int32_t n, double gain, double pitch) {
    ++plays_;
    last_ = n;
    const cKiv_Sound* s = Get(n);
    if (muted_ || !s) return;
    const uint16_t g = ToFixed<uint16_t>(gain);
    KivLjud_PlaySound(&s->Sample(), g, g, ToFixed<uint32_t>(pitch));
}

void cKiv_SoundBank::Play(int32_t n) {
    const cKiv_Sound* s = Get(n);
    Start(n, s ? 16384 * s->volume : 0, s ? 65536 * s->rate : 0);
}

void cKiv_SoundBank::PlayScaled(int32_t n, double v, double r) {
    const cKiv_Sound* s = Get(n);
    Start(n, s ? std::min(1.0, v * s->volume) * 16384 : 0, s ? s->rate * r * 65536 : 0);
}
