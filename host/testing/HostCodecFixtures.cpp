/*
 * Produces small image files for tests, some by driving libpng, giflib and libtiff, others by
 * laying out TIFF bytes by hand. The hand-made route starts with filler or given strip bytes,
 * lists nine tags for them, then sorts and serialises those tags ahead of the data. It does not
 * check the tags against the data, so a header may claim a picture its strip cannot hold. Nothing
 * is kept between calls.
 */
#include "host/testing/HostCodecFixtures.h"

#include "host/testing/PngMemoryWriter.h"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// A 16-bit RGBA PNG straight through libpng.
std::vector<uint8_t> KivFixture_Png16(int w, int h, const std::vector<uint16_t>& samples,
                                      const std::vector<uint8_t>& profile) {
    PngMemoryWriter pw;
    png_set_IHDR(pw.png, pw.info, w, h, 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The profile has to be set before png_write_info, which writes the chunks that precede the
    // pixels.
    if (!profile.empty())
        png_set_iCCP(pw.png, pw.info, "icc", PNG_COMPRESSION_TYPE_BASE, profile.data(),
                     png_uint_32(profile.size()));
    png_write_info(pw.png, pw.info);
    // Four samples of two bytes make 8 bytes a pixel.
    std::vector<uint8_t> row(size_t(w) * 8);
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < w * 4; ++i) {
            const uint16_t s = samples[size_t(y) * w * 4 + i];
            // PNG stores the high byte first, so 0x1234 becomes 0x12, 0x34 on any processor. The
            // samples vector must hold w x h x 4 values, as the index is not checked.
            row[size_t(i) * 2] = uint8_t(s >> 8);
            row[size_t(i) * 2 + 1] = uint8_t(s);
        }
        png_write_row(pw.png, row.data());
    }
    return pw.Finish();
}

// A 4 x 3 GIF through giflib: palette red, green, blue, white; index 3 transparent.
bool KivFixture_WriteGif(const std::string& path, const std::vector<uint8_t>& indices) {
    int err = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
    if (!gif) return false;
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Graphics control extensions belong to GIF89a, and the version goes out with the screen
    // descriptor, so it is chosen first.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, 4, 3, 2, 0, map) == GIF_OK;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = 3;
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    // The extension applies to the image that follows it, so it must precede the image descriptor.
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, 4, 3, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(4);
    for (int y = 0; y < 3 && ok && indices.size() >= 12; ++y) {
        std::memcpy(line.data(), &indices[size_t(y) * 4], 4);
        ok = EGifPutLine(gif, line.data(), 4) == GIF_OK;
    }
    // The close stands left of && so that it runs, and releases gif, even after an earlier step
    // failed.
    ok = EGifCloseFile(gif, &err) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

int KivFixture_TiffCompression(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return -1;
    // TIFFGetField is variadic and writes through the pointer unchecked, so the variable must have
    // the tag's own 16-bit type.
    uint16_t compression = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tif);
    return compression;
}

uint32_t KivFixture_Crc32(const uint8_t* bytes, size_t n) {
    return uint32_t(crc32(0, bytes, uInt(n)));
}

