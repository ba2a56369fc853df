// TEMP-AWAIT: stand-ins until the blend modes land.
#include <cstdint>
using QvlBlendKernel = void (*)(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb);
static void TempMul(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb) {
    Lr *= Br;
    Lg *= Bg;
    Lb *= Bb;
}
static void TempScreen(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb) {
    // Lightens: 0.5 over 0.5 gives 1 - 0.5 * 0.5 = 0.75.
    Lr = 1 - (1 - Br) * (1 - Lr);
    Lg = 1 - (1 - Bg) * (1 - Lg);
    Lb = 1 - (1 - Bb) * (1 - Lb);
}
static void TempAdd(float Br, float Bg, float Bb, float& Lr, float& Lg, float& Lb) {
    Lr += Br;
    Lg += Bg;
    Lb += Bb;
}
// Weak, so a strong definition elsewhere replaces it at link time. Modes other than 1, 3 and 20
// give null, which callers must test.
__attribute__((weak)) QvlBlendKernel GetBlendKernel(int32_t m) {
    return m == 3 ? TempMul : m == 20 ? TempScreen : m == 1 ? TempAdd : nullptr;
}
