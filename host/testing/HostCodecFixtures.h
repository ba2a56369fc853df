// Image fixtures made with the reference codecs (libpng, giflib, libtiff, zlib), for tests of
// the layers above the host, which never see those libraries themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A 16-bit RGBA PNG of w x h pixels from w x h x 4 samples, straight through libpng, with the
// ICC profile given (none when it is empty).
std::vector<uint8_t> KivFixture_Png16(int w, int h, const std::vector<uint16_t>& samples,
                                      const std::vector<uint8_t>& profile = {});
// A 4 x 3 GIF at `path` through giflib from 12 palette indices: red, green, blue, white;
// index 3 transparent. False when it could not be written.
bool KivFixture_WriteGif(const std::string& path, const std::vector<uint8_t>& indices);
// The compression tag of a TIFF file (5 is LZW); -1 when it does not open.
int KivFixture_TiffCompression(const std::string& path);
constexpr int kKivFixtureTiffLzw = 5;
// A w x h one-bit page of text-like black runs, CCITT G4 (white is zero), written through a
// temporary file at tempPath; empty when it could not be made.
std::vector<uint8_t> KivFixture_TiffG4Page(int w, int h, const std::string& tempPath);
// A little-endian TIFF of one strip of `dataBytes` bytes (0x55) whose header claims what it is
// given, sane or not: w x h, samples per pixel, bits per sample, the photometric and
// compression tags' values, all rows in the strip.
std::vector<uint8_t> KivFixture_TiffOfHeader(uint32_t w, uint32_t h, uint32_t samples,
                                             uint32_t bits, uint32_t photometric,
                                             uint32_t compression, size_t dataBytes);
// The same with the strip's bytes given (a strip cut from a real file, say).
std::vector<uint8_t> KivFixture_TiffOfStrip(uint32_t w, uint32_t h, uint32_t samples, uint32_t bits,
                                            uint32_t photometric, uint32_t compression,
                                            const std::vector<uint8_t>& strip);
// zlib's CRC-32 of a byte run, as PNG chunks carry it.
uint32_t KivFixture_Crc32(const uint8_t* bytes, size_t n);
