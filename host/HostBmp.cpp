// BMP and ICO, our own small codec (no Debian library reads both well).
// BMP: core, OS/2 2.x and info headers up to V5, 1/4/8-bit palettes, 16/24/32-bit, BI_RGB and
// BITFIELDS, bottom-up and top-down; RLE and embedded JPEG/PNG are refused. Written as
// 24-bit BI_RGB, or 32-bit BITFIELDS with an alpha mask (V4 header). Colours are drawn into
// sRGB through a V5 header's embedded profile, or the calibrated RGB of a V4 or V5 header.
// ICO and CUR: the first directory entry, an embedded PNG or a DIB with its AND mask.
#include "host/HostColour.h"
#include "host/HostImageCodecs.h"

#include "host/KivBytes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kivhost {

namespace {

constexpr uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;
// Colour space kinds of V4 and V5 headers.
constexpr uint32_t kLcsCalibratedRgb = 0, kLcsEmbedded = 0x4D424544; // 'MBED'

struct Dib {
    int32_t width = 0, height = 0; // height as stored (ICO: twice the image's)
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = kBiRgb;
    uint32_t mask[4] = {}; // R, G, B, A; A 0 when none
    const uint8_t* palette = nullptr;
    uint32_t paletteCount = 0;
    int paletteEntry = 4;                 // bytes per palette entry (3 in core headers)
    size_t headerEnd = 0;                 // offset of what follows header, masks and palette
    const uint8_t* calibration = nullptr; // end points and gammas of a calibrated header
    const uint8_t* profile = nullptr;     // an embedded profile
    uint32_t profileSize = 0;
};

// A V4 or V5 header's colour space: calibrated RGB, or (V5) a profile inside the file.
void ParseColourSpace(const uint8_t* p, size_t n, uint32_t hs, Dib* d) {
    if (hs < 108) return;
    const uint32_t kind = KivBytes_GetLE32(p + 56);
    if (kind == kLcsCalibratedRgb) d->calibration = p + 60;
    if (kind != kLcsEmbedded || hs < 124) return;
    const uint64_t at = KivBytes_GetLE32(p + 112), size = KivBytes_GetLE32(p + 116);
    if (at < hs || at > n || size > n - at) return;
    d->profile = p + at;
    d->profileSize = uint32_t(size);
}

// Whether (x, y) lies inside the triangle of the three points.
bool InsideTriangle(const double p[2], const double a[2], const double b[2], const double c[2]) {
    const auto side = [&](const double u[2], const double v[2]) {
        return (v[0] - u[0]) * (p[1] - u[1]) - (v[1] - u[1]) * (p[0] - u[0]);
    };
    const double ab = side(a, b), bc = side(b, c), ca = side(c, a);
    return (ab > 0 && bc > 0 && ca > 0) || (ab < 0 && bc < 0 && ca < 0);
}

// Calibrated RGB: each primary's end point in 2.30 fixed point, then a 16.16 gamma per
// channel, filled as writers mean them. End points are the primaries' XYZ, whose sum is the
// white; or, each summing to 1, their chromaticities x, y, z, which name no white: sRGB's
// (D65) then. A gamma below 1 encodes (0.4545 is 2.2, as a PNG gamma), one above 1 is the
// decoding exponent. Fields that make no sound profile (all zeros, as many writers leave
// them; negative or empty end points; a white outside the primaries; no gamma) read as sRGB.
ColourSource ColoursOf(const Dib& d) {
    ColourSource s;
    if (d.profile) {
        s.icc.assign(d.profile, d.profile + d.profileSize);
        return s;
    }
    if (!d.calibration) return s;
    double xyz[9], sum[3] = {0, 0, 0};
    bool chromaticities = true;
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 3; ++i) {
            xyz[p * 3 + i] =
                int32_t(KivBytes_GetLE32(d.calibration + 4 * (p * 3 + i))) / double(1 << 30);
            if (xyz[p * 3 + i] < 0) return s;
            sum[p] += xyz[p * 3 + i];
        }
        if (!(sum[p] > 0)) return s;
        chromaticities = chromaticities && std::fabs(sum[p] - 1) < 0.005;
    }
    Calibrated& c = s.primaries;
    c = SrgbPrimariesWithExponent(1.0);
    double* xy[3] = {c.red, c.green, c.blue};
    for (int p = 0; p < 3; ++p) xy[p][0] = xyz[p * 3] / sum[p], xy[p][1] = xyz[p * 3 + 1] / sum[p];
    if (!chromaticities) {
        const double white[3] = {xyz[0] + xyz[3] + xyz[6], xyz[1] + xyz[4] + xyz[7],
                                 xyz[2] + xyz[5] + xyz[8]};
        const double total = white[0] + white[1] + white[2];
        c.white[0] = white[0] / total, c.white[1] = white[1] / total;
    }
    if (!InsideTriangle(c.white, c.red, c.green, c.blue)) return s;
    for (int i = 0; i < 3; ++i) {
        const double g = KivBytes_GetLE32(d.calibration + 36 + 4 * i) / 65536.0;
        if (!(g > 0)) return s;
        c.exponent[i] = g < 1 ? 1 / g : g;
    }
    s.calibrated = !IsSrgbLabel(c);
    return s;
}

