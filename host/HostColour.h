// Colours drawn into sRGB, as the decoders read them: a file's ICC profile, or the calibrated
// RGB a PNG or BMP header describes, becomes one conversion (relative colorimetric, results
// clipped to 0..1) that the decoder runs over its float pixels once they are decoded. A
// description that cannot be used, or that is sRGB already, gives no conversion: the pixels
// stay as stored, as for an untagged file.
#pragma once

#include "host/HostImageCodecs.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace kivhost {

// How the decoded pixels hold their colours. Rgb: R, G, B (alpha kept); Grey: the level in
// R, G and B alike (alpha kept); Cmyk: the four inks inverted (1.0 is no ink) in the four
// floats of a pixel, alpha 1.0 once converted.
enum class ColourModel { Rgb, Grey, Cmyk };

// Chromaticities (x, y of the white point and of red, green, blue) and the exponent of each
// channel's decoding curve (value^exponent is linear light).
struct Calibrated {
    double white[2], red[2], green[2], blue[2];
    double exponent[3];
};

struct ColourSource {
    ColourModel model = ColourModel::Rgb;
    std::vector<uint8_t> icc; // an embedded profile, or empty
    bool calibrated = false;  // without a profile: `primaries` describe the colours
    Calibrated primaries{};
};

// sRGB primaries and white with the given decoding exponent (a PNG gamma alone).
Calibrated SrgbPrimariesWithExponent(double exponent);

// Writers label sRGB as its primaries and white (within 0.002) with a gamma of 1 / 2.2 (an
// exponent of 2.196 to 2.204, which the importer takes for sRGB too): such pixels are sRGB.
inline bool IsSrgbLabel(const Calibrated& c) {
    const Calibrated srgb = SrgbPrimariesWithExponent(2.2);
    for (int i = 0; i < 8; ++i)
        if (std::fabs((&c.white[0])[i] - (&srgb.white[0])[i]) >= 0.002) return false;
    for (double e : c.exponent)
        if (!(e >= 2.196 && e <= 2.204)) return false;
    return true;
}

class ColourTransform;
// The conversion for a description, made once per distinct description and shared; null
// when the pixels are to stay as stored. Safe from any thread.
std::shared_ptr<const ColourTransform> FindColourTransform(const ColourSource& source);

// For tests: whether whole 8-bit levels are read from the conversion's own tables or grid
// (false: they go through Little CMS's float transform, at many times the cost).
bool ReadsLevelsFromTables(const ColourTransform& transform);

// For tests: run on the building thread as every conversion starts to be built (null: none).
void SetColourBuildHook(void (*hook)());

// Converts rows [0, rows) of out in place, in row bands on the registered band runner.
// levels: every sample is a whole 8-bit level (k / 255), which is read from exact tables.
void DrawIntoSrgb(const ColourTransform& transform, const FloatImage& out, int32_t rows,
                  bool levels);

// Where a decoder leaves row y's 8-bit samples (channels of them a pixel: 1 grey, 3 RGB, 4 CMYK)
// for DrawSamplesIntoSrgb: the tail of the row's own floats. The conversion writes a pixel's floats
// only once it has read its samples, and they never reach the samples after it.
uint8_t* SampleRow(const FloatImage& out, int32_t y, int channels);

// Converts rows [0, rows) from their samples at SampleRow into float RGBA with alpha 1.0, in
// row bands on the registered band runner. The decoding thread then only stores bytes, and
// the floats are written once, on every thread.
void DrawSamplesIntoSrgb(const ColourTransform& transform, const FloatImage& out, int32_t rows,
                         int channels);

// The sRGB profile written into exported JPEG and TIFF files: the same bytes every time
// (HostIccWriter.cpp writes it).
const std::vector<uint8_t>& SrgbProfileBytes();

} // namespace kivhost
