#include "foundation/KivFileName.h"

#include <array>
#include <cstdint>

namespace {

// Each byte maps to itself, or to 0 when a file name must not or should not hold it. The
// '.' goes too, so a name can never become "." or ".." or carry an extension of its own.
constexpr std::array<uint8_t, 256> MakeMap() {
    std::array<uint8_t, 256> map{};
    for (int b = 0; b < 256; ++b) map[b] = uint8_t(b);
    for (int b = 0; b < 32; ++b) map[b] = 0;
    for (uint8_t b : {'"', '*', '.', '/', ':', '<', '>', '?', '\\', '|'}) map[b] = 0;
    return map;
}

constexpr std::array<uint8_t, 256> kFileNameMap = MakeMap();

} // namespace

void KivText_SanitiseFileName(char* name) {
    if (!name) return;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(name); *p; ++p) {
        const uint8_t m = kFileNameMap[*p];
        *p = m ? m : ' ';
    }
}
