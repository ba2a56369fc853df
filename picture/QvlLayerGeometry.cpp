// Layer geometry: area-average resampling, quarter turns, mirroring, scrolling with wrap and
// canvas margins. Each works on the whole buffer in any pixel format unless it says so.
#include "picture/QvlLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// ---- Resampling -------------------------------------------------------------------------

// The source pixels each target pixel of one axis covers, with their overlap lengths.
struct ResampleAxis {
    std::vector<int32_t> first, count;
    std::vector<uint32_t> at; // index of a target pixel's first weight
    std::vector<double> weight;
    double step = 0;
};

// Box edges fall between pixels: x0 is the previous box's x1, x1 = min(src, x0 + src / dst).
ResampleAxis BuildAxis(int32_t src, int32_t dst) {
    ResampleAxis a;
    a.step = double(src) / double(dst);
    double x0 = 0;
    for (int32_t i = 0; i < dst; ++i) {
        const double x1 = std::min(double(src), x0 + a.step);
        const int32_t c0 = int32_t(std::floor(x0));
        const int32_t c1 = std::min(src, int32_t(std::ceil(x1)));
        a.first.push_back(c0);
        a.at.push_back(uint32_t(a.weight.size()));
        for (int32_t c = c0; c < c1; ++c)
            a.weight.push_back(std::min(double(c + 1), x1) - std::max(double(c), x0));
        a.count.push_back(int32_t(a.weight.size() - a.at.back()));
        x0 = x1;
    }
    return a;
}

// Resamples a float buffer of `comps` components (1 or 4) into dst, which may be src itself
// when the layer does not grow: a target pixel never lies after the source area it reads,
// and every target pixel is computed whole before it is written.
void ResampleFloats(const float* src, float* dst, int32_t w, int32_t h, int32_t nw, int32_t nh,
                    int32_t comps) {
    const ResampleAxis ax = BuildAxis(w, nw), ay = BuildAxis(h, nh);
    const double boxArea = ax.step * ay.step;
    for (int32_t j = 0; j < nh; ++j) {
        for (int32_t i = 0; i < nw; ++i) {
            double s[4] = {0, 0, 0, 0};
            for (int32_t r = 0; r < ay.count[j]; ++r) {
                const double wy = ay.weight[ay.at[j] + r];
                const float* row = src + (uint64_t(ay.first[j] + r) * w + ax.first[i]) * comps;
                for (int32_t c = 0; c < ax.count[i]; ++c) {
                    const double area = wy * ax.weight[ax.at[i] + c];
                    const float* p = row + uint64_t(c) * comps;
                    if (comps == 1) {
                        s[0] += p[0] * area;
                        continue;
                    }
                    const double q = p[3] * area;
                    s[0] += p[0] * q;
                    s[1] += p[1] * q;
                    s[2] += p[2] * q;
                    s[3] += q;
                }
            }
            float* out = dst + (uint64_t(j) * nw + i) * comps;
            if (comps == 1) {
                out[0] = float(s[0] / boxArea);
                continue;
            }
            const bool weighted = s[3] > 0;
            for (int k = 0; k < 3; ++k) out[k] = float(weighted ? s[k] / s[3] : s[k]);
            out[3] = float(s[3] / boxArea);
        }
    }
}

void ResampleLayer(c_QvlLayer* l, int32_t nw, int32_t nh) {
    if (nw <= 0 || nh <= 0) return;
    if (!l->pixels) {
        l->width = nw;
        l->height = nh;
        return;
    }
    if (l->bytesPerComponent != 4 || !l->HoldsBuffer(l->pixels)) return;
    const int32_t comps = l->components;
    const uint64_t bytes = uint64_t(nw) * uint64_t(nh) * uint64_t(comps) * 4;
    if (bytes > kKivHandleMaxSize) return;
    const bool inPlace = nw <= l->width && nh <= l->height;
    if (inPlace) {
        float* p = KivHandle_Ptr<float>(l->pixels);
        ResampleFloats(p, p, l->width, l->height, nw, nh, comps);
        KivHandle_Resize(l->pixels, uint32_t(bytes));
    } else {
        KivHandle fresh = KivHandle_Alloc(uint32_t(bytes));
        if (!fresh) return;
        ResampleFloats(KivHandle_Ptr<float>(l->pixels), KivHandle_Ptr<float>(fresh), l->width,
                       l->height, nw, nh, comps);
        KivHandle_Free(&l->pixels);
        l->pixels = fresh;
    }
    l->width = nw;
    l->height = nh;
}

