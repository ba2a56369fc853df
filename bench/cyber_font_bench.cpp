// The vector font draws in immediate mode, glyph by glyph: characters per millisecond of a
// Cyber line at depth 0 (front faces only) and at depth 0.02 (sides, front and back), each
// against the bitmap font drawing the same line in the same run, under the offscreen
// context. A fourth figure sends the extruded glyphs to a sink that only counts, the font's
// own cost without GL.
#include "bench/KivBenchRatio.h"
#include "host/HostGL.h"
#include "host/HostGLOffscreen.h"
#include "host/HostText.h"
#include "platform/KivGL.h"
#include "ui/KivFont.h"
#include "ui/KivTextDisplayCyber.h"

#include <string>

namespace {

constexpr int kLines = 20;
const std::string kLine = "The quick brown fox jumps over the lazy dog: 0123456789 \x80\x8E\x9F!";

struct Scene {
    KivHostOffscreen* context = nullptr;
    cKiv_Font font;
    cKiv_TextDisplay_SpriteQuad bitmap{0xFFFFFF, nullptr, 0, 0.03f, 0};
    Scene() {
        context = KivHost_CreateOffscreenContext(640, 480);
        KivGL_Reset();
        KivGL_CreateViewOrientation();
        KivGL_ViewSize = {640, 480};
        KivGL_Init(0);
        const std::string saved = KivHost_CurrentFolder();
        KivHost_SetCurrentFolder(std::string(KIV_SOURCE_DIR) + "/resources/Data");
        font.SetGlyphs(KivFont_TextCharMap(), kKivFontMapFirst, kKivFontMapCount);
        font.LoadGlyphTextures("font.jpg");
        KivHost_SetCurrentFolder(saved);
        bitmap.SetFont(&font);
        bitmap.SetAlignment(-1, 0);
    }
    ~Scene() {
        KivGL_Reset();
        KivHost_DestroyOffscreenContext(&context);
    }
    static double Draw(cKiv_TextDisplay& d) {
        return KivBench_Seconds([&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (int i = 0; i < kLines; ++i)
                d.DrawLine(kLine.c_str(), -0.65f, 0.45f - 0.045f * float(i), 0);
            glFinish();
        });
    }
};

void Report(benchmark::State& state) {
    const double chars = double(kLines) * double(kLine.size());
    state.counters["cyber_chars_per_ms"] = chars * 1e6 / state.counters["cyber_ns_per_op"];
    state.counters["bitmap_chars_per_ms"] = chars * 1e6 / state.counters["bitmap_ns_per_op"];
}

void CyberAgainstBitmap(benchmark::State& state, float depth) {
    Scene scene;
    cKiv_TextDisplay_Cyber cyber(0xFFD040, nullptr, 0, 0.03f, depth);
    cyber.SetAlignment(-1, 0);
    KivBench_RunRatio(
        state, [&] { return Scene::Draw(cyber); }, [&] { return Scene::Draw(scene.bitmap); }, 1,
        "cyber", "bitmap");
    Report(state);
}

void BM_CyberDepth0(benchmark::State& state) {
    CyberAgainstBitmap(state, 0);
}
void BM_CyberDepth002(benchmark::State& state) {
    CyberAgainstBitmap(state, 0.02f);
}

// The same extruded line into a sink that counts its primitives, against the bitmap font.
int64_t gPrimitives = 0;
const KivCyberFontSink kCounting = {
    [](const KivGL_Vec3*, const KivGL_Vec3&, const KivGL_Vec2*) { ++gPrimitives; },
    [](const KivGL_Vec3*, const KivGL_Vec3&, const KivGL_Vec2*) { ++gPrimitives; }, [](uint32_t) {},
    [](const uint32_t*) {}, [](bool) {}};

void BM_CyberDepth002NoGL(benchmark::State& state) {
    Scene scene;
    cKiv_TextDisplay_Cyber cyber(0xFFD040, nullptr, 0, 0.03f, 0.02f);
    cyber.SetAlignment(-1, 0);
    gPrimitives = 0;
    KivBench_RunRatio(
        state,
        [&] {
            KivCyberFont_SetSink(&kCounting);
            const double t = Scene::Draw(cyber);
            KivCyberFont_SetSink(nullptr);
            return t;
        },
        [&] { return Scene::Draw(scene.bitmap); }, 1, "cyber", "bitmap");
    Report(state);
    state.counters["primitives_per_char"] =
        double(gPrimitives) / (double(state.iterations()) * kLines * double(kLine.size()));
}

} // namespace

BENCHMARK(BM_CyberDepth0)->UseManualTime();
BENCHMARK(BM_CyberDepth002)->UseManualTime();
BENCHMARK(BM_CyberDepth002NoGL)->UseManualTime();
BENCHMARK_MAIN();
