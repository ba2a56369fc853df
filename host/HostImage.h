// The system image services on Linux: reading the first image of a JPEG, PNG, TIFF, GIF,
// BMP, ICO or CUR file into straight (not premultiplied), sRGB-encoded float RGBA, and writing
// 8-bit pixels as JPEG, PNG, TIFF or BMP. Colours are drawn into sRGB: an embedded ICC profile
// (PNG, JPEG, TIFF, BMP), a PNG's chromaticities and gamma or a BMP's calibrated RGB are
// converted; an untagged file, or one whose profile cannot be used, reads as stored. Written
// files say sRGB (a PNG's sRGB chunk, the sRGB profile in JPEG and TIFF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// File types that can be written (the engine's export type numbers).
enum KivHostImageType : int32_t {
    kKivHostImageJpeg = 2,
    kKivHostImagePng = 3,
    kKivHostImageTiff = 6,
    kKivHostImageBmp = 12,
};

// Reads only the header of an encoded image (format sniffed from its first bytes).
bool KivHost_ProbeImage(const uint8_t* data, size_t size, int32_t* width, int32_t* height);
// Decodes the first image into width x height x 4 floats R, G, B, A (straight alpha in 0..1;
// colours in 0..1 except from floating-point TIFFs, which keep their values); width and
// height must be what the probe gave. rgba must be zeroed by the caller. A damaged or
// truncated image returns false, except a JPEG whose data runs out after at least one whole
// row: it keeps the rows decoded, as viewers show it.
bool KivHost_DecodeImage(const uint8_t* data, size_t size, int32_t width, int32_t height,
                         float* rgba);

// Writes width x height pixels given as bytes A, R, G, B per pixel. quality (0..1) is used
// by JPEG only. The file is encoded in memory and written whole with KivHost_WriteWholeFile
// (a temporary file renamed over the target); false, and no file changed, on any failure or
// an unknown type.
bool KivHost_WriteImage(const std::string& utf8Path, int32_t type, int32_t width, int32_t height,
                        const uint8_t* argb, bool withAlpha, float quality);

// Rows [y, y + count) of an image as A, R, G, B bytes per pixel, row after row; they stay
// valid until the next call.
using KivHostImageRowsFn = const uint8_t* (*)(int32_t y, int32_t count, void* context);
// KivHost_WriteImage with the pixels asked for a block of `block` rows at a time (a block
// starts at a multiple of block), each block once, so that the whole image never needs to be
// in memory. The blocks come in the order the format stores its rows.
bool KivHost_WriteImageRows(const std::string& utf8Path, int32_t type, int32_t width,
                            int32_t height, int32_t block, KivHostImageRowsFn rows, void* context,
                            bool withAlpha, float quality);
// Whether that order is bottom to top (BMP) rather than top to bottom.
bool KivHost_ImageRowsFromBottom(int32_t type);

// Where the decoders' colour conversion runs: fn over [0, count) items (rows of itemSize
// pixels) in bands, each band once, every band done before the call returns. The picture
// layer registers its worker pool; without a runner every band runs on the calling thread.
// Results never depend on how the rows are cut.
using KivHostBandFn = void (*)(int64_t begin, int64_t end, void* context);
using KivHostBandRunner = void (*)(int64_t count, int64_t itemSize, KivHostBandFn fn,
                                   void* context);
// Null goes back to the calling thread.
void KivHost_SetImageBandRunner(KivHostBandRunner runner);