// ---- Pixel moves in any format ----------------------------------------------------------

// Copies pixel `from` of src to pixel `to` of dst for every pixel, with `map` giving the
// source index of each target index; specialised for the common pixel sizes.
template <size_t N, typename Map>
void MovePixelsSized(const uint8_t* src, uint8_t* dst, uint64_t count, Map map) {
    for (uint64_t t = 0; t < count; ++t) std::memcpy(dst + t * N, src + map(t) * N, N);
}

template <typename Map>
void MovePixels(const uint8_t* src, uint8_t* dst, uint64_t count, uint64_t px, Map map) {
    switch (px) {
    case 1:
        return MovePixelsSized<1>(src, dst, count, map);
    case 4:
        return MovePixelsSized<4>(src, dst, count, map);
    case 16:
        return MovePixelsSized<16>(src, dst, count, map);
    default:
        for (uint64_t t = 0; t < count; ++t) std::memcpy(dst + t * px, src + map(t) * px, px);
    }
}

// A new buffer of the layer's byte size, or null.
KivHandle NewBufferLike(const c_QvlLayer* l) {
    const uint64_t bytes = l->BufferBytes();
    return bytes > 0 && bytes <= kKivHandleMaxSize ? KivHandle_Alloc(uint32_t(bytes)) : nullptr;
}

void ReplacePixels(c_QvlLayer* l, KivHandle fresh) {
    KivHandle_Free(&l->pixels);
    l->pixels = fresh;
    l->SetChanged(true);
}

void ReverseRow(uint8_t* row, int32_t w, uint64_t px) {
    uint8_t tmp[16];
    for (int32_t a = 0, b = w - 1; a < b; ++a, --b) {
        uint8_t* pa = row + uint64_t(a) * px;
        uint8_t* pb = row + uint64_t(b) * px;
        if (px <= sizeof(tmp)) {
            std::memcpy(tmp, pa, px);
            std::memcpy(pa, pb, px);
            std::memcpy(pb, tmp, px);
        } else {
            std::swap_ranges(pa, pa + px, pb);
        }
    }
}

} // namespace

void c_QvlLayer_Gfx::Resample(int32_t w, int32_t h) {
    ResampleLayer(this, w, h);
}

void c_QvlLayer_MonoComp_NoType::Resample(int32_t w, int32_t h) {
    ResampleLayer(this, w, h);
}

void c_QvlLayer::ScaleTo(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    Resample(w, h);
    SetChanged(true);
}

bool c_QvlLayer::ScaleBy(double factorX, double factorY) {
    const double w = std::trunc(double(width) * factorX);
    const double h = std::trunc(double(height) * factorY);
    // Also refuses NaN factors: a layer is at least one pixel.
    if (!(w >= 1 && h >= 1 && w <= INT32_MAX && h <= INT32_MAX)) return false;
    ScaleTo(int32_t(w), int32_t(h));
    return true;
}

void c_QvlLayer::Turn(int32_t code) {
    code &= 3;
    if (code == 0 || !HoldsBuffer(pixels)) return;
    KivHandle fresh = NewBufferLike(this);
    if (!fresh) return;
    const uint64_t W = uint64_t(width), H = uint64_t(height);
    const uint64_t nw = code == 2 ? W : H; // the new width
    auto map = [&](uint64_t t) -> uint64_t {
        const uint64_t nx = t % nw, ny = t / nw;
        if (code == 1) return (H - 1 - nx) * W + ny; // new top row = old left column, upward
        if (code == 3) return nx * W + (W - 1 - ny); // new top row = old right column, downward
        return (H - 1 - ny) * W + (W - 1 - nx);
    };
    MovePixels(KivHandle_Ptr<uint8_t>(pixels), KivHandle_Ptr<uint8_t>(fresh), W * H,
               uint64_t(PixelBytes()), map);
    ReplacePixels(this, fresh);
    if (code != 2) std::swap(width, height);
}

