// The engine's own baseline JPEG decoder for its texture and glyph files: one interleaved
// scan, Huffman coding, a direct fixed-point inverse DCT and JFIF YCbCr to 0x00RRGGBB.
//
// Layouts decoded: one component (grey), and three YCbCr components with Cb and Cr at 1 x 1
// and the luma at 1 x 1, 2 x 1, 1 x 2 or 2 x 2. Anything else (RGB files among them) fails
// with a zeroed image. Restart markers are not recognised: a file that defines a restart
// interval is refused, and any marker in the scan's data ends it. A scan whose data ends
// (EOI, another marker or the end of the bytes) or breaks off before its last MCU still
// decodes, the blocks from there on flat, and is told as cut. It is made for the program's own
// texture files: chroma is upsampled by plain averaging, so on hard colour edges it differs
// from libjpeg-turbo's smoother upsampling by tens of levels.
#include "host/KivBytes.h"
#include "foundation/KivImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Dequantised coefficients are clamped so that cos * cos * coefficient * 2^20 fits 63 bits.
constexpr int32_t kCoefLimit = 16384;

struct HuffLength {
    const uint8_t* symbols; // the symbols of this code length
    int32_t first;          // first code of this length
    int32_t last;           // last code of this length, -1 when none (16-bit codes need 17 bits)
};

constexpr int kLookBits = 9;

struct HuffTable {
    bool defined;
    HuffLength len[17]; // by code length 1..16
    // Codes of up to kLookBits bits by their next kLookBits bits: length << 8 | symbol, or 0
    // when the code is longer (the length-by-length search then decides).
    uint16_t look[1 << kLookBits];
};

struct Component {
    int id, h, v;
    const uint8_t* quant;
    const HuffTable* dc;
    const HuffTable* ac;
    int64_t predictor;
};

struct BitReader {
    const uint8_t* pos;
    const uint8_t* end;
    uint64_t buf;  // the next bits, most significant first
    int bits;      // bits in buf that came from the data
    bool finished; // data ran out or turned out broken: only zero bits follow
    bool cut;      // bits were wanted past the data's end, or it broke: the rest is fill
};

struct Decoder {
    const uint8_t* quant[16];
    HuffTable huff[2][16]; // by class (0 DC, 1 AC) and id
    int width, height, ncomp;
    bool haveFrame;
    bool restarts; // a non-zero restart interval was defined: refused at the scan
    bool jfif;     // a JFIF segment was seen: three components are YCbCr
    int adobe;     // the Adobe segment's colour transform, -1 when there is none
    Component comp[3];
    BitReader br;
};

// 16384 cos(n pi / 16) for n = 0..31.
struct CosTable {
    int64_t c[32];
    CosTable() {
        for (int n = 0; n < 32; ++n) c[n] = std::lround(16384.0 * std::cos(n * M_PI / 16.0));
    }
};
const CosTable kCos;

// For the terms with u and v both non-zero, cos(u x) cos(v y) split as hi * 2^16 + lo with
// lo in -32768..32767, by natural position (v * 8 + u) and sample (y * 8 + x). Then
// f cos cos 2^20 >> 36 is f hi + (f lo >> 16) exactly, in 32-bit arithmetic on 16-bit
// factors, which the compiler can run several samples at a time.
struct ProductTable {
    int16_t hi[64][64];
    int16_t lo[64][64];
    ProductTable() {
        for (int pos = 0; pos < 64; ++pos)
            for (int i = 0; i < 64; ++i) {
                const int u = pos & 7, v = pos >> 3, x = i & 7, y = i >> 3;
                const int64_t q = kCos.c[((2 * x + 1) * u) & 31] * kCos.c[((2 * y + 1) * v) & 31];
                const int64_t h = (q + 32768) >> 16;
                hi[pos][i] = int16_t(h);
                lo[pos][i] = int16_t(q - h * 65536);
            }
    }
};
const ProductTable kProducts;
// |hi| <= 3940 and |f lo >> 16| <= |f| / 2 + 1, and a row or column term is at most 2841 |f|:
// a bound on one term's size per unit of |f|.
constexpr int64_t kTermPerCoef = 3941;

// ---- bit reader ----

