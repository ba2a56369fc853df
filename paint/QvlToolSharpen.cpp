// The sharpen kernel. Rows away from the canvas edges take their neighbours straight from
// the backup; edge rows and columns go through the wrap rules. Both add the neighbours in
// the same order, so the two paths give the same bits.
#include "paint/QvlToolSharpen.h"

#include "paint/QvlDab.h"
#include "picture/QvlSpan.h"

namespace {

constexpr float kSqrt2 = 1.41421356237309504880f;

// The eight neighbours: left, right, above, below, then the corners above-left, above-right,
// below-left, below-right; null for one beyond a canvas edge that does not wrap.
struct Neighbours {
    const QvlRgbaPixel* n[8];
};

// The canvas the kernel reads its neighbours from.
struct Canvas {
    const QvlRgbaPixel* backup;
    int32_t w, h;
    bool wrapX, wrapY;

    // The column or row index on the canvas, -1 when it lies beyond a non-wrapping edge.
    static int32_t Along(int32_t v, int32_t size, bool wrap) {
        if (v >= 0 && v < size) return v;
        if (!wrap) return -1;
        return v < 0 ? v + size : v - size;
    }
    Neighbours At(int32_t x, int32_t y) const {
        const int32_t xl = Along(x - 1, w, wrapX), xr = Along(x + 1, w, wrapX);
        const int32_t ya = Along(y - 1, h, wrapY), yb = Along(y + 1, h, wrapY);
        auto px = [&](int32_t cx, int32_t cy) -> const QvlRgbaPixel* {
            return cx < 0 || cy < 0 ? nullptr : backup + int64_t(cy) * w + cx;
        };
        return {{px(xl, y), px(xr, y), px(x, ya), px(x, yb), px(xl, ya), px(xr, ya), px(xl, yb),
                 px(xr, yb)}};
    }
    Neighbours Inside(const QvlRgbaPixel* p) const {
        return {{p - 1, p + 1, p - w, p + w, p - w - 1, p - w + 1, p + w - 1, p + w + 1}};
    }
};

// The sharpened pixel, or false when no neighbour has any alpha.
inline bool Sharpened(const QvlRgbaPixel& o, const Neighbours& nb, float c, QvlRgbaPixel* out) {
    float r = 0, g = 0, b = 0, total = 0;
    for (int32_t k = 0; k < 8; ++k) {
        const QvlRgbaPixel* p = nb.n[k];
        if (!p || !(p->a > 0.0f)) continue;
        const float wt = k < 4 ? p->a : p->a / kSqrt2;
        r += wt * p->r, g += wt * p->g, b += wt * p->b, total += wt;
    }
    if (!(total > 0.0f)) return false;
    const float f = 1.0f + 50.0f * c * c;
    const float lo = gQvlColourLow, hi = gQvlColourHigh;
    const float mr = r / total, mg = g / total, mb = b / total;
    out->r = QvlClampToLimits(mr + (o.r - mr) * f, lo, hi);
    out->g = QvlClampToLimits(mg + (o.g - mg) * f, lo, hi);
    out->b = QvlClampToLimits(mb + (o.b - mb) * f, lo, hi);
    return true;
}

} // namespace

cQvl_Tool_Sharpen::cQvl_Tool_Sharpen() {
    id = 21;
    name = "Sharpen";
    usesPaint = 0;
    complementId = 12;
}

void cQvl_Tool_Sharpen::PixelKernel(QvlDabRecord* dab) {
    const QvlStrokeContext* ctx = dab->context;
    if (!ctx || !ctx->backup) return;
    const Canvas cv = {reinterpret_cast<const QvlRgbaPixel*>(ctx->backup), ctx->width, ctx->height,
                       ctx->wrapX != 0, ctx->wrapY != 0};
    int32_t y = dab->pieceY;
    QvlDab_ForEachRow(dab, [&](QvlRgbaPixel* l, const QvlRgbaPixel* o, const float* cov,
                               const float*, float* map, QvlRgbaPixel*, int32_t n) {
        const bool innerRow = y > 0 && y < cv.h - 1;
        for (int32_t i = 0; i < n; ++i) {
            const float c = cov[i];
            if (!(c > map[i])) continue;
            map[i] = c;
            if (!(o[i].a > 0.0f)) continue;
            const int32_t x = dab->pieceX + i;
            const bool inside = innerRow && x > 0 && x < cv.w - 1;
            QvlRgbaPixel s = l[i];
            if (Sharpened(o[i], inside ? cv.Inside(o + i) : cv.At(x, y), c, &s)) l[i] = s;
        }
        ++y;
    });
}
