// The composite of the whole stack into one free-standing colour layer, over a rectangle of
// a canvas that may wrap.
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"
#include "picture/QvlWrap.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// One axis of the clamp; false when nothing of it is left.
bool ClampAxis(int32_t* start, int32_t* length, int32_t size, bool repeat) {
    int64_t s = *start, n = *length;
    if (repeat) {
        n = std::min<int64_t>(n, size);
        // A start past the end wraps like a negative one: the rectangle stays on the canvas.
        s = QvlWrap_Mod(s, size);
        *start = int32_t(s);
        *length = int32_t(n);
        return n > 0;
    }
    int64_t end = s + n;
    const bool outside = s > size || end < 0;
    s = std::max<int64_t>(s, 0);
    end = std::min<int64_t>(end, size);
    n = end - s;
    *start = int32_t(s);
    *length = int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
    return !outside && n > 0;
}

} // namespace

void c_QvlPic::ClampRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const {
    const bool xs = ClampAxis(x, w, width, repeatX != 0);
    const bool ys = ClampAxis(y, h, height, repeatY != 0);
    if (!xs || !ys) *w = 0;
}

namespace {

// Edges of a running rectangle, in 64 bits so that margins never overflow.
struct Edges {
    int64_t left, top, right, bottom;
};

// The edges as a clamped rectangle; width 0 when nothing is left.
void ClampEdges(const c_QvlPic& pic, const Edges& e, int32_t* x, int32_t* y, int32_t* w,
                int32_t* h) {
    auto side = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    *x = side(e.left);
    *y = side(e.top);
    *w = side(e.right - e.left);
    *h = side(e.bottom - e.top);
    pic.ClampRect(x, y, w, h);
    if (*h <= 0) *w = 0;
}

// The part of the result's buffer the paper goes under: its merge window as last set,
// within the buffer, in buffer coordinates.
void SetPaperRect(const c_QvlLayer_Gfx* result, QvlCompositePlan* plan) {
    int32_t x, y, w, h;
    result->GetStoredRect(&x, &y, &w, &h);
    const int64_t x0 = std::max<int64_t>(x, result->dataX),
                  y0 = std::max<int64_t>(y, result->dataY);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + w, int64_t(result->dataX) + result->width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + h, int64_t(result->dataY) + result->height);
    plan->paperX0 = x0 - result->dataX;
    plan->paperY0 = y0 - result->dataY;
    plan->paperX1 = x1 - result->dataX;
    plan->paperY1 = y1 - result->dataY;
}

// R = A R + (1 - A) paper, likewise G and B, and A = 1, over the rows [r0, r1) of the paper's
// rect; rows holds row r0.
void LayPaper(QvlRgbaPixel* rows, int32_t width, const QvlCompositePlan& q, int64_t r0,
              int64_t r1) {
    if (q.paperX1 <= q.paperX0) return;
    const float pr = q.paper[0], pg = q.paper[1], pb = q.paper[2];
    for (int64_t r = std::max(r0, q.paperY0); r < std::min(r1, q.paperY1); ++r) {
        QvlRgbaPixel* row = rows + (r - r0) * width;
        for (int64_t c = q.paperX0; c < q.paperX1; ++c) {
            QvlRgbaPixel& px = row[c];
            const float a = px.a, k = 1.0f - a;
            px.r = a * px.r + k * pr;
            px.g = a * px.g + k * pg;
            px.b = a * px.b + k * pb;
            px.a = 1.0f;
        }
    }
}

// A layer's plan over rows [r0, r1) of a target whose rows lie in a band buffer (into) rather
// than in its own buffer (base): each part keeps its column and moves to its band row.
void RunInBand(const QvlMergePlan& plan, const QvlRgbaPixel* base, int32_t width, int64_t r0,
               int64_t r1, QvlRgbaPixel* into) {
    QvlMergePlan moved = plan;
    for (int32_t i = 0; i < moved.partCount; ++i) {
        QvlMergePlan::Part& p = moved.parts[i];
        const int64_t a = std::max(r0, p.firstRow), b = std::min(r1, p.firstRow + p.rows);
        if (b <= a) {
            p.rows = 0;
            continue;
        }
        const int64_t column = (p.target - base) - p.firstRow * width;
        const int64_t skip = a - p.firstRow;
        p.target = into + (a - r0) * width + column;
        if (p.own)
            p.own = static_cast<const uint8_t*>(p.own) +
                    skip * (int64_t(p.width) + p.ownGap) * plan.ownBytes;
        p.rows = int32_t(b - a);
        p.firstRow = a;
    }
    moved.Run(r0, r1);
}

// ---- The spare composite buffer ----

// Below this a buffer is cheap enough to get fresh.
constexpr uint32_t kSpareLeast = 32u << 20;

// One kept buffer, and the block it held when it was kept: a handle table reset since then
// (tests) leaves a different block or none in the slot, and the spare is forgotten.
struct Spare {
    std::mutex lock;
    KivHandle handle = nullptr;
    void* block = nullptr;
};
Spare& TheSpare() {
    static Spare spare;
    return spare;
}

// The kept buffer when it holds exactly `bytes`, else null (a kept buffer of another size is
// freed: the picture changed size).
KivHandle TakeSpare(uint64_t bytes) {
    Spare& s = TheSpare();
    std::lock_guard<std::mutex> guard(s.lock);
    KivHandle h = s.handle;
    const bool valid = h && h->data && h->data == s.block;
    s.handle = nullptr;
    s.block = nullptr;
    if (!valid) return nullptr;
    if (KivHandle_GetSize(h) == bytes) return h;
    KivHandle_Free(&h);
    return nullptr;
}

