// TIFF through libtiff, from memory. RGB and grey pictures (with or without alpha, strips or
// tiles, contiguous or separate planes) are read sample by sample: integers of 1 to 32 bits
// keep their precision, signed ones read as offset binary, 16-, 32- and 64-bit floats keep
// their values. Palette, YCbCr, CMYK and LogLuv pictures go through libtiff's 8-bit RGBA
// reader, whose premultiplied result is turned back to straight colours; other sample formats
// are refused. The Orientation tag is applied on both paths, and a damaged strip or tile
// fails the read. Colours are drawn into sRGB through the ICC profile tag; CMYK pictures with
// a usable profile are read sample by sample for it. Written as 8-bit RGB or RGBA
// (unassociated alpha), LZW, with the sRGB profile.
#include "host/HostColour.h"
#include "host/HostImageCodecs.h"
#include "host/HostTiffBounds.h"

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace kivhost {

namespace {

struct Source {
    const uint8_t* data;
    toff_t size, pos;
};

tsize_t Read(thandle_t h, tdata_t buf, tsize_t n) {
    Source* s = static_cast<Source*>(h);
    if (n < 0) return -1;
    const toff_t left = s->pos < s->size ? s->size - s->pos : 0;
    const toff_t k = std::min<toff_t>(toff_t(n), left);
    std::memcpy(buf, s->data + s->pos, size_t(k));
    s->pos += k;
    return tsize_t(k);
}

tsize_t NoWrite(thandle_t, tdata_t, tsize_t) {
    return -1;
}

toff_t Seek(thandle_t h, toff_t off, int whence) {
    Source* s = static_cast<Source*>(h);
    toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    if (off > UINT64_MAX - base) return toff_t(-1);
    s->pos = base + off;
    return s->pos;
}

int NoClose(thandle_t) {
    return 0;
}

toff_t Size(thandle_t h) {
    return static_cast<Source*>(h)->size;
}

// The whole file is in memory already, so libtiff reads it "mapped". (Besides saving copies,
// this keeps libtiff's RGBA reader on uncompressed tiles, whose buffered path refuses them.)
int Map(thandle_t h, tdata_t* base, toff_t* size) {
    Source* s = static_cast<Source*>(h);
    *base = const_cast<uint8_t*>(s->data); // opened read-only: libtiff never writes it
    *size = s->size;
    return 1;
}

int NoMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void NoUnmap(thandle_t, tdata_t, toff_t) {}

// A file being written in memory; libtiff seeks back to patch offsets.
struct Sink {
    std::vector<uint8_t>* file;
    toff_t pos;
};

tsize_t SinkRead(thandle_t h, tdata_t buf, tsize_t n) {
    Sink* s = static_cast<Sink*>(h);
    const toff_t size = s->file->size();
    const toff_t k = n < 0 || s->pos >= size ? 0 : std::min<toff_t>(toff_t(n), size - s->pos);
    std::memcpy(buf, s->file->data() + s->pos, size_t(k));
    s->pos += k;
    return tsize_t(k);
}

tsize_t SinkWrite(thandle_t h, tdata_t buf, tsize_t n) {
    Sink* s = static_cast<Sink*>(h);
    if (n < 0) return -1;
    try {
        if (s->pos + toff_t(n) > s->file->size()) s->file->resize(size_t(s->pos + n));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(s->file->data() + s->pos, buf, size_t(n));
    s->pos += toff_t(n);
    return n;
}

toff_t SinkSeek(thandle_t h, toff_t off, int whence) {
    Sink* s = static_cast<Sink*>(h);
    const toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->file->size() : 0;
    if (off > (toff_t(1) << 40) || base > (toff_t(1) << 40)) return toff_t(-1);
    s->pos = base + off;
    return s->pos;
}

toff_t SinkSize(thandle_t h) {
    return static_cast<Sink*>(h)->file->size();
}

int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Quiet, with no single allocation above 1 GB.
TIFFOpenOptions* Options() {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, Quiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(1) << 30);
    return opts;
}

// Opened from memory.
struct Tiff {
    Source src;
    TIFF* tif = nullptr;
    Tiff(const uint8_t* data, size_t size) : src{data, toff_t(size), 0} {
        TIFFOpenOptions* opts = Options();
        if (!opts) return;
        tif = TIFFClientOpenExt("memory", "r", &src, Read, NoWrite, Seek, NoClose, Size, Map,
                                NoUnmap, opts);
        TIFFOpenOptionsFree(opts);
    }
    ~Tiff() {
        if (tif) TIFFClose(tif);
    }
};

uint16_t Orientation(TIFF* tif) {
    uint16_t o = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &o);
    return o >= ORIENTATION_TOPLEFT && o <= ORIENTATION_LEFTBOT ? o : ORIENTATION_TOPLEFT;
}

// The size of the picture as it lies in the file.
bool StoredSize(TIFF* tif, uint32_t* w, uint32_t* h) {
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, h))
        return false;
    return *w > 0 && *h > 0 && *w <= 0x7FFFFFFF && *h <= 0x7FFFFFFF;
}

