// Random bytes as a Targa file through QvlTarga_Read; what reads is written again (run-length
// or raw by the input's length) and must read back.
#include "fuzz/RasterReaderFuzz.h"
#include "picture/QvlTargaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool rle = (size & 1) != 0;
    return FuzzRasterReader(data, size, QvlTarga_Read,
                            [rle](const QvlRgbaPixel* p, int32_t w, int32_t h) {
                                return QvlTarga_Write(p, w, h, rle);
                            });
}
