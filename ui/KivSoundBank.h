// The UI sounds: a numbered set of short sounds, loaded from the Data folder and played
// through the mixer when zones are hovered or pressed. Numbers count from 1: by convention
// sound 1 is the surfaces' hover sound and sound 2 the buttons' click.
//
// Files: "X.AVR" is read as it is. Any other name is a 16-bit stereo WAV that the first load
// converts into the cache "X.DAT" (its left channel) and then deletes, only once the cache
// has been written and read back whole; later loads read the cache. A sound whose file and
// cache are both missing is silent.
#pragma once

#include "foundation/KivLjud.h"

#include <cstdint>
#include <memory>
#include <vector>

// One entry of a sound list; a list ends with an entry whose name is null.
struct KivSoundListEntry {
    const char* name;
    double volume;
    double rate; // rate factor: 2 plays twice as fast and an octave higher
};

class cKiv_Sound {
public:
    cKiv_Sound() = default;
    // Stops the voices that still play the sound before its samples go.
    virtual ~cKiv_Sound();
    cKiv_Sound(const cKiv_Sound&) = delete;
    cKiv_Sound& operator=(const cKiv_Sound&) = delete;

    // Reads the file `name` of the current folder (see the file rules above); false when
    // neither it nor its cache gave a sound, which is silence then.
    bool LoadFile(const char* name);

    const KivSoundSample& Sample() const { return sample_; }
    double volume = 1.0;
    double rate = 1.0;

private:
    void Release();
    KivSoundSample sample_{};
};

class cKiv_SoundBank {
public:
    static constexpr int32_t kInitialSlots = 32;

    cKiv_SoundBank();
    virtual ~cKiv_SoundBank();
    cKiv_SoundBank(const cKiv_SoundBank&) = delete;
    cKiv_SoundBank& operator=(const cKiv_SoundBank&) = delete;

    // Entry i becomes sound i + 1, replacing what was there; later sounds stay. The Data
    // folder becomes the current folder. A null list does nothing. Returns the names of the
    // entries that gave no sound (each is silence).
    std::vector<const char*> Load(const KivSoundListEntry* list);
    // Plays sound n once at gain 16384 x its volume and pitch 65536 x its rate factor; 0,
    // numbers past the table, empty slots and a muted bank are silent.
    void Play(int32_t n);
    // The same at gain min(1, v x volume) x 16384 and pitch rate factor x r x 65536.
    void PlayScaled(int32_t n, double v, double r);
    void SetMuted(int32_t flag) { muted_ = flag; }

    int32_t Capacity() const { return int32_t(slots_.size()); }
    // Sound n (from 1), or null.
    const cKiv_Sound* Get(int32_t n) const;
    // Sounds asked for so far (silent ones too), for tests.
    int32_t PlayCount() const { return plays_; }
    int32_t LastPlayed() const { return last_; }

private:
    void Start(int32_t n, double gain, double pitch);

    std::vector<std::unique_ptr<cKiv_Sound>> slots_;
    int32_t muted_ = 0;
    int32_t plays_ = 0;
    int32_t last_ = 0;
};
