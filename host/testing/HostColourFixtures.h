// Colour profiles made with Little CMS for tests, its own conversion into sRGB as the
// reference, and a JPEG carrying a profile, behind a header that shows none of the libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class KivFixtureProfile {
    AdobeRgbLike, // D65, primaries near Adobe RGB's, gamma 2.2
    WideGamut,    // D50, primaries near ProPhoto's, sRGB-like parametric curves
    Grey,         // gamma 1.8
    Cmyk,         // an input profile of look-up tables over plain ink mixing
    CmykPress,    // the same with 17 nodes an ink and the dot gain of a press
    CmykCurved,   // Cmyk's table behind bent input curves
    // Cmyk's table in a version 2 profile's 16-bit tables behind input curves of 256 entries
    // that bend, a different one an ink, as press profiles ship them.
    CmykTabulatedCurves,
    // RGB through a look-up table of 17 nodes an input, sampled from a wide gamut (many of its
    // colours lie outside sRGB): into Lab; into XYZ; into Lab behind bent input curves.
    RgbTable,
    RgbTableXyz,
    RgbTableCurved,
};
// padTo: a long copyright text makes the profile at least that many bytes (a JPEG then
// carries it in several segments).
std::vector<uint8_t> KivFixture_Profile(KivFixtureProfile kind, size_t padTo = 0);

// Little CMS's own conversion of n device values into sRGB (relative colorimetric, double
// precision, no optimisation, clipped to 0..1): `channels` values a pixel in, three out.
// Values are 0..1; CMYK inks 0 (none) to 1. Empty when the profile does not open.
std::vector<double> KivFixture_ToSrgb(const std::vector<uint8_t>& profile,
                                      const std::vector<double>& values, int channels);
// The same for RGB given by chromaticities (white, red, green, blue: x, y each) and one
// decoding exponent.
std::vector<double> KivFixture_CalibratedToSrgb(const double (&xy)[8], double exponent,
                                                const std::vector<double>& values);

// A baseline JPEG of w x h RGB bytes, stored as YCbCr at the quality given, with the profile
// in APP2 segments (none when it is empty). Four bytes a pixel are CMYK, stored as given
// (inverted inks, 255 no ink, as print workflows write them).
std::vector<uint8_t> KivFixture_JpegWithProfile(const std::vector<uint8_t>& rgb, int w, int h,
                                                const std::vector<uint8_t>& profile,
                                                int quality = 90);

// A grey profile, or an RGB one with primaries near Adobe RGB's, whose every curve is Little
// CMS's parametric curve `type` (1 to 5, those a profile can hold) with the parameters given.
std::vector<uint8_t> KivFixture_CurveProfile(bool grey, int type,
                                             const std::vector<double>& params);
// The same with every curve the tabulated curve of the given entries (0..65535, at least two).
std::vector<uint8_t> KivFixture_TabulatedCurveProfile(bool grey,
                                                      const std::vector<uint16_t>& entries);
// An RGB profile of 9-entry table curves whose green primary lies where no real one is.
std::vector<uint8_t> KivFixture_FarPrimaryProfile();
