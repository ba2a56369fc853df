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
    const bool overlap = right - left > 0 && bottom - top > 0;
    if (overlap) {
        out->column = int32_t(left - dataX);
        out->row = int32_t(top - dataY);
        out->targetIndex = (left - target->dataX) + (top - target->dataY) * int64_t(target->width);
        out->width = int32_t(right - left);
        out->height = int32_t(bottom - top);
        out->layerGap = width - out->width;
        out->targetGap = target->width - out->width;
    }
    // What is merged is what may have changed since the last merge.
    if (overlap)
        RefreshThumbnailIn(out->column, out->row, out->width, out->height);
    else
        RefreshThumbnailIn(0, 0, 0, 0);
    UploadThumbnail();
    return overlap;
}

// ---- Colour layers ----------------------------------------------------------------------

namespace {

bool IsFloatColour(const c_QvlLayer* l) {
    return l->bytesPerComponent == 4 && l->components == 4 && l->HoldsBuffer(l->pixels);
}

// The loops below compute every pixel and select the result, so that they vectorise; a pixel
// the rule leaves alone keeps its old value exactly, whatever the arithmetic gave.
struct FirstNormal { // the first layer of a fresh composite, copied in with alpha e
    static void Pixel(QvlRgbaPixel& D, const QvlRgbaPixel& S, float op) {
        const float e = op * S.a;
        const bool on = e > 0.0f;
        D.r = on ? S.r : D.r;
        D.g = on ? S.g : D.g;
        D.b = on ? S.b : D.b;
        D.a = on ? e : D.a;
    }
};
struct Normal { // straight-alpha over with weight e = opacity x alpha
    static void Pixel(QvlRgbaPixel& D, const QvlRgbaPixel& S, float op) {
        const float e = op * S.a;
        const bool on = e > 0.0f;
        const float a = (1.0f - e) * D.a + e;
        const float k = e / a;
        D.r = on ? k * S.r + (1.0f - k) * D.r : D.r;
        D.g = on ? k * S.g + (1.0f - k) * D.g : D.g;
        D.b = on ? k * S.b + (1.0f - k) * D.b : D.b;
        D.a = on ? a : D.a;
    }
};

// n pixels of a target row d and a layer row s; the blend modes' merge forms have the
// same shape (QvlBlendMergeRowKernel).
template <class Rule> void RowOf(float* d, const float* s, int32_t n, float op) {
    QvlRgbaPixel* D = reinterpret_cast<QvlRgbaPixel*>(d);
    const QvlRgbaPixel* S = reinterpret_cast<const QvlRgbaPixel*>(s);
    for (int32_t i = 0; i < n; ++i) Rule::Pixel(D[i], S[i], op);
}
// On x86-64 also built for AVX2 (no FMA: the same rounding), picked when the processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <class Rule>
[[gnu::flatten, gnu::target("avx2")]] void RowOfAvx2(float* d, const float* s, int32_t n,
                                                     float op) {
    RowOf<Rule>(d, s, n, op);
}
template <class Rule> QvlBlendMergeRowKernel RowFor() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? &RowOfAvx2<Rule> : &RowOf<Rule>;
}
#else
template <class Rule> QvlBlendMergeRowKernel RowFor() {
    return &RowOf<Rule>;
}
#endif

// Runs row over every row of a part a kilobyte at a time, asking for the next kilobyte of
// both buffers first: the division in each pixel keeps too few loads in flight for the
// hardware to stream two layers at full speed on its own. A prefetch never faults, and the
// address is an integer sum, so nothing forms a pointer past the end of a buffer.
constexpr int32_t kChunk = 64;
constexpr uintptr_t kChunkBytes = kChunk * sizeof(QvlRgbaPixel);
inline void PrefetchNext(const QvlRgbaPixel* chunk) {
    const uintptr_t next = reinterpret_cast<uintptr_t>(chunk) + kChunkBytes;
    for (uintptr_t a = next; a < next + kChunkBytes; a += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(a));
}
void EachRow(const QvlMergePlan::Part& p, float op, QvlBlendMergeRowKernel row) {
    const QvlRgbaPixel* s = static_cast<const QvlRgbaPixel*>(p.own);
    QvlRgbaPixel* d = p.target;
    for (int32_t r = 0; r < p.rows;
         ++r, s += int64_t(p.width) + p.ownGap, d += int64_t(p.width) + p.targetGap)
        for (int32_t x = 0; x < p.width; x += kChunk) {
            PrefetchNext(s + x);
            PrefetchNext(d + x);
            row(&d[x].r, &s[x].r, std::min(kChunk, p.width - x), op);
        }
}

// Runs a plan over the rows it touches, in bands on the worker pool.
void RunPlan(const QvlMergePlan& plan, int32_t targetWidth) {
    int64_t begin, end;
    plan.Rows(&begin, &end);
    if (end <= begin) return;
    QvlPool_ForEachBand(end - begin, targetWidth,
                        [&](int64_t r0, int64_t r1) { plan.Run(begin + r0, begin + r1); });
}

