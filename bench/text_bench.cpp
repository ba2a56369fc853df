// Text layout runs every frame on every text, so it is measured against a plain scan of
// the same bytes: MeasureLine over a line without and with mark-up, and DrawInBox
// measuring (not drawing) a 2000-byte help text in a box 10 glyphs wide.
#include "bench/KivBenchRatio.h"
#include "ui/KivFont.h"

#include <string>

namespace {

// Times text measuring against a byte-by-byte read of the same string and reports the two as a
// ratio. Each benchmark builds its string with Repeat, sets up a Display and hands
// KivBench_RunRatio two callbacks that return seconds, one for the measuring loop and one for
// PlainScan. PlainScan makes kRepeats passes, so a benchmark with another loop count has to scale
// its result.
constexpr int kRepeats = 1000;

// A byte scan that touches every byte: the floor any measuring is compared with.
double PlainScan(const std::string& text) {
    return KivBench_Seconds([&] {
        for (int r = 0; r < kRepeats; ++r) {
            uint32_t sum = 0;
            for (const char* p = text.c_str(); *p; ++p) sum += uint8_t(*p);
            benchmark::DoNotOptimize(sum);
        }
    });
}

struct Display {
    cKiv_Font font;
    cKiv_TextDisplay_SpriteQuad d{0xFFFFFF, nullptr, 0, 0.04f, 0};
    Display() {
        font.SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
        d.SetFont(&font);
    }
};

// Adds whole pieces only, so a mark-up sequence is never cut and the result can fall short of
// bytes: a 45-byte piece with a limit of 2000 gives 44 pieces, 1980 bytes. The piece must not be
// empty, or the loop would not end.
std::string Repeat(const std::string& piece, size_t bytes) {
    std::string s;
    while (s.size() + piece.size() <= bytes) s += piece;
    return s;
}

void MeasureLine(benchmark::State& state, const std::string& line) {
    Display display;
    KivBench_RunRatio(
        state,
        [&] {
            return KivBench_Seconds([&] {
                for (int r = 0; r < kRepeats; ++r) {
                    float w = 0;
                    display.d.Prepare();
                    benchmark::DoNotOptimize(display.d.MeasureLine(line.c_str(), &w));
                    benchmark::DoNotOptimize(w);
                }
            });
        },
        [&] { return PlainScan(line); }, kRepeats, "measure_line", "byte_scan");
    state.SetBytesProcessed(int64_t(state.iterations()) * kRepeats * int64_t(line.size()));
}

void BM_MeasureLinePlain(benchmark::State& state) {
    MeasureLine(state, Repeat("The quick brown fox jumps over the lazy dog. ", 2000));
}

void BM_MeasureLineMarkup(benchmark::State& state) {
    // The literal is split before c and C because a hex escape takes in every hex digit that
    // follows: \xA4c would be read as one escape.
    MeasureLine(state, Repeat("The \xA4\xA4P\x01quick\xA4\xA4"
                              "c brown \xA4\xA4HMfox\xA4\xA4h jumps "
                              "\xA4\xA4"
                              "C\x20\x80\xFFover\xA4\xA4"
                              "c the lazy dog. ",
                              2000));
}

void BM_DrawInBoxMeasure2000(benchmark::State& state) {
    Display display;
    const std::string help =
        Repeat("Hold the \xA4\xA4P\x06left button\xA4\xA4"
               "c to paint; a right-click anywhere hides and "
               "shows the panels, and extraordinarily-long-words are hyphenated. ",
               2000);
    display.d.Prepare();
    const float box = 10 * display.d.Size().glyphWidth * 0.6f + 9 * display.d.Size().spacing;
    constexpr int kCalls = 100;
    KivBench_RunRatio(
        state,
        [&] {
            return KivBench_Seconds([&] {
                for (int r = 0; r < kCalls; ++r) {
                    benchmark::DoNotOptimize(display.d.DrawInBox(help.c_str(), 0, 0, 0, box, 0,
                                                                 0xFFFFFF, 0, 0, 0, 0, 1));
                }
            });
        },
        [&] { return PlainScan(help) * kCalls / kRepeats; }, kCalls, "draw_in_box", "byte_scan");
    // This has to follow KivBench_RunRatio, which is given the draw_in_box label; nanoseconds over
    // 1e6 are milliseconds.
    state.counters["ms_per_call"] = state.counters["draw_in_box_ns_per_op"] / 1e6;
}

} // namespace

BENCHMARK(BM_MeasureLinePlain)->UseManualTime();
BENCHMARK(BM_MeasureLineMarkup)->UseManualTime();
BENCHMARK(BM_DrawInBoxMeasure2000)->UseManualTime();
BENCHMARK_MAIN();
