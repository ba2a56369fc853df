// The interface textures: "pg128.bin", eight 128 x 128 grey frames of one byte per pixel,
// and "Material128.JPG", seven 128 x 128 colour frames stacked from the top. Every pattern
// is built from functions whose periods divide 128, so each frame tiles without a seam.
#include "tools/ResGen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace resgen {

namespace {

constexpr int kSize = 128;
constexpr double kTau = 2 * std::numbers::pi;

// A value in 0..1 for each lattice point, wrapping at `period` points.
double Lattice(int x, int y, int period, uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Smoothly interpolated lattice noise over the frame, `period` cells across.
double Noise(double u, double v, int period, uint32_t seed) {
    const double x = u * period, y = v * period;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
    const double c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Octaves of noise, each twice as fine and half as strong: 0..1.
double Fbm(double u, double v, int period, int octaves, uint32_t seed) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * Noise(u, v, period << o, seed + uint32_t(o));
        total += weight;
        weight *= 0.5;
    }
    return sum / total;
}

using Pattern = std::function<double(double u, double v)>; // 0..1 over the unit square

// The grey frames the panels and frames are drawn with.
const Pattern kGreyFrames[8] = {
    [](double u, double v) { return 0.55 + 0.35 * Fbm(u, v, 4, 5, 11); },
    [](double u, double v) { // brushed
        return 0.5 + 0.4 * Fbm(u, v * 8, 2, 3, 12) * 0.6 + 0.4 * 0.4 * Noise(u, v, 64, 13);
    },
    [](double u, double v) { return 0.62 + 0.25 * Noise(u, v, 64, 14) + 0.1 * Noise(u, v, 8, 15); },
    [](double u, double v) { // marble
        return 0.55 + 0.35 * std::sin(kTau * (2 * u + v) + 6 * Fbm(u, v, 4, 4, 16));
    },
    [](double u, double v) { // soft bumps
        return 0.5 + 0.4 * std::sin(kTau * 4 * u) * std::sin(kTau * 4 * v) * 0.5 +
               0.2 * Fbm(u, v, 8, 3, 17);
    },
    [](double u, double v) { // woven
        const double warp = 0.5 + 0.5 * std::sin(kTau * 16 * u),
                     weft = 0.5 + 0.5 * std::sin(kTau * 16 * v);
        return 0.45 + 0.3 * (std::fmod(std::floor(u * 16) + std::floor(v * 16), 2) ? warp : weft) +
               0.15 * Noise(u, v, 32, 18);
    },
    [](double u, double v) { return 0.7 + 0.25 * Fbm(u, v, 2, 6, 19); }, // clouds
    [](double u, double v) {
        return 0.6 + 0.2 * std::sin(kTau * 8 * (u + v)) + 0.1 * Noise(u, v, 16, 20);
    },
};

struct Material {
    double dark[3], light[3];
    Pattern pattern;
};

// The colour frames of buttons and window frames; frame 0 is not used by the program.
const Material kMaterials[7] = {
    {{0.35, 0.35, 0.35},
     {0.65, 0.65, 0.65},
     [](double u, double v) { return Fbm(u, v, 4, 4, 31); }},
    {{0.10, 0.18, 0.34},
     {0.45, 0.60, 0.85}, // blue metal, brushed
     [](double u, double v) { return 0.7 * Fbm(u, v * 8, 2, 3, 32) + 0.3 * Noise(u, v, 64, 33); }},
    {{0.30, 0.16, 0.07},
     {0.70, 0.46, 0.24}, // wood grain
     [](double u, double v) {
         return 0.5 + 0.5 * std::sin(kTau * 6 * u + 5 * Fbm(u, v, 2, 4, 34));
     }},
    {{0.08, 0.28, 0.18},
     {0.55, 0.80, 0.62}, // green marble
     [](double u, double v) {
         return 0.5 + 0.5 * std::sin(kTau * (u + 2 * v) + 7 * Fbm(u, v, 4, 5, 35));
     }},
    {{0.38, 0.34, 0.28},
     {0.78, 0.73, 0.64}, // stone
     [](double u, double v) { return 0.6 * Fbm(u, v, 8, 4, 36) + 0.4 * Noise(u, v, 64, 37); }},
    {{0.35, 0.06, 0.05},
     {0.75, 0.25, 0.18}, // leather
     [](double u, double v) {
         return 0.6 * (1 - std::fabs(2 * Noise(u, v, 16, 38) - 1)) + 0.4 * Fbm(u, v, 4, 3, 39);
     }},
    {{0.18, 0.08, 0.30},
     {0.58, 0.40, 0.78}, // fabric
     [](double u, double v) {
         return 0.5 + 0.25 * std::sin(kTau * 32 * u) * std::sin(kTau * 32 * v) +
                0.25 * (Fbm(u, v, 8, 3, 40) - 0.5) * 2;
     }},
};

uint8_t Byte(double v) {
    return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

} // namespace

bool WriteTextures(const std::string& data) {
    std::vector<uint8_t> grey;
    grey.reserve(8 * kSize * kSize);
    for (const Pattern& p : kGreyFrames) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x)
                grey.push_back(Byte(p(double(x) / kSize, double(y) / kSize)));
        }
    }
    std::vector<uint8_t> rgb;
    rgb.reserve(7 * kSize * kSize * 3);
    for (const Material& m : kMaterials) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const double t =
                    std::clamp(m.pattern(double(x) / kSize, double(y) / kSize), 0.0, 1.0);
                for (int c = 0; c < 3; ++c)
                    rgb.push_back(Byte(m.dark[c] + (m.light[c] - m.dark[c]) * t));
            }
        }
    }
    return WriteBytes(data + "/pg128.bin", grey) &&
           WriteRgbJpeg(data + "/Material128.JPG", kSize, 7 * kSize, rgb);
}

} // namespace resgen