// What a header declares must be readable at all, checked before any buffer or strip: 1 to
// 16 samples of 1 to 64 bits, at most 32 bytes a pixel (so the stored picture is never more
// than twice its float pixels, which the caller budgets for), and strips or tiles that their
// stored bytes can fill.
constexpr uint32_t kMaxSamples = 16, kMaxPixelBits = 256;

bool HeaderIsReadable(TIFF* tif, uint32_t sh, uint64_t fileSize) {
    uint16_t bits = 0, samples = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (samples < 1 || samples > kMaxSamples || bits < 1 || bits > 64) return false;
    if (uint64_t(samples) * bits > kMaxPixelBits) return false;
    return StripsCanHoldTheirSize(tif, sh, fileSize);
}

// The size as shown: orientations 5 to 8 store the picture's columns as rows.
bool ImageSize(TIFF* tif, int32_t* w, int32_t* h) {
    uint32_t sw = 0, sh = 0;
    if (!StoredSize(tif, &sw, &sh) ||
        !HeaderIsReadable(tif, sh, TIFFGetSizeProc(tif)(TIFFClientdata(tif))))
        return false;
    const bool swap = Orientation(tif) >= ORIENTATION_LEFTTOP;
    *w = int32_t(swap ? sh : sw);
    *h = int32_t(swap ? sw : sh);
    return true;
}

// Where the stored pixels go in the picture as shown, on every path alike.
struct Placer {
    const FloatImage& out;
    uint16_t orientation;
    uint32_t sw, sh; // stored size
    float* At(uint32_t x, uint32_t y) const {
        uint32_t dx = x, dy = y;
        switch (orientation) {
        case ORIENTATION_TOPRIGHT:
            dx = sw - 1 - x;
            break;
        case ORIENTATION_BOTRIGHT:
            dx = sw - 1 - x, dy = sh - 1 - y;
            break;
        case ORIENTATION_BOTLEFT:
            dy = sh - 1 - y;
            break;
        case ORIENTATION_LEFTTOP:
            dx = y, dy = x;
            break;
        case ORIENTATION_RIGHTTOP:
            dx = sh - 1 - y, dy = x;
            break;
        case ORIENTATION_RIGHTBOT:
            dx = sh - 1 - y, dy = sw - 1 - x;
            break;
        case ORIENTATION_LEFTBOT:
            dx = y, dy = sw - 1 - x;
            break;
        default:
            break;
        }
        return out.Row(int32_t(dy)) + size_t(dx) * 4;
    }
    // Stored row y as a start and a step (in floats) through the output.
    float* RowStart(uint32_t y, ptrdiff_t* step) const {
        float* p = At(0, y);
        *step = sw > 1 ? At(1, y) - p : 4;
        return p;
    }
};

struct Layout {
    uint16_t bits, samples, photometric, planar, format, orientation;
    int colours; // 3 RGB, 1 grey, 4 CMYK for a profile, 0 for libtiff's RGBA reader
    int alpha;   // index of the alpha sample, or -1
    bool assoc;  // the alpha is associated (colours premultiplied)
};

bool ReadLayout(TIFF* tif, Layout* l) {
    uint16_t* extra = nullptr;
    uint16_t nExtra = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l->bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l->samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l->planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l->format);
    // Untyped samples (an old DataType tag of 0 reads as such) are unsigned integers, as
    // common readers take them.
    if (l->format == SAMPLEFORMAT_VOID) l->format = SAMPLEFORMAT_UINT;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l->photometric)) return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &nExtra, &extra);
    l->orientation = Orientation(tif);
    const bool grey =
        l->photometric == PHOTOMETRIC_MINISBLACK || l->photometric == PHOTOMETRIC_MINISWHITE;
    l->colours = l->photometric == PHOTOMETRIC_RGB ? 3 : grey ? 1 : 0;
    const bool alpha = l->colours && nExtra > 0 && l->samples > l->colours &&
                       (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    l->alpha = alpha ? l->colours : -1;
    l->assoc = alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    return true;
}

