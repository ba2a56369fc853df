// JPEG through libjpeg-turbo: grey, YCbCr and (Adobe, inverted) CMYK files; alpha 1.0.
// libjpeg-turbo's warnings sort into three: harmless ones (bytes between segments, a missing
// end marker) are ignored; data running out leaves the rows decoded so far, which is a read
// when at least one row was complete; corrupt entropy data is a failure, as are errors.
// Colours are drawn into sRGB through an ICC profile carried in APP2 segments; CMYK and YCCK
// files without a usable one get the plain inverted-ink conversion.
#include "host/HostColour.h"
#include "host/HostImageCodecs.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <new>

namespace kivhost {

namespace {

struct ErrorManager {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    bool inImage;     // the header has been read
    int64_t fullRows; // rows complete when the data ran out, -1 while it has not
};

void OnError(j_common_ptr c) {
    std::longjmp(reinterpret_cast<ErrorManager*>(c->err)->jump, 1);
}

void DataRanOut(j_common_ptr c) {
    ErrorManager* e = reinterpret_cast<ErrorManager*>(c->err);
    if (!e->inImage || !c->is_decompressor) OnError(c);
    if (e->fullRows < 0) e->fullRows = reinterpret_cast<j_decompress_ptr>(c)->output_scanline;
}

void OnMessage(j_common_ptr c, int level) {
    if (level >= 0) return; // trace messages
    switch (c->err->msg_code) {
    case JWRN_JPEG_EOF: // the end marker is missing; the scan may still be whole
        if (!reinterpret_cast<ErrorManager*>(c->err)->inImage) OnError(c);
        break;
    case JWRN_HIT_MARKER: // the scan's data ended early: what follows is padding
        DataRanOut(c);
        break;
    case JWRN_MUST_RESYNC: // a restart marker missing at the end of the data, or damage
        if (c->err->msg_parm.i[0] != 0xD9) OnError(c);
        DataRanOut(c);
        break;
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
        OnError(c);
        break;
    default: // extraneous bytes, unknown JFIF or Adobe versions, a bad ICC segment
        break;
    }
}

void OnOutput(j_common_ptr) {}

struct Reader {
    jpeg_decompress_struct d{};
    ErrorManager err{};
    std::vector<uint8_t> row;
    const uint8_t* data;
    size_t size;
    std::shared_ptr<const ColourTransform> colour; // null: the colours stay as stored
    Reader(const uint8_t* bytes, size_t n) : data(bytes), size(n) {
        d.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = OnError;
        err.mgr.emit_message = OnMessage;
        err.mgr.output_message = OnOutput;
        err.fullRows = -1;
        jpeg_create_decompress(&d);
    }
    ~Reader() { jpeg_destroy_decompress(&d); }
};

bool ReadHeader(Reader& r, int32_t* w, int32_t* h) {
    if (setjmp(r.err.jump)) return false;
    jpeg_mem_src(&r.d, r.data, (unsigned long)r.size); // an empty source is an error too
    jpeg_save_markers(&r.d, JPEG_APP0 + 2, 0xFFFF);    // where the ICC profile travels
    if (jpeg_read_header(&r.d, TRUE) != JPEG_HEADER_OK) return false;
    if (r.d.image_width == 0 || r.d.image_height == 0) return false;
    r.err.inImage = true;
    *w = int32_t(r.d.image_width);
    *h = int32_t(r.d.image_height);
    return true;
}

// The profile, joined across its segments; a damaged sequence is no profile.
ColourSource ColoursOf(j_decompress_ptr d, bool cmyk) {
    ColourSource s;
    s.model = cmyk                                   ? ColourModel::Cmyk
              : d->jpeg_color_space == JCS_GRAYSCALE ? ColourModel::Grey
                                                     : ColourModel::Rgb;
    JOCTET* bytes = nullptr;
    unsigned int length = 0;
    if (!jpeg_read_icc_profile(d, &bytes, &length)) return s;
    const std::unique_ptr<JOCTET, void (*)(void*)> owned(bytes, std::free);
    s.icc.assign(bytes, bytes + length);
    return s;
}

bool ReadPixels(Reader& r, const FloatImage& out) {
    if (setjmp(r.err.jump)) return false;
    const bool cmyk = r.d.jpeg_color_space == JCS_CMYK || r.d.jpeg_color_space == JCS_YCCK;
    r.colour = FindColourTransform(ColoursOf(&r.d, cmyk));
    r.d.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&r.d);
    const int channels = r.d.output_components;
    if (int32_t(r.d.output_width) != out.width || int32_t(r.d.output_height) != out.height ||
        channels != (cmyk ? 4 : 3))
        return false;
    // Samples to be drawn into sRGB stay bytes until then.
    const bool samples = r.colour != nullptr;
    r.row.resize(size_t(out.width) * channels);
    while (r.d.output_scanline < r.d.output_height) {
        const int32_t y = int32_t(r.d.output_scanline);
        JSAMPROW p = samples ? SampleRow(out, y, channels) : r.row.data();
        if (jpeg_read_scanlines(&r.d, &p, 1) != 1) return false;
        if (samples) continue;
        float* o = out.Row(y);
        const uint8_t* s = r.row.data();
        for (int32_t x = 0; x < out.width; ++x, s += channels, o += 4) {
            if (cmyk) { // Adobe files store inverted CMYK: R = C' K' / 255, no ink 1.0
                const int k = s[3];
                for (int c = 0; c < 3; ++c) o[c] = float(s[c] * k) / 65025.0f;
            } else {
                o[0] = s[0] * kByteScale;
                o[1] = s[1] * kByteScale;
                o[2] = s[2] * kByteScale;
            }
            o[3] = 1.0f;
        }
    }
    jpeg_finish_decompress(&r.d);
    if (r.err.fullRows == 0) return false;
    if (samples) DrawSamplesIntoSrgb(*r.colour, out, out.height, channels);
    return true;
}

struct Writer {
    jpeg_compress_struct c{};
    ErrorManager err{};
    std::vector<uint8_t> row;
    Writer() {
        c.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = OnError;
        err.mgr.output_message = OnOutput;
        jpeg_create_compress(&c);
    }
    ~Writer() { jpeg_destroy_compress(&c); }
};

bool WriteJpeg(Writer& wr, FILE* f, const ArgbImage& in, int quality) {
    if (setjmp(wr.err.jump)) return false;
    jpeg_stdio_dest(&wr.c, f);
    wr.c.image_width = JDIMENSION(in.width);
    wr.c.image_height = JDIMENSION(in.height);
    wr.c.input_components = 3;
    wr.c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&wr.c);
    jpeg_set_quality(&wr.c, quality, TRUE);
    jpeg_start_compress(&wr.c, TRUE);
    const std::vector<uint8_t>& srgb = SrgbProfileBytes();
    jpeg_write_icc_profile(&wr.c, srgb.data(), unsigned(srgb.size()));
    wr.row.resize(size_t(in.width) * 3);
    for (int32_t y = 0; y < in.height; ++y) {
        const uint8_t* s = in.Row(y);
        for (int32_t x = 0; x < in.width; ++x) {
            wr.row[size_t(x) * 3 + 0] = s[x * 4 + 1];
            wr.row[size_t(x) * 3 + 1] = s[x * 4 + 2];
            wr.row[size_t(x) * 3 + 2] = s[x * 4 + 3];
        }
        JSAMPROW p = wr.row.data();
        jpeg_write_scanlines(&wr.c, &p, 1);
    }
    jpeg_finish_compress(&wr.c);
    return true;
}

} // namespace

bool JpegProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h) {
    return ProbeWith<Reader>(data, size, w, h);
}

bool JpegDecode(const uint8_t* data, size_t size, const FloatImage& out) {
    return DecodeWith<Reader>(data, size, out);
}

bool JpegEncode(FILE* f, const ArgbImage& in, float quality) {
    // libjpeg-turbo's scale: 0..1 becomes 1..100 (0.7 is 70).
    const float clamped = quality >= 0.01f ? (quality <= 1.0f ? quality : 1.0f) : 0.01f;
    const int q = int(clamped * 100.0f + 0.5f);
    try {
        Writer wr;
        return WriteJpeg(wr, f, in, q);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace kivhost
