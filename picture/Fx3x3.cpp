// 3x3 neighbourhood kernels. Every pixel whose eight neighbours exist without wrapping runs
// through a loop with fixed offsets and no tests; only the first and last row and column
// of the canvas look each neighbour up through the wrap rules.
#include "picture/FxBlur.h"
#include "picture/QvlMath.h"

#include <cmath>

namespace {

// Neighbour order: the row above left to right, left, right, the row below left to right.
constexpr int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr bool kDiagonal[8] = {true, false, true, false, false, true, false, true};

// Neighbours of an interior pixel: all present, at fixed offsets.
struct Offsets {
    ptrdiff_t d[8];
    explicit Offsets(int32_t cw) {
        for (int k = 0; k < 8; ++k) d[k] = ptrdiff_t(kDy[k]) * cw + kDx[k];
    }
};
struct Inside {
    static constexpr bool kBorder = false;
    size_t centre;
    const Offsets& o;
    static constexpr bool Has(int) { return true; }
    size_t At(int k) const { return size_t(ptrdiff_t(centre) + o.d[k]); }
};

// Neighbours of a border pixel: across a repeating edge from the opposite side, across any
// other edge absent.
struct Border {
    static constexpr bool kBorder = true;
    size_t index[8];
    bool present[8];
    size_t centre;
    Border(const QvlWrapPiece* p, int32_t x, int32_t y) {
        centre = size_t(y) * size_t(p->canvasWidth) + size_t(x);
        for (int k = 0; k < 8; ++k) {
            int32_t nx = x + kDx[k], ny = y + kDy[k];
            bool ok = true;
            if (nx < 0 || nx >= p->canvasWidth) {
                ok = p->wrapX;
                nx = nx < 0 ? p->canvasWidth - 1 : 0;
            }
            if (ny < 0 || ny >= p->canvasHeight) {
                ok = ok && p->wrapY;
                ny = ny < 0 ? p->canvasHeight - 1 : 0;
            }
            present[k] = ok;
            index[k] = size_t(ny) * size_t(p->canvasWidth) + size_t(nx);
        }
    }
    bool Has(int k) const { return present[k]; }
    size_t At(int k) const { return index[k]; }
};

// Runs rule(neighbours) over every pixel of the piece; single() on a 1 x 1 canvas. The
// interior of each row goes to interior(row start, first x, end x), which by default
// applies the rule with fixed offsets; the mono kernels pass a row loop of their own that
// reads the three rows directly, so that the compiler can vectorise it.
template <typename Rule, typename Single, typename Interior>
void Run3x3(const QvlWrapPiece* p, const Rule& rule, const Single& single,
            const Interior& interior) {
    const int32_t cw = p->canvasWidth, ch = p->canvasHeight;
    if (cw == 1 && ch == 1) {
        if (p->width > 0 && p->height > 0) single(size_t(0));
        return;
    }
    const int32_t x0 = p->x, x1 = p->x + p->width;
    const int32_t in0 = x0 > 1 ? x0 : 1, in1 = x1 < cw - 1 ? x1 : cw - 1;
    for (int32_t y = p->y; y < p->y + p->height; ++y) {
        if (y < 1 || y > ch - 2 || in0 >= in1) {
            for (int32_t x = x0; x < x1; ++x) rule(Border(p, x, y));
            continue;
        }
        for (int32_t x = x0; x < in0; ++x) rule(Border(p, x, y));
        interior(size_t(y) * size_t(cw), in0, in1);
        for (int32_t x = in1; x < x1; ++x) rule(Border(p, x, y));
    }
}

template <typename Rule, typename Single>
void Run3x3(const QvlWrapPiece* p, const Rule& rule, const Single& single) {
    const Offsets offsets(p->canvasWidth);
    Run3x3(p, rule, single, [&](size_t row, int32_t xa, int32_t xb) {
        for (int32_t x = xa; x < xb; ++x) rule(Inside{row + size_t(x), offsets});
    });
}

// The eight neighbours of x in the interior, in the kernels' order.
struct Rows {
    const float *up, *mid, *dn;
    Rows(const float* in, size_t row, int32_t cw)
        : up(in + row - cw), mid(in + row), dn(in + row + cw) {}
    float At(int k, int32_t x) const {
        const float* r = kDy[k] < 0 ? up : (kDy[k] > 0 ? dn : mid);
        return r[x + kDx[k]];
    }
};

struct Weights {
    double w[8];
    Weights() {
        const double diagonal = 1.0 / MathRootTable()[0];
        for (int k = 0; k < 8; ++k) w[k] = kDiagonal[k] ? diagonal : 1.0;
    }
};

// Alpha-weighted neighbour sums of the colour kernels.
struct ColourMean {
    double aw = 0, r = 0, g = 0, b = 0; // over the neighbours with alpha above 0
    template <typename N> ColourMean(const QvlRgbaPixel* in, const N& n, const Weights& wt) {
        for (int k = 0; k < 8; ++k) {
            if (!n.Has(k)) continue;
            const QvlRgbaPixel& q = in[n.At(k)];
            if (!(q.a > 0.0f)) continue;
            double a = double(q.a) * wt.w[k];
            aw += a;
            r += double(q.r) * a;
            g += double(q.g) * a;
            b += double(q.b) * a;
        }
    }
};

} // namespace