// Sample formats read directly: integers of 1 to 32 bits, 16-, 32- and 64-bit floats.
bool DirectSamples(const Layout& l) {
    switch (l.format) {
    case SAMPLEFORMAT_UINT:
        return l.bits >= 1 && l.bits <= 32;
    case SAMPLEFORMAT_INT:
        return l.bits >= 2 && l.bits <= 32;
    case SAMPLEFORMAT_IEEEFP:
        return l.bits == 16 || l.bits == 32 || l.bits == 64;
    default:
        return false;
    }
}

// The direct path: RGB or grey (+ alpha, + ignored extra samples), strips or tiles,
// contiguous or separate planes.
bool Direct(const Layout& l) {
    return l.colours && l.samples >= l.colours && l.samples <= 16 && DirectSamples(l) &&
           (l.planar == PLANARCONFIG_CONTIG || l.planar == PLANARCONFIG_SEPARATE);
}

float HalfToFloat(uint16_t h) {
    const int exp = (h >> 10) & 31;
    const int man = h & 0x3FF;
    const float v = exp == 0    ? std::ldexp(float(man), -24)
                    : exp == 31 ? (man ? NAN : INFINITY)
                                : std::ldexp(float(man | 0x400), exp - 25);
    return h & 0x8000 ? -v : v;
}

// One sample as a float: unsigned integers over their full range, signed ones as offset
// binary (the most negative value 0, zero half way up, as ImageMagick maps 16-bit signed
// samples), floating-point ones as they are. libtiff hands 16-, 24-, 32- and 64-bit samples
// over in host order and leaves the other sizes packed most significant bit first.
struct SampleReader {
    int bits;
    uint16_t format;
    double scale; // 1 / (2^bits - 1) for integers

    uint32_t Integer(const uint8_t* row, uint64_t i) const {
        switch (bits) {
        case 8:
            return row[i];
        case 16: {
            uint16_t v;
            std::memcpy(&v, row + i * 2, 2);
            return v;
        }
        case 24: {
            const uint8_t* p = row + i * 3;
            return std::endian::native == std::endian::little
                       ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                       : uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
        }
        case 32: {
            uint32_t v;
            std::memcpy(&v, row + i * 4, 4);
            return v;
        }
        default: {
            const uint64_t bit = i * uint64_t(bits);
            const uint8_t* p = row + bit / 8;
            const int used = int(bit % 8) + bits, bytes = (used + 7) / 8;
            uint64_t acc = 0;
            for (int k = 0; k < bytes; ++k) acc = acc << 8 | p[k];
            return uint32_t(acc >> (bytes * 8 - used)) & uint32_t((uint64_t(1) << bits) - 1);
        }
        }
    }

    float operator()(const uint8_t* row, uint64_t i) const {
        if (format == SAMPLEFORMAT_IEEEFP) {
            if (bits == 16) {
                uint16_t h;
                std::memcpy(&h, row + i * 2, 2);
                return HalfToFloat(h);
            }
            if (bits == 32) {
                float f;
                std::memcpy(&f, row + i * 4, 4);
                return f;
            }
            double d;
            std::memcpy(&d, row + i * 8, 8);
            return float(d);
        }
        uint32_t v = Integer(row, i);
        if (format == SAMPLEFORMAT_INT) v ^= 1u << (bits - 1);
        return float(v * scale);
    }
};

// Zeroed bytes whose pages cost memory only once written (calloc takes large blocks fresh
// from the kernel). A strip is as large as the header declares, and some codecs (LERC, WebP)
// have no bound to check that by: one that fails early then costs no more than it produced.
class ZeroedBytes {
public:
    explicit ZeroedBytes(size_t n)
        : size_(n), p_(static_cast<uint8_t*>(std::calloc(n ? n : 1, 1))) {
        if (!p_) throw std::bad_alloc();
    }
    ZeroedBytes(ZeroedBytes&& o) noexcept : size_(o.size_), p_(std::exchange(o.p_, nullptr)) {}
    ZeroedBytes(const ZeroedBytes&) = delete;
    ZeroedBytes& operator=(const ZeroedBytes&) = delete;
    ~ZeroedBytes() { std::free(p_); }
    uint8_t* data() const { return p_; }
    size_t size() const { return size_; }
    uint8_t& operator[](size_t i) const { return p_[i]; }

private:
    size_t size_;
    uint8_t* p_;
};

constexpr uint64_t kMaxBuffer = uint64_t(1) << 31; // a strip or tile, decoded

