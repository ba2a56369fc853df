// An encoded image read through the host codecs the way the engine reads it: probe, then
// decode into zeroed float RGBA.
#pragma once

#include "host/HostImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Decoded {
    bool ok = false;
    int32_t w = 0, h = 0;
    std::vector<float> px;
    const float* At(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

inline Decoded Read(const std::vector<uint8_t>& file) {
    Decoded d;
    if (!KivHost_ProbeImage(file.data(), file.size(), &d.w, &d.h)) return d;
    d.px.assign(size_t(d.w) * d.h * 4, 0.0f);
    d.ok = KivHost_DecodeImage(file.data(), file.size(), d.w, d.h, d.px.data());
    return d;
}
