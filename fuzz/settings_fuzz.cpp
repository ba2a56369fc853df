// Random settings files through cKiv_Settings::Read and FileHolds (the comparison with what a
// write would write, but for one record). The first input byte picks how the rest
// becomes the file: stored as it is (the checks refuse almost all of it), or taken as an
// unscrambled image that gets a correct checksum and the scramble in one byte order, so the
// record walk itself meets damaged records.
#include "host/KivBytes.h"
#include "foundation/KivSettings.h"
#include "host/HostText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Folder() {
    static const std::string folder = [] {
        char tmpl[] = "/tmp/kivsettingsfuzz.XXXXXX";
        const char* made = mkdtemp(tmpl);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

uint32_t gWords[4];
uint8_t gBytes[7];
uint32_t gOne;
const KivSettingsEntry kRows[] = {{1, gWords, kKivSettings_SameVariable, 4, 4},
                                  {2, gBytes, kKivSettings_SameVariable, 7, 1},
                                  {3, &gOne, kKivSettings_SameVariable, 1, 0},
                                  {4, gWords, kKivSettings_SameVariable, 0, 4},
                                  {5, nullptr, kKivSettings_SameVariable, 3, 4},
                                  {6, gWords, kKivSettings_SameVariable, 2, 2},
                                  {0, nullptr, nullptr, 0, 0}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 3;
    std::vector<uint8_t> file(data + 1, data + size);
    if (mode != 0 && file.size() >= 12) {
        const bool big = mode == 2;
        big ? KivBytes_PutBE32(&file[8], 0) : KivBytes_PutLE32(&file[8], 0);
        uint32_t sum = 0;
        for (uint8_t b : file) sum += b;
        big ? KivBytes_PutBE32(&file[8], sum) : KivBytes_PutLE32(&file[8], sum);
        KivSettings_Scramble(file.data(), uint32_t(file.size()), big);
    }
    KivHost_SetCurrentFolder(Folder());
    const std::string path = Folder() + "/DATA2.BIN";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    cKiv_Settings settings(kRows, "DATA2.BIN");
    settings.FileHolds(3);
    settings.Read();
    return 0;
}