// Bytes of a tile the probe decodes into: the file must bear out what it declares, but the
// probe's own buffer stays small whatever that is.
constexpr uint64_t kProbeTileBytes = uint64_t(1) << 24;

// LERC and WebP code a flat picture in next to nothing, so no header can be refused by its
// stored bytes: the first strip or tile must decode to its declared size before the caller
// makes the picture's buffer. A strip is decoded row by row into one row's bytes, every row
// checked; a tile in one call into at most kProbeTileBytes (LERC decodes the whole tile before
// it hands any of it out; WebP's own header must name the tile's size, and the rows that fit
// must decode). The codec's own buffer costs only what the data really decodes to.
bool FirstStripDecodesIfUnbounded(TIFF* tif) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_LERC && compression != COMPRESSION_WEBP) return true;
    const bool tiled = TIFFIsTiled(tif);
    const uint64_t size = tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    if (size == 0 || size > kMaxBuffer) return false;
    if (tiled) {
        const ZeroedBytes first{size_t(std::min(size, kProbeTileBytes))};
        const tmsize_t want = tmsize_t(first.size());
        return TIFFReadEncodedTile(tif, 0, first.data(), want) >= want;
    }
    uint32_t h = 0, band = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    const uint64_t rowBytes = TIFFScanlineSize64(tif);
    if (h == 0 || rowBytes == 0 || rowBytes > size) return false;
    const ZeroedBytes row{size_t(rowBytes)};
    for (uint32_t y = 0, rows = std::clamp<uint32_t>(band, 1, h); y < rows; ++y)
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0) return false;
    return true;
}

// Hands every stored row, top to bottom, to row(y, planes) with one pointer per plane. The
// picture is read a band at a time: one strip, or one row of tiles across the width.
template <typename F>
bool ForEachStoredRow(TIFF* tif, const Layout& l, uint32_t sw, uint32_t sh, F row) {
    const int planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    const uint64_t pixelBits = uint64_t(l.bits) * (planes == 1 ? l.samples : 1);
    const uint64_t rowBytes = (uint64_t(sw) * pixelBits + 7) / 8;
    if (TIFFScanlineSize64(tif) != rowBytes) return false;
    const bool tiled = TIFFIsTiled(tif);
    uint32_t tw = 0, band = 0;
    if (tiled) {
        if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) ||
            !TIFFGetField(tif, TIFFTAG_TILELENGTH, &band))
            return false;
        if (tw == 0 || band == 0 || uint64_t(tw) * pixelBits % 8 != 0) return false;
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    }
    const uint32_t tileRows = band;
    band = std::clamp<uint32_t>(band, 1, sh);
    if (rowBytes * band > kMaxBuffer || uint64_t(tw) * pixelBits / 8 * tileRows > kMaxBuffer)
        return false;
    std::vector<ZeroedBytes> bufs;
    for (int p = 0; p < planes; ++p) bufs.emplace_back(size_t(rowBytes * band));
    const uint64_t tileRow = uint64_t(tw) * pixelBits / 8;
    const ZeroedBytes tile(tiled ? size_t(tileRow * tileRows) : 0);
    if (tiled && TIFFTileSize64(tif) != tile.size()) return false;
    std::vector<const uint8_t*> at(static_cast<size_t>(planes));
    for (uint32_t y0 = 0; y0 < sh; y0 += band) {
        const uint32_t rows = std::min(band, sh - y0);
        for (int p = 0; p < planes; ++p) {
            uint8_t* buf = bufs[size_t(p)].data();
            if (!tiled) {
                const tmsize_t want = tmsize_t(rowBytes * rows);
                const uint32_t strip = TIFFComputeStrip(tif, y0, uint16_t(p));
                if (TIFFReadEncodedStrip(tif, strip, buf, want) < want) return false;
                continue;
            }
            for (uint32_t x0 = 0; x0 < sw; x0 += tw) {
                const uint32_t t = TIFFComputeTile(tif, x0, y0, 0, uint16_t(p));
                const tmsize_t want = tmsize_t(tile.size());
                if (TIFFReadEncodedTile(tif, t, tile.data(), want) < want) return false;
                const uint64_t offset = uint64_t(x0) * pixelBits / 8;
                const size_t n = size_t(std::min(tileRow, rowBytes - offset));
                for (uint32_t r = 0; r < rows; ++r)
                    std::memcpy(buf + r * rowBytes + offset, &tile[r * tileRow], n);
            }
        }
        for (uint32_t r = 0; r < rows; ++r) {
            for (int p = 0; p < planes; ++p) at[size_t(p)] = bufs[size_t(p)].data() + r * rowBytes;
            row(y0 + r, at.data());
        }
    }
    return true;
}

