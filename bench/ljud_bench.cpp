// One buffer fill of the mixer with all 64 voices playing 16-bit samples, as a fraction of
// the time that buffer takes to play (1024 frames at 44100 Hz, 23.2 ms): the share of the
// audio thread's budget the mix uses.
//
// The voices play endless loops at 64 different pitches from 0.5 to about 2.0, so the
// positions, the repeats and the pass ends are all exercised. The fills run on this thread
// through the fallback buffer; the hand-driven output is never pulled, so nothing else mixes.
#include "bench/KivBenchRatio.h"
#include "foundation/KivLjud.h"
#include "platform/KivGrund.h"
#include "host/HostAudio.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kFills = 200;
constexpr double kBufferSeconds = double(kKivLjudFrames) / kKivLjudRate;

void WaitForCommands() {
    while (KivLjud_GetPlayer()->HasPendingCommands())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BM_FillBuffer64Voices(benchmark::State& state) {
    KivHostAudio_UseKind(KivHostAudioKind::Manual);
    KivGrund_SetAppActiveFlag(true);
    KivLjud_Start();
    KivLjud_SetSoundOn(1);
    std::vector<int16_t> data(20000);
    uint32_t r = 1;
    for (auto& s : data) {
        r = r * 1664525u + 1013904223u;
        s = int16_t(r >> 16);
    }
    const KivSoundSample sample{data.data(), uint32_t(data.size()), 44100u << 12, kKivSound16Bit,
                                nullptr};
    for (int i = 0; i < kKivLjudVoices; ++i)
        KivLjud_PlayVoice(&sample, 4000, 3000, 32768 + 1536 * uint32_t(i), -1, 65536, 65536, 65536);
    WaitForCommands(); // the output exists; from here only this thread mixes
    std::vector<float> out(kKivLjudSamples);
    KivBench_RunRatio(
        state,
        [&] {
            return KivBench_Seconds([&] {
                for (int i = 0; i < kFills; ++i) {
                    KivLjud_FillBuffer(nullptr, out.data());
                    benchmark::DoNotOptimize(out.data());
                }
            });
        },
        [] { return kFills * kBufferSeconds; }, kFills, "fill", "buffer_playtime");
    KivLjud_Stop();
}

} // namespace

BENCHMARK(BM_FillBuffer64Voices)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
