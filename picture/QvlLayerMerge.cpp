// Compositing: each layer merges itself into a free-standing colour layer, the composite,
// over the window its builder set; colour layers through opacity and blend mode, mono layers
// through what their kind does to composite rows (the wax tint, a filter).
#include "picture/QvlLayer.h"

#include "picture/QvlBlend.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"

#include <algorithm>
#include <cstring>
#include <vector>

// ---- Stored rect and overlap ------------------------------------------------------------

void c_QvlLayer::SetStoredRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (packed) return;
    storedX = x;
    storedY = y;
    storedWidth = w;
    storedHeight = h;
}

void c_QvlLayer::GetStoredRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const {
    const bool stored = !pic || packed;
    *x = stored ? storedX : dataX;
    *y = stored ? storedY : dataY;
    *w = stored ? storedWidth : width;
    *h = stored ? storedHeight : height;
}

bool c_QvlLayer::GetMergeOverlap(c_QvlLayer* target, QvlMergeOverlap* out) {
    RefreshThumbnail();
    UploadThumbnail();
    int32_t tx, ty, tw, th;
    target->GetStoredRect(&tx, &ty, &tw, &th);
    // The window is also clipped to the target's buffer, so a window larger than the buffer
    // never writes outside it.
    const int64_t left = std::max<int64_t>({dataX, tx, target->dataX});
    const int64_t top = std::max<int64_t>({dataY, ty, target->dataY});
    const int64_t right = std::min<int64_t>(
        {int64_t(dataX) + width, int64_t(tx) + tw, int64_t(target->dataX) + target->width});
    const int64_t bottom = std::min<int64_t>(
        {int64_t(dataY) + height, int64_t(ty) + th, int64_t(target->dataY) + target->height});
    if (right - left <= 0 || bottom - top <= 0) return false;
    out->column = int32_t(left - dataX);
    out->row = int32_t(top - dataY);
    out->targetIndex = (left - target->dataX) + (top - target->dataY) * int64_t(target->width);
    out->width = int32_t(right - left);
    out->height = int32_t(bottom - top);
    out->layerGap = width - out->width;
    out->targetGap = target->width - out->width;
    return true;
}

// ---- Colour layers ----------------------------------------------------------------------

namespace {

bool IsFloatColour(const c_QvlLayer* l) {
    return l->bytesPerComponent == 4 && l->components == 4 && l->HoldsBuffer(l->pixels);
}

// Asks for the pixels 1 KB ahead. The per-pixel division keeps too few loads in flight for
// the hardware to stream two layers at full speed; with this a merge runs at about twice the
// speed of one that waits. A prefetch never faults, and the address is an integer sum, so
// nothing forms a pointer past the end of a buffer.
inline void PrefetchAhead(const QvlRgbaPixel* s, const QvlRgbaPixel* d) {
    constexpr uintptr_t kAhead = 64 * sizeof(QvlRgbaPixel);
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(s) + kAhead));
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(d) + kAhead), 1);
}

// Calls fn(layer pixel, target pixel) over the overlap, row by row.
template <typename Fn>
void ForOverlap(const QvlRgbaPixel* s, QvlRgbaPixel* d, const QvlMergeOverlap& o, Fn fn) {
    for (int32_t r = 0; r < o.height; ++r, s += o.layerGap, d += o.targetGap)
        for (int32_t i = 0; i < o.width; ++i, ++s, ++d) {
            PrefetchAhead(s, d);
            fn(*s, *d);
        }
}

// The loops below compute every pixel and select the result, so that they vectorise; a pixel
// the rule leaves alone keeps its old value exactly, whatever the arithmetic gave.

// Straight-alpha over with weight e = opacity x alpha.
void MergeNormal(const QvlRgbaPixel* s, QvlRgbaPixel* d, const QvlMergeOverlap& o, float op) {
    ForOverlap(s, d, o, [op](const QvlRgbaPixel& S, QvlRgbaPixel& D) {
        const float e = op * S.a;
        const bool on = e > 0.0f;
        const float a = (1.0f - e) * D.a + e;
        const float k = e / a;
        D.r = on ? k * S.r + (1.0f - k) * D.r : D.r;
        D.g = on ? k * S.g + (1.0f - k) * D.g : D.g;
        D.b = on ? k * S.b + (1.0f - k) * D.b : D.b;
        D.a = on ? a : D.a;
    });
}

void MergeMultiply(const QvlRgbaPixel* s, QvlRgbaPixel* d, const QvlMergeOverlap& o, float op) {
    ForOverlap(s, d, o, [op](const QvlRgbaPixel& S, QvlRgbaPixel& D) {
        const float e = op * S.a;
        const bool on = e > 0.0f && D.a > 0.0f;
        D.r = on ? e * (S.r * D.r) + (1.0f - e) * D.r : D.r;
        D.g = on ? e * (S.g * D.g) + (1.0f - e) * D.g : D.g;
        D.b = on ? e * (S.b * D.b) + (1.0f - e) * D.b : D.b;
    });
}