// The first colour layer of a fresh composite: Normal copies it in.
void FirstNormalRows(const QvlMergePlan& plan, const QvlMergePlan::Part& p) {
    EachRow(p, plan.opacity, RowFor<FirstNormal>());
}

// Another mode blends it against the paper colour (black for a layer of no picture), with
// alpha e.
void FirstBlendRows(const QvlMergePlan& plan, const QvlMergePlan::Part& p) {
    const float op = plan.opacity;
    const float pr = plan.paper[0], pg = plan.paper[1], pb = plan.paper[2];
    const auto kernel = reinterpret_cast<QvlBlendKernel>(plan.kernel);
    const QvlRgbaPixel* s = static_cast<const QvlRgbaPixel*>(p.own);
    QvlRgbaPixel* d = p.target;
    for (int32_t r = 0; r < p.rows;
         ++r, s += int64_t(p.width) + p.ownGap, d += int64_t(p.width) + p.targetGap)
        for (int32_t i = 0; i < p.width; ++i) {
            const QvlRgbaPixel& S = s[i];
            QvlRgbaPixel& D = d[i];
            const float e = op * S.a;
            if (e > 0.0f) D = {pr, pg, pb, e};
            if (!kernel || !(D.a > 0.0f)) continue;
            float cr = S.r, cg = S.g, cb = S.b;
            kernel(pr, pg, pb, cr, cg, cb);
            D.r = cr;
            D.g = cg;
            D.b = cb;
        }
}

void NormalRows(const QvlMergePlan& plan, const QvlMergePlan::Part& p) {
    EachRow(p, plan.opacity, RowFor<Normal>());
}

// Every other mode through its merge form, kernel and mix in one pass; Multiply's is
// e x (S x D) + (1 - e) x D.
void ModeRows(const QvlMergePlan& plan, const QvlMergePlan::Part& p) {
    EachRow(p, plan.opacity, reinterpret_cast<QvlBlendMergeRowKernel>(plan.kernel));
}

// What a mono layer does to the composite, through its class's rows.
void MonoRows(const QvlMergePlan& plan, const QvlMergePlan::Part& p) {
    static_cast<c_QvlLayer_MonoComp_NoType*>(plan.layer)
        ->ApplyToRgbaRows(p.target, p.targetGap, static_cast<const float*>(p.own), p.ownGap,
                          p.width, p.rows, plan.opacity);
}

} // namespace

void QvlMergePlan::Rows(int64_t* begin, int64_t* end) const {
    *begin = 0;
    *end = 0;
    for (int32_t i = 0; i < partCount; ++i) {
        const Part& p = parts[i];
        if (p.rows <= 0 || p.width <= 0) continue;
        if (*end <= *begin) {
            *begin = p.firstRow;
            *end = p.firstRow + p.rows;
            continue;
        }
        *begin = std::min(*begin, p.firstRow);
        *end = std::max(*end, p.firstRow + p.rows);
    }
}

void QvlMergePlan::Run(int64_t begin, int64_t end) const {
    if (!rows) return;
    for (int32_t i = 0; i < partCount; ++i) {
        const Part& p = parts[i];
        const int64_t r0 = std::max(begin, p.firstRow), r1 = std::min(end, p.firstRow + p.rows);
        if (r1 <= r0 || p.width <= 0) continue;
        const int64_t skip = r0 - p.firstRow;
        Part band = p;
        band.target = p.target + skip * (int64_t(p.width) + p.targetGap);
        band.own = p.own ? static_cast<const uint8_t*>(p.own) +
                               skip * (int64_t(p.width) + p.ownGap) * ownBytes
                         : nullptr;
        band.rows = int32_t(r1 - r0);
        band.firstRow = r0;
        rows(*this, band);
    }
}

bool c_QvlLayer::PlanMerge(c_QvlLayer*, QvlMergePlan*) {
    return false;
}

void c_QvlLayer_Gfx::AllocateUncleared(int32_t x, int32_t y, int32_t w, int32_t h,
                                       KivHandle reuse) {
    const uint64_t bytes = uint64_t(std::max(w, 0)) * uint64_t(std::max(h, 0)) * 16;
    if (!pixels && reuse && bytes > 0 && KivHandle_GetSize(reuse) == bytes) {
        pixels = reuse;
        bytesPerComponent = 4;
        dataX = x;
        dataY = y;
        width = w;
        height = h;
        return;
    }
    KivHandle_Free(&reuse);
    AllocateBuffer(x, y, w, h, 16);
}