void Refill(BitReader& br) {
    while (br.bits <= 56 && !br.finished) {
        // The data ends at the bytes' end and at a marker: a 0xFF not followed by the stuffed
        // 0x00 that makes it a data byte.
        const bool marker =
            br.pos < br.end && br.pos[0] == 0xFF && (br.end - br.pos < 2 || br.pos[1] != 0x00);
        if (br.pos >= br.end || marker) {
            br.finished = true;
            break;
        }
        const uint8_t b = *br.pos++;
        if (b == 0xFF) ++br.pos; // the stuffed 0x00
        br.buf |= uint64_t(b) << (56 - br.bits);
        br.bits += 8;
    }
}

// Damaged data: stop reading; every later block decodes as if the data had run out.
void Break(BitReader& br) {
    br.finished = true;
    br.cut = true;
    br.pos = br.end;
    br.buf = 0;
    br.bits = 0;
}

// n <= 16 bits; missing bits read as zeros.
uint32_t GetBits(BitReader& br, int n) {
    if (n == 0) return 0;
    if (br.bits < n) {
        Refill(br);
        if (br.bits < n) br.cut = true;
    }
    const uint32_t v = uint32_t(br.buf >> (64 - n));
    br.buf <<= n;
    br.bits = std::max(0, br.bits - n);
    return v;
}

int Extend(uint32_t v, int size) {
    return v < (1u << (size - 1)) ? int(v) - (1 << size) + 1 : int(v);
}

// Symbol 0 when the data has run out or no code matches.
int DecodeSymbol(BitReader& br, const HuffTable& t) {
    if (br.bits < 16) Refill(br);
    const uint32_t peek = uint32_t(br.buf >> 48);
    const uint32_t hit = t.look[peek >> (16 - kLookBits)];
    if (hit && int(hit >> 8) <= br.bits) {
        br.buf <<= hit >> 8;
        br.bits -= int(hit >> 8);
        return int(hit & 255);
    }
    for (int l = 1; l <= 16; ++l) {
        if (l > br.bits) { // the data ran out inside this code
            Break(br);
            return 0;
        }
        const int32_t code = int32_t(peek >> (16 - l));
        const HuffLength& e = t.len[l];
        if (code <= e.last) {
            const int32_t i = code - e.first;
            if (i < 0) break;
            br.buf <<= l;
            br.bits -= l;
            return e.symbols[i];
        }
    }
    Break(br);
    return 0;
}

// ---- tables and headers ----

bool ReadQuantTables(Decoder& d, const uint8_t* p, const uint8_t* end) {
    while (p < end) {
        if (end - p < 65) return false;
        d.quant[p[0] & 15] = p + 1; // the precision half is not looked at
        p += 65;
    }
    return true;
}

bool ReadHuffTables(Decoder& d, const uint8_t* p, const uint8_t* end) {
    while (p < end) {
        if (end - p < 17) return false;
        const int cls = p[0] >> 4, id = p[0] & 15;
        if (cls > 1) return false;
        int total = 0;
        for (int l = 0; l < 16; ++l) total += p[1 + l];
        if (total > 256 || end - p < 17 + total) return false;
        HuffTable& t = d.huff[cls][id];
        std::memset(t.look, 0, sizeof t.look);
        const uint8_t* sym = p + 17;
        int32_t code = 0;
        for (int l = 1; l <= 16; ++l) {
            const int count = p[l];
            t.len[l] = {sym, code, count ? code + count - 1 : -1};
            code += count;
            if (code > (1 << l)) return false; // more codes than the length can hold
            for (int i = 0; l <= kLookBits && i < count; ++i) {
                const int first = (t.len[l].first + i) << (kLookBits - l);
                for (int j = 0; j < 1 << (kLookBits - l); ++j)
                    t.look[first + j] = uint16_t(l << 8 | sym[i]);
            }
            sym += count;
            code <<= 1;
        }
        t.defined = true;
        p += 17 + total;
    }
    return true;
}

