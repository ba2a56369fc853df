/*
 * Reads Targa data from memory into float pixels and writes float pixels as 32-bit Targa. Reading
 * checks the header, then the size against the budget and the bytes left, and only then allocates;
 * run-length data are first unpacked to file bytes, so both types share ExpandPixels. Writing
 * leaves room for the header, tries packets row by row if asked, falls back to raw pixels, and
 * fills in the header last, when the type is known.
 */
#include "picture/QvlTargaFile.h"

#include "host/KivBytes.h"
#include "picture/QvlExport.h"
#include "picture/QvlImport.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kTypeRaw = 2;
constexpr uint8_t kTypeRle = 10;
constexpr uint8_t kDescriptorWritten = 40; // 8 alpha bits, top to bottom
const char kFooterText[17] = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                              'N', '-', 'X', 'F', 'I', 'L', 'E', '.'};
constexpr size_t kFooterBytes = 26;

// The gamma of the footer's extension area; 0 (sRGB) without one. The last byte of the file
// (the footer's closing zero) is not checked.
float FooterGamma(const uint8_t* data, size_t size) {
    if (size < kQvlTargaHeadBytes + kFooterBytes) return 0.0f;
    if (std::memcmp(data + size - 18, kFooterText, sizeof kFooterText) != 0) return 0.0f;
    const uint64_t area = KivBytes_GetLE32(data + size - kFooterBytes);
    // An offset of 0 means no extension area. Requiring 496 bytes from there to the end keeps the
    // reads at 478 and 480 inside the data.
    if (area == 0 || area >= size || size - area < 496) return 0.0f;
    if (KivBytes_GetLE16(data + area) <= 494) return 0.0f;
    const uint16_t num = KivBytes_GetLE16(data + area + 478);
    const uint16_t den = KivBytes_GetLE16(data + area + 480);
    // The gamma is a fraction: 22 over 10 gives 2.2.
    return den == 0 ? 0.0f : float(num) / float(den);
}

// File pixels (B, G, R[, A]) to colour pixels.
void ExpandPixels(const uint8_t* file, int32_t bytes, bool alpha, uint64_t n, QvlRgbaPixel* out) {
    const float* k = kQvlByteToFloat.v;
    for (uint64_t i = 0; i < n; ++i, file += bytes) {
        out[i].r = k[file[2]];
        out[i].g = k[file[1]];
        out[i].b = k[file[0]];
        out[i].a = alpha ? k[file[3]] : 1.0f;
    }
}

// 0xAARRGGBB by the exporter's eight-bit encoding.
uint32_t Word(const QvlRgbaPixel& p) {
    // Stored little-endian, the word comes out as B, G, R, A, the order of the file.
    return uint32_t(QvlExport_EncodeByte(p.a)) << 24 | uint32_t(QvlExport_EncodeByte(p.r)) << 16 |
           uint32_t(QvlExport_EncodeByte(p.g)) << 8 | uint32_t(QvlExport_EncodeByte(p.b));
}

// One row of words as packets: a run of 2..128 equal words, or a literal of 1..128 words up to
// the first that equals its successor. False as soon as the data would reach `limit` bytes.
bool EncodeRow(const uint32_t* row, int32_t w, QvlByteSink& sink, uint64_t limit) {
    int32_t i = 0;
    while (i < w) {
        int32_t n = 1;
        // The row A A A B C C becomes head 130 with A, head 0 with B, head 129 with C: 15 bytes
        // against 24 raw. The literal stops before the first C so that the pair can form a run.
        if (i + 1 < w && row[i] == row[i + 1]) {
            while (i + n < w && n < 128 && row[i + n] == row[i]) ++n;
            sink.U8(uint8_t(128 + n - 1));
            uint8_t* d = sink.Append(4);
            if (d) KivBytes_PutLE32(d, row[i]);
        } else {
            while (i + n < w && n < 128 && !(i + n + 1 < w && row[i + n] == row[i + n + 1])) ++n;
            sink.U8(uint8_t(n - 1));
            uint8_t* d = sink.Append(uint64_t(n) * 4);
            for (int32_t k = 0; d && k < n; ++k) KivBytes_PutLE32(d + 4 * k, row[i + k]);
        }
        i += n;
        // Checked after each packet, so a picture that does not pack is given up early. Just
        // reaching the raw size counts as failure, since nothing would be saved.
        if (!sink.Ok() || sink.Size() - kQvlTargaHeadBytes >= limit) return false;
    }
    return true;
}

void PutHeader(uint8_t* h, uint8_t type, int32_t w, int32_t height) {
    // Zeroing leaves the ID length, colour map fields and origin at 0, so the pixels follow the
    // header directly. Width and height keep only 16 bits, hence the limit of 65535 in
    // QvlTarga_Write.
    std::memset(h, 0, kQvlTargaHeadBytes);
    h[2] = type;
    KivBytes_PutLE16(h + 12, uint16_t(w));
    KivBytes_PutLE16(h + 14, uint16_t(height));
    h[16] = 32;
    h[17] = kDescriptorWritten;
}

} // namespace

