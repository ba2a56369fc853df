// Random bytes as a Radiance RGBE file through QvlRadiance_Read; what reads is written again
// and must read back.
#include "fuzz/RasterReaderFuzz.h"
#include "picture/QvlRadianceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzRasterReader(data, size, QvlRadiance_Read, QvlRadiance_Write);
}
