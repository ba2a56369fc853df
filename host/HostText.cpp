/*
 * Converts text between Mac Roman and UTF-8 one code point at a time, and resolves names against a
 * folder held in memory. One table serves both directions: decoding indexes it, encoding searches
 * it. The folder starts as the process's working directory at first use and then changes only
 * through the setter. Neither the setter nor the resolver checks that a path exists.
 */
#include "host/HostText.h"

#include <filesystem>

namespace {

// Unicode of Mac Roman 0x80..0xFF.
const uint16_t kHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// Picks the shortest form by range: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

uint32_t KivHost_NextCodePoint(const std::string& s, size_t& i) {
    const uint8_t c = uint8_t(s[i]);
    // The lead byte's top bits tell how many bytes follow: 0xE2 >> 4 is 14, so two. A stray
    // continuation byte gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The last following byte must lie inside s. For ASCII the added 1 keeps the test false even
    // at the final character.
    if (extra < 0 || i + extra >= s.size() + (extra == 0)) {
        ++i;
        return extra == 0 ? c : 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits. E2 82 AC gives 2, then 0x82, then 0x20AC.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const uint8_t d = uint8_t(s[i + k]);
        if ((d & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a character that starts inside the broken sequence
            // is still decoded.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

namespace {

std::string& Current() {
    static std::string folder = std::filesystem::current_path().string();
    return folder;
}

} // namespace

void KivHost_AppendUtf8(std::string& out, uint32_t codePoint) {
    AppendUtf8(out, codePoint);
}

uint32_t KivHost_MacRomanToUnicode(uint8_t c) {
    return c < 0x80 ? c : kHigh[c - 0x80];
}

std::string KivHost_MacRomanToUtf8(const char* macRoman) {
    std::string out;
    if (!macRoman) return out;
    for (const char* p = macRoman; *p; ++p) AppendUtf8(out, KivHost_MacRomanToUnicode(uint8_t(*p)));
    return out;
}

std::string KivHost_MacRomanToUtf8(const std::string& macRoman) {
    // Text after an embedded zero byte is dropped, since the other overload stops at the first
    // one.
    return KivHost_MacRomanToUtf8(macRoman.c_str());
}

std::string KivHost_Utf8ToMacRoman(const std::string& utf8, bool* lossless) {
    std::string out;
    bool exact = true;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = KivHost_NextCodePoint(utf8, i);
        if (cp < 0x80) {
            out += char(cp);
            continue;
        }
        char found = 0;
        // U+20AC is found at index 91 and becomes byte 0xDB.
        for (int k = 0; k < 128; ++k) {
            if (kHigh[k] == cp) {
                found = char(0x80 + k);
                break;
            }
        }
        // Zero can mark a miss because every byte found is 0x80 or above.
        if (!found) {
            exact = false;
            found = '?';
        }
        out += found;
    }
    if (lossless) *lossless = exact;
    return out;
}

const std::string& KivHost_CurrentFolder() {
    return Current();
}

void KivHost_SetCurrentFolder(const std::string& utf8AbsolutePath) {
    std::string p = utf8AbsolutePath;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // An empty path becomes the root, and "/a//" is stored as "/a".
    Current() = p.empty() ? "/" : p;
}

std::string KivHost_ResolvePath(const char* macRomanName) {
    std::string name = KivHost_MacRomanToUtf8(macRomanName);
    if (!name.empty() && name[0] == '/') return name;
    const std::string& cur = Current();
    // At the root a second separator would give "//name". An empty or null name yields the folder
    // with a trailing slash.
    return cur == "/" ? "/" + name : cur + "/" + name;
}

uint32_t KivHost_GetLossyMacOSRomanCString(const std::string& utf8, char* buffer, uint32_t max) {
    if (max == 0 || !buffer) return 0;
    const std::string mac = KivHost_Utf8ToMacRoman(utf8);
    // The terminator needs room too: with max 4, "abc" fits and returns 4, while "abcd" leaves an
    // empty string and returns 1.
    const uint64_t n = mac.size() < max ? mac.size() : 0;
    for (uint64_t i = 0; i < n; ++i) buffer[i] = mac[i];
    buffer[n] = 0;
    return uint32_t(n + 1);
}