// Keeps h as the spare, freeing the one kept before; a small buffer is freed at once.
void KeepSpare(KivHandle h) {
    if (!h) return;
    if (KivHandle_GetSize(h) < kSpareLeast) {
        KivHandle_Free(&h);
        return;
    }
    Spare& s = TheSpare();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.handle && s.handle->data == s.block) KivHandle_Free(&s.handle);
    s.handle = h;
    s.block = h->data;
}

// The composite MergeToLayer hands out: a colour layer whose pixels, when it is deleted
// holding them, become the spare.
class Composite final : public c_QvlLayer_Gfx {
public:
    ~Composite() override {
        KeepSpare(pixels);
        pixels = nullptr;
    }
};

// Rows of the composite a thread finishes before it starts the next ones: about 256 KB, so
// that they stay in the cache while every layer is merged into them and the paper laid.
constexpr int64_t kStripPixels = 16384;

} // namespace

void QvlCompositePlan::Run(int64_t r0, int64_t r1, QvlRgbaPixel* into) const {
    const int32_t width = result->width;
    QvlRgbaPixel* own = KivHandle_Ptr<QvlRgbaPixel>(result->pixels);
    QvlRgbaPixel* rows = into ? into : own + r0 * width;
    std::memset(static_cast<void*>(rows), 0,
                size_t(r1 - r0) * size_t(width) * sizeof(QvlRgbaPixel));
    for (const QvlMergePlan& plan : plans) {
        if (into)
            RunInBand(plan, own, width, r0, r1, into);
        else
            plan.Run(r0, r1);
    }
    if (withPaper) LayPaper(rows, width, *this, r0, r1);
}

int64_t QvlCompositePlan::StripRows() const {
    return std::max<int64_t>(1, kStripPixels / result->width);
}

bool c_QvlPic::PlanComposite(int32_t x, int32_t y, int32_t w, int32_t h, bool includeHidden,
                             int32_t paper, QvlCompositePlan* plan) {
    *plan = QvlCompositePlan{};
    if (!bottomLayer) return false;
    Edges e = {x, y, int64_t(x) + w, int64_t(y) + h};
    for (c_QvlLayer* l = bottomLayer; l; l = l->above) {
        int32_t ml, mr, mt, mb;
        l->GetExtraMargins(&ml, &mr, &mt, &mb);
        e = {e.left - ml, e.top - mt, e.right + mr, e.bottom + mb};
    }
    int32_t rx, ry, rw, rh;
    ClampEdges(*this, e, &rx, &ry, &rw, &rh);
    auto* result = new Composite;
    // Every row is cleared just before the layers merge into it.
    if (rw > 0)
        result->AllocateUncleared(rx, ry, rw, rh,
                                  TakeSpare(uint64_t(rw) * uint64_t(rh) * sizeof(QvlRgbaPixel)));
    if (!result->pixels) {
        delete result;
        return false;
    }
    result->visible = 0; // holds no content yet
    // Each layer's merge is worked out bottom to top, as if it ran at once; a pixel then sees
    // the same steps in the same order as in one whole merge after another.
    for (c_QvlLayer* l = bottomLayer; l; l = l->above) {
        int32_t ml, mr, mt, mb;
        l->GetExtraMargins(&ml, &mr, &mt, &mb);
        e = {e.left + ml, e.top + mt, e.right - mr, e.bottom - mb};
        int32_t cx, cy, cw, ch;
        ClampEdges(*this, e, &cx, &cy, &cw, &ch);
        const int32_t savedVisible = l->visible;
        if (includeHidden) l->visible = 1;
        QvlMergePlan merge;
        if (cw > 0) {
            result->SetStoredRect(cx, cy, cw, ch);
            if (l->PlanMerge(result, &merge)) plan->plans.push_back(merge);
        }
        l->visible = savedVisible;
    }
    plan->result = result;
    plan->withPaper = paper == -1 ? paperOn != 0 : paper != 0;
    SetPaperRect(result, plan);
    plan->paper[0] = paperR;
    plan->paper[1] = paperG;
    plan->paper[2] = paperB;
    return true;
}

c_QvlLayer_Gfx* c_QvlPic::MergeToLayer(int32_t x, int32_t y, int32_t w, int32_t h,
                                       bool includeHidden, int32_t paper) {
    QvlCompositePlan plan;
    if (!PlanComposite(x, y, w, h, includeHidden, paper, &plan)) return nullptr;
    // Strip by strip: a strip is cleared, every layer merges into it and the paper goes under
    // it while it is in the cache.
    const int64_t strip = plan.StripRows();
    QvlPool_ForEachBand(plan.result->height, plan.result->width, [&](int64_t b0, int64_t b1) {
        for (int64_t r0 = b0; r0 < b1; r0 += strip) plan.Run(r0, std::min(b1, r0 + strip), nullptr);
    });
    return plan.result;
}

void c_QvlPic::DropSpareComposite() {
    KivHandle h = TakeSpare(0);
    KivHandle_Free(&h);
}

c_QvlLayer_Gfx* c_QvlPic::MergeVisible(bool includeHidden, int32_t paper) {
    return MergeToLayer(0, 0, width, height, includeHidden, paper);
}