bool ParseDib(const uint8_t* p, size_t n, Dib* d) {
    if (n < 12) return false;
    const uint32_t hs = KivBytes_GetLE32(p);
    if (hs == 12) { // core header
        d->width = KivBytes_GetLE16(p + 4);
        d->height = KivBytes_GetLE16(p + 6);
        d->bpp = KivBytes_GetLE16(p + 10);
        d->paletteEntry = 3;
    } else {
        // Info headers from 40 bytes up, and the OS/2 2.x headers of 16 to 64 bytes, whose
        // first fields are the same and whose missing ones count as 0.
        if (hs < 16 || hs > n) return false;
        d->width = int32_t(KivBytes_GetLE32(p + 4));
        const int32_t h = int32_t(KivBytes_GetLE32(p + 8));
        if (h == INT32_MIN) return false;
        d->topDown = h < 0;
        d->height = h < 0 ? -h : h;
        d->bpp = KivBytes_GetLE16(p + 14);
        if (hs >= 20) d->compression = KivBytes_GetLE32(p + 16);
        if (hs >= 36) d->paletteCount = KivBytes_GetLE32(p + 32);
        ParseColourSpace(p, n, hs, d);
    }
    size_t off = hs;
    if (d->compression == kBiBitfields || d->compression == kBiAlphaBitfields) {
        const int masks = d->compression == kBiAlphaBitfields || hs >= 56 ? 4 : 3;
        if (hs >= 52) { // masks inside the header, as many as it holds (a 52-byte one: 3)
            const int held = hs >= 56 ? masks : std::min(masks, 3);
            for (int i = 0; i < held; ++i) d->mask[i] = KivBytes_GetLE32(p + 40 + 4 * i);
        } else {
            if (n - off < size_t(4 * masks)) return false;
            for (int i = 0; i < masks; ++i) d->mask[i] = KivBytes_GetLE32(p + off + 4 * i);
            off += 4 * masks;
        }
        if (d->bpp != 16 && d->bpp != 32) return false;
    } else if (d->compression != kBiRgb) {
        return false; // RLE, JPEG, PNG
    } else if (d->bpp == 16) {
        d->mask[0] = 0x7C00, d->mask[1] = 0x03E0, d->mask[2] = 0x001F;
    }
    if (d->bpp != 1 && d->bpp != 4 && d->bpp != 8 && d->bpp != 16 && d->bpp != 24 && d->bpp != 32)
        return false;
    if (d->bpp <= 8) {
        const uint32_t most = 1u << d->bpp;
        if (d->paletteCount == 0 || d->paletteCount > most) d->paletteCount = most;
        const size_t bytes = size_t(d->paletteCount) * d->paletteEntry;
        if (n - off < bytes) return false;
        d->palette = p + off;
        off += bytes;
    }
    d->headerEnd = off;
    return d->width > 0 && d->height > 0;
}

uint64_t RowBytes(int32_t width, int bpp) {
    return (uint64_t(width) * bpp + 31) / 32 * 4;
}

float Field(uint32_t px, uint32_t mask) {
    if (!mask) return 0.0f;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return float((px & mask) >> shift) / float(max);
}