// Straight alpha in 0..1 and finite colours. Integer colours stay within 0..1; float ones
// keep their range.
void Finish(float* o, bool assoc, bool floats) {
    for (int c = 0; c < 4; ++c)
        if (!std::isfinite(o[c])) o[c] = 0.0f;
    o[3] = std::clamp(o[3], 0.0f, 1.0f);
    if (!assoc) return;
    const float unmul = o[3] > 0 ? 1.0f / o[3] : 0.0f;
    for (int c = 0; c < 3; ++c) o[c] = floats ? o[c] * unmul : std::min(1.0f, o[c] * unmul);
}

// One-bit grey without alpha (fax pages and scans, often large): each stored bit is ink or
// paper, eight pixels a byte, without the general sample reader.
bool ReadOneBitGrey(TIFF* tif, const Layout& l, const Placer& place) {
    const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
    const float level[2] = {invert ? 1.0f : 0.0f, invert ? 0.0f : 1.0f};
    return ForEachStoredRow(tif, l, place.sw, place.sh, [&](uint32_t y, const uint8_t* const* at) {
        ptrdiff_t step = 4;
        float* o = place.RowStart(y, &step);
        const uint8_t* row = at[0];
        for (uint32_t x = 0; x < place.sw; ++x, o += step) {
            const float v = level[(row[x >> 3] >> (7 - (x & 7))) & 1];
            o[0] = o[1] = o[2] = v;
            o[3] = 1.0f;
        }
    });
}

bool IsOneBitGrey(const Layout& l) {
    return l.bits == 1 && l.samples == 1 && l.colours == 1 && l.alpha < 0 &&
           l.format == SAMPLEFORMAT_UINT;
}

bool ReadDirect(TIFF* tif, const Layout& l, const Placer& place) {
    if (IsOneBitGrey(l)) return ReadOneBitGrey(tif, l, place);
    const bool separate = l.planar == PLANARCONFIG_SEPARATE;
    const bool floats = l.format == SAMPLEFORMAT_IEEEFP;
    const SampleReader sample{l.bits, l.format,
                              floats ? 1.0 : 1.0 / double((uint64_t(1) << l.bits) - 1)};
    const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
    const int colours = l.colours;
    return ForEachStoredRow(tif, l, place.sw, place.sh, [&](uint32_t y, const uint8_t* const* at) {
        auto get = [&](uint32_t x, int s) {
            return separate ? sample(at[s], x) : sample(at[0], uint64_t(x) * l.samples + s);
        };
        ptrdiff_t step = 4;
        float* o = place.RowStart(y, &step);
        for (uint32_t x = 0; x < place.sw; ++x, o += step) {
            if (colours == 4) { // inks as the profile's conversion takes them, 1.0 no ink
                for (int c = 0; c < 4; ++c) o[c] = 1.0f - get(x, c);
                Finish(o, false, floats);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const float v = get(x, colours == 3 ? c : 0);
                o[c] = invert ? 1.0f - v : v;
            }
            o[3] = l.alpha >= 0 ? get(x, l.alpha) : 1.0f;
            Finish(o, l.assoc, floats);
        }
    });
}

// Everything else (palettes, YCbCr, CMYK, LogLuv...) through libtiff's 8-bit RGBA reader, in
// stored order, stopping at the first damaged strip or tile.
bool ReadThroughRgba(TIFF* tif, const Layout& l, const Placer& place) {
    const bool logLuv = l.photometric == PHOTOMETRIC_LOGLUV || l.photometric == PHOTOMETRIC_LOGL;
    if (l.format != SAMPLEFORMAT_UINT && !logLuv) return false; // it would read them as unsigned
    char message[1024];
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tif, 1, message)) return false;
    struct End {
        TIFFRGBAImage* img;
        ~End() { TIFFRGBAImageEnd(img); }
    } end{&img};
    img.req_orientation = img.orientation; // no flips: the placer orients
    if (img.width != place.sw || img.height != place.sh) return false;
    const ZeroedBytes bytes(size_t(place.sw) * place.sh * 4);
    uint32_t* raster = reinterpret_cast<uint32_t*>(bytes.data()); // calloc aligns for words
    if (!TIFFRGBAImageGet(&img, raster, img.width, img.height)) return false;
    for (uint32_t y = 0; y < place.sh; ++y) {
        ptrdiff_t step = 4;
        float* o = place.RowStart(y, &step);
        const uint32_t* s = raster + size_t(y) * place.sw;
        for (uint32_t x = 0; x < place.sw; ++x, o += step) {
            const uint32_t p = s[x];
            o[0] = TIFFGetR(p) * kByteScale;
            o[1] = TIFFGetG(p) * kByteScale;
            o[2] = TIFFGetB(p) * kByteScale;
            o[3] = TIFFGetA(p) * kByteScale;
            Finish(o, true, false); // the reader premultiplies
        }
    }
    return true;
}

