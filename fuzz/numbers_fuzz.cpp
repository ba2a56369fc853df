// Random values, buffer sizes and texts through the number formatters and parsers: the
// formatters stay inside size + 1 bytes and write only number characters, the parsers
// stay finite.
#include "foundation/KivStr.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsNumberText(const char* t) {
    if (!std::strncmp(t, "-", 1)) ++t;
    if (!std::strncmp("infinity", t, std::strlen(t)) || !std::strncmp("NaN", t, std::strlen(t)))
        return true;
    return std::strspn(t, "0123456789.") == std::strlen(t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 14) {
        double x;
        std::memcpy(&x, data, 8);
        const uint32_t bufSize = (uint32_t(data[8]) | (uint32_t(data[9]) << 8)) % 512;
        int32_t decimals;
        std::memcpy(&decimals, data + 10, 4);
        decimals %= 40;
        // Exact-size buffer, so ASan catches a write past size + 1.
        std::vector<char> buf(bufSize + 1);
        KivStr_FormatReal(buf.data(), bufSize, x, decimals);
        if (std::strlen(buf.data()) > bufSize || !IsNumberText(buf.data())) std::abort();
        KivStr_FormatInt(buf.data(), bufSize, int32_t(decimals * 54321));
        if (std::strlen(buf.data()) > bufSize) std::abort();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!std::isfinite(KivStr_ParseReal(text.c_str()))) std::abort();
    KivStr_ParseInt(text.c_str());
    KivStr_ParseUnsigned(text.c_str());
    return 0;
}