// Decodes `rows` rows of pixel bits into out (which has out.height >= rows).
// rgb32Alpha: the fourth byte of 32-bit BI_RGB pixels is alpha (icons), else unused.
bool DecodePixels(const Dib& d, const uint8_t* bits, size_t size, int32_t rows, bool rgb32Alpha,
                  const FloatImage& out) {
    const uint64_t stride = RowBytes(d.width, d.bpp);
    if (stride * uint64_t(rows) > size) return false;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* s = bits + stride * r;
        float* o = out.Row(d.topDown ? r : rows - 1 - r);
        for (int32_t x = 0; x < d.width; ++x, o += 4) {
            o[3] = 1.0f;
            if (d.bpp <= 8) {
                const int perByte = 8 / d.bpp;
                const int shift = 8 - d.bpp * (x % perByte + 1);
                const uint32_t index = (s[x / perByte] >> shift) & ((1u << d.bpp) - 1);
                if (index < d.paletteCount) {
                    const uint8_t* c = d.palette + size_t(index) * d.paletteEntry;
                    o[0] = c[2] * kByteScale, o[1] = c[1] * kByteScale, o[2] = c[0] * kByteScale;
                }
            } else if (d.bpp == 24) {
                const uint8_t* c = s + size_t(x) * 3;
                o[0] = c[2] * kByteScale, o[1] = c[1] * kByteScale, o[2] = c[0] * kByteScale;
            } else if (d.bpp == 32 && d.compression == kBiRgb) {
                const uint8_t* c = s + size_t(x) * 4;
                o[0] = c[2] * kByteScale, o[1] = c[1] * kByteScale, o[2] = c[0] * kByteScale;
                if (rgb32Alpha) o[3] = c[3] * kByteScale;
            } else {
                const uint32_t px = d.bpp == 16 ? KivBytes_GetLE16(s + size_t(x) * 2)
                                                : KivBytes_GetLE32(s + size_t(x) * 4);
                for (int c = 0; c < 3; ++c) o[c] = Field(px, d.mask[c]);
                if (d.mask[3]) o[3] = Field(px, d.mask[3]);
            }
        }
    }
    return true;
}

bool ParseBmp(const uint8_t* data, size_t size, Dib* d, size_t* bitsOffset) {
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
    if (!ParseDib(data + 14, size - 14, d)) return false;
    *bitsOffset = KivBytes_GetLE32(data + 10);
    return *bitsOffset >= 14 && *bitsOffset <= size;
}

struct IcoEntry {
    const uint8_t* data;
    size_t size;
    bool png;
};

bool FirstIcoEntry(const uint8_t* data, size_t size, IcoEntry* e) {
    if (size < 6 + 16 || KivBytes_GetLE16(data) != 0 || KivBytes_GetLE16(data + 4) == 0)
        return false;
    const uint16_t type = KivBytes_GetLE16(data + 2);
    if (type != 1 && type != 2) return false;
    const uint64_t offset = KivBytes_GetLE32(data + 6 + 12);
    if (offset > size) return false;
    // Some writers (of cursors, mostly) count the directory into the entry's size, so it
    // reaches past the end of the file: the entry is what the file holds from its offset.
    const uint64_t bytes = std::min<uint64_t>(KivBytes_GetLE32(data + 6 + 8), size - offset);
    if (bytes < 12) return false;
    e->data = data + offset;
    e->size = size_t(bytes);
    e->png = e->size >= 8 && std::memcmp(e->data, "\x89PNG\r\n\x1A\n", 8) == 0;
    return true;
}

void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
    uint8_t b[4];
    KivBytes_PutLE32(b, x);
    v.insert(v.end(), b, b + 4);
}

void PutLE16(std::vector<uint8_t>& v, uint16_t x) {
    uint8_t b[2];
    KivBytes_PutLE16(b, x);
    v.insert(v.end(), b, b + 2);
}

} // namespace

bool BmpProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h) {
    Dib d;
    size_t bits;
    if (!ParseBmp(data, size, &d, &bits)) return false;
    *w = d.width;
    *h = d.height;
    return true;
}

bool BmpDecode(const uint8_t* data, size_t size, const FloatImage& out) {
    Dib d;
    size_t bits;
    if (!ParseBmp(data, size, &d, &bits) || d.width != out.width || d.height != out.height)
        return false;
    if (!DecodePixels(d, data + bits, size - bits, d.height, false, out)) return false;
    // Bit fields (16-bit pixels always) may hold other than 8 bits a channel; the rest bytes.
    if (const auto colour = FindColourTransform(ColoursOf(d)))
        DrawIntoSrgb(*colour, out, out.height, d.compression == kBiRgb && d.bpp != 16);
    return true;
}

