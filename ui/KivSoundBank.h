// The UI sounds the zones play (clicks, hovers), numbered from 1.
//
// The bank is empty until the UI sounds exist (docs/seams.md): every number is silent.
#pragma once

#include <cstdint>

class cKiv_SoundBank {
public:
    virtual ~cKiv_SoundBank() = default;
    // Plays sound `n`; 0 and numbers out of range are silent.
    void Play(int32_t n);
    // Sounds asked for so far (also the silent ones), for tests.
    int32_t PlayCount() const { return plays_; }
    int32_t LastPlayed() const { return last_; }

private:
    int32_t plays_ = 0;
    int32_t last_ = 0;
};
