#include "picture/QvlRadianceFile.h"

#include "picture/QvlExport.h"
#include "picture/QvlImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSignature = "#?RADIANCE";
constexpr std::string_view kFormat = "FORMAT=32-bit_rle_rgbe";
// The widths whose scanlines can carry the run-length marker.
constexpr int32_t kRleMinWidth = 8, kRleMaxWidth = 32767;
constexpr int32_t kMaxRun = 127;

// The next line without its line feed; false at the end of the file.
bool Line(QvlByteCursor& in, std::string_view* line) {
    const uint8_t* start = in.Data() + in.Pos();
    const void* nl = std::memchr(start, '\n', in.Left());
    if (!nl) return false;
    const size_t n = size_t(static_cast<const uint8_t*>(nl) - start);
    *line = std::string_view(reinterpret_cast<const char*>(start), n);
    in.Skip(n + 1);
    return true;
}

// Decimal digits at the front of s, taken off it; 0 when there are none or too many.
int64_t Number(std::string_view* s) {
    int64_t v = 0;
    size_t i = 0;
    while (i < s->size() && i < 9 && (*s)[i] >= '0' && (*s)[i] <= '9')
        v = v * 10 + ((*s)[i++] - '0');
    if (i == 0 || (i < s->size() && (*s)[i] >= '0' && (*s)[i] <= '9')) return 0;
    s->remove_prefix(i);
    return v;
}

// "-Y h +X w": the three-character marks are not checked, every file reads top to bottom.
bool Resolution(std::string_view s, int64_t* w, int64_t* h) {
    if (s.size() < 3) return false;
    s.remove_prefix(3);
    *h = Number(&s);
    if (s.size() < 4 || s[0] != ' ') return false;
    s.remove_prefix(4);
    *w = Number(&s);
    return s.empty() && *w > 0 && *h > 0;
}

// One stream of `w` bytes of runs (128 + n, the byte) and literals (n, n bytes), into every
// fourth byte of out.
bool DecodeStream(QvlByteCursor& in, int32_t w, uint8_t* out) {
    int32_t x = 0;
    while (x < w) {
        const uint8_t c = in.U8();
        const bool run = c > 128;
        const int32_t n = run ? c & 127 : c;
        if (!in.Ok() || n == 0 || n > w - x) return false;
        if (run) {
            const uint8_t v = in.U8();
            for (int32_t k = 0; k < n; ++k) out[4 * (x + k)] = v;
        } else {
            const uint8_t* p = in.Take(uint64_t(n));
            if (!p) return false;
            for (int32_t k = 0; k < n; ++k) out[4 * (x + k)] = p[k];
        }
        x += n;
    }
    return in.Ok();
}

// One scanline into w RGBE quadruples.
bool ReadScanline(QvlByteCursor& in, int32_t w, uint8_t* rgbe) {
    const uint8_t* head = in.Data() + in.Pos();
    const bool rle = w >= kRleMinWidth && w <= kRleMaxWidth && in.Left() >= 4 && head[0] == 2 &&
                     head[1] == 2 && (head[2] & 128) == 0;
    if (rle) {
        in.Skip(2);
        if (in.BE16() != w) return false;
        for (int k = 0; k < 4; ++k)
            if (!DecodeStream(in, w, rgbe + k)) return false;
        return true;
    }
    const uint8_t* p = in.Take(uint64_t(w) * 4);
    if (!p) return false;
    for (int32_t x = 0; x < w; ++x)
        if (p[4 * x] == 1 && p[4 * x + 1] == 1 && p[4 * x + 2] == 1) return false; // old runs
    std::memcpy(rgbe, p, size_t(w) * 4);
    return true;
}

// Cuts a stream into runs of 2..127 equal bytes and literals of up to 127 bytes, a literal
// ending with the first byte that equals its successor.
void EncodeStream(const uint8_t* s, int32_t w, QvlByteSink& sink) {
    int32_t i = 0;
    while (i < w) {
        int32_t n = 1;
        if (i + 1 < w && s[i] == s[i + 1]) {
            while (i + n < w && n < kMaxRun && s[i + n] == s[i]) ++n;
            sink.U8(uint8_t(128 + n));
            sink.U8(s[i]);
        } else {
            while (i + n < w && n < kMaxRun && s[i + n - 1] != s[i + n]) ++n;
            // The last byte taken is the first that equals its successor, or the stream's end.
            sink.U8(uint8_t(n));
            sink.Bytes(s + i, uint64_t(n));
        }
        i += n;
    }
}

} // namespace

