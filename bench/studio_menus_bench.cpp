// The refresh of every menu the studio can have open at once that refreshes (Edit, View,
// Portfolio at levels 0 and 1, Help), over a portfolio of 1000 pictures of which every
// third is bookmarked, against one empty desktop frame (aim: under a tenth of a 120 Hz
// frame, 0.83 ms, and no allocation: the refresh_allocations counter must read 0).
// Offscreen context.
#include "bench/KivBenchDesktop.h"
#include "bench/KivBenchRatio.h"
#include "picture/QvlPic.h"
#include "picture/QvlPortfolio.h"
#include "studio/QvlMenuLists.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
std::atomic<int64_t> gAllocations{0};
} // namespace

void* operator new(size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Every allocation of the program counts; the pair is malloc and free throughout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace kiv::tool::qvl;

constexpr int kFrames = 20;

struct MenusScene : KivBenchDesktop {
    std::unique_ptr<c_QvlPortfolio> portfolio;
    std::vector<std::unique_ptr<kiv::ui::MenuList>> menus;

    MenusScene() : KivBenchDesktop([] { glFinish(); }) {
        portfolio = std::make_unique<c_QvlPortfolio>();
        c_QvlPic* prev = nullptr;
        for (int32_t i = 0; i < 1000; ++i) {
            auto* pic = new c_QvlPic(4, 4);
            pic->portfolio = portfolio.get();
            pic->uniqueId = i + 1;
            pic->bookmarked = i % 3 == 0;
            pic->prevPic = prev;
            (prev ? prev->nextPic : portfolio->firstPic) = pic;
            prev = pic;
        }
        portfolio->lastPic = prev;
        portfolio->currentPic = portfolio->firstPic;
        portfolio->sourcePicId = 500;
        menus.emplace_back(EditMenuList::Create(0));
        menus.emplace_back(ViewMenuList::Create(0));
        menus.emplace_back(PortfolioMenuList::Create(0));
        menus.emplace_back(PortfolioMenuList::Create(1));
        menus.emplace_back(HelpMenuList::Create(0));
        desk->OpenWindow(nullptr);
        for (int i = 0; i < 30; ++i) desk->Frame(1.0 / 120);
        Refresh(); // the first refresh may make what lives for the whole run
    }
    ~MenusScene() {
        menus.clear();
        KivDesktop_ResetForTests();
        portfolio.reset();
    }
    void Refresh() {
        for (auto& m : menus) m->RefreshChecks();
    }
};

void BM_MenuRefreshes(benchmark::State& state) {
    MenusScene s;
    int64_t allocations = 0;
    KivBench_RunRatio(
        state,
        [&] {
            const int64_t before = gAllocations;
            const double t = KivBench_Seconds([&] {
                for (int i = 0; i < kFrames; ++i) s.Refresh();
            });
            allocations += gAllocations - before;
            return t;
        },
        [&] {
            return KivBench_Seconds([&] {
                for (int i = 0; i < kFrames; ++i) {
                    s.desk->Wake();
                    s.desk->Frame(1.0 / 120);
                }
            });
        },
        kFrames, "menu_refreshes", "empty_frame");
    state.counters["refresh_allocations"] = double(allocations);
}
BENCHMARK(BM_MenuRefreshes)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
