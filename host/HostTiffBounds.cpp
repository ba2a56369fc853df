#include "host/HostTiffBounds.h"

#include <algorithm>

namespace kivhost {

namespace {

// The most a strip or tile can decode to, by compression: `perByte` bytes (or, with
// `rows`, whole rows) for every stored byte. These are safe upper bounds worked out from each
// scheme's codes, so that no honest file is refused; real files stay well below them (the
// flattest LZW strip comes to about 300:1). A deflate match of 258 bytes takes two bits at
// least; an LZW code of 12 bits names at most 3839 bytes; PackBits repeats one byte up to
// 128 times for two; the fax codes take one bit at least for a row (a row like the one above
// in Group 4), whatever its width; a Huffman-coded JPEG block of 64 samples (of 8 or 12 bits)
// one bit; PixarLog is deflate of 16-bit values that may come out as floats; an SGI log run
// gives up to 129 values of a byte plane for two bytes; xz and zstd at their ceilings (a
// match of 273 bytes at 14 near-certain decisions; a 128 KB run block in four bytes).
// Schemes that can code a flat picture in next to nothing (JBIG, WebP, LERC) have no bound:
// 0. JBIG's own header is checked instead, and the TIFF reader decodes the first strip of a
// LERC or WebP file before the picture's buffer is made.
struct Expansion {
    uint32_t perByte;
    bool rows;
};

Expansion MaxExpansion(uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE:
        return {1, false};
    case COMPRESSION_LZW:
        return {2560, false};
    case COMPRESSION_PACKBITS:
        return {64, false};
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return {1032, false};
    case COMPRESSION_PIXARLOG:
        return {2064, false};
    case COMPRESSION_JPEG:
        return {1024, false};
    case COMPRESSION_OJPEG: // one JPEG stream may serve all strips: counted against the file
        return {2048, false};
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return {8, true};
    case COMPRESSION_NEXT: // a row takes a code byte at least, whatever its width
        return {1, true};
    case COMPRESSION_THUNDERSCAN: // 63 pixels of 4 bits a byte
        return {32, false};
    case COMPRESSION_SGILOG:
    case COMPRESSION_SGILOG24: // 129 pixels of up to 32 bytes for four stored bytes
        return {1032, false};
    case COMPRESSION_LZMA:
        return {8192, false};
    case COMPRESSION_ZSTD:
        return {32768, false};
    default:
        return {0, false};
    }
}

// Whether `size` (bytes, or rows) can come out of `stored` bytes.
bool CanExpandTo(Expansion e, uint64_t stored, uint64_t size) {
    uint64_t most = 0;
    return e.perByte == 0 || __builtin_mul_overflow(stored, e.perByte, &most) || size <= most;
}

// JBIG's header names the size it decodes to (libtiff reads one strip of one plane, and
// fills a strip that size leaves short with nothing): it must be the strip's. libtiff
// reverses the bits of each byte before decoding a file of the default fill order.
bool JbigNamesTheStripsSize(TIFF* tif, uint32_t sh) {
    uint8_t bih[20];
    if (TIFFIsTiled(tif) || TIFFNumberOfStrips(tif) != 1 || TIFFReadRawStrip(tif, 0, bih, 20) != 20)
        return false;
    uint16_t fill = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fill);
    if (fill == FILLORDER_MSB2LSB) TIFFReverseBits(bih, 20);
    const auto be32 = [&](int at) {
        return uint32_t(bih[at]) << 24 | uint32_t(bih[at + 1]) << 16 | uint32_t(bih[at + 2]) << 8 |
               bih[at + 3];
    };
    return bih[2] == 1 && (uint64_t(be32(4)) + 7) / 8 == TIFFScanlineSize64(tif) && be32(8) == sh;
}

} // namespace

bool StripsCanHoldTheirSize(TIFF* tif, uint32_t sh, uint64_t fileSize) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression)) return false;
    if (compression == COMPRESSION_JBIG && !JbigNamesTheStripsSize(tif, sh)) return false;
    const Expansion e = MaxExpansion(compression);
    const bool tiled = TIFFIsTiled(tif);
    const uint32_t strips = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint32_t band = 0; // rows per strip or tile
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
        band = std::clamp<uint32_t>(band, 1, sh);
    }
    const uint32_t perPlane = tiled ? strips : (sh - 1) / band + 1;
    if (strips == 0 || band == 0 || perPlane == 0) return false;
    const uint64_t tileSize = tiled ? TIFFTileSize64(tif) : 0;
    uint64_t total = 0;
    for (uint32_t i = 0; i < strips; ++i) {
        const uint32_t rows =
            tiled || i % perPlane != perPlane - 1 ? band : sh - (perPlane - 1) * band;
        const uint64_t bytes = tiled ? tileSize : TIFFVStripSize64(tif, rows);
        const uint64_t size = e.rows ? rows : bytes;
        const uint64_t at = TIFFGetStrileOffset(tif, i);
        const uint64_t count = TIFFGetStrileByteCount(tif, i);
        const uint64_t stored = compression == COMPRESSION_OJPEG ? fileSize
                                : at < fileSize                  ? std::min(count, fileSize - at)
                                                                 : 0;
        if (bytes == 0 || !CanExpandTo(e, stored, size) ||
            __builtin_add_overflow(total, size, &total))
            return false;
    }
    return CanExpandTo(e, fileSize, total);
}

} // namespace kivhost
