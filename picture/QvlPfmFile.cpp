/*
 * Converts between float-map bytes and rows of RGBA float pixels. Reading takes the signature,
 * then three text tokens through one cursor that only moves forward, so the calls must follow the
 * header's order; the size and the remaining bytes are checked before the pixel buffer is
 * requested. Writing emits the text head and then the rows in reverse, dropping alpha. The
 * importer and exporter members hand these two functions to the shared raster helpers.
 */
#include "picture/QvlPfmFile.h"

#include "host/KivBytes.h"
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxSpace = 25, kMaxToken = 25;

// The next token after at most 25 bytes of white space (any byte up to the space), at most 25
// bytes long; empty when the header has another shape.
std::string Token(QvlByteCursor& in) {
    // Zero white space is accepted too, so "PF640 480" gives the width 640.
    size_t spaces = 0;
    while (in.Left() > 0 && in.Data()[in.Pos()] <= ' ') {
        if (++spaces > kMaxSpace) return {};
        in.Skip(1);
    }
    std::string t;
    while (in.Left() > 0 && in.Data()[in.Pos()] > ' ') {
        if (t.size() == kMaxToken) return {};
        t += char(in.U8());
    }
    return t;
}

// A side as decimal digits only; 0 for anything else.
int64_t Side(const std::string& t) {
    // Nine digits keep the value below 2^31, so the later narrowing to int32_t loses nothing, and
    // w * h * 3 stays within 64 bits.
    if (t.empty() || t.size() > 9) return 0;
    int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

bool QvlPfm_Read(const uint8_t* data, size_t size, QvlRasterImage* out) {
    QvlByteCursor in(data, size);
    const uint8_t* sig = in.Take(2);
    if (!sig || sig[0] != 'P' || sig[1] != 'F') return false;
    const int64_t w = Side(Token(in)), h = Side(Token(in));
    const std::string scaleText = Token(in);
    // Exactly one newline ends the header, since the next byte already belongs to the first float;
    // a carriage return here is refused.
    if (scaleText.empty() || in.U8() != '\n' || !in.Ok()) return false;
    char* end = nullptr;
    const double scale = std::strtod(scaleText.c_str(), &end);
    // Text left after the number, as in "-1.0x", refuses the file.
    if (*end != 0 || !std::isfinite(scale)) return false;
    const uint64_t floats = uint64_t(w) * uint64_t(h) * 3;
    // A side of 0 means a malformed header, so it fails without being reported as too large.
    out->tooLarge = w > 0 && h > 0 && !QvlRaster_SizeFits(w, h, 1);
    if (!QvlRaster_SizeFits(w, h, 1) || in.Left() / 4 < floats) return false;
    KivHandle pixels = QvlRaster_NewPixels(int32_t(w), int32_t(h), QvlFill::kCallerWritesAll);
    if (!pixels) return false;
    const uint8_t* src = in.Take(floats * 4);
    // Only the sign counts; the samples are not multiplied by the scale's magnitude.
    const bool little = scale < 0;
    QvlRgbaPixel* p = KivHandle_Ptr<QvlRgbaPixel>(pixels);
    for (uint64_t i = 0; i < floats / 3; ++i, src += 12) {
        float c[3];
        for (int k = 0; k < 3; ++k) {
            const uint32_t u =
                little ? KivBytes_GetLE32(src + 4 * k) : KivBytes_GetBE32(src + 4 * k);
            std::memcpy(&c[k], &u, 4);
        }
        p[i] = {c[0], c[1], c[2], 1.0f};
    }
    out->Set(pixels, int32_t(w), int32_t(h), false, true, 1.0f, 0); // the bottom row first
    return true;
}

KivHandle QvlPfm_Write(const QvlRgbaPixel* pixels, int32_t w, int32_t h) {
    if (!pixels || w < 1 || h < 1) return nullptr;
    char head[64];
    std::snprintf(head, sizeof head, "PF\n%d %d\n-1.000000\n", w, h);
    // Three 4-byte floats per pixel: a 2 x 3 picture has 24-byte rows and 72 bytes after the head.
    const uint64_t rowBytes = uint64_t(w) * 12;
    QvlByteSink sink(std::strlen(head) + rowBytes * uint64_t(h));
    sink.Text(head);
    for (int32_t y = h - 1; y >= 0; --y) {
        uint8_t* d = sink.Append(rowBytes);
        if (!d) break;
        const QvlRgbaPixel* row = pixels + uint64_t(y) * uint64_t(w);
        for (int32_t x = 0; x < w; ++x, d += 12) {
            KivBytes_PutLEFloat(d, row[x].r);
            KivBytes_PutLEFloat(d + 4, row[x].g);
            KivBytes_PutLEFloat(d + 8, row[x].b);
        }
    }
    return sink.Finish();
}

// ---- The importer's and exporter's members --------------------------------------------

int32_t cQvl_Import::ReadPfm() {
    return QvlRaster_ReadInto(this, QvlPfm_Read);
}

// The paper is always laid under: the file has no alpha. No curve: the data stay linear.
int32_t cQvl_Export::WritePfm() {
    return QvlRaster_WriteComposite(this, "pfm", true, false, QvlPfm_Write);
}
