// The system writer's pixels, block by block: the calling thread (or whichever runs the first
// band) drives the host's writer and the other bands make blocks ahead of it into a small ring.
#include "picture/QvlExportBands.h"

#include "host/HostImage.h"
#include "picture/QvlExport.h"
#include "picture/QvlLayer.h"
#include "picture/QvlMath.h"
#include "picture/QvlPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint8_t EncodeChannel(float v, const float* curve, float last) {
    return QvlExport_EncodeByte(curve ? ApplyCurveTable(v, curve, last) : v);
}

#if defined(__x86_64__)
// The curve and the encoding two pixels at a time, with the same operations in the same order
// (no fused multiply-add), so every byte is the same; returns the pixels done (n less one
// when n is odd).
[[gnu::target("avx2")]] int64_t EncodeCurvedAvx2(const QvlRgbaPixel* p, int64_t n,
                                                 const float* curve, float last, uint8_t* out) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 lastF = _mm256_set1_ps(last), k255 = _mm256_set1_ps(255.0f),
                 half = _mm256_set1_ps(0.5f);
    const __m256i lastI = _mm256_set1_epi32(int32_t(last)), oneI = _mm256_set1_epi32(1);
    // In each half the low bytes of lanes a, r, g, b (3, 0, 1, 2) first; then both halves'
    // first words side by side.
    const __m256i order =
        _mm256_setr_epi8(12, 0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 12, 0, 4, 8,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i words = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    int64_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m256 v = _mm256_loadu_ps(&p[i].r);
        // ApplyCurveTable: outside 0..1 and NaN keep v (and look up entry 0 for nothing).
        const __m256 in =
            _mm256_and_ps(_mm256_cmp_ps(v, zero, _CMP_GE_OQ), _mm256_cmp_ps(v, one, _CMP_LE_OQ));
        const __m256 x = _mm256_mul_ps(v, lastF);
        const __m256i k = _mm256_and_si256(_mm256_cvttps_epi32(x), _mm256_castps_si256(in));
        const __m256 f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(k));
        const __m256i k1 = _mm256_min_epi32(_mm256_add_epi32(k, oneI), lastI);
        const __m256 t0 = _mm256_i32gather_ps(curve, k, 4);
        const __m256 t1 = _mm256_i32gather_ps(curve, k1, 4);
        const __m256 mix =
            _mm256_add_ps(_mm256_mul_ps(f, t1), _mm256_mul_ps(_mm256_sub_ps(one, f), t0));
        const __m256 curved = _mm256_blendv_ps(mix, t0, _mm256_cmp_ps(f, zero, _CMP_EQ_OQ));
        // Alpha (lanes 3 and 7) takes no curve.
        const __m256 c = _mm256_blend_ps(_mm256_blendv_ps(v, curved, in), v, 0x88);
        // QvlExport_EncodeByte: 0 unless above 0, 255 from 1 on.
        __m256i b = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(c, k255), half));
        b = _mm256_and_si256(b, _mm256_castps_si256(_mm256_cmp_ps(c, zero, _CMP_GT_OQ)));
        b = _mm256_blendv_epi8(b, _mm256_set1_epi32(255),
                               _mm256_castps_si256(_mm256_cmp_ps(c, one, _CMP_GE_OQ)));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(b, order), words);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * i), _mm256_castsi256_si128(bytes));
    }
    return i;
}
#endif

// Blocks of rows in the order the writer asks for them ("order" below); each is made whole by
// one thread into slot order % slots of the ring. A block is made into its slot only when the
// slot is free: the writer has moved past the block that held it before, and nobody is still
// writing it.
class Pipeline {
public:
    Pipeline(const QvlCompositePlan& plan, const float* curve, int32_t curveSize, bool fromBottom)
        : plan_(plan), curve_(curve), curveSize_(curveSize), fromBottom_(fromBottom) {}

