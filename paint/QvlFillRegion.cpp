// The region tests of the fills: the colour box of the seeds, the growth through the queue
// with its -0.0 marks, and the ring that grows when every entry is waiting.
#include "paint/QvlToolFill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kQueued = 0x80000000u; // the bits of -0.0

uint32_t Bits(const float* word) {
    return std::bit_cast<uint32_t>(*word);
}

// Doubles the ring, keeping the waiting entries in their order from entry 0.
[[gnu::cold, gnu::noinline]] bool Grow(QvlFillQueueRecord* q) {
    const uint64_t grown = uint64_t(q->capacity) * 2;
    if (grown > INT32_MAX || grown * sizeof(QvlFillEntry) > kKivHandleMaxSize) return false;
    KivHandle h = KivHandle_Alloc(uint32_t(grown * sizeof(QvlFillEntry)));
    if (!h) return false;
    QvlFillEntry* to = KivHandle_Ptr<QvlFillEntry>(h);
    for (int32_t i = 0, r = q->readIndex; i < q->waiting; ++i, r = r + 1 == q->capacity ? 0 : r + 1)
        to[i] = q->queue[r];
    KivHandle_Free(&q->handle);
    q->handle = h;
    q->queue = to;
    q->capacity = int32_t(grown);
    q->readIndex = 0;
    q->writeIndex = q->waiting;
    return true;
}

inline bool Push(QvlFillQueueRecord* q, int32_t x, int32_t y) {
    if (q->waiting >= q->capacity && !Grow(q)) [[unlikely]] {
        q->overflow = 1;
        return false;
    }
    q->queue[q->writeIndex] = {x, y};
    q->writeIndex = q->writeIndex + 1 == q->capacity ? 0 : q->writeIndex + 1;
    ++q->waiting;
    return true;
}

QvlFillEntry Pop(QvlFillQueueRecord* q) {
    const QvlFillEntry e = q->queue[q->readIndex];
    q->readIndex = q->readIndex + 1 == q->capacity ? 0 : q->readIndex + 1;
    --q->waiting;
    return e;
}

bool IsNumber(float v) {
    return v == v;
}

// The colour box of the opaque seeds: per channel a centre and half width, or, for a channel
// open on one side, the seeds' minimum (open upward) or maximum (open downward).
struct ColorBox {
    float centre[3], halfWidth[3], lo[3], hi[3];
    int8_t open[3] = {0, 0, 0}; // 1 upward, -1 downward
    float volume = 1;

    // Inside the box: the weight of the place (1 at the centre, 0 at the faces).
    bool Weight(const float* p, float* weight) const {
        float f[3];
        for (int32_t i = 0; i < 3; ++i) {
            const float v = p[i];
            if (!IsNumber(v)) return false;
            float d;
            if (open[i] > 0)
                d = lo[i] - v > 0.0f ? lo[i] - v : 0.0f;
            else if (open[i] < 0)
                d = v - hi[i] > 0.0f ? v - hi[i] : 0.0f;
            else
                d = std::fabs(v - centre[i]);
            if (!(d < halfWidth[i])) return false;
            f[i] = halfWidth[i] - d;
        }
        *weight = f[0] * f[1] * f[2] / volume;
        return true;
    }
};

// What the seeds say: whether one is transparent, and the box of the opaque ones.
struct SeedScan {
    bool transparent = false, opaque = false;
    float first[3] = {}, last[3] = {};
    ColorBox box;
};

bool Inside(const QvlFillQueueRecord* q, const QvlFillEntry& e) {
    return e.x >= 0 && e.y >= 0 && e.x < q->context->width && e.y < q->context->height;
}

const float* PixelOf(const QvlFillQueueRecord* q, const QvlFillEntry& e) {
    return q->colors + (int64_t(e.y) * q->context->width + e.x) * 4;
}

