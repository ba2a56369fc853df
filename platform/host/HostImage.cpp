/*
 * Identifies image data by its leading bytes and passes probing, decoding and encoding to the
 * matching format codec. Probing and decoding both start from the same signature check, so they
 * agree on the format of the same data. Writing picks the codec from the caller's type constant
 * instead, and sends its output through a temporary file that replaces the target only once it is
 * complete.
 */
#include "platform/host/HostImage.h"

#include "platform/host/HostImageCodecs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kivhost;

namespace {

enum class Format { Unknown, Png, Jpeg, Tiff, Gif, Bmp, Ico };

// Compares the start of the data with each signature in turn; data that is too short or matches
// none gives Unknown.
Format Sniff(const uint8_t* d, size_t n) {
    // The length test comes first so that memcmp never reads past short data. The length is passed
    // explicitly because some signatures contain zero bytes, where strlen would stop early.
    auto starts = [&](const char* magic, size_t len) {
        return n >= len && std::memcmp(d, magic, len) == 0;
    };
    if (starts("\x89PNG\r\n\x1A\n", 8)) return Format::Png;
    if (starts("\xFF\xD8\xFF", 3)) return Format::Jpeg;
    // TIFF comes in two byte orders, II for little-endian and MM for big-endian, so the 16-bit 42
    // ('*') after the letters is swapped too.
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return Format::Tiff;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return Format::Gif;
    // Only two letters are compared, so other data that happens to begin with BM also reaches the
    // BMP codec.
    if (starts("BM", 2)) return Format::Bmp;
    // The third byte is the resource type: 1 for icons, 2 for cursors. Both go to the same codec.
    if (starts("\0\0\1\0", 4) || starts("\0\0\2\0", 4)) return Format::Ico;
    return Format::Unknown;
}

// Writes through `write` into a temporary file beside the target, then renames it over
// the target. The temporary file is removed on any failure.
template <typename F> bool WriteAtomically(const std::string& path, F write) {
    // mkstemp replaces the six X characters in place. Keeping the file in the target's folder lets
    // rename stay within one file system.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file readable by its owner only, and rename would carry that mode over
    // to the target.
    fchmod(fd, 0644);
    bool ok = write(fd);
    // The data is flushed to disk before the rename, so the final name is not given to contents
    // that are still unwritten.
    if (ok) ok = fsync(fd) == 0;
    // close stands on the left of && so that it runs even after a failed write.
    ok = (close(fd) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

// For encoders that write to a stdio stream: the stream gets its own copy of the file
// descriptor, so closing it leaves the original to WriteAtomically.
template <typename F> bool WriteStream(int fd, F encode) {
    const int copy = dup(fd);
    if (copy < 0) return false;
    FILE* f = fdopen(copy, "wb");
    if (!f) {
        // Without a stream nothing else owns the copy, so it is closed here; otherwise fclose does
        // it.
        close(copy);
        return false;
    }
    bool ok = encode(f);
    // Buffered bytes may reach the file only now, so a full disk can first show up here, after the
    // encoder reported success.
    ok = (std::fflush(f) == 0) && !std::ferror(f) && ok;
    return (std::fclose(f) == 0) && ok;
}

} // namespace

bool KivHost_ReadFileBytes(const std::string& utf8Path, uint64_t maxBytes,
                           std::vector<uint8_t>* bytes) {
    const int fd = open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Only regular files have a size that can be trusted for the allocation below, and the limit
    // is checked before any memory is taken.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= maxBytes;
    if (ok) {
        try {
            bytes->resize(size_t(st.st_size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    size_t got = 0;
    // read may return fewer bytes than asked for, so the loop continues until the buffer is full.
    // An empty file skips it and succeeds with an empty vector.
    while (ok && got < bytes->size()) {
        const ssize_t r = read(fd, bytes->data() + got, bytes->size() - got);
        if (r < 0 && errno == EINTR) continue;
        // Zero means the file ended before the size fstat gave, as when it was shortened
        // meanwhile; that counts as failure.
        if (r <= 0)
            ok = false;
        else
            got += size_t(r);
    }
    close(fd);
    return ok;
}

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
    // A codec's success is not enough: both dimensions must be positive, which DecodeImage
    // requires as well.
    return ok && *width > 0 && *height > 0;
}

// The dimensions come from the caller and no buffer length is passed, so rgba must already be
// large enough for what the codec writes at that size.
bool KivHost_DecodeImage(const uint8_t* data, size_t size, int32_t width, int32_t height,
                         float* rgba) {
    if (width <= 0 || height <= 0) return false;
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

bool KivHost_WriteImage(const std::string& utf8Path, int32_t type, int32_t width, int32_t height,
                        const uint8_t* argb, bool withAlpha, float quality) {
    if (width <= 0 || height <= 0 || !argb) return false;
    // Rejected before WriteAtomically runs, so an unsupported type creates no temporary file. It
    // also leaves TIFF as the only type that can reach the default case below.
    if (type != kKivHostImageJpeg && type != kKivHostImagePng && type != kKivHostImageTiff &&
        type != kKivHostImageBmp)
        return false;
    const ArgbImage in{width, height, argb, withAlpha};
    return WriteAtomically(utf8Path, [&](int fd) {
        switch (type) {
        case kKivHostImageJpeg:
            return WriteStream(fd, [&](FILE* f) { return JpegEncode(f, in, quality); });
        case kKivHostImagePng:
            return WriteStream(fd, [&](FILE* f) { return PngEncode(f, in); });
        case kKivHostImageBmp:
            return WriteStream(fd, [&](FILE* f) { return BmpEncode(f, in); });
        default:
            return TiffEncode(dup(fd), in); // libtiff closes the descriptor it gets
        }
    });
}
