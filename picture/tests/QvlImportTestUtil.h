// The import tests' fixture, a PNG that only declares its size, and running ImageMagick.
#pragma once

#include "picture/QvlImport.h"
#include "picture/tests/QvlPortfolioTestUtil.h"

#include "host/KivBytes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qvltest {

// A PNG chunk with its length and CRC.
inline void AppendChunk(std::vector<uint8_t>* f, const char* type,
                        const std::vector<uint8_t>& data) {
    std::vector<uint8_t> c(8 + data.size() + 4);
    KivBytes_PutBE32(c.data(), uint32_t(data.size()));
    std::copy(type, type + 4, c.begin() + 4);
    std::copy(data.begin(), data.end(), c.begin() + 8);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 4; i < 8 + data.size(); ++i) {
        crc ^= c[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    KivBytes_PutBE32(c.data() + 8 + data.size(), ~crc);
    f->insert(f->end(), c.begin(), c.end());
}

// A PNG that declares a size and holds no pixel data: enough for the header probe.
inline std::vector<uint8_t> PngHeaderOnly(uint32_t w, uint32_t h) {
    std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr(13);
    KivBytes_PutBE32(ihdr.data(), w);
    KivBytes_PutBE32(ihdr.data() + 4, h);
    ihdr[8] = 8; // depth
    ihdr[9] = 6; // RGBA
    AppendChunk(&f, "IHDR", ihdr);
    AppendChunk(&f, "IDAT", {});
    AppendChunk(&f, "IEND", {});
    return f;
}

// A portfolio with the registered importer, and the Import folder's paths.
struct ImportTest : PortfolioTest {
    cQvl_Import importer{true};
    std::string ImportPath(const std::string& rel = "") const {
        return home.Path("Documents/DuvaruzOdazodi_Stuff/Import/" + rel);
    }
    // The start-up as the picture view runs it on its first two frames.
    void StartUp() {
        portfolio->startupCounter = -1;
        portfolio->StartupStep(nullptr);
        portfolio->StartupStep(nullptr);
    }
};

// Runs a shell command; its standard output, or "" when it failed.
inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return pclose(p) == 0 ? out : std::string();
}

} // namespace qvltest
