// One desktop frame with a menu window of 2500 items (and of 625) (actions, check boxes, sub-menus
// and separators): the list refreshed, measured and drawn, one zone per row found by id, against an
// empty frame (one window without content) in the same run, under the offscreen context. A frame
// must cost time linear in the rows: a scan per row lookup would make it quadratic.
#include "bench/KivBenchDesktop.h"
#include "bench/KivBenchRatio.h"
#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"
#include "platform/KivGL.h"
#include "ui/KivDesktop.h"
#include "ui/KivMenuWindow.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrames = 20;
constexpr double kStep = 1.0 / 120;

void Noop(cKiv_Window*, KivMouseZone*) {}
int32_t gFlags[kiv::ui::MenuList::kCapacity];

// Refresh updates a field of every item through the cursor, as derived menus do.
// Items per menu: the benchmark's argument.
int32_t gItems = kiv::ui::MenuList::kCapacity;

struct BigMenu : kiv::ui::MenuList {
    explicit BigMenu(intptr_t level) : MenuList(level) {
        SetTitle("A big menu");
        for (int32_t i = 0; i < gItems; ++i) {
            switch (i % 10) {
            case 3:
                AddCheckbox("A check box", nullptr, &gFlags[i], 0, kKivCheckInt, nullptr);
                break;
            case 6:
                AddSubmenu("A sub-menu", nullptr, Factory, i, 0);
                break;
            case 9:
                AddSeparator(0);
                break;
            default:
                AddAction("An action of the menu", "Help", i, Noop, i, 0);
                break;
            }
        }
    }
    void Refresh(intptr_t) override {
        Rewind();
        for (int32_t i = 0; i < GetCount(); ++i, Next()) SetEnabled(i % 7 != 0);
    }
    static kiv::ui::MenuList* Factory(intptr_t level) { return new BigMenu(level); }
};

struct Scene : KivBenchDesktop {
    explicit Scene(bool menu) : KivBenchDesktop([] { glFinish(); }) {
        afterReset = cKiv_Window_Lite::ResetForTests;
        if (menu) {
            cKiv_Window_Lite::OpenMenu(desk, BigMenu::Factory, 0, 0);
        } else {
            desk->OpenWindow(nullptr);
        }
        for (int i = 0; i < 30; ++i) desk->Frame(kStep); // opened and steady
    }
    double Frames() {
        return KivBench_Seconds([&] {
            for (int i = 0; i < kFrames; ++i) {
                desk->Wake();
                desk->Frame(kStep);
            }
        });
    }
};

// 2500 items, and fewer: the time per row stays the same.
void BM_MenuWindowItems(benchmark::State& state) {
    gItems = int32_t(state.range(0));
    KivBench_RunRatio(
        state,
        [] {
            Scene s(true);
            return s.Frames();
        },
        [] {
            Scene s(false);
            return s.Frames();
        },
        kFrames, "menu_frame", "empty_frame");
    state.counters["ns_per_row"] = state.counters["menu_frame_ns_per_op"] / double(gItems);
}
BENCHMARK(BM_MenuWindowItems)
    ->Arg(kiv::ui::MenuList::kCapacity)
    ->Arg(625)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
