// Where large buffers come from: the picture view's full rebuild on a 4000 x 3000 picture of
// three colour layers and a filter layer (a new 192 MB float composite, merged, curved and
// turned to bytes, then the textures), and the first touch of fresh memory.
//
// "Cold" memory is memory the process has not touched since the kernel gave it: every page
// faults on its first write (tens of microseconds per 4 KB page in a virtual machine). A
// rebuild frees the old composite and takes a new one inside the measured step, so before
// the host's big blocks each rebuild wrote a fresh, cold 192 MB; now the block freed by the
// previous rebuild (or by the shrink to bytes) serves it. Rows:
//   Rebuild/cache:1  a rebuild after a warm-up one: the freed blocks are in the cache.
//   Rebuild/cache:0  a rebuild with the cache emptied first: its blocks are fresh from the
//                    kernel, on huge pages where it has them (the first composite's cost).
//   FirstTouch/big:1 a memset into a fresh big block (huge pages); big:0 into fresh malloc
//                    memory (small pages, as every buffer was before).
// Every row stands against a memset of its bytes into memory touched before: for a rebuild,
// the three layers it reads and the float composite it writes (4 x 192 MB), for FirstTouch
// the 192 MB it writes. threads: 1 or all (0) for the picture's worker pool; the memset is
// always one thread.
#include "bench/KivBenchPicView.h"
#include "bench/KivBenchRatio.h"
#include "host/HostBigBlocks.h"
#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"
#include "paint/QvlPicEditor.h"
#include "picture/QvlFilterObject.h"
#include "picture/QvlLayer.h"
#include "picture/QvlPic.h"
#include "picture/QvlPool.h"
#include "picture/QvlPortfolio.h"
#include "platform/KivGL.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kW = KivBenchPicView::kPicW, kH = KivBenchPicView::kPicH;
constexpr size_t kCompositeBytes = size_t(kW) * kH * sizeof(QvlRgbaPixel);

struct Scene : KivBenchPicView {
    std::vector<uint8_t> warm = std::vector<uint8_t>(kCompositeBytes, 1);

    double Rebuild() {
        return KivBench_Seconds([&] {
            view->SetRebuild();
            view->Draw(nullptr);
            glFinish();
        });
    }
    // `times` composites' worth of bytes, through one warm composite-sized buffer.
    double WarmMemset(int times) {
        return KivBench_Seconds([&] {
            for (int i = 0; i < times; ++i) {
                std::memset(warm.data(), 2 + i, kCompositeBytes);
                benchmark::ClobberMemory();
            }
        });
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

struct Threads {
    explicit Threads(int threads) { QvlPool_SetThreads(threads); }
    ~Threads() { QvlPool_SetThreads(0); }
};

void BM_Rebuild(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.Ready()) {
        state.SkipWithError("no offscreen context or the picture could not be made");
        return;
    }
    const bool cached = state.range(0) != 0;
    Threads threads(int(state.range(1)));
    KivBench_RunRatio(
        state,
        [&] {
            if (!cached) KivHost_BigBlockRelease();
            return s.Rebuild();
        },
        [&] { return s.WarmMemset(4); }, 1, "rebuild", "memset");
}
BENCHMARK(BM_Rebuild)
    ->ArgNames({"cache", "threads"})
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A memset into fresh memory: a big block with the cache emptied, or malloc's.
void BM_FirstTouch(benchmark::State& state) {
    Scene& s = TheScene();
    const bool big = state.range(0) != 0;
    KivBench_RunRatio(
        state,
        [&] {
            KivHost_BigBlockRelease();
            void* p = big ? KivHost_BigBlockAlloc(kCompositeBytes) : std::malloc(kCompositeBytes);
            if (!p) return 0.0;
            const double t = KivBench_Seconds([&] {
                std::memset(p, 2, kCompositeBytes);
                benchmark::ClobberMemory();
            });
            big ? KivHost_BigBlockFree(p, kCompositeBytes) : std::free(p);
            return t;
        },
        [&] { return s.WarmMemset(1); }, 1, "memset_fresh", "memset");
}
BENCHMARK(BM_FirstTouch)
    ->ArgNames({"big"})
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