SeedScan ScanSeeds(const QvlFillQueueRecord* q, float tolerance, bool openChannels) {
    SeedScan s;
    for (int32_t i = 0; i < q->writeIndex; ++i) {
        if (!Inside(q, q->queue[i])) continue;
        const float* p = PixelOf(q, q->queue[i]);
        if (!IsNumber(p[3])) continue;
        if (!(p[3] > 0.0f)) {
            s.transparent = true;
            continue;
        }
        if (!IsNumber(p[0]) || !IsNumber(p[1]) || !IsNumber(p[2])) continue;
        for (int32_t c = 0; c < 3; ++c) {
            s.box.lo[c] = s.opaque ? std::min(s.box.lo[c], p[c]) : p[c];
            s.box.hi[c] = s.opaque ? std::max(s.box.hi[c], p[c]) : p[c];
            if (!s.opaque) s.first[c] = p[c];
            s.last[c] = p[c];
        }
        s.opaque = true;
    }
    ColorBox& b = s.box;
    for (int32_t c = 0; c < 3 && s.opaque; ++c) {
        b.centre[c] = (b.lo[c] + b.hi[c]) / 2.0f;
        b.halfWidth[c] = (b.hi[c] - b.centre[c]) + tolerance;
        if (openChannels && std::fabs(s.last[c] - s.first[c]) >= 1.0f / 32.0f) {
            b.open[c] = s.last[c] >= s.first[c] ? 1 : -1;
            b.halfWidth[c] = tolerance;
        }
    }
    b.volume = b.halfWidth[0] * b.halfWidth[1] * b.halfWidth[2];
    return s;
}

// Takes the pixel in at coverage v (a worked pixel keeps its -0.0 mark when v is not above 0)
// and queues its neighbours.
void Take(QvlFillQueueRecord* q, const QvlFillEntry& e, float v) {
    const QvlStrokeContext* ctx = q->context;
    float* word = ctx->workMap + int64_t(e.y) * ctx->width + e.x;
    const float c = v < 1.0f ? v : 1.0f;
    *word = c > 0.0f ? c : -0.0f;
    QvlFill_PushNeighbours(ctx->workMap, e.x, e.y, ctx->width, ctx->height, q, ctx->wrapX,
                           ctx->wrapY);
}

void GrowRegion(QvlFillQueueRecord* q, bool openChannels) {
    if (!q || !q->context || !q->colors || !q->context->workMap || !q->queue) return;
    const float t = q->context->tolerance + 0.001f;
    const SeedScan s = ScanSeeds(q, t, openChannels);
    q->readIndex = 0;
    q->waiting = q->writeIndex;
    while (q->waiting > 0) {
        const QvlFillEntry e = Pop(q);
        if (!Inside(q, e)) continue;
        const float* p = PixelOf(q, e);
        const float a = p[3];
        if (!IsNumber(a)) continue;
        if (!s.opaque) {
            if (a < t) Take(q, e, (t - a) / t);
            continue;
        }
        if (!(a > 0.0f)) {
            if (s.transparent) Take(q, e, 1.0f);
            continue;
        }
        const bool byAlpha = s.transparent && a < t;
        float v = byAlpha ? (t - a) / t : 0.0f;
        float weight = 0;
        if (s.box.Weight(p, &weight))
            v = weight > v ? weight : v;
        else if (!byAlpha)
            continue;
        Take(q, e, v);
    }
}

} // namespace

void QvlFill_PushNeighbours(float* map, int32_t x, int32_t y, int32_t w, int32_t h,
                            QvlFillQueueRecord* q, uint8_t wrapX, uint8_t wrapY) {
    auto visit = [&](int32_t nx, int32_t ny) {
        float* word = map + int64_t(ny) * w + nx;
        if (Bits(word) != 0) return;
        if (Push(q, nx, ny)) *word = std::bit_cast<float>(kQueued);
    };
    if (x > 0 || wrapX) visit(x > 0 ? x - 1 : w - 1, y);
    if (x + 1 < w || wrapX) visit(x + 1 < w ? x + 1 : 0, y);
    if (y > 0 || wrapY) visit(x, y > 0 ? y - 1 : h - 1);
    if (y + 1 < h || wrapY) visit(x, y + 1 < h ? y + 1 : 0);
}

void QvlFill_ToleranceRegion(QvlFillQueueRecord* record) {
    GrowRegion(record, false);
}

void QvlFill_OpenToleranceRegion(QvlFillQueueRecord* record) {
    GrowRegion(record, true);
}
