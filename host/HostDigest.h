// What a file holds, judged by its bytes: its length and a SHA-256 digest of them. A folder
// put back at its path is told from another holding other files of the same names and sizes
// by these, however equal its headers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct KivHostFileMark {
    bool known = false; // false: no bytes were marked (nothing read, no file there)
    uint64_t size = 0;
    std::array<uint8_t, 32> digest{};
    bool operator==(const KivHostFileMark&) const = default;
};

// The mark of `length` bytes.
KivHostFileMark KivHost_MarkOfBytes(const void* bytes, uint64_t length);
// The mark of the regular file at `path` as it stands (never through a link); unknown where
// none can be read whole there.
KivHostFileMark KivHost_MarkOfFile(const std::string& path);
