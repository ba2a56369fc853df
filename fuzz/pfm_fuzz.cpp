// Random bytes as a Portable Float Map through QvlPfm_Read; what reads is written again and
// must read back.
#include "fuzz/RasterReaderFuzz.h"
#include "picture/QvlPfmFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzRasterReader(data, size, QvlPfm_Read, QvlPfm_Write);
}