void QvlRgbe_Encode(float r, float g, float b, uint8_t out[4]) {
    const double c[3] = {r > 0 ? double(r) : 0.0, g > 0 ? double(g) : 0.0, b > 0 ? double(b) : 0.0};
    const double m = std::max({c[0], c[1], c[2]});
    std::memset(out, 0, 4);
    if (m == 0) return;
    if (!std::isfinite(m)) {
        std::memset(out, 255, 4);
        return;
    }
    int e = 0;
    std::frexp(m * 255.0, &e); // m x 255 = f x 2^e with 0.5 <= f < 1
    e -= 1;                    // so that 1 <= f < 2
    if (e + 121 <= 0) return;
    if (e + 121 > 255) {
        std::memset(out, 255, 4);
        return;
    }
    for (int k = 0; k < 3; ++k) out[k] = uint8_t(std::ldexp(c[k] * 255.0, 7 - e));
    out[3] = uint8_t(e + 121);
}

float QvlRgbe_Decode(uint8_t mantissa, uint8_t exponent) {
    if (mantissa == 0) return 0.0f;
    const float f = float(mantissa) / 255.0f;
    uint32_t u;
    std::memcpy(&u, &f, 4);
    const int32_t field = std::clamp(int32_t((u >> 23) & 255) + int32_t(exponent) - 128, 1, 254);
    u = (u & ~(255u << 23)) | (uint32_t(field) << 23);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

bool QvlRadiance_Read(const uint8_t* data, size_t size, QvlRasterImage* out) {
    QvlByteCursor in(data, size);
    if (size < kSignature.size() || std::memcmp(data, kSignature.data(), kSignature.size()) != 0)
        return false;
    bool format = false;
    std::string_view line;
    for (;;) {
        if (!Line(in, &line)) return false;
        if (line.empty()) break;
        format = format || line == kFormat;
    }
    int64_t w = 0, h = 0;
    if (!format || !Line(in, &line) || !Resolution(line, &w, &h)) return false;
    // Each row takes at least two bytes per stream and run of 127.
    const uint64_t leastRow =
        std::min<uint64_t>(uint64_t(w) * 4, 4 * 2 * ((uint64_t(w) + 126) / 127));
    out->tooLarge = !QvlRaster_SizeFits(w, h, 1);
    if (out->tooLarge || in.Left() / uint64_t(h) < leastRow) return false;
    KivHandle pixels = QvlRaster_NewPixels(int32_t(w), int32_t(h), QvlFill::kCallerWritesAll);
    if (!pixels) return false;
    std::vector<uint8_t> rgbe(size_t(w) * 4);
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(pixels);
    for (int64_t y = 0; y < h; ++y) {
        if (!ReadScanline(in, int32_t(w), rgbe.data())) {
            KivHandle_Free(&pixels);
            return false;
        }
        for (int64_t x = 0; x < w; ++x, ++p) {
            const uint8_t* q = &rgbe[size_t(x) * 4];
            *p = {QvlRgbe_Decode(q[0], q[3]), QvlRgbe_Decode(q[1], q[3]),
                  QvlRgbe_Decode(q[2], q[3]), 1.0f};
        }
    }
    out->Set(pixels, int32_t(w), int32_t(h), false, false, 1.0f, 0);
    return true;
}

KivHandle QvlRadiance_Write(const QvlRgbaPixel* pixels, int32_t w, int32_t h) {
    if (!pixels || w < 1 || h < 1) return nullptr;
    char head[96];
    std::snprintf(head, sizeof head, "%.*s\n%.*s\n\n-Y %d +X %d\n", int(kSignature.size()),
                  kSignature.data(), int(kFormat.size()), kFormat.data(), h, w);
    QvlByteSink sink((uint64_t(w) * 6 + 12) * uint64_t(h) + 512);
    sink.Text(head);
    const bool rle = w >= kRleMinWidth && w <= kRleMaxWidth;
    std::vector<uint8_t> streams(size_t(w) * 4);
    for (int32_t y = 0; y < h && sink.Ok(); ++y) {
        const QvlRgbaPixel* row = pixels + uint64_t(y) * uint64_t(w);
        if (!rle) {
            uint8_t* d = sink.Append(uint64_t(w) * 4);
            for (int32_t x = 0; d && x < w; ++x)
                QvlRgbe_Encode(row[x].r, row[x].g, row[x].b, d + 4 * x);
            continue;
        }
        for (int32_t x = 0; x < w; ++x) {
            uint8_t q[4];
            QvlRgbe_Encode(row[x].r, row[x].g, row[x].b, q);
            for (int k = 0; k < 4; ++k) streams[size_t(k) * w + x] = q[k];
        }
        const uint8_t mark[4] = {2, 2, uint8_t(w >> 8), uint8_t(w & 255)};
        sink.Bytes(mark, 4);
        for (int k = 0; k < 4; ++k) EncodeStream(&streams[size_t(k) * w], w, sink);
    }
    return sink.Finish();
}

// ---- The importer's and exporter's members --------------------------------------------

int32_t cQvl_Import::ReadRadiance() {
    return QvlRaster_ReadInto(this, QvlRadiance_Read);
}

// The paper is always laid under: the file has no alpha. No curve: the data stay linear.
int32_t cQvl_Export::WriteRadiance() {
    return QvlRaster_WriteComposite(this, "hdr", true, false, QvlRadiance_Write);
}