bool ReadFrame(Decoder& d, KivImage* image, const uint8_t* p, const uint8_t* end) {
    if (d.haveFrame) return false; // a second frame header
    if (end - p < 6) return false;
    const int h = KivBytes_GetBE16(p + 1), w = KivBytes_GetBE16(p + 3), n = p[5];
    if (w == 0 || h == 0 || n == 0 || n > 3 || end - p < 6 + 3 * n) return false;
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * 4;
    if (bytes > kKivHandleMaxSize) return false;
    d.haveFrame = true;
    d.width = image->width = w;
    d.height = image->height = h;
    d.ncomp = n;
    image->pixels = KivHandle_Alloc(uint32_t(bytes));
    if (!image->pixels) return false;
    for (int i = 0; i < n; ++i) {
        const uint8_t* c = p + 6 + 3 * i;
        Component& k = d.comp[i];
        k = {c[0], c[1] >> 4, c[1] & 15, d.quant[c[2] & 15], nullptr, nullptr, 0};
        if (!k.quant || k.h == 0 || k.v == 0) return false;
    }
    return true;
}

// ---- inverse DCT ----

// Adds one AC term to the sums. cos((2(7 - x) + 1) u pi / 16) = (-1)^u cos((2x + 1) u pi / 16),
// so each product serves four samples; FX and FY are the odd u and v that flip the sign. A
// negated term p >> 36 is ~((p - 1) >> 36), so every sample keeps the rounding of the direct
// sum.
template <bool FX, bool FY> inline void AddTerm(const int64_t* cx, int v, int64_t* sum) {
    for (int y = 0; y < 4; ++y) {
        const int64_t cy = kCos.c[((2 * y + 1) * v) & 31];
        int64_t* top = sum + y * 8;
        int64_t* bottom = sum + (7 - y) * 8;
        for (int x = 0; x < 4; ++x) {
            const int64_t p = cx[x] * cy;
            const int64_t pos = p >> 36;
            const int64_t neg = (FX || FY) ? ~((p - 1) >> 36) : 0;
            top[x] += pos;
            top[7 - x] += FX ? neg : pos;
            bottom[x] += FY ? neg : pos;
            bottom[7 - x] += FX != FY ? neg : pos;
        }
    }
}

// A block's dequantised coefficients: the DC and the non-zero AC ones by natural position.
struct Coefs {
    int32_t dc;
    int count;
    uint8_t pos[63];
    int32_t value[63];
};

// The terms with u and v both non-zero of one sign pattern.
template <bool FX, bool FY>
void AddTerms(const Coefs& coef, const int* which, int count, int64_t* sum) {
    for (int i = 0; i < count; ++i) {
        const int k = which[i];
        const int u = coef.pos[k] & 7, v = coef.pos[k] >> 3;
        const int64_t scaled = int64_t(coef.value[k]) << 20;
        int64_t cx[4];
        for (int x = 0; x < 4; ++x) cx[x] = kCos.c[((2 * x + 1) * u) & 31] * scaled;
        AddTerm<FX, FY>(cx, v, sum);
    }
}

// One term with u and v both non-zero added to 32-bit sums; |f| <= kCoefLimit fits 16 bits.
void AddTerm32(int pos, int32_t f, int32_t* sum) {
    const int16_t f16 = int16_t(f);
    const int16_t* hi = kProducts.hi[pos];
    const int16_t* lo = kProducts.lo[pos];
    for (int i = 0; i < 64; ++i) sum[i] += int32_t(f16) * hi[i] + ((int32_t(f16) * lo[i]) >> 16);
}

template <typename T> void PutSamples(const T* sum, uint8_t* out, int stride) {
    uint8_t block[64];
    for (int i = 0; i < 64; ++i) {
        const T v = sum[i] >> 14;
        block[i] = uint8_t((v < -128 ? -128 : v > 127 ? 127 : v) + 128);
    }
    for (int y = 0; y < 8; ++y) std::memcpy(out + y * stride, block + y * 8, 8);
}