bool c_QvlLayer_Gfx::PlanMerge(c_QvlLayer* target, QvlMergePlan* plan) {
    if (!target || target == this || IsHidden() || !IsFloatColour(this) || !IsFloatColour(target))
        return false;
    QvlMergeOverlap o;
    if (!GetMergeOverlap(target, &o)) return false;
    *plan = QvlMergePlan{};
    plan->layer = this;
    plan->opacity = float(opacity) / 100.0f;
    plan->ownBytes = int32_t(sizeof(QvlRgbaPixel));
    plan->partCount = 1;
    QvlMergePlan::Part& p = plan->parts[0];
    p.own = KivHandle_Ptr<QvlRgbaPixel>(pixels) + o.column + int64_t(o.row) * width;
    p.target = KivHandle_Ptr<QvlRgbaPixel>(target->pixels) + o.targetIndex;
    p.ownGap = o.layerGap;
    p.targetGap = o.targetGap;
    p.width = o.width;
    p.rows = o.height;
    p.firstRow = o.targetIndex / target->width;
    const bool normal = !blendOn || blendMode == 0;
    if (target->visible != 1) {
        plan->rows = normal ? FirstNormalRows : FirstBlendRows;
        if (!normal) {
            plan->kernel = reinterpret_cast<void (*)()>(GetBlendKernel(blendMode));
            if (pic) {
                plan->paper[0] = pic->paperR;
                plan->paper[1] = pic->paperG;
                plan->paper[2] = pic->paperB;
            }
        }
        target->visible = 1;
        target->headerChanged = 1;
    } else if (normal) {
        plan->rows = NormalRows;
    } else if (const QvlBlendMergeRowKernel merge = GetBlendMergeRowKernel(blendMode)) {
        plan->kernel = reinterpret_cast<void (*)()>(merge);
        plan->rows = ModeRows;
    } else {
        return false; // a mode without a kernel changes nothing
    }
    return true;
}

void c_QvlLayer_Gfx::MergeInto(c_QvlLayer* target) {
    QvlMergePlan plan;
    if (PlanMerge(target, &plan)) RunPlan(plan, target->width);
}

// ---- Mono layers ------------------------------------------------------------------------

bool c_QvlLayer_MonoComp_NoType::PlanMerge(c_QvlLayer* target, QvlMergePlan* plan) {
    const float op = float(opacity) / 100.0f;
    if (!target || IsHidden() || !(op > 0.0f) || !IsFloatColour(target)) return false;
    QvlMergeOverlap o;
    const bool overlap = GetMergeOverlap(target, &o);
    *plan = QvlMergePlan{};
    plan->rows = MonoRows;
    plan->layer = this;
    plan->opacity = op;
    plan->ownBytes = int32_t(sizeof(float));
    QvlRgbaPixel* t = KivHandle_Ptr<QvlRgbaPixel>(target->pixels);
    const int32_t TW = target->width, TH = target->height;
    auto add = [&](QvlRgbaPixel* at, const float* own, int32_t targetGap, int32_t ownGap, int32_t w,
                   int32_t rows, int64_t firstRow) {
        if (w > 0 && rows > 0)
            plan->parts[plan->partCount++] = {at, own, targetGap, ownGap, w, rows, firstRow};
    };
    const bool own = bytesPerComponent == 4 && components == 1 && HoldsBuffer(pixels);
    if (overlap) {
        const float* values =
            own ? KivHandle_Ptr<float>(pixels) + o.column + int64_t(o.row) * width : nullptr;
        add(t + o.targetIndex, values, o.targetGap, own ? o.layerGap : 0, o.width, o.height,
            o.targetIndex / TW);
    }
    const bool matters = neutralIsOne ? background < 1.0f : background > 0.0f;
    if (own && packed && matters) {
        if (!overlap) {
            add(t, nullptr, 0, 0, TW, TH, 0);
        } else {
            // The background covers the target outside the data rect: the rows above and
            // below it over the whole width, and beside it in its rows.
            auto clampTo = [](int64_t v, int32_t hi) {
                return int32_t(std::clamp<int64_t>(v, 0, hi));
            };
            const int32_t top = clampTo(int64_t(dataY) - target->dataY, TH);
            const int32_t bottom = clampTo(int64_t(dataY) + height - target->dataY, TH);
            const int32_t left = clampTo(int64_t(dataX) - target->dataX, TW);
            const int32_t right = clampTo(int64_t(dataX) + width - target->dataX, TW);
            auto strip = [&](int32_t x, int32_t y, int32_t w, int32_t rows) {
                add(t + x + int64_t(y) * TW, nullptr, TW - w, 0, w, rows, y);
            };
            strip(0, 0, TW, top);
            strip(0, bottom, TW, TH - bottom);
            strip(0, top, left, bottom - top);
            strip(right, top, TW - right, bottom - top);
        }
    }
    return plan->partCount > 0;
}

void c_QvlLayer_MonoComp_NoType::MergeInto(c_QvlLayer* target) {
    QvlMergePlan plan;
    if (PlanMerge(target, &plan)) RunPlan(plan, target->width);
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