    bool Write(const std::string& hostPath, int32_t type, float quality, bool withAlpha) {
        const c_QvlLayer_Gfx* r = plan_.result;
        width_ = r->width;
        height_ = r->height;
        // A block holds at least the pool's least band; a strip stays in the cache.
        blockRows_ = std::max<int64_t>(1, (QvlPool_BandPixels() + width_ - 1) / width_);
        blockRows_ = std::min<int64_t>(blockRows_, height_);
        blocks_ = (height_ + blockRows_ - 1) / blockRows_;
        stripRows_ = std::min(plan_.StripRows(), blockRows_);
        bands_ = std::min<int64_t>(QvlPool_Threads(), blocks_);
        slots_ = std::min<int64_t>(blocks_, 2 * bands_);
        try {
            bytes_.reset(new uint8_t[size_t(slots_ * blockRows_) * size_t(width_) * 4]);
            copy_.reset(new uint8_t[size_t(blockRows_) * size_t(width_) * 4]);
            scratch_.reset(new QvlRgbaPixel[size_t(bands_ * stripRows_) * size_t(width_)]);
            state_.assign(size_t(blocks_), kFree);
            busy_.assign(size_t(slots_), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        job_ = {&hostPath, type, quality, withAlpha};
        QvlPool_ForBands(bands_, 1, bands_, Band, this);
        return written_;
    }

private:
    enum State : uint8_t { kFree, kMaking, kDone };
    struct Job {
        const std::string* path;
        int32_t type;
        float quality;
        bool withAlpha;
    };

    // The first band drives the writer; the others help until every block is taken or the
    // writer has stopped.
    static void Band(int64_t begin, int64_t, int64_t band, void* context) {
        auto* p = static_cast<Pipeline*>(context);
        QvlRgbaPixel* scratch = p->scratch_.get() + band * p->stripRows_ * p->width_;
        if (begin != 0) {
            p->Help(scratch);
            return;
        }
        p->writerScratch_ = scratch;
        const Job& j = p->job_;
        p->written_ =
            KivHost_WriteImageRows(*j.path, j.type, p->width_, p->height_, int32_t(p->blockRows_),
                                   Rows, p, j.withAlpha, j.quality);
        std::lock_guard<std::mutex> guard(p->lock_);
        p->finished_ = true;
        p->changed_.notify_all();
    }

    static const uint8_t* Rows(int32_t y, int32_t, void* context) {
        auto* p = static_cast<Pipeline*>(context);
        return p->Take(y / p->blockRows_);
    }

    int64_t BlockOf(int64_t order) const { return fromBottom_ ? blocks_ - 1 - order : order; }
    uint8_t* Slot(int64_t order) const {
        return bytes_.get() + size_t(order % slots_) * size_t(blockRows_ * width_) * 4;
    }

    // Rows of the block: merged strip by strip into scratch, then curved and encoded into out
    // (null: its slot).
    void Make(int64_t order, QvlRgbaPixel* scratch, uint8_t* out = nullptr) const {
        const int64_t r0 = BlockOf(order) * blockRows_;
        const int64_t r1 = std::min<int64_t>(height_, r0 + blockRows_);
        if (!out) out = Slot(order);
        for (int64_t r = r0; r < r1; r += stripRows_) {
            const int64_t e = std::min(r1, r + stripRows_);
            plan_.Run(r, e, scratch);
            QvlExport_EncodePixels(scratch, (e - r) * width_, curve_, curveSize_,
                                   out + (r - r0) * width_ * 4);
        }
    }

    // The writer's side: the block it asks for. Rather than wait while a helper makes it, the
    // writer makes the next free block itself, if any; when there is none and the helper is
    // slow (on a busy machine it may not be running), the writer makes a copy of the block in
    // a buffer of its own, as it does when the block's slot is still being written.
    const uint8_t* Take(int64_t block) {
        const int64_t order = fromBottom_ ? blocks_ - 1 - block : block;
        std::unique_lock<std::mutex> l(lock_);
        released_ = order; // every block before it is done with
        changed_.notify_all();
        for (bool waited = false;;) {
            const State state = state_[size_t(order)];
            if (state == kDone) return Slot(order);
            if (state == kFree && !busy_[size_t(order % slots_)]) {
                MakeUnlocked(order, writerScratch_, l);
                continue;
            }
            if (state == kMaking) {
                if (const int64_t k = NextFree(); k >= 0) {
                    MakeUnlocked(k, writerScratch_, l);
                    continue;
                }
                if (!waited) {
                    changed_.wait_for(l, std::chrono::microseconds(200));
                    waited = true;
                    continue;
                }
            } else {
                state_[size_t(order)] = kDone; // asked for once: nobody needs it in its slot
            }
            l.unlock();
            Make(order, writerScratch_, copy_.get());
            return copy_.get();
        }
    }

    void Help(QvlRgbaPixel* scratch) {
        std::unique_lock<std::mutex> l(lock_);
        while (!finished_) {
            const int64_t k = NextFree();
            if (k >= 0) {
                MakeUnlocked(k, scratch, l);
            } else if (next_ < blocks_) {
                changed_.wait(l); // its slot is not free yet
            } else {
                return; // every block is made or being made
            }
        }
    }

    // Under the lock: the first free block whose slot is free (the writer has moved past the
    // slot's last block, and nobody is writing it), or -1.
    int64_t NextFree() {
        while (next_ < blocks_ && state_[size_t(next_)] != kFree) ++next_;
        const bool slotFree = next_ < released_ + slots_ && !busy_[size_t(next_ % slots_)];
        return next_ < blocks_ && slotFree ? next_ : -1;
    }

    // Makes block k into its slot, taking both under the lock held by l and releasing the
    // lock meanwhile.
    void MakeUnlocked(int64_t k, QvlRgbaPixel* scratch, std::unique_lock<std::mutex>& l) {
        state_[size_t(k)] = kMaking;
        busy_[size_t(k % slots_)] = 1;
        l.unlock();
        Make(k, scratch);
        l.lock();
        busy_[size_t(k % slots_)] = 0;
        state_[size_t(k)] = kDone;
        changed_.notify_all();
    }

    const QvlCompositePlan& plan_;
    const float* curve_;
    int32_t curveSize_;
    bool fromBottom_;
    int32_t width_ = 0, height_ = 0;
    int64_t blockRows_ = 1, blocks_ = 0, stripRows_ = 1, bands_ = 1, slots_ = 1;
    std::unique_ptr<uint8_t[]> bytes_;        // slots_ blocks of A, R, G, B rows
    std::unique_ptr<uint8_t[]> copy_;         // the writer's copy of a slow helper's block
    std::unique_ptr<QvlRgbaPixel[]> scratch_; // stripRows_ rows per band
    QvlRgbaPixel* writerScratch_ = nullptr;
    Job job_{};
    bool written_ = false;

    std::mutex lock_; // guards what follows
    std::condition_variable changed_;
    std::vector<State> state_;
    std::vector<uint8_t> busy_; // per slot: a block is being made into it
    int64_t next_ = 0;          // where helpers look for the next free block
    int64_t released_ = 0;      // the block the writer holds; those before it are done with
    bool finished_ = false;
};

} // namespace

void QvlExport_EncodePixels(const QvlRgbaPixel* p, int64_t n, const float* curve, int32_t curveSize,
                            uint8_t* out) {
    if (curveSize < 2) curve = nullptr;
    const float last = float(curveSize - 1);
    int64_t i = 0;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && curve) i = EncodeCurvedAvx2(p, n, curve, last, out);
#endif
    for (; i < n; ++i) {
        uint8_t* o = out + 4 * i;
        o[0] = QvlExport_EncodeByte(p[i].a);
        o[1] = EncodeChannel(p[i].r, curve, last);
        o[2] = EncodeChannel(p[i].g, curve, last);
        o[3] = EncodeChannel(p[i].b, curve, last);
    }
}

bool QvlExport_WriteBands(const QvlCompositePlan& plan, const float* curve, int32_t curveSize,
                          const std::string& hostPath, int32_t type, float quality,
                          bool withAlpha) {
    if (!plan.result || plan.result->width <= 0 || plan.result->height <= 0) return false;
    Pipeline pipeline(plan, curve, curveSize, KivHost_ImageRowsFromBottom(type));
    return pipeline.Write(hostPath, type, quality, withAlpha);
}
