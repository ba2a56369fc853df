// The fixed palette of 294 named colours (1..294, by name), kept as linear-light floats and
// built on first use from their sRGB bytes. Slot 0 stays "NoName", black.
#pragma once

#include <cstdint>

namespace wimblecraw {

struct NamedColor {
    int32_t index;
    const char* name;
    float r, g, b;
};

class NamedPalette {
public:
    static constexpr int32_t kSlots = 295;
    // The paper colour of a new drawing: "Caput Mortuum".
    static constexpr int32_t kDefaultPaper = 55;

    // Builds the slots on the first call; the same object afterwards.
    static NamedPalette* Get();
    // An index outside 0..294 reads slot 0.
    static void GetRgb(const NamedPalette* palette, int32_t n, float* r, float* g, float* b);
    static const char* GetName(const NamedPalette* palette, int32_t n);
    // With a buffer the three display bytes go there; the packed 0xRRGGBB is returned either way.
    static uint32_t GetDisplayRgb(const NamedPalette* palette, int32_t n, uint8_t* rgb);
    // How often the slots were built (once per process).
    static int32_t BuildCount();

private:
    NamedPalette() = default;
    static const NamedColor& Slot(int32_t n);
};

} // namespace wimblecraw
