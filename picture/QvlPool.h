// A small pool of worker threads for whole-layer work. A job is a range of rows (or
// columns) cut into bands; the calling thread and the workers each take whole bands until
// none is left, and the call returns when every band is done. A band's results never depend
// on which thread ran it or how the range was cut, so any thread count gives the same bits.
//
// The workers are created once, on first use, one fewer than the machine's hardware threads.
// A job too small to be worth a hand-off, a job asked for from inside a band, and a job asked
// for while another thread's job holds the pool all run on the calling thread.
#pragma once

#include <cstdint>
#include <type_traits>

// Bands one job is cut into at most: the machine's hardware threads unless set otherwise.
int QvlPool_Threads();
// Sets it (1: every job on the calling thread); 0 or less goes back to the machine's count.
// For tests and benchmarks.
void QvlPool_SetThreads(int threads);

// Least pixels a band is given: smaller jobs do not leave the calling thread.
constexpr int64_t kQvlPoolBandPixels = int64_t(1) << 15;
// The least in force: kQvlPoolBandPixels unless set otherwise.
int64_t QvlPool_BandPixels();
// Sets it (0 or less: back to kQvlPoolBandPixels). For tests, so that small pictures are
// cut into many bands.
void QvlPool_SetBandPixels(int64_t pixels);

// band numbers the bands from 0, so that each can use its own part of a scratch buffer.
using QvlPoolBandFn = void (*)(int64_t begin, int64_t end, int64_t band, void* context);

// Calls fn over [0, count) in consecutive bands of at least minPerBand items each, at most
// maxBands of them (0: no limit beyond the thread count).
void QvlPool_ForBands(int64_t count, int64_t minPerBand, int64_t maxBands, QvlPoolBandFn fn,
                      void* context);

// The same for any callable f(begin, end); itemSize is the pixels one item holds (a row's
// width), so that each band has at least QvlPool_BandPixels() of them.
template <typename F> void QvlPool_ForEachBand(int64_t count, int64_t itemSize, F&& f) {
    const int64_t size = itemSize > 0 ? itemSize : 1;
    const int64_t least = (QvlPool_BandPixels() + size - 1) / size;
    using Fn = std::remove_reference_t<F>;
    QvlPool_ForBands(
        count, least, 0,
        [](int64_t b, int64_t e, int64_t, void* c) { (*static_cast<Fn*>(c))(b, e); },
        const_cast<void*>(static_cast<const void*>(&f)));
}

// Composite rows and their optional per-pixel values (null: none) in bands: f(target,
// values, rows) for each band, with both pointers at the band's first row; after each row
// target skips w + targetGap pixels and values w + valueGap.
template <typename Pixel, typename F>
void QvlForEachRowBand(Pixel* target, int32_t targetGap, const float* values, int32_t valueGap,
                       int32_t w, int32_t rows, F&& f) {
    QvlPool_ForEachBand(rows, w, [&](int64_t r0, int64_t r1) {
        f(target + r0 * (int64_t(w) + targetGap),
          values ? values + r0 * (int64_t(w) + valueGap) : nullptr, int32_t(r1 - r0));
    });
}