void c_QvlLayer::Flip(int32_t bits) {
    if (!HoldsBuffer(pixels)) return;
    const uint64_t px = uint64_t(PixelBytes()), rowBytes = uint64_t(width) * px;
    uint8_t* p = KivHandle_Ptr<uint8_t>(pixels);
    if (bits & 1)
        for (int32_t y = 0; y < height; ++y) ReverseRow(p + uint64_t(y) * rowBytes, width, px);
    if (bits & 2)
        for (int32_t a = 0, b = height - 1; a < b; ++a, --b)
            std::swap_ranges(p + uint64_t(a) * rowBytes, p + uint64_t(a + 1) * rowBytes,
                             p + uint64_t(b) * rowBytes);
    SetChanged(true);
}

void c_QvlLayer::Scroll(int32_t dx, int32_t dy) {
    if (!HoldsBuffer(pixels)) return;
    KivHandle fresh = NewBufferLike(this);
    if (!fresh) return;
    const uint64_t px = uint64_t(PixelBytes()), rowBytes = uint64_t(width) * px;
    const int64_t sx = ((int64_t(dx) % width) + width) % width;
    const int64_t sy = ((int64_t(dy) % height) + height) % height;
    const uint8_t* src = KivHandle_Ptr<uint8_t>(pixels);
    uint8_t* dst = KivHandle_Ptr<uint8_t>(fresh);
    // Row y goes to row y + dy; within it, columns 0.. go to dx.., and the rest wraps to 0.
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* s = src + uint64_t(y) * rowBytes;
        uint8_t* d = dst + uint64_t((y + sy) % height) * rowBytes;
        const uint64_t head = uint64_t(width - sx) * px;
        std::memcpy(d + uint64_t(sx) * px, s, head);
        std::memcpy(d, s + head, uint64_t(sx) * px);
    }
    ReplacePixels(this, fresh);
}

bool c_QvlLayer::ChangeCanvas(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    const int64_t nw = int64_t(width) + left + right, nh = int64_t(height) + top + bottom;
    if (nw < 1 || nh < 1 || nw > INT32_MAX || nh > INT32_MAX) return false;
    const uint64_t px = uint64_t(PixelBytes());
    if (!HoldsBuffer(pixels)) {
        if (pixels) return false; // a buffer that is not the layer's size cannot be moved
        width = int32_t(nw);
        height = int32_t(nh);
        return true;
    }
    const uint64_t bytes = uint64_t(nw) * uint64_t(nh) * px;
    if (bytes > kKivHandleMaxSize) return false;
    KivHandle fresh = KivHandle_Alloc(uint32_t(bytes));
    if (!fresh) return false;
    uint8_t* dst = KivHandle_Ptr<uint8_t>(fresh);
    if (bytesPerComponent == 4 && components == 1) {
        float* f = KivHandle_Ptr<float>(fresh);
        std::fill(f, f + uint64_t(nw) * uint64_t(nh), *clearValue);
    } else {
        std::memset(dst, 0, bytes);
    }
    // Negative margins cut that many pixels on their side, positive ones add.
    const int64_t cutL = std::max(0, -left), cutT = std::max(0, -top);
    const int64_t keptW = int64_t(width) - cutL - std::max(0, -right);
    const int64_t keptH = int64_t(height) - cutT - std::max(0, -bottom);
    const int64_t toX = std::max(0, left), toY = std::max(0, top);
    const uint8_t* src = KivHandle_Ptr<uint8_t>(pixels);
    for (int64_t r = 0; keptW > 0 && r < keptH; ++r)
        std::memcpy(dst + (uint64_t(toY + r) * uint64_t(nw) + uint64_t(toX)) * px,
                    src + (uint64_t(cutT + r) * uint64_t(width) + uint64_t(cutL)) * px,
                    uint64_t(keptW) * px);
    ReplacePixels(this, fresh);
    width = int32_t(nw);
    height = int32_t(nh);
    return true;
}
