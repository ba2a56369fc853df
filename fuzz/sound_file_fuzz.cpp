// Random bytes through the UI sounds' readers: as an AVR file, as a WAV file turned into its
// cache, and as a cache. The input is copied to a buffer of exactly its length, so any read
// past the file is caught.
#include "ui/KivSoundFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Every sample the record claims, read once, so that a short buffer shows.
void Touch(const KivSoundSample& s) {
    if (!s.data) return;
    const size_t bytes = size_t(s.length) * ((s.flags & kKivSound16Bit) ? 2 : 1) *
                         ((s.flags & kKivSoundStereo) ? 2 : 1);
    if (bytes > KivHandle_GetSize(s.owner)) std::abort();
    volatile uint8_t sum = 0;
    const uint8_t* p = static_cast<const uint8_t*>(s.data);
    for (size_t i = 0; i < bytes; ++i) sum = uint8_t(sum + p[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    KivSoundSample s{};
    if (KivSound_ReadAvr(file.data(), file.size(), &s)) Touch(s);
    KivHandle_Free(&s.owner);
    if (KivHandle cache = KivSound_WavToCache(file.data(), file.size())) {
        if (KivHandle_GetSize(cache) != 2 * KivSound_WavFrames(file.data(), file.size()))
            std::abort();
        KivSoundSample c{};
        if (KivSound_ReadCache(KivHandle_Ptr<uint8_t>(cache), KivHandle_GetSize(cache), &c))
            Touch(c);
        KivHandle_Free(&c.owner);
        KivHandle_Free(&cache);
    }
    KivSoundSample raw{};
    if (KivSound_ReadCache(file.data(), file.size(), &raw)) Touch(raw);
    KivHandle_Free(&raw.owner);
    return 0;
}