// out[y * stride + x] = the clamped sample (-128..127) + 128.
void InverseDct(const Coefs& coef, uint8_t* out, int stride) {
    if (coef.count == 0) { // flat block
        const int v = std::clamp(coef.dc / 8, -128, 127) + 128;
        for (int y = 0; y < 8; ++y) std::memset(out + y * stride, v, 8);
        return;
    }
    // Terms with u = 0 are the same along a row, terms with v = 0 along a column: they are
    // summed per row and per column first and start the sums (integer sums, so the order
    // changes nothing).
    int64_t rowAdd[8] = {}, colAdd[8] = {};
    // The other terms by sign pattern (u odd: 1, v odd: 2), so each runs its own loop.
    int inner[4][16], innerCount[4] = {};
    // The most any sum can reach: |DC| and, per AC coefficient, the largest term it adds.
    int64_t bound = std::abs(int64_t(coef.dc)) * 2048;
    for (int k = 0; k < coef.count; ++k) {
        const int u = coef.pos[k] & 7, v = coef.pos[k] >> 3;
        const int64_t f = coef.value[k];
        bound += kTermPerCoef * std::abs(f) + 1;
        if (u && v) {
            const int g = (u & 1) | (v & 1) << 1;
            inner[g][innerCount[g]++] = k;
        } else {
            // C(u) C(v) = 1/sqrt(2); the cos(0) = 16384 factor is folded into the scale.
            const int64_t scaled = f * 741455 * 16384;
            const int w = u | v;
            int64_t* line = u == 0 ? rowAdd : colAdd;
            for (int i = 0; i < 8; ++i) line[i] += (kCos.c[((2 * i + 1) * w) & 31] * scaled) >> 36;
        }
    }
    const int64_t dc = (int64_t(coef.dc) << 19) >> 8;
    if (bound <= INT32_MAX) { // every block of a real picture
        int32_t narrow[64];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) narrow[y * 8 + x] = int32_t(dc + rowAdd[y] + colAdd[x]);
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < innerCount[g]; ++i) {
                const int k = inner[g][i];
                AddTerm32(coef.pos[k], coef.value[k], narrow);
            }
        PutSamples(narrow, out, stride);
        return;
    }
    int64_t sum[64];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) sum[y * 8 + x] = dc + rowAdd[y] + colAdd[x];
    AddTerms<false, false>(coef, inner[0], innerCount[0], sum);
    AddTerms<true, false>(coef, inner[1], innerCount[1], sum);
    AddTerms<false, true>(coef, inner[2], innerCount[2], sum);
    AddTerms<true, true>(coef, inner[3], innerCount[3], sum);
    PutSamples(sum, out, stride);
}

// ---- entropy decoding ----

void DecodeBlock(Decoder& d, Component& c, Coefs& coef) {
    BitReader& br = d.br;
    coef.count = 0;
    int size = DecodeSymbol(br, *c.dc);
    if (size > 16) {
        Break(br);
        size = 0;
    }
    if (size) c.predictor += Extend(GetBits(br, size), size);
    coef.dc = int32_t(std::clamp<int64_t>(c.predictor * c.quant[0], -kCoefLimit, kCoefLimit));
    for (int j = 0; j < 63;) {
        const int rs = DecodeSymbol(br, *c.ac);
        const int r = rs >> 4, s = rs & 15;
        if (s == 0) {
            if (r != 15) break; // EOB
            j += 16;            // ZRL
            continue;
        }
        j += r + 1;
        if (j > 63) break;
        const int32_t v = Extend(GetBits(br, s), s) * c.quant[j];
        if (v) { // a zero quantiser step gives nothing to add
            coef.pos[coef.count] = kZigZag[j];
            coef.value[coef.count++] = std::clamp(v, -kCoefLimit, kCoefLimit);
        }
    }
}

// Copies a decoded 8 x 8 block into a plane, cropped to cw x ch.
void PutBlock(const uint8_t* block, uint8_t* plane, int stride, int cw, int ch) {
    for (int y = 0; y < ch; ++y) std::memcpy(plane + y * stride, block + y * 8, cw);
}

// Rounded 16.16 values clamped to 0..255 by look-up. From 8-bit luma and sums of four 8-bit
// chroma samples the rounded value stays within -227..481, so the table's -384..639 holds it.
struct ClampTable {
    static constexpr int kLow = 384;
    uint8_t v[1024];
    ClampTable() {
        for (int i = 0; i < 1024; ++i) v[i] = uint8_t(std::clamp(i - kLow, 0, 255));
    }
};
const ClampTable kClamp;

// The chroma part of the JFIF conversion in 16.16 for one pixel, from sums of four samples
// (4 x (Cb, Cr)): the products are linear, so a pixel's terms are the sums of its two chroma
// columns' terms.
struct ChromaTerms {
    int32_t r, g, b;
};