namespace {

// The frame of sharpen and Laplace: a centre with alpha 0 or below becomes clear; otherwise
// withMean(centre, mean R, G, B) when a neighbour has alpha above 0, else noMean(centre).
template <typename WithMean, typename NoMean, typename Single>
void ColourMeanKernel(const QvlWrapPiece* p, WithMean withMean, NoMean noMean, Single single) {
    const QvlRgbaPixel* in = p->source;
    QvlRgbaPixel* out = p->destination;
    const Weights wt;
    Run3x3(
        p,
        [&](const auto& n) {
            const QvlRgbaPixel c = in[n.centre];
            QvlRgbaPixel& o = out[n.centre];
            if (!(c.a > 0.0f)) {
                o = QvlRgbaPixel{0, 0, 0, 0};
                return;
            }
            const ColourMean m(in, n, wt);
            o = m.aw > 0 ? withMean(c, m.r / m.aw, m.g / m.aw, m.b / m.aw) : noMean(c);
        },
        [&](size_t i) { single(in[i], out[i]); });
}

} // namespace

void FxRow_Sharpen3x3(QvlWrapPiece* p, void* params) {
    const double k = static_cast<const FxSharpenParams*>(params)->intensity;
    const float lo = gQvlColourLow, hi = gQvlColourHigh;
    auto sharpen = [&](double c, double m) {
        return QvlClampToLimits(float((c - m) * k + m), lo, hi);
    };
    ColourMeanKernel(
        p,
        [&](const QvlRgbaPixel& c, double mr, double mg, double mb) {
            return QvlRgbaPixel{sharpen(c.r, mr), sharpen(c.g, mg), sharpen(c.b, mb), c.a};
        },
        [](const QvlRgbaPixel& c) { return c; },
        [](const QvlRgbaPixel&, QvlRgbaPixel& o) { o.a = 0.0f; });
}

void FxRow_Laplace3x3(QvlWrapPiece* p, void*) {
    ColourMeanKernel(
        p,
        [](const QvlRgbaPixel& c, double mr, double mg, double mb) {
            return QvlRgbaPixel{float(c.r - mr), float(c.g - mg), float(c.b - mb), c.a};
        },
        [](const QvlRgbaPixel& c) {
            return QvlRgbaPixel{0, 0, 0, c.a};
        },
        [](const QvlRgbaPixel& c, QvlRgbaPixel& o) {
            o = QvlRgbaPixel{0, 0, 0, c.a};
        });
}

void FxRow_EdgeStrengthToMono(QvlWrapPiece* p, void*) {
    const QvlRgbaPixel* in = p->source;
    float* out = p->aux;
    const Weights wt;
    Run3x3(
        p,
        [&](const auto& n) {
            const QvlRgbaPixel c = in[n.centre];
            double e = 0;
            if (c.a > 0.0f) {
                const ColourMean m(in, n, wt);
                if (m.aw > 0) {
                    double a = c.a;
                    e = std::fabs(c.r - m.r / m.aw) * a;
                    e = std::fmax(e, std::fabs(c.g - m.g / m.aw) * a);
                    e = std::fmax(e, std::fabs(c.b - m.b / m.aw) * a);
                }
            }
            double sa = 0, sw = 0;
            for (int k = 0; k < 8; ++k) {
                if (!n.Has(k)) continue;
                sa += double(in[n.At(k)].a) * wt.w[k];
                sw += wt.w[k];
            }
            const double d = std::fabs(double(c.a) - sa / sw);
            const float v = float(d > e ? d : e);
            // Only pixels off the canvas border are clamped.
            using N = std::decay_t<decltype(n)>;
            out[n.centre] = N::kBorder ? v : (v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v));
        },
        [&](size_t i) { out[i] = 0.0f; });
}