bool QvlTarga_Read(const uint8_t* data, size_t size, QvlRasterImage* out) {
    QvlByteCursor in(data, size);
    const uint8_t idLength = in.U8();
    const uint8_t mapType = in.U8();
    const uint8_t type = in.U8();
    const uint8_t* mapSpec = in.Take(5);
    if (!in.Ok() || mapType != 0 || (type != kTypeRaw && type != kTypeRle)) return false;
    static const uint8_t kNoMap[5] = {};
    if (std::memcmp(mapSpec, kNoMap, 5) != 0) return false;
    in.Skip(4); // origin
    const int32_t w = in.LE16(), h = in.LE16();
    const uint8_t bits = in.U8(), descriptor = in.U8();
    in.Skip(idLength);
    if (!in.Ok() || (bits != 24 && bits != 32)) return false;
    const int32_t bytes = bits / 8;
    const uint64_t n = uint64_t(w) * uint64_t(h);
    // A size the file cannot fill is refused before its pixels are allocated.
    const uint64_t least =
        type == kTypeRaw ? n * uint64_t(bytes) : QvlRaster_MinPacketBytes(n, bytes);
    // Set before the test on the bytes left, so that the caller can tell a picture too large from
    // data that end early.
    out->tooLarge = !QvlRaster_SizeFits(w, h, 1);
    if (out->tooLarge || in.Left() < least) return false;
    KivHandle pixels = QvlRaster_NewPixels(w, h, QvlFill::kCallerWritesAll);
    if (!pixels) return false;
    std::vector<uint8_t> file;
    const uint8_t* source = nullptr;
    if (type == kTypeRaw) {
        source = in.Take(n * uint64_t(bytes));
    } else {
        // The decoder gets the pixel total and no width, so packets may run across rows when
        // reading.
        file.resize(size_t(n * uint64_t(bytes)));
        if (QvlRaster_DecodeHeaderPackets(in, bytes, file.data(), n)) source = file.data();
    }
    if (!source) {
        KivHandle_Free(&pixels);
        return false;
    }
    // The low four descriptor bits count the alpha bits. With none, the fourth byte of a 32-bit
    // pixel is ignored and the picture is opaque.
    const bool alpha = bits == 32 && (descriptor & 15) != 0;
    ExpandPixels(source, bytes, alpha, n, KivHandle_Ptr<QvlRgbaPixel>(pixels));
    // Bit 4: stored right to left; bit 5 clear: stored bottom to top.
    out->Set(pixels, w, h, (descriptor & 16) != 0, (descriptor & 32) == 0, FooterGamma(data, size),
             8);
    return true;
}

KivHandle QvlTarga_Write(const QvlRgbaPixel* pixels, int32_t w, int32_t h, bool rle) {
    if (!pixels || w < 1 || h < 1 || w > 65535 || h > 65535) return nullptr;
    const uint64_t raw = uint64_t(w) * uint64_t(h) * 4;
    QvlByteSink sink(kQvlTargaHeadBytes + raw);
    sink.Zeros(kQvlTargaHeadBytes);
    std::vector<uint32_t> row(size_t(w), 0);
    // A row one pixel wide packs to 5 bytes per pixel against 4 raw, so packing is not tried.
    bool packed = rle && w > 1;
    for (int32_t y = 0; packed && y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) row[size_t(x)] = Word(pixels[uint64_t(y) * w + x]);
        packed = EncodeRow(row.data(), w, sink, raw);
    }
    if (!packed) {
        // Drops the packets written so far but keeps the header's room; one row that fails sends
        // the whole picture to raw.
        sink.Truncate(kQvlTargaHeadBytes);
        uint8_t* d = sink.Append(raw);
        for (uint64_t i = 0; d && i < raw / 4; ++i) KivBytes_PutLE32(d + 4 * i, Word(pixels[i]));
    }
    KivHandle out = sink.Finish();
    if (out) PutHeader(KivHandle_Ptr<uint8_t>(out), packed ? kTypeRle : kTypeRaw, w, h);
    return out;
}

// ---- The importer's and exporter's members --------------------------------------------

int32_t cQvl_Import::ReadTarga() {
    return QvlRaster_ReadInto(this, QvlTarga_Read);
}

int32_t cQvl_Export::WriteTarga() {
    // The quality field holds the compression: 1 run-length, anything else raw.
    const bool paper = options && !options->keepTransparency;
    // The writer's signature has no place for the compression, so each lambda fixes it. Without
    // options the file is raw.
    const QvlRasterWriter write = options && options->quality == 1
                                      ? [](const QvlRgbaPixel* p, int32_t w,
                                           int32_t h) { return QvlTarga_Write(p, w, h, true); }
                                      : [](const QvlRgbaPixel* p, int32_t w, int32_t h) {
                                            return QvlTarga_Write(p, w, h, false);
                                        };
    return QvlRaster_WriteComposite(this, "tga", paper, true, write);
}
