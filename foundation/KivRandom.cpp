/*
 * Steps one shared 64-bit state by a multiply and add that wrap modulo 2^64, and folds each new
 * state into output.
 */
#include "foundation/KivRandom.h"

#include "foundation/KivTime.h"

namespace {

uint64_t gState = 0;

uint64_t Advance() {
    gState = gState * 0xC90FDAA3ull + 0x1DB75321ull;
    return gState;
}

uint32_t OutputWord(uint64_t s) {
    return uint32_t(s) ^ uint32_t(s >> 32);
}

} // namespace

void KivRandom_Seed() {
    const uint64_t t = KivTime_SecondsSinceReference();
    gState = t | (t << 32);
    for (int i = 0; i < 42; ++i) Advance();
}

uint64_t KivRandom_Next64() {
    const uint64_t s = Advance();
    return (s & 0xFFFFFFFF00000000ull) | OutputWord(s);
}

uint32_t KivRandom_Range(uint32_t n) {
    // In 64 bits: with 32-bit arithmetic n + 1 wraps to 0 for n = UINT32_MAX.
    const uint64_t w = OutputWord(Advance());
    // The high half of the product stays within 0..n: for n = 9, word 0x80000000 gives 5 and
    // 0xFFFFFFFF gives 9.
    return uint32_t((w * (uint64_t(n) + 1)) >> 32);
}

void KivRandom_SetState(uint64_t state) {
    gState = state;
}

uint64_t KivRandom_GetState() {
    return gState;
}