namespace {

template <typename Pick> void Extreme3x3(QvlWrapPiece* p, Pick better) {
    const float* in = p->mask;
    float* out = p->aux;
    const int32_t cw = p->canvasWidth;
    Run3x3(
        p,
        [&](const auto& n) {
            float m = in[n.centre];
            for (int k = 0; k < 8; ++k) {
                if (!n.Has(k)) continue;
                float v = in[n.At(k)];
                m = better(v, m) ? v : m;
            }
            out[n.centre] = m;
        },
        [&](size_t i) { out[i] = 0.0f; },
        [&](size_t row, int32_t xa, int32_t xb) {
            const Rows r(in, row, cw);
            float* o = out + row;
            for (int32_t x = xa; x < xb; ++x) {
                float m = r.mid[x];
#pragma GCC unroll 8
                for (int k = 0; k < 8; ++k) {
                    float v = r.At(k, x);
                    m = better(v, m) ? v : m;
                }
                o[x] = m;
            }
        });
}

} // namespace

void FxRow_Max3x3Mono(QvlWrapPiece* p, void*) {
    Extreme3x3(p, [](float v, float m) { return v > m; });
}

void FxRow_Min3x3Mono(QvlWrapPiece* p, void*) {
    Extreme3x3(p, [](float v, float m) { return v < m; });
}

void FxRow_MeanOfHigherNeighboursMono(QvlWrapPiece* p, void*) {
    const float* in = p->mask;
    float* out = p->aux;
    const int32_t cw = p->canvasWidth;
    const Weights wt;
    Run3x3(
        p,
        [&](const auto& n) {
            const float c = in[n.centre];
            double s = 0, sw = 0;
            for (int k = 0; k < 8; ++k) {
                if (!n.Has(k)) continue;
                float v = in[n.At(k)];
                if (!(v > c)) continue;
                s += double(v) * wt.w[k];
                sw += wt.w[k];
            }
            out[n.centre] = sw > 0 ? float(s / sw) : c;
        },
        [&](size_t i) { out[i] = 0.0f; },
        [&](size_t row, int32_t xa, int32_t xb) {
            const Rows r(in, row, cw);
            float* o = out + row;
            for (int32_t x = xa; x < xb; ++x) {
                const float c = r.mid[x];
                // Adding +0.0 for a neighbour that is not higher changes no sum (none can
                // be -0.0), so this is the rule's result without a branch.
                double s = 0, sw = 0;
#pragma GCC unroll 8
                for (int k = 0; k < 8; ++k) {
                    float v = r.At(k, x);
                    bool higher = v > c;
                    s += higher ? double(v) * wt.w[k] : 0.0;
                    sw += higher ? wt.w[k] : 0.0;
                }
                o[x] = sw > 0 ? float(s / sw) : c;
            }
        });
}

void FxRow_Blur3x3Mono(QvlWrapPiece* p, void*) {
    const float* in = p->mask;
    float* out = p->aux;
    const int32_t cw = p->canvasWidth;
    const Weights wt;
    // Inside the canvas every neighbour counts: the divisor is the same for every pixel.
    double insideWeights = 0;
    for (int k = 0; k < 8; ++k) insideWeights += wt.w[k];
    const double insideDivisor = 1.0 + insideWeights;
    Run3x3(
        p,
        [&](const auto& n) {
            double s = 0, sw = 0;
            for (int k = 0; k < 8; ++k) {
                if (!n.Has(k)) continue;
                s += double(in[n.At(k)]) * wt.w[k];
                sw += wt.w[k];
            }
            out[n.centre] = float((double(in[n.centre]) + s) / (1.0 + sw));
        },
        [&](size_t i) { out[i] = 0.0f; },
        [&](size_t row, int32_t xa, int32_t xb) {
            const Rows r(in, row, cw);
            float* o = out + row;
            for (int32_t x = xa; x < xb; ++x) {
                double s = 0;
#pragma GCC unroll 8
                for (int k = 0; k < 8; ++k) s += double(r.At(k, x)) * wt.w[k];
                o[x] = float((double(r.mid[x]) + s) / insideDivisor);
            }
        });
}
