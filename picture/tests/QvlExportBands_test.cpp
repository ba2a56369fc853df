// The export's pixel encoding, whichever build of it runs, gives the bytes of the plain rule:
// the curve over R, G and B, then QvlExport_EncodeByte, for a sweep of floats over 0..1 and
// around it, the special values, and curves of several sizes.
#include "picture/QvlExport.h"
#include "picture/QvlExportBands.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<float> Values() {
    std::vector<float> v = {0.0f,
                            -0.0f,
                            1.0f,
                            std::nextafter(1.0f, 0.0f),
                            std::nextafter(1.0f, 2.0f),
                            std::numeric_limits<float>::denorm_min(),
                            -1e-30f,
                            1.5f,
                            -2.0f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // Every 4099th float from 0 to 1, and 100001 evenly spaced from -0.1 to 1.1.
    for (uint32_t bits = 0; bits <= std::bit_cast<uint32_t>(1.0f); bits += 4099)
        v.push_back(std::bit_cast<float>(bits));
    for (int i = 0; i <= 100000; ++i) v.push_back(-0.1f + 1.2f * float(i) / 100000.0f);
    v.push_back(0.5f); // an odd pixel count leaves a last pixel to the plain code
    while (v.size() % 4 != 0) v.push_back(0.25f);
    if (v.size() / 4 % 2 == 0) v.insert(v.end(), {0.75f, 0.1f, 0.9f, 0.3f});
    return v;
}

TEST(ExportEncoding, MatchesThePlainRuleForEveryValue) {
    const std::vector<float> values = Values();
    const auto* pixels = reinterpret_cast<const QvlRgbaPixel*>(values.data());
    const int64_t n = int64_t(values.size() / 4);
    for (const int32_t size : {4096, 17, 2, 1}) {
        std::vector<float> curve(size_t(std::max(size, 1)), 0.5f);
        if (size >= 2) MakeLinearToSrgbTable(size, curve.data());
        std::vector<uint8_t> got(size_t(n) * 4);
        QvlExport_EncodePixels(pixels, n, curve.data(), size, got.data());
        const float last = float(size - 1);
        for (int64_t i = 0; i < n; ++i) {
            const QvlRgbaPixel& p = pixels[i];
            auto plain = [&](float c) {
                return QvlExport_EncodeByte(size >= 2 ? ApplyCurveTable(c, curve.data(), last) : c);
            };
            const uint8_t want[4] = {QvlExport_EncodeByte(p.a), plain(p.r), plain(p.g), plain(p.b)};
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(got[size_t(i) * 4 + size_t(k)], want[k])
                    << "curve " << size << " pixel " << i << " byte " << k << " from "
                    << values[size_t(i) * 4 + size_t(k == 0 ? 3 : k - 1)];
        }
    }
}

} // namespace
