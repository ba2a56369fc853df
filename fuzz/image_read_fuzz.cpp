// Random bytes as an image file, read through KivImage_ReadFile and the host codecs.
#include "foundation/KivHandle.h"
#include "foundation/KivImage.h"
#include "host/HostImage.h"
#include "host/HostText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A plain array, so the exit handler never sees a destroyed string.
char gFolder[] = "/tmp/kiv-image-fuzz-XXXXXX";

void RemoveFolder() {
    std::remove((std::string(gFolder) + "/input").c_str());
    std::remove(gFolder);
}

const std::string& Folder() {
    static const std::string folder = [] {
        if (!mkdtemp(gFolder)) return std::string("/tmp");
        std::atexit(RemoveFolder);
        return std::string(gFolder);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Images that pass the probe but would not fit the fuzzer's memory limit are skipped;
    // the budget check itself is exercised by the tests.
    int32_t w = 0, h = 0;
    if (KivHost_ProbeImage(data, size, &w, &h) && uint64_t(w) * uint64_t(h) > (1u << 22)) return 0;
    KivHost_SetCurrentFolder(Folder());
    FILE* f = std::fopen((Folder() + "/input").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    KivImage image;
    KivImage_Init(&image);
    if (KivImage_ReadFile(&image, "input")) {
        // Every float of the record must be readable.
        const float* p = KivHandle_Ptr<float>(image.pixels);
        float acc = 0;
        for (size_t i = 0, n = size_t(image.width) * image.height * 4; i < n; ++i) acc += p[i];
        volatile float sink = acc;
        (void)sink;
    }
    KivHandle_Free(&image.pixels);
    return 0;
}
