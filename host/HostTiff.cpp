// TIFF through libtiff, from memory. Contiguous strip images of 8- or 16-bit RGB or grey,
// with or without an alpha sample, are read sample by sample (straight alpha, 16 bits kept);
// every other layout goes through libtiff's RGBA reader, whose premultiplied result is
// turned back to straight colours. Written as 8-bit RGB or RGBA (unassociated alpha), LZW.
#include "host/HostImageCodecs.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <new>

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
        tif = TIFFClientOpenExt("memory", "rm", &src, Read, NoWrite, Seek, NoClose, Size, NoMap,
                                NoUnmap, opts);
        TIFFOpenOptionsFree(opts);
    }
    ~Tiff() {
        if (tif) TIFFClose(tif);
    }
};

bool ImageSize(TIFF* tif, int32_t* w, int32_t* h) {
    uint32_t tw = 0, th = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th))
        return false;
    if (tw == 0 || th == 0 || tw > 0x7FFFFFFF || th > 0x7FFFFFFF) return false;
    *w = int32_t(tw);
    *h = int32_t(th);
    return true;
}

struct Layout {
    uint16_t bits, samples, photometric, planar;
    int alpha;  // index of the alpha sample, or -1
    bool assoc; // the alpha is associated (colours premultiplied)
};

bool ReadLayout(TIFF* tif, Layout* l) {
    uint16_t* extra = nullptr;
    uint16_t nExtra = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l->bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l->samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l->planar);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l->photometric)) return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &nExtra, &extra);
    const int colours = l->photometric == PHOTOMETRIC_RGB ? 3 : 1;
    const bool alpha = nExtra > 0 && l->samples > colours &&
                       (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    l->alpha = alpha ? colours : -1;
    l->assoc = alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    return true;
}

// The direct path: strips, contiguous samples, 8 or 16 bits, RGB or grey (+ alpha).
bool Direct(const Layout& l) {
    const bool grey =
        l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
    const int colours = l.photometric == PHOTOMETRIC_RGB ? 3 : grey ? 1 : 0;
    return colours && (l.bits == 8 || l.bits == 16) && l.planar == PLANARCONFIG_CONTIG &&
           (l.samples == colours || (l.samples == colours + 1 && l.alpha >= 0));
}

void Unpremultiply(float* o) {
    const float unmul = o[3] > 0 ? 1.0f / o[3] : 0.0f;
    for (int c = 0; c < 3; ++c) o[c] = std::min(1.0f, o[c] * unmul);
}

bool ReadDirect(TIFF* tif, const Layout& l, const FloatImage& out) {
    if (TIFFIsTiled(tif)) return false;
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    const size_t want = size_t(out.width) * l.samples * (l.bits / 8);
    if (lineBytes <= 0 || size_t(lineBytes) < want) return false;
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    const bool grey = l.photometric != PHOTOMETRIC_RGB;
    const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
    const bool wide = l.bits == 16;
    for (int32_t y = 0; y < out.height; ++y) {
        if (TIFFReadScanline(tif, line.data(), uint32_t(y), 0) < 0) return false;
        float* o = out.Row(y);
        for (int32_t x = 0; x < out.width; ++x, o += 4) {
            auto sample = [&](int i) {
                const size_t k = size_t(x) * l.samples + i;
                if (!wide) return line[k] * kByteScale;
                uint16_t v;
                std::memcpy(&v, &line[k * 2], 2); // libtiff gives host-order words
                return v * kWordScale;
            };
            for (int c = 0; c < 3; ++c) {
                float v = sample(grey ? 0 : c);
                o[c] = invert ? 1.0f - v : v;
            }
            o[3] = l.alpha >= 0 ? sample(l.alpha) : 1.0f;
            if (l.assoc) Unpremultiply(o);
        }
    }
    return true;
}

bool ReadThroughRgba(TIFF* tif, const FloatImage& out) {
    std::vector<uint32_t> raster(size_t(out.width) * out.height);
    if (!TIFFReadRGBAImageOriented(tif, uint32_t(out.width), uint32_t(out.height), raster.data(),
                                   ORIENTATION_TOPLEFT, 0))
        return false;
    for (int32_t y = 0; y < out.height; ++y) {
        float* o = out.Row(y);
        const uint32_t* s = raster.data() + size_t(y) * out.width;
        for (int32_t x = 0; x < out.width; ++x, o += 4) {
            const uint32_t p = s[x];
            o[0] = TIFFGetR(p) * kByteScale;
            o[1] = TIFFGetG(p) * kByteScale;
            o[2] = TIFFGetB(p) * kByteScale;
            o[3] = TIFFGetA(p) * kByteScale;
            Unpremultiply(o);
        }
    }
    return true;
}

} // namespace

bool TiffProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h) {
    Tiff t(data, size);
    return t.tif && ImageSize(t.tif, w, h);
}

bool TiffDecode(const uint8_t* data, size_t size, const FloatImage& out) {
    try {
        Tiff t(data, size);
        int32_t w = 0, h = 0;
        Layout l{};
        if (!t.tif || !ImageSize(t.tif, &w, &h) || w != out.width || h != out.height) return false;
        if (!ReadLayout(t.tif, &l)) return false;
        if (Direct(l) && !TIFFIsTiled(t.tif)) return ReadDirect(t.tif, l, out);
        return ReadThroughRgba(t.tif, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TiffEncode(std::vector<uint8_t>* file, const ArgbImage& in) {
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