// A mode without a merge form (the HSL modes) through its row kernel, a block of a row at a time:
// the block of the layer is copied into a small buffer that stays in the first-level cache, blended
// there against the target and mixed into it at once, so that each row is read and written in one
// pass. Where the target is transparent nothing is painted.
void MergeKernel(const QvlRgbaPixel* s, QvlRgbaPixel* d, const QvlMergeOverlap& o, float op,
                 QvlBlendRowKernel kernel) {
    constexpr int32_t kBlock = 128;
    QvlRgbaPixel block[kBlock];
    for (int32_t r = 0; r < o.height; ++r, s += o.width + o.layerGap, d += o.width + o.targetGap)
        for (int32_t x = 0; x < o.width; x += kBlock) {
            const int32_t n = std::min(kBlock, o.width - x);
            const QvlRgbaPixel* S = s + x;
            QvlRgbaPixel* T = d + x;
            std::memcpy(block, S, size_t(n) * sizeof(QvlRgbaPixel));
            kernel(&T->r, &block[0].r, n);
            for (int32_t i = 0; i < n; ++i) {
                QvlRgbaPixel& D = T[i];
                const float e = op * S[i].a;
                const bool on = e > 0.0f && D.a > 0.0f;
                D.r = on ? e * block[i].r + (1.0f - e) * D.r : D.r;
                D.g = on ? e * block[i].g + (1.0f - e) * D.g : D.g;
                D.b = on ? e * block[i].b + (1.0f - e) * D.b : D.b;
            }
        }
}

// Runs merge(layer rows, target rows, overlap) over horizontal bands of the overlap on the
// worker pool; each band's rows are its own.
template <typename Merge>
void InBands(const QvlRgbaPixel* s, QvlRgbaPixel* d, const QvlMergeOverlap& o, Merge merge) {
    QvlPool_ForEachBand(o.height, o.width, [&](int64_t r0, int64_t r1) {
        QvlMergeOverlap band = o;
        band.height = int32_t(r1 - r0);
        merge(s + r0 * (int64_t(o.width) + o.layerGap), d + r0 * (int64_t(o.width) + o.targetGap),
              band);
    });
}

// The first colour layer of a fresh composite: Normal copies it in; another mode blends it
// against the paper colour (black for a layer of no picture), with alpha e.
void MergeFirst(const c_QvlLayer* l, const QvlRgbaPixel* s, QvlRgbaPixel* d,
                const QvlMergeOverlap& o, float op, bool normal) {
    if (normal) {
        ForOverlap(s, d, o, [op](const QvlRgbaPixel& S, QvlRgbaPixel& D) {
            const float e = op * S.a;
            const bool on = e > 0.0f;
            D.r = on ? S.r : D.r;
            D.g = on ? S.g : D.g;
            D.b = on ? S.b : D.b;
            D.a = on ? e : D.a;
        });
        return;
    }
    const c_QvlPic* pic = l->pic;
    const float pr = pic ? pic->paperR : 0.0f, pg = pic ? pic->paperG : 0.0f,
                pb = pic ? pic->paperB : 0.0f;
    const QvlBlendKernel kernel = GetBlendKernel(l->blendMode);
    ForOverlap(s, d, o, [&](const QvlRgbaPixel& S, QvlRgbaPixel& D) {
        const float e = op * S.a;
        if (e > 0.0f) D = {pr, pg, pb, e};
        if (!kernel || !(D.a > 0.0f)) return;
        float r = S.r, g = S.g, b = S.b;
        kernel(pr, pg, pb, r, g, b);
        D.r = r;
        D.g = g;
        D.b = b;
    });
}

} // namespace