inline ChromaTerms TermsOf(int32_t cb, int32_t cr) {
    return {22970 * cr, -5638 * cb - 11700 * cr, 29032 * cb};
}

inline uint32_t YccToRgb(uint32_t luma, const ChromaTerms& t) {
    // The rounding half and the table's offset ride on the luma term.
    const int32_t y = int32_t(luma << 16) + 32768 + (ClampTable::kLow << 16);
    return uint32_t(kClamp.v[(y + t.r) >> 16]) << 16 | uint32_t(kClamp.v[(y + t.g) >> 16]) << 8 |
           kClamp.v[(y + t.b) >> 16];
}

struct Planes {
    uint8_t* luma; // width x height
    uint8_t* cb;   // chroma planes with a border row on top and a border column on the left
    uint8_t* cr;
    int cstride; // columns of a chroma plane, border included
    int crows;
    ChromaTerms* rowTerms; // 2 x cstride, scratch of the colour conversion
};

void DecodeScan(Decoder& d, const Planes& pl) {
    const int w = d.width, h = d.height;
    const int hy = d.ncomp == 1 ? 1 : d.comp[0].h, vy = d.ncomp == 1 ? 1 : d.comp[0].v;
    const int mcuW = 8 * hy, mcuH = 8 * vy;
    const int mcusX = (w + mcuW - 1) / mcuW, mcusY = (h + mcuH - 1) / mcuH;
    Coefs coef;
    uint8_t block[64];
    for (int my = 0; my < mcusY; ++my) {
        for (int mx = 0; mx < mcusX; ++mx) {
            for (int by = 0; by < vy; ++by) {
                for (int bx = 0; bx < hy; ++bx) {
                    DecodeBlock(d, d.comp[0], coef);
                    const int x0 = mx * mcuW + bx * 8, y0 = my * mcuH + by * 8;
                    if (x0 >= w || y0 >= h) continue;
                    InverseDct(coef, block, 8);
                    PutBlock(block, pl.luma + size_t(y0) * w + x0, w, std::min(8, w - x0),
                             std::min(8, h - y0));
                }
            }
            for (int c = 1; c < d.ncomp; ++c) {
                DecodeBlock(d, d.comp[c], coef);
                uint8_t* plane = c == 1 ? pl.cb : pl.cr;
                InverseDct(coef, plane + size_t(my * 8 + 1) * pl.cstride + mx * 8 + 1, pl.cstride);
            }
        }
    }
}

void FillBorders(uint8_t* plane, int stride, int rows) {
    for (int y = 1; y < rows; ++y) plane[size_t(y) * stride] = plane[size_t(y) * stride + 1];
    std::memcpy(plane, plane + stride, stride);
}

// The two chroma rows (or columns) for position i, border offset included.
inline void ChromaPair(int i, bool sub, int& a, int& b) {
    if (!sub) {
        a = b = i + 1;
    } else if (i & 1) {
        a = b = (i >> 1) + 1;
    } else {
        a = i >> 1;
        b = a + 1;
    }
}

// Writes the 32-bit pixels front to back over the buffer whose last quarter holds luma.
void ConvertColour(const Decoder& d, const Planes& pl, uint32_t* out) {
    const int w = d.width, h = d.height;
    if (d.ncomp == 1) {
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
            const uint32_t y = pl.luma[i];
            out[i] = y << 16 | y << 8 | y;
        }
        return;
    }
    const bool subX = d.comp[0].h == 2, subY = d.comp[0].v == 2;
    // Per chroma column m (border column included, so column m is entry m + 1): the terms of
    // pixel 2m, which takes columns m - 1 and m, and of pixel 2m + 1, which takes column m
    // twice; unsubsampled, each pixel takes its own column twice.
    ChromaTerms* even = pl.rowTerms;
    ChromaTerms* odd = even + pl.cstride;
    for (int y = 0; y < h; ++y) {
        int r1, r2;
        ChromaPair(y, subY, r1, r2);
        const uint8_t* cb1 = pl.cb + size_t(r1) * pl.cstride;
        const uint8_t* cb2 = pl.cb + size_t(r2) * pl.cstride;
        const uint8_t* cr1 = pl.cr + size_t(r1) * pl.cstride;
        const uint8_t* cr2 = pl.cr + size_t(r2) * pl.cstride;
        ChromaTerms prev{};
        for (int c = 0; c < pl.cstride; ++c) {
            const ChromaTerms t = TermsOf(cb1[c] + cb2[c] - 256, cr1[c] + cr2[c] - 256);
            odd[c] = {2 * t.r, 2 * t.g, 2 * t.b};
            even[c] = {t.r + prev.r, t.g + prev.g, t.b + prev.b};
            prev = t;
        }
        const uint8_t* lum = pl.luma + size_t(y) * w;
        uint32_t* row = out + size_t(y) * w;
        if (subX) {
            int x = 0;
            for (; x + 1 < w; x += 2) {
                const int m = (x >> 1) + 1;
                row[x] = YccToRgb(lum[x], even[m]);
                row[x + 1] = YccToRgb(lum[x + 1], odd[m]);
            }
            if (x < w) row[x] = YccToRgb(lum[x], even[(x >> 1) + 1]);
        } else {
            for (int x = 0; x < w; ++x) row[x] = YccToRgb(lum[x], odd[x + 1]);
        }
    }
}