// The profile tag, for the colours the picture is read into.
std::shared_ptr<const ColourTransform> ColoursOf(TIFF* tif, Layout* l) {
    uint32_t length = 0;
    const uint8_t* bytes = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &bytes) || !bytes || !length)
        return nullptr;
    ColourSource s;
    s.icc.assign(bytes, bytes + length);
    uint16_t inks = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
    const bool cmyk = l->photometric == PHOTOMETRIC_SEPARATED && inks == INKSET_CMYK &&
                      l->samples == 4 && DirectSamples(*l);
    switch (l->photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        s.model = ColourModel::Grey;
        break;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_PALETTE:
    case PHOTOMETRIC_YCBCR:
        s.model = ColourModel::Rgb;
        break;
    default:
        if (!cmyk) return nullptr;
        s.model = ColourModel::Cmyk;
    }
    std::shared_ptr<const ColourTransform> t = FindColourTransform(s);
    if (t && cmyk) l->colours = 4;
    if (cmyk && !Direct(*l)) l->colours = 0, t = nullptr; // plain inks, as untagged
    return t;
}

} // namespace

bool TiffProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h) {
    try {
        Tiff t(data, size);
        return t.tif && ImageSize(t.tif, w, h) && FirstStripDecodesIfUnbounded(t.tif);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TiffDecode(const uint8_t* data, size_t size, const FloatImage& out) {
    try {
        Tiff t(data, size);
        int32_t w = 0, h = 0;
        uint32_t sw = 0, sh = 0;
        Layout l{};
        if (!t.tif || !ImageSize(t.tif, &w, &h) || w != out.width || h != out.height) return false;
        if (!StoredSize(t.tif, &sw, &sh) || !ReadLayout(t.tif, &l)) return false;
        const std::shared_ptr<const ColourTransform> colour = ColoursOf(t.tif, &l);
        const Placer place{out, l.orientation, sw, sh};
        if (!(Direct(l) ? ReadDirect(t.tif, l, place) : ReadThroughRgba(t.tif, l, place)))
            return false;
        // Integers of 1, 2, 4 and 8 bits are whole 8-bit levels too: k / (2^b - 1) is
        // (255 / (2^b - 1)) k / 255. Other depths' levels fall between those.
        const bool levels = !Direct(l) || (l.format == SAMPLEFORMAT_UINT && l.bits <= 8 &&
                                           255 % ((1u << l.bits) - 1) == 0);
        if (colour) DrawIntoSrgb(*colour, out, out.height, levels);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TiffEncode(std::vector<uint8_t>* file, const ArgbImage& in) {
    const std::vector<uint8_t>& srgb = SrgbProfileBytes();
    file->clear();
    Sink sink{file, 0};
    TIFFOpenOptions* opts = Options();
    TIFF* tif = opts ? TIFFClientOpenExt("image", "w", &sink, SinkRead, SinkWrite, SinkSeek,
                                         NoClose, SinkSize, NoMap, NoUnmap, opts)
                     : nullptr;
    if (opts) TIFFOpenOptionsFree(opts);
    if (!tif) return false;
    const uint16_t samples = in.alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(in.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(in.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (in.alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(srgb.size()), srgb.data());
    bool ok = true;
    try {
        std::vector<uint8_t> line(size_t(in.width) * samples);
        for (int32_t y = 0; ok && y < in.height; ++y) {
            const uint8_t* s = in.Row(y);
            for (int32_t x = 0; x < in.width; ++x) {
                uint8_t* d = &line[size_t(x) * samples];
                d[0] = s[x * 4 + 1];
                d[1] = s[x * 4 + 2];
                d[2] = s[x * 4 + 3];
                if (in.alpha) d[3] = s[x * 4];
            }
            ok = TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) >= 0;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ok = TIFFFlush(tif) && ok;
    TIFFClose(tif);
    return ok;
}

} // namespace kivhost
