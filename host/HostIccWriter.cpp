// The sRGB profile that exported JPEG and TIFF files carry, written byte by byte so that it
// is the same every time.
#include "host/HostColour.h"

#include "host/KivBytes.h"

#include <cstring>

namespace kivhost {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<uint8_t>& SrgbProfileBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> p;
        // ICC numbers are big-endian.
        const auto u32 = [&](uint32_t v) {
            uint8_t b[4];
            KivBytes_PutBE32(b, v);
            p.insert(p.end(), b, b + 4);
        };
        const auto sig = [&](const char* s) { p.insert(p.end(), s, s + 4); };
        // The text starts at offset 28: 16 bytes of header plus one 12-byte record. "sRGB" takes 8
        // bytes as UTF-16; the zero high byte limits the text to Latin-1.
        const auto text = [&](const char* s) { // a one-record multi-localised text
            sig("mluc"), u32(0), u32(1), u32(12), sig("enUS");
            const uint32_t len = uint32_t(std::strlen(s));
            u32(len * 2), u32(28);
            for (uint32_t i = 0; i < len; ++i) p.push_back(0), p.push_back(uint8_t(s[i]));
            while (p.size() % 4) p.push_back(0);
        };
        const auto xyz = [&](uint32_t x, uint32_t y, uint32_t z) {
            sig("XYZ "), u32(0), u32(x), u32(y), u32(z);
        };
        // Header: version 4.3 display profile, RGB to XYZ, a fixed date, D50.
        u32(0), u32(0), u32(0x04300000), sig("mntr"), sig("RGB "), sig("XYZ ");
        const uint16_t date[6] = {2026, 1, 1, 0, 0, 0};
        for (uint16_t d : date) p.push_back(uint8_t(d >> 8)), p.push_back(uint8_t(d));
        sig("acsp");
        // Zero-fills up to offset 64, so that the rendering intent lands there and the D50 white
        // point at 68.
        p.resize(64, 0);
        u32(0), u32(0x0000F6D6), u32(0x00010000), u32(0x0000D32D);
        p.resize(128, 0);
        const char* tags[] = {"desc", "cprt", "wtpt", "chad", "rXYZ",
                              "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"};
        constexpr uint32_t kTags = 10;
        const size_t table = p.size();
        // Reserves the tag table, 4 + 10 x 12 bytes, so the first tag's data starts at offset 252.
        // The entries are filled in once offsets and sizes are known.
        p.resize(table + 4 + kTags * 12, 0);
        uint32_t at[kTags], size[kTags];
        const auto tag = [&](uint32_t i, auto write) {
            at[i] = uint32_t(p.size());
            write();
            size[i] = uint32_t(p.size()) - at[i];
        };
        tag(0, [&] { text("sRGB"); });
        tag(1, [&] { text("No copyright, use freely"); });
        tag(2, [&] { xyz(0x0000F6D6, 0x00010000, 0x0000D32D); });
        tag(3, [&] { // Bradford, D65 to D50
            sig("sf32"), u32(0);
            // Signed 16.16 fixed point: 68674 / 65536 is about 1.0479. The cast keeps negative
            // values in two's complement.
            for (int32_t v : {68674, 1502, -3291, 1939, 64912, -1119, -606, 988, 49262})
                u32(uint32_t(v));
        });
        // The red, green and blue columns add up to the white point above: X and Y exactly, Z to
        // within one unit of 1/65536.
        tag(4, [&] { xyz(0x6FA0, 0x38F5, 0x0390); });
        tag(5, [&] { xyz(0x6297, 0xB787, 0x18D9); });
        tag(6, [&] { xyz(0x249F, 0x0F84, 0xB6C3); });
        tag(7, [&] { // IEC 61966-2-1: (a x + b)^2.4 above d, c x below
            // Function type 3 sits in the upper 16 bits. The parameters follow as g, a, b, c, d in
            // 16.16: 0x00026666 is 2.4 and 0x00000A5B about 0.04045.
            sig("para"), u32(0), u32(3 << 16);
            for (uint32_t v : {0x00026666u, 0x0000F2A7u, 0x00000D59u, 0x000013D0u, 0x00000A5Bu})
                u32(v);
        });
        at[8] = at[9] = at[7], size[8] = size[9] = size[7]; // one curve for the three
        // Pointers into p are taken only now, when it has stopped growing, since growth can move
        // the bytes.
        KivBytes_PutBE32(&p[table], kTags);
        for (uint32_t i = 0; i < kTags; ++i) {
            std::memcpy(&p[table + 4 + i * 12], tags[i], 4);
            KivBytes_PutBE32(&p[table + 8 + i * 12], at[i]);
            KivBytes_PutBE32(&p[table + 12 + i * 12], size[i]);
        }
        // The header opens with the size of the whole profile, known only at the end.
        KivBytes_PutBE32(&p[0], uint32_t(p.size()));
        return p;
    }();
    return bytes;
}

} // namespace kivhost
