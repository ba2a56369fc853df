// The separable convolution the blurs use: every row, then every column, through the same
// weights. Each line is copied into the caller's scratch row before it is rewritten.
#include "picture/QvlLayer.h"

#include "picture/QvlWrap.h"

#include <algorithm>
#include <cstring>

namespace {

// One line of `count` pixels, `stride` pixels apart in the buffer.
struct Line {
    float* first;
    int64_t stride; // in pixels
    int32_t count;
};

// Tap k covers offset k - n/2; on a wrapping line it wraps, otherwise only taps inside count.
template <typename Pixel, typename Kernel>
void ConvolveLine(const Line& line, Pixel* scratch, int32_t n, const double* weights, bool wrap,
                  Kernel kernel) {
    Pixel* p = reinterpret_cast<Pixel*>(line.first);
    for (int32_t i = 0; i < line.count; ++i) scratch[i] = p[int64_t(i) * line.stride];
    const int32_t half = n / 2;
    for (int32_t i = 0; i < line.count; ++i) {
        auto tap = [&](auto&& use) {
            for (int32_t k = 0; k < n; ++k) {
                int64_t at = int64_t(i) + k - half;
                if (at < 0 || at >= line.count) {
                    if (!wrap) continue;
                    at = QvlWrap_Mod(at, line.count);
                }
                use(weights[k], scratch[at]);
            }
        };
        p[int64_t(i) * line.stride] = kernel(tap);
    }
}

// Mono: only positive values contribute; without wrap the sum is renormalised over the
// weights of the taps inside.
struct MonoKernel {
    bool wrap;
    template <typename Tap> float operator()(Tap tap) const {
        double sum = 0, inside = 0;
        tap([&](double w, float v) {
            inside += w;
            if (v > 0) sum += w * v;
        });
        if (wrap) return float(sum);
        return sum > 0 ? float(sum / inside) : 0.0f;
    }
};

// Colour: alpha-weighted colours; alpha is the weighted sum (renormalised without wrap).
struct ColourKernel {
    bool wrap;
    template <typename Tap> QvlRgbaPixel operator()(Tap tap) const {
        double r = 0, g = 0, b = 0, q = 0, inside = 0;
        tap([&](double w, const QvlRgbaPixel& p) {
            inside += w;
            if (!(p.a > 0)) return;
            const double wq = w * p.a;
            r += wq * p.r;
            g += wq * p.g;
            b += wq * p.b;
            q += wq;
        });
        if (!(q > 0)) return {0, 0, 0, 0};
        return {float(r / q), float(g / q), float(b / q), float(wrap ? q : q / inside)};
    }
};

template <typename Pixel, typename Kernel>
void Convolve(c_QvlLayer* l, int32_t n, const double* weights, KivHandle scratchRow, bool wrapX,
              bool wrapY) {
    const int32_t longest = std::max(l->width, l->height);
    if (n < 1 || !weights || l->bytesPerComponent != 4 || !l->HoldsBuffer(l->pixels)) return;
    if (KivHandle_GetSize(scratchRow) < uint64_t(longest) * sizeof(Pixel)) return;
    float* p = KivHandle_Ptr<float>(l->pixels);
    Pixel* scratch = KivHandle_Ptr<Pixel>(scratchRow);
    const int64_t comps = int64_t(sizeof(Pixel) / 4);
    const int64_t w = l->width;
    for (int32_t y = 0; y < l->height; ++y)
        ConvolveLine<Pixel>({p + y * w * comps, 1, l->width}, scratch, n, weights, wrapX,
                            Kernel{wrapX});
    for (int32_t x = 0; x < l->width; ++x)
        ConvolveLine<Pixel>({p + x * comps, w, l->height}, scratch, n, weights, wrapY,
                            Kernel{wrapY});
}

} // namespace

void c_QvlLayer_Gfx::SeparableFilter(int32_t n, const double* weights, KivHandle scratchRow,
                                     bool wrapX, bool wrapY) {
    if (components == 4)
        Convolve<QvlRgbaPixel, ColourKernel>(this, n, weights, scratchRow, wrapX, wrapY);
}

void c_QvlLayer_MonoComp_NoType::SeparableFilter(int32_t n, const double* weights,
                                                 KivHandle scratchRow, bool wrapX, bool wrapY) {
    if (components == 1) Convolve<float, MonoKernel>(this, n, weights, scratchRow, wrapX, wrapY);
}
