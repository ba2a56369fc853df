// The process-wide random generator: a 64-bit linear congruential state seeded from the
// wall clock, advanced once per draw. Main thread only; the state is not locked.
#pragma once

#include <cstdint>

// Seeds from the whole seconds since the reference date, in both halves of the state,
// then advances 42 times.
void KivRandom_Seed();
// Low 32 bits: the output word (low XOR high half of the new state); high 32 bits: the
// high half of the new state.
uint64_t KivRandom_Next64();
// A uniform integer from 0 to n inclusive.
uint32_t KivRandom_Range(uint32_t n);

// Direct access to the state, so tests can replay a known sequence.
void KivRandom_SetState(uint64_t state);
uint64_t KivRandom_GetState();