// Colour segments: JFIF (APP0) and Adobe (APP14), whose transform 0 means RGB.
void NoteSegment(Decoder& d, uint8_t marker, const uint8_t* p, const uint8_t* end) {
    if (marker == 0xE0 && end - p >= 5 && std::memcmp(p, "JFIF\0", 5) == 0) d.jfif = true;
    if (marker == 0xEE && end - p >= 12 && std::memcmp(p, "Adobe", 5) == 0) d.adobe = p[11];
}

// Three components hold RGB rather than YCbCr, by the rules libjpeg-turbo follows: JFIF means
// YCbCr; otherwise the Adobe transform decides, or without one the component ids 'R' 'G' 'B'.
bool HoldsRgb(const Decoder& d) {
    if (d.ncomp != 3 || d.jfif) return false;
    if (d.adobe >= 0) return d.adobe == 0;
    return d.comp[0].id == 'R' && d.comp[1].id == 'G' && d.comp[2].id == 'B';
}

// Scan header checks and the sampling layouts decoded.
bool ReadScanHeader(Decoder& d, const uint8_t* p, const uint8_t* end) {
    if (end - p < 1) return false;
    const int n = p[0];
    if ((n != 1 && n != 3) || n != d.ncomp || !d.haveFrame || end - p < 1 + 2 * n) return false;
    if (d.restarts) return false; // restart markers would be read as data
    for (int k = 0; k < d.ncomp; ++k) d.comp[k].dc = d.comp[k].ac = nullptr;
    for (int i = 0; i < n; ++i) {
        const uint8_t* s = p + 1 + 2 * i;
        Component* c = nullptr;
        for (int k = 0; k < d.ncomp; ++k)
            if (d.comp[k].id == s[0]) c = &d.comp[k];
        if (!c) return false;
        const HuffTable& dc = d.huff[0][s[1] >> 4];
        const HuffTable& ac = d.huff[1][s[1] & 15];
        if (!dc.defined || !ac.defined) return false;
        c->dc = &dc;
        c->ac = &ac;
    }
    // Repeated component ids can leave a frame component without tables.
    for (int k = 0; k < d.ncomp; ++k)
        if (!d.comp[k].dc || !d.comp[k].ac) return false;
    if (n == 1) return true;
    if (HoldsRgb(d)) return false; // only YCbCr is converted
    const Component* c = d.comp;
    if (c[1].h * c[1].v != 1 || c[2].h * c[2].v != 1) return false;
    return c[0].h <= 2 && c[0].v <= 2;
}

