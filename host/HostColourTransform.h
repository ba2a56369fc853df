// The conversion object behind FindColourTransform, shared by the files that make one.
#pragma once

#include "host/HostColour.h"

#include <lcms2.h>

#include <cstdint>
#include <memory>

namespace kivhost {

class ColourTransform {
public:
    virtual ~ColourTransform() = default;
    // Converts n pixels of one row in place; levels: every sample is a whole 8-bit level.
    virtual void Run(float* rgba, int64_t n, bool levels) const = 0;
    // The same from n pixels of 8-bit samples, laid out as SampleRow says, into float RGBA.
    virtual void RunSamples(const uint8_t* samples, int channels, float* rgba, int64_t n) const {
        const uint8_t* s = samples;
        for (int64_t i = 0; i < n; ++i, s += channels) {
            float* p = rgba + i * 4;
            const float r = s[0] * kByteScale, g = s[channels > 1 ? 1 : 0] * kByteScale,
                        b = s[channels > 1 ? 2 : 0] * kByteScale;
            const float last = channels == 4 ? s[3] * kByteScale : 1.0f; // CMYK: the black
            p[0] = r, p[1] = g, p[2] = b, p[3] = last;
        }
        Run(rgba, n, true);
    }
    // Whether whole 8-bit levels are read from the conversion's own tables or grid.
    virtual bool ReadsLevelsFromTables() const { return true; }
};

// A Little CMS object freed with the scope.
template <typename T, auto Free> struct Owned {
    T h;
    explicit Owned(T object) : h(object) {}
    ~Owned() {
        if (h) Free(h);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

// Any profile of the model into sRGB (relative colorimetric) through Little CMS, made in
// context; null when Little CMS cannot convert it.
std::unique_ptr<ColourTransform> MakeLibraryTransform(cmsContext context, cmsHPROFILE source,
                                                      cmsHPROFILE srgb, ColourModel model);

} // namespace kivhost
