/*
 * Routes image data to the codec for its format. Reading goes by the leading bytes of the data: a
 * caller can probe for the size, allocate the pixels, then decode into them. Writing goes by an
 * explicit type, from either a whole ARGB image or a callback that supplies rows; both meet in
 * Write, which encodes the complete file in memory before it goes to disk.
 */
#include "host/HostImage.h"

#include "host/HostImageCodecs.h"

#include "host/HostFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace kivhost;

namespace {

enum class Format { Unknown, Png, Jpeg, Tiff, Gif, Bmp, Ico };

// The length is checked before the bytes are compared, so short or empty data falls through to
// Unknown. memcmp is used because some signatures contain zero bytes.
Format Sniff(const uint8_t* d, size_t n) {
    auto starts = [&](const char* magic, size_t len) {
        return n >= len && std::memcmp(d, magic, len) == 0;
    };
    if (starts("\x89PNG\r\n\x1A\n", 8)) return Format::Png;
    if (starts("\xFF\xD8\xFF", 3)) return Format::Jpeg;
    // The two byte orders of TIFF, little-endian and big-endian.
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return Format::Tiff;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return Format::Gif;
    if (starts("BM", 2)) return Format::Bmp;
    // The third byte tells an icon (1) from a cursor (2); both go to the same codec.
    if (starts("\0\0\1\0", 4) || starts("\0\0\2\0", 4)) return Format::Ico;
    return Format::Unknown;
}

// For encoders that write to a stdio stream: the stream collects the file in memory.
template <typename F> bool EncodeToMemory(std::vector<uint8_t>* file, F encode) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    if (!f) return false;
    bool ok = encode(f);
    // The stream is closed even when encoding failed, and before buf and len are used: they are
    // only settled by a flush or close.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) {
        // Catching the failed allocation here lets control reach the free below.
        try {
            file->assign(buf, buf + len);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    // open_memstream allocates the buffer with malloc and leaves it to the caller, also after a
    // failure.
    std::free(buf);
    return ok;
}

} // namespace

bool KivHost_ProbeImage(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
    *width = *height = 0;
    bool ok = false;
    switch (Sniff(data, size)) {
    case Format::Png:
        ok = PngProbe(data, size, width, height);
        break;
    case Format::Jpeg:
        ok = JpegProbe(data, size, width, height);
        break;
    case Format::Tiff:
        ok = TiffProbe(data, size, width, height);
        break;
    case Format::Gif:
        ok = GifProbe(data, size, width, height);
        break;
    case Format::Bmp:
        ok = BmpProbe(data, size, width, height);
        break;
    case Format::Ico:
        ok = IcoProbe(data, size, width, height);
        break;
    case Format::Unknown:
        break;
    }
    // A codec's success counts only with a positive size. On false, width and height may still
    // hold what the codec stored, so callers must go by the result.
    return ok && *width > 0 && *height > 0;
}

bool KivHost_DecodeImage(const uint8_t* data, size_t size, int32_t width, int32_t height,
                         float* rgba) {
    if (width <= 0 || height <= 0) return false;
    // The pixels go straight into the caller's buffer, whose size is taken on trust here;
    // GifDecode, for one, refuses a size other than the file's own.
    const FloatImage out{width, height, rgba};
    switch (Sniff(data, size)) {
    case Format::Png:
        return PngDecode(data, size, out);
    case Format::Jpeg:
        return JpegDecode(data, size, out);
    case Format::Tiff:
        return TiffDecode(data, size, out);
    case Format::Gif:
        return GifDecode(data, size, out);
    case Format::Bmp:
        return BmpDecode(data, size, out);
    case Format::Ico:
        return IcoDecode(data, size, out);
    case Format::Unknown:
        break;
    }
    return false;
}

namespace {

// Both public writers check this first, because Write treats whatever type it does not name as
// TIFF.
bool WritableType(int32_t type) {
    return type == kKivHostImageJpeg || type == kKivHostImagePng || type == kKivHostImageTiff ||
           type == kKivHostImageBmp;
}

// A failed encode returns before KivHost_WriteWholeFile is called, so the path is not touched.
// Only JPEG uses the quality.
bool Write(const std::string& utf8Path, int32_t type, const ArgbImage& in, float quality) {
    std::vector<uint8_t> file;
    bool ok = false;
    switch (type) {
    case kKivHostImageJpeg:
        ok = EncodeToMemory(&file, [&](FILE* f) { return JpegEncode(f, in, quality); });
        break;
    case kKivHostImagePng:
        ok = EncodeToMemory(&file, [&](FILE* f) { return PngEncode(f, in); });
        break;
    case kKivHostImageBmp:
        ok = EncodeToMemory(&file, [&](FILE* f) { return BmpEncode(f, in); });
        break;
    // TIFF fills the vector directly, without a stdio stream.
    default:
        ok = TiffEncode(&file, in);
        break;
    }
    return ok && KivHost_WriteWholeFile(utf8Path, file.data(), file.size());
}

} // namespace

bool KivHost_WriteImage(const std::string& utf8Path, int32_t type, int32_t width, int32_t height,
                        const uint8_t* argb, bool withAlpha, float quality) {
    if (width <= 0 || height <= 0 || !argb || !WritableType(type)) return false;
    return Write(utf8Path, type, ArgbImage{width, height, argb, withAlpha}, quality);
}

bool KivHost_WriteImageRows(const std::string& utf8Path, int32_t type, int32_t width,
                            int32_t height, int32_t block, KivHostImageRowsFn rows, void* context,
                            bool withAlpha, float quality) {
    if (width <= 0 || height <= 0 || block <= 0 || !rows || !WritableType(type)) return false;
    // Lives on this stack frame, which is enough because encoding ends before Write returns. The
    // last value is the bytes in a row at 4 per pixel: a width of 1000 gives 4000.
    ArgbRows asked{height, block, rows, context, size_t(width) * 4};
    // The pixel pointer is null here; the encoder gets its pixels through asked instead.
    return Write(utf8Path, type, ArgbImage{width, height, nullptr, withAlpha, &asked}, quality);
}

// BMP conventionally stores the bottom row first, unlike the other writable types.
bool KivHost_ImageRowsFromBottom(int32_t type) {
    return type == kKivHostImageBmp;
}
