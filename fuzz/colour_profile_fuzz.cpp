// A colour profile as the input: the first byte picks a small image (grey or RGB; TIFF at 8
// and 16 bits and float, or JPEG), the rest is the profile embedded in it. Every value a
// conversion gives must lie in 0..1, and where Little CMS converts the stored values itself,
// the read must be its conversion within 1/255.
#include "host/HostImage.h"
#include "host/testing/HostColourFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 256, kH = 2;

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF), Put16(v, x >> 16);
}

// A little-endian one-strip TIFF of kW x kH pixels, with the profile when there is one.
std::vector<uint8_t> Tiff(int channels, int bits, bool floats, const std::vector<uint8_t>& strip,
                          const uint8_t* icc, size_t iccSize) {
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint32_t stripAt = 8, iccAt = stripAt + uint32_t(strip.size());
    const uint32_t bitsAt = iccAt + uint32_t(iccSize) + (iccSize & 1);
    const uint32_t ifdAt = bitsAt + 8;
    std::vector<Entry> entries = {
        {256, 4, 1, kW},
        {257, 4, 1, kH},
        {258, 3, uint32_t(channels), channels == 1 ? uint32_t(bits) : bitsAt},
        {259, 3, 1, 1},
        {262, 3, 1, channels == 1 ? 1u : 2u},
        {273, 4, 1, stripAt},
        {277, 3, 1, uint32_t(channels)},
        {278, 4, 1, kH},
        {279, 4, 1, uint32_t(strip.size())},
        {284, 3, 1, 1},
        {339, 3, 1, floats ? 3u : 1u},
    };
    if (iccSize) entries.push_back({34675, 7, uint32_t(iccSize), iccAt});
    std::vector<uint8_t> f = {'I', 'I', 42, 0};
    Put32(f, ifdAt);
    f.insert(f.end(), strip.begin(), strip.end());
    if (iccSize) f.insert(f.end(), icc, icc + iccSize);
    f.resize(bitsAt, 0);
    for (int c = 0; c < 4; ++c) Put16(f, uint32_t(bits));
    Put16(f, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        Put16(f, e.tag), Put16(f, e.type), Put32(f, e.count);
        Put32(f, e.type == 3 && e.count == 1 ? e.value & 0xFFFF : e.value);
    }
    Put32(f, 0);
    return f;
}

// Channel c of pixel i, 0..1: every 8-bit level in each channel, mixed across channels.
double Sample(int i, int c) {
    return double((i * (1 + 2 * c) + 85 * c) % 256) / 255.0;
}

struct Read {
    bool ok = false;
    std::vector<float> px;
};

Read Decode(const std::vector<uint8_t>& file) {
    Read r;
    int32_t w = 0, h = 0;
    if (!KivHost_ProbeImage(file.data(), file.size(), &w, &h) || w != kW || h != kH) return r;
    r.px.assign(size_t(w) * h * 4, 0.0f);
    r.ok = KivHost_DecodeImage(file.data(), file.size(), w, h, r.px.data());
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int layout = data[0] % 7; // 0-2 grey, 3-5 RGB TIFF at 8, 16 bits, float; 6 RGB JPEG
    const int channels = layout < 3 ? 1 : 3, depth = layout % 3;
    const uint8_t* icc = data + 1;
    const size_t iccSize = size - 1;
    const size_t n = size_t(kW) * kH * size_t(channels);
    std::vector<uint8_t> strip, rgb(n);
    for (size_t i = 0; i < n; ++i)
        rgb[i] = uint8_t(std::lround(Sample(int(i) / channels, int(i) % channels) * 255));
    if (depth == 0) strip = rgb;
    for (size_t i = 0; depth == 1 && i < n; ++i) { // not whole levels, and the ends
        const int v = int(std::lround(Sample(int(i) / channels, int(i) % channels) * 65535));
        Put16(strip, uint32_t(i < 4 ? (i & 1) * 65535 : std::clamp(v + int(i % 7) - 3, 0, 65535)));
    }
    for (size_t i = 0; depth == 2 && i < n; ++i) { // beyond 0..1, and not numbers at the end
        float v = float(Sample(int(i) / channels, int(i) % channels) * 1.4 - 0.2);
        const float odd[] = {NAN, INFINITY, -INFINITY, 1e-40f, -0.0f, 1e30f};
        if (i >= n - 6) v = odd[n - 1 - i];
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put32(strip, bits);
    }
    const auto make = [&](const uint8_t* profile, size_t profileSize) {
        if (layout == 6) {
            return KivFixture_JpegWithProfile(rgb, kW, kH,
                                              std::vector<uint8_t>(profile, profile + profileSize));
        }
        return Tiff(channels,
                    depth == 0   ? 8
                    : depth == 1 ? 16
                                 : 32,
                    depth == 2, strip, profile, profileSize);
    };
    const Read tagged = Decode(make(icc, iccSize));
    if (!tagged.ok) return 0;
    const Read plain = Decode(make(nullptr, 0));
    if (!plain.ok) std::abort();
    // A conversion's results lie in 0..1; without one (a profile that is sRGB after all),
    // float samples keep their range as in an untagged file.
    if (tagged.px != plain.px)
        for (float v : tagged.px)
            if (!(v >= 0.0f && v <= 1.0f)) std::abort();
    std::vector<double> stored;
    for (size_t i = 0; i < plain.px.size(); i += 4)
        for (int c = 0; c < channels; ++c)
            stored.push_back(std::clamp(double(plain.px[i + size_t(c)]), 0.0, 1.0));
    const std::vector<double> want =
        KivFixture_ToSrgb(std::vector<uint8_t>(icc, icc + iccSize), stored, channels);
    if (want.empty()) return 0; // Little CMS does not convert it either
    // Only profiles that describe a device are taken (a link or abstract profile is not one).
    if (iccSize >= 24) {
        const auto sig = [&](size_t at) {
            return std::string(reinterpret_cast<const char*>(icc + at), 4);
        };
        const std::string kind = sig(12), pcs = sig(20);
        if (kind == "link" || kind == "abst" || kind == "nmcl" || (pcs != "XYZ " && pcs != "Lab "))
            return 0;
    }
    for (size_t i = 0; i < want.size(); ++i) {
        const size_t pixel = i / 3;
        if (depth == 2 && pixel * size_t(channels) >= n - 6) continue; // not numbers as stored
        const double got = std::clamp(double(tagged.px[pixel * 4 + i % 3]), 0.0, 1.0);
        if (std::isfinite(want[i]) && std::fabs(got - want[i]) > 1 / 255.0) std::abort();
    }
    return 0;
}