// A one-bit page of lines of "words" (black runs on white), CCITT G4 through libtiff, one
// strip, in memory via a temporary file.
std::vector<uint8_t> KivFixture_TiffG4Page(int w, int h, const std::string& tempPath) {
    TIFF* t = TIFFOpen(tempPath.c_str(), "w");
    if (!t) return {};
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    // Rows are padded to whole bytes: a width of 10 takes 2.
    std::vector<uint8_t> row(size_t(w + 7) / 8);
    // The fixed seed and the wrapping 32-bit arithmetic give the same page for the same size on
    // every run.
    uint32_t seed = 12345;
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<int> words; // start, length pairs of the current text line
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        // Each text line is 40 rows tall, with ink in rows 8 to 29 and the rest blank.
        const int line = y % 40;
        if (line == 0) {
            words.clear();
            // Words are 20 to 99 pixels long with gaps of 12 to 21, inside margins of 60. The last
            // is cut at the margin: with w = 200, a word of 70 starting at 100 keeps 40. A page
            // 120 wide or narrower gets no words.
            for (int x = 60; x < w - 60;) {
                const int len = 20 + int(next() % 80);
                words.push_back(x), words.push_back(std::min(len, w - 60 - x));
                x += len + 12 + int(next() % 10);
            }
        }
        std::fill(row.begin(), row.end(), 0);
        // The modulo test keeps 7 of every 11 neighbouring pixels, which breaks words into short
        // runs. The leftmost pixel is the top bit, so x = 10 sets 0x20 in byte 1.
        if (line >= 8 && line < 30)
            for (size_t i = 0; i < words.size(); i += 2)
                for (int x = words[i]; x < words[i] + words[i + 1]; ++x)
                    if ((x * 7 + y * 3) % 11 < 7) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
    }
    // Closing writes out the pending strip and the directory, so the file can be read back only
    // after this.
    TIFFClose(t);
    std::vector<uint8_t> file;
    if (FILE* f = ok ? std::fopen(tempPath.c_str(), "rb") : nullptr) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + n);
        std::fclose(f);
    }
    std::remove(tempPath.c_str());
    return file;
}

namespace {

void PutLE16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8));
}
void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
    PutLE16(v, uint16_t(x)), PutLE16(v, uint16_t(x >> 16));
}

// (tag, type, count, value) with the value in the entry itself.
struct IfdEntry {
    uint16_t tag, type;
    uint32_t count, value;
};

std::vector<uint8_t> TiffOfEntries(std::vector<IfdEntry> entries,
                                   const std::vector<uint8_t>& data) {
    // TIFF requires directory entries in ascending tag order; sorting here frees callers from
    // listing them so.
    std::sort(entries.begin(), entries.end(),
              [](const IfdEntry& a, const IfdEntry& b) { return a.tag < b.tag; });
    std::vector<uint8_t> f = {'I', 'I', 42, 0};
    PutLE32(f, 8);
    // The data follows the 8-byte header, the 2-byte count, 12 bytes an entry and the 4-byte link:
    // nine entries put it at 8 + 2 + 108 + 4 = 122.
    const uint32_t dataAt = uint32_t(8 + 2 + entries.size() * 12 + 4);
    PutLE16(f, uint16_t(entries.size()));
    for (IfdEntry e : entries) {
        // The caller cannot know the offset, so whatever it gave for this tag is replaced.
        if (e.tag == TIFFTAG_STRIPOFFSETS) e.value = dataAt;
        PutLE16(f, e.tag), PutLE16(f, e.type), PutLE32(f, e.count);
        // A short sits in the first two bytes of the four-byte value field and is padded after;
        // higher bits of value are dropped.
        if (e.type == TIFF_SHORT)
            PutLE16(f, uint16_t(e.value)), PutLE16(f, 0);
        else
            PutLE32(f, e.value);
    }
    // A zero link marks this directory as the last.
    PutLE32(f, 0);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

} // namespace

std::vector<uint8_t> KivFixture_TiffOfStrip(uint32_t w, uint32_t h, uint32_t samples, uint32_t bits,
                                            uint32_t photometric, uint32_t compression,
                                            const std::vector<uint8_t>& strip) {
    return TiffOfEntries({{TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, w},
                          {TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, h},
                          {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1, bits},
                          {TIFFTAG_COMPRESSION, TIFF_SHORT, 1, compression},
                          {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, photometric},
                          {TIFFTAG_STRIPOFFSETS, TIFF_LONG, 1, 0},
                          {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, samples},
                          {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1, h},
                          {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 1, uint32_t(strip.size())}},
                         strip);
}

std::vector<uint8_t> KivFixture_TiffOfHeader(uint32_t w, uint32_t h, uint32_t samples,
                                             uint32_t bits, uint32_t photometric,
                                             uint32_t compression, size_t dataBytes) {
    return KivFixture_TiffOfStrip(w, h, samples, bits, photometric, compression,
                                  std::vector<uint8_t>(dataBytes, 0x55));
}
