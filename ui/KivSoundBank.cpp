#include "ui/KivSoundBank.h"

// No sounds are loaded yet: remember the request only.
void cKiv_SoundBank::Play(int32_t n) {
    ++plays_;
    last_ = n;
}