void c_QvlLayer_Gfx::MergeInto(c_QvlLayer* target) {
    if (!target || target == this || IsHidden() || !IsFloatColour(this) || !IsFloatColour(target))
        return;
    QvlMergeOverlap o;
    if (!GetMergeOverlap(target, &o)) return;
    const float op = float(opacity) / 100.0f;
    const QvlRgbaPixel* s = KivHandle_Ptr<QvlRgbaPixel>(pixels) + o.column + int64_t(o.row) * width;
    QvlRgbaPixel* d = KivHandle_Ptr<QvlRgbaPixel>(target->pixels) + o.targetIndex;
    const bool normal = !blendOn || blendMode == 0;
    if (target->visible != 1) {
        InBands(s, d, o, [&](const QvlRgbaPixel* S, QvlRgbaPixel* D, const QvlMergeOverlap& b) {
            MergeFirst(this, S, D, b, op, normal);
        });
        target->visible = 1;
        target->headerChanged = 1;
    } else if (normal) {
        InBands(s, d, o, [&](const QvlRgbaPixel* S, QvlRgbaPixel* D, const QvlMergeOverlap& b) {
            MergeNormal(S, D, b, op);
        });
    } else if (blendMode == 3) {
        InBands(s, d, o, [&](const QvlRgbaPixel* S, QvlRgbaPixel* D, const QvlMergeOverlap& b) {
            MergeMultiply(S, D, b, op);
        });
    } else if (const QvlBlendMergeRowKernel merge = GetBlendMergeRowKernel(blendMode)) {
        InBands(s, d, o, [&](const QvlRgbaPixel* S, QvlRgbaPixel* D, const QvlMergeOverlap& b) {
            for (int32_t r = 0; r < b.height; ++r)
                merge(&D[r * int64_t(o.width + o.targetGap)].r,
                      &S[r * int64_t(o.width + o.layerGap)].r, o.width, op);
        });
    } else if (const QvlBlendRowKernel kernel = GetBlendRowKernel(blendMode)) {
        InBands(s, d, o, [&](const QvlRgbaPixel* S, QvlRgbaPixel* D, const QvlMergeOverlap& b) {
            MergeKernel(S, D, b, op, kernel);
        });
    }
}

// ---- Mono layers ------------------------------------------------------------------------

void c_QvlLayer_MonoComp_NoType::MergeInto(c_QvlLayer* target) {
    const float op = float(opacity) / 100.0f;
    if (!target || IsHidden() || !(op > 0.0f) || !IsFloatColour(target)) return;
    QvlMergeOverlap o;
    const bool overlap = GetMergeOverlap(target, &o);
    QvlRgbaPixel* t = KivHandle_Ptr<QvlRgbaPixel>(target->pixels);
    const bool own = bytesPerComponent == 4 && components == 1 && HoldsBuffer(pixels);
    if (overlap) {
        const float* values =
            own ? KivHandle_Ptr<float>(pixels) + o.column + int64_t(o.row) * width : nullptr;
        ApplyToRgbaRows(t + o.targetIndex, o.targetGap, values, own ? o.layerGap : 0, o.width,
                        o.height, op);
    }
    if (!own || !packed) return;
    const bool matters = neutralIsOne ? background < 1.0f : background > 0.0f;
    if (!matters) return;
    const int32_t TW = target->width, TH = target->height;
    if (!overlap) {
        ApplyToRgbaRows(t, 0, nullptr, 0, TW, TH, op);
        return;
    }
    // The background covers the target outside the data rect: the rows above and below it
    // over the whole width, and beside it in its rows.
    auto clampTo = [](int64_t v, int32_t hi) { return int32_t(std::clamp<int64_t>(v, 0, hi)); };
    const int32_t top = clampTo(int64_t(dataY) - target->dataY, TH);
    const int32_t bottom = clampTo(int64_t(dataY) + height - target->dataY, TH);
    const int32_t left = clampTo(int64_t(dataX) - target->dataX, TW);
    const int32_t right = clampTo(int64_t(dataX) + width - target->dataX, TW);
    auto run = [&](int32_t x, int32_t y, int32_t w, int32_t rows) {
        if (w > 0 && rows > 0)
            ApplyToRgbaRows(t + x + int64_t(y) * TW, TW - w, nullptr, 0, w, rows, op);
    };
    run(0, 0, TW, top);
    run(0, bottom, TW, TH - bottom);
    run(0, top, left, bottom - top);
    run(right, top, TW - right, bottom - top);
}

// Lays orange (1.0, 0.7, 0.0) with weight w = 1 - (1 - v) x opacity over the composite:
// full orange where the wax is 1 (protected), 1 - weight where it is 0.
void c_QvlLayer_Wax::ApplyToRgbaRows(QvlRgbaPixel* target, int32_t targetGap, const float* own,
                                     int32_t ownGap, int32_t w, int32_t rows, float weight) {
    const float background_ = background;
    QvlForEachRowBand(target, targetGap, own, ownGap, w, rows,
                      [&](QvlRgbaPixel* t, const float* v, int32_t n) {
                          for (int32_t r = 0; r < n; ++r) {
                              for (int32_t i = 0; i < w; ++i, ++t) {
                                  const float x = v ? *v++ : background_;
                                  const float wt = 1.0f - (1.0f - x) * weight;
                                  const float a = wt + t->a * (1.0f - wt);
                                  if (a > 0.0f) {
                                      const float k = wt / a;
                                      t->r = t->r + (1.0f - t->r) * k;
                                      t->g = t->g + (0.7f - t->g) * k;
                                      t->b = t->b - t->b * k;
                                  }
                                  t->a = a;
                              }
                              t += targetGap;
                              if (v) v += ownGap;
                          }
                      });
}
