// Random runs through every chunk walk, validate and find operation.
#include "foundation/KivChunks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Copy into an exact-size buffer so ASan catches any read past the run.
    std::vector<uint8_t> run(data, data + size);
    const uint32_t n = uint32_t(size);
    KivChunks_Walk(run.data(), n);
    KivChunks_Validate(run.data(), n);
    for (uint32_t tag : {0u, 1u, 2u, 0x20001u, 0xFFFFFFFFu}) {
        uint32_t len = 0;
        const uint8_t* p = KivChunks_FindPayload(tag, run.data(), n, &len);
        if (p) {
            // The payload handed back must lie inside the run; touch its last byte.
            volatile uint8_t sink = len ? p[len - 1] : 0;
            (void)sink;
            KivChunks_Validate(p, len);
            KivChunks_FindHeader(tag + 1, p, len);
        }
        KivChunks_FindPayloadPtr(tag, run.data(), n, 4);
    }
    return 0;
}
