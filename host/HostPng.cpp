// PNG through libpng: 1- to 16-bit samples of every colour type, 16-bit kept as floats.
// Colours are drawn into sRGB: an sRGB chunk needs nothing, else an ICC profile, else
// chromaticities with a gamma, else a gamma alone (on sRGB's primaries).
#include "host/HostColour.h"
#include "host/HostImageCodecs.h"
#include "host/KivBytes.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>

namespace kivhost {

namespace {

struct Source {
    const uint8_t* data;
    size_t size, pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t len) {
    Source* s = static_cast<Source*>(png_get_io_ptr(png));
    if (len > s->size - s->pos) png_error(png, "truncated");
    std::memcpy(out, s->data + s->pos, len);
    s->pos += len;
}

void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reader state kept outside the function that calls setjmp.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Source src{};
    std::vector<uint8_t> pixels; // one row, or every row of an interlaced image
    std::vector<png_bytep> rows;
    std::shared_ptr<const ColourTransform> colour; // null: the colours stay as stored

    Reader(const uint8_t* data, size_t size) : src{data, size, 0} {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (png) info = png_create_info_struct(png);
        if (info) png_set_read_fn(png, &src, ReadFromMemory);
    }
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// libpng allocates, and clears, the length a text, palette or calibration chunk declares
// before it reads the chunk (its chunk size limit only warns): a few bytes could ask for
// 2 GB. Every chunk before the pixel data must lie within the file; the image data is read
// piecemeal, and nothing after it is read.
bool ChunksBeforeTheImageFit(const Source& s) {
    for (size_t at = 8;;) {
        if (at > s.size || s.size - at < 12) return false;
        const uint32_t length = KivBytes_GetBE32(s.data + at);
        if (std::memcmp(s.data + at + 4, "IDAT", 4) == 0) return true;
        if (length > PNG_UINT_31_MAX || length > s.size - at - 12) return false;
        at += 12 + size_t(length);
    }
}

bool ReadHeader(Reader& r, int32_t* w, int32_t* h) {
    if (!r.info || !ChunksBeforeTheImageFit(r.src)) return false;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_info(r.png, r.info);
    const png_uint_32 pw = png_get_image_width(r.png, r.info);
    const png_uint_32 ph = png_get_image_height(r.png, r.info);
    if (pw == 0 || ph == 0 || pw > 0x7FFFFFFF || ph > 0x7FFFFFFF) return false;
    *w = int32_t(pw);
    *h = int32_t(ph);
    return true;
}

void ConvertRow(const uint8_t* src, bool wide, int32_t w, float* out) {
    if (wide) {
        for (int32_t i = 0; i < w * 4; ++i, src += 2) out[i] = (src[0] << 8 | src[1]) * kWordScale;
    } else {
        for (int32_t i = 0; i < w * 4; ++i) out[i] = src[i] * kByteScale;
    }
}

// What the header's colour chunks say; libpng has checked them and dropped bad ones.
ColourSource ColoursOf(png_structp png, png_infop info) {
    ColourSource s;
    s.model =
        png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR ? ColourModel::Rgb : ColourModel::Grey;
    if (png_get_valid(png, info, PNG_INFO_sRGB)) return s;
    png_charp name = nullptr;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    int compression = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length) {
        s.icc.assign(profile, profile + length);
        return s;
    }
    double gamma = 0;
    if (!png_get_gAMA(png, info, &gamma) || !(gamma > 0)) return s;
    Calibrated c = SrgbPrimariesWithExponent(1.0 / gamma);
    if (s.model == ColourModel::Rgb)
        png_get_cHRM(png, info, &c.white[0], &c.white[1], &c.red[0], &c.red[1], &c.green[0],
                     &c.green[1], &c.blue[0], &c.blue[1]);
    if (IsSrgbLabel(c)) return s;
    s.calibrated = true;
    s.primaries = c;
    return s;
}

// After the header: RGBA at 8 or 16 bits (big-endian words), straight alpha.
bool ReadPixels(Reader& r, const FloatImage& out) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    const int depth = png_get_bit_depth(r.png, r.info);
    const int type = png_get_color_type(r.png, r.info);
    png_set_expand(r.png); // palette to RGB, small greys to 8 bits, tRNS to alpha
    if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(r.png);
    const bool hasAlpha =
        (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    if (!hasAlpha) png_set_add_alpha(r.png, 0xFFFF, PNG_FILLER_AFTER);
    r.colour = FindColourTransform(ColoursOf(r.png, r.info));
    const int passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    const bool wide = depth == 16;
    const size_t rowBytes = size_t(out.width) * (wide ? 8 : 4);
    if (png_get_rowbytes(r.png, r.info) != rowBytes) return false;
    const size_t keptRows = passes > 1 ? size_t(out.height) : 1;
    r.pixels.resize(rowBytes * keptRows);
    r.rows.resize(keptRows);
    for (size_t y = 0; y < keptRows; ++y) r.rows[y] = r.pixels.data() + y * rowBytes;
    if (passes > 1) {
        png_read_image(r.png, r.rows.data());
        for (int32_t y = 0; y < out.height; ++y) ConvertRow(r.rows[y], wide, out.width, out.Row(y));
    } else {
        for (int32_t y = 0; y < out.height; ++y) {
            png_read_row(r.png, r.rows[0], nullptr);
            ConvertRow(r.rows[0], wide, out.width, out.Row(y));
        }
    }
    if (r.colour) DrawIntoSrgb(*r.colour, out, out.height, !wide);
    return true;
}

struct Sink {
    FILE* f;
    bool ok;
};

void WriteToFile(png_structp png, png_bytep data, png_size_t len) {
    Sink* s = static_cast<Sink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, len, s->f) != len) s->ok = false;
}

void FlushFile(png_structp) {}

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> row;
    Writer() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (png) info = png_create_info_struct(png);
    }
    ~Writer() { png_destroy_write_struct(&png, &info); }
};

bool WritePng(Writer& wr, Sink& sink, const ArgbImage& in) {
    if (setjmp(png_jmpbuf(wr.png))) return false;
    png_set_write_fn(wr.png, &sink, WriteToFile, FlushFile);
    png_set_IHDR(wr.png, wr.info, in.width, in.height, 8,
                 in.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(wr.png, wr.info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(wr.png, wr.info);
    const int channels = in.alpha ? 4 : 3;
    wr.row.resize(size_t(in.width) * channels);
    for (int32_t y = 0; y < in.height; ++y) {
        const uint8_t* s = in.Row(y);
        uint8_t* d = wr.row.data();
        for (int32_t x = 0; x < in.width; ++x, s += 4, d += channels) {
            d[0] = s[1];
            d[1] = s[2];
            d[2] = s[3];
            if (in.alpha) d[3] = s[0];
        }
        png_write_row(wr.png, wr.row.data());
    }
    png_write_end(wr.png, wr.info);
    return sink.ok;
}

} // namespace

bool PngProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h) {
    return ProbeWith<Reader>(data, size, w, h);
}

bool PngDecode(const uint8_t* data, size_t size, const FloatImage& out) {
    return DecodeWith<Reader>(data, size, out);
}

bool PngEncode(FILE* f, const ArgbImage& in) {
    try {
        Writer wr;
        if (!wr.info) return false;
        Sink sink{f, true};
        return WritePng(wr, sink, in);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace kivhost