bool IcoProbe(const uint8_t* data, size_t size, int32_t* w, int32_t* h) {
    IcoEntry e;
    if (!FirstIcoEntry(data, size, &e)) return false;
    if (e.png) return PngProbe(e.data, e.size, w, h);
    Dib d;
    if (!ParseDib(e.data, e.size, &d) || d.height < 2) return false;
    *w = d.width;
    *h = d.height / 2; // the colour bits and the AND mask
    return true;
}

bool IcoDecode(const uint8_t* data, size_t size, const FloatImage& out) {
    IcoEntry e;
    if (!FirstIcoEntry(data, size, &e)) return false;
    if (e.png) return PngDecode(e.data, e.size, out);
    Dib d;
    if (!ParseDib(e.data, e.size, &d) || d.width != out.width || d.height / 2 != out.height)
        return false;
    const int32_t h = out.height;
    const uint8_t* bits = e.data + d.headerEnd;
    const size_t left = e.size - d.headerEnd;
    d.topDown = false; // icon bitmaps are bottom-up
    if (!DecodePixels(d, bits, left, h, true, out)) return false;
    bool anyAlpha = false;
    if (d.bpp == 32)
        for (int32_t y = 0; y < h && !anyAlpha; ++y)
            for (int32_t x = 0; x < out.width && !anyAlpha; ++x)
                anyAlpha = out.Row(y)[x * 4 + 3] > 0;
    if (anyAlpha) return true;
    // No alpha channel: the AND mask (1 = transparent) decides, when the file has one.
    const uint64_t maskStart = RowBytes(d.width, d.bpp) * h, maskStride = RowBytes(d.width, 1);
    const bool haveMask = maskStart + maskStride * h <= left;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* m = bits + maskStart + maskStride * r;
        float* o = out.Row(h - 1 - r);
        for (int32_t x = 0; x < out.width; ++x)
            o[x * 4 + 3] = haveMask && (m[x / 8] >> (7 - x % 8) & 1) ? 0.0f : 1.0f;
    }
    return true;
}

bool BmpEncode(FILE* f, const ArgbImage& in) {
    const int bpp = in.alpha ? 32 : 24;
    const uint32_t header = in.alpha ? 108 : 40;
    const uint64_t stride = RowBytes(in.width, bpp);
    const uint64_t bitsBytes = stride * uint64_t(in.height);
    const uint64_t total = 14 + header + bitsBytes;
    if (total > UINT32_MAX) return false;
    std::vector<uint8_t> h;
    h.push_back('B'), h.push_back('M');
    PutLE32(h, uint32_t(total));
    PutLE32(h, 0);
    PutLE32(h, 14 + header);
    PutLE32(h, header);
    PutLE32(h, uint32_t(in.width));
    PutLE32(h, uint32_t(in.height)); // bottom-up
    PutLE16(h, 1);
    PutLE16(h, uint16_t(bpp));
    PutLE32(h, in.alpha ? kBiBitfields : kBiRgb);
    PutLE32(h, uint32_t(bitsBytes));
    PutLE32(h, 2835), PutLE32(h, 2835); // 72 dpi
    PutLE32(h, 0), PutLE32(h, 0);
    if (in.alpha) {
        PutLE32(h, 0x00FF0000), PutLE32(h, 0x0000FF00), PutLE32(h, 0x000000FF);
        PutLE32(h, 0xFF000000);
        PutLE32(h, 0x73524742);   // colour space 'sRGB'
        h.resize(14 + header, 0); // end points and gammas unused
    }
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) return false;
    std::vector<uint8_t> row(size_t(stride), 0);
    for (int32_t r = in.height - 1; r >= 0; --r) {
        const uint8_t* s = in.Row(r);
        for (int32_t x = 0; x < in.width; ++x, s += 4) {
            uint8_t* d = &row[size_t(x) * (bpp / 8)];
            d[0] = s[3], d[1] = s[2], d[2] = s[1];
            if (in.alpha) d[3] = s[0];
        }
        if (std::fwrite(row.data(), 1, row.size(), f) != row.size()) return false;
    }
    return true;
}

} // namespace kivhost