bool DecodeFromScan(Decoder& d, KivImage* image, const uint8_t* p, const uint8_t* segEnd,
                    const uint8_t* fileEnd) {
    if (!ReadScanHeader(d, p, segEnd)) return false;
    const uint64_t npix = uint64_t(d.width) * d.height;
    uint8_t* buf = KivHandle_Ptr<uint8_t>(image->pixels);
    Planes pl{buf + 3 * npix, nullptr, nullptr, 0, 0, nullptr};
    KivHandle chroma = nullptr;
    if (d.ncomp == 3) {
        const int hy = d.comp[0].h, vy = d.comp[0].v;
        pl.cstride = (d.width + 8 * hy - 1) / (8 * hy) * 8 + 1;
        pl.crows = (d.height + 8 * vy - 1) / (8 * vy) * 8 + 1;
        const uint64_t planeBytes = uint64_t(pl.cstride) * pl.crows;
        const uint64_t sumsBytes = uint64_t(pl.cstride) * 2 * sizeof(ChromaTerms);
        if (sumsBytes + 2 * planeBytes > kKivHandleMaxSize) return false;
        chroma = KivHandle_Alloc(uint32_t(sumsBytes + 2 * planeBytes));
        if (!chroma) return false;
        pl.rowTerms = KivHandle_Ptr<ChromaTerms>(chroma);
        pl.cb = KivHandle_Ptr<uint8_t>(chroma) + sumsBytes;
        pl.cr = pl.cb + planeBytes;
    }
    d.br = {segEnd, fileEnd, 0, 0, false, false};
    DecodeScan(d, pl);
    if (chroma) {
        FillBorders(pl.cb, pl.cstride, pl.crows);
        FillBorders(pl.cr, pl.cstride, pl.crows);
    }
    ConvertColour(d, pl, reinterpret_cast<uint32_t*>(buf));
    KivHandle_Free(&chroma);
    return true;
}

// Segment at p (a marker): its payload [*body, *segEnd); false when it runs past the data.
bool SegmentBounds(const uint8_t* p, const uint8_t* end, const uint8_t** body,
                   const uint8_t** segEnd) {
    if (end - p < 4) return false;
    const int len = KivBytes_GetBE16(p + 2);
    if (len < 2 || end - (p + 2) <= len) return false;
    *body = p + 4;
    *segEnd = p + 2 + len;
    return true;
}

bool Decode(Decoder& d, KivImage* image, const uint8_t* data, const uint8_t* end) {
    if (end - data < 2 || data[0] != 0xFF || data[1] != 0xD8) return false;
    const uint8_t *body, *segEnd;
    if (!SegmentBounds(data + 2, end, &body, &segEnd)) return false; // the APP0 after SOI
    NoteSegment(d, data[3], body, segEnd);
    const uint8_t* p = segEnd;
    while (end - p >= 2) {
        if (p[0] != 0xFF || p[1] == 0x00 || p[1] == 0xFF) {
            p += p[0] == 0xFF ? 2 : 1;
            continue;
        }
        const uint8_t m = p[1];
        if (m >= 0xD0 && m <= 0xD7) { // RSTn
            p += 2;
            continue;
        }
        if (m == 0xD9) return false; // EOI before any scan
        if (!SegmentBounds(p, end, &body, &segEnd)) return false;
        bool ok = true;
        if (m == 0xDB)
            ok = ReadQuantTables(d, body, segEnd);
        else if (m == 0xC4)
            ok = ReadHuffTables(d, body, segEnd);
        else if (m == 0xC0)
            ok = ReadFrame(d, image, body, segEnd);
        else if (m == 0xDD)
            d.restarts = segEnd - body >= 2 && KivBytes_GetBE16(body) != 0;
        else if (m == 0xDA)
            return DecodeFromScan(d, image, body, segEnd, end);
        else
            NoteSegment(d, m, body, segEnd);
        if (!ok) return false;
        p = segEnd;
    }
    return false;
}

} // namespace

bool KivImage_DecodeJpeg(KivImage* image, bool* scanWhole) {
    if (scanWhole) *scanWhole = false;
    KivHandle_AllocHook(image->source);
    KivHandle_Free(&image->pixels);
    image->width = image->height = 0;
    image->format = kKivImageXRGB;
    if (!image->source) return false;
    const uint8_t* data = KivHandle_Ptr<uint8_t>(image->source);
    const uint32_t size = KivHandle_GetSize(image->source);
    static_assert(std::is_trivially_copyable_v<Decoder>);
    Decoder d;
    std::memset(&d, 0, sizeof d);
    d.adobe = -1;
    const bool ok = Decode(d, image, data, data + size);
    if (scanWhole) *scanWhole = ok && !d.br.cut;
    // Never hand back uninitialised pixels.
    if (!ok && image->pixels)
        std::memset(image->pixels->data, 0, size_t(image->width) * image->height * 4);
    return ok;
}
